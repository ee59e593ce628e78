/*
 * Builds a shared 8-bit bitmap from a compact row table and runs the controls that show it.
 * ShowPicture pairs each successful Take with a later Release, and the destructor lets go through
 * the same path. A press goes from MouseDown to Invoke, which stamps the current color and time
 * into the message before BControl sends it.
 */
#include "StaggeredBoxItem.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <OS.h>

#include <cstring>
#include <new>

const BBitmap* StaggeredBoxPicture::Take()
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fBitmap == nullptr) {
        auto* bitmap =
            new (std::nothrow) BBitmap(BRect(0, 0, fWidth - 1, fHeight - 1), B_CMAP8, false, false);
        // A failed attempt leaves fUsers as it was, so a null result must not be given back with
        // Release.
        if (bitmap == nullptr || bitmap->InitCheck() != B_OK) {
            delete bitmap;
            return nullptr;
        }
        auto* bits = static_cast<uint8*>(bitmap->Bits());
        // fRowOf[y] picks the stored row for line y, so equal lines can share one. Source rows are
        // fWidth bytes apart, but bitmap rows may be padded, hence BytesPerRow for the target.
        for (int32 y = 0; y < fHeight; y++) {
            std::memcpy(bits + size_t(y) * size_t(bitmap->BytesPerRow()),
                        fRows + size_t(fRowOf[y]) * size_t(fWidth), size_t(fWidth));
        }
        fBitmap = bitmap;
    }
    fUsers++;
    return fBitmap;
}

void StaggeredBoxPicture::Release()
{
    std::lock_guard<std::mutex> lock(fLock);
    // With two holders the count goes 2, 1 and the bitmap stays; at 0 it is deleted, and the next
    // Take builds it again.
    if (--fUsers == 0) {
        delete fBitmap;
        fBitmap = nullptr;
    }
}

StaggeredBoxItem::StaggeredBoxItem(BRect frame, const char* name, rgb_color color)
    : BControl(frame, name, "", new BMessage(B_VALUE_CHANGED), 0, B_WILL_DRAW), fColor(color),
      fPicture(nullptr), fBitmap(nullptr)
{
}

StaggeredBoxItem::~StaggeredBoxItem()
{
    ShowPicture(nullptr);
}

void StaggeredBoxItem::ShowPicture(StaggeredBoxPicture* picture)
{
    if (picture == fPicture && (fBitmap != nullptr || picture == nullptr))
        return;
    // The new one is taken first, so a bitmap both show is not made again.
    const BBitmap* bitmap = picture != nullptr ? picture->Take() : nullptr;
    if (fBitmap != nullptr)
        fPicture->Release();
    // Picture and bitmap are set or cleared together, so a non-null fBitmap guarantees an fPicture
    // to release.
    fPicture = bitmap != nullptr ? picture : nullptr;
    fBitmap = bitmap;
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
        // The control's own message is reused for each press. Without the removal the new color
        // would be added as a second item, and FindColor, which reads item 0, would return the old
        // one.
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
