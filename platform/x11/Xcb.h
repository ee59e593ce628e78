// The backend's one way of holding what xcb hands over and of interning atoms.
//
// xcb allocates every reply, event and error with malloc and leaves freeing it to the caller:
// each is held in a Reply from the moment it arrives. Atoms are interned from a table that
// names each atom beside the place it goes, all in one round trip.
#ifndef VELMOOR_X11_XCB_H
#define VELMOOR_X11_XCB_H

#include <cstdlib>
#include <memory>
#include <span>
#include <vector>
#include <xcb/xcb.h>

namespace velmoor::x11 {

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};

template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Takes what xcb returned (null included): auto tree = TakeReply(xcb_query_tree_reply(...)).
template <typename T>
Reply<T> TakeReply(T* reply)
{
    return Reply<T>(reply);
}

struct AtomName
{
    xcb_atom_t* atom;
    const char* name;
};

// A connection to the display DISPLAY names, and its screen's number; null when it cannot be
// made.
xcb_connection_t* ConnectToDisplay(int* screenNumber);

// The answer to a selection request, refused (property none) until the caller names one.
xcb_selection_notify_event_t SelectionNotifyFor(const xcb_selection_request_event_t* request);

// Interns every name in one round trip; an atom the server does not give is XCB_ATOM_NONE,
// and the result false when any is.
bool InternAtoms(xcb_connection_t* connection, std::span<const AtomName> atoms);

// The same in two steps, so that other requests share the round trip: made, it has sent the
// requests; Finish() waits for the answers and stores them as InternAtoms does.
class AtomRequests
{
public:
    AtomRequests(xcb_connection_t* connection, std::span<const AtomName> atoms);
    bool Finish();

private:
    xcb_connection_t* fConnection;
    std::span<const AtomName> fAtoms;
    std::vector<xcb_intern_atom_cookie_t> fCookies;
};

} // namespace velmoor::x11

#endif // VELMOOR_X11_XCB_H
