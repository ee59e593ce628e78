// The keyboard through xkbcommon: the keymap and state of the core keyboard, rebuilt when the
// server says the keymap changed, and the platform's bytes, raw character and modifiers for a
// key. Used only by the backend's event thread.
#ifndef VELMOOR_X11_KEYBOARD_H
#define VELMOOR_X11_KEYBOARD_H

#include <SupportDefs.h>

#include <string>
#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace velmoor::x11 {

struct KeyInfo
{
    std::string bytes; // what KeyDown() receives; empty for modifier keys
    int32 rawChar = 0; // the key's character without modifiers
    uint32 modifiers = 0;
};

class Keyboard
{
public:
    Keyboard() = default;
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Sets up XKB on the connection; false when the server has no usable XKB.
    bool Init(xcb_connection_t* connection);
    // Fetches and compiles the keymap (milliseconds of round trips and parsing); false when
    // the server's keymap cannot be had.
    bool LoadKeymap();
    bool IsReady() const { return fState != nullptr; }
    uint8 FirstEvent() const { return fFirstEvent; }

    // An XKB event (its type is FirstEvent()).
    void HandleEvent(const xcb_generic_event_t* event);
    // A key event's key. One the server sent before the keyboard had read its state (queued
    // while the keyboard loaded) is read with the modifiers and layout it carries itself.
    KeyInfo Translate(xcb_keycode_t keycode, uint16 coreState, uint32 sequence) const;
    uint32 Modifiers() const;
    // The platform's modifiers from a core event's state, when XKB is missing.
    static uint32 ModifiersFromState(uint16 state);

private:
    KeyInfo _Translate(xkb_state* state, xcb_keycode_t keycode) const;
    static uint32 ModifiersOf(xkb_state* state);

    xcb_connection_t* fConnection = nullptr;
    xkb_context* fContext = nullptr;
    xkb_keymap* fKeymap = nullptr;
    xkb_state* fState = nullptr;
    int32 fDevice = -1;
    uint8 fFirstEvent = 0;
    uint32 fOwnStateBefore = 0; // keys the server sent before this request keep their own state
};

} // namespace velmoor::x11

#endif // VELMOOR_X11_KEYBOARD_H
