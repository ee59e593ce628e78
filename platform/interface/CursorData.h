// The shape behind a BCursor, shared by its copies: a standard cursor, a 16 x 16 one-bit
// cursor or a colored one. The backend makes its own cursor from it on first use and keeps
// the handle here; the handle is released with the last copy.
#ifndef VELMOOR_INTERFACE_CURSOR_DATA_H
#define VELMOOR_INTERFACE_CURSOR_DATA_H

#include <Cursor.h>

#include <atomic>
#include <vector>

namespace velmoor {

struct CursorData
{
    enum class Kind
    {
        kStandard,
        kOneBit,
        kColor
    };

    Kind kind = Kind::kStandard;
    BCursorID id = B_CURSOR_ID_SYSTEM_DEFAULT;
    // One-bit: 16 rows of two bytes, leftmost pixel in the top bit.
    uint8 image[32] = {};
    uint8 mask[32] = {};
    int32 hotX = 0;
    int32 hotY = 0;
    // Color: width x height pixels 0xAARRGGBB, not premultiplied.
    int32 width = 16;
    int32 height = 16;
    std::vector<uint32> pixels;

    // The backend's cursor, 0 until made.
    mutable std::atomic<uint32> handle{0};

    ~CursorData();
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_CURSOR_DATA_H
