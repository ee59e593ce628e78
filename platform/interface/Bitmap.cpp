/*
 * Keeps an image in memory, converts pixels imported from other color spaces, and lets views draw
 * into it when it was made with B_BITMAP_ACCEPTS_VIEWS. The constructors go through _Init(), which
 * checks the format, allocates zeroed pixels and leaves its result for InitCheck(). A bitmap that
 * accepts views owns a BitmapHost, to which the child and lock calls are passed on. A bitmap can
 * also carry a vector icon, from which AtScale() renders and caches larger copies. Importing bits
 * or drawing through views discards that icon, since it would no longer match the pixels.
 */
#include <Bitmap.h>

#include <View.h>

#include "interface/BitmapPrivate.h"
#include "interface/ColorSpaces.h"
#include "interface/SystemColors.h"
#include "interface/ViewHost.h"
#include "interface/ViewPrivate.h"
#include "interface/drawing/IconRenderer.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace velmoor {

// What lets a bitmap hold views: a top view over its pixels and a lock.
class BitmapHost : public ViewHost
{
public:
    // The canvas keeps the bitmap's pixel pointer and row length as they are now, so the bitmap
    // must have both set before this runs and must not replace its pixels while the host exists.
    BitmapHost(BBitmap* bitmap) : fBitmap(bitmap)
    {
        BRect bounds = bitmap->Bounds();
        fCanvas.bits = static_cast<uint8*>(bitmap->Bits());
        fCanvas.width = bounds.IntegerWidth() + 1;
        fCanvas.height = bounds.IntegerHeight() + 1;
        fCanvas.bytesPerRow = bitmap->BytesPerRow();
        fCanvas.space = bitmap->ColorSpace();
        // The top view starts at (0, 0) whatever the bitmap's bounds are, so children are placed
        // relative to the image's top left.
        fTop = new BView(BRect(0, 0, bounds.Width(), bounds.Height()), "bitmap top view",
                         B_FOLLOW_ALL, 0);
        // With a view color the top view would paint its background over the pixels already there.
        fTop->SetViewColor(B_TRANSPARENT_COLOR);
        ViewAccess::Attach(fTop, this);
    }

    ~BitmapHost() override { delete fTop; }

    BWindow* HostWindow() override { return nullptr; }
    BView* TopView() override { return fTop; }
    PixelBuffer* BeginDrawing() override
    {
        // What the views draw makes the pixels more than an icon.
        BitmapAccess::ForgetVectorSource(fBitmap);
        return &fCanvas;
    }
    // Views draw straight into the bitmap's own pixels, so there is nothing to present afterwards.
    void Drew(clipping_rect) override {}
    const BRegion* CurrentUpdate() override { return nullptr; }
    // Views in a bitmap draw when told to; nothing redraws them later.
    void Invalidate(const BRegion&) override {}
    BPoint ScreenOffset() override { return BPoint(0, 0); }
    void ViewRemoved(BView*) override {}

    // Recursive: the owning thread may lock again and needs one Unlock() for each Lock(). Owner
    // and depth are written only after the mutex is held.
    bool Lock()
    {
        fMutex.lock();
        fOwner = std::this_thread::get_id();
        fDepth++;
        return true;
    }

    void Unlock()
    {
        // A call from a thread that does not hold the lock is ignored, as unlocking a
        // recursive_mutex one does not own is undefined.
        if (!IsLocked())
            return;
        // The owner is cleared before the mutex is released; afterwards another thread may already
        // have entered its own id.
        if (--fDepth == 0)
            fOwner = std::thread::id();
        fMutex.unlock();
    }

    // Answers for the calling thread: false while a different thread holds the lock.
    bool IsLocked() const { return fDepth > 0 && fOwner == std::this_thread::get_id(); }

private:
    BBitmap* fBitmap;
    PixelBuffer fCanvas;
    BView* fTop = nullptr;
    std::recursive_mutex fMutex;
    std::thread::id fOwner;
    int32 fDepth = 0;
};

} // namespace velmoor

using velmoor::BitmapHost;

namespace {

// The largest width or height in pixels. IntegerWidth() is one less than the pixel count, so
// _Init() compares with >=: 32767 passes and makes 32768 pixels, 32768 is refused.
constexpr int32 kMaxDimension = 32768;

int32 BytesPerPixel(color_space space)
{
    return velmoor::BitsPerPixel(space) / 8;
}

} // namespace

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow)
{
    _Init(bounds, colorSpace, flags, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews, bool needsContiguous)
{
    _Init(bounds, colorSpace,
          (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
              (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0),
          B_ANY_BYTES_PER_ROW);
}

// Only pixels are taken over. The source's views and vector icon stay behind, so AtScale() gives
// null for the copy, and the flags are the caller's, not the source's.
BBitmap::BBitmap(const BBitmap& source, uint32 flags)
{
    _Init(source.Bounds(), source.ColorSpace(), flags, source.BytesPerRow());
    if (fInitStatus == B_OK && source.Bits() != nullptr)
        std::memcpy(fBits, source.Bits(),
                    static_cast<size_t>(std::min(fBitsLength, source.BitsLength())));
}

BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
{
    if (source == nullptr) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    _Init(source->Bounds(), source->ColorSpace(),
          (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
              (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0),
          source->BytesPerRow());
    if (fInitStatus == B_OK && source->Bits() != nullptr)
        std::memcpy(fBits, source->Bits(),
                    static_cast<size_t>(std::min(fBitsLength, source->BitsLength())));
}

void BBitmap::_Init(BRect bounds, color_space colorSpace, uint32 flags, int32 bytesPerRow)
{
    // Stored before the checks, so Bounds(), ColorSpace() and Flags() report what was asked for
    // even when InitCheck() fails.
    fBounds = bounds;
    fColorSpace = colorSpace;
    fFlags = flags;
    if (!bounds.IsValid() || bounds.IntegerWidth() >= kMaxDimension ||
        bounds.IntegerHeight() >= kMaxDimension || velmoor::BitsPerPixel(colorSpace) == 0) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    int32 width = bounds.IntegerWidth() + 1;
    int32 height = bounds.IntegerHeight() + 1;
    int32 minimumRow = velmoor::RowLength(colorSpace, width);
    if (bytesPerRow == B_ANY_BYTES_PER_ROW)
        bytesPerRow = minimumRow;
    if (bytesPerRow < minimumRow) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    bool acceptsViews = (flags & B_BITMAP_ACCEPTS_VIEWS) != 0;
    // The views' canvas is a PixelBuffer, which holds 32-bit pixels only.
    if (acceptsViews && colorSpace != B_RGB32 && colorSpace != B_RGBA32) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    // Rounds the row up to whole 32-bit pixels: a caller's 42 bytes become (42 + 3) & ~3 = 44,
    // while 40 stays 40.
    if (acceptsViews)
        bytesPerRow = (bytesPerRow + 3) & ~3;
    int64 length = int64(bytesPerRow) * height;
    fBits = static_cast<uint8*>(std::calloc(static_cast<size_t>(length), 1));
    if (fBits == nullptr) {
        fInitStatus = B_NO_MEMORY;
        return;
    }
    fBytesPerRow = bytesPerRow;
    fBitsLength = static_cast<int32>(length);
    if (flags & B_BITMAP_CLEAR_TO_WHITE) {
        // One white row is converted to the bitmap's format again for each line.
        std::vector<uint32> white(static_cast<size_t>(width), 0xffffffffu);
        for (int32 y = 0; y < height; y++)
            velmoor::WritePixels(colorSpace, fBits + int64(y) * bytesPerRow, 0, width, white.data(),
                                 false);
    }
    fInitStatus = B_OK;
    // Made last, because the BitmapHost constructor reads the bounds, pixels and row length set
    // above. Without the flag fHost stays null, and the view and lock methods then do nothing or
    // return an empty answer.
    if (acceptsViews)
        fHost = new (std::nothrow) BitmapHost(this);
}

BBitmap::~BBitmap()
{
    delete fVectorSource;
    // The host goes before the pixels, as its canvas points into them.
    delete fHost;
    // Pixels taken over by Adopt() belong to whoever supplied them and go back through their
    // release function; free() is for those _Init() allocated.
    if (fRelease != nullptr)
        fRelease(fReleaseCookie);
    else
        std::free(fBits);
}

// Copies the icon data, so the caller keeps its own. The previous source is dropped first, even
// when the new one is then refused for its color space or for being empty.
void velmoor::BitmapAccess::SetVectorSource(BBitmap* bitmap, const uint8* icon, size_t size)
{
    ForgetVectorSource(bitmap);
    if (bitmap->ColorSpace() != B_RGBA32 || icon == nullptr || size == 0)
        return;
    auto* source = new (std::nothrow) BitmapVectorSource;
    if (source == nullptr)
        return;
    source->icon.assign(icon, icon + size);
    bitmap->fVectorSource = source;
}

// Also deletes the renderings cached in the source, so pointers that AtScale() returned for this
// bitmap become invalid here.
void velmoor::BitmapAccess::ForgetVectorSource(BBitmap* bitmap)
{
    delete bitmap->fVectorSource;
    bitmap->fVectorSource = nullptr;
}

// Returns a rendering scale times as large, or null when there is no vector icon, the scale is 1
// or less, or rendering failed. The source owns the result; the caller must not delete it.
const BBitmap* velmoor::BitmapAccess::AtScale(const BBitmap* bitmap, int32 scale)
{
    BitmapVectorSource* source = bitmap->fVectorSource;
    if (source == nullptr || scale <= 1)
        return nullptr;
    // Held through the rendering as well, so two threads asking for the same scale do not both
    // render it.
    std::lock_guard<std::mutex> lock(source->mutex);
    auto found = source->rendered.find(scale);
    if (found != source->rendered.end())
        return found->second.get();
    BRect bounds = bitmap->Bounds();
    // A 32 x 32 bitmap has an IntegerWidth() of 31; at scale 2 this gives (31 + 1) * 2 = 64, and
    // the bounds below become (0, 0)-(63, 63).
    int32 width = (bounds.IntegerWidth() + 1) * scale;
    int32 height = (bounds.IntegerHeight() + 1) * scale;
    std::unique_ptr<BBitmap> rendered;
    if (width <= icons::kMaxRenderSize && height <= icons::kMaxRenderSize) {
        rendered = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGBA32);
        if (rendered->InitCheck() != B_OK ||
            icons::Render(source->icon.data(), source->icon.size(),
                          static_cast<uint8*>(rendered->Bits()), width, height,
                          rendered->BytesPerRow(), icons::Compositing::kReplace) != B_OK)
            rendered.reset();
    }
    // A failure is cached too, as a null entry, so an icon that cannot be rendered at this scale
    // is not tried again on every call.
    return (source->rendered[scale] = std::move(rendered)).get();
}

// Wraps existing pixels without copying them. Ownership passes in every case: release(cookie) is
// called by the bitmap's destructor, or right here when no bitmap can be made, so the caller must
// not release them itself.
BBitmap* velmoor::BitmapAccess::Adopt(BRect bounds, color_space space, uint8* bits,
                                      int32 bytesPerRow, void (*release)(void* cookie),
                                      void* cookie)
{
    // A one-pixel placeholder gives a bitmap whose status is already B_OK; its pixels are then
    // exchanged. It has no BitmapHost, so no canvas is left pointing at the freed memory.
    auto* bitmap = new (std::nothrow) BBitmap(BRect(0, 0, 0, 0), B_GRAY8);
    if (bitmap == nullptr || bitmap->fBits == nullptr) {
        delete bitmap;
        release(cookie);
        return nullptr;
    }
    std::free(bitmap->fBits);
    bitmap->fBits = bits;
    bitmap->fBounds = bounds;
    bitmap->fColorSpace = space;
    bitmap->fBytesPerRow = bytesPerRow;
    bitmap->fBitsLength = bytesPerRow * (bounds.IntegerHeight() + 1);
    bitmap->fRelease = release;
    bitmap->fReleaseCookie = cookie;
    return bitmap;
}

status_t BBitmap::InitCheck() const
{
    return fInitStatus;
}

bool BBitmap::IsValid() const
{
    return fInitStatus == B_OK;
}

void* BBitmap::Bits() const
{
    return fBits;
}

int32 BBitmap::BitsLength() const
{
    return fBitsLength;
}

int32 BBitmap::BytesPerRow() const
{
    return fBytesPerRow;
}

color_space BBitmap::ColorSpace() const
{
    return fColorSpace;
}

BRect BBitmap::Bounds() const
{
    return fBounds;
}

uint32 BBitmap::Flags() const
{
    return fFlags;
}

// Takes the rows of data to be as long as RowLength() gives for the bitmap's width, and drops the
// status; use ImportBits() for another row length or to learn of a failure.
void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace)
{
    ImportBits(data, length, B_ANY_BYTES_PER_ROW, offset, colorSpace);
}

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
                             color_space colorSpace)
{
    velmoor::BitmapAccess::ForgetVectorSource(this);
    if (fInitStatus != B_OK)
        return fInitStatus;
    // Source formats under 8 bits per pixel are refused because their pixel size in bytes would
    // come out as 0, and it is a divisor below.
    if (data == nullptr || length < 0 || offset < 0 || velmoor::BitsPerPixel(colorSpace) < 8)
        return B_BAD_VALUE;
    int32 width = fBounds.IntegerWidth() + 1;
    int32 height = fBounds.IntegerHeight() + 1;
    int32 sourcePixelBytes = BytesPerPixel(colorSpace);
    if (bytesPerRow == B_ANY_BYTES_PER_ROW)
        bytesPerRow = velmoor::RowLength(colorSpace, width);
    // Besides requiring room for one pixel, this keeps the step between rows positive, without
    // which the loops below would not advance.
    if (bytesPerRow < sourcePixelBytes)
        return B_BAD_VALUE;

    // The first pixel written, in the bitmap's own layout.
    int32 destinationPixelBytes = BytesPerPixel(fColorSpace);
    // The offset counts bytes in the bitmap, padding included. With 40-byte rows of 4-byte pixels,
    // offset 88 is row 88 / 40 = 2, column (88 % 40) / 4 = 2. An offset that falls into a row's
    // padding, or below the last row, writes nothing and still returns B_OK.
    int32 startRow = offset / fBytesPerRow;
    int32 startColumn = (offset % fBytesPerRow) / destinationPixelBytes;
    if (startRow >= height || startColumn >= width)
        return B_OK;
    // From here positions are pixel numbers counted row by row without padding, so a run can carry
    // on into the next row.
    int64 next = int64(startRow) * width + startColumn;
    int64 end = int64(width) * height;
    bool sourceHasAlpha = velmoor::HasAlphaChannel(colorSpace);

    const uint8* source = static_cast<const uint8*>(data);
    if (colorSpace == fColorSpace && startColumn == 0) {
        // Same layout: rows are copied as they are.
        int32 rowLength = std::min(fBytesPerRow, velmoor::RowLength(colorSpace, width));
        for (int64 rowStart = 0, y = startRow; rowStart < length && y < height;
             rowStart += bytesPerRow, y++) {
            int64 count = std::min<int64>(rowLength, length - rowStart);
            std::memcpy(fBits + y * fBytesPerRow, source + rowStart, static_cast<size_t>(count));
        }
        return B_OK;
    }
    std::vector<uint32> pixels(static_cast<size_t>(width));
    for (int64 rowStart = 0; rowStart < length && next < end; rowStart += bytesPerRow) {
        int64 rowBytes = std::min<int64>(bytesPerRow, length - rowStart);
        // Capped at the width, which is the size of the pixels buffer. The last row may be cut
        // short by length; a remainder smaller than one pixel ends the import.
        int32 count = static_cast<int32>(std::min<int64>(rowBytes / sourcePixelBytes, width));
        if (count <= 0)
            break;
        velmoor::ReadPixels(colorSpace, source + rowStart, 0, count, pixels.data());
        int32 done = 0;
        while (done < count && next < end) {
            int32 y = static_cast<int32>(next / width);
            int32 x = static_cast<int32>(next % width);
            // Splits a source row where the bitmap's row ends. At width 10 and column 7, ten
            // pixels become a run of min(10, 10 - 7) = 3, then one of 7 at the start of the next
            // row.
            int32 run = std::min(count - done, width - x);
            velmoor::WritePixels(fColorSpace, fBits + int64(y) * fBytesPerRow, x, run,
                                 pixels.data() + done, sourceHasAlpha);
            done += run;
            next += run;
        }
    }
    return B_OK;
}

// Sizes must match but origins need not: (0, 0)-(9, 9) can be imported into (5, 5)-(14, 14). The
// source's own row length is passed on so that its padding is skipped.
status_t BBitmap::ImportBits(const BBitmap* bitmap)
{
    if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
        return B_BAD_VALUE;
    if (bitmap->Bounds().IntegerWidth() != fBounds.IntegerWidth() ||
        bitmap->Bounds().IntegerHeight() != fBounds.IntegerHeight())
        return B_BAD_VALUE;
    return ImportBits(bitmap->Bits(), bitmap->BitsLength(), bitmap->BytesPerRow(), 0,
                      bitmap->ColorSpace());
}

// Without a host the view is not added and remains the caller's.
void BBitmap::AddChild(BView* view)
{
    if (fHost != nullptr)
        fHost->TopView()->AddChild(view);
}

bool BBitmap::RemoveChild(BView* view)
{
    return fHost != nullptr && fHost->TopView()->RemoveChild(view);
}

int32 BBitmap::CountChildren() const
{
    return fHost != nullptr ? fHost->TopView()->CountChildren() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
    return fHost != nullptr ? fHost->TopView()->ChildAt(index) : nullptr;
}

BView* BBitmap::FindView(const char* name) const
{
    return fHost != nullptr ? fHost->TopView()->FindView(name) : nullptr;
}

// Tests only the top view's direct children, from the last to the first, so of two that overlap
// the one later in the list is found. The point is relative to the image's top left.
BView* BBitmap::FindView(BPoint point) const
{
    if (fHost == nullptr)
        return nullptr;
    BView* top = fHost->TopView();
    for (int32 i = top->CountChildren() - 1; i >= 0; i--) {
        BView* child = top->ChildAt(i);
        if (!child->IsHidden() && child->Frame().Contains(point))
            return child;
    }
    return nullptr;
}

// False when the bitmap does not accept views; nothing is locked then. Otherwise it waits until
// the lock is free.
bool BBitmap::Lock()
{
    return fHost != nullptr && fHost->Lock();
}

void BBitmap::Unlock()
{
    if (fHost != nullptr)
        fHost->Unlock();
}

bool BBitmap::IsLocked() const
{
    return fHost != nullptr && fHost->IsLocked();
}
