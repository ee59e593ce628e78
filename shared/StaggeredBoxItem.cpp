#include "StaggeredBoxItem.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <OS.h>

std::shared_ptr<const BBitmap> StaggeredBoxPicture::Bitmap()
{
    std::lock_guard<std::mutex> lock(fLock);
    std::shared_ptr<const BBitmap> shared = fBitmap.lock();
    if (shared != nullptr)
        return shared;
    auto bitmap =
        std::make_shared<BBitmap>(BRect(0, 0, fWidth - 1, fHeight - 1), B_CMAP8, false, false);
    if (bitmap->InitCheck() != B_OK)
        return nullptr;
    bitmap->SetBits(fBits, fWidth * fHeight, 0, B_CMAP8);
    fBitmap = bitmap;
    return bitmap;
}

StaggeredBoxItem::StaggeredBoxItem(BRect frame, const char* name, rgb_color color)
    : BControl(frame, name, "", new BMessage(B_VALUE_CHANGED), 0, B_WILL_DRAW), fColor(color),
      fPicture(nullptr)
{
}

StaggeredBoxItem::~StaggeredBoxItem() = default;

void StaggeredBoxItem::ShowPicture(StaggeredBoxPicture* picture)
{
    if (picture == fPicture && fBitmap != nullptr)
        return;
    fPicture = picture;
    fBitmap = picture != nullptr ? picture->Bitmap() : nullptr;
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
