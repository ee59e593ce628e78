// Hexagon: one cell of the hexagon-cell picker, a pointy-top hexagon in its color that reports
// that color to its target the moment it is pressed (B_VALUE_CHANGED with "be:value" and
// "when"). The selected cell adds a grey and white ring inside its outline. A cell knows
// nothing of its neighbours: the view that holds it colors it, targets it and selects it.
//
// Cells of neighbouring rows overlap where they interlock; a cell takes the pointer only
// inside its hexagon, so a press goes to the cell drawn under the pointer.
//
// Everything runs in the thread of the window that holds the cell.
#ifndef HEXAGON_H
#define HEXAGON_H

#include <Control.h>

constexpr int32 kHexagonWidth = 19;
constexpr int32 kHexagonHeight = 22;

class Hexagon : public BControl
{
public:
    Hexagon();
    explicit Hexagon(rgb_color color);
    ~Hexagon() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;

    status_t Invoke(BMessage* message = nullptr) override;

    rgb_color Color() const { return fColor; }
    // Stores the color with alpha 255.
    void SetColor(rgb_color color);
    bool Selected() const { return fSelected; }
    void SetSelected(bool selected);

private:
    void _Init();

    rgb_color fColor;
    bool fSelected;
};

#endif // HEXAGON_H
