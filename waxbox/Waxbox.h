// Waxbox: the crayon-box picker's view, 48 crayons in six staggered rows of eight, one pixel
// apart, beside a tall selected crayon that shows the current color (StaggeredBoxView).
//
// Everything runs in the thread of the window that holds the view.
#ifndef WAXBOX_H
#define WAXBOX_H

#include "StaggeredBoxView.h"

constexpr int32 kMaxCrayonCount = 48;
static_assert(kMaxCrayonCount == kStaggeredBoxCount);

class Waxbox : public StaggeredBoxView
{
public:
    explicit Waxbox(rgb_color color);
    ~Waxbox() override;
};

#endif // WAXBOX_H
