// Sketchtin: the pencil-case picker's view, 48 colored pencils in six staggered rows of eight
// beside a tall selected pencil that shows the current color. A press on a pencil makes its
// color current; so does a color posted to the view as B_VALUE_CHANGED (the client's first
// color, a color picked from the screen) or dropped on it. Each is then reported to the window
// as it came, the pencil's own message included; a picker panel forwards it to its client. The
// case never marks a pencil: only the selected pencil shows the color.
//
// Everything runs in the thread of the window that holds the view.
#ifndef SKETCHTIN_H
#define SKETCHTIN_H

#include "StaggeredBox.h"

#include <View.h>

class ColoredPencil;
class SelectedColoredPencil;

constexpr int32 kMaxColoredPencilCount = 48;
static_assert(kMaxColoredPencilCount == kStaggeredBoxCount);

class Sketchtin : public BView
{
public:
    explicit Sketchtin(rgb_color color);
    ~Sketchtin() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    // Shows the color in the selected pencil; reports nothing. Alpha is kept as given.
    void SetColor(rgb_color color);
    rgb_color Color() const;

private:
    rgb_color fColor;
    SelectedColoredPencil* fSelectedPencil;
    ColoredPencil* fPencils[kMaxColoredPencilCount];
};

#endif // SKETCHTIN_H
