// Windows, input, the screen and cursors on a real X server: the probe program runs on a
// private Xvfb, with and without a window manager, and is driven with XTest input.
#include "DisplayHarness.h"
#include "TestSupport.h"

#include <Cursor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

using velmoor::test::CursorImage;
using velmoor::test::DisplayServer;
using velmoor::test::Now;
using velmoor::test::Rgb;
using velmoor::test::TestProgram;
using velmoor::test::WindowGeometry;

namespace {

// The default color in the probe's Options. The two must stay equal, or WaitShown would look for a
// color that a probe started without --picture or --color never draws.
const Rgb kProbeColor = {40, 120, 200};
const Rgb kBlack = {0, 0, 0};

// What WaitShown found. A window of 0 means that the wait failed and the geometry holds only its
// defaults. ADD_FAILURE does not stop the calling test, so callers assert on the window before
// they use the coordinates.
struct Placed
{
    xcb_window_t window = 0;
    WindowGeometry geometry;
};

// Gives each test a display server of its own, with a window manager when the bool parameter is
// true. Focus, pointer place, root properties and settings therefore do not carry over from one
// test to the next.
class DisplayTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        DisplayServer::Options options;
        options.windowManager = GetParam();
        fServer = std::make_unique<DisplayServer>(options);
        // A fatal failure in SetUp keeps the test body from running, so the tests use fServer
        // without checking it again.
        ASSERT_TRUE(fServer->IsRunning()) << fServer->Error();
    }

    void TearDown() override
    {
        // TearDown runs even after SetUp has failed, so the server may never have come up. A test
        // may also have killed it, and then there is no screen left to save.
        if (HasFailure() && fServer && fServer->IsRunning()) {
            const ::testing::TestInfo* info =
                ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "." + info->name();
            // Names of parameterized tests contain slashes, which would make a path of the file
            // name. Desktop/DisplayTest.InvalidateLeadsToOneDraw/Openbox becomes
            // Desktop_DisplayTest.InvalidateLeadsToOneDraw_Openbox.
            for (char& c : name) {
                if (c == '/')
                    c = '_';
            }
            std::string path = fServer->SaveScreenshot(name);
            if (!path.empty())
                std::fprintf(stderr, "screen saved to %s\n", path.c_str());
            for (const std::unique_ptr<TestProgram>& program : fPrograms)
                std::fprintf(stderr, "a program %s\n", Describe(*program).c_str());
        }
    }

    // The fixture keeps the programs until the test is over, for the failure report.
    TestProgram* Start(std::vector<std::string> arguments,
                       const std::map<std::string, std::string>& environment = {})
    {
        // The program to run goes in front, so callers list only its options.
        arguments.insert(arguments.begin(), VELMOOR_DISPLAY_PROBE);
        fPrograms.push_back(std::make_unique<TestProgram>(*fServer, arguments, environment));
        // The pointer stays good when more programs are started: a growing vector moves the
        // unique_ptrs, not the programs they own.
        return fPrograms.back().get();
    }

    // Waits until the probe's window shows its picture; the window's content area then.
    Placed WaitShown(TestProgram& program, const std::string& title)
    {
        Placed placed;
        // The probe prints this at the end of its first Draw, which does not yet mean that the
        // picture is on the screen. That is why the window and then a pixel of it are awaited as
        // well.
        if (!program.WaitForLine("drawn 1")) {
            ADD_FAILURE() << "the program never drew: " << Describe(program);
            return placed;
        }
        placed.window = fServer->WaitForWindow(title);
        if (placed.window == 0) {
            ADD_FAILURE() << "no window titled \"" << title << "\": " << Describe(program);
            return placed;
        }
        placed.geometry = fServer->Geometry(placed.window);
        // The pixel awaited is the middle of the content: a window of 200 x 100 at 130, 140 is
        // sampled at 230, 190.
        WindowGeometry g = placed.geometry;
        // Inside, away from the black mark in the top left corner.
        fServer->WaitForPixel(g.x + g.width / 2, g.y + g.height / 2,
                              [](Rgb c) { return c == kProbeColor; });
        return placed;
    }

    // Puts the program's state and the lines it has written into one text for failure messages,
    // such as "ended, said: [drawn 1] [ended]".
    static std::string Describe(TestProgram& program)
    {
        std::string text = program.IsRunning() ? "running, said:" : "ended, said:";
        for (const std::string& line : program.Lines())
            text += " [" + line + "]";
        return text;
    }

    // The probe's window has the keyboard.
    bool WaitFocused(TestProgram& program, xcb_window_t window)
    {
        // Times are in microseconds, so the server gets five seconds to name the window as the
        // focus. Only then is the program's own line awaited, since the server can know of the
        // focus before the program has handled the news of it.
        Microseconds deadline = Now() + 5000000;
        while (Now() < deadline) {
            if (fServer->InputFocus() == window)
                return program.WaitForLine("activated 1");
            velmoor::test::Pause(10000);
        }
        return false;
    }

    using Microseconds = velmoor::test::Microseconds;
    // Declared before the programs so that it is destroyed after them: members go in reverse
    // order, and the programs were started on this server.
    std::unique_ptr<DisplayServer> fServer;
    std::vector<std::unique_ptr<TestProgram>> fPrograms;
};

// Gives the last part of the test's name, so that a failure tells which desktop it happened on
// instead of a bare index. GoogleTest accepts only letters, digits and underscores here.
std::string Name(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Openbox" : "NoWindowManager";
}

// Runs each TEST_P of DisplayTest twice, without and with a window manager. Where the two must
// behave differently, the test asks GetParam.
INSTANTIATE_TEST_SUITE_P(Desktop, DisplayTest, ::testing::Values(false, true), Name);

TEST_P(DisplayTest, WindowOpensAtTheRequestedContentFrameWithItsTitle)
{
    auto program = Start({"--title", "Placed Window", "--frame", "130,140,329,239"});
    Placed placed = WaitShown(*program, "Placed Window");
    ASSERT_NE(placed.window, 0u);
    EXPECT_EQ(placed.geometry.x, 130);
    EXPECT_EQ(placed.geometry.y, 140);
    // The edges of a BRect are inclusive: 130 to 329 is 329 - 130 + 1 = 200 pixels wide, and 140
    // to 239 is 100 high.
    EXPECT_EQ(placed.geometry.width, 200);
    EXPECT_EQ(placed.geometry.height, 100);
    // The picture covers exactly the content area: the mark at its corner, the view's color
    // up to its last pixel, something else just outside.
    EXPECT_TRUE(fServer->WaitForPixel(130, 140, [](Rgb c) { return c == kBlack; }));
    EXPECT_TRUE(fServer->WaitForPixel(329, 239, [](Rgb c) { return c == kProbeColor; }));
    // Takes one pixel more than the content on each side, so the content fills columns 1 to 200
    // and rows 1 to 100 of the image. Columns 0 and 201 and row 101 are then the pixels just
    // outside it.
    velmoor::test::Image around = fServer->Capture(129, 139, 202, 102);
    EXPECT_FALSE(velmoor::test::ToRgb(around.At(0, 50)) == kProbeColor);
    EXPECT_FALSE(velmoor::test::ToRgb(around.At(201, 50)) == kProbeColor);
    EXPECT_FALSE(velmoor::test::ToRgb(around.At(100, 101)) == kProbeColor);

    program->Send("frame");
    std::string line;
    // The wait is given only the start of the line; the whole line comes back through the pointer,
    // so that a wrong frame shows in the failure message.
    ASSERT_TRUE(program->WaitForLine("frame", &line));
    EXPECT_EQ(line, "frame 130 140 329 239");

    // Moving keeps the content's corner where it was asked to go.
    program->Send("move 400 300");
    EXPECT_TRUE(fServer->WaitForGeometry(
        placed.window, [](const WindowGeometry& g) { return g.x == 400 && g.y == 300; }));
    // The middle of the 200 x 100 window at its new place: 400 + 100 and 300 + 50.
    EXPECT_TRUE(fServer->WaitForPixel(500, 350, [](Rgb c) { return c == kProbeColor; }));
}

// The server tells of each configuration it made, the move's at the size before the resize
// too: that one is older than the window's own resize and must not undo it.
TEST_P(DisplayTest, AWindowMovedAndResizedBeforeItsShowKeepsItsNewFrame)
{
    // The window is made one pixel large, 100 to 100 both ways. --place then moves it to 300, 200
    // and resizes it to 499 - 300 + 1 = 200 by 319 - 200 + 1 = 120, both before the first Show.
    auto program = Start(
        {"--title", "Placed Later", "--frame", "100,100,100,100", "--place", "300,200,499,319"});
    Placed placed = WaitShown(*program, "Placed Later");
    ASSERT_NE(placed.window, 0u);
    EXPECT_EQ(placed.geometry.width, 200);
    EXPECT_EQ(placed.geometry.height, 120);
    EXPECT_TRUE(fServer->WaitForPixel(499, 319, [](Rgb c) { return c == kProbeColor; }));
    // Past a round trip to the server and a command behind it, every notice is handled.
    program->Send("capture 300 200");
    ASSERT_TRUE(program->WaitForLine("captured"));
    program->Send("frame");
    std::string last;
    ASSERT_TRUE(program->WaitForLine("frame", &last));
    EXPECT_EQ(last, "frame 300 200 499 319");
    // A window manager answers the move with a notice of its own at the old size, made once
    // the server had handled the resize too: only then is the window resized back and forth.
    if (GetParam())
        return;
    // Looks at what the probe has said so far, not only at its last answer. FrameMoved and
    // FrameResized print a frame too, so a window that fell back to its first size for a moment
    // would leave a line like "frame 300 200 300 200".
    for (const std::string& line : program->Lines()) {
        if (line.rfind("frame ", 0) == 0) {
            EXPECT_EQ(line, "frame 300 200 499 319");
        }
    }
    EXPECT_EQ(program->CountLines("drawn"), 1u) << "drawn once, at its size";
}

TEST_P(DisplayTest, HideAndShowUnmapAndMapTheWindow)
{
    auto program = Start({"--title", "Hiding", "--frame", "200,200,299,299"});
    Placed placed = WaitShown(*program, "Hiding");
    ASSERT_NE(placed.window, 0u);
    program->Send("hide");
    // The program's own state comes first, then the server's: IsHidden alone would not show that
    // the window was really unmapped.
    EXPECT_TRUE(program->WaitForLine("hidden 1"));
    EXPECT_TRUE(fServer->WaitForWindowGone(placed.window));
    program->Send("show");
    EXPECT_TRUE(program->WaitForLine("hidden 0"));
    // The window must return to the place it had, and with a window manager that holds for its
    // content, not for the frame around it.
    EXPECT_TRUE(fServer->WaitForGeometry(placed.window, [](const WindowGeometry& g) {
        return g.viewable && g.x == 200 && g.y == 200;
    }));
    EXPECT_TRUE(fServer->WaitForPixel(250, 250, [](Rgb c) { return c == kProbeColor; }));
}

// The window has no background of its own: a part another window uncovers shows stale pixels
// until the program presents its picture there again, which only the exposure asks for.
TEST_P(DisplayTest, APartUncoveredShowsThePictureAgain)
{
    auto program = Start({"--title", "Uncovered", "--frame", "200,200,399,349"});
    Placed placed = WaitShown(*program, "Uncovered");
    ASSERT_NE(placed.window, 0u);
    // The same color as the back pixel 0xfa00fa below, since 0xfa is 250. It differs from the
    // probe's color and from the black mark, so a match can only be the cover.
    const Rgb cover = {250, 0, 250};
    // The cover is 100 x 60 at 40, 30 in a window of 200 x 150. It ends at 140, 90, wholly inside,
    // and misses the black mark.
    int32_t x = placed.geometry.x + 40, y = placed.geometry.y + 30;
    xcb_connection_t* c = fServer->Connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Repeated, so that each new exposure has to be answered and not just the first.
    for (int round = 0; round < 3; round++) {
        // Above everything and left alone by the window manager.
        xcb_window_t over = xcb_generate_id(c);
        // The values must stand in the order of the mask's bits: the back pixel first, then 1 for
        // override redirect.
        uint32_t values[] = {0xfa00fa, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, over, screen->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 100, 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(c, over);
        xcb_flush(c);
        // The cover must be seen before it is destroyed. Otherwise the probe's color found below
        // could be left from before the cover, and the test would pass without a repaint.
        ASSERT_TRUE(fServer->WaitForPixel(x + 50, y + 30, [&](Rgb p) { return p == cover; }))
            << round;
        xcb_destroy_window(c, over);
        xcb_flush(c);
        EXPECT_TRUE(fServer->WaitForPixel(x + 50, y + 30, [](Rgb p) { return p == kProbeColor; }))
            << round;
        // The last pixel the cover took, 99, 59 of its 100 x 60, so that a repaint which stops
        // short of the edge is noticed.
        EXPECT_TRUE(fServer->WaitForPixel(x + 99, y + 59, [](Rgb p) { return p == kProbeColor; }))
            << round;
    }
}

TEST_P(DisplayTest, ActivateGivesTheWindowTheKeyboard)
{
    auto program = Start({"--title", "Activated", "--frame", "100,100,199,199"});
    Placed placed = WaitShown(*program, "Activated");
    ASSERT_NE(placed.window, 0u);
    // With no window manager the window takes the keyboard itself, before it can be seen:
    // taken later, it would take it back from a window the user chose meanwhile.
    if (!GetParam()) {
        EXPECT_EQ(fServer->InputFocus(), placed.window) << "shown before it had the keyboard";
    }
    // The keyboard needs another owner first, or "activate" would have nothing to change. This
    // window lies to the right of the probe, which ends at 199, and does not cover it.
    xcb_window_t other = fServer->CreateFocusWindow(600, 100, 100, 100);
    ASSERT_TRUE(
        fServer->WaitForGeometry(other, [](const WindowGeometry& g) { return g.viewable; }));
    // Wait until the other window really has the keyboard before asking for it back.
    Microseconds deadline = Now() + 5000000;
    while (fServer->InputFocus() == placed.window && Now() < deadline)
        velmoor::test::Pause(10000);
    // The probe prints this from WindowActivated, so the program itself has noticed the loss
    // before it is told to take the keyboard back.
    ASSERT_TRUE(program->WaitForLine("activated 0"));
    program->Send("activate");
    EXPECT_TRUE(WaitFocused(*program, placed.window));
}

TEST_P(DisplayTest, ClicksDeliverMouseDownWithWhereButtonsAndClicks)
{
    auto program = Start({"--title", "Clicks", "--frame", "100,100,299,199"});
    Placed placed = WaitShown(*program, "Clicks");
    ASSERT_NE(placed.window, 0u);
    int32_t x = placed.geometry.x;
    int32_t y = placed.geometry.y;
    std::string line;

    // The view fills the window from its corner, so an offset from the content's corner on the
    // screen is the point MouseDown gets.
    fServer->Click(x + 20, y + 15, 1);
    ASSERT_TRUE(program->WaitForLine("down", &line));
    EXPECT_EQ(line, "down 20 15 buttons 1 clicks 1");
    ASSERT_TRUE(program->WaitForLine("up", &line));
    EXPECT_EQ(line, "up 20 15");

    // X numbers the right button 3 and the middle one 2, while the buttons field is a mask with 2
    // for the secondary and 4 for the tertiary button. So button 3 arrives as 2 here, and button 2
    // below as 4.
    fServer->Click(x + 31, y + 16, 3);
    ASSERT_TRUE(program->WaitForLine("down", &line));
    EXPECT_EQ(line, "down 31 16 buttons 2 clicks 1");
    fServer->Click(x + 32, y + 17, 2);
    ASSERT_TRUE(program->WaitForLine("down", &line));
    EXPECT_EQ(line, "down 32 17 buttons 4 clicks 1");

    // A double click, the second press once the first has arrived (a window manager that
    // grabs presses for itself may hold events back a moment).
    fServer->Click(x + 60, y + 40, 1);
    ASSERT_TRUE(program->WaitForLine("down", &line));
    EXPECT_EQ(line, "down 60 40 buttons 1 clicks 1");
    ASSERT_TRUE(program->WaitForLine("up 60 40"));
    // The same button at the same point again, soon after the first, raises the count to 2. The
    // press before it had to start at 1, because the last click was made with another button
    // elsewhere.
    fServer->Click(x + 60, y + 40, 1);
    ASSERT_TRUE(program->WaitForLine("down", &line));
    EXPECT_EQ(line, "down 60 40 buttons 1 clicks 2");
}

// Without a window manager only: a window manager's synchronous button grab freezes the
// pointer at each press, and the X server then hands the queued moves and release back merged,
// whatever the program does.
class BareDisplayTest : public DisplayTest
{
};

// Only false is listed, so these tests run once. The name function is the same as for DisplayTest,
// and their names end in NoWindowManager too.
INSTANTIATE_TEST_SUITE_P(Desktop, BareDisplayTest, ::testing::Values(false), Name);

TEST_P(BareDisplayTest, MovesAreNeverMergedAcrossAPressOrARelease)
{
    auto program = Start({"--title", "Order", "--frame", "100,100,299,199"});
    Placed placed = WaitShown(*program, "Order");
    ASSERT_NE(placed.window, 0u);
    int32_t x = placed.geometry.x;
    int32_t y = placed.geometry.y;
    for (int round = 0; round < 5; round++) {
        // The rounds print the same lines, so the number of lines said up to now marks where this
        // round's output begins.
        size_t before = program->Lines().size();
        // Sent back to back, faster than the window takes them.
        fServer->MoveTo(x + 20, y + 20);
        fServer->Press(1);
        fServer->MoveTo(x + 40, y + 30);
        fServer->MoveTo(x + 41, y + 31);
        fServer->Release(1);
        fServer->MoveTo(x + 60, y + 40);
        // Comes after the whole burst: a wait between the events would give the window time to
        // take them one by one, and nothing would be left to merge.
        fServer->Sync();
        ASSERT_TRUE(program->WaitForLine("moved 60 40")) << round;
        std::vector<std::string> lines = program->Lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
        // Finds the first line that begins with the prefix, or gives the number of lines when
        // there is none. A missing line thus counts as coming after all the others, so comparing
        // with lines.size() is what proves that a line is there.
        auto first = [&](const std::string& prefix) {
            for (size_t i = 0; i < lines.size(); i++) {
                if (lines[i].rfind(prefix, 0) == 0)
                    return static_cast<long>(i);
            }
            return static_cast<long>(lines.size());
        };
        long down = first("down 20 20"), up = first("up 41 31");
        ASSERT_LT(down, static_cast<long>(lines.size())) << round;
        // The move to 40, 30 may rightly be merged into the one to 41, 31. Its index is then
        // lines.size() and the comparison still holds; only a move reported before the press
        // fails.
        EXPECT_LT(down, first("moved 40 30")) << round;
        EXPECT_LT(down, first("moved 41 31")) << round;
        // The release has to carry 41, 31, the place where the button went up, and not 60, 40,
        // where the pointer went next.
        EXPECT_LT(up, static_cast<long>(lines.size())) << round;
        EXPECT_LT(up, first("moved 60 40")) << round;
        // Leaves the pointer away from the next round's first point and waits for the news of it,
        // so that this move is not counted among the next round's lines.
        fServer->MoveTo(x + 150, y + 80);
        ASSERT_TRUE(program->WaitForLine("moved 150 80"));
    }
}

TEST_P(DisplayTest, MouseEventMaskKeepsEventsComingOutsideTheView)
{
    // With --mask the probe calls SetMouseEventMask on the press and goes on hearing of the
    // pointer outside its view until the release. The run without it shows that the mask makes the
    // difference.
    for (bool mask : {true, false}) {
        std::string title = mask ? "Masked" : "Unmasked";
        std::vector<std::string> arguments = {"--title", title, "--frame", "100,100,299,199"};
        if (mask)
            arguments.push_back("--mask");
        auto program = Start(arguments);
        Placed placed = WaitShown(*program, title);
        ASSERT_NE(placed.window, 0u);
        int32_t x = placed.geometry.x;
        int32_t y = placed.geometry.y;
        fServer->MoveTo(x + 20, y + 20);
        fServer->Press(1);
        ASSERT_TRUE(program->WaitForLine("down 20 20"));
        // Moves that come faster than the window takes them are merged into the latest one,
        // so each is awaited before the next.
        fServer->MoveTo(x + 250, y + 20); // outside the window
        // The window is 200 wide, so 250 lies outside. Transit 2 is B_EXITED_VIEW, which the view
        // gets with or without the mask. Transit 3, B_OUTSIDE_VIEW, is expected only with it.
        EXPECT_TRUE(program->WaitForLine("moved 250 20 transit 2")) << "exited";
        fServer->MoveTo(x + 300, y + 30);
        if (mask) {
            EXPECT_TRUE(program->WaitForLine("moved 300 30 transit 3")) << "outside";
        }
        fServer->Release(1);
        if (mask) {
            EXPECT_TRUE(program->WaitForLine("up 300 30"));
        } else {
            // Nothing under the pointer takes the release; the next event tells us the
            // program has handled the release by then.
            fServer->Click(x + 10, y + 50, 1);
            ASSERT_TRUE(program->WaitForLine("down 10 50"));
            // The y is left out, so that a release at 300 is counted whatever its height.
            EXPECT_EQ(program->CountLines("up 300"), 0u);
            EXPECT_EQ(program->CountLines("moved 300 30"), 0u);
        }
        // The next pass opens its window at the same frame, so this one has to be gone or the two
        // would overlap.
        program->Send("quit");
        EXPECT_TRUE(program->WaitForExit());
    }
}

TEST_P(DisplayTest, KeysReachTheFocusViewWithTheirBytes)
{
    auto program = Start({"--title", "Keys", "--frame", "100,100,299,199", "--focus"});
    Placed placed = WaitShown(*program, "Keys");
    ASSERT_NE(placed.window, 0u);
    // Keys go to whichever window has the server's focus, so typing earlier could lose the first
    // one.
    ASSERT_TRUE(WaitFocused(*program, placed.window));
    struct Case
    {
        const char* keysym;
        const char* line;
    };
    // The bytes are UTF-8 in hex: eacute, U+00E9, gives the two bytes c3 a9. A gives 41 where a
    // gives 61, so Shift has been applied. Keys without a character have codes of their own, such
    // as 1c for the left arrow, B_LEFT_ARROW.
    const Case cases[] = {
        {"a", "key 61"},         {"A", "key 41"},   {"Return", "key 0a"}, {"Left", "key 1c"},
        {"BackSpace", "key 08"}, {"Tab", "key 09"}, {"Delete", "key 7f"}, {"eacute", "key c3a9"},
    };
    for (const Case& c : cases) {
        fServer->TypeKey(c.keysym);
        std::string line;
        // Each line is awaited before the next key is typed, so a failure names the key that
        // caused it.
        ASSERT_TRUE(program->WaitForLine("key", &line)) << c.keysym;
        EXPECT_EQ(line, c.line) << c.keysym;
    }
    // Two characters without a wait between them must give two lines in the same order: 7a for z,
    // then 21 for the exclamation mark.
    fServer->TypeText("z!");
    std::string line;
    ASSERT_TRUE(program->WaitForLine("key", &line));
    EXPECT_EQ(line, "key 7a");
    ASSERT_TRUE(program->WaitForLine("key", &line));
    EXPECT_EQ(line, "key 21");
}

// A change of the keyboard map read late, behind keys still queued, must not lend those keys
// the modifiers held by the time it is read: here Shift is down then, and was not when "3"
// was typed.
TEST_P(DisplayTest, KeysQueuedBehindAKeymapChangeKeepTheModifiersTheyWereTypedWith)
{
    auto program = Start({"--title", "Keys", "--frame", "100,100,299,199", "--focus"});
    Placed placed = WaitShown(*program, "Keys");
    ASSERT_NE(placed.window, 0u);
    ASSERT_TRUE(WaitFocused(*program, placed.window));
    // While the process is stopped it reads nothing from the server. The map change, both keys and
    // the Shift press therefore pile up, and it meets them all at once when it continues.
    ASSERT_EQ(kill(program->Pid(), SIGSTOP), 0);
    // Not on the keyboard: the server's map changes to give it a key.
    fServer->TypeKey("ccedilla");
    fServer->TypeKey("3");
    // Held down until both lines have been checked. A program that asked the server for the
    // modifiers of the moment would find Shift and apply it to the 3 typed before.
    fServer->KeyDown("Shift_L");
    ASSERT_EQ(kill(program->Pid(), SIGCONT), 0);
    std::string line;
    ASSERT_TRUE(program->WaitForLine("key", &line));
    // The bytes c3 a7 are U+00E7, the c with a cedilla, so the key added to the map was looked up
    // in the new map.
    EXPECT_EQ(line, "key c3a7");
    ASSERT_TRUE(program->WaitForLine("key", &line));
    EXPECT_EQ(line, "key 33");
    fServer->KeyUp("Shift_L");
    // Shift is up again, so a plain a must give 61. A modifier kept from before would give 41.
    fServer->TypeKey("a");
    ASSERT_TRUE(program->WaitForLine("key", &line));
    EXPECT_EQ(line, "key 61");
}

// Whether the process has a library of that name mapped.
bool MapsLibrary(pid_t pid, const std::string& name)
{
    // Each line of this file is one mapped region, with the path of a mapped file at its end. The
    // slash put before the name makes it match where a file name begins, so "libxkbcommon" finds a
    // path ending in /libxkbcommon.so.0. The result is false if the file cannot be opened.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/" + name) != std::string::npos)
            return true;
    }
    return false;
}

// The keyboard is loaded at the first key, not for the focus, a press or a move. The keys the
// server sent while it loaded keep the modifiers they were typed with: Shift is up again by
// the time the keyboard is read.
TEST_P(DisplayTest, TheKeyboardLoadsAtTheFirstKeyAndTheKeysBeforeKeepTheirModifiers)
{
    auto program = Start({"--title", "Keys", "--frame", "100,100,299,199", "--focus"});
    Placed placed = WaitShown(*program, "Keys");
    ASSERT_NE(placed.window, 0u);
    ASSERT_TRUE(WaitFocused(*program, placed.window));
    fServer->MoveTo(placed.geometry.x + 20, placed.geometry.y + 40);
    fServer->Click(placed.geometry.x + 10, placed.geometry.y + 50, 1);
    // The press was sent after the move, so once this line is there the program has handled both,
    // and its memory can be looked at.
    ASSERT_TRUE(program->WaitForLine("down 10 50"));
    EXPECT_FALSE(MapsLibrary(program->Pid(), "libxkbcommon"));
    // The program is stopped so that Shift going down, the a, Shift going up and the b are all
    // queued before it sees the first key. Read with the modifiers of the time they were typed,
    // they give A, 41, and b, 62; read with those of the moment, the first would be 61.
    ASSERT_EQ(kill(program->Pid(), SIGSTOP), 0);
    fServer->KeyDown("Shift_L");
    fServer->TypeKey("a");
    fServer->KeyUp("Shift_L");
    fServer->TypeKey("b");
    ASSERT_EQ(kill(program->Pid(), SIGCONT), 0);
    std::string line;
    ASSERT_TRUE(program->WaitForLine("key", &line));
    EXPECT_EQ(line, "key 41");
    ASSERT_TRUE(program->WaitForLine("key", &line));
    EXPECT_EQ(line, "key 62");
    // Gives the check above its meaning: with a library name that never matched, that one would
    // pass as well.
    EXPECT_TRUE(MapsLibrary(program->Pid(), "libxkbcommon"));
    // One more key, typed when the keyboard is already loaded and nothing is queued.
    fServer->TypeKey("c");
    ASSERT_TRUE(program->WaitForLine("key", &line));
    EXPECT_EQ(line, "key 63");
}

TEST_P(DisplayTest, EscapeClosesACloseOnEscapeWindowThroughQuitRequested)
{
    // First without the flag, where Escape is a key like any other and reaches the view as the
    // byte 1b, then with it.
    for (bool closeOnEscape : {false, true}) {
        std::string title = closeOnEscape ? "Escaping" : "Staying";
        std::vector<std::string> arguments = {"--title", title, "--focus"};
        if (closeOnEscape)
            arguments.insert(arguments.end(), {"--flags", "800000"});
        auto program = Start(arguments);
        Placed placed = WaitShown(*program, title);
        ASSERT_NE(placed.window, 0u);
        ASSERT_TRUE(WaitFocused(*program, placed.window));
        fServer->TypeKey("Escape");
        if (closeOnEscape) {
            EXPECT_TRUE(program->WaitForLine("quit requested"));
            int status = -1;
            ASSERT_TRUE(program->WaitForExit(&status));
            // A normal exit with status 0 is the probe returning from main after Run. A crash
            // while closing would fail WIFEXITED.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_TRUE(fServer->WaitForWindowGone(placed.window));
        } else {
            EXPECT_TRUE(program->WaitForLine("key 1b"));
            // Must be counted before "quit" is sent, because that command posts B_QUIT_REQUESTED
            // and so prints the same line.
            EXPECT_EQ(program->CountLines("quit requested"), 0u);
            program->Send("quit");
            EXPECT_TRUE(program->WaitForExit());
        }
    }
}

TEST_P(DisplayTest, TheWindowManagersCloseRequestAsksQuitRequested)
{
    auto program = Start({"--title", "Closing"});
    Placed placed = WaitShown(*program, "Closing");
    ASSERT_NE(placed.window, 0u);
    if (fServer->HasWindowManager()) {
        // The window manager's own binding for closing the active window.
        ASSERT_TRUE(WaitFocused(*program, placed.window));
        // Alt has to be down while F4 is typed, so it is pressed and released around it. The
        // binding acts on the active window, which is why the focus is awaited first.
        fServer->KeyDown("Alt_L");
        fServer->TypeKey("F4");
        fServer->KeyUp("Alt_L");
    } else {
        // With no window manager running, the harness has to make the request itself. From here on
        // the program must do the same in both cases.
        fServer->RequestClose(placed.window);
    }
    EXPECT_TRUE(program->WaitForLine("quit requested"));
    int status = -1;
    ASSERT_TRUE(program->WaitForExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A window manager's ping comes back to the root at once, naming the window and the time; every
// press in a window is its user time.
TEST_P(DisplayTest, PingsAreAnsweredAndPressesSetTheUserTime)
{
    auto program = Start({"--title", "Pinged"});
    Placed placed = WaitShown(*program, "Pinged");
    ASSERT_NE(placed.window, 0u);
    // The property holds atoms, whose numbers each server gives out for itself, so they are turned
    // into names before they are compared.
    std::vector<uint32_t> protocols = fServer->Property32(placed.window, "WM_PROTOCOLS");
    std::vector<std::string> names;
    for (uint32_t atom : protocols)
        names.push_back(fServer->AtomName(atom));
    EXPECT_NE(std::find(names.begin(), names.end(), "_NET_WM_PING"), names.end());

    // Played by a connection of the test's own that listens on the root, as a window manager.
    xcb_connection_t* c = xcb_connect(fServer->Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    // Closes the connection on every way out, including a failed ASSERT, which returns from the
    // test at once.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(c, xcb_disconnect);
    xcb_window_t root = fServer->Root();
    // The answer goes to the root window and reaches the clients that selected substructure events
    // there. Substructure notify can be selected by several clients, so this works beside a
    // running window manager, while substructure redirect has room for only one.
    uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, events);
    // Looks up an atom on this connection and gives 0 when there is no reply. xcb allocates the
    // reply, so it is freed here; free accepts the null pointer too.
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
        xcb_atom_t value = reply != nullptr ? reply->atom : 0;
        free(reply);
        return value;
    };
    xcb_atom_t protocolsAtom = atom("WM_PROTOCOLS"), ping = atom("_NET_WM_PING");
    // Two different times, so that a late answer to the first ping cannot pass for one to the
    // second.
    for (uint32_t stamp : {1234u, 98765u}) {
        // A message of format 32 carries 32-bit words: here the ping's atom, the time and the
        // window pinged. The answer must bring the same words back with the event's window changed
        // to the root, and the loop below checks each of them.
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = placed.window;
        event.type = protocolsAtom;
        event.data.data32[0] = ping;
        event.data.data32[1] = stamp;
        event.data.data32[2] = placed.window;
        // With an empty event mask the server sends the event to the client that created the
        // window, which is the probe.
        xcb_send_event(c, 0, placed.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c);
        bool answered = false;
        Microseconds deadline = Now() + 5000000;
        while (!answered && Now() < deadline) {
            // Does not block and gives null when nothing has come, so the loop can keep to its
            // deadline.
            xcb_generic_event_t* got = xcb_poll_for_event(c);
            if (got == nullptr) {
                velmoor::test::Pause(2000);
                continue;
            }
            // The top bit of the type marks an event made by a client with SendEvent, as the
            // answer is. It is masked off before the types are compared.
            if ((got->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* pong = reinterpret_cast<xcb_client_message_event_t*>(got);
                answered = pong->type == protocolsAtom && pong->window == root &&
                           pong->data.data32[0] == ping && pong->data.data32[1] == stamp &&
                           pong->data.data32[2] == placed.window;
            }
            free(got);
        }
        EXPECT_TRUE(answered) << "no answer to the ping of " << stamp;
    }

    // Each press in the window leaves its time there, later presses later times.
    uint32_t before = 0;
    for (int i = 0; i < 2; i++) {
        fServer->Click(placed.geometry.x + 50, placed.geometry.y + 50);
        ASSERT_TRUE(program->WaitForLine("down"));
        bool later = false;
        // The program sets the property some time after the press, so it is read again and again
        // until it holds the new time.
        for (Microseconds until = Now() + 5000000; !later && Now() < until;
             velmoor::test::Pause(5000)) {
            std::vector<uint32_t> time = fServer->Property32(placed.window, "_NET_WM_USER_TIME");
            // There must be exactly one value, larger than the last one. The comparison starts
            // from 0, so the first press only has to leave a time other than 0.
            later = time.size() == 1 && time[0] > before;
        }
        EXPECT_TRUE(later) << "press " << i;
        std::vector<uint32_t> time = fServer->Property32(placed.window, "_NET_WM_USER_TIME");
        if (!time.empty())
            before = time[0];
        velmoor::test::Pause(20000); // so that the server's clock moves on
    }
}

// Writes a cursor file with one image for each pair of a size and a color as 0xAARRGGBB. The
// theme's directories are made on the way, since opening a file for writing does not create them.
void WriteXcursor(const std::string& path, const std::vector<std::pair<uint32_t, uint32_t>>& sizes)
{
    std::vector<uint8> bytes = velmoor::test::XcursorFile(sizes);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Standard shapes come from the user's cursor theme, at the size the user set (the Xcursor
// resources, XCURSOR_SIZE and XCURSOR_PATH, as libxcb-cursor reads them), times the device
// scale.
TEST_P(DisplayTest, StandardCursorsFollowTheUsersCursorThemeAndSize)
{
    char pattern[] = "/tmp/velmoor-cursors-XXXXXX";
    // mkdtemp writes the directory's real name over the X characters, so the pattern is a writable
    // array and is copied into icons only after this call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string icons = pattern;
    // Frees no memory: the deleter removes the directory when the test ends, also after a failed
    // ASSERT. icons is declared before it and so still exists when the deleter runs.
    std::unique_ptr<std::string, void (*)(std::string*)> cleanup(
        &icons, [](std::string* dir) { std::filesystem::remove_all(*dir); });
    // The I-beam: magenta at 24 pixels, cyan at 48.
    WriteXcursor(icons + "/velmoor-test/cursors/text", {{24, 0xffff00ff}, {48, 0xff00ffff}});
    // The desktop's resources name the theme and a size, as a settings daemon or xrdb does.
    const std::string resources = "Xcursor.theme:\tvelmoor-test\nXcursor.size:\t24\n";
    xcb_change_property(fServer->Connection(), XCB_PROP_MODE_REPLACE, fServer->Root(),
                        XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8, uint32_t(resources.size()),
                        resources.data());
    // The probes read this property over connections of their own, so the server must have handled
    // the change before the first of them starts.
    fServer->Sync();
    struct Case
    {
        const char* size; // XCURSOR_SIZE, which overrides the resource
        const char* scale;
        // The size expected in device pixels, for example 24 x 2 = 48 at scale 2. The color tells
        // which image was taken: the small one blown up to 48 would have the right size but still
        // be magenta.
        int32_t width;
        uint32_t pixel;
    } cases[] = {{"", "", 24, 0xffff00ff},
                 {"48", "", 48, 0xff00ffff},
                 {"", "2", 48, 0xff00ffff},
                 {"24", "2", 48, 0xff00ffff}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " scale " + c.scale);
        std::string title = "Themed " + std::to_string(n++);
        std::map<std::string, std::string> environment = {{"XCURSOR_PATH", icons}};
        // An empty string means that the variable is not set at all, so that the resource's size
        // of 24 counts.
        if (c.size[0] != '\0')
            environment["XCURSOR_SIZE"] = c.size;
        if (c.scale[0] != '\0')
            environment["VELMOOR_SCALE"] = c.scale;
        auto program =
            Start({"--title", title, "--standard-cursor", std::to_string(B_CURSOR_ID_I_BEAM)},
                  environment);
        Placed placed = WaitShown(*program, title);
        ASSERT_NE(placed.window, 0u);
        // n has already been raised for this case, so the pointer goes to 61, 50 for the first
        // case and one pixel further for each one after it, not twice to the same offset.
        fServer->MoveTo(placed.geometry.x + 60 + n, placed.geometry.y + 50);
        CursorImage cursor;
        for (Microseconds until = Now() + 5000000; Now() < until; velmoor::test::Pause(10000)) {
            // A window manager's own themed arrow may show first: wait for the theme's I-beam.
            cursor = fServer->Cursor();
            // The size is compared first, so the middle pixel is read only when the index fits the
            // image. For 24 it is 12 * 24 + 12 = 300 of 576 pixels.
            if (cursor.width == c.width && cursor.height == c.width &&
                cursor.pixels[size_t(c.width / 2) * size_t(c.width) + size_t(c.width / 2)] ==
                    c.pixel)
                break;
        }
        ASSERT_EQ(cursor.width, c.width);
        ASSERT_EQ(cursor.height, c.width);
        EXPECT_EQ(cursor.pixels[size_t(c.width / 2) * size_t(c.width) + size_t(c.width / 2)],
                  c.pixel);
        // The hot spot lies in the middle and has to grow with the image: 12 at 24 pixels, 24 at
        // 48.
        EXPECT_EQ(cursor.xhot, c.width / 2);
        EXPECT_EQ(cursor.yhot, c.width / 2);
        program->Send("quit");
        EXPECT_TRUE(program->WaitForExit());
    }
}

TEST_P(DisplayTest, InvalidateLeadsToOneDraw)
{
    auto program = Start({"--title", "Drawing"});
    Placed placed = WaitShown(*program, "Drawing");
    ASSERT_NE(placed.window, 0u);
    // The draws so far are counted instead of taking them to be one, so an earlier redraw does not
    // upset the result.
    size_t before = program->CountLines("drawn");
    program->Send("invalidate");
    ASSERT_TRUE(program->WaitForLine("drawn " + std::to_string(before + 1)));
    // A command sent now is handled after any update still queued.
    program->Send("frame");
    ASSERT_TRUE(program->WaitForLine("frame"));
    EXPECT_EQ(program->CountLines("drawn"), before + 1) << "three invalidations, one Draw";
}

TEST_P(DisplayTest, ScreenGetBitmapReturnsThePixelsTheWindowDrew)
{
    auto program = Start({"--title", "Captured", "--frame", "300,200,499,349"});
    Placed placed = WaitShown(*program, "Captured");
    ASSERT_NE(placed.window, 0u);
    int32_t x = placed.geometry.x;
    int32_t y = placed.geometry.y;
    std::ostringstream command;
    // Three points: in the black mark, in the middle of the 200 x 150 view, and one pixel to the
    // left of the window.
    command << "capture " << x + 3 << " " << y + 3 << " " << x + 100 << " " << y + 75 << " "
            << x - 1 << " " << y + 75;
    program->Send(command.str());
    std::string line;
    ASSERT_TRUE(program->WaitForLine("captured", &line));
    EXPECT_EQ(line, "captured " + std::to_string(fServer->Width()) + " " +
                        std::to_string(fServer->Height()));
    ASSERT_TRUE(program->WaitForLine("pixel", &line));
    EXPECT_EQ(line, "pixel " + std::to_string(x + 3) + " " + std::to_string(y + 3) + " 0 0 0");
    ASSERT_TRUE(program->WaitForLine("pixel", &line));
    EXPECT_EQ(line,
              "pixel " + std::to_string(x + 100) + " " + std::to_string(y + 75) + " 40 120 200");
    // Outside the window the copy holds what the server shows there.
    ASSERT_TRUE(program->WaitForLine("pixel", &line));
    // What lies beside the window may be the bare root or a window manager's border, so the
    // expected color is read from the server and not written down here.
    Rgb outside = velmoor::test::ToRgb(fServer->Capture(x - 1, y + 75, 1, 1).At(0, 0));
    EXPECT_EQ(line, "pixel " + std::to_string(x - 1) + " " + std::to_string(y + 75) + " " +
                        std::to_string(outside.red) + " " + std::to_string(outside.green) + " " +
                        std::to_string(outside.blue));
}

TEST_P(DisplayTest, OneBitCursorIsSetAndDrawnIntoScreenCopies)
{
    auto program = Start({"--title", "Cursor", "--frame", "100,100,299,199", "--cursor"});
    Placed placed = WaitShown(*program, "Cursor");
    ASSERT_NE(placed.window, 0u);
    // The middle of the 200 x 100 window, so that the 16 x 16 image lies wholly over the plain
    // color.
    int32_t px = placed.geometry.x + 100;
    int32_t py = placed.geometry.y + 50;
    fServer->MoveTo(px, py);
    CursorImage cursor;
    Microseconds deadline = Now() + 5000000;
    do {
        cursor = fServer->Cursor();
        // The probe's cursor data give the hot spot as row 3, column 5, so x must be 5 and y 3.
        // Together with the width this tells the probe's cursor from one shown earlier.
        if (cursor.width == 16 && cursor.xhot == 5 && cursor.yhot == 3)
            break;
        velmoor::test::Pause(10000);
    } while (Now() < deadline);
    ASSERT_EQ(cursor.width, 16);
    ASSERT_EQ(cursor.height, 16);
    EXPECT_EQ(cursor.xhot, 5);
    EXPECT_EQ(cursor.yhot, 3);
    // The image is stored row by row, 16 pixels to a row, so 3, 3 is index 3 * 16 + 3 = 51.
    auto at = [&](int x, int y) { return cursor.pixels[size_t(y * 16 + x)]; };
    EXPECT_EQ(at(0, 0), 0xff000000u) << "image and mask: black";
    EXPECT_EQ(at(7, 7), 0xff000000u);
    EXPECT_EQ(at(3, 3), 0xffffffffu) << "mask only: white";
    // Column 8 is the first one past the 8 x 8 square. Only alpha is compared, since the color of
    // a transparent pixel does not matter.
    EXPECT_EQ(at(8, 0) >> 24, 0u) << "no mask: transparent";
    EXPECT_EQ(at(12, 12) >> 24, 0u);

    // A copy with the cursor shows it where the pointer is; one without does not.
    std::ostringstream points;
    // The image's corner is the pointer's place less the hot spot. That pixel belongs to the black
    // ring, and the one 3 further right and down to the white inside.
    int32_t left = px - 5, top = py - 3;
    points << left << " " << top << " " << left + 3 << " " << top + 3;
    program->Send("capture cursor " + points.str());
    std::string line;
    ASSERT_TRUE(program->WaitForLine("captured"));
    ASSERT_TRUE(program->WaitForLine("pixel", &line));
    EXPECT_EQ(line, "pixel " + std::to_string(left) + " " + std::to_string(top) + " 0 0 0");
    ASSERT_TRUE(program->WaitForLine("pixel", &line));
    EXPECT_EQ(line,
              "pixel " + std::to_string(left + 3) + " " + std::to_string(top + 3) + " 255 255 255");
    program->Send("capture " + points.str());
    ASSERT_TRUE(program->WaitForLine("captured"));
    ASSERT_TRUE(program->WaitForLine("pixel", &line));
    // The point that was black with the cursor now shows the view beneath it.
    EXPECT_EQ(line, "pixel " + std::to_string(left) + " " + std::to_string(top) + " 40 120 200");

    // Away from the view the pointer has another shape.
    fServer->MoveTo(700, 600);
    deadline = Now() + 5000000;
    do {
        // The wait is the other way round here: it ends as soon as the probe's shape is no longer
        // shown.
        cursor = fServer->Cursor();
        if (!(cursor.width == 16 && cursor.xhot == 5 && cursor.yhot == 3))
            break;
        velmoor::test::Pause(10000);
    } while (Now() < deadline);
    EXPECT_FALSE(cursor.width == 16 && cursor.xhot == 5 && cursor.yhot == 3);
}

TEST_P(DisplayTest, KillingTheServerEndsTheProgramPromptly)
{
    auto program = Start({"--title", "Orphan"});
    Placed placed = WaitShown(*program, "Orphan");
    ASSERT_NE(placed.window, 0u);
    Microseconds killed = Now();
    // The server stops running here, so if the test fails TearDown leaves out its report.
    fServer->KillServer();
    int status = -1;
    ASSERT_TRUE(program->WaitForExit(&status, 8000000)) << "still running after the server went";
    EXPECT_LT(Now() - killed, 8000000);
    // The exit status itself is left open; what counts is that the program ended by itself and not
    // by a signal.
    EXPECT_TRUE(WIFEXITED(status)) << "ended, not killed by a signal: " << status;
}

TEST_P(DisplayTest, AFreshProcessAnswersTheDesktopsClickSpeedFromItsFirstCall)
{
    // Served before any probe starts, so the setting is there to be found by the first call. It is
    // in milliseconds, while get_click_speed answers in microseconds: 250 becomes 250000.
    ASSERT_TRUE(fServer->ServeSettings({{"Net/DoubleClickTime", 250}}));
    for (int run = 0; run < 5; run++) {
        SCOPED_TRACE(run);
        // The probe handles this option while it reads its arguments, before it makes its
        // BApplication. The answer therefore cannot depend on a running application.
        auto program = Start({"--click-speed-first", "--title", "First" + std::to_string(run)});
        std::string line;
        ASSERT_TRUE(program->WaitForLine("firstclickspeed", &line));
        EXPECT_EQ(line, "firstclickspeed 250000");
    }
}

TEST_P(DisplayTest, DoubleClickIntervalFollowsTheDesktopSettings)
{
    auto program = Start({"--title", "Settings"});
    Placed placed = WaitShown(*program, "Settings");
    ASSERT_NE(placed.window, 0u);
    std::string line;
    program->Send("clickspeed");
    ASSERT_TRUE(program->WaitForLine("clickspeed", &line));
    EXPECT_EQ(line, "clickspeed 400000") << "the default without a settings manager";

    // Asks again until the answer is the expected one, since a change of the settings reaches the
    // running program in its own time. An answer with the old value only leads to the next
    // question.
    auto waitForSpeed = [&](const std::string& expected) {
        Microseconds deadline = Now() + 5000000;
        while (Now() < deadline) {
            program->Send("clickspeed");
            if (program->WaitForLine("clickspeed", &line) && line == expected)
                return true;
            velmoor::test::Pause(20000);
        }
        return false;
    };
    // 120 milliseconds, so the pause of 300 between the clicks below is too long for a double
    // click.
    ASSERT_TRUE(fServer->ServeSettings({{"Net/DoubleClickTime", 120}}));
    EXPECT_TRUE(waitForSpeed("clickspeed 120000"));
    int32_t x = placed.geometry.x + 50;
    int32_t y = placed.geometry.y + 50;
    fServer->Click(x, y);
    velmoor::test::Pause(300000); // longer than the interval: two single clicks
    fServer->Click(x, y);
    ASSERT_TRUE(program->WaitForLine("down", &line));
    EXPECT_EQ(line, "down 50 50 buttons 1 clicks 1");
    ASSERT_TRUE(program->WaitForLine("down", &line));
    EXPECT_EQ(line, "down 50 50 buttons 1 clicks 1");

    ASSERT_TRUE(fServer->ServeSettings({{"Net/DoubleClickTime", 2000}}));
    EXPECT_TRUE(waitForSpeed("clickspeed 2000000"));
    // Elsewhere, so that the last click does not count; then again inside the interval.
    fServer->Click(x + 20, y);
    // The same pause as before, now well inside the interval of 2000 milliseconds, so the second
    // press counts 2.
    velmoor::test::Pause(300000);
    fServer->Click(x + 20, y);
    ASSERT_TRUE(program->WaitForLine("down", &line));
    EXPECT_EQ(line, "down 70 50 buttons 1 clicks 1");
    ASSERT_TRUE(program->WaitForLine("down", &line));
    EXPECT_EQ(line, "down 70 50 buttons 1 clicks 2");
}

TEST(DisplayHintsTest, LooksFeelsAndFlagsBecomeWindowManagerHints)
{
    DisplayServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    auto atoms = [&](xcb_window_t window, const char* name) {
        std::vector<std::string> names;
        for (uint32_t atom : server.Property32(window, name))
            names.push_back(server.AtomName(atom));
        return names;
    };
    auto has = [](const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    struct Case
    {
        const char* title;
        std::vector<std::string> arguments;
        // Looks at the window's properties while its program is still running. It refers to the
        // server and the helpers above, which outlive the table.
        std::function<void(xcb_window_t)> check;
    };
    const Case cases[] = {
        {"Titled",
         {},
         [&](xcb_window_t w) {
             EXPECT_EQ(atoms(w, "_NET_WM_WINDOW_TYPE"),
                       std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
             EXPECT_TRUE(has(atoms(w, "WM_PROTOCOLS"), "WM_DELETE_WINDOW"));
             // Two strings, each closed by a null: 14 + 14 = 28 bytes. The length has to be given,
             // because the string would otherwise end at the first null.
             EXPECT_EQ(server.PropertyBytes(w, "WM_CLASS"),
                       std::string("display_probe\0Display_probe\0", 28));
             // These size hints are 18 words. The flags come first, the least width and height are
             // words 5 and 6, the greatest are 7 and 8, and the gravity is the last, word 17.
             std::vector<uint32_t> hints = server.Property32(w, "WM_NORMAL_HINTS");
             ASSERT_EQ(hints.size(), 18u);
             EXPECT_TRUE(hints[0] & 1) << "USPosition";
             EXPECT_EQ(hints[17], 10u) << "static gravity";
             EXPECT_LT(hints[5], hints[7]) << "resizable: min width below max width";
         }},
        {"Fixed",
         {"--flags", "2", "--frame", "10,10,209,109"},
         [&](xcb_window_t w) {
             std::vector<uint32_t> hints = server.Property32(w, "WM_NORMAL_HINTS");
             ASSERT_EQ(hints.size(), 18u);
             // Least and greatest size are equal, which is how X is told that a window cannot be
             // resized. From 10 to 209 is 200 pixels, from 10 to 109 is 100.
             EXPECT_EQ(hints[5], 200u);
             EXPECT_EQ(hints[7], 200u);
             EXPECT_EQ(hints[6], 100u);
             EXPECT_EQ(hints[8], 100u);
         }},
        {"Floating",
         {"--look", "7"},
         [&](xcb_window_t w) {
             EXPECT_EQ(atoms(w, "_NET_WM_WINDOW_TYPE"),
                       std::vector<std::string>{"_NET_WM_WINDOW_TYPE_UTILITY"});
         }},
        {"Above all",
         {"--look", "19", "--feel", "6"},
         [&](xcb_window_t w) {
             std::vector<std::string> state = atoms(w, "_NET_WM_STATE");
             EXPECT_TRUE(has(state, "_NET_WM_STATE_ABOVE"));
             EXPECT_TRUE(has(state, "_NET_WM_STATE_STICKY"));
             std::vector<uint32_t> motif = server.Property32(w, "_MOTIF_WM_HINTS");
             ASSERT_EQ(motif.size(), 5u);
             // The flag says that the decorations word counts. Without it the 0 there would mean
             // nothing, and a window manager would be free to decorate.
             EXPECT_TRUE(motif[0] & 2) << "decorations given";
             EXPECT_EQ(motif[2], 0u) << "no decorations";
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {VELMOOR_DISPLAY_PROBE, "--title", c.title};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        TestProgram program(server, argv);
        ASSERT_TRUE(program.WaitForLine("drawn 1")) << c.title;
        xcb_window_t window = server.WaitForWindow(c.title);
        ASSERT_NE(window, 0u) << c.title;
        std::vector<uint32_t> pid = server.Property32(window, "_NET_WM_PID");
        ASSERT_EQ(pid.size(), 1u);
        // Shows too that the window found by its title belongs to the program just started.
        EXPECT_EQ(pid[0], uint32_t(program.Pid()));
        SCOPED_TRACE(c.title);
        // A failed ASSERT in a check returns only from the lambda, so the program is still told to
        // quit afterwards.
        c.check(window);
        program.Send("quit");
        EXPECT_TRUE(program.WaitForExit());
    }
}

TEST(DisplayHintsTest, BackgroundApplicationsStayOffTheTaskBarAndShowTheirIcon)
{
    DisplayServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    // At device scale 2 the icon comes at twice the sizes too.
    const struct
    {
        bool background;
        const char* scale;
        // Sizes in device pixels. At scale 2 the doubled 16, 32 and 48 are 32, 64 and 96; since 32
        // is there already, the list has five entries and not six.
        std::vector<uint32_t> sizes;
    } runs[] = {{false, "1", {}}, {true, "1", {16, 32, 48}}, {true, "2", {16, 32, 48, 64, 96}}};
    for (const auto& run : runs) {
        bool background = run.background;
        std::string title = std::string(background ? "Background" : "Foreground") + run.scale;
        TestProgram program(
            server,
            {background ? VELMOOR_BACKGROUND_PROBE : VELMOOR_DISPLAY_PROBE, "--title", title},
            {{"VELMOOR_SCALE", run.scale}});
        ASSERT_TRUE(program.WaitForLine("drawn 1"));
        xcb_window_t window = server.WaitForWindow(title);
        ASSERT_NE(window, 0u);
        std::vector<std::string> state;
        for (uint32_t atom : server.Property32(window, "_NET_WM_STATE"))
            state.push_back(server.AtomName(atom));
        // Compared with background both ways: the state must be there for the one program and
        // missing for the other.
        bool skipped =
            std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR") != state.end();
        EXPECT_EQ(skipped, background) << title;
        if (background) {
            // The icon follows the first picture on the screen.
            std::vector<uint32_t> icon;
            auto deadline = std::chrono::steady_clock::now() +
                            std::chrono::microseconds(velmoor::test::kDefaultTimeout);
            // The condition reads the property into icon each time, so the value that ends the
            // loop is the one examined below.
            while ((icon = server.Property32(window, "_NET_WM_ICON")).empty() &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::vector<uint32_t> sizes;
            size_t opaque = 0;
            // The property is a row of images, each a width, a height and then its pixels. The 16
            // x 16 one takes 2 + 256 = 258 words, so the next begins at word 258.
            for (size_t i = 0; i + 2 <= icon.size();) {
                uint32_t width = icon[i], height = icon[i + 1];
                sizes.push_back(width);
                ASSERT_EQ(width, height);
                // Stops the test before pixels are read past the end, should the sides promise
                // more than the property holds.
                ASSERT_LE(i + 2 + size_t(width) * height, icon.size());
                // Counts the fully opaque pixels over all sizes together, so that an icon which is
                // there but empty fails.
                for (size_t p = 0; p < size_t(width) * height; p++)
                    opaque += (icon[i + 2 + p] >> 24) == 255 ? 1 : 0;
                i += 2 + size_t(width) * height;
            }
            EXPECT_EQ(sizes, run.sizes);
            EXPECT_GT(opaque, 100u) << "the icon draws something";
        } else {
            EXPECT_TRUE(server.Property32(window, "_NET_WM_ICON").empty())
                << "a program without an icon gets none";
        }
        program.Send("quit");
        EXPECT_TRUE(program.WaitForExit());
    }
}

TEST(DisplaySharedMemoryTest, WindowsDrawWithoutSharedMemory)
{
    DisplayServer::Options options;
    options.sharedMemory = false;
    DisplayServer server(options);
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    // 500 x 400 pixels: more than one request may carry, so the picture goes in bands.
    TestProgram program(server,
                        {VELMOOR_DISPLAY_PROBE, "--title", "Plain", "--frame", "50,50,549,449"});
    ASSERT_TRUE(program.WaitForLine("drawn 1"));
    ASSERT_NE(server.WaitForWindow("Plain"), 0u);
    EXPECT_TRUE(server.WaitForPixel(50, 50, [](Rgb c) { return c == kBlack; }));
    // Rows from below the black mark to the last one, so that a missing or misplaced band shows.
    // At 4 bytes a pixel the picture is 500 x 400 x 4 = 800000 bytes.
    for (int32_t y : {60, 200, 300, 449})
        EXPECT_TRUE(server.WaitForPixel(300, y, [](Rgb c) { return c == kProbeColor; })) << y;
    EXPECT_TRUE(server.WaitForPixel(549, 449, [](Rgb c) { return c == kProbeColor; }));
}

// A server that has the extension but cannot see the program's segment (the program lives in
// an IPC namespace of its own) refuses the attach; the pictures then go through the socket,
// the first one and those after it.
TEST(DisplaySharedMemoryTest, WindowsDrawWhenTheServerCannotSeeTheirSegment)
{
    // A new IPC namespace needs rights that some machines do not give, so it is tried with a
    // command that does nothing. Where it is refused, the test is skipped and does not fail.
    if (std::system("unshare --ipc true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unshare --ipc is not allowed here";
    DisplayServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    TestProgram program(server, {"/usr/bin/unshare", "--ipc", VELMOOR_DISPLAY_PROBE, "--title",
                                 "Unseen", "--frame", "50,50,549,449"});
    ASSERT_TRUE(program.WaitForLine("drawn 1")) << "the probe runs";
    ASSERT_NE(server.WaitForWindow("Unseen"), 0u);
    // Looks at the black corner, rows down the middle and the last pixel, so the picture must be
    // there in full. It is used for the first picture and again for a later one.
    auto painted = [&server] {
        bool corner = server.WaitForPixel(50, 50, [](Rgb c) { return c == kBlack; });
        for (int32_t y : {60, 200, 449}) {
            if (!server.WaitForPixel(300, y, [](Rgb c) { return c == kProbeColor; }))
                return false;
        }
        return corner && server.WaitForPixel(549, 449, [](Rgb c) { return c == kProbeColor; });
    };
    EXPECT_TRUE(painted()) << "the first picture";
    program.Send("hide");
    // The old picture has to leave the screen first, or its pixels would pass for the second one.
    EXPECT_TRUE(server.WaitForPixel(300, 200, [](Rgb c) { return c != kProbeColor; }));
    program.Send("show");
    // Asks for another Draw outright, so that a second picture is made even if showing the window
    // again did not need one.
    program.Send("invalidate");
    ASSERT_TRUE(program.WaitForLine("drawn 2"));
    EXPECT_TRUE(painted()) << "a picture after it";
    program.Send("quit");
    EXPECT_TRUE(program.WaitForExit());
}

// Under a window manager: the looks become decorations or none.
TEST(DisplayWindowManagerTest, BorderlessLookHasNoDecorationsAndTitledHasThem)
{
    DisplayServer::Options options;
    options.windowManager = true;
    DisplayServer server(options);
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    struct Case
    {
        const char* look;
        bool decorated;
    };
    for (const Case& c : {Case{"19", false}, Case{"1", true}}) {
        std::string title = std::string("Look ") + c.look;
        TestProgram program(server, {VELMOOR_DISPLAY_PROBE, "--title", title, "--look", c.look,
                                     "--frame", "300,300,399,399"});
        ASSERT_TRUE(program.WaitForLine("drawn 1"));
        xcb_window_t window = server.WaitForWindow(title);
        ASSERT_NE(window, 0u);
        // The content must be at 300, 300 in both cases; any decoration lies around it.
        EXPECT_TRUE(server.WaitForGeometry(window, [](const WindowGeometry& g) {
            return g.x == 300 && g.y == 300 && g.width == 100;
        }));
        // The outermost window the window manager put around the client.
        xcb_connection_t* connection = server.Connection();
        xcb_window_t outer = window;
        // Climbs from the window to the ancestor that sits directly on the root. A window manager
        // that decorates puts the client into a frame of its own. If it did not, the loop ends at
        // once and outer is the window itself.
        for (;;) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, outer), nullptr);
            ASSERT_NE(tree, nullptr);
            xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == server.Root())
                break;
            outer = parent;
        }
        WindowGeometry frame = server.Geometry(outer);
        if (c.decorated) {
            // The content is 100 high, so whatever is above that belongs to the decoration.
            EXPECT_GT(frame.height, 100) << "a title bar";
        } else {
            EXPECT_EQ(frame.width, 100);
            EXPECT_EQ(frame.height, 100);
        }
        program.Send("quit");
        EXPECT_TRUE(program.WaitForExit());
    }
}

// The probe's window at device scale 2, set each way a desktop sets it: the window is twice its
// size and place in device pixels, its 8-bit picture is exact 2 x 2 blocks of the colors it has
// at scale 1, its text is the text drawn directly at twice the size (not the 1x text blown up),
// and the pointer comes to the program in logical units.
TEST_P(DisplayTest, AtScaleTwoTheWindowIsTwiceAsLargeWithCrispPicturesAndSharpText)
{
    // The same values as the probe's constants of these names. They must be changed together, or
    // the blocks would be looked for in the wrong place.
    constexpr int32_t kPictureLeft = 20, kPictureTop = 20, kPictureWidth = 6, kPictureHeight = 4;
    auto plain = Start({"--title", "Plain", "--picture", "--frame", "100,100,299,199"});
    ASSERT_TRUE(plain->WaitForLine("drawn 1")) << Describe(*plain);
    xcb_window_t plainWindow = fServer->WaitForWindow("Plain");
    ASSERT_NE(plainWindow, 0u);
    WindowGeometry g1 = fServer->Geometry(plainWindow);
    // The view's white shows once its first picture is on the screen, the 8-bit one with it.
    ASSERT_TRUE(fServer->WaitForPixel(g1.x + 100, g1.y + 20, [](Rgb c) {
        return c == Rgb{255, 255, 255};
    }));
    velmoor::test::Image picture =
        fServer->Capture(g1.x + kPictureLeft, g1.y + kPictureTop, kPictureWidth, kPictureHeight);
    // Every pixel of the picture another color, so that a block off by one shows.
    std::vector<uint32_t> colors;
    // The top byte is cut off, because only the color counts in the comparisons here and below.
    for (uint32_t p : picture.pixels)
        colors.push_back(p & 0xffffff);
    std::sort(colors.begin(), colors.end());
    // After sorting, equal colors would be neighbors, and unique would then return a place before
    // the end.
    ASSERT_EQ(std::unique(colors.begin(), colors.end()), colors.end());
    plain->Send("quit");
    ASSERT_TRUE(plain->WaitForExit());
    ASSERT_TRUE(fServer->WaitForWindowGone(plainWindow));

    // The process number and the parameter keep runs side by side from using each other's file.
    std::string settingsFile = ::testing::TempDir() + "velmoor-xsettingsd-" +
                               std::to_string(getpid()) + (GetParam() ? "-wm" : "") + ".conf";
    {
        std::ofstream conf(settingsFile);
        // 192 dpi is twice the usual 96 and so means scale 2. The setting counts in 1024ths, which
        // makes it 196608.
        conf << "Xft/DPI " << 192 * 1024 << "\n";
    }
    // Lives outside the loop, because the daemon has to keep running while the probe of its way
    // does.
    std::unique_ptr<TestProgram> settingsDaemon;
    struct Way
    {
        const char* name;
        std::map<std::string, std::string> environment;
        // Makes the desktop ready before the probe starts, and gives false if that did not work.
        // The ways are taken in order, and the last one relies on ending the daemon of the one
        // before.
        std::function<bool()> set;
    } ways[] = {
        {"VELMOOR_SCALE", {{"VELMOOR_SCALE", "2"}}, [] { return true; }},
        // A real settings manager, publishing only a dpi, in 1024ths.
        {"xsettingsd Xft/DPI",
         {},
         [&] {
             settingsDaemon = std::make_unique<TestProgram>(
                 *fServer, std::vector<std::string>{"xsettingsd", "-c", settingsFile});
             xcb_atom_t selection = 0;
             {
                 // The settings manager of screen 0 is the owner of this selection. The 13 is the
                 // length of its name.
                 xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                     fServer->Connection(),
                     xcb_intern_atom(fServer->Connection(), 0, 13, "_XSETTINGS_S0"), nullptr);
                 if (reply == nullptr)
                     return false;
                 selection = reply->atom;
                 std::free(reply);
             }
             Microseconds deadline = Now() + 5000000;
             while (Now() < deadline) {
                 xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                     fServer->Connection(),
                     xcb_get_selection_owner(fServer->Connection(), selection), nullptr);
                 // An owner of 0 means nobody. Once there is one, the daemon has taken up its
                 // place and a probe can find it.
                 bool owned = owner != nullptr && owner->owner != 0;
                 std::free(owner);
                 if (owned)
                     return true;
                 velmoor::test::Pause(10000);
             }
             return false;
         }},
        {"Gdk/WindowScalingFactor",
         {},
         [&] {
             // Only one client can own the selection, so the daemon has to go before the harness
             // serves settings in its place.
             settingsDaemon.reset();
             return fServer->ServeSettings({{"Gdk/WindowScalingFactor", 2}});
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(way.set());
        std::string reference = ::testing::TempDir() + "velmoor-reference-" +
                                std::to_string(getpid()) + (GetParam() ? "-wm" : "") + ".raw";
        // A run that stopped half way may have left a file, which must not be read as this probe's
        // drawing.
        std::filesystem::remove(reference);
        auto program = Start({"--title", "Scaled", "--picture", "--frame", "100,100,299,199",
                              "--reference", reference},
                             way.environment);
        // Comes before "drawn 1" because the probe writes the reference when its view is attached,
        // ahead of the first Draw.
        ASSERT_TRUE(program->WaitForLine("reference written")) << Describe(*program);
        ASSERT_TRUE(program->WaitForLine("drawn 1")) << Describe(*program);
        xcb_window_t window = fServer->WaitForWindow("Scaled");
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(fServer->WaitForGeometry(window,
                                             [](const WindowGeometry& g) {
                                                 // The frame from 100, 100 to 299, 199 is 200 x 100
                                                 // in logical units, and everything doubles: 400 x
                                                 // 200 at 200, 200.
                                                 return g.viewable && g.x == 200 && g.y == 200 &&
                                                        g.width == 400 && g.height == 200;
                                             }))
            << fServer->Geometry(window).x << ", " << fServer->Geometry(window).y << " "
            << fServer->Geometry(window).width << " x " << fServer->Geometry(window).height;
        // The pixel awaited next is the last device pixel of the picture: 2 * (20 + 6) - 1 = 51
        // across and 2 * (20 + 4) - 1 = 47 down.
        WindowGeometry g = fServer->Geometry(window);
        // The picture's last pixel, and the black mark's corner, in place.
        ASSERT_TRUE(fServer->WaitForPixel(g.x + 2 * (kPictureLeft + kPictureWidth) - 1,
                                          g.y + 2 * (kPictureTop + kPictureHeight) - 1, [&](Rgb c) {
                                              return c ==
                                                     velmoor::test::ToRgb(picture.pixels.back());
                                          }));
        velmoor::test::Image image = fServer->Capture(g.x, g.y, 400, 200);
        // The mark of 10 x 10 covers 20 x 20 device pixels, so 19, 19 is its last black one and
        // 20, 20 is already white.
        EXPECT_EQ(velmoor::test::ToRgb(image.At(19, 19)), kBlack);
        EXPECT_EQ(velmoor::test::ToRgb(image.At(20, 20)), (Rgb{255, 255, 255}));
        for (int32_t y = 0; y < kPictureHeight; y++) {
            for (int32_t x = 0; x < kPictureWidth; x++) {
                // Goes through the four device pixels of one block, i % 2 giving the column and i
                // / 2 the row. Pixel 0, 0 of the picture covers 40, 40 to 41, 41.
                for (int32_t i = 0; i < 4; i++) {
                    int32_t dx = 2 * (kPictureLeft + x) + i % 2;
                    int32_t dy = 2 * (kPictureTop + y) + i / 2;
                    EXPECT_EQ(image.At(dx, dy) & 0xffffff, picture.At(x, y) & 0xffffff)
                        << "picture pixel " << x << ", " << y << " at " << dx << ", " << dy;
                }
            }
        }

        // The text, against the probe's own drawing of it at 24 pixels into a bitmap.
        std::ifstream file(reference, std::ios::binary);
        uint32_t sides[2] = {0, 0};
        file.read(reinterpret_cast<char*>(sides), sizeof(sides));
        // Twice the view's 200 x 100. The sides are checked before they decide how much memory to
        // take and how much to read.
        ASSERT_EQ(sides[0], 400u);
        ASSERT_EQ(sides[1], 200u);
        std::vector<uint32_t> direct(static_cast<size_t>(sides[0]) * sides[1]);
        file.read(reinterpret_cast<char*>(direct.data()), std::streamsize(direct.size() * 4));
        ASSERT_TRUE(file.good());
        int32_t differing = 0, ink = 0, splitBlocks = 0;
        // Device rows 80 to 159 are the logical rows 40 to 79, around the baseline at 60 and below
        // the picture, which ends at row 47.
        for (int32_t y = 80; y < 160; y++) {
            for (int32_t x = 0; x < 400; x++) {
                uint32_t seen = image.At(x, y) & 0xffffff;
                differing += seen != (direct[size_t(y) * 400 + x] & 0xffffff) ? 1 : 0;
                ink += seen != 0xffffff ? 1 : 0;
                // Only at even places, where a 2 x 2 block begins. Text drawn small and then
                // enlarged would have one color in each block, so blocks with more than one show
                // drawing at full resolution. The neighbors stay inside the image, since the last
                // even x is 398.
                if (x % 2 == 0 && y % 2 == 0 &&
                    (image.At(x + 1, y) != image.At(x, y) || image.At(x, y + 1) != image.At(x, y) ||
                     image.At(x + 1, y + 1) != image.At(x, y)))
                    splitBlocks++;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(ink, 200) << "the text is there";
        EXPECT_GT(splitBlocks, 50) << "edges inside logical pixels";
        if (std::getenv("VELMOOR_KEEP_SCREENSHOTS") != nullptr) {
            std::string name = std::string("scale2-probe-") + way.name;
            // The names of the ways hold slashes and spaces: "xsettingsd Xft/DPI" gives
            // scale2-probe-xsettingsd-Xft-DPI.
            std::replace(name.begin(), name.end(), '/', '-');
            std::replace(name.begin(), name.end(), ' ', '-');
            std::fprintf(stderr, "screen saved to %s\n", fServer->SaveScreenshot(name).c_str());
        }

        // A press on a device pixel comes to the view as the logical point it lies in.
        fServer->Click(g.x + 2 * 50 + 1, g.y + 2 * 30);
        std::string line;
        ASSERT_TRUE(program->WaitForLine("down", &line)) << Describe(*program);
        // The press was at device offset 101, 60. Half of 101 is 50.5, which lies in logical pixel
        // 50, and half of 60 is 30.
        EXPECT_EQ(line, "down 50 30 buttons 1 clicks 1");
        program->Send("frame");
        ASSERT_TRUE(program->WaitForLine("frame", &line));
        EXPECT_EQ(line, "frame 100 100 299 199");
        // A move in logical units lands at twice the place.
        program->Send("move 150 120");
        EXPECT_TRUE(fServer->WaitForGeometry(
            window, [](const WindowGeometry& moved) { return moved.x == 300 && moved.y == 240; }));
        program->Send("quit");
        EXPECT_TRUE(program->WaitForExit());
        // The next way opens a window with the same title, and WaitForWindow could find this one
        // instead.
        EXPECT_TRUE(fServer->WaitForWindowGone(window));
        std::filesystem::remove(reference);
    }
    std::filesystem::remove(settingsFile);
}

} // namespace
