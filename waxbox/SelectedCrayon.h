// SelectedCrayon: the tall crayon at the left of the crayon box, 20 x 272, that shows the box's
// current color. It draws like a crayon, with long pictures of its own; pressing it sends the
// current color again.
#ifndef SELECTED_CRAYON_H
#define SELECTED_CRAYON_H

#include "Crayon.h"

class SelectedCrayon : public Crayon
{
public:
    explicit SelectedCrayon(rgb_color color);
    ~SelectedCrayon() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
};

#endif // SELECTED_CRAYON_H
