/* The smallest program picker_bench measures beside the pickers: a plain xcb window, titled by
 * its first argument and sized by the next two, filled with one color each time it is exposed,
 * until it is ended. It is what the machine takes to start a process and paint a window. */
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

int main(int argc, char** argv)
{
    const char* title = argc > 1 ? argv[1] : "bare xcb";
    uint16_t width = argc > 2 ? (uint16_t)atoi(argv[2]) : 300;
    uint16_t height = argc > 3 ? (uint16_t)atoi(argv[3]) : 200;
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

    xcb_window_t window = xcb_generate_id(connection);
    uint32_t values[] = {XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, width, height,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, (uint32_t)strlen(title), title);
    xcb_gcontext_t gc = xcb_generate_id(connection);
    uint32_t foreground = 0x336699;
    xcb_create_gc(connection, gc, window, XCB_GC_FOREGROUND, &foreground);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(connection)) != NULL) {
        if ((event->response_type & ~0x80) == XCB_EXPOSE) {
            xcb_rectangle_t all = {0, 0, width, height};
            xcb_poly_fill_rectangle(connection, window, gc, 1, &all);
            xcb_flush(connection);
        }
        free(event);
    }
    xcb_disconnect(connection);
    return 0;
}
