// screen_pattern: a window of another program, written on xcb alone, that shows the test
// pattern of ScreenPattern.h over a rectangle of the screen. The pattern is the window's
// background pixmap, so the server itself repaints what another window uncovers.
//
//   screen_pattern X Y WIDTH HEIGHT
// prints "ready" once the window is mapped, and ends when its standard input closes.
#include "ScreenPattern.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: screen_pattern X Y WIDTH HEIGHT\n");
        return 2;
    }
    int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24)
        return 1;

    xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height));
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Bands of rows well under the request limit.
    int rows = std::max(1, (256 * 1024) / (width * 4));
    std::vector<uint32_t> band(size_t(width) * size_t(rows));
    for (int top = 0; top < height; top += rows) {
        int count = std::min(rows, height - top);
        for (int row = 0; row < count; row++) {
            for (int column = 0; column < width; column++)
                band[size_t(row) * width + column] =
                    picker_test::PatternPixel(x + column, y + top + row);
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(count), 0, static_cast<int16_t>(top), 0, 24,
                      static_cast<uint32_t>(size_t(width) * count * 4),
                      reinterpret_cast<const uint8_t*>(band.data()));
    }

    xcb_window_t window = xcb_generate_id(c);
    uint32_t values[] = {pixmap, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    std::string title = "Pattern";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    // No decorations, and exactly where asked (USPosition, USSize, static gravity).
    xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    uint32_t motifHints[5] = {2, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, motifHints);
    uint32_t normal[18] = {};
    normal[0] = 1 | 2 | 512;
    normal[1] = static_cast<uint32_t>(x);
    normal[2] = static_cast<uint32_t>(y);
    normal[3] = static_cast<uint32_t>(width);
    normal[4] = static_cast<uint32_t>(height);
    normal[17] = 10;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, normal);
    // A backdrop: a window manager keeps it below every other window and never hands it the
    // focus, so the panel stays above it.
    xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE");
    xcb_atom_t desktop = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &desktop);
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped)
            break;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[64];
    while (read(0, buffer, sizeof(buffer)) > 0) {
    }
    xcb_disconnect(c);
    return 0;
}
