// What the two stand-ins for other programs share (ForeignSource.cpp, ForeignTarget.cpp): a
// plain xcb connection, atoms by name, a titled window, and XDND client messages. They know
// nothing of the platform, as a program of another toolkit would not.
#ifndef VELMOOR_TESTS_DND_FOREIGN_PEER_H
#define VELMOOR_TESTS_DND_FOREIGN_PEER_H

#include <cstdint>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace foreign {

class Peer
{
public:
    // Connects to $DISPLAY; exits the program when it cannot.
    Peer();
    ~Peer();

    xcb_connection_t* Xcb() const { return fConnection; }
    xcb_window_t Root() const { return fRoot; }
    xcb_atom_t Atom(const std::string& name);
    std::string AtomName(xcb_atom_t atom);

    // A white top-level window with a title, mapped at (x, y), taking pointer and structure
    // events; aware makes it XdndAware (version 5).
    xcb_window_t CreateWindow(const std::string& title, int x, int y, int width, int height,
                              bool aware);
    void SendClientMessage(xcb_window_t to, xcb_window_t window, const std::string& type,
                           const uint32_t data[5]);
    // A whole property (up to limit bytes), deleted after reading when asked.
    bool ReadProperty(xcb_window_t window, xcb_atom_t property, bool remove, xcb_atom_t* type,
                      uint8_t* format, std::vector<uint8_t>* data, uint32_t limit = 1u << 26);
    // The deepest XdndAware window under the root point (0 for none).
    xcb_window_t AwareWindowAt(int x, int y, xcb_window_t skip);

private:
    xcb_connection_t* fConnection = nullptr;
    xcb_window_t fRoot = 0;
};

// Prints a line to standard output at once.
void Say(const std::string& line);
std::string Hex(const std::vector<uint8_t>& bytes);

} // namespace foreign

#endif // VELMOOR_TESTS_DND_FOREIGN_PEER_H
