// The RANDR, XFIXES and SHAPE requests the backend makes, sent through libxcb's own request
// interface (xcb/xcbext.h) instead of through libxcb-randr, libxcb-xfixes and libxcb-shape:
// the few calls made here do not pay for three more libraries loaded at every start.
//
// As with the generated calls, a request of an extension the server lacks closes the
// connection: each is sent only once the extension is known to be present. Replies are held in
// a Reply, as every other reply. SendRequest is also what the backend's own hand-built requests
// go through.
#ifndef VELMOOR_X11_EXTENSION_REQUESTS_H
#define VELMOOR_X11_EXTENSION_REQUESTS_H

#include "x11/Xcb.h"

#include <SupportDefs.h>

#include <sys/uio.h>
#include <vector>
#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

namespace velmoor::x11 {

enum class Answer
{
    kNone,
    kReply
};

// Sends a request of `count` pieces at `pieces`: its fixed part first (libxcb fills in the
// opcodes and the length), each piece padded to four bytes by the caller. libxcb writes its
// own two entries just before `pieces`, which must have room for them. `extension` is null for
// a core request. A request with a reply reports its error with it; the others are not waited
// for. Returns the request's sequence number.
unsigned int SendRequest(xcb_connection_t* connection, xcb_extension_t* extension, uint8 opcode,
                         Answer answer, iovec* pieces, size_t count);

// For xcb_prefetch_extension_data and xcb_get_extension_data.
xcb_extension_t* RandrExtension();
xcb_extension_t* XFixesExtension();
xcb_extension_t* ShapeExtension();

xcb_randr_query_version_cookie_t RandrQueryVersion(xcb_connection_t* connection, uint32 major,
                                                   uint32 minor);
Reply<xcb_randr_query_version_reply_t>
RandrQueryVersionReply(xcb_connection_t* connection, xcb_randr_query_version_cookie_t cookie);
void RandrSelectInput(xcb_connection_t* connection, xcb_window_t window, uint16 enable);
xcb_randr_get_monitors_cookie_t RandrGetMonitors(xcb_connection_t* connection, xcb_window_t window,
                                                 uint8 getActive);
Reply<xcb_randr_get_monitors_reply_t> RandrGetMonitorsReply(xcb_connection_t* connection,
                                                            xcb_randr_get_monitors_cookie_t cookie);
// The reply's monitors, as far as its length holds whole ones.
std::vector<const xcb_randr_monitor_info_t*>
RandrMonitors(const xcb_randr_get_monitors_reply_t* reply);

xcb_xfixes_query_version_cookie_t XFixesQueryVersion(xcb_connection_t* connection, uint32 major,
                                                     uint32 minor);
Reply<xcb_xfixes_query_version_reply_t>
XFixesQueryVersionReply(xcb_connection_t* connection, xcb_xfixes_query_version_cookie_t cookie);
xcb_xfixes_get_cursor_image_cookie_t XFixesGetCursorImage(xcb_connection_t* connection);
Reply<xcb_xfixes_get_cursor_image_reply_t>
XFixesGetCursorImageReply(xcb_connection_t* connection,
                          xcb_xfixes_get_cursor_image_cookie_t cookie);
// The cursor's pixels, width × height of them; null when the reply is shorter than that.
const uint32* XFixesCursorImage(const xcb_xfixes_get_cursor_image_reply_t* reply);

void ShapeRectangles(xcb_connection_t* connection, xcb_shape_op_t operation, xcb_shape_kind_t kind,
                     uint8 ordering, xcb_window_t window, int16 x, int16 y, uint32 count,
                     const xcb_rectangle_t* rectangles);

} // namespace velmoor::x11

#endif // VELMOOR_X11_EXTENSION_REQUESTS_H
