// Copies of the screen: MIT-SHM get-image into a segment of our own when the server can
// share memory with us, the core GetImage otherwise, and the pointer drawn in from XFixes.
#include "x11/Connection.h"

#include "x11/ShmSegment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

namespace velmoor::x11 {

namespace {

template <typename Reply>
struct ReplyDeleter
{
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, ReplyDeleter<Reply>>;

// Rows of 32-bit pixels from the server (blue, green, red, undefined) into the bitmap, alpha
// made opaque.
void CopyRows(const uint8* source, int32 sourceRowLength, int32 width, int32 height, bool swapBytes,
              uint8* bits, int32 bytesPerRow)
{
    for (int32 y = 0; y < height; y++) {
        const uint32* in = reinterpret_cast<const uint32*>(source + int64(y) * sourceRowLength);
        uint32* out = reinterpret_cast<uint32*>(bits + int64(y) * bytesPerRow);
        if (swapBytes) {
            for (int32 x = 0; x < width; x++)
                out[x] = __builtin_bswap32(in[x]) | 0xff000000u;
        } else {
            for (int32 x = 0; x < width; x++)
                out[x] = in[x] | 0xff000000u;
        }
    }
}

} // namespace

status_t Connection::CaptureScreen(clipping_rect area, bool withCursor, uint8* bits,
                                   int32 bytesPerRow)
{
    if (IsLost() || bits == nullptr)
        return B_ERROR;
    clipping_rect screen = {0, 0, fScreen->width_in_pixels - 1, fScreen->height_in_pixels - 1};
    area.left = std::max(area.left, screen.left);
    area.top = std::max(area.top, screen.top);
    area.right = std::min(area.right, screen.right);
    area.bottom = std::min(area.bottom, screen.bottom);
    if (area.left > area.right || area.top > area.bottom)
        return B_BAD_VALUE;
    if (fScreen->root_depth != 24 && fScreen->root_depth != 32)
        return B_NOT_SUPPORTED;
    bool copied =
        (fHasShm && _CaptureShm(area, bits, bytesPerRow)) || _CaptureCore(area, bits, bytesPerRow);
    if (!copied)
        return B_ERROR;
    if (withCursor)
        _DrawCursorInto(area, bits, bytesPerRow);
    return B_OK;
}

bool Connection::_CaptureShm(clipping_rect area, uint8* bits, int32 bytesPerRow)
{
    int32 width = area.right - area.left + 1;
    int32 height = area.bottom - area.top + 1;
    ShmSegment segment;
    if (!segment.Create(fConnection, size_t(width) * size_t(height) * 4))
        return false;
    ReplyPtr<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        fConnection,
        xcb_shm_get_image(fConnection, fScreen->root, static_cast<int16>(area.left),
                          static_cast<int16>(area.top), static_cast<uint16>(width),
                          static_cast<uint16>(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment.Segment(), 0),
        nullptr));
    if (!reply)
        return false;
    CopyRows(segment.Address(), width * 4, width, height,
             fImageByteOrder != XCB_IMAGE_ORDER_LSB_FIRST, bits, bytesPerRow);
    return true;
}

bool Connection::_CaptureCore(clipping_rect area, uint8* bits, int32 bytesPerRow)
{
    int32 width = area.right - area.left + 1;
    int32 height = area.bottom - area.top + 1;
    // A reply is not bounded by the request limit, but keep each under 16 MiB anyway.
    int32 rowsPerBand = std::max(1, (16 << 20) / (width * 4));
    for (int32 top = 0; top < height; top += rowsPerBand) {
        int32 rows = std::min(rowsPerBand, height - top);
        ReplyPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            fConnection,
            xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, fScreen->root,
                          static_cast<int16>(area.left), static_cast<int16>(area.top + top),
                          static_cast<uint16>(width), static_cast<uint16>(rows), ~0u),
            nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) < width * rows * 4)
            return false;
        CopyRows(xcb_get_image_data(reply.get()), width * 4, width, rows,
                 fImageByteOrder != XCB_IMAGE_ORDER_LSB_FIRST, bits + int64(top) * bytesPerRow,
                 bytesPerRow);
    }
    return true;
}

void Connection::_DrawCursorInto(clipping_rect area, uint8* bits, int32 bytesPerRow)
{
    if (!fHasXFixes)
        return;
    ReplyPtr<xcb_xfixes_get_cursor_image_reply_t> reply(xcb_xfixes_get_cursor_image_reply(
        fConnection, xcb_xfixes_get_cursor_image(fConnection), nullptr));
    if (!reply)
        return;
    const uint32* image = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    int32 left = reply->x - reply->xhot;
    int32 top = reply->y - reply->yhot;
    // The cursor's pixels are premultiplied: out = cursor + under * (1 - alpha).
    for (int32 y = 0; y < reply->height; y++) {
        int32 sy = top + y;
        if (sy < area.top || sy > area.bottom)
            continue;
        uint32* row = reinterpret_cast<uint32*>(bits + int64(sy - area.top) * bytesPerRow);
        for (int32 x = 0; x < reply->width; x++) {
            int32 sx = left + x;
            if (sx < area.left || sx > area.right)
                continue;
            uint32 c = image[y * reply->width + x];
            uint32 a = c >> 24;
            if (a == 0)
                continue;
            uint32& d = row[sx - area.left];
            auto channel = [&](int shift) {
                uint32 value =
                    ((c >> shift) & 0xff) + (((d >> shift) & 0xff) * (255 - a) + 127) / 255;
                return std::min<uint32>(value, 255) << shift;
            };
            d = 0xff000000u | channel(16) | channel(8) | channel(0);
        }
    }
}

} // namespace velmoor::x11
