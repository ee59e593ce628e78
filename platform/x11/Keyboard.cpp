/*
 * Turns X key codes into characters, platform key bytes and modifier bits, using xkbcommon loaded
 * at run time. The calls build on one another: the library first, then Init() for the XKB
 * extension, context and device, then LoadKeymap() for the keymap and its state. Server notices
 * arrive through HandleEvent(), which updates the state or rebuilds the keymap, and Translate()
 * reads both for a key press. Keys sent before the first state was fetched are read through a
 * temporary state made from their own modifier bits. With no state at all, Translate() falls back
 * to the core protocol's modifiers and gives no characters.
 */
#include "x11/Keyboard.h"

#include <InterfaceDefs.h>

#include <cstdlib>
// The XKB header names a field "explicit", a keyword in C++.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
// The rename has to end right after this one include, or the headers below would lose the keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <dlfcn.h>

namespace velmoor::x11 {

namespace {

// xkbcommon, its X11 part and the XKB protocol library are loaded by the event thread when it
// sets the keyboard up, so that a program's start does not wait for them.
#define VELMOOR_KEYBOARD_FUNCTIONS(X)                                                              \
    X(xcb_xkb_per_client_flags)                                                                    \
    X(xcb_xkb_select_events)                                                                       \
    X(xkb_context_new)                                                                             \
    X(xkb_context_unref)                                                                           \
    X(xkb_keymap_key_get_syms_by_level)                                                            \
    X(xkb_keymap_unref)                                                                            \
    X(xkb_keysym_to_utf32)                                                                         \
    X(xkb_state_key_get_layout)                                                                    \
    X(xkb_state_key_get_one_sym)                                                                   \
    X(xkb_state_key_get_utf8)                                                                      \
    X(xkb_state_mod_name_is_active)                                                                \
    X(xkb_state_new)                                                                               \
    X(xkb_state_serialize_layout)                                                                  \
    X(xkb_state_serialize_mods)                                                                    \
    X(xkb_state_unref)                                                                             \
    X(xkb_state_update_mask)                                                                       \
    X(xkb_x11_get_core_keyboard_device_id)                                                         \
    X(xkb_x11_keymap_new_from_device)                                                              \
    X(xkb_x11_setup_xkb_extension)                                                                 \
    X(xkb_x11_state_new_from_device)

// Holds one pointer per function in the list, under the function's own name, so a call through
// Xkb() reads like a direct one. decltype takes the type from the header without referring to the
// symbol, so nothing here has to be linked. A function added to the list gets both its field and
// its lookup.
struct KeyboardLibrary
{
#define VELMOOR_KEYBOARD_POINTER(name) decltype(&::name) name = nullptr;
    VELMOOR_KEYBOARD_FUNCTIONS(VELMOOR_KEYBOARD_POINTER)
#undef VELMOOR_KEYBOARD_POINTER
};

// Null when the libraries cannot be loaded: keys then carry the core protocol's modifiers and
// no characters.
const KeyboardLibrary* LoadKeyboardLibrary()
{
    // A static local is initialised once, even with several threads calling, and a failure is kept
    // too: after a null result no later call tries to load again.
    static const KeyboardLibrary* library = []() -> const KeyboardLibrary* {
        // It brings xkbcommon and the XKB protocol library with it.
        void* handle = dlopen("libxkbcommon-x11.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return nullptr;
        // dlsym() on this handle also searches the libraries it depends on, which is how the xkb_*
        // and xcb_xkb_* names outside the X11 part are found.
        auto* loaded = new KeyboardLibrary;
        // One missing symbol rejects the whole table, so code that has a library can call any
        // pointer in it without a check.
        bool complete = true;
#define VELMOOR_KEYBOARD_RESOLVE(name)                                                             \
    loaded->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                      \
    complete = complete && loaded->name != nullptr;
        VELMOOR_KEYBOARD_FUNCTIONS(VELMOOR_KEYBOARD_RESOLVE)
#undef VELMOOR_KEYBOARD_RESOLVE
        if (!complete) {
            delete loaded;
            return nullptr;
        }
        // The table is never freed and the library stays open, so the pointers still work when a
        // Keyboard is destroyed late.
        return loaded;
    }();
    return library;
}

// Once LoadKeyboardLibrary() has given a library.
const KeyboardLibrary& Xkb()
{
    return *LoadKeyboardLibrary();
}

// Keys that have a byte of the platform's own rather than a character.
char SpecialByte(xkb_keysym_t keysym)
{
    // Zero means the key has no such byte. The symbol already reflects the modifiers: keypad 7
    // arrives as KP_Home with Num Lock off and gives B_HOME, but as KP_7 with it on, which falls
    // through to 0 and is read as text. Shift+Tab usually arrives as ISO_Left_Tab and still gives
    // B_TAB.
    switch (keysym) {
    case XKB_KEY_BackSpace:
        return B_BACKSPACE;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab:
        return B_TAB;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
    case XKB_KEY_ISO_Enter:
        return B_ENTER;
    case XKB_KEY_Escape:
        return B_ESCAPE;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
        return B_DELETE;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert:
        return B_INSERT;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
        return B_HOME;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
        return B_END;
    case XKB_KEY_Page_Up:
    case XKB_KEY_KP_Page_Up:
        return B_PAGE_UP;
    case XKB_KEY_Page_Down:
    case XKB_KEY_KP_Page_Down:
        return B_PAGE_DOWN;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
        return B_LEFT_ARROW;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
        return B_RIGHT_ARROW;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
        return B_UP_ARROW;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
        return B_DOWN_ARROW;
    default:
        // The symbols F1 to F35 are consecutive. They share one byte, so the byte alone does not
        // tell which function key was pressed.
        if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35)
            return B_FUNCTION_KEY;
        return 0;
    }
}

} // namespace

Keyboard::~Keyboard()
{
    // fContext is set only after the library has loaded, so this test also keeps Xkb() from
    // dereferencing null. The state and keymap may still be null if no keymap was loaded, which
    // their unref functions accept.
    if (fContext == nullptr)
        return;
    Xkb().xkb_state_unref(fState);
    Xkb().xkb_keymap_unref(fKeymap);
    Xkb().xkb_context_unref(fContext);
}

// Must succeed before LoadKeymap(), which needs the context and device set here; it loads no
// keymap itself. After a failure Translate() still works from the core modifiers as long as no
// state exists. A context made before a later step fails is left to the destructor.
bool Keyboard::Init(xcb_connection_t* connection)
{
    fConnection = connection;
    if (LoadKeyboardLibrary() == nullptr)
        return false;
    uint8 firstEvent = 0;
    if (!Xkb().xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr))
        return false;
    // The server assigns an extension's event codes at run time, so the code has to be asked for
    // and kept.
    fFirstEvent = firstEvent;
    fContext = Xkb().xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (fContext == nullptr)
        return false;
    fDevice = Xkb().xkb_x11_get_core_keyboard_device_id(connection);
    // The device id is -1 when the server cannot tell it.
    if (fDevice < 0)
        return false;

    // The same mask is passed twice below: first as the kinds of event whose selection changes,
    // then as those wanted in full, so no list of details follows.
    uint16 events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                    XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    // These are the parts that decide what a key code means or which modifiers it sets. A change
    // in one of them brings a map notice, and the keymap is then rebuilt whole.
    uint16 mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                      XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                      XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                      XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    Xkb().xcb_xkb_select_events(connection, static_cast<xcb_xkb_device_spec_t>(fDevice), events, 0,
                                events, mapParts, mapParts, nullptr);
    // Key repeat comes as repeated presses without releases in between.
    xcb_discard_reply(connection, Xkb()
                                      .xcb_xkb_per_client_flags(
                                          connection, static_cast<xcb_xkb_device_spec_t>(fDevice),
                                          XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                          XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0)
                                      .sequence);
    return true;
}

// Sets up the first keymap and state, and is called again when the server reports a map change.
// The new pair is built completely before the old one is let go, so a failure returns false and
// leaves the previous keymap and state in use.
bool Keyboard::LoadKeymap()
{
    xkb_keymap* keymap = Xkb().xkb_x11_keymap_new_from_device(fContext, fConnection, fDevice,
                                                              XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr)
        return false;
    // The server's state is that of now, which may be ahead of the events still queued: keys
    // pressed before a map change would be read with modifiers pressed after it. Once there is
    // a state, it is carried over and the queued state notices keep it in step.
    xkb_state* state = fState == nullptr
                           ? Xkb().xkb_x11_state_new_from_device(keymap, fConnection, fDevice)
                           : Xkb().xkb_state_new(keymap);
    // Depressed, latched and locked parts are copied separately, because later notices replace
    // them separately; copying just their sum would turn a held Shift into a locked one or the
    // reverse.
    if (state != nullptr && fState != nullptr) {
        auto mods = [this](xkb_state_component component) {
            return Xkb().xkb_state_serialize_mods(fState, component);
        };
        auto layout = [this](xkb_state_component component) {
            return Xkb().xkb_state_serialize_layout(fState, component);
        };
        Xkb().xkb_state_update_mask(
            state, mods(XKB_STATE_MODS_DEPRESSED), mods(XKB_STATE_MODS_LATCHED),
            mods(XKB_STATE_MODS_LOCKED), layout(XKB_STATE_LAYOUT_DEPRESSED),
            layout(XKB_STATE_LAYOUT_LATCHED), layout(XKB_STATE_LAYOUT_LOCKED));
    }
    if (state == nullptr) {
        // The new keymap was not stored anywhere yet, so its reference is dropped here.
        Xkb().xkb_keymap_unref(keymap);
        return false;
    }
    // The first state is the server's of now, ahead of the keys still queued, which the
    // server sent before it read the request sent here.
    if (fState == nullptr)
        fOwnStateBefore = xcb_no_operation(fConnection).sequence;
    // The old state can go only now, since the copying above reads from it. On the first load both
    // are null and these calls do nothing.
    Xkb().xkb_state_unref(fState);
    Xkb().xkb_keymap_unref(fKeymap);
    fKeymap = keymap;
    fState = state;
    return true;
}

// Expects an event that carries the XKB event code, as the cast is not checked. Notices must be
// handled in the order they arrive among the key events, or Translate() would read a key with the
// wrong modifiers.
void Keyboard::HandleEvent(const xcb_generic_event_t* event)
{
    // All XKB events share one code; the kind is in the second byte.
    struct Header
    {
        uint8 response_type;
        uint8 xkbType;
        uint16 sequence;
        xcb_timestamp_t time;
        uint8 deviceID;
    };
    const auto* header = reinterpret_cast<const Header*>(event);
    if (header->deviceID != fDevice)
        return;
    switch (header->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
        // Other changes to the keyboard, such as its geometry, leave the meaning of the key codes
        // alone.
        if (notify->changed & XCB_XKB_NKN_DETAIL_KEYCODES)
            LoadKeymap();
        break;
    }
    case XCB_XKB_MAP_NOTIFY:
        // The result is not needed: if loading fails, the previous keymap goes on serving.
        LoadKeymap();
        break;
    case XCB_XKB_STATE_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        // Before the first keymap there is nothing to update, and the first LoadKeymap() asks the
        // server for the state anyway.
        if (fState != nullptr) {
            Xkb().xkb_state_update_mask(fState, notify->baseMods, notify->latchedMods,
                                        notify->lockedMods,
                                        static_cast<xkb_layout_index_t>(notify->baseGroup),
                                        static_cast<xkb_layout_index_t>(notify->latchedGroup),
                                        static_cast<xkb_layout_index_t>(notify->lockedGroup));
        }
        break;
    }
    default:
        break;
    }
}

// The sequence is compared with xcb's full 32-bit request numbers, so an event's 16-bit field
// alone would not do. The signed difference survives wrapping: with fOwnStateBefore at 4294967290,
// a sequence of 5 gives 11 and counts as later.
KeyInfo Keyboard::Translate(xcb_keycode_t keycode, uint16 coreState, uint32 sequence) const
{
    if (fState == nullptr) {
        KeyInfo info;
        info.modifiers = ModifiersFromState(coreState);
        return info;
    }
    // An event's sequence number is that of the last request the server had read when it
    // made the event.
    if (static_cast<int32>(sequence - fOwnStateBefore) >= 0)
        return _Translate(fState, keycode);
    // The key was sent before the server read the marker request: with fOwnStateBefore at 40,
    // sequence 38 gives -2 and comes here, while 40 uses fState. Which modifiers were held or
    // locked is unknown, but only the effective ones are asked for later. A core state of 0x2001
    // becomes modifier mask 1, Shift, and layout 1, the second one.
    xkb_state* state = Xkb().xkb_state_new(fKeymap);
    if (state == nullptr)
        return _Translate(fState, keycode);
    // The core state holds the effective modifiers in its low byte and the group in bits 13-14.
    Xkb().xkb_state_update_mask(state, coreState & 0xff, 0, 0, 0, 0,
                                static_cast<xkb_layout_index_t>((coreState >> 13) & 3));
    KeyInfo info = _Translate(state, keycode);
    Xkb().xkb_state_unref(state);
    return info;
}

// The state must have been made from fKeymap, because its layout number is looked up there for the
// raw character. On a US layout, Shift+A gives the bytes "A" and the raw character 97, "a".
KeyInfo Keyboard::_Translate(xkb_state* state, xcb_keycode_t keycode) const
{
    KeyInfo info;
    info.modifiers = ModifiersOf(state);
    xkb_keysym_t keysym = Xkb().xkb_state_key_get_one_sym(state, keycode);
    // Asked first because the library has its own text for some of these keys, such as a carriage
    // return for Return, and none for others, such as the arrows.
    char special = SpecialByte(keysym);
    if (special != 0) {
        info.bytes.assign(1, special);
    } else {
        char buffer[64];
        // The library applies Control here, so Ctrl+C gives the single byte 3. The length leaves
        // out the closing zero and may exceed the buffer when the text was cut, so 63 bytes is the
        // longest text taken. A key without text, such as Shift alone, leaves the bytes empty.
        int length = Xkb().xkb_state_key_get_utf8(state, keycode, buffer, sizeof(buffer));
        if (length > 0 && static_cast<size_t>(length) < sizeof(buffer))
            info.bytes.assign(buffer, static_cast<size_t>(length));
    }
    const xkb_keysym_t* plain = nullptr;
    // Level 0 of the layout in effect is the key without Shift or other level modifiers. A key
    // with no symbol there leaves rawChar at its initial value.
    xkb_layout_index_t layout = Xkb().xkb_state_key_get_layout(state, keycode);
    if (Xkb().xkb_keymap_key_get_syms_by_level(fKeymap, keycode, layout, 0, &plain) > 0) {
        char plainSpecial = SpecialByte(plain[0]);
        info.rawChar = plainSpecial != 0 ? plainSpecial
                                         : static_cast<int32>(Xkb().xkb_keysym_to_utf32(plain[0]));
    }
    return info;
}

// Reflects the notices handled so far, not the keyboard at this instant; without a state the
// answer is 0.
uint32 Keyboard::Modifiers() const
{
    return fState != nullptr ? ModifiersOf(fState) : 0;
}

// An active modifier does not say which side's key is down, so the left one is reported. Keep the
// pairing in step with ModifiersFromState(), or the modifiers would change meaning when no keymap
// is loaded.
uint32 Keyboard::ModifiersOf(xkb_state* state)
{
    auto active = [state](const char* name) {
        // The answer is -1 for a modifier name the keymap does not have, hence the test for more
        // than zero.
        return Xkb().xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    uint32 modifiers = 0;
    if (active(XKB_MOD_NAME_SHIFT))
        modifiers |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
    // One Ctrl key counts as both Control and Command.
    if (active(XKB_MOD_NAME_CTRL))
        modifiers |= B_CONTROL_KEY | B_COMMAND_KEY | B_LEFT_CONTROL_KEY | B_LEFT_COMMAND_KEY;
    if (active(XKB_MOD_NAME_ALT))
        modifiers |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
    if (active(XKB_MOD_NAME_LOGO))
        modifiers |= B_MENU_KEY;
    if (active(XKB_MOD_NAME_CAPS))
        modifiers |= B_CAPS_LOCK;
    if (active(XKB_MOD_NAME_NUM))
        modifiers |= B_NUM_LOCK;
    return modifiers;
}

// Stands in for ModifiersOf() when there is no state. Reading Mod1 as Alt, Mod2 as Num Lock and
// Mod4 as the logo key is convention, not something the core protocol fixes. Pointer button bits
// are ignored: 0x0105, button 1 with Control and Shift, gives the same result as 0x0005.
uint32 Keyboard::ModifiersFromState(uint16 state)
{
    uint32 modifiers = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        modifiers |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
    if (state & XCB_MOD_MASK_CONTROL)
        modifiers |= B_CONTROL_KEY | B_COMMAND_KEY | B_LEFT_CONTROL_KEY | B_LEFT_COMMAND_KEY;
    if (state & XCB_MOD_MASK_1)
        modifiers |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
    if (state & XCB_MOD_MASK_4)
        modifiers |= B_MENU_KEY;
    if (state & XCB_MOD_MASK_LOCK)
        modifiers |= B_CAPS_LOCK;
    if (state & XCB_MOD_MASK_2)
        modifiers |= B_NUM_LOCK;
    return modifiers;
}

} // namespace velmoor::x11
