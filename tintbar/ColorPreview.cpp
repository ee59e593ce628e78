/*
 * Shows one opaque color in a sunken frame, starts a drag of it after a held press, and passes on
 * what is dropped on it. The mouse hooks feed fDrag, which also sees messages through
 * MessageReceived and has _DragColor as its callback. A drop leaves fColor alone here; only
 * SetColor changes it.
 */
#include "ColorPreview.h"

#include "ColorPickerProtocol.h"
#include "DraggedColor.h"

#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>

namespace {

// How long a press is held still before its color is dragged.
constexpr bigtime_t kDragDelay = 300000;

} // namespace

ColorPreview::ColorPreview(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags),
      fColor(make_color(255, 0, 0, 255)), fDrag([this](BPoint where) { _DragColor(where); })
{
}

ColorPreview::~ColorPreview() = default;

rgb_color ColorPreview::Color() const
{
    return fColor;
}

void ColorPreview::SetColor(rgb_color color)
{
    color.alpha = 255;
    fColor = color;
    // Without a window there is nothing to draw on, and the color is just kept for the first Draw.
    if (Window() != nullptr)
        Draw(Bounds());
}

void ColorPreview::Draw(BRect)
{
    rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
    rgb_color dark1 = tint_color(base, B_DARKEN_1_TINT);
    rgb_color dark3 = tint_color(base, B_DARKEN_3_TINT);
    rgb_color light = tint_color(base, B_LIGHTEN_MAX_TINT);

    // Two sunken rings: darker on the top and left, lighter on the right and bottom.
    const rgb_color rings[2][2] = {{dark1, light}, {dark3, base}};
    BRect r = Bounds();
    for (const auto& ring : rings) {
        // The ends are offset by one pixel so that no corner is drawn twice: the left line has
        // both of its corners, and the top line starts one pixel in.
        BeginLineArray(4);
        AddLine(BPoint(r.left, r.bottom), BPoint(r.left, r.top), ring[0]);
        AddLine(BPoint(r.left + 1, r.top), BPoint(r.right, r.top), ring[0]);
        AddLine(BPoint(r.right, r.top + 1), BPoint(r.right, r.bottom), ring[1]);
        AddLine(BPoint(r.right - 1, r.bottom), BPoint(r.left + 1, r.bottom), ring[1]);
        EndLineArray();
        r.InsetBy(1, 1);
    }

    SetHighColor(fColor);
    FillRect(r, B_SOLID_HIGH);
}

void ColorPreview::MouseDown(BPoint where)
{
    fDrag.Press(this, kDragDelay);
    BControl::MouseDown(where);
}

void ColorPreview::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    fDrag.Moved(where);
    BControl::MouseMoved(where, transit, dragMessage);
}

void ColorPreview::MouseUp(BPoint where)
{
    fDrag.Release();
    BControl::MouseUp(where);
}

void ColorPreview::MessageReceived(BMessage* message)
{
    if (message->WasDropped()) {
        // The target decides what a drop means; the preview only shows what it is told.
        Invoke(message);
        return;
    }
    // A message that fDrag takes as its own must not reach BControl.
    if (fDrag.TakeTick(this, message))
        return;
    BControl::MessageReceived(message);
}

void ColorPreview::_DragColor(BPoint where)
{
    BMessage message = MakeDraggedColorMessage(fColor);
    message.AddInt64(kWhenField, system_time());
    // DragMessage takes ownership of the bitmap, so it is not deleted here.
    DragMessage(&message, MakeDraggedColorImage(fColor), B_OP_ALPHA, kDraggedColorHotSpot);
    // Ends the press at once, for fDrag as well as for BControl.
    MouseUp(where);
}
