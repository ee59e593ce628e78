// SelectedColoredPencil: the tall pencil at the left of the pencil case, 20 x 272, that shows
// the case's current color. It draws like a pencil, with a long picture of its own; pressing
// it sends the current color again.
#ifndef SELECTED_COLORED_PENCIL_H
#define SELECTED_COLORED_PENCIL_H

#include "ColoredPencil.h"

class SelectedColoredPencil : public ColoredPencil
{
public:
    explicit SelectedColoredPencil(rgb_color color);
    ~SelectedColoredPencil() override;

    void AttachedToWindow() override;
};

#endif // SELECTED_COLORED_PENCIL_H
