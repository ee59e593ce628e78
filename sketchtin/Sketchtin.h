// Sketchtin: the pencil-case picker's view, 48 colored pencils in six staggered rows of eight
// that touch, beside a tall selected pencil that shows the current color (StaggeredBoxView).
//
// Everything runs in the thread of the window that holds the view.
#ifndef SKETCHTIN_H
#define SKETCHTIN_H

#include "StaggeredBoxView.h"

constexpr int32 kMaxColoredPencilCount = 48;
static_assert(kMaxColoredPencilCount == kStaggeredBoxCount);

class Sketchtin : public StaggeredBoxView
{
public:
    explicit Sketchtin(rgb_color color);
    ~Sketchtin() override;
};

#endif // SKETCHTIN_H
