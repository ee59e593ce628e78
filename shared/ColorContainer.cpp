#include "ColorContainer.h"

#include "ColorPickerPanel.h"
#include "ColorPickerProtocol.h"
#include "DraggedColor.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

namespace {

constexpr bigtime_t kFallbackDragDelay = 300000;

} // namespace

ColorContainer::ColorContainer(BRect frame)
    : BView(frame, "ColorContainer", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fColor(make_color(0, 0, 0, 0)), fDrag([this](BPoint where) { _DragColor(where); }),
      fLastClickWasSingle(false)
{
    SetExplicitMinSize(BSize(frame.Width(), frame.Height()));
    SetExplicitMaxSize(BSize(frame.Width(), frame.Height()));
}

ColorContainer::~ColorContainer() = default;

rgb_color ColorContainer::GetColor() const
{
    return fColor;
}

void ColorContainer::SetColor(uint32 packedColor)
{
    SetColor(make_color((packedColor >> 16) & 0xff, (packedColor >> 8) & 0xff, packedColor & 0xff));
}

void ColorContainer::SetColor(rgb_color color)
{
    color.alpha = 255;
    fColor = color;
    if (Window() != nullptr)
        Draw(Bounds());
}

void ColorContainer::Draw(BRect)
{
    // A level of its own, so that the swatch keeps no drawing state between its Draw()s.
    PushState();
    BRect bounds = Bounds();
    SetHighColor(184, 184, 184, 0);
    StrokeRect(bounds);
    SetHighColor(255, 255, 255, 0);
    StrokeRect(bounds.InsetByCopy(1, 1));
    SetHighColor(fColor);
    FillRect(bounds.InsetByCopy(2, 2), B_SOLID_HIGH);
    PopState();
}

void ColorContainer::MouseDown(BPoint where)
{
    Window()->Activate(true);
    int32 clicks = 0;
    if (BMessage* current = Window()->CurrentMessage())
        clicks = current->GetInt32("clicks", 0);

    if (clicks == 2 && fLastClickWasSingle) {
        // The second click of a double click: no drag can follow from it.
        _HandColorToPicker();
    } else {
        fLastClickWasSingle = clicks == 1;
        bigtime_t delay;
        if (get_click_speed(&delay) != B_OK || delay <= 0)
            delay = kFallbackDragDelay;
        fDrag.Press(this, delay);
        SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_SUSPEND_VIEW_FOCUS);
    }
    BView::MouseDown(where);
}

void ColorContainer::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    fDrag.Moved(where);
    BView::MouseMoved(where, transit, dragMessage);
}

void ColorContainer::MouseUp(BPoint where)
{
    fDrag.Release();
    BView::MouseUp(where);
}

void ColorContainer::MessageReceived(BMessage* message)
{
    if (message->WasDropped()) {
        rgb_color color;
        if (FindFirstColor(message, &color))
            SetColor(color);
    } else {
        fDrag.TakeTick(this, message);
    }
    BView::MessageReceived(message);
}

void ColorContainer::_DragColor(BPoint where)
{
    fLastClickWasSingle = false;
    BMessage message = MakeDraggedColorMessage(fColor);
    BBitmap* image = MakeDraggedColorImage(fColor);
    DragMessage(&message, image, B_OP_ALPHA, kDraggedColorHotSpot);
    MouseUp(where);
}

// A double click hands the swatch's color to the picker view through the panel, the way a
// color picked from the screen reaches it, so the client hears of it too.
void ColorContainer::_HandColorToPicker()
{
    BWindow* window = Window();
    if (window == nullptr)
        return;
    // The panel hands a color that comes as the screen sampler's to its picker view.
    BMessage message = MakeColorChange(fColor);
    message.what = kPickedColor;
    window->PostMessage(&message);
}
