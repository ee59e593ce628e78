/*
 * Builds one hexagon path from an inset and two heights, and uses it for the cell's input area,
 * its fill and its selection rings. Both constructors pass through _Init, which narrows the
 * pointer area to the outline. A press runs from MouseDown into Invoke, which puts the current
 * color and the time into the outgoing message before BControl sends it. SetColor and SetSelected
 * store their value and ask for a redraw; Draw reads both.
 */
#include "Hexagon.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <Shape.h>

#include <cmath>

namespace {

// The outline and the two rings inside it: the vertices from the top, clockwise. The slanted
// edges end at 19/3 from the top and bottom, rounded outwards for the outline and inwards for
// the first ring.
constexpr float kThird = 6.3333335f;  // 19 / 3
constexpr float kBottom = 15.666667f; // 22 - 19 / 3

// upper and lower are the heights at which the vertical sides begin and end. With inset 1, upper 7
// and lower 15 the path goes (9.5, 1), (18, 7), (18, 15), (9.5, 21), (1, 15), (1, 7) and back.
void BuildShape(BShape* shape, float inset, float upper, float lower)
{
    float right = kHexagonWidth - inset;
    float middle = kHexagonWidth / 2.0f;
    shape->MoveTo(BPoint(middle, inset));
    shape->LineTo(BPoint(right, upper));
    shape->LineTo(BPoint(right, lower));
    shape->LineTo(BPoint(middle, kHexagonHeight - inset));
    shape->LineTo(BPoint(inset, lower));
    shape->LineTo(BPoint(inset, upper));
    shape->LineTo(BPoint(middle, inset));
    shape->Close();
}

// The sides run from 6 to 16. _Init and Draw share this outline, so the area that takes a press
// matches the area that is filled.
void BuildOutline(BShape* shape)
{
    BuildShape(shape, 0, std::floor(kThird), std::ceil(kBottom));
}

} // namespace

Hexagon::Hexagon()
    : BControl(BRect(0, 0, kHexagonWidth - 1, kHexagonHeight - 1), "Hexagon", "",
               new BMessage(B_VALUE_CHANGED), 0, B_WILL_DRAW),
      fColor(make_color(255, 0, 0, 0)), fSelected(false)
{
    _Init();
}

Hexagon::Hexagon(rgb_color color)
    : BControl(BRect(0, 0, kHexagonWidth - 1, kHexagonHeight - 1), "Hexagon", "",
               new BMessage(B_VALUE_CHANGED), 0, B_WILL_DRAW),
      fColor(color), fSelected(false)
{
    _Init();
}

Hexagon::~Hexagon() = default;

void Hexagon::_Init()
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    BShape outline;
    BuildOutline(&outline);
    SetInputShape(&outline);
}

void Hexagon::AttachedToWindow()
{
    // Deliberately not the control's: no colors from the parent and no default target.
}

void Hexagon::Draw(BRect)
{
    PushState();
    SetHighColor(fColor);
    SetLowColor(Parent() != nullptr ? Parent()->ViewColor() : ViewColor());
    BShape outline;
    BuildOutline(&outline);
    FillShape(&outline, B_SOLID_HIGH);
    if (fSelected) {
        SetHighColor(make_color(127, 127, 127, 0));
        SetLowColor(make_color(255, 255, 255, 0));
        StrokeShape(&outline, B_SOLID_HIGH);
        BShape band;
        BuildShape(&band, 1, std::ceil(kThird), std::floor(kBottom));
        SetPenSize(2);
        StrokeShape(&band, B_SOLID_HIGH);
        // Stroked after the two-pixel grey band, so the white line stays on top where they meet.
        BShape ring;
        BuildShape(&ring, 2, 7, 15);
        SetPenSize(1);
        StrokeShape(&ring, B_SOLID_LOW);
    }
    PopState();
}

void Hexagon::MouseDown(BPoint where)
{
    Invoke();
    BControl::MouseDown(where);
}

status_t Hexagon::Invoke(BMessage* message)
{
    BMessage* target = message != nullptr ? message : Message();
    if (target == nullptr)
        return B_BAD_VALUE;
    // The control's own message serves press after press. Without the removal, values would pile
    // up under one name and a reader of the first would get the oldest color. A message passed in
    // by the caller is changed the same way.
    target->RemoveName(kValueField);
    AddColor(target, kValueField, fColor);
    target->RemoveName(kWhenField);
    target->AddInt64(kWhenField, system_time());
    return BControl::Invoke(target);
}

void Hexagon::SetColor(rgb_color color)
{
    color.alpha = 255;
    fColor = color;
    if (Window() != nullptr)
        Invalidate(Bounds());
}

void Hexagon::SetSelected(bool selected)
{
    fSelected = selected;
    Invalidate();
}
