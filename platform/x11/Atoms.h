// The atoms the backend uses, interned together when the connection opens.
#ifndef VELMOOR_X11_ATOMS_H
#define VELMOOR_X11_ATOMS_H

#include <xcb/xcb.h>

namespace velmoor::x11 {

// The single list of atoms, as a macro that applies its argument to each name, so that different
// expansions of it stay in step. A new atom takes one more X line, and each line except the last
// must end in a backslash or the list stops there. The names serve as C++ identifiers below and
// must also be spelled exactly as other X programs spell them, because the server tells atoms
// apart by their text.
#define VELMOOR_X11_ATOMS(X)                                                                       \
    X(WM_PROTOCOLS)                                                                                \
    X(WM_DELETE_WINDOW)                                                                            \
    X(WM_STATE)                                                                                    \
    X(WM_CHANGE_STATE)                                                                             \
    X(UTF8_STRING)                                                                                 \
    X(MANAGER)                                                                                     \
    X(_NET_WM_NAME)                                                                                \
    X(_NET_WM_PID)                                                                                 \
    X(_NET_WM_ICON)                                                                                \
    X(_NET_WM_WINDOW_TYPE)                                                                         \
    X(_NET_WM_WINDOW_TYPE_NORMAL)                                                                  \
    X(_NET_WM_WINDOW_TYPE_UTILITY)                                                                 \
    X(_NET_WM_WINDOW_TYPE_DIALOG)                                                                  \
    X(_NET_WM_STATE)                                                                               \
    X(_NET_WM_STATE_ABOVE)                                                                         \
    X(_NET_WM_STATE_STICKY)                                                                        \
    X(_NET_WM_STATE_SKIP_TASKBAR)                                                                  \
    X(_NET_WM_STATE_SKIP_PAGER)                                                                    \
    X(_NET_WM_STATE_FULLSCREEN)                                                                    \
    X(_NET_WM_STATE_MODAL)                                                                         \
    X(_NET_WM_STATE_HIDDEN)                                                                        \
    X(_NET_WM_DESKTOP)                                                                             \
    X(_NET_CURRENT_DESKTOP)                                                                        \
    X(_NET_NUMBER_OF_DESKTOPS)                                                                     \
    X(_NET_ACTIVE_WINDOW)                                                                          \
    X(_NET_SUPPORTING_WM_CHECK)                                                                    \
    X(_NET_MOVERESIZE_WINDOW)                                                                      \
    X(_NET_WM_USER_TIME)                                                                           \
    X(_NET_WM_PING)                                                                                \
    X(_MOTIF_WM_HINTS)                                                                             \
    X(_XSETTINGS_SETTINGS)                                                                         \
    X(XdndAware)

// Positions in the list, not the server's atom ids: WM_PROTOCOLS is 0, WM_DELETE_WINDOW is 1, and
// so on. The server hands out most ids at run time, so a value from here has to be exchanged for
// the interned id before it goes into a request. Being a scoped enum, it needs a cast to serve as
// an array index. kCount comes after the last name and so equals the number of atoms.
enum class Atom : int
{
// Turns each name into an enumerator followed by a comma, which is what lets kCount stand directly
// after the expansion. It is undefined again at once so that it doesn't reach the files that
// include this header, while the list macro itself stays available to them.
#define VELMOOR_X11_ATOM_ENUM(name) name,
    VELMOOR_X11_ATOMS(VELMOOR_X11_ATOM_ENUM)
#undef VELMOOR_X11_ATOM_ENUM
        kCount
};

} // namespace velmoor::x11

#endif // VELMOOR_X11_ATOMS_H
