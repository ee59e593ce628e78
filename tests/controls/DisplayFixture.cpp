#include "DisplayFixture.h"

#include <OS.h>

#include <cairo.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmoor::test {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> MakeReply(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// The server, and the connection the tests speak through.
class Display : public testing::Environment
{
public:
    void SetUp() override
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        // Above 3, so that placing the write end at 3 in the server cannot close the other.
        int fds[2] = {fcntl(pipeFds[0], F_DUPFD_CLOEXEC, 10), fcntl(pipeFds[1], F_DUPFD, 10)};
        close(pipeFds[0]);
        close(pipeFds[1]);
        fServer = fork();
        if (fServer == 0) {
            // The server goes when the tests go, however they end.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(fds[1], 3);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (fServer < 0) {
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd readable = {fds[0], POLLIN, 0};
        while (poll(&readable, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return;
        std::string name = ":" + number;
        setenv("DISPLAY", name.c_str(), 1);
        fConnection = xcb_connect(name.c_str(), nullptr);
        if (xcb_connection_has_error(fConnection)) {
            xcb_disconnect(fConnection);
            fConnection = nullptr;
            return;
        }
        fScreen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
        const xcb_setup_t* setup = xcb_get_setup(fConnection);
        fMinKeycode = setup->min_keycode;
        auto mapping = MakeReply(xcb_get_keyboard_mapping_reply(
            fConnection,
            xcb_get_keyboard_mapping(fConnection, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr));
        if (mapping != nullptr) {
            fSymsPerCode = mapping->keysyms_per_keycode;
            xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
            fKeysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
        }
    }

    void TearDown() override
    {
        if (fConnection != nullptr)
            xcb_disconnect(fConnection);
        if (fServer > 0) {
            kill(fServer, SIGTERM);
            int status;
            waitpid(fServer, &status, 0);
        }
    }

    xcb_connection_t* fConnection = nullptr;
    xcb_screen_t* fScreen = nullptr;
    pid_t fServer = -1;
    std::vector<xcb_keysym_t> fKeysyms;
    int fSymsPerCode = 0;
    int fMinKeycode = 8;
};

Display* sDisplay = static_cast<Display*>(testing::AddGlobalTestEnvironment(new Display));

// Waits until the server has handled everything sent so far.
void Sync()
{
    free(xcb_get_input_focus_reply(sDisplay->fConnection,
                                   xcb_get_input_focus(sDisplay->fConnection), nullptr));
}

void Fake(uint8 type, uint8 detail, BPoint where = BPoint())
{
    if (!HaveDisplay())
        return;
    xcb_test_fake_input(sDisplay->fConnection, type, detail, XCB_CURRENT_TIME,
                        sDisplay->fScreen->root, static_cast<int16>(where.x),
                        static_cast<int16>(where.y), 0);
    Sync();
}

// The keycode giving the keysym, and whether it needs Shift.
bool KeycodeFor(xcb_keysym_t keysym, uint8* keycode, bool* shift)
{
    int per = sDisplay->fSymsPerCode;
    for (size_t i = 0; per > 0 && i < sDisplay->fKeysyms.size(); i++) {
        int column = static_cast<int>(i % per);
        if (sDisplay->fKeysyms[i] == keysym && column < 2) {
            *keycode = static_cast<uint8>(sDisplay->fMinKeycode + i / per);
            *shift = column == 1;
            return true;
        }
    }
    return false;
}

xcb_keysym_t KeysymFor(const std::string& name)
{
    struct Named
    {
        const char* name;
        xcb_keysym_t keysym;
    };
    static const Named kNames[] = {
        {"Return", 0xff0d},  {"Escape", 0xff1b},    {"Tab", 0xff09},  {"BackSpace", 0xff08},
        {"Delete", 0xffff},  {"Home", 0xff50},      {"End", 0xff57},  {"Left", 0xff51},
        {"Up", 0xff52},      {"Right", 0xff53},     {"Down", 0xff54}, {"space", 0x20},
        {"Shift_L", 0xffe1}, {"Control_L", 0xffe3},
    };
    for (const Named& named : kNames) {
        if (name == named.name)
            return named.keysym;
    }
    return name.size() == 1 ? static_cast<uint8>(name[0]) : 0;
}

void Key(xcb_keysym_t keysym, bool shift, bool control)
{
    uint8 code, shiftCode = 0, controlCode = 0;
    bool needsShift = false, unused;
    if (!KeycodeFor(keysym, &code, &needsShift))
        return;
    shift = shift || needsShift;
    if (shift && KeycodeFor(0xffe1, &shiftCode, &unused))
        Fake(XCB_KEY_PRESS, shiftCode);
    if (control && KeycodeFor(0xffe3, &controlCode, &unused))
        Fake(XCB_KEY_PRESS, controlCode);
    Fake(XCB_KEY_PRESS, code);
    Fake(XCB_KEY_RELEASE, code);
    if (control && controlCode != 0)
        Fake(XCB_KEY_RELEASE, controlCode);
    if (shift && shiftCode != 0)
        Fake(XCB_KEY_RELEASE, shiftCode);
}

xcb_atom_t Atom(const char* name)
{
    auto reply = MakeReply(xcb_intern_atom_reply(
        sDisplay->fConnection,
        xcb_intern_atom(sDisplay->fConnection, 0, static_cast<uint16>(strlen(name)), name),
        nullptr));
    return reply != nullptr ? reply->atom : XCB_NONE;
}

std::string PropertyText(xcb_window_t window, xcb_atom_t property)
{
    auto reply = MakeReply(
        xcb_get_property_reply(sDisplay->fConnection,
                               xcb_get_property(sDisplay->fConnection, 0, window, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr));
    if (reply == nullptr)
        return std::string();
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       xcb_get_property_value_length(reply.get()));
}

xcb_window_t FindWindow(xcb_window_t parent, const std::string& title, xcb_atom_t netName)
{
    auto tree = MakeReply(xcb_query_tree_reply(
        sDisplay->fConnection, xcb_query_tree(sDisplay->fConnection, parent), nullptr));
    if (tree == nullptr)
        return XCB_NONE;
    xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); i++) {
        if (PropertyText(children[i], netName) == title ||
            PropertyText(children[i], XCB_ATOM_WM_NAME) == title)
            return children[i];
        xcb_window_t inner = FindWindow(children[i], title, netName);
        if (inner != XCB_NONE)
            return inner;
    }
    return XCB_NONE;
}

} // namespace

bool HaveDisplay()
{
    return sDisplay->fConnection != nullptr;
}

void MovePointer(BPoint screen)
{
    Fake(XCB_MOTION_NOTIFY, 0, screen);
}

void PressButton(int button)
{
    Fake(XCB_BUTTON_PRESS, static_cast<uint8>(button));
}

void ReleaseButton(int button)
{
    Fake(XCB_BUTTON_RELEASE, static_cast<uint8>(button));
}

void Click(BPoint screen, int button)
{
    MovePointer(screen);
    PressButton(button);
    ReleaseButton(button);
}

void PressKey(const std::string& keysymName, bool shift, bool control)
{
    if (HaveDisplay())
        Key(KeysymFor(keysymName), shift, control);
}

void Type(const std::string& text)
{
    for (char c : text)
        PressKey(std::string(1, c));
}

Pixels Capture(BRect area)
{
    Pixels pixels;
    if (!HaveDisplay())
        return pixels;
    int32 width = area.IntegerWidth() + 1;
    int32 height = area.IntegerHeight() + 1;
    auto image = MakeReply(xcb_get_image_reply(
        sDisplay->fConnection,
        xcb_get_image(sDisplay->fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, sDisplay->fScreen->root,
                      static_cast<int16>(area.left), static_cast<int16>(area.top),
                      static_cast<uint16>(width), static_cast<uint16>(height), ~0u),
        nullptr));
    if (image == nullptr)
        return pixels;
    // Depth 24 on a little-endian server: blue, green, red, unused.
    const uint8* data = xcb_get_image_data(image.get());
    pixels.width = width;
    pixels.height = height;
    pixels.colors.resize(static_cast<size_t>(width) * height);
    for (int32 i = 0; i < width * height; i++)
        pixels.colors[i] = {data[4 * i + 2], data[4 * i + 1], data[4 * i], 255};
    return pixels;
}

bool WritePng(const Pixels& pixels, const std::string& path)
{
    if (pixels.width <= 0 || pixels.height <= 0)
        return false;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.width, pixels.height);
    uint8* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int32 y = 0; y < pixels.height; y++) {
        for (int32 x = 0; x < pixels.width; x++) {
            rgb_color c = pixels.At(x, y);
            uint8* pixel = data + y * stride + 4 * x;
            pixel[0] = c.blue;
            pixel[1] = c.green;
            pixel[2] = c.red;
            pixel[3] = 255;
        }
    }
    cairo_surface_mark_dirty(surface);
    bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

SizeHints WindowSizeHints(const std::string& title)
{
    SizeHints hints;
    if (!HaveDisplay())
        return hints;
    xcb_window_t window = FindWindow(sDisplay->fScreen->root, title, Atom("_NET_WM_NAME"));
    if (window == XCB_NONE)
        return hints;
    auto reply = MakeReply(xcb_get_property_reply(sDisplay->fConnection,
                                                  xcb_get_property(sDisplay->fConnection, 0, window,
                                                                   XCB_ATOM_WM_NORMAL_HINTS,
                                                                   XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                                                  nullptr));
    if (reply == nullptr || xcb_get_property_value_length(reply.get()) < 18 * 4)
        return hints;
    const uint32* values = static_cast<const uint32*>(xcb_get_property_value(reply.get()));
    hints.found = true;
    if (values[0] & 16) {
        hints.minWidth = static_cast<int32>(values[5]);
        hints.minHeight = static_cast<int32>(values[6]);
    }
    if (values[0] & 32) {
        hints.maxWidth = static_cast<int32>(values[7]);
        hints.maxHeight = static_cast<int32>(values[8]);
    }
    return hints;
}

bool InputIsGrabbed()
{
    if (!HaveDisplay())
        return false;
    xcb_connection_t* c = sDisplay->fConnection;
    xcb_window_t root = sDisplay->fScreen->root;
    auto keyboard = MakeReply(xcb_grab_keyboard_reply(
        c,
        xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    bool keyboardTaken = keyboard != nullptr && keyboard->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (keyboard != nullptr && keyboard->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    auto pointer = MakeReply(xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    bool pointerTaken = pointer != nullptr && pointer->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (pointer != nullptr && pointer->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    Sync();
    return keyboardTaken && pointerTaken;
}

bool ReadClipboard(std::string* text)
{
    if (!HaveDisplay())
        return false;
    xcb_connection_t* c = sDisplay->fConnection;
    xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, sDisplay->fScreen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_atom_t property = Atom("VELMOOR_TEST_CLIP");
    xcb_convert_selection(c, window, Atom("CLIPBOARD"), Atom("UTF8_STRING"), property,
                          XCB_CURRENT_TIME);
    xcb_flush(c);
    bool answered = false, got = false;
    bigtime_t deadline = system_time() + 3000000;
    while (!answered && system_time() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (event == nullptr) {
            snooze(2000);
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
            auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            answered = true;
            if (notify->property != XCB_NONE) {
                *text = PropertyText(window, property);
                got = true;
            }
        }
        free(event);
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return got;
}

} // namespace velmoor::test
