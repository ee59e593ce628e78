/*
 * Runs a private Xvfb, optionally with openbox, and drives programs under test on it as a user
 * would. DisplayServer starts the server first, learns its display number through a pipe, and then
 * uses one xcb connection to fake input, inspect windows and capture pixels. TestProgram starts a
 * child on that display with its own home folder and talks to it in lines over stdin and stdout.
 * Children are made by Spawn and reaped with waitpid, and a pid is marked as gone once reaped. The
 * waiting calls poll against a deadline from Now().
 */
#include "DisplayHarness.h"

#include <cairo.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace velmoor::test {

namespace {

// xcb hands out replies and events from malloc, so they must go back through free, not delete.
template <typename Reply>
struct ReplyDeleter
{
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, ReplyDeleter<Reply>>;

// Makes a new folder under the system's temporary folder, or returns an empty string on failure.
// mkdtemp writes the random part over the six X's in place, hence the writable, null-terminated
// copy.
std::string MakeScratch(const char* kind)
{
    std::string base =
        std::filesystem::temp_directory_path().string() + "/velmoor-" + kind + "-XXXXXX";
    std::vector<char> path(base.begin(), base.end());
    path.push_back('\0');
    if (mkdtemp(path.data()) == nullptr)
        return std::string();
    return path.data();
}

// Forks a child that dies with us, runs setup in it, then execs argv with env.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::function<void()>& setup)
{
    // Both pointer arrays are built before the fork, so the child needn't allocate for them. They
    // borrow the strings of argv and env, which outlive the exec.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Taken before the fork, so the child can tell below whether its parent is still the same.
    pid_t parent = getpid();
    pid_t pid = fork();
    // The parent leaves here, also with -1 when the fork failed; the rest runs in the child.
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before prctl took effect, and then no signal would ever come. A
    // changed parent pid shows it.
    if (getppid() != parent)
        _exit(127);
    // In a group of its own, the child isn't hit by signals the terminal sends to ours, such as an
    // interrupt.
    setpgid(0, 0);
    // Runs between fork and exec, so redirections made there touch the child's descriptors and not
    // ours.
    setup();
    execvpe(args[0], args.data(), envp.data());
    // Reached only if the exec failed. _exit skips the exit handlers and buffered output inherited
    // from the parent, which would otherwise run or be written twice.
    _exit(127);
}

// The variables a child keeps from ours: how to find programs, and the sanitizers' options.
std::vector<std::string> BaseEnvironment()
{
    // DISPLAY, HOME and the XDG folders are left out on purpose of the list; callers add values
    // that point into their scratch folder.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++) {
        std::string entry = *e;
        for (const char* keep : {"PATH=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS=",
                                 "TSAN_OPTIONS=", "LANG=", "LC_ALL="}) {
            // A prefix test. The '=' in each name keeps LANGUAGE=, for one, from passing as LANG=.
            if (entry.rfind(keep, 0) == 0)
                env.push_back(entry);
        }
    }
    return env;
}

// Asks with SIGTERM, polls for up to two seconds, then kills and waits without limit. The child is
// reaped on each path, so the caller must forget the pid afterwards.
void StopChild(pid_t pid)
{
    // Zero and negative pids mean groups or all processes to kill(), so "no child" must stop here.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    Microseconds deadline = Now() + 2000000;
    while (Now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        Pause(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Decodes one character at *index and moves the index past it, by at least one byte; *index must
// be below the size. The lead byte gives the number of continuation bytes: for C3 A9, C3 >> 5 is
// 6, so one follows, and (3 << 6) | 0x29 = 0xE9. A sequence cut off by the end of the text yields
// the bits read so far.
uint32_t Utf8Next(const std::string& text, size_t* index)
{
    unsigned char c = static_cast<unsigned char>(text[*index]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
    uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 7);
    (*index)++;
    for (int i = 0; i < extra && *index < text.size(); i++, (*index)++)
        code = (code << 6) | (static_cast<unsigned char>(text[*index]) & 0x3f);
    return code;
}

} // namespace

// A steady clock, so that setting the system time can't stretch or cut a deadline. The values mean
// nothing as dates.
Microseconds Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Pause(Microseconds duration)
{
    std::this_thread::sleep_for(std::chrono::microseconds(duration));
}

// Drops the top byte: 0xff112233 becomes 0x11, 0x22, 0x33.
Rgb ToRgb(uint32_t pixel)
{
    return Rgb{uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
}

bool Image::SavePng(const std::string& path) const
{
    if (width <= 0 || height <= 0)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // cairo wants a flush before its pixels are touched directly and mark_dirty afterwards.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row, since cairo's stride may be longer than width * 4.
    for (int32_t y = 0; y < height; y++)
        std::memcpy(data + y * stride, pixels.data() + size_t(y) * size_t(width),
                    size_t(width) * 4);
    cairo_surface_mark_dirty(surface);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// #pragma mark - DisplayServer

DisplayServer::DisplayServer() : DisplayServer(Options()) {}

// Failures don't throw: they leave a text in fError. The window manager comes second because it
// needs the display name and the connection that _StartServer sets; if it fails, the server is
// stopped too.
DisplayServer::DisplayServer(Options options) : fOptions(options)
{
    fScratch = MakeScratch("display");
    if (fScratch.empty()) {
        fError = "cannot make a temporary folder";
        return;
    }
    if (!_StartServer())
        return;
    if (options.windowManager && !_StartWindowManager())
        _StopAll();
}

// Processes stop before the folder goes, since the window manager's home is inside it.
DisplayServer::~DisplayServer()
{
    _StopAll();
    if (!fScratch.empty()) {
        // With an error code, remove_all reports failures here instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(fScratch, ignored);
    }
}

// The window manager goes before the server, so it can end in order while its display still
// exists. Each handle is reset, so a second call, as after a failed start and then the destructor,
// does nothing.
void DisplayServer::_StopAll()
{
    if (fConnection != nullptr) {
        xcb_disconnect(fConnection);
        fConnection = nullptr;
    }
    StopChild(fWindowManagerPid);
    fWindowManagerPid = -1;
    StopChild(fServerPid);
    fServerPid = -1;
}

// Ends the server at once, as a crash would look to its clients. It is reaped here and the pid
// cleared, so _StopAll won't signal it again; fConnection stays allocated, though broken, until
// then.
void DisplayServer::KillServer()
{
    if (fServerPid > 0) {
        kill(fServerPid, SIGKILL);
        waitpid(fServerPid, nullptr, 0);
        fServerPid = -1;
    }
}

// With -displayfd the server picks a free display number itself, so tests running side by side
// don't collide. The number comes back through a pipe.
bool DisplayServer::_StartServer()
{
    int fds[2];
    // Close-on-exec keeps both ends out of the children; the server gets the write end through the
    // explicit step in its setup.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        fError = "pipe failed";
        return false;
    }
    std::string screen =
        std::to_string(fOptions.width) + "x" + std::to_string(fOptions.height) + "x24";
    int writeEnd = fds[1];
    // -noreset keeps the server's state when its last client leaves; -s 0 and -dpms keep the
    // screen from blanking during a test.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten",
                                     "tcp", "-noreset", "-s", "0", "-dpms",
                                     // Each fake key waits for a round trip between its press
                                     // and release; on a loaded machine that can outlast the
                                     // usual repeat delay and type a key twice.
                                     "-ardelay", "30000"};
    if (!fOptions.sharedMemory)
        argv.insert(argv.end(), {"-extension", "MIT-SHM"});
    fServerPid = Spawn(argv, BaseEnvironment(), [writeEnd] {
        // dup2 onto the same number does nothing and would leave close-on-exec set, so that case
        // clears the flag by hand. A real duplicate starts without it.
        if (writeEnd == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(writeEnd, 3);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
    });
    // Our copy must go, or the read below would never see the end of the pipe when the server
    // dies.
    close(fds[1]);
    if (fServerPid < 0) {
        close(fds[0]);
        fError = "cannot start Xvfb";
        return false;
    }
    // Xvfb writes the display number it took once it accepts connections.
    std::string number;
    // Ten seconds in all, in slices of 100 ms, so that a server that dies early is noticed soon.
    Microseconds deadline = Now() + 10000000;
    while (Now() < deadline) {
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[32];
            ssize_t n = read(fds[0], buffer, sizeof(buffer));
            // Zero is the end of the pipe: the server closed it or died.
            if (n <= 0)
                break;
            // The number may arrive in pieces; the newline says it is complete.
            number.append(buffer, size_t(n));
            if (number.find('\n') != std::string::npos)
                break;
        }
        // This reaps the server, so the pid is forgotten to keep StopChild off a number that may
        // be reused.
        if (waitpid(fServerPid, nullptr, WNOHANG) == fServerPid) {
            fServerPid = -1;
            break;
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    // A timeout, an early death and a closed pipe all end up here.
    if (number.empty()) {
        fError = "Xvfb did not start (is it installed?)";
        return false;
    }
    // The line "99\n" becomes ":99".
    fDisplay = ":" + number;
    fConnection = xcb_connect(fDisplay.c_str(), nullptr);
    // xcb_connect returns an object even on failure, which must still be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(fConnection)) {
        xcb_disconnect(fConnection);
        fConnection = nullptr;
        fError = "cannot connect to " + fDisplay;
        return false;
    }
    fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
    return true;
}

bool DisplayServer::_StartWindowManager()
{
    // Home and config folders lie in the scratch folder, so the user's own openbox settings don't
    // change test results.
    std::vector<std::string> env = BaseEnvironment();
    env.push_back("DISPLAY=" + fDisplay);
    env.push_back("HOME=" + fScratch);
    env.push_back("XDG_CONFIG_HOME=" + fScratch + "/config");
    env.push_back("XDG_CACHE_HOME=" + fScratch + "/cache");
    fWindowManagerPid = Spawn({"openbox", "--sm-disable"}, env, [] {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
    });
    if (fWindowManagerPid < 0) {
        fError = "cannot start openbox";
        return false;
    }
    // Ready when it manages a new window: it names its check window on the root early, before
    // it takes over the windows that appear.
    xcb_window_t probe = xcb_generate_id(fConnection);
    xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, probe, fRoot, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(fConnection, probe);
    Sync();
    bool managed = false;
    Microseconds deadline = Now() + 10000000;
    while (Now() < deadline && !managed) {
        ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, probe), nullptr));
        // A managing window manager moves the probe into a frame, so its parent is no longer the
        // root.
        managed = tree && tree->parent != fRoot;
        if (waitpid(fWindowManagerPid, nullptr, WNOHANG) == fWindowManagerPid) {
            fWindowManagerPid = -1;
            break;
        }
        if (!managed)
            Pause(10000);
    }
    // The probe goes whether or not it was managed, and the round trip makes sure tests don't find
    // it.
    xcb_destroy_window(fConnection, probe);
    Sync();
    if (managed)
        return true;
    fError = "openbox did not start";
    return false;
}

// Creates the atom if it doesn't exist yet (the 0 argument). A failed round trip gives
// XCB_ATOM_NONE.
xcb_atom_t DisplayServer::_Atom(const char* name)
{
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        fConnection, xcb_intern_atom(fConnection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The server handles one connection's requests in order, so once this small request is answered,
// all earlier ones have been carried out. It says nothing about whether other clients have reacted
// yet; for that, use the Wait calls.
void DisplayServer::Sync()
{
    if (fConnection != nullptr)
        std::free(
            xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr));
}

// #pragma mark - input

void DisplayServer::MoveTo(int32_t x, int32_t y)
{
    // Detail 0 makes the motion absolute, in root coordinates.
    xcb_test_fake_input(fConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, fRoot, int16_t(x),
                        int16_t(y), 0);
    Sync();
}

// Acts wherever the pointer is, and the button stays down until Release.
void DisplayServer::Press(int button)
{
    xcb_test_fake_input(fConnection, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE,
                        0, 0, 0);
    Sync();
}

void DisplayServer::Release(int button)
{
    xcb_test_fake_input(fConnection, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    Sync();
}

void DisplayServer::Click(int32_t x, int32_t y, int button)
{
    MoveTo(x, y);
    Press(button);
    Release(button);
}

void DisplayServer::DoubleClick(int32_t x, int32_t y, int button)
{
    // No pause in between: the two clicks should fall within the receiver's double-click time.
    Click(x, y, button);
    Click(x, y, button);
}

void DisplayServer::Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int steps,
                         Microseconds pause)
{
    // Moves in equal steps so the client sees a path, not a jump. Multiplying before dividing
    // makes the last step exact: from 10 to 20 in 4 steps goes 12, 15, 17, 20.
    MoveTo(fromX, fromY);
    Press(1);
    // Gives the client time to handle the press before the first motion.
    Pause(pause);
    for (int i = 1; i <= steps; i++) {
        MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        Pause(pause);
    }
    Release(1);
}

// Finds the key that produces keysym, looking in the server's current mapping on each call, and
// says whether it needs Shift. A symbol that is missing is put on a spare keycode, so this can
// change the keyboard for all clients. Returns 0 if the mapping can't be read or no keycode is
// free.
xcb_keycode_t DisplayServer::_KeycodeFor(uint32_t keysym, bool* needsShift)
{
    const xcb_setup_t* setup = xcb_get_setup(fConnection);
    uint8_t first = setup->min_keycode;
    // Keycodes lie between 8 and 255, so the count is at most 248 and fits.
    uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    ReplyPtr<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        fConnection, xcb_get_keyboard_mapping(fConnection, first, count), nullptr));
    if (!reply)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    int per = reply->keysyms_per_keycode;
    for (int k = 0; k < count; k++) {
        // Only the plain and shifted levels count, since Shift is the one modifier TypeKey adds.
        for (int level = 0; level < std::min(per, 2); level++) {
            if (syms[k * per + level] == keysym) {
                *needsShift = level == 1;
                return xcb_keycode_t(first + k);
            }
        }
    }
    // Not on the keyboard: put it on a keycode nobody uses (the highest empty one).
    if (fSpareKeycode == 0) {
        for (int k = count - 1; k >= 0; k--) {
            bool empty = true;
            for (int level = 0; level < per; level++)
                empty = empty && syms[k * per + level] == 0;
            if (empty) {
                fSpareKeycode = uint8_t(first + k);
                break;
            }
        }
    }
    if (fSpareKeycode == 0)
        return 0;
    // The symbol fills each level, so it comes out the same with or without Shift.
    std::vector<xcb_keysym_t> mapping(size_t(per), keysym);
    xcb_change_keyboard_mapping(fConnection, 1, fSpareKeycode, uint8_t(per), mapping.data());
    Sync();
    // Clients hear of the new mapping asynchronously; give them a moment to reload it.
    Pause(50000);
    *needsShift = false;
    return fSpareKeycode;
}

void DisplayServer::_FakeKey(xcb_keycode_t keycode, bool press)
{
    xcb_test_fake_input(fConnection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

// Presses the key and not Shift: "A" and "a" share a key on a usual layout, so a caller who wants
// the shifted symbol holds Shift_L itself. The key stays down until KeyUp.
void DisplayServer::KeyDown(const std::string& keysymName)
{
    bool shift = false;
    xcb_keycode_t keycode =
        _KeycodeFor(xkb_keysym_from_name(keysymName.c_str(), XKB_KEYSYM_NO_FLAGS), &shift);
    if (keycode != 0)
        _FakeKey(keycode, true);
}

void DisplayServer::KeyUp(const std::string& keysymName)
{
    bool shift = false;
    xcb_keycode_t keycode =
        _KeycodeFor(xkb_keysym_from_name(keysymName.c_str(), XKB_KEYSYM_NO_FLAGS), &shift);
    if (keycode != 0)
        _FakeKey(keycode, false);
}

// Types one symbol as a full press and release. For "A" on a usual layout the lookup gives the a
// key with shift set, and the order is Shift down, key down, key up, Shift up.
void DisplayServer::TypeKey(const std::string& keysymName)
{
    bool shift = false;
    uint32_t keysym = xkb_keysym_from_name(keysymName.c_str(), XKB_KEYSYM_NO_FLAGS);
    xcb_keycode_t keycode = _KeycodeFor(keysym, &shift);
    if (keycode == 0)
        return;
    bool ignored = false;
    xcb_keycode_t shiftKey = shift ? _KeycodeFor(0xffe1, &ignored) : 0; // Shift_L
    if (shiftKey != 0)
        _FakeKey(shiftKey, true);
    _FakeKey(keycode, true);
    _FakeKey(keycode, false);
    // Released last, so the key's own events both carry the Shift state.
    if (shiftKey != 0)
        _FakeKey(shiftKey, false);
}

void DisplayServer::TypeText(const std::string& text)
{
    // No step in the loop head, because Utf8Next moves i by a whole character.
    for (size_t i = 0; i < text.size();) {
        uint32_t code = Utf8Next(text, &i);
        uint32_t keysym = xkb_utf32_to_keysym(code);
        char name[64];
        // Characters without a named keysym are skipped, and the rest of the text is still typed.
        if (keysym == 0 || xkb_keysym_get_name(keysym, name, sizeof(name)) <= 0)
            continue;
        TypeKey(name);
    }
}

// #pragma mark - screen and windows

Image DisplayServer::Capture()
{
    return Capture(0, 0, fOptions.width, fOptions.height);
}

// Reads from the root window, so the result is what the screen shows there, windows included. On
// failure, such as an area reaching outside the screen, it returns a default Image, which callers
// tell by its size.
Image DisplayServer::Capture(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Image image;
    ReplyPtr<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(fConnection,
                            xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, fRoot, int16_t(x),
                                          int16_t(y), uint16_t(width), uint16_t(height), ~0u),
                            nullptr));
    // The copy below takes four bytes for each pixel, so a shorter reply is refused first.
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
    std::memcpy(image.pixels.data(), xcb_get_image_data(reply.get()), image.pixels.size() * 4);
    // At depth 24 the top byte carries no color; setting it lets pixels be compared as whole
    // numbers.
    for (uint32_t& p : image.pixels)
        p |= 0xff000000u;
    return image;
}

// Writes to a folder under the current directory and returns the absolute path, or an empty string
// if the file couldn't be written.
std::string DisplayServer::SaveScreenshot(const std::string& name)
{
    std::string dir = "display-failures";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    std::string path = dir + "/" + name + ".png";
    return Capture().SavePng(path) ? std::filesystem::absolute(path).string() : std::string();
}

// Prefers _NET_WM_NAME, which is UTF-8, and falls back to WM_NAME if the first is missing or
// empty. Lengths are asked in units of four bytes, so at most 4096 bytes are read.
std::string DisplayServer::_WindowTitle(xcb_window_t window)
{
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        // WM_NAME is a predefined atom and needs no round trip.
        xcb_atom_t atom =
            std::strcmp(name, "WM_NAME") == 0 ? xcb_atom_t(XCB_ATOM_WM_NAME) : _Atom(name);
        ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            fConnection,
            xcb_get_property(fConnection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0) {
            return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               size_t(xcb_get_property_value_length(reply.get())));
        }
    }
    return std::string();
}

// Searches three levels below the root, so a window is found both with and without a frame around
// it. The title must match exactly and the window must be viewable. The first search happens even
// with a timeout of 0; the result is 0 if nothing turned up in time.
xcb_window_t DisplayServer::WaitForWindow(const std::string& title, Microseconds timeout)
{
    Microseconds deadline = Now() + timeout;
    do {
        ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, fRoot), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); i++) {
                if (_WindowTitle(children[i]) == title && Geometry(children[i]).viewable)
                    return children[i];
                // One level into a window manager's frame (and its inner parent).
                ReplyPtr<xcb_query_tree_reply_t> inner(xcb_query_tree_reply(
                    fConnection, xcb_query_tree(fConnection, children[i]), nullptr));
                // A window may vanish between two requests; its query then has no reply, and the
                // search goes on.
                if (!inner)
                    continue;
                const xcb_window_t* grand = xcb_query_tree_children(inner.get());
                for (int j = 0; j < xcb_query_tree_children_length(inner.get()); j++) {
                    if (_WindowTitle(grand[j]) == title && Geometry(grand[j]).viewable)
                        return grand[j];
                    ReplyPtr<xcb_query_tree_reply_t> deeper(xcb_query_tree_reply(
                        fConnection, xcb_query_tree(fConnection, grand[j]), nullptr));
                    if (!deeper)
                        continue;
                    const xcb_window_t* deepest = xcb_query_tree_children(deeper.get());
                    for (int k = 0; k < xcb_query_tree_children_length(deeper.get()); k++) {
                        if (_WindowTitle(deepest[k]) == title && Geometry(deepest[k]).viewable)
                            return deepest[k];
                    }
                }
            }
        }
        Pause(10000);
    } while (Now() < deadline);
    return 0;
}

// A window counts as gone when it is hidden as well as when it is destroyed, because it waits for
// viewable to turn false.
bool DisplayServer::WaitForWindowGone(xcb_window_t window, Microseconds timeout)
{
    Microseconds deadline = Now() + timeout;
    do {
        if (!Geometry(window).viewable)
            return true;
        Pause(10000);
    } while (Now() < deadline);
    return false;
}

// If any of the three requests fails, as for a destroyed window, the result is a default
// WindowGeometry and not a half-filled one.
WindowGeometry DisplayServer::Geometry(xcb_window_t window)
{
    WindowGeometry geometry;
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        fConnection, xcb_get_window_attributes(fConnection, window), nullptr));
    ReplyPtr<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, window), nullptr));
    // Inside a frame, the position from get_geometry is relative to the parent. Translating the
    // window's own (0, 0) gives its place on the screen.
    ReplyPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        fConnection, xcb_translate_coordinates(fConnection, window, fRoot, 0, 0), nullptr));
    if (!attributes || !size || !origin)
        return geometry;
    // Viewable means that the window and all its ancestors are mapped.
    geometry.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    geometry.x = origin->dst_x;
    geometry.y = origin->dst_y;
    geometry.width = size->width;
    geometry.height = size->height;
    return geometry;
}

// The predicate is also given the default geometry when the window doesn't exist, so it should
// test something that geometry can't meet.
bool DisplayServer::WaitForGeometry(xcb_window_t window,
                                    const std::function<bool(const WindowGeometry&)>& ok,
                                    Microseconds timeout)
{
    Microseconds deadline = Now() + timeout;
    do {
        if (ok(Geometry(window)))
            return true;
        Pause(10000);
    } while (Now() < deadline);
    return false;
}

bool DisplayServer::WaitForPixel(int32_t x, int32_t y, const std::function<bool(Rgb)>& ok,
                                 Microseconds timeout)
{
    Microseconds deadline = Now() + timeout;
    do {
        Image image = Capture(x, y, 1, 1);
        // A failed capture has no pixel to test and counts as "not yet".
        if (image.width == 1 && ok(ToRgb(image.At(0, 0))))
            return true;
        Pause(10000);
    } while (Now() < deadline);
    return false;
}

// Learns whether another client holds the pointer by trying to grab it: success means it was free,
// and our grab is dropped at once. With a timeout of 0 no attempt is made and the answer is false.
bool DisplayServer::WaitForPointerFree(Microseconds timeout)
{
    for (Microseconds deadline = Now() + timeout; Now() < deadline; usleep(10000)) {
        xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
            fConnection,
            xcb_grab_pointer(fConnection, 0, fRoot, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        bool free = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (free) {
            xcb_ungrab_pointer(fConnection, XCB_CURRENT_TIME);
            // The round trip makes sure the grab is gone before the caller sends input.
            Sync();
            return true;
        }
    }
    return false;
}

// Probes both devices by grabbing them, and undoes each grab that succeeds. The answer is true
// only if other clients hold keyboard and pointer both; one of them alone gives false.
bool DisplayServer::InputIsGrabbed()
{
    ReplyPtr<xcb_grab_keyboard_reply_t> keyboard(
        xcb_grab_keyboard_reply(fConnection,
                                xcb_grab_keyboard(fConnection, 0, fRoot, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr));
    bool keyboardTaken = keyboard && keyboard->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_keyboard(fConnection, XCB_CURRENT_TIME);
    ReplyPtr<xcb_grab_pointer_reply_t> pointer(xcb_grab_pointer_reply(
        fConnection,
        xcb_grab_pointer(fConnection, 0, fRoot, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    bool pointerTaken = pointer && pointer->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_pointer(fConnection, XCB_CURRENT_TIME);
    Sync();
    return keyboardTaken && pointerTaken;
}

// Asks the clipboard's owner for UTF-8 text through a throwaway window. Returns false on a refusal
// or a timeout, and then leaves *text as it was.
bool DisplayServer::ReadClipboard(std::string* text, Microseconds timeout)
{
    xcb_window_t window = xcb_generate_id(fConnection);
    xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, window, fRoot, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_atom_t property = _Atom("VELMOOR_TEST_CLIP");
    xcb_convert_selection(fConnection, window, _Atom("CLIPBOARD"), _Atom("UTF8_STRING"), property,
                          XCB_CURRENT_TIME);
    xcb_flush(fConnection);
    bool answered = false;
    bool got = false;
    for (Microseconds deadline = Now() + timeout; !answered && Now() < deadline;) {
        // Polls without blocking so the deadline holds. Other events queued on this connection are
        // discarded here.
        ReplyPtr<xcb_generic_event_t> event(xcb_poll_for_event(fConnection));
        if (!event) {
            Pause(2000);
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
        // A late answer to an earlier, timed-out request names another window and must not count.
        if (notify->requestor != window)
            continue;
        answered = true;
        // None means that there is no owner or that it refused. PropertyBytes reads 4096 bytes at
        // most, so longer text is cut there.
        if (notify->property != XCB_NONE) {
            *text = PropertyBytes(window, "VELMOOR_TEST_CLIP");
            got = true;
        }
    }
    // The property with the text disappears along with its window.
    xcb_destroy_window(fConnection, window);
    xcb_flush(fConnection);
    return got;
}

xcb_window_t DisplayServer::InputFocus()
{
    ReplyPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr));
    // 0 stands for no focus and 1 for focus that follows the pointer; like the root, neither is a
    // real window, so all give 0.
    if (!reply || reply->focus == fRoot || reply->focus <= 1)
        return 0;
    return reply->focus;
}

CursorImage DisplayServer::Cursor()
{
    CursorImage cursor;
    // XFixes requires a client to announce its version before other requests; the reply itself
    // isn't needed.
    std::free(xcb_xfixes_query_version_reply(fConnection,
                                             xcb_xfixes_query_version(fConnection, 4, 0), nullptr));
    ReplyPtr<xcb_xfixes_get_cursor_image_reply_t> reply(xcb_xfixes_get_cursor_image_reply(
        fConnection, xcb_xfixes_get_cursor_image(fConnection), nullptr));
    if (!reply)
        return cursor;
    cursor.width = reply->width;
    cursor.height = reply->height;
    cursor.xhot = reply->xhot;
    cursor.yhot = reply->yhot;
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    cursor.pixels.assign(pixels, pixels + size_t(reply->width) * size_t(reply->height));
    return cursor;
}

// Reads up to 4 MiB (1 << 20 units of four bytes). A missing property and one of another format
// both give an empty list.
std::vector<uint32_t> DisplayServer::Property32(xcb_window_t window, const std::string& name)
{
    std::vector<uint32_t> values;
    xcb_atom_t atom = _Atom(name.c_str());
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        fConnection,
        xcb_get_property(fConnection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr));
    if (!reply || reply->format != 32)
        return values;
    const uint32_t* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, and xcb packs these values in 32 bits each: 12 bytes are 3 values.
    values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    return values;
}

// Returns the raw bytes whatever the type and format, up to 4096. A missing property looks the
// same as an empty one.
std::string DisplayServer::PropertyBytes(xcb_window_t window, const std::string& name)
{
    xcb_atom_t atom = _Atom(name.c_str());
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        fConnection,
        xcb_get_property(fConnection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply)
        return std::string();
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       size_t(xcb_get_property_value_length(reply.get())));
}

std::string DisplayServer::AtomName(uint32_t atom)
{
    ReplyPtr<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(fConnection, xcb_get_atom_name(fConnection, atom), nullptr));
    if (!reply)
        return std::string();
    return std::string(xcb_get_atom_name_name(reply.get()),
                       size_t(xcb_get_atom_name_name_length(reply.get())));
}

// Sends the press and release straight to one window, whatever has the focus. Unlike TypeKey's,
// these events are marked as sent by a client, and the pointer and keyboard state don't change.
void DisplayServer::SendKey(xcb_window_t window, const std::string& keysymName)
{
    bool shift = false;
    xcb_keycode_t keycode =
        _KeycodeFor(xkb_keysym_from_name(keysymName.c_str(), XKB_KEYSYM_NO_FLAGS), &shift);
    if (keycode == 0)
        return;
    for (bool press : {true, false}) {
        xcb_key_press_event_t event = {};
        event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        event.detail = keycode;
        event.time = XCB_CURRENT_TIME;
        event.root = fRoot;
        event.event = window;
        event.child = XCB_NONE;
        event.same_screen = 1;
        // No propagation: it reaches clients that selected key events on this very window.
        xcb_send_event(fConnection, 0, window,
                       press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }
    Sync();
}

// Asks the way a window manager does for a close button. The client decides what to do, so follow
// it with WaitForWindowGone if the window must be closed.
void DisplayServer::RequestClose(xcb_window_t window)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = _Atom("WM_PROTOCOLS");
    event.data.data32[0] = _Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty mask the event goes to the client that created the window.
    xcb_send_event(fConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    Sync();
}

// Plays the XSETTINGS manager for screen 0. The first call makes the owner window and announces
// it; later calls just replace the property, which watching clients are told of by the server.
// Each call writes the complete set, so a setting left out is no longer there.
bool DisplayServer::ServeSettings(const std::map<std::string, int32_t>& integers)
{
    xcb_atom_t selection = _Atom("_XSETTINGS_S0");
    xcb_atom_t settings = _Atom("_XSETTINGS_SETTINGS");
    bool announce = fSettingsOwner == 0;
    if (announce) {
        fSettingsOwner = xcb_generate_id(fConnection);
        xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, fSettingsOwner, fRoot, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // The property: byte order, serial, count, then one integer record per setting.
    std::vector<uint8_t> data = {0, 0, 0, 0};
    // Low byte first, matching the byte order of 0 at the start of the data: 0x01020304 is stored
    // as 04 03 02 01.
    auto card32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            data.push_back(uint8_t(v >> (8 * i)));
    };
    // Raised with each call, and given to each setting as its last change, so clients see them all
    // as new.
    card32(++fSettingsSerial);
    card32(uint32_t(integers.size()));
    for (const auto& [name, value] : integers) {
        // Type 0 is an integer; the second byte is padding.
        data.push_back(0);
        data.push_back(0);
        data.push_back(uint8_t(name.size()));
        data.push_back(uint8_t(name.size() >> 8));
        data.insert(data.end(), name.begin(), name.end());
        // Pads the name to a multiple of four: 13 bytes get 3 zeros, 12 get none.
        data.insert(data.end(), (4 - name.size() % 4) % 4, 0);
        card32(fSettingsSerial);
        card32(uint32_t(value));
    }
    xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, fSettingsOwner, settings, settings, 8,
                        uint32_t(data.size()), data.data());
    if (announce) {
        // Ownership is taken after the property is written, so a client that finds the owner finds
        // the settings too.
        xcb_set_selection_owner(fConnection, fSettingsOwner, selection, XCB_CURRENT_TIME);
        // Tells clients already running that a manager has appeared; they listen for MANAGER on
        // the root.
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = fRoot;
        event.type = _Atom("MANAGER");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = selection;
        event.data.data32[2] = fSettingsOwner;
        xcb_send_event(fConnection, 0, fRoot, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    Sync();
    return true;
}

xcb_window_t DisplayServer::CreateFocusWindow(int32_t x, int32_t y, int32_t width, int32_t height)
{
    xcb_window_t window = xcb_generate_id(fConnection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
    // The values must stand in the order of their mask bits, the background before the event mask.
    uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, window, fRoot, int16_t(x), int16_t(y),
                      uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char* title = "harness focus";
    xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, uint32_t(std::strlen(title)), title);
    xcb_map_window(fConnection, window);
    Sync();
    // The server refuses focus for a window that isn't viewable, and a window manager may delay
    // the mapping.
    WaitForGeometry(window, [](const WindowGeometry& g) { return g.viewable; });
    xcb_set_input_focus(fConnection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Sync();
    fOwnWindows.push_back(window);
    return window;
}

// #pragma mark - TestProgram

TestProgram::TestProgram(const DisplayServer& server, const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& extraEnvironment)
{
    // Gives the program its own home and XDG folders, so it neither reads nor changes the user's
    // files.
    fScratch = MakeScratch("program");
    fHome = fScratch + "/home";
    std::map<std::string, std::string> variables = {
        {"DISPLAY", server.Display()},           {"HOME", fHome},
        {"XDG_CONFIG_HOME", fHome + "/.config"}, {"XDG_DATA_HOME", fHome + "/.local/share"},
        {"XDG_CACHE_HOME", fHome + "/.cache"},   {"XDG_RUNTIME_DIR", fScratch + "/runtime"},
    };
    // Applied after the defaults, so a test can replace any of them, even DISPLAY.
    for (const auto& [key, value] : extraEnvironment)
        variables[key] = value;
    // Parents come before their children, as mkdir makes one level at a time.
    for (const char* dir : {"/home", "/home/.config", "/home/.local", "/home/.local/share",
                            "/home/.cache", "/runtime"})
        mkdir((fScratch + dir).c_str(), 0700);
    std::vector<std::string> env = BaseEnvironment();
    for (const auto& [key, value] : variables)
        env.push_back(key + "=" + value);

    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return;
    // The duplicates on 0 and 1 survive the exec while the original ends close. stderr isn't
    // redirected, so the program's errors show in the test's own output.
    fPid = Spawn(argv, env, [&] {
        dup2(in[0], 0);
        dup2(out[1], 1);
    });
    // The child's ends are closed here, or its exit would not show up as the end of its output.
    close(in[0]);
    close(out[1]);
    fStdin = in[1];
    fStdout = out[0];
}

// Kills the program if it hasn't been reaped yet, and waits, so that it can't write into the
// folder while that is removed.
TestProgram::~TestProgram()
{
    if (fStdin >= 0)
        close(fStdin);
    if (!fExited && fPid > 0) {
        kill(fPid, SIGKILL);
        waitpid(fPid, nullptr, 0);
    }
    if (fStdout >= 0)
        close(fStdout);
    if (!fScratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(fScratch, ignored);
    }
}

// Reaps the program if it has ended and keeps the status, so a later WaitForExit can still return
// it.
bool TestProgram::IsRunning()
{
    if (fExited || fPid <= 0)
        return false;
    if (waitpid(fPid, &fStatus, WNOHANG) == fPid)
        fExited = true;
    return !fExited;
}

// Waits once and reads at most 4096 bytes. The wait is cut to whole milliseconds: 50000 becomes
// 50, and anything under 1000 returns at once.
void TestProgram::_ReadAvailable(Microseconds wait)
{
    if (fStdout < 0)
        return;
    pollfd p = {fStdout, POLLIN, 0};
    if (poll(&p, 1, int(wait / 1000)) <= 0)
        return;
    char buffer[4096];
    ssize_t n = read(fStdout, buffer, sizeof(buffer));
    // At the end of the output the descriptor becomes -1, which WaitForLine takes as a reason to
    // stop.
    if (n <= 0) {
        close(fStdout);
        fStdout = -1;
        return;
    }
    fPartial.append(buffer, size_t(n));
    size_t end;
    // Moves the complete lines over; an unfinished one stays in fPartial until its newline comes.
    while ((end = fPartial.find('\n')) != std::string::npos) {
        fLines.push_back(fPartial.substr(0, end));
        fPartial.erase(0, end + 1);
    }
}

// Finds the next line that starts with prefix, from fNext on. Lines passed over on the way are
// used up, so waits must follow the order of the output; Lines and CountLines still see them all.
bool TestProgram::WaitForLine(const std::string& prefix, std::string* line, Microseconds timeout)
{
    Microseconds deadline = Now() + timeout;
    for (;;) {
        for (; fNext < fLines.size(); fNext++) {
            if (fLines[fNext].rfind(prefix, 0) == 0) {
                if (line != nullptr)
                    *line = fLines[fNext];
                fNext++;
                return true;
            }
        }
        // Checked after the lines already read, so those are found even when the time is up or the
        // program has ended.
        if (Now() >= deadline || fStdout < 0)
            return false;
        _ReadAvailable(std::min<Microseconds>(deadline - Now(), 50000));
    }
}

// Returns all lines since the start, whatever WaitForLine has used up, after one read that doesn't
// wait.
std::vector<std::string> TestProgram::Lines()
{
    _ReadAvailable(0);
    return fLines;
}

// Counts what has arrived so far; wait for a later line first if the count must be complete.
size_t TestProgram::CountLines(const std::string& prefix)
{
    _ReadAvailable(0);
    size_t count = 0;
    for (const std::string& l : fLines)
        count += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

void TestProgram::Send(const std::string& line)
{
    if (fStdin < 0)
        return;
    std::string text = line + "\n";
    ssize_t ignored = write(fStdin, text.data(), text.size());
    (void)ignored;
}

// The status is the raw one from waitpid, to be taken apart with WIFEXITED and its like. Once the
// program has ended, further calls return the same status at once.
bool TestProgram::WaitForExit(int* status, Microseconds timeout)
{
    Microseconds deadline = Now() + timeout;
    while (!fExited) {
        if (fPid <= 0)
            return false;
        if (waitpid(fPid, &fStatus, WNOHANG) == fPid) {
            fExited = true;
            break;
        }
        if (Now() >= deadline)
            return false;
        // Reading while waiting keeps the program from blocking on a full pipe, which would stop
        // it from ever exiting.
        _ReadAvailable(10000);
    }
    if (status != nullptr)
        *status = fStatus;
    return true;
}

// Only sends the signal; WaitForExit or the destructor reaps the program. One already reaped is
// left alone, as its pid may belong to another process.
void TestProgram::Kill(int signal)
{
    if (fPid > 0 && !fExited)
        kill(fPid, signal);
}

} // namespace velmoor::test
