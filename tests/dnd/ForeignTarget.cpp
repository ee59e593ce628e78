// A drop target of another program, written on xcb alone, for the interop tests.
//
//   dnd_foreign_target TITLE X Y W H MODE [TYPE...]
//   MODE: accept    accepts, and on the drop fetches each TYPE in turn, then XdndFinished
//         refuse    refuses every position
//         silent    answers nothing, ever
//         unfinished accepts and fetches, but never sends XdndFinished
//         proxy     as accept, but only through an XdndProxy window: the window itself is not
//                   XdndAware, its proxy is
//
// Lines: ready; enter TYPES (comma-separated names); position X Y; leave; drop;
// data TYPE FORMAT HEX (or "data TYPE none" when the source refused); finished.
#include "ForeignPeer.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Runs as one event loop in which each event is answered as it comes. The loop ends when the
// connection to the X server breaks, so a test stops this program by killing it or its display.
int main(int argc, char** argv)
{
    if (argc < 7)
        return 2;
    foreign::Peer peer;
    std::string mode = argv[6];
    // With no TYPE arguments the range is empty, and fetchNext goes straight to its end on a drop.
    std::vector<std::string> fetches(argv + 7, argv + argc);
    xcb_connection_t* c = peer.Xcb();
    bool proxied = mode == "proxy";
    // From here on the mode is plain "accept"; only the window setup below looks at proxied.
    if (proxied)
        mode = "accept";
    xcb_window_t window = peer.CreateWindow(argv[1], std::atoi(argv[2]), std::atoi(argv[3]),
                                            std::atoi(argv[4]), std::atoi(argv[5]), !proxied);
    if (proxied) {
        // The proxy is an unmapped, input-only pixel outside the screen: it exists to carry
        // properties.
        xcb_window_t proxy = xcb_generate_id(c);
        xcb_create_window(c, 0, proxy, peer.Root(), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_atom_t proxyAtom = peer.Atom("XdndProxy");
        uint32_t version = 5;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, proxyAtom, XCB_ATOM_WINDOW, 32, 1,
                            &proxy);
        // XDND asks that a proxy name itself in its own XdndProxy, so that a source can tell a
        // live proxy from a stale property.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, proxy, proxyAtom, XCB_ATOM_WINDOW, 32, 1,
                            &proxy);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, proxy, peer.Atom("XdndAware"), XCB_ATOM_ATOM,
                            32, 1, &version);
        xcb_flush(c);
    }
    xcb_atom_t selection = peer.Atom("XdndSelection");
    xcb_atom_t property = peer.Atom("FOREIGN_DROP");
    xcb_atom_t copy = peer.Atom("XdndActionCopy");
    xcb_window_t source = 0;
    size_t next = 0;
    xcb_timestamp_t dropTime = 0;
    bool ready = false;

    // One step of the fetch chain. Each XCB_SELECTION_NOTIFY raises next and calls this again, so
    // one conversion is outstanding at a time and all of them can share the same property. After
    // the last type, "accept" reports XdndFinished, while "unfinished" just stops.
    auto fetchNext = [&] {
        if (next < fetches.size()) {
            xcb_convert_selection(c, window, selection, peer.Atom(fetches[next]), property,
                                  dropTime);
            xcb_flush(c);
            return;
        }
        if (mode == "accept") {
            // Bit 0 of the second value says the drop was accepted; the third is the action
            // performed.
            uint32_t data[5] = {window, 1, copy, 0, 0};
            peer.SendClientMessage(source, window, "XdndFinished", data);
            foreign::Say("finished");
        }
    };

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The top bit marks events made with SendEvent, as XDND messages are: 161 & 0x7f = 33, the
        // client message type.
        uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && !ready) {
            ready = true;
            foreign::Say("ready");
        } else if (type == XCB_CLIENT_MESSAGE) {
            auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
            std::string name = peer.AtomName(client->type);
            const uint32_t* l = client->data.data32;
            if (name == "XdndEnter") {
                source = l[0];
                std::vector<xcb_atom_t> types;
                // Bit 0 says the source offers more than three types, so the full list is a
                // property on its window.
                if (l[1] & 1) {
                    xcb_atom_t listType;
                    uint8_t format;
                    std::vector<uint8_t> bytes;
                    if (peer.ReadProperty(source, peer.Atom("XdndTypeList"), false, &listType,
                                          &format, &bytes)) {
                        // Whole atoms only: 10 bytes give 2 atoms and the last 2 bytes are
                        // dropped.
                        types.resize(bytes.size() / 4);
                        std::memcpy(types.data(), bytes.data(), types.size() * 4);
                    }
                } else {
                    // Up to three types travel in the message itself; zero marks an unused slot.
                    for (int i = 2; i < 5; i++) {
                        if (l[i] != 0)
                            types.push_back(l[i]);
                    }
                }
                std::string list;
                for (xcb_atom_t atom : types)
                    list += (list.empty() ? "" : ",") + peer.AtomName(atom);
                // The top byte of the second value is the protocol version, printed before the
                // types.
                foreign::Say("enter " + std::to_string(l[1] >> 24) + " " + list);
            } else if (name == "XdndPosition") {
                // Root x is in the high half and y in the low half, both signed: 0x0064fff6 prints
                // as 100 -10.
                foreign::Say("position " + std::to_string(int16_t(l[2] >> 16)) + " " +
                             std::to_string(int16_t(l[2] & 0xffff)));
                if (mode != "silent") {
                    bool accept = mode != "refuse";
                    // Bit 0 accepts, and bit 1 asks for further positions even inside the
                    // rectangle, which is left empty. A refusal is thus 2 with no action.
                    uint32_t data[5] = {window, accept ? 3u : 2u, 0, 0, accept ? copy : 0};
                    peer.SendClientMessage(l[0], window, "XdndStatus", data);
                }
            } else if (name == "XdndLeave") {
                foreign::Say("leave");
            } else if (name == "XdndDrop") {
                foreign::Say("drop");
                source = l[0];
                // Passed on with every conversion, so that the source can match the request to
                // this drop.
                dropTime = l[2];
                if (mode == "accept" || mode == "unfinished") {
                    // A later drop on the same window fetches the whole list again.
                    next = 0;
                    fetchNext();
                }
            }
        } else if (type == XCB_SELECTION_NOTIFY) {
            auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            std::string target = peer.AtomName(notify->target);
            xcb_atom_t dataType = 0;
            uint8_t format = 0;
            std::vector<uint8_t> bytes;
            // A property of None is the source's refusal.
            if (notify->property != XCB_NONE &&
                peer.ReadProperty(window, notify->property, true, &dataType, &format, &bytes)) {
                if (target == "TARGETS") {
                    std::string list;
                    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                        xcb_atom_t atom;
                        std::memcpy(&atom, bytes.data() + i, 4);
                        list += (list.empty() ? "" : ",") + peer.AtomName(atom);
                    }
                    foreign::Say("data TARGETS " + list);
                } else {
                    foreign::Say("data " + target + " " + peer.AtomName(dataType) + " " +
                                 std::to_string(format) + " " + foreign::Hex(bytes));
                }
            } else {
                foreign::Say("data " + target + " none");
            }
            // Moves on after a refusal too, so one type the source lacks doesn't stall the chain.
            next++;
            fetchNext();
        }
        // client and notify point into this memory, so it is freed after the branches are done.
        std::free(event);
    }
    return 0;
}
