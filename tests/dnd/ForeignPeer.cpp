/*
 * Wraps an xcb connection in blocking helpers for programs that speak XDND by hand. Atoms,
 * properties and window positions are fetched by a request and an immediate wait for its reply,
 * while window creation and client messages are flushed so that they leave at once. All of it
 * works on the connection and root window that the constructor sets up.
 */
#include "ForeignPeer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace foreign {

namespace {

// xcb hands out replies allocated with malloc, so they are released with free() rather than
// delete. ReplyPtr does this on every way out of a function.
template <typename Reply>
struct Free
{
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, Free<Reply>>;

} // namespace

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Two digits and the terminating zero fit; "%02x" keeps the leading zero, so byte 10 becomes
    // "0a" and each byte takes two characters.
    char buffer[4];
    for (uint8_t byte : bytes) {
        std::snprintf(buffer, sizeof(buffer), "%02x", byte);
        text += buffer;
    }
    return text;
}

Peer::Peer()
{
    fConnection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even on failure, so the error has to be asked for
    // separately.
    if (xcb_connection_has_error(fConnection)) {
        std::fprintf(stderr, "cannot connect to the display\n");
        std::exit(2);
    }
    // The root of the first screen, whatever screen the display name selects.
    fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
}

Peer::~Peer()
{
    xcb_disconnect(fConnection);
}

// The 0 in the request makes the server create an atom that does not exist yet. Nothing is cached,
// so each call costs a round trip; without a reply the result is XCB_ATOM_NONE.
xcb_atom_t Peer::Atom(const std::string& name)
{
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        fConnection,
        xcb_intern_atom(fConnection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string Peer::AtomName(xcb_atom_t atom)
{
    ReplyPtr<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(fConnection, xcb_get_atom_name(fConnection, atom), nullptr));
    // Covers an atom the server does not know, so callers can print the result without a check.
    if (!reply)
        return "?";
    return std::string(xcb_get_atom_name_name(reply.get()),
                       size_t(xcb_get_atom_name_name_length(reply.get())));
}

xcb_window_t Peer::CreateWindow(const std::string& title, int x, int y, int width, int height,
                                bool aware)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
    xcb_window_t window = xcb_generate_id(fConnection);
    // The values must follow the order of the mask bits: back pixel before event mask.
    uint32_t values[] = {screen->white_pixel,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                             XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                             XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, window, fRoot, int16_t(x), int16_t(y),
                      uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, uint32_t(title.size()), title.data());
    // Where it was asked to be, with or without a window manager.
    uint32_t hints[18] = {1 | 2, uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
    // The flags in the first word mark position and size as set by the user; the words not listed
    // are zero.
    xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    // Set before the window is mapped, so no drag source can find it on the screen without the
    // property.
    if (aware) {
        uint32_t version = 5;
        xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window, Atom("XdndAware"),
                            XCB_ATOM_ATOM, 32, 1, &version);
    }
    xcb_map_window(fConnection, window);
    xcb_flush(fConnection);
    return window;
}

// The receiver and the window named inside the event are separate arguments, since XDND peers
// check that field. With an empty event mask the server delivers to the client that created the
// receiving window.
void Peer::SendClientMessage(xcb_window_t to, xcb_window_t window, const std::string& type,
                             const uint32_t data[5])
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(type);
    std::memcpy(event.data.data32, data, sizeof(uint32_t) * 5);
    xcb_send_event(fConnection, 0, to, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(fConnection);
}

// Returns false and leaves the outputs alone when the property or the window does not exist; a
// property that exists but is empty gives true with no data.
bool Peer::ReadProperty(xcb_window_t window, xcb_atom_t property, bool remove, xcb_atom_t* type,
                        uint8_t* format, std::vector<uint8_t>* data, uint32_t limit)
{
    // The request counts its length in 32-bit units, hence limit / 4: the default of 1 << 26 bytes
    // asks for 16777216 units.
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(fConnection,
                               xcb_get_property(fConnection, remove ? 1 : 0, window, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, limit / 4),
                               nullptr));
    if (!reply || reply->type == XCB_NONE)
        return false;
    *type = reply->type;
    *format = reply->format;
    const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
    data->assign(value, value + xcb_get_property_value_length(reply.get()));
    return true;
}

// Walks down from the root, one child under the point at a time, and stops at the first window
// that carries XdndAware. Reaching skip ends the search with 0, so a source does not find its own
// window.
xcb_window_t Peer::AwareWindowAt(int x, int y, xcb_window_t skip)
{
    xcb_atom_t aware = Atom("XdndAware");
    xcb_window_t window = fRoot;
    // Sixteen levels bound the walk and with it the number of round trips.
    for (int depth = 0; depth < 16; depth++) {
        ReplyPtr<xcb_translate_coordinates_reply_t> translated(xcb_translate_coordinates_reply(
            fConnection,
            xcb_translate_coordinates(fConnection, fRoot, window, int16_t(x), int16_t(y)),
            nullptr));
        if (!translated || translated->child == XCB_NONE || translated->child == skip)
            return 0;
        window = translated->child;
        ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            fConnection, xcb_get_property(fConnection, 0, window, aware, XCB_ATOM_ATOM, 0, 1),
            nullptr));
        // Any atom-typed value of at least four bytes counts; the version in it is not compared.
        if (reply && reply->type == XCB_ATOM_ATOM &&
            xcb_get_property_value_length(reply.get()) >= 4)
            return window;
    }
    return 0;
}

} // namespace foreign
