// BView::DragMessage: the drag image as the drawing mode shows it, handed to the backend with
// a copy of the message. The drag itself runs in the backend (see x11/Dnd.h); the drop comes
// back to a window as a message whose WasDropped() is true, and the window gives it to the
// view under the drop point (WindowPrivate::Dispatch).
#include <View.h>

#include <Bitmap.h>
#include <Message.h>
#include <Window.h>

#include "app/MessagePrivate.h"
#include "interface/Backend.h"
#include "interface/ColorSpaces.h"
#include "interface/WindowPrivate.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Larger images are cut to this, from their top left.
constexpr int32 kMaxDragImageSide = 1024;

constexpr uint32 kOutlineColor = 0xff505050;

// B_OP_ALPHA blends each pixel by its alpha (as drawing it with DrawBitmap would), B_OP_COPY
// shows the whole rectangle, every other mode shows the pixels that are not transparent.
velmoor::DragImage ImageFromBitmap(const BBitmap* bitmap, drawing_mode mode, BPoint offset)
{
    velmoor::DragImage image;
    image.hotSpot = BPoint(std::floor(offset.x), std::floor(offset.y));
    if (bitmap == nullptr || !bitmap->IsValid() || bitmap->Bits() == nullptr)
        return image;
    BRect bounds = bitmap->Bounds();
    int32 width = std::min(bounds.IntegerWidth() + 1, kMaxDragImageSide);
    int32 height = std::min(bounds.IntegerHeight() + 1, kMaxDragImageSide);
    if (width <= 0 || height <= 0)
        return image;
    color_space space = bitmap->ColorSpace();
    bool hasAlpha = velmoor::HasAlphaChannel(space);
    const auto* bits = static_cast<const uint8*>(bitmap->Bits());
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
    for (int32 y = 0; y < height; y++) {
        uint32* row = image.pixels.data() + size_t(y) * size_t(width);
        velmoor::ReadPixels(space, bits + int64(y) * bitmap->BytesPerRow(), 0, width, row);
        for (int32 x = 0; x < width; x++) {
            uint32 pixel = row[x];
            uint32 alpha = 255;
            if (mode == B_OP_ALPHA)
                alpha = pixel >> 24;
            else if (mode != B_OP_COPY && velmoor::IsTransparent(pixel, hasAlpha))
                alpha = 0;
            row[x] = (alpha << 24) | (pixel & 0x00ffffffu);
        }
    }
    return image;
}

// A frame of the rectangle's size, one pixel wide.
velmoor::DragImage OutlineImage(BRect rect, BPoint offset)
{
    velmoor::DragImage image;
    image.hotSpot = BPoint(std::floor(offset.x), std::floor(offset.y));
    if (!rect.IsValid())
        return image;
    int32 width = std::min(static_cast<int32>(std::lround(rect.Width())) + 1, kMaxDragImageSide);
    int32 height = std::min(static_cast<int32>(std::lround(rect.Height())) + 1, kMaxDragImageSide);
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height), 0);
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++) {
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                image.pixels[size_t(y) * size_t(width) + size_t(x)] = kOutlineColor;
        }
    }
    return image;
}

void StartDrag(BView* view, const BMessage& message, velmoor::DragImage image, BPoint offset)
{
    BWindow* window = view->Window();
    velmoor::Backend* backend = velmoor::Backend::IfConnected();
    if (window == nullptr || backend == nullptr)
        return;
    velmoor::WindowPrivate* host = velmoor::WindowAccess::Private(window);
    velmoor::BackendWindow* source = host->DisplayWindow();
    if (source == nullptr)
        return;
    // The offset rides in the message, so that another process learns it with the message.
    BMessage dragged(message);
    velmoor::MessageAccess::MarkDragged(dragged, offset);
    if (backend->StartDrag(source, dragged, std::move(image)) == B_OK)
        host->PressTakenByDrag();
}

} // namespace

void BView::DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode dragMode, BPoint offset,
                        BHandler* replyTo)
{
    // The bitmap is ours whatever happens. Dropped messages carry no reply address here, so
    // replyTo has nothing to receive.
    std::unique_ptr<BBitmap> owned(bitmap);
    (void)replyTo;
    if (message == nullptr)
        return;
    StartDrag(this, *message, ImageFromBitmap(owned.get(), dragMode, offset), offset);
}

void BView::DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo)
{
    DragMessage(message, bitmap, B_OP_COPY, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
    (void)replyTo;
    if (message == nullptr)
        return;
    // The point pressed keeps its place in the outline.
    BPoint where;
    uint32 buttons = 0;
    GetMouse(&where, &buttons, false);
    BPoint offset = where - dragRect.LeftTop();
    StartDrag(this, *message, OutlineImage(dragRect, offset), offset);
}
