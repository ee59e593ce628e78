// Copies of the screen: into shared memory (MIT-SHM) kept from one copy to the next, else the
// core GetImage with its reply kept as the bitmap's memory, and the pointer drawn in from
// XFixes.
#include "x11/Connection.h"
#include "x11/ExtensionRequests.h"
#include "x11/Xcb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/render.h>
#include <xcb/shm.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmoor::x11 {

namespace {

// Rows of 32-bit pixels from the server (blue, green, red, undefined) into the bitmap, alpha
// made opaque.
void CopyRows(const uint8* source, int32 sourceRowLength, int32 width, int32 height, bool swapBytes,
              uint8* bits, int32 bytesPerRow)
{
    // Row offsets are computed in 64 bits, so a large image can't overflow them. Each side steps
    // by its own row length, since the bitmap's rows may be longer than the server's.
    for (int32 y = 0; y < height; y++) {
        const uint32* in = reinterpret_cast<const uint32*>(source + int64(y) * sourceRowLength);
        uint32* out = reinterpret_cast<uint32*>(bits + int64(y) * bytesPerRow);
        // A server with the other byte order sends the colour 0x123456 as the bytes 00 12 34 56,
        // which load here as 0x56341200; the swap gives 0x00123456 and the OR makes it 0xff123456.
        if (swapBytes) {
            for (int32 x = 0; x < width; x++)
                out[x] = __builtin_bswap32(in[x]) | 0xff000000u;
        } else {
            for (int32 x = 0; x < width; x++)
                out[x] = in[x] | 0xff000000u;
        }
    }
}

// The server leaves the unused byte of each pixel undefined: make it opaque alpha.
void MakeOpaque(uint8* bits, size_t pixels)
{
    uint32* p = reinterpret_cast<uint32*>(bits);
    size_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, with unaligned loads and stores so that any start address will do.
    // The plain loop below finishes the rest: 10 pixels are two blocks of four and two single
    // ones. Without SSE2 it does them all.
    __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 4 <= pixels; i += 4) {
        __m128i* q = reinterpret_cast<__m128i*>(p + i);
        _mm_storeu_si128(q, _mm_or_si128(_mm_loadu_si128(q), alpha));
    }
#endif
    for (; i < pixels; i++)
        p[i] |= 0xff000000u;
}

} // namespace

// Edges are inclusive, hence the - 1: a screen 1920 wide ends at 1919. The caller's area is
// changed in place, so its size and first pixel are those of the clipped area from here on. False
// means that nothing of it lies on the screen.
bool Connection::_ClipToScreen(clipping_rect* area)
{
    area->left = std::max(area->left, 0);
    area->top = std::max(area->top, 0);
    area->right = std::min(area->right, fScreen->width_in_pixels - 1);
    area->bottom = std::min(area->bottom, fScreen->height_in_pixels - 1);
    return area->left <= area->right && area->top <= area->bottom;
}

// Tries shared memory, then a single reply, then memory of its own filled in bands. Each way's
// memory is freed differently, so a successful image carries its own release function and the
// cookie to hand to it; bits itself must not be freed. On failure the image is left as it was.
status_t Connection::CaptureScreenImage(clipping_rect area, bool withCursor, ScreenImage* image)
{
    if (IsLost() || image == nullptr)
        return B_ERROR;
    if (!_ClipToScreen(&area))
        return B_BAD_VALUE;
    // The copying code takes each pixel as a 32-bit word, which a 16-bit screen, for one, would
    // not supply.
    if (fScreen->root_depth != 24 && fScreen->root_depth != 32)
        return B_NOT_SUPPORTED;
    int32 width = area.right - area.left + 1;
    int32 height = area.bottom - area.top + 1;
    // Pixels in the segment are used where they lie, without swapping, so the server's byte order
    // has to match. A false result is not an error but leads on to the next way.
    if (fHasShm && fImageByteOrder == XCB_IMAGE_ORDER_LSB_FIRST &&
        _CaptureShared(area, withCursor, image))
        return B_OK;
    // The reply's pixels become the bitmap's: one copy, the server's into our memory.
    if (fImageByteOrder == XCB_IMAGE_ORDER_LSB_FIRST && int64(width) * height * 4 < (1ll << 30)) {
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            fConnection,
            xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, fScreen->root,
                          static_cast<int16>(area.left), static_cast<int16>(area.top),
                          static_cast<uint16>(width), static_cast<uint16>(height), ~0u),
            nullptr));
        // The product fits an int because of the size limit just above. A shorter reply would have
        // the code below write past its end.
        if (reply == nullptr || xcb_get_image_data_length(reply.get()) < width * height * 4)
            return B_ERROR;
        uint8* bits = xcb_get_image_data(reply.get());
        MakeOpaque(bits, size_t(width) * size_t(height));
        if (withCursor)
            _DrawCursorInto(area, bits, width * 4);
        // The pixels lie behind the reply's header, so this pointer is not the start of the
        // allocation; the cookie keeps that.
        image->bits = bits;
        image->bytesPerRow = width * 4;
        // The reply is the image's memory now, freed by its release.
        image->cookie = reply.release();
        image->release = [](void* cookie) { FreeReply()(cookie); };
        return B_OK;
    }
    // Reached when the bytes need swapping or the image is 1 GiB or more, as 16384 by 16384 pixels
    // are exactly. CaptureScreen then fetches it in bands.
    auto* memory = static_cast<uint8*>(std::malloc(size_t(width) * size_t(height) * 4));
    if (memory == nullptr)
        return B_NO_MEMORY;
    // The area is clipped already, so clipping it again changes nothing and the size allocated
    // above still holds.
    status_t status = CaptureScreen(area, withCursor, memory, width * 4);
    if (status != B_OK) {
        std::free(memory);
        return status;
    }
    image->bits = memory;
    image->bytesPerRow = width * 4;
    image->cookie = memory;
    image->release = [](void* cookie) { std::free(cookie); };
    return B_OK;
}

namespace {

// The release function receives a single pointer but needs the segment and the connection whose
// cache it returns to. The segment is owned through this struct; the connection is not, and must
// outlive the image because the release locks its mutex.
struct SharedCapture
{
    Connection* connection;
    ShmSegment* segment;
};

} // namespace

// Needs a clipped area, and returns false on failure so that the caller can go another way. The
// segment is taken out of the cache, so this capture has it alone: a second one made while the
// first image is still held creates its own. The mutex covers just the taking, not the wait for
// the server.
bool Connection::_CaptureShared(clipping_rect area, bool withCursor, ScreenImage* image)
{
    int32 width = area.right - area.left + 1;
    int32 height = area.bottom - area.top + 1;
    size_t size = size_t(width) * size_t(height) * 4;
    std::unique_ptr<ShmSegment> segment;
    {
        std::lock_guard<std::mutex> lock(fCaptureMutex);
        // A full 1920 by 1080 copy needs 8294400 bytes. A kept segment that is too small stays in
        // the cache, and the release later decides between it and the new one.
        if (fCaptureSegment && fCaptureSegment->Size() >= size)
            segment = std::move(fCaptureSegment);
    }
    if (!segment) {
        segment = std::make_unique<ShmSegment>();
        if (!segment->Create(fConnection, size))
            return false;
    }
    uint8* bits = segment->Address();
    // If the server can't compose into the segment, the plain shared request fills the same
    // memory, and the alpha is then set here.
    if (!_CopyOpaqueInto(area, *segment)) {
        Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
            fConnection,
            xcb_shm_get_image(fConnection, fScreen->root, static_cast<int16>(area.left),
                              static_cast<int16>(area.top), static_cast<uint16>(width),
                              static_cast<uint16>(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              segment->Segment(), 0),
            nullptr));
        // The pixels went into the segment; the reply tells only their depth and how many bytes
        // were written.
        if (!reply || reply->depth < 24 || reply->size < size) {
            // The ordinary release puts the segment back for the next capture instead of
            // destroying it.
            _ReleaseCapture(new SharedCapture{this, segment.release()});
            return false;
        }
        MakeOpaque(bits, size_t(width) * size_t(height));
    }
    if (withCursor)
        _DrawCursorInto(area, bits, width * 4);
    image->bits = bits;
    image->bytesPerRow = width * 4;
    // Ownership of the segment passes to the image here, and _ReleaseCapture takes it back.
    image->cookie = new SharedCapture{this, segment.release()};
    image->release = &Connection::_ReleaseCapture;
    return true;
}

bool Connection::_CopyOpaqueInto(clipping_rect area, const ShmSegment& segment)
{
    // The server composes the root into a 32-bit picture in the segment itself: the pixels
    // arrive opaque, with no pass over them here.
    {
        std::lock_guard<std::mutex> lock(fCaptureMutex);
        // Marked as known before the search, so the formats are looked up once per connection even
        // if none is found. The mutex stays held meanwhile, so another thread can't see them half
        // set.
        if (!fCaptureFormatsKnown) {
            fCaptureFormatsKnown = true;
            _FindCaptureFormats();
        }
        if (fRootPictFormat == 0 || fArgbPictFormat == 0)
            return false;
    }
    int32 width = area.right - area.left + 1;
    int32 height = area.bottom - area.top + 1;
    xcb_pixmap_t pixmap = xcb_generate_id(fConnection);
    xcb_render_picture_t source = xcb_generate_id(fConnection);
    xcb_render_picture_t target = xcb_generate_id(fConnection);
    // The checked requests are sent one after another without waiting; their errors are gathered
    // in one go further down.
    xcb_void_cookie_t made = xcb_shm_create_pixmap_checked(
        fConnection, pixmap, fScreen->root, static_cast<uint16>(width), static_cast<uint16>(height),
        32, segment.Segment(), 0);
    // A picture of a window normally leaves out the areas its child windows cover. This mode
    // includes them, without which the windows on the screen would be missing from the copy.
    uint32 inferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_void_cookie_t sourceMade =
        xcb_render_create_picture_checked(fConnection, source, fScreen->root, fRootPictFormat,
                                          XCB_RENDER_CP_SUBWINDOW_MODE, &inferiors);
    // The target has an alpha channel. A root format without one reads as fully opaque, and the
    // SRC operator writes that alpha along with the colours.
    xcb_void_cookie_t targetMade =
        xcb_render_create_picture_checked(fConnection, target, pixmap, fArgbPictFormat, 0, nullptr);
    xcb_void_cookie_t composed = xcb_render_composite_checked(
        fConnection, XCB_RENDER_PICT_OP_SRC, source, XCB_NONE, target,
        static_cast<int16>(area.left), static_cast<int16>(area.top), 0, 0, 0, 0,
        static_cast<uint16>(width), static_cast<uint16>(height));
    // The composite's answer comes once the pixels are in the segment; the others are in by then.
    bool ok = true;
    // All four are asked even after one has failed, because xcb keeps the error of a checked
    // request until someone collects it.
    for (xcb_void_cookie_t cookie : {composed, made, sourceMade, targetMade}) {
        if (Reply<xcb_generic_error_t> error{xcb_request_check(fConnection, cookie)})
            ok = false;
    }
    xcb_render_free_picture(fConnection, target);
    xcb_render_free_picture(fConnection, source);
    // Frees the server's pixmap but not the memory under it: the pixels stay in the segment for
    // the caller.
    xcb_free_pixmap(fConnection, pixmap);
    xcb_flush(fConnection);
    // One failure turns this way off for the connection: a zero format makes later calls return
    // false at the top, and captures go straight to the shared image request.
    if (!ok) {
        std::lock_guard<std::mutex> lock(fCaptureMutex);
        fArgbPictFormat = 0; // not again
    }
    return ok;
}

// Call with fCaptureMutex held. A format that isn't found is left as it was, and the caller reads
// zero as none.
void Connection::_FindCaptureFormats()
{
    Reply<xcb_render_query_pict_formats_reply_t> formats(xcb_render_query_pict_formats_reply(
        fConnection, xcb_render_query_pict_formats(fConnection), nullptr));
    Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(fConnection, xcb_shm_query_version(fConnection), nullptr));
    // Shared pixmaps are an optional part of MIT-SHM, and _CopyOpaqueInto can't place its pixmap
    // in the segment without them.
    if (!formats || !version || !version->shared_pixmaps)
        return;
    for (xcb_render_pictforminfo_iterator_t it =
             xcb_render_query_pict_formats_formats_iterator(formats.get());
         it.rem > 0; xcb_render_pictforminfo_next(&it)) {
        const xcb_render_pictforminfo_t* f = it.data;
        // The layout of the bitmap's own pixels, 0xAARRGGBB: alpha from bit 24, red from 16, green
        // from 8, blue from 0.
        if (f->type == XCB_RENDER_PICT_TYPE_DIRECT && f->depth == 32 &&
            f->direct.alpha_shift == 24 && f->direct.alpha_mask == 0xff &&
            f->direct.red_shift == 16 && f->direct.green_shift == 8 && f->direct.blue_shift == 0)
            fArgbPictFormat = f->id;
    }
    for (xcb_render_pictscreen_iterator_t screens =
             xcb_render_query_pict_formats_screens_iterator(formats.get());
         screens.rem > 0; xcb_render_pictscreen_next(&screens)) {
        for (xcb_render_pictdepth_iterator_t depths =
                 xcb_render_pictscreen_depths_iterator(screens.data);
             depths.rem > 0; xcb_render_pictdepth_next(&depths)) {
            for (xcb_render_pictvisual_iterator_t visuals =
                     xcb_render_pictdepth_visuals_iterator(depths.data);
                 visuals.rem > 0; xcb_render_pictvisual_next(&visuals)) {
                // A picture of the root has to use the format that belongs to the root's visual,
                // so the walk through screens, depths and visuals looks for that one.
                if (visuals.data->visual == fScreen->root_visual)
                    fRootPictFormat = visuals.data->format;
            }
        }
    }
}

void Connection::_ReleaseCapture(void* cookie)
{
    auto* capture = static_cast<SharedCapture*>(cookie);
    // Declared before the lock, so a segment that isn't kept is destroyed after the mutex has been
    // let go.
    std::unique_ptr<ShmSegment> segment(capture->segment);
    Connection* connection = capture->connection;
    delete capture;
    std::lock_guard<std::mutex> lock(connection->fCaptureMutex);
    // The larger one is kept.
    if (!connection->fCaptureSegment || connection->fCaptureSegment->Size() < segment->Size())
        connection->fCaptureSegment = std::move(segment);
}

// bits must have room for the clipped area: bytesPerRow for each of its rows, with at least four
// bytes per pixel of its width.
status_t Connection::CaptureScreen(clipping_rect area, bool withCursor, uint8* bits,
                                   int32 bytesPerRow)
{
    if (IsLost() || bits == nullptr)
        return B_ERROR;
    if (!_ClipToScreen(&area))
        return B_BAD_VALUE;
    if (fScreen->root_depth != 24 && fScreen->root_depth != 32)
        return B_NOT_SUPPORTED;
    if (!_CaptureCore(area, bits, bytesPerRow))
        return B_ERROR;
    if (withCursor)
        _DrawCursorInto(area, bits, bytesPerRow);
    return B_OK;
}

bool Connection::_CaptureCore(clipping_rect area, uint8* bits, int32 bytesPerRow)
{
    int32 width = area.right - area.left + 1;
    int32 height = area.bottom - area.top + 1;
    // A reply is not bounded by the request limit, but keep each under 16 MiB anyway.
    int32 rowsPerBand = std::max(1, (16 << 20) / (width * 4));
    // At a width of 1920 a band is 16777216 / 7680 = 2184 rows, so 3000 rows arrive as 2184 and
    // then 816. The last band is cut to what is left.
    for (int32 top = 0; top < height; top += rowsPerBand) {
        int32 rows = std::min(rowsPerBand, height - top);
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            fConnection,
            xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, fScreen->root,
                          static_cast<int16>(area.left), static_cast<int16>(area.top + top),
                          static_cast<uint16>(width), static_cast<uint16>(rows), ~0u),
            nullptr));
        // Bands copied before a failure stay in the caller's memory, so its contents count only
        // when the result is true.
        if (!reply || xcb_get_image_data_length(reply.get()) < width * rows * 4)
            return false;
        CopyRows(xcb_get_image_data(reply.get()), width * 4, width, rows,
                 fImageByteOrder != XCB_IMAGE_ORDER_LSB_FIRST, bits + int64(top) * bytesPerRow,
                 bytesPerRow);
    }
    return true;
}

// Expects pixels that are opaque already. When no cursor image can be had, the copy simply stays
// without a pointer; this is not reported.
void Connection::_DrawCursorInto(clipping_rect area, uint8* bits, int32 bytesPerRow)
{
    if (!fHasXFixes)
        return;
    Reply<xcb_xfixes_get_cursor_image_reply_t> reply =
        XFixesGetCursorImageReply(fConnection, XFixesGetCursorImage(fConnection));
    const uint32* image = XFixesCursorImage(reply.get());
    if (image == nullptr)
        return;
    // The reported position is that of the hotspot: a pointer at 100 with its hotspot 4 pixels in
    // starts at 96. The result may be negative at the screen's edge, which the range tests below
    // take care of.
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
                // Adding 127 rounds the division to the nearest value. Cursor 128 with alpha 128
                // over 100 gives 128 + (100 * 127 + 127) / 255 = 128 + 50 = 178.
                uint32 value =
                    ((c >> shift) & 0xff) + (((d >> shift) & 0xff) * (255 - a) + 127) / 255;
                // A colour larger than its alpha could pass 255, and without the cap it would
                // spill into the next channel.
                return std::min<uint32>(value, 255) << shift;
            };
            d = 0xff000000u | channel(16) | channel(8) | channel(0);
        }
    }
}

} // namespace velmoor::x11
