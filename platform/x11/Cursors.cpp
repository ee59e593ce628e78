// X cursors for the platform's cursor shapes: the user's cursor theme for the standard ones
// (libxcb-cursor, which follows XCURSOR_THEME and XCURSOR_SIZE or the Xcursor resources, and
// falls back to the core cursor font), two one-bit pixmaps for 16 x 16 data, a RENDER picture
// for colored ones. Each is made once, the first time a window shows it, and freed with the
// last BCursor that holds it. libxcb-cursor (and the three libraries it brings) is loaded with
// the first themed cursor, not at start.
#include "x11/Connection.h"
#include "x11/Xcb.h"

#include "interface/CursorData.h"
#include "x11/CursorTheme.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <xcb/render.h>
#include <xcb/xcb_cursor.h>

namespace velmoor::x11 {

namespace {

// Entry points typed from the library's header through decltype, which names the functions without
// linking to them. LoadCursorLibrary hands the struct out only with both pointers set.
struct CursorLibrary
{
    decltype(&::xcb_cursor_context_new) contextNew = nullptr;
    decltype(&::xcb_cursor_load_cursor) loadCursor = nullptr;
};

// Null when libxcb-cursor cannot be loaded: the core cursor font stands in for the theme.
const CursorLibrary* LoadCursorLibrary()
{
    // The initializer runs once, and a thread that arrives meanwhile waits for it. A null result
    // is kept too, so a missing library costs one dlopen and not one per cursor.
    static const CursorLibrary* library = []() -> const CursorLibrary* {
        // RTLD_NOW makes unresolved symbols fail here, where null leads to the font, and not at
        // the first call.
        void* handle = dlopen("libxcb-cursor.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return nullptr;
        auto* loaded = new CursorLibrary;
        loaded->contextNew = reinterpret_cast<decltype(&::xcb_cursor_context_new)>(
            dlsym(handle, "xcb_cursor_context_new"));
        loaded->loadCursor = reinterpret_cast<decltype(&::xcb_cursor_load_cursor)>(
            dlsym(handle, "xcb_cursor_load_cursor"));
        if (loaded->contextNew == nullptr || loaded->loadCursor == nullptr) {
            delete loaded;
            return nullptr;
        }
        return loaded;
    }();
    return library;
}

// Glyphs of the core "cursor" font.
uint16 GlyphFor(BCursorID id)
{
    // Each value is the even index of a shape; in this font the shape's mask is the next glyph,
    // and CursorFor passes glyph + 1 for it. The I-beam, for example, draws with 152 and masks
    // with 153.
    switch (id) {
    case B_CURSOR_ID_I_BEAM:
        return 152; // xterm
    case B_CURSOR_ID_I_BEAM_HORIZONTAL:
        return 108; // sb_h_double_arrow
    case B_CURSOR_ID_CROSS_HAIR:
        return 34; // crosshair
    case B_CURSOR_ID_FOLLOW_LINK:
    case B_CURSOR_ID_GRAB:
    case B_CURSOR_ID_GRABBING:
        return 60; // hand2
    case B_CURSOR_ID_MOVE:
        return 52; // fleur
    case B_CURSOR_ID_HELP:
        return 92; // question_arrow
    case B_CURSOR_ID_PROGRESS:
        return 150; // watch
    // Zero is a real glyph here, the X shape, and not a sign that nothing was found.
    case B_CURSOR_ID_NOT_ALLOWED:
        return 0; // X_cursor
    case B_CURSOR_ID_COPY:
    case B_CURSOR_ID_CREATE_LINK:
        return 90; // plus
    case B_CURSOR_ID_CONTEXT_MENU:
        return 68; // left_ptr
    case B_CURSOR_ID_RESIZE_NORTH:
        return 138; // top_side
    case B_CURSOR_ID_RESIZE_EAST:
        return 96; // right_side
    case B_CURSOR_ID_RESIZE_SOUTH:
        return 16; // bottom_side
    case B_CURSOR_ID_RESIZE_WEST:
        return 70; // left_side
    case B_CURSOR_ID_RESIZE_NORTH_EAST:
        return 136; // top_right_corner
    case B_CURSOR_ID_RESIZE_NORTH_WEST:
        return 134; // top_left_corner
    case B_CURSOR_ID_RESIZE_SOUTH_EAST:
        return 14; // bottom_right_corner
    case B_CURSOR_ID_RESIZE_SOUTH_WEST:
        return 12; // bottom_left_corner
    case B_CURSOR_ID_RESIZE_NORTH_SOUTH:
        return 116; // sb_v_double_arrow
    case B_CURSOR_ID_RESIZE_EAST_WEST:
        return 108; // sb_h_double_arrow
    case B_CURSOR_ID_RESIZE_NORTH_EAST_SOUTH_WEST:
    case B_CURSOR_ID_RESIZE_NORTH_WEST_SOUTH_EAST:
        return 52; // fleur
    case B_CURSOR_ID_ZOOM_IN:
    case B_CURSOR_ID_ZOOM_OUT:
        return 142; // target
    default:
        return 68; // left_ptr
    }
}

// The theme's names for a shape, the current name first, then older ones themes still use.
std::vector<const char*> ThemeNamesFor(BCursorID id)
{
    // CursorFor tries the names from left to right and stops at the first one that loads, so their
    // order is the preference.
    switch (id) {
    case B_CURSOR_ID_I_BEAM:
        return {"text", "xterm"};
    case B_CURSOR_ID_I_BEAM_HORIZONTAL:
        return {"vertical-text"};
    case B_CURSOR_ID_CROSS_HAIR:
        return {"crosshair", "cross"};
    case B_CURSOR_ID_FOLLOW_LINK:
        return {"pointer", "hand2"};
    case B_CURSOR_ID_GRAB:
        return {"grab", "openhand", "hand1"};
    case B_CURSOR_ID_GRABBING:
        return {"grabbing", "closedhand"};
    case B_CURSOR_ID_MOVE:
        return {"move", "fleur"};
    case B_CURSOR_ID_HELP:
        return {"help", "question_arrow"};
    case B_CURSOR_ID_PROGRESS:
        return {"progress", "left_ptr_watch", "watch"};
    case B_CURSOR_ID_NOT_ALLOWED:
        return {"not-allowed", "crossed_circle"};
    case B_CURSOR_ID_COPY:
        return {"copy", "dnd-copy"};
    case B_CURSOR_ID_CREATE_LINK:
        return {"alias", "dnd-link"};
    case B_CURSOR_ID_CONTEXT_MENU:
        return {"context-menu"};
    case B_CURSOR_ID_RESIZE_NORTH:
        return {"n-resize", "top_side"};
    case B_CURSOR_ID_RESIZE_EAST:
        return {"e-resize", "right_side"};
    case B_CURSOR_ID_RESIZE_SOUTH:
        return {"s-resize", "bottom_side"};
    case B_CURSOR_ID_RESIZE_WEST:
        return {"w-resize", "left_side"};
    case B_CURSOR_ID_RESIZE_NORTH_EAST:
        return {"ne-resize", "top_right_corner"};
    case B_CURSOR_ID_RESIZE_NORTH_WEST:
        return {"nw-resize", "top_left_corner"};
    case B_CURSOR_ID_RESIZE_SOUTH_EAST:
        return {"se-resize", "bottom_right_corner"};
    case B_CURSOR_ID_RESIZE_SOUTH_WEST:
        return {"sw-resize", "bottom_left_corner"};
    case B_CURSOR_ID_RESIZE_NORTH_SOUTH:
        return {"ns-resize", "sb_v_double_arrow"};
    case B_CURSOR_ID_RESIZE_EAST_WEST:
        return {"ew-resize", "sb_h_double_arrow"};
    case B_CURSOR_ID_RESIZE_NORTH_EAST_SOUTH_WEST:
        return {"nesw-resize", "fd_double_arrow"};
    case B_CURSOR_ID_RESIZE_NORTH_WEST_SOUTH_EAST:
        return {"nwse-resize", "bd_double_arrow"};
    case B_CURSOR_ID_ZOOM_IN:
        return {"zoom-in"};
    case B_CURSOR_ID_ZOOM_OUT:
        return {"zoom-out"};
    default:
        return {"default", "left_ptr"};
    }
}

} // namespace

// Uploads the pixels into a depth 32 pixmap, wraps that in a RENDER picture and has the server
// make the cursor under the caller's id. It returns false only before id is used, so the caller
// may still give the same id to another kind of cursor. True means that the requests were queued,
// not that the server has accepted them.
bool Connection::_RenderCursor(xcb_cursor_t id, int32 width, int32 height,
                               const uint32* premultiplied, int32 hotX, int32 hotY)
{
    Reply<xcb_render_query_pict_formats_reply_t> formats(xcb_render_query_pict_formats_reply(
        fConnection, xcb_render_query_pict_formats(fConnection), nullptr));
    if (formats == nullptr)
        return false;
    xcb_render_pictformat_t argb = 0;
    for (xcb_render_pictforminfo_iterator_t it =
             xcb_render_query_pict_formats_formats_iterator(formats.get());
         it.rem > 0; xcb_render_pictforminfo_next(&it)) {
        const xcb_render_pictforminfo_t* f = it.data;
        // The shifts must match the layout of the pixels: 0xff112233 is alpha 0xff at bit 24, red
        // 0x11 at 16, green 0x22 at 8 and blue 0x33 at 0. Another order would swap the channels.
        if (f->type == XCB_RENDER_PICT_TYPE_DIRECT && f->depth == 32 &&
            f->direct.alpha_shift == 24 && f->direct.red_shift == 16 &&
            f->direct.green_shift == 8 && f->direct.blue_shift == 0) {
            argb = f->id;
            break;
        }
    }
    if (argb == 0)
        return false;
    xcb_pixmap_t pixmap = xcb_generate_id(fConnection);
    xcb_create_pixmap(fConnection, 32, pixmap, fScreen->root, static_cast<uint16>(width),
                      static_cast<uint16>(height));
    xcb_gcontext_t gc = xcb_generate_id(fConnection);
    // A graphics context works only with drawables of the depth it was made for, so it is made
    // from the pixmap and not from the root, whose depth may differ.
    xcb_create_gc(fConnection, gc, pixmap, 0, nullptr);
    xcb_put_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16>(width),
                  static_cast<uint16>(height), 0, 0, 0, 32,
                  static_cast<uint32>(size_t(width) * size_t(height) * 4),
                  reinterpret_cast<const uint8*>(premultiplied));
    xcb_render_picture_t picture = xcb_generate_id(fConnection);
    xcb_render_create_picture(fConnection, picture, pixmap, argb, 0, nullptr);
    xcb_render_create_cursor(fConnection, id, picture, static_cast<uint16>(hotX),
                             static_cast<uint16>(hotY));
    // The server needs none of these once the cursor exists. Requests run in order, so the frees
    // come after the creation.
    xcb_render_free_picture(fConnection, picture);
    xcb_free_gc(fConnection, gc);
    xcb_free_pixmap(fConnection, pixmap);
    return true;
}

// Returns the cursor's X id, making it on first use and keeping it in the handle, where 0 means
// not made yet. XCB_CURSOR_NONE, set on a window, lets the parent's cursor show; the system
// default relies on that.
xcb_cursor_t Connection::CursorFor(const std::shared_ptr<const CursorData>& cursor)
{
    if (!cursor)
        return XCB_CURSOR_NONE;
    uint32 made = cursor->handle.load();
    if (made != 0)
        return made;
    if (cursor->kind == CursorData::Kind::kStandard && cursor->id == B_CURSOR_ID_SYSTEM_DEFAULT)
        return XCB_CURSOR_NONE;

    // The lock keeps two threads from making the same cursor twice, hence the second look at the
    // handle. It also guards the library context and the font, which are set up below.
    std::lock_guard<std::mutex> lock(fCursorMutex);
    made = cursor->handle.load();
    if (made != 0)
        return made;
    // Each path below creates a cursor under this id, puts another id in its place, or returns
    // without storing anything.
    xcb_cursor_t id = xcb_generate_id(fConnection);
    switch (cursor->kind) {
    case CursorData::Kind::kStandard: {
        if (cursor->id == B_CURSOR_ID_NO_CURSOR) {
            // An empty mask: nothing of the pointer shows.
            xcb_pixmap_t pixmap = xcb_generate_id(fConnection);
            xcb_create_pixmap(fConnection, 1, pixmap, fScreen->root, 16, 16);
            uint8 zero[4 * 16] = {};
            xcb_gcontext_t gc = xcb_generate_id(fConnection);
            xcb_create_gc(fConnection, gc, pixmap, 0, nullptr);
            xcb_put_image(fConnection, XCB_IMAGE_FORMAT_XY_PIXMAP, pixmap, gc, 16, 16, 0, 0, 0, 1,
                          sizeof(zero), zero);
            xcb_create_cursor(fConnection, id, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
            xcb_free_gc(fConnection, gc);
            xcb_free_pixmap(fConnection, pixmap);
            break;
        }
        if (fScale > 1) {
            // The theme's cursor at its size times the scale, read from the theme's files.
            ThemeCursor image;
            bool found = false;
            for (const char* name : ThemeNamesFor(cursor->id)) {
                // A theme size of 24 at scale 2 asks for 48. The nearest size in the file is
                // taken, so the image can come out larger or smaller.
                found = LoadThemeCursor(fCursorTheme, name, fCursorSize * fScale, &image);
                if (found)
                    break;
            }
            // Without an image or a fitting RENDER format the code goes on to libxcb-cursor below,
            // and id is still free for the font.
            if (found && _RenderCursor(id, image.width, image.height, image.pixels.data(),
                                       image.hotX, image.hotY))
                break;
        }
        const CursorLibrary* library = LoadCursorLibrary();
        // The context is tried once. A failure leaves it null, and from then on the standard
        // shapes skip the library and use the font.
        if (!fCursorContextTried && library != nullptr) {
            fCursorContextTried = true;
            if (library->contextNew(fConnection, const_cast<xcb_screen_t*>(fScreen),
                                    &fCursorContext) < 0)
                fCursorContext = nullptr;
        }
        if (fCursorContext != nullptr) {
            // The theme's cursor is made anew here; the id generated above goes unused.
            xcb_cursor_t themed = XCB_CURSOR_NONE;
            for (const char* name : ThemeNamesFor(cursor->id)) {
                themed = library->loadCursor(fCursorContext, name);
                if (themed != XCB_CURSOR_NONE)
                    break;
            }
            // The library made its own id; that is the one to store, since ReleaseCursor frees
            // what the handle holds.
            if (themed != XCB_CURSOR_NONE) {
                id = themed;
                break;
            }
        }
        if (fCursorFont == 0) {
            fCursorFont = xcb_generate_id(fConnection);
            xcb_open_font(fConnection, fCursorFont, 6, "cursor");
        }
        uint16 glyph = GlyphFor(cursor->id);
        xcb_create_glyph_cursor(fConnection, id, fCursorFont, fCursorFont, glyph,
                                static_cast<uint16>(glyph + 1), 0, 0, 0, 0xffff, 0xffff, 0xffff);
        break;
    }
    case CursorData::Kind::kOneBit: {
        // Each pixel a square of device pixels. Rows padded to the server's bitmap unit, bits
        // in the server's order.
        int32 side = 16 * fScale;
        // Rounds a row up to whole units. At pad 32, a side of 16 gives (16 + 31) / 32 = 1 unit or
        // 4 bytes, and a side of 48 gives 2 units or 8 bytes.
        int32 stride = ((side + fBitmapPad - 1) / fBitmapPad) * (fBitmapPad / 8);
        std::vector<uint8> image(size_t(stride) * size_t(side), 0);
        std::vector<uint8> mask(size_t(stride) * size_t(side), 0);
        bool lsbFirst = fBitmapBitOrder == XCB_IMAGE_ORDER_LSB_FIRST;
        for (int32 y = 0; y < side; y++) {
            int32 row = y / fScale;
            for (int32 x = 0; x < side; x++) {
                int32 column = x / fScale;
                // The cursor data has 2 bytes a row with the leftmost pixel in the high bit. At
                // scale 2, x = 18 and y = 5 come from column 9 of row 2: byte 2 * 2 + 1 = 5, bit
                // 0x40. With a stride of 4 and the low bit first they go to byte 5 * 4 + 2 = 22,
                // bit 0x04.
                uint8 bit = uint8(0x80 >> (column & 7));
                uint8 at = uint8(lsbFirst ? 1 << (x & 7) : 0x80 >> (x & 7));
                size_t index = size_t(y) * size_t(stride) + size_t(x / 8);
                if (cursor->image[row * 2 + column / 8] & bit)
                    image[index] |= at;
                if (cursor->mask[row * 2 + column / 8] & bit)
                    mask[index] |= at;
            }
        }
        xcb_pixmap_t source = xcb_generate_id(fConnection);
        xcb_pixmap_t maskPixmap = xcb_generate_id(fConnection);
        xcb_create_pixmap(fConnection, 1, source, fScreen->root, static_cast<uint16>(side),
                          static_cast<uint16>(side));
        xcb_create_pixmap(fConnection, 1, maskPixmap, fScreen->root, static_cast<uint16>(side),
                          static_cast<uint16>(side));
        xcb_gcontext_t gc = xcb_generate_id(fConnection);
        xcb_create_gc(fConnection, gc, source, 0, nullptr);
        xcb_put_image(fConnection, XCB_IMAGE_FORMAT_XY_PIXMAP, source, gc,
                      static_cast<uint16>(side), static_cast<uint16>(side), 0, 0, 0, 1,
                      static_cast<uint32>(image.size()), image.data());
        xcb_put_image(fConnection, XCB_IMAGE_FORMAT_XY_PIXMAP, maskPixmap, gc,
                      static_cast<uint16>(side), static_cast<uint16>(side), 0, 0, 0, 1,
                      static_cast<uint32>(mask.size()), mask.data());
        // Image bit set: black (the foreground); only the mask bit set: white. The hot spot
        // is the middle of its pixel's square.
        xcb_create_cursor(fConnection, id, source, maskPixmap, 0, 0, 0, 0xffff, 0xffff, 0xffff,
                          static_cast<uint16>(cursor->hotX * fScale + fScale / 2),
                          static_cast<uint16>(cursor->hotY * fScale + fScale / 2));
        xcb_free_gc(fConnection, gc);
        xcb_free_pixmap(fConnection, source);
        xcb_free_pixmap(fConnection, maskPixmap);
        break;
    }
    case CursorData::Kind::kColor: {
        int32 width = cursor->width * fScale;
        int32 height = cursor->height * fScale;
        std::vector<uint32> premultiplied(size_t(width) * size_t(height));
        for (size_t i = 0; i < premultiplied.size(); i++) {
            // Repeats each source pixel as a square. For a cursor 2 wide at scale 2 the row is 4
            // wide, and i = 6 gives x = 6 % 4 / 2 = 1 and y = 6 / 4 / 2 = 0.
            size_t x = i % size_t(width) / size_t(fScale);
            size_t y = i / size_t(width) / size_t(fScale);
            uint32 p = cursor->pixels[y * size_t(cursor->width) + x];
            uint32 a = p >> 24;
            // Multiplies a channel by alpha with rounding: 200 at alpha 128 is (25600 + 127) / 255
            // = 100. Alpha 255 leaves it unchanged, and no channel can exceed alpha, as
            // premultiplied colors require.
            auto channel = [&](int shift) {
                return ((((p >> shift) & 0xff) * a + 127) / 255) << shift;
            };
            premultiplied[i] = (a << 24) | channel(16) | channel(8) | channel(0);
        }
        // On failure the handle stays 0, so a later call tries again. The hot spot goes to the
        // middle of its square: 3 at scale 2 becomes 7.
        if (!_RenderCursor(id, width, height, premultiplied.data(),
                           cursor->hotX * fScale + fScale / 2, cursor->hotY * fScale + fScale / 2))
            return XCB_CURSOR_NONE;
        break;
    }
    }
    // Stored only after the creating requests are queued. A thread that reads the handle without
    // the lock and uses it on this connection has its request come after them.
    cursor->handle.store(id);
    xcb_flush(fConnection);
    return id;
}

void Connection::ReleaseCursor(uint32 handle)
{
    // A handle of 0 means the cursor was never made. Once the connection is lost, the server frees
    // the client's cursors itself.
    if (handle == 0 || IsLost())
        return;
    // The server keeps the cursor itself while a window still uses it; only the id is gone after
    // this.
    xcb_free_cursor(fConnection, handle);
    xcb_flush(fConnection);
}

} // namespace velmoor::x11
