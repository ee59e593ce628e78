// BBitmap: an image in memory in one of the platform's color spaces.
//
// Rows are BytesPerRow() apart (each row padded to 4 bytes) and run from the top. Pixel layouts:
//   B_RGB32, B_RGBA32    4 bytes: blue, green, red, alpha (the little-endian word 0xAARRGGBB);
//                        B_RGB32 keeps an alpha byte too, which drawing in B_OP_ALPHA uses
//   B_RGB24              3 bytes: blue, green, red
//   B_RGB16              2 bytes, little-endian 5-6-5: red in the top 5 bits, blue in the low 5
//   B_RGB15, B_RGBA15    2 bytes, little-endian 1-5-5-5: alpha bit on top, then red, green, blue
//   B_GRAY8              1 byte of luminance
//   B_CMAP8              1 byte: an index into the system color map (BScreen::ColorForIndex);
//                        index 255 (B_TRANSPARENT_MAGIC_CMAP8) is transparent
//
// A bitmap made to accept views (B_RGB32 or B_RGBA32 only) can hold child views that draw into
// it with the same calls as on screen. Lock() it around adding views and drawing; its views'
// hooks and drawing run in the thread that holds the lock. Such views have no window.
#ifndef _BITMAP_H
#define _BITMAP_H

#include <Archivable.h>
#include <GraphicsDefs.h>
#include <Rect.h>

class BView;

namespace velmoor {
class BitmapHost;
struct BitmapAccess;
struct BitmapVectorSource;
} // namespace velmoor

enum
{
    B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
    B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
    B_BITMAP_IS_AREA = 0x00000004,
    B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
    B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
    B_BITMAP_IS_OFFSCREEN = 0x00000020,
    B_BITMAP_NO_SERVER_LINK = 0x00000100,
};

constexpr int32 B_ANY_BYTES_PER_ROW = -1;

class VELMOOR_EXPORT BBitmap : public BArchivable
{
public:
    BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
            int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
    BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews = false,
            bool needsContiguous = false);
    BBitmap(const BBitmap& source, uint32 flags);
    explicit BBitmap(const BBitmap* source, bool acceptsViews = false,
                     bool needsContiguous = false);
    ~BBitmap() override;
    BBitmap(const BBitmap&) = delete;
    BBitmap& operator=(const BBitmap&) = delete;

    // B_OK, B_BAD_VALUE for a bad size or color space, B_NO_MEMORY when the pixels could not be
    // allocated (then Bits() is null).
    status_t InitCheck() const;
    bool IsValid() const;

    void* Bits() const;
    int32 BitsLength() const;
    int32 BytesPerRow() const;
    color_space ColorSpace() const;
    BRect Bounds() const;
    uint32 Flags() const;

    // Converts length bytes of pixels in the given color space into the bitmap. The data is
    // read as rows of the bitmap's width in that color space, each padded to 4 bytes; writing
    // starts offset bytes into the bitmap (counted in the bitmap's own layout). What does not
    // fit is ignored.
    void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);
    // The same with rows bytesPerRow apart in the data (B_ANY_BYTES_PER_ROW: as SetBits).
    status_t ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
                        color_space colorSpace);
    status_t ImportBits(const BBitmap* bitmap);

    // Views (only for a bitmap that accepts them).
    void AddChild(BView* view);
    bool RemoveChild(BView* view);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* FindView(BPoint point) const;
    bool Lock();
    void Unlock();
    bool IsLocked() const;

private:
    friend struct velmoor::BitmapAccess;

    void _Init(BRect bounds, color_space colorSpace, uint32 flags, int32 bytesPerRow);

    uint8* fBits = nullptr;
    int32 fBitsLength = 0;
    int32 fBytesPerRow = 0;
    BRect fBounds;
    color_space fColorSpace = B_NO_COLOR_SPACE;
    uint32 fFlags = 0;
    status_t fInitStatus = B_NO_INIT;
    velmoor::BitmapHost* fHost = nullptr;
    // Frees pixels the bitmap was handed rather than allocated (a screen copy).
    void (*fRelease)(void* cookie) = nullptr;
    void* fReleaseCookie = nullptr;
    // The vector icon the pixels were rendered from, for drawing it anew at device size.
    velmoor::BitmapVectorSource* fVectorSource = nullptr;
};

#endif // _BITMAP_H
