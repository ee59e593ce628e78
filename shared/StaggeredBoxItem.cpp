#include "StaggeredBoxItem.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <OS.h>

StaggeredBoxItem::StaggeredBoxItem(BRect frame, const char* name, rgb_color color)
    : BControl(frame, name, "", new BMessage(B_VALUE_CHANGED), 0, B_WILL_DRAW), fColor(color),
      fBitmap(nullptr)
{
}

StaggeredBoxItem::~StaggeredBoxItem()
{
    delete fBitmap;
}

void StaggeredBoxItem::MakeBitmap()
{
    delete fBitmap;
    fBitmap = new BBitmap(Bounds(), B_CMAP8, false, false);
}

void StaggeredBoxItem::MouseDown(BPoint where)
{
    Invoke();
    BControl::MouseDown(where);
}

status_t StaggeredBoxItem::Invoke(BMessage* message)
{
    if (message == nullptr)
        message = Message();
    if (message != nullptr) {
        message->RemoveName(kValueField);
        AddColor(message, kValueField, fColor);
        message->RemoveName(kWhenField);
        message->AddInt64(kWhenField, system_time());
    }
    return BControl::Invoke(message);
}

rgb_color StaggeredBoxItem::Color() const
{
    return fColor;
}

void StaggeredBoxItem::SetColor(rgb_color color)
{
    color.alpha = 255;
    fColor = color;
    if (Window() != nullptr)
        Invalidate(Bounds());
}
