// The display test harness: a private X server for a test, real input through XTest, the
// screen's pixels, and the programs under test.
//
//   velmoor::test::DisplayServer server({.windowManager = true});
//   velmoor::test::TestProgram program(server, {PROBE_PATH, "--title", "Probe"});
//   xcb_window_t window = server.WaitForWindow("Probe");
//   server.Click(150, 160);
//   EXPECT_TRUE(program.WaitForLine("down 20 20", &line));
//
// DisplayServer starts Xvfb with -displayfd (it picks a free display itself) and, when asked,
// openbox; it stops them when it goes, and they die with the test process if it crashes
// (PR_SET_PDEATHSIG). TestProgram starts a program with a clean environment of its own: the
// server's DISPLAY and a fresh HOME and XDG directories in a temporary folder that is removed
// afterwards. Every wait has a deadline and says false when it passes; nothing sleeps blindly.
//
// All of this is for tests and benchmarks; it uses its own X connection and knows nothing of
// the platform.
#ifndef VELMOOR_TESTS_DISPLAY_HARNESS_H
#define VELMOOR_TESTS_DISPLAY_HARNESS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

namespace velmoor::test {

using Microseconds = int64_t;
constexpr Microseconds kDefaultTimeout = 5000000;

// 32-bit pixels of the screen or a part of it, 0xAARRGGBB, rows from the top.
struct Image
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int32_t x, int32_t y) const
    {
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
    // Writes a PNG file; false on failure.
    bool SavePng(const std::string& path) const;
};

struct Rgb
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};
Rgb ToRgb(uint32_t pixel);

struct WindowGeometry
{
    int32_t x = 0; // the content's top left on the screen
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool viewable = false;
};

struct CursorImage
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t xhot = 0;
    int32_t yhot = 0;
    std::vector<uint32_t> pixels; // premultiplied 0xAARRGGBB
};

class DisplayServer
{
public:
    struct Options
    {
        int32_t width = 1280;
        int32_t height = 800;
        bool windowManager = false;
        // Off: the server offers no MIT-SHM, so programs must send their pixels in requests.
        bool sharedMemory = true;
    };

    DisplayServer();
    explicit DisplayServer(Options options);
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    // False when Xvfb (or the window manager) could not be started; the reason is in Error().
    bool IsRunning() const { return fConnection != nullptr; }
    const std::string& Error() const { return fError; }
    // ":N", for DISPLAY.
    const std::string& Display() const { return fDisplay; }
    bool HasWindowManager() const { return fWindowManagerPid > 0; }
    xcb_connection_t* Connection() const { return fConnection; }
    xcb_window_t Root() const { return fRoot; }
    int32_t Width() const { return fOptions.width; }
    int32_t Height() const { return fOptions.height; }

    // Ends the X server at once (SIGKILL), as when a display goes away.
    void KillServer();

    // Pointer input, through XTest: real events, as from a mouse. Buttons are X buttons:
    // 1 left, 2 middle, 3 right.
    void MoveTo(int32_t x, int32_t y);
    void Press(int button = 1);
    void Release(int button = 1);
    void Click(int32_t x, int32_t y, int button = 1);
    void DoubleClick(int32_t x, int32_t y, int button = 1);
    // Press at from, move in steps with a pause after each, release at to.
    void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int steps = 8,
              Microseconds pause = 15000);

    // Keys, through XTest. A keysym name is the usual X name ("Escape", "Return", "a", "F1").
    void KeyDown(const std::string& keysymName);
    void KeyUp(const std::string& keysymName);
    // Down and up, with Shift held when the keysym needs it.
    void TypeKey(const std::string& keysymName);
    // Each character of UTF-8 text, mapping a spare keycode for characters the keymap lacks.
    void TypeText(const std::string& text);

    // Waits until the server has handled everything sent so far.
    void Sync();

    // The whole screen, or a part of it.
    Image Capture();
    Image Capture(int32_t x, int32_t y, int32_t width, int32_t height);
    // Writes the screen to dir/name.png (for a test that failed); returns the path or "".
    std::string SaveScreenshot(const std::string& name);

    // A client window whose _NET_WM_NAME or WM_NAME is the title, looked for among the
    // top-level windows and one level into window manager frames; 0 on timeout.
    xcb_window_t WaitForWindow(const std::string& title, Microseconds timeout = kDefaultTimeout);
    // Waits until the window is gone or unmapped (false on timeout).
    bool WaitForWindowGone(xcb_window_t window, Microseconds timeout = kDefaultTimeout);
    WindowGeometry Geometry(xcb_window_t window);
    bool WaitForGeometry(xcb_window_t window, const std::function<bool(const WindowGeometry&)>& ok,
                         Microseconds timeout = kDefaultTimeout);
    // Polls the screen until the pixel satisfies the condition.
    bool WaitForPixel(int32_t x, int32_t y, const std::function<bool(Rgb)>& ok,
                      Microseconds timeout = kDefaultTimeout);
    // The window that has the keyboard focus (0 for none or the root).
    xcb_window_t InputFocus();
    // Waits until no program holds the pointer (a drag keeps it until the drop is answered).
    bool WaitForPointerFree(Microseconds timeout = kDefaultTimeout);
    // True while some program holds both the keyboard and the pointer (as an open menu does):
    // a grab by the harness finds them taken.
    bool InputIsGrabbed();
    // Reads the CLIPBOARD selection as UTF-8 text the way another program does; false when
    // nobody answers in time or the owner refuses.
    bool ReadClipboard(std::string* text, Microseconds timeout = 3000000);
    // The pointer's shape now, from XFixes.
    CursorImage Cursor();

    // A window property of format 32 (atoms, cardinals, hints), or its bytes; empty if unset.
    std::vector<uint32_t> Property32(xcb_window_t window, const std::string& name);
    std::string PropertyBytes(xcb_window_t window, const std::string& name);
    std::string AtomName(uint32_t atom);

    // A key press and release sent to the window itself (SendEvent, time CurrentTime), as
    // automation tools such as xdotool send them: no real key goes down or up.
    void SendKey(xcb_window_t window, const std::string& keysymName);
    // Sends WM_DELETE_WINDOW to a client window, as a window manager does for its close box.
    void RequestClose(xcb_window_t window);
    // Plays a settings manager (XSETTINGS) with the given integer settings; call again to
    // change them.
    bool ServeSettings(const std::map<std::string, int32_t>& integers);

    // A plain window of the harness's own, mapped and given the focus; for activation tests.
    xcb_window_t CreateFocusWindow(int32_t x, int32_t y, int32_t width, int32_t height);

private:
    bool _StartServer();
    bool _StartWindowManager();
    xcb_atom_t _Atom(const char* name);
    std::string _WindowTitle(xcb_window_t window);
    xcb_keycode_t _KeycodeFor(uint32_t keysym, bool* needsShift);
    void _FakeKey(xcb_keycode_t keycode, bool press);
    void _StopAll();

    Options fOptions;
    std::string fError;
    std::string fDisplay;
    std::string fScratch; // temporary folder of the server and window manager
    pid_t fServerPid = -1;
    pid_t fWindowManagerPid = -1;
    xcb_connection_t* fConnection = nullptr;
    xcb_window_t fRoot = 0;
    xcb_window_t fSettingsOwner = 0;
    uint32_t fSettingsSerial = 0;
    std::vector<xcb_window_t> fOwnWindows;
    uint8_t fSpareKeycode = 0;
};

class TestProgram
{
public:
    // Starts argv[0] with the arguments; extraEnvironment adds or overrides variables.
    TestProgram(const DisplayServer& server, const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& extraEnvironment = {});
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    bool IsRunning();
    pid_t Pid() const { return fPid; }
    // The program's HOME (inside the temporary folder).
    const std::string& Home() const { return fHome; }

    // Waits for a line of standard output that begins with prefix, after the last line
    // returned (lines are taken in order); the whole line goes to line.
    bool WaitForLine(const std::string& prefix, std::string* line = nullptr,
                     Microseconds timeout = kDefaultTimeout);
    // Every line read so far.
    std::vector<std::string> Lines();
    // Counts lines read so far that begin with prefix.
    size_t CountLines(const std::string& prefix);
    // Writes a line to the program's standard input.
    void Send(const std::string& line);
    // Waits for the program to end; its exit status (as waitpid gives it) goes to status.
    bool WaitForExit(int* status = nullptr, Microseconds timeout = kDefaultTimeout);
    void Kill(int signal = 9);

private:
    void _ReadAvailable(Microseconds wait);

    pid_t fPid = -1;
    int fStdin = -1;
    int fStdout = -1;
    std::string fScratch;
    std::string fHome;
    std::string fPartial;
    std::vector<std::string> fLines;
    size_t fNext = 0;
    bool fExited = false;
    int fStatus = 0;
};

// Microseconds of a monotonic clock.
Microseconds Now();
// Sleeps; for pacing input only (a drag's steps), never instead of waiting on a condition.
void Pause(Microseconds duration);

} // namespace velmoor::test

#endif // VELMOOR_TESTS_DISPLAY_HARNESS_H
