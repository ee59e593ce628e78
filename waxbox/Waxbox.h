// Waxbox: the crayon-box picker's view, 48 crayons in six staggered rows of eight beside a
// tall selected crayon that shows the current color. A press on a crayon makes its color
// current; so does a color posted to the view as B_VALUE_CHANGED (the client's first color, a
// color picked from the screen) or dropped on it. Each is then reported to the window as it
// came, the crayon's own message included; a picker panel forwards it to its client. The box
// never marks a crayon: only the selected crayon shows the color.
//
// Everything runs in the thread of the window that holds the view.
#ifndef WAXBOX_H
#define WAXBOX_H

#include "StaggeredBox.h"

#include <View.h>

class Crayon;
class SelectedCrayon;

constexpr int32 kMaxCrayonCount = 48;
static_assert(kMaxCrayonCount == kStaggeredBoxCount);

class Waxbox : public BView
{
public:
    explicit Waxbox(rgb_color color);
    ~Waxbox() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    // Shows the color in the selected crayon; reports nothing. Alpha is kept as given.
    void SetColor(rgb_color color);
    rgb_color Color() const;

private:
    rgb_color fColor;
    SelectedCrayon* fSelectedCrayon;
    Crayon* fCrayons[kMaxCrayonCount];
};

#endif // WAXBOX_H
