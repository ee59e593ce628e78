// A drag source of another program, written on xcb alone, for the interop tests: a press in
// its window starts an XDND drag of what it offers.
//
//   dnd_foreign_source TITLE X Y W H [--die-after-status] [--no-serve] OFFER...
//   OFFER: TYPE=color16:R,G,B,A   four 16-bit channels as format 16
//          TYPE=color8:R,G,B,A    the same eight bytes as format 8
//          TYPE=bytes:HEX         raw bytes, format 8
//          TYPE=text:TEXT         text, format 8
//          TYPE=repeat:N          N letters 'a', format 8
//
// Lines: ready; status ACCEPTED (when it changes); released (the pointer is free again);
// request TYPE; finished ACCEPTED; ignored XdndStatus or XdndFinished (an answer whose window
// field is not this window or that names another target).
#include "ForeignPeer.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One type with its data. The format is the number of bits per unit, and the bytes are stored in
// the machine's own order.
struct Offer
{
    xcb_atom_t type = 0;
    uint8_t format = 8;
    std::vector<uint8_t> bytes;
};

// Channels that are not given stay 0: "65535,32768" gives 65535, 32768, 0, 0. The result is always
// eight bytes long.
std::vector<uint8_t> Channels(const std::string& list)
{
    uint16_t channels[4] = {0, 0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 4 && start <= list.size(); i++) {
        channels[i] = static_cast<uint16_t>(std::strtoul(list.c_str() + start, nullptr, 10));
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), channels, 8);
    return bytes;
}

} // namespace

// Reads the offers, opens the window and then reacts to events until the connection ends. A press
// takes the selection and the pointer, motion tells the window underneath, and a release drops or
// leaves. Selection requests are answered at any time, since the target may fetch data during the
// drag or after the drop.
int main(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    foreign::Peer peer;
    xcb_connection_t* c = peer.Xcb();
    bool dieAfterStatus = false;
    bool serve = true;
    std::vector<Offer> offers;
    for (int i = 6; i < argc; i++) {
        std::string argument = argv[i];
        if (argument == "--die-after-status") {
            dieAfterStatus = true;
            continue;
        }
        if (argument == "--no-serve") {
            serve = false;
            continue;
        }
        // The type may hold '=' itself ("text/plain;charset=utf-8"): the last one before the
        // kind's colon ends it.
        size_t colon = argument.find(':');
        // In "text/plain;charset=utf-8=text:hi" the colon is at 29 and the search back from it
        // finds the '=' at 24, not the one at 18. Without a colon the result is npos as well, and
        // the program exits with 2.
        size_t equals = colon == std::string::npos ? colon : argument.rfind('=', colon);
        if (equals == std::string::npos)
            return 2;
        Offer offer;
        offer.type = peer.Atom(argument.substr(0, equals));
        std::string kind = argument.substr(equals + 1, colon - equals - 1);
        std::string value = argument.substr(colon + 1);
        if (kind == "color16" || kind == "color8") {
            offer.bytes = Channels(value);
            // Both kinds hold the same eight bytes; the format alone decides whether they count as
            // four units or eight.
            offer.format = kind == "color16" ? 16 : 8;
        } else if (kind == "bytes") {
            // Takes two digits at a time, so a single digit left at the end is dropped: "0aff1"
            // gives 0a and ff.
            for (size_t k = 0; k + 1 < value.size(); k += 2)
                offer.bytes.push_back(
                    static_cast<uint8_t>(std::strtoul(value.substr(k, 2).c_str(), nullptr, 16)));
        } else if (kind == "text") {
            offer.bytes.assign(value.begin(), value.end());
        } else if (kind == "repeat") {
            offer.bytes.assign(std::strtoul(value.c_str(), nullptr, 10), 'a');
        }
        offers.push_back(offer);
    }

    // Not XdndAware, as this window only gives drags and takes none.
    xcb_window_t window = peer.CreateWindow(argv[1], std::atoi(argv[2]), std::atoi(argv[3]),
                                            std::atoi(argv[4]), std::atoi(argv[5]), false);
    xcb_atom_t selection = peer.Atom("XdndSelection");
    xcb_atom_t targets = peer.Atom("TARGETS");
    xcb_atom_t copy = peer.Atom("XdndActionCopy");
    // Keeps the order of the command line; the type list, XdndEnter and the TARGETS answer all use
    // it.
    std::vector<xcb_atom_t> types;
    for (const Offer& offer : offers)
        types.push_back(offer.type);

    bool ready = false;
    bool dragging = false;
    xcb_window_t target = 0;
    // -1 means no answer yet from the current target, 0 refused, 1 accepted. Starting from -1
    // makes even a first refusal print a status line.
    int accepted = -1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The top bit marks events sent by another client, as XDND messages are; without the mask
        // they would match no case.
        uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && !ready) {
            ready = true;
            foreign::Say("ready");
        } else if (type == XCB_BUTTON_PRESS && !dragging) {
            auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
            // The selection is owned before any target hears of the drag, so data can be requested
            // from the first XdndEnter on.
            xcb_set_selection_owner(c, window, selection, press->time);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, peer.Atom("XdndTypeList"),
                                XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.data());
            // The grab brings motion and release here wherever the pointer goes. Waiting for the
            // reply also sends the requests queued above.
            free(xcb_grab_pointer_reply(
                c,
                xcb_grab_pointer(
                    c, 0, window, XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, press->time),
                nullptr));
            dragging = true;
            target = 0;
            accepted = -1;
        } else if (type == XCB_MOTION_NOTIFY && dragging) {
            auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            xcb_window_t under = peer.AwareWindowAt(motion->root_x, motion->root_y, window);
            // The old target gets its XdndLeave before the new one gets XdndEnter. The old answer
            // is forgotten, or a drop on the new target could go by what the last one said.
            if (under != target) {
                if (target != 0) {
                    uint32_t data[5] = {window, 0, 0, 0, 0};
                    peer.SendClientMessage(target, target, "XdndLeave", data);
                }
                target = under;
                accepted = -1;
                if (target != 0) {
                    // The top byte is the protocol version and bit 0 says there are more than
                    // three types. Only three fit in the message; with four, the word is
                    // 0x05000001 and the target reads the rest from XdndTypeList.
                    uint32_t data[5] = {window, (5u << 24) | (types.size() > 3 ? 1u : 0u), 0, 0, 0};
                    for (size_t i = 0; i < 3 && i < types.size(); i++)
                        data[2 + i] = types[i];
                    peer.SendClientMessage(target, target, "XdndEnter", data);
                }
            }
            if (target != 0) {
                // Packs x into the high half and y into the low: (300, 200) gives 0x012C00C8. The
                // casts through uint16_t keep the sign bits of a negative y out of x.
                uint32_t data[5] = {window, 0,
                                    (uint32_t(uint16_t(motion->root_x)) << 16) |
                                        uint16_t(motion->root_y),
                                    motion->time, copy};
                peer.SendClientMessage(target, target, "XdndPosition", data);
            }
        } else if (type == XCB_BUTTON_RELEASE && dragging) {
            auto* release = reinterpret_cast<xcb_button_release_event_t*>(event);
            // target is left set on purpose of the check below: XdndFinished comes after the
            // release and is compared with it. The next press resets it.
            dragging = false;
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            if (target != 0) {
                // Only an accepting target gets XdndDrop, with the release time for its selection
                // request. After a refusal, or with no answer yet, the drag ends in XdndLeave.
                uint32_t data[5] = {window, 0, accepted == 1 ? release->time : 0, 0, 0};
                peer.SendClientMessage(target, target, accepted == 1 ? "XdndDrop" : "XdndLeave",
                                       data);
            }
            // Once the server has let go of the pointer.
            free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            // The focus itself is of no interest. The server handles requests in order, so this
            // reply proves that the ungrab before it is done.
            foreign::Say("released");
        } else if (type == XCB_CLIENT_MESSAGE) {
            auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
            std::string name = peer.AtomName(client->type);
            // As GTK and Qt do: an answer counts only when its window field is this source
            // window and it names the current target.
            bool answer = name == "XdndStatus" || name == "XdndFinished";
            // This also drops a late status from a window the pointer has already left, which
            // would otherwise change accepted for the new target.
            if (answer && (client->window != window || client->data.data32[0] != target)) {
                foreign::Say("ignored " + name);
            } else if (name == "XdndStatus") {
                // Ends at the first answer that counts, before printing it. _exit() skips all
                // cleanup, so the target sees its source vanish in the middle of a drag.
                if (dieAfterStatus)
                    _exit(0);
                int now = client->data.data32[1] & 1;
                if (now != accepted)
                    foreign::Say("status " + std::to_string(now));
                accepted = now;
            } else if (name == "XdndFinished") {
                foreign::Say("finished " + std::to_string(client->data.data32[1] & 1));
            }
        } else if (type == XCB_SELECTION_REQUEST) {
            auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            // Printed before serve is looked at, so a test sees the request even with --no-serve,
            // where the requestor gets no answer at all.
            foreign::Say("request " + peer.AtomName(request->target));
            if (serve) {
                // The zeroed property field means refusal. It is filled in only once data has been
                // stored, so a type that is not offered is turned down.
                xcb_selection_notify_event_t notify = {};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                if (request->target == targets) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor,
                                        request->property, XCB_ATOM_ATOM, 32,
                                        uint32_t(types.size()), types.data());
                    notify.property = request->property;
                }
                for (const Offer& offer : offers) {
                    if (offer.type != request->target)
                        continue;
                    // The length counts units, not bytes: eight bytes make 4 units in format 16
                    // and 8 units in format 8. If a type is offered twice, the later offer
                    // replaces the earlier.
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor,
                                        request->property, offer.type, offer.format,
                                        uint32_t(offer.bytes.size() / (offer.format / 8)),
                                        offer.bytes.data());
                    notify.property = request->property;
                }
                // Sent after the property is written, because the requestor reads it as soon as
                // this event arrives.
                xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&notify));
                xcb_flush(c);
            }
        }
        // Events from xcb belong to the caller and are freed once per pass, so no branch may skip
        // this line with a continue.
        std::free(event);
    }
    // Reached when xcb_wait_for_event() returns null, which means the connection is gone.
    return 0;
}
