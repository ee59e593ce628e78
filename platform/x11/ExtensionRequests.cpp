/*
 * Builds RANDR, XFIXES and SHAPE requests by hand and sends them through libxcb's generic
 * xcb_send_request. A request function fills the fixed part and passes it to Send, which adds
 * padding and an optional list and goes on to SendRequest. Requests with an answer return a cookie
 * at once, and the matching Reply function blocks until the answer is there, so several can be
 * sent before the first wait. RandrMonitors and XFixesCursorImage find the variable data behind a
 * reply and check it against the length the reply gives.
 */
#include "x11/ExtensionRequests.h"

#include <xcb/xcbext.h>

namespace velmoor::x11 {

namespace {

// libxcb keeps an extension's opcode and events under the address of its name record.
xcb_extension_t sRandr = {"RANDR", 0};
xcb_extension_t sXFixes = {"XFIXES", 0};
xcb_extension_t sShape = {"SHAPE", 0};

// Sends a request whose fixed part is followed by an optional list, both padded to four bytes,
// as the protocol has them.
unsigned int Send(xcb_connection_t* connection, xcb_extension_t* extension, uint8 opcode,
                  Answer answer, void* request, size_t size, const void* list = nullptr,
                  size_t listSize = 0)
{
    // libxcb uses the two entries before the pieces it is given, so the request starts at parts[2]
    // and the first two stay free for it.
    iovec parts[6] = {};
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    // The bytes missing to a multiple of four: a size of 6 gives 2, a size of 8 gives 0. The base
    // stays null, for which libxcb sends zero bytes of its own.
    parts[3].iov_len = -size & 3;
    size_t count = 2;
    if (list != nullptr) {
        parts[4].iov_base = const_cast<void*>(list);
        parts[4].iov_len = listSize;
        parts[5].iov_len = -listSize & 3;
        count = 4;
    }
    return SendRequest(connection, extension, opcode, answer, parts + 2, count);
}

template <typename T>
Reply<T> WaitForReply(xcb_connection_t* connection, unsigned int sequence)
{
    // Blocks until the answer arrives. With no place given for an error, a failed request comes
    // back as null, so callers must check the result.
    return Reply<T>(static_cast<T*>(xcb_wait_for_reply(connection, sequence, nullptr)));
}

// The bytes of a reply past its first 32, which libxcb has read in full.
size_t ExtraLength(uint32 length)
{
    // The protocol counts in units of four bytes: a length of 576 means 2304 bytes.
    return size_t(length) * 4;
}

} // namespace

// The pieces must be part of an array with two writable entries before them, as Send's are,
// because libxcb writes there. count leaves those two out. Returns the sequence number that a
// reply is waited for with.
unsigned int SendRequest(xcb_connection_t* connection, xcb_extension_t* extension, uint8 opcode,
                         Answer answer, iovec* pieces, size_t count)
{
    xcb_protocol_request_t protocol = {};
    protocol.count = count;
    protocol.ext = extension;
    protocol.opcode = opcode;
    protocol.isvoid = answer == Answer::kNone ? 1 : 0;
    // Checked sends an error to whoever waits for the reply. Without it, an error arrives among
    // the ordinary events.
    int flags = answer == Answer::kReply ? XCB_REQUEST_CHECKED : 0;
    return xcb_send_request(connection, flags, pieces, &protocol);
}

xcb_extension_t* RandrExtension()
{
    // The record's address is its identity, so callers must use this pointer and not a copy of the
    // record.
    return &sRandr;
}

xcb_extension_t* XFixesExtension()
{
    return &sXFixes;
}

xcb_extension_t* ShapeExtension()
{
    return &sShape;
}

xcb_randr_query_version_cookie_t RandrQueryVersion(xcb_connection_t* connection, uint32 major,
                                                   uint32 minor)
{
    xcb_randr_query_version_request_t request = {};
    request.major_version = major;
    request.minor_version = minor;
    return {Send(connection, &sRandr, XCB_RANDR_QUERY_VERSION, Answer::kReply, &request,
                 sizeof(request))};
}

Reply<xcb_randr_query_version_reply_t>
RandrQueryVersionReply(xcb_connection_t* connection, xcb_randr_query_version_cookie_t cookie)
{
    return WaitForReply<xcb_randr_query_version_reply_t>(connection, cookie.sequence);
}

void RandrSelectInput(xcb_connection_t* connection, xcb_window_t window, uint16 enable)
{
    xcb_randr_select_input_request_t request = {};
    request.window = window;
    request.enable = enable;
    Send(connection, &sRandr, XCB_RANDR_SELECT_INPUT, Answer::kNone, &request, sizeof(request));
}

xcb_randr_get_monitors_cookie_t RandrGetMonitors(xcb_connection_t* connection, xcb_window_t window,
                                                 uint8 getActive)
{
    xcb_randr_get_monitors_request_t request = {};
    request.window = window;
    request.get_active = getActive;
    return {Send(connection, &sRandr, XCB_RANDR_GET_MONITORS, Answer::kReply, &request,
                 sizeof(request))};
}

Reply<xcb_randr_get_monitors_reply_t> RandrGetMonitorsReply(xcb_connection_t* connection,
                                                            xcb_randr_get_monitors_cookie_t cookie)
{
    return WaitForReply<xcb_randr_get_monitors_reply_t>(connection, cookie.sequence);
}

// Walks the monitors, whose entries differ in size, and returns pointers into the reply. They are
// valid only as long as the reply is; a null reply gives an empty list.
std::vector<const xcb_randr_monitor_info_t*>
RandrMonitors(const xcb_randr_get_monitors_reply_t* reply)
{
    std::vector<const xcb_randr_monitor_info_t*> monitors;
    if (reply == nullptr)
        return monitors;
    const uint8* at = reinterpret_cast<const uint8*>(reply + 1);
    size_t left = ExtraLength(reply->length);
    for (uint32 i = 0; i < reply->nMonitors; i++) {
        // The fixed part has to fit before nOutput may be read from it. A reply shorter than its
        // nMonitors claims yields just the entries that are complete.
        if (left < sizeof(xcb_randr_monitor_info_t))
            break;
        const auto* info = reinterpret_cast<const xcb_randr_monitor_info_t*>(at);
        // Each monitor is followed by its outputs.
        size_t size = sizeof(*info) + size_t(info->nOutput) * sizeof(xcb_randr_output_t);
        if (left < size)
            break;
        monitors.push_back(info);
        at += size;
        left -= size;
    }
    return monitors;
}

xcb_xfixes_query_version_cookie_t XFixesQueryVersion(xcb_connection_t* connection, uint32 major,
                                                     uint32 minor)
{
    xcb_xfixes_query_version_request_t request = {};
    request.client_major_version = major;
    request.client_minor_version = minor;
    return {Send(connection, &sXFixes, XCB_XFIXES_QUERY_VERSION, Answer::kReply, &request,
                 sizeof(request))};
}

Reply<xcb_xfixes_query_version_reply_t>
XFixesQueryVersionReply(xcb_connection_t* connection, xcb_xfixes_query_version_cookie_t cookie)
{
    return WaitForReply<xcb_xfixes_query_version_reply_t>(connection, cookie.sequence);
}

xcb_xfixes_get_cursor_image_cookie_t XFixesGetCursorImage(xcb_connection_t* connection)
{
    xcb_xfixes_get_cursor_image_request_t request = {};
    return {Send(connection, &sXFixes, XCB_XFIXES_GET_CURSOR_IMAGE, Answer::kReply, &request,
                 sizeof(request))};
}

Reply<xcb_xfixes_get_cursor_image_reply_t>
XFixesGetCursorImageReply(xcb_connection_t* connection, xcb_xfixes_get_cursor_image_cookie_t cookie)
{
    return WaitForReply<xcb_xfixes_get_cursor_image_reply_t>(connection, cookie.sequence);
}

// Returns the pixels inside the reply, not a copy, so the reply must outlive them. Null when there
// is no reply or it is too short for its own size: a 24 by 24 cursor needs 2304 bytes.
const uint32* XFixesCursorImage(const xcb_xfixes_get_cursor_image_reply_t* reply)
{
    if (reply == nullptr ||
        size_t(reply->width) * size_t(reply->height) * 4 > ExtraLength(reply->length))
        return nullptr;
    return reinterpret_cast<const uint32*>(reply + 1);
}

void ShapeRectangles(xcb_connection_t* connection, xcb_shape_op_t operation, xcb_shape_kind_t kind,
                     uint8 ordering, xcb_window_t window, int16 x, int16 y, uint32 count,
                     const xcb_rectangle_t* rectangles)
{
    xcb_shape_rectangles_request_t request = {};
    request.operation = operation;
    request.destination_kind = kind;
    request.ordering = ordering;
    request.destination_window = window;
    request.x_offset = x;
    request.y_offset = y;
    // An empty list still has its part, of no bytes.
    static const xcb_rectangle_t kNone = {};
    // Send takes a null list to mean that the request has no list part, so an empty list passes
    // the address of kNone with a size of 0. The rectangles pointer is not used when count is 0
    // and may then be null.
    Send(connection, &sShape, XCB_SHAPE_RECTANGLES, Answer::kNone, &request, sizeof(request),
         count > 0 ? static_cast<const void*>(rectangles) : &kNone,
         size_t(count) * sizeof(xcb_rectangle_t));
}

} // namespace velmoor::x11
