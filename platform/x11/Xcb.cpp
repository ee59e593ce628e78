/*
 * Opens the connection, prepares selection answers and interns atoms. AtomRequests sends every
 * request in its constructor and collects the replies in Finish(), so the wait is shared; Finish()
 * may be called once, since reading a reply uses up its cookie.
 */
#include "x11/Xcb.h"

#include <SupportDefs.h>

#include <cstring>
#include <vector>

namespace velmoor::x11 {

xcb_connection_t* ConnectToDisplay(int* screenNumber)
{
    *screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, screenNumber);
    // xcb_connect() reports failure through an error state, and even a failed connection must be
    // released with xcb_disconnect().
    if (connection != nullptr && xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
    }
    return connection;
}

xcb_selection_notify_event_t SelectionNotifyFor(const xcb_selection_request_event_t* request)
{
    xcb_selection_notify_event_t notify = {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = XCB_NONE;
    return notify;
}

bool InternAtoms(xcb_connection_t* connection, std::span<const AtomName> atoms)
{
    return AtomRequests(connection, atoms).Finish();
}

AtomRequests::AtomRequests(xcb_connection_t* connection, std::span<const AtomName> atoms)
    : fConnection(connection), fAtoms(atoms)
{
    fCookies.reserve(atoms.size());
    for (const AtomName& atom : atoms) {
        // The 0 asks the server to create the atom if it does not exist yet.
        fCookies.push_back(
            xcb_intern_atom(connection, 0, static_cast<uint16>(std::strlen(atom.name)), atom.name));
    }
}

bool AtomRequests::Finish()
{
    bool all = true;
    // A failure does not end the loop: each reply is still collected and each atom written.
    for (size_t i = 0; i < fAtoms.size(); i++) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(fConnection, fCookies[i], nullptr));
        *fAtoms[i].atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        all = all && reply != nullptr;
    }
    return all;
}

} // namespace velmoor::x11
