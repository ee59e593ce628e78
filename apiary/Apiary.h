// Apiary: the hexagon-cell picker's view. A honeycomb of 127 colors in 13 interlocking rows,
// white at its centre, a strip of 16 greys in two rows under it, and a "#" field that shows
// the current color as six hexadecimal digits.
//
// A press on a cell makes its color current and posts the cell's B_VALUE_CHANGED on to the
// window, where a picker panel forwards it to its client. Colors from outside become current
// too: a B_VALUE_CHANGED from the panel (posted on unless it is marked "be:initialValue") and
// a dropped color (posted on relabelled B_VALUE_CHANGED). Six hexadecimal digits typed into the
// field (on Return, or as soon as the sixth is typed) are reported like a press. Every cell of
// the current color shows selected, and draws above its neighbours.
//
// Everything runs in the thread of the window that holds the view.
#ifndef APIARY_H
#define APIARY_H

#include <View.h>

#include <vector>

class BTextControl;
class Hexagon;

constexpr int32 kMaxHexagonCount = 143;

// The field's messages: Return (or leaving it after a change), and every edit.
constexpr uint32 kMsgHexEntered = 'HexE';
constexpr uint32 kMsgHexEdited = 'HexM';

class Apiary : public BView
{
public:
    explicit Apiary(rgb_color color);
    ~Apiary() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    // Makes the color current (alpha 255), shows it in the field and selects its cells.
    // Reports nothing.
    void SetColor(rgb_color color);
    rgb_color Color() const { return fColor; }

private:
    void _TakeTypedColor(bool whenComplete);
    void _StackSelectedOnTop(const std::vector<int32>& deselected);

    rgb_color fColor;
    Hexagon* fHexagons[kMaxHexagonCount];
    BTextControl* fTextControl;
};

#endif // APIARY_H
