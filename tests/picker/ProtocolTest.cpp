// The connection between a client and the real Tintbar, end to end: the recording client
// launches Tintbar through the roster on a private X server, the test works the panel with
// real clicks and keys, and checks what the client receives and what the screen shows.
#include "PickerSession.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <Messenger.h>
#include <TypeConstants.h>

#include "DisplayHarness.h"
#include "PaintWatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace picker_test;
using velmoor::test::DisplayServer;
using velmoor::test::Rgb;
using velmoor::test::WindowGeometry;

namespace {

const rgb_color kInitColor = make_color(10, 20, 30, 200);

class ProtocolTest : public PickerDisplayTest
{
protected:
    // A round trip through the panel of the connection: a color the client sends comes
    // straight back (the picker view is not told), behind everything the panel sent before.
    // Returns the index of that echo among the connection's messages.
    size_t RoundTrip(const std::string& id)
    {
        const rgb_color marker = make_color(1, 2, 3, 255);
        size_t from = fSession->Messages(id).size();
        fSession->Command("vch " + id + " 1 2 3 255");
        size_t echo = 0;
        EXPECT_TRUE(velmoor::test::WaitFor([&] {
            std::vector<Received> messages = fSession->Messages(id);
            for (size_t i = from; i < messages.size(); i++) {
                rgb_color color;
                if (FindColor(&messages[i].message, kValueField, &color) &&
                    SameColor(color, marker)) {
                    echo = i;
                    return true;
                }
            }
            return false;
        })) << "no round trip through the panel of "
            << id;
        return echo;
    }
};

// With and without a window manager.
class PlacementTest : public ProtocolTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PlacementTest, PanelTakesTitleAndPlaceFromInit)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    struct Case
    {
        const char* id;
        const char* options;
        const char* title; // empty: Select "id" color
        int32 x, y;
    } cases[] = {
        {"pointed", "point=500,300", "", 530, 300},
        {"unpointed", "", "", 100, 100},
        {"unnamed", "noname point=200,150", "Pick a color", 230, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        team_id team = fSession->Launch(c.id, c.options);
        ASSERT_GT(team, 0);
        std::string title = c.title[0] != '\0' ? c.title : Title(c.id);
        xcb_window_t window = fServer->WaitForWindow(title);
        ASSERT_NE(window, 0u) << "no window titled " << title;
        EXPECT_TRUE(fServer->WaitForGeometry(
            window,
            [&](const WindowGeometry& g) { return g.viewable && g.x == c.x && g.y == c.y; }))
            << "at " << fServer->Geometry(window).x << ", " << fServer->Geometry(window).y;
        WindowGeometry geometry = fServer->Geometry(window);
        EXPECT_EQ(geometry.width, fLayout.width);
        EXPECT_EQ(geometry.height, fLayout.height);
        fSession->Command("send " + std::string(c.id) + " clse");
        EXPECT_TRUE(ClientSession::WaitForTeamGone(team));
    }
}

// A panel opened near a monitor's right or bottom edge moves left or up just enough to fit on
// the monitor that holds its invoke point; the screen is 1280 x 800.
TEST_P(PlacementTest, PanelStaysOnTheMonitorOfItsInvokePoint)
{
    const int32 w = fLayout.width, h = fLayout.height;
    ASSERT_LT(w, 600);
    ASSERT_LT(h, 600);
    struct Case
    {
        const char* id;
        const char* point;
        int32 x, y;
    };
    struct Layout
    {
        const char* monitors; // empty: what the server reports, the whole screen
        std::vector<Case> cases;
    } layouts[] = {
        {"",
         {{"inside", "point=200,100", 230, 100},
          {"right", "point=1080,300", 1280 - w, 300},
          {"corner", "point=1250,780", 1280 - w, 800 - h},
          {"bottom", "point=100,700", 130, 800 - h}}},
        // Two monitors side by side, and a lower one on the left that ends higher up.
        {"640x800+0+0,640x600+640+0",
         {{"leftedge", "point=500,100", 640 - w, 100},
          {"rightmonitor", "point=700,100", 730, 100},
          {"rightbottom", "point=700,590", 730, 600 - h},
          {"leftbottom", "point=100,700", 130, 800 - h},
          {"past", "point=1270,100", 1280 - w, 100}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.monitors);
        std::map<std::string, std::string> environment;
        if (layout.monitors[0] != '\0')
            environment["VELMOOR_MONITORS"] = layout.monitors;
        fSession.reset();
        fServer.reset();
        ASSERT_NO_FATAL_FAILURE(Start(GetParam(), environment));
        for (const Case& c : layout.cases) {
            SCOPED_TRACE(c.id);
            team_id team = fSession->Launch(c.id, c.point);
            ASSERT_GT(team, 0);
            xcb_window_t window = fServer->WaitForWindow(Title(c.id));
            ASSERT_NE(window, 0u);
            EXPECT_TRUE(fServer->WaitForGeometry(
                window,
                [&](const WindowGeometry& g) { return g.viewable && g.x == c.x && g.y == c.y; }))
                << "at " << fServer->Geometry(window).x << ", " << fServer->Geometry(window).y;
            // The client can close the panel once the panel has told it where it is.
            EXPECT_TRUE(fSession->WaitForCount(c.id, 1));
            fSession->Command("send " + std::string(c.id) + " clse");
            EXPECT_TRUE(ClientSession::WaitForTeamGone(team));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, PlacementTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Openbox" : "Bare";
                         });

TEST_F(ProtocolTest, OpenComesFirstThenTheInitialColorTwice)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    velmoor::bench::PaintWatch watch(fServer->Display().c_str());
    ASSERT_TRUE(watch.IsValid());
    Panel panel = Open("first", "point=500,300 color=10,20,30,200");
    velmoor::bench::PaintTimes shown = watch.WaitForPaint(Title("first"), 5000000);
    ASSERT_GT(shown.mapped, 0);

    std::vector<Received> messages = fSession->Messages("first");
    ASSERT_EQ(messages.size(), 3u) << Describe(messages);

    // 'open', with the panel's address, before the panel was on the screen.
    const BMessage& open = messages[0].message;
    EXPECT_EQ(open.what, kOpenConnection) << Describe(messages);
    BMessenger server;
    ASSERT_EQ(open.FindMessenger(kServerAddressField, &server), B_OK);
    EXPECT_EQ(server.Team(), panel.team);
    EXPECT_EQ(open.GetInt32(kProvidedValuesField, 0), static_cast<int32>(B_RGB_COLOR_TYPE));
    EXPECT_LT(messages[0].time, shown.mapped) << "'open' came after the panel was mapped";

    // The client's own message back, every field kept and marked as the initial one.
    const BMessage& echo = messages[1].message;
    EXPECT_EQ(echo.what, B_VALUE_CHANGED);
    EXPECT_FALSE(echo.WasDropped());
    EXPECT_TRUE(echo.GetBool(kInitialValueField, false));
    EXPECT_STREQ(echo.GetString(kTargetNameField, ""), "first");
    BPoint point;
    EXPECT_EQ(echo.FindPoint(kInvokePointField, &point), B_OK);
    EXPECT_EQ(point, BPoint(500, 300));
    rgb_color color;
    ASSERT_TRUE(FindColor(&echo, kValueField, &color));
    EXPECT_TRUE(SameColor(color, kInitColor));
    EXPECT_TRUE(echo.HasData(kWhenField, B_INT64_TYPE));
    EXPECT_EQ(echo.GetInt32(kRequestedValuesField, 0), static_cast<int32>(B_RGB_COLOR_TYPE));
    EXPECT_TRUE(echo.HasData(kClientAddressField, B_MESSENGER_TYPE));

    // Then the control's view of it: opaque.
    const BMessage& control = messages[2].message;
    EXPECT_EQ(control.what, B_VALUE_CHANGED);
    ASSERT_TRUE(FindColor(&control, kValueField, &color));
    EXPECT_TRUE(SameColor(color, make_color(10, 20, 30, 255)));
    EXPECT_TRUE(control.HasData(kWhenField, B_INT64_TYPE));
    EXPECT_FALSE(control.HasData(kInitialValueField, B_BOOL_TYPE));
    EXPECT_EQ(control.CountNames(B_ANY_TYPE), 2);

    EXPECT_TRUE(PreviewShows(panel, kInitColor));
}

TEST_F(ProtocolTest, InitWithoutColorLeavesTheDefaultRedAndSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    Panel panel = Open("plain", "nocolor", false);
    ASSERT_TRUE(fSession->WaitForCode("plain", kOpenConnection));
    EXPECT_TRUE(PreviewShows(panel, make_color(255, 0, 0)));
    // Cancel without a first color sends only B_CANCEL.
    fServer->Click(panel.X(Center(fLayout.cancel).x), panel.Y(Center(fLayout.cancel).y));
    ASSERT_TRUE(fSession->WaitForCode("plain", kServerQuitting));
    EXPECT_EQ(Codes(fSession->Messages("plain")),
              (std::vector<uint32>{kOpenConnection, B_CANCEL, kServerQuitting}))
        << Describe(fSession->Messages("plain"));
    EXPECT_TRUE(ClientSession::WaitForTeamGone(panel.team));
}

// Return in a field of the panel applies the field, then presses OK: the client hears the
// field's color first, then that it is applied, and the panel goes.
TEST_F(ProtocolTest, ReturnInAFieldAppliesItThenPressesOk)
{
    for (bool windowManager : {true, false}) {
        SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
        fSession.reset();
        fServer.reset();
        ASSERT_NO_FATAL_FAILURE(Start(windowManager));
        Panel panel = Open("field", "point=300,200 color=10,20,30,200");
        size_t before = fSession->Messages("field").size();
        // Red 10 becomes 100, and Return at once.
        TypeIntoRedField(panel, "0");
        fServer->TypeKey("Return");
        ASSERT_TRUE(fSession->WaitForCode("field", kServerQuitting))
            << Describe(fSession->Messages("field"));
        EXPECT_TRUE(ClientSession::WaitForTeamGone(panel.team));
        std::vector<Received> messages = fSession->Messages("field");
        ASSERT_EQ(Codes(messages, before),
                  (std::vector<uint32>{B_VALUE_CHANGED, kApplyValue, kServerQuitting}))
            << Describe(messages);
        rgb_color color;
        ASSERT_TRUE(FindColor(&messages[before].message, kValueField, &color));
        EXPECT_TRUE(SameColor(color, make_color(100, 20, 30, 255)));
    }
}

TEST_F(ProtocolTest, ColorControlChangeReachesTheClientOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    Panel panel = Open("change", "point=300,200 color=10,20,30,200");
    size_t before = fSession->Messages("change").size();

    // Red 10 becomes 100: one change of the control.
    TypeIntoRedField(panel, "0");
    ASSERT_TRUE(fSession->WaitForCount("change", before + 1));
    ASSERT_TRUE(PreviewShows(panel, make_color(100, 20, 30)));
    std::vector<Received> messages = fSession->Messages("change");
    ASSERT_EQ(messages.size(), before + 1) << Describe(messages);
    const BMessage& change = messages.back().message;
    EXPECT_EQ(change.what, B_VALUE_CHANGED);
    EXPECT_FALSE(change.WasDropped());
    rgb_color color;
    ASSERT_TRUE(FindColor(&change, kValueField, &color)) << Describe(change);
    EXPECT_TRUE(SameColor(color, make_color(100, 20, 30, 255))) << Describe(change);
    EXPECT_TRUE(change.HasData(kWhenField, B_INT64_TYPE));

    // A press on the green ramp: whatever the control reports is what the preview shows.
    PressRamp(panel, 2, 0.25f);
    ASSERT_TRUE(fSession->WaitForCount("change", before + 2));
    fServer->Sync();
    // Every report of the press is in before the round trip's echo.
    size_t echo = RoundTrip("change");
    messages = fSession->Messages("change");
    ASSERT_GT(echo, before + 1);
    messages.resize(echo);
    ASSERT_TRUE(FindColor(&messages.back().message, kValueField, &color));
    EXPECT_EQ(color.alpha, 255);
    EXPECT_NE(color.green, 20);
    EXPECT_TRUE(PreviewShows(panel, color));
}

TEST_F(ProtocolTest, ValueFromTheClientGoesStraightBack)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    Panel panel = Open("echo", "color=10,20,30,200");
    size_t before = fSession->Messages("echo").size();
    fSession->Command("vch echo 200 100 50 255");
    ASSERT_TRUE(fSession->WaitForCount("echo", before + 1));
    // Only the echo came before a second color's.
    EXPECT_EQ(RoundTrip("echo"), before + 1) << Describe(fSession->Messages("echo"));
    std::vector<Received> messages = fSession->Messages("echo");
    messages.resize(before + 1);
    rgb_color color;
    ASSERT_TRUE(FindColor(&messages.back().message, kValueField, &color));
    EXPECT_TRUE(SameColor(color, make_color(200, 100, 50, 255)));
    // The picker view is not told.
    EXPECT_TRUE(PreviewShows(panel, kInitColor));
}

// How a connection can end, and everything the client hears from then on.
TEST_F(ProtocolTest, EveryEndingSendsWhatItShouldThenQuit)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    struct Case
    {
        const char* id;
        std::function<void(ProtocolTest&, const Panel&)> end;
        std::vector<uint32> expected;
    } cases[] = {
        {"ok click",
         [](ProtocolTest& t, const Panel& p) {
             t.fServer->Click(p.X(Center(t.fLayout.ok).x), p.Y(Center(t.fLayout.ok).y));
         },
         {kApplyValue, kServerQuitting}},
        {"return",
         [](ProtocolTest& t, const Panel&) { t.fServer->TypeKey("Return"); },
         {kApplyValue, kServerQuitting}},
        {"escape",
         [](ProtocolTest& t, const Panel&) { t.fServer->TypeKey("Escape"); },
         {kServerQuitting}},
        {"close box",
         [](ProtocolTest& t, const Panel& p) { t.fServer->RequestClose(p.window); },
         {kServerQuitting}},
        {"clse",
         [](ProtocolTest& t, const Panel& p) { t.fSession->Command("send " + p.id + " clse"); },
         {kServerQuitting}},
        {"done from the client",
         [](ProtocolTest& t, const Panel& p) { t.fSession->Command("send " + p.id + " done"); },
         {kApplyValue, kServerQuitting}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string id = "end" + std::to_string(n++);
        Panel panel = Open(id, "point=400,200 color=10,20,30,200");
        ASSERT_NE(panel.window, 0u);
        ASSERT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == panel.window; }))
            << "the new panel has the focus, not " << fServer->InputFocus();
        size_t before = fSession->Messages(id).size();
        c.end(*this, panel);
        ASSERT_TRUE(fSession->WaitForCode(id, kServerQuitting)) << Describe(fSession->Messages(id));
        EXPECT_TRUE(ClientSession::WaitForTeamGone(panel.team));
        std::vector<Received> messages = fSession->Messages(id);
        EXPECT_EQ(Codes(messages, before), c.expected) << Describe(messages);
    }
}

TEST_F(ProtocolTest, CancelRestoresExactlyTheInitColorAfterChanges)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    Panel panel = Open("cancel", "point=300,200 color=10,20,30,200");
    BRect control = fLayout.colorControl;
    // Presses on the red, the green and the blue ramp.
    for (float row : {3.0f, 5.0f, 7.0f})
        fServer->Click(panel.X(control.left + 100),
                       panel.Y(control.top + control.Height() * row / 8));
    ASSERT_TRUE(fSession->WaitForCount("cancel", 6));
    fServer->Click(panel.X(Center(fLayout.cancel).x), panel.Y(Center(fLayout.cancel).y));
    ASSERT_TRUE(fSession->WaitForCode("cancel", kServerQuitting));
    EXPECT_TRUE(ClientSession::WaitForTeamGone(panel.team));

    std::vector<Received> messages = fSession->Messages("cancel");
    ASSERT_GE(messages.size(), 3u);
    size_t end = messages.size();
    EXPECT_EQ(Codes(messages, end - 3),
              (std::vector<uint32>{B_VALUE_CHANGED, B_CANCEL, kServerQuitting}))
        << Describe(messages);
    const BMessage& restore = messages[end - 3].message;
    rgb_color color;
    ASSERT_TRUE(FindColor(&restore, kValueField, &color));
    EXPECT_TRUE(SameColor(color, kInitColor)) << Describe(restore);
    EXPECT_TRUE(restore.HasData(kWhenField, B_INT64_TYPE));
    // Before it, the changes: opaque colors that are not the first one.
    ASSERT_TRUE(FindColor(&messages[end - 4].message, kValueField, &color));
    EXPECT_EQ(color.alpha, 255);
    EXPECT_FALSE(SameColor(color, make_color(10, 20, 30, 255)));
}

TEST_F(ProtocolTest, ActivateWindowBringsThePanelForward)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    Panel panel = Open("raise", "point=300,200 color=10,20,30,200");
    ASSERT_TRUE(PreviewShows(panel, kInitColor));
    // A window of the harness over the whole panel takes the focus.
    xcb_window_t cover =
        fServer->CreateFocusWindow(panel.geometry.x - 20, panel.geometry.y - 20,
                                   panel.geometry.width + 40, panel.geometry.height + 40);
    ASSERT_NE(cover, 0u);
    BPoint center = Center(fLayout.preview);
    ASSERT_TRUE(fServer->WaitForPixel(panel.X(center.x), panel.Y(center.y), [](Rgb pixel) {
        return pixel == Rgb{255, 255, 255};
    })) << "the cover hides the panel";
    fSession->Command("send raise awin");
    EXPECT_TRUE(PreviewShows(panel, kInitColor)) << "the panel is in front again";
    EXPECT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == panel.window; }))
        << "and has the focus";
    fSession->Command("send raise clse");
    EXPECT_TRUE(ClientSession::WaitForTeamGone(panel.team));
}

TEST_F(ProtocolTest, ActivateWindowTakesTheKeyboardBackUnderAWindowManager)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    Panel panel = Open("raise", "point=300,200 color=10,20,30,200");
    ASSERT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == panel.window; }))
        << "a new panel is active";
    // Another program's window comes up and takes the keyboard.
    velmoor::test::TestProgram other(*fServer, {TINTBAR_PATH});
    xcb_window_t window = fServer->WaitForWindow("Tintbar");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == window; }));
    fSession->Command("send raise awin");
    EXPECT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == panel.window; }))
        << "focus on " << fServer->InputFocus();
    fSession->Command("send raise clse");
    EXPECT_TRUE(ClientSession::WaitForTeamGone(panel.team));
}

TEST_F(ProtocolTest, DropsOnTheBareBackgroundGoToTheClient)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    Panel panel = Open("drop", "color=10,20,30,200");
    size_t before = fSession->Messages("drop").size();
    // The panel's margin and the room beside the preview (the picker view's own background)
    // hold no part that takes text.
    BPoint spots[] = {BPoint(panel.X(2), panel.Y(2)), BPoint(panel.X(fLayout.preview.left - 2),
                                                             panel.Y(Center(fLayout.preview).y))};
    for (BPoint spot : spots) {
        fSession->Command("drop drop " + std::to_string(int(spot.x)) + " " +
                          std::to_string(int(spot.y)));
    }
    ASSERT_TRUE(fSession->WaitForCount("drop", before + 2)) << Describe(fSession->Messages("drop"));
    std::vector<Received> messages = fSession->Messages("drop");
    for (size_t i = before; i < messages.size(); i++) {
        const BMessage& dropped = messages[i].message;
        EXPECT_TRUE(dropped.WasDropped());
        EXPECT_EQ(dropped.what, B_MIME_DATA);
        const void* data;
        ssize_t size;
        ASSERT_EQ(dropped.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
        EXPECT_EQ(std::string(static_cast<const char*>(data), size), "hello");
        EXPECT_EQ(dropped.CountNames(B_ANY_TYPE), 1) << "unchanged: " << Describe(dropped);
        EXPECT_EQ(dropped.DropPoint(), spots[i - before]);
    }
    EXPECT_TRUE(PreviewShows(panel, kInitColor));
}

TEST_F(ProtocolTest, TwoLaunchesGiveTwoIndependentPanels)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    team_id teamA = fSession->Launch("a", "point=100,100 color=10,20,30,200");
    team_id teamB = fSession->Launch("b", "point=100,400 color=10,20,30,200");
    ASSERT_GT(teamA, 0);
    ASSERT_GT(teamB, 0);
    EXPECT_NE(teamA, teamB);
    ASSERT_TRUE(fSession->WaitForCount("a", 3));
    ASSERT_TRUE(fSession->WaitForCount("b", 3));
    BMessenger serverA, serverB;
    ASSERT_EQ(fSession->Messages("a")[0].message.FindMessenger(kServerAddressField, &serverA),
              B_OK);
    ASSERT_EQ(fSession->Messages("b")[0].message.FindMessenger(kServerAddressField, &serverB),
              B_OK);
    EXPECT_EQ(serverA.Team(), teamA);
    EXPECT_EQ(serverB.Team(), teamB);

    Panel a;
    a.id = "a";
    a.window = fServer->WaitForWindow(Title("a"));
    ASSERT_NE(a.window, 0u);
    ASSERT_TRUE(
        fServer->WaitForGeometry(a.window, [](const WindowGeometry& g) { return g.viewable; }));
    a.geometry = fServer->Geometry(a.window);
    ASSERT_NE(fServer->WaitForWindow(Title("b")), 0u);

    // A change in one panel reaches its own client only.
    size_t beforeB = fSession->Messages("b").size();
    PressRamp(a, 1, 0.5f);
    ASSERT_TRUE(fSession->WaitForCount("a", 4));
    fSession->Command("send a clse");
    ASSERT_TRUE(fSession->WaitForCode("a", kServerQuitting));
    EXPECT_TRUE(ClientSession::WaitForTeamGone(teamA));
    EXPECT_EQ(fSession->Messages("b").size(), beforeB) << Describe(fSession->Messages("b"));
    EXPECT_FALSE(ClientSession::WaitForTeamGone(teamB, 0)) << "the other picker runs on";
    fSession->Command("send b done");
    ASSERT_TRUE(fSession->WaitForCode("b", kServerQuitting));
    EXPECT_TRUE(ClientSession::WaitForTeamGone(teamB));
}

// Started without a message, from a shell or the desktop.
TEST_P(PlacementTest, StandaloneWindowOpensRedAtItsPlaceAndQuitsWhenClosed)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    TintbarLayout layout = MeasureStandalone();
    velmoor::test::TestProgram tintbar(*fServer, {TINTBAR_PATH});
    xcb_window_t window = fServer->WaitForWindow("Tintbar");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(fServer->WaitForGeometry(
        window, [&](const WindowGeometry& g) { return g.viewable && g.x == 100 && g.y == 100; }));
    WindowGeometry geometry = fServer->Geometry(window);
    EXPECT_EQ(geometry.width, layout.width);
    EXPECT_EQ(geometry.height, layout.height);
    BPoint center = Center(layout.preview);
    EXPECT_TRUE(fServer->WaitForPixel(geometry.x + int32(center.x), geometry.y + int32(center.y),
                                      [](Rgb pixel) {
                                          return pixel == Rgb{255, 0, 0};
                                      }));
    fServer->RequestClose(window);
    int status = -1;
    ASSERT_TRUE(tintbar.WaitForExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A window manager may hold a window of fixed size at a larger size (fluxbox maximises it):
// the window keeps that size and its view color fills what its layout does not use. The test
// plays the window manager, with no other running.
TEST_F(ProtocolTest, AWindowHeldLargerThanItsLayoutFillsTheRestWithItsViewColor)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    TintbarLayout layout = MeasureStandalone();
    velmoor::test::TestProgram tintbar(*fServer, {TINTBAR_PATH});
    xcb_window_t window = fServer->WaitForWindow("Tintbar");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(fServer->WaitForGeometry(
        window, [&](const WindowGeometry& g) { return g.viewable && g.width == layout.width; }));
    WindowGeometry before = fServer->Geometry(window);
    BPoint center = Center(layout.preview);
    ASSERT_TRUE(fServer->WaitForPixel(before.x + int32(center.x), before.y + int32(center.y),
                                      [](Rgb pixel) {
                                          return pixel == Rgb{255, 0, 0};
                                      }));
    // The window's own color, in its top left corner, outside every view of the layout.
    Rgb viewColor =
        velmoor::test::ToRgb(fServer->Capture(before.x + 1, before.y + 1, 1, 1).At(0, 0));

    const uint32_t size[] = {uint32_t(before.width + 200), uint32_t(before.height + 150)};
    xcb_configure_window(fServer->Connection(), window,
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    fServer->Sync();
    ASSERT_TRUE(fServer->WaitForGeometry(window,
                                         [&](const WindowGeometry& g) {
                                             return g.width == before.width + 200 &&
                                                    g.height == before.height + 150;
                                         }))
        << "the window went back to " << fServer->Geometry(window).width << " x "
        << fServer->Geometry(window).height;
    struct Spot
    {
        int32 x, y;
    } spots[] = {{before.width + 190, before.height + 140},
                 {before.width + 100, 5},
                 {5, before.height + 100},
                 {before.width + 199, before.height + 149}};
    for (const Spot& spot : spots) {
        SCOPED_TRACE(::testing::Message() << spot.x << ", " << spot.y);
        EXPECT_TRUE(fServer->WaitForPixel(before.x + spot.x, before.y + spot.y,
                                          [&](Rgb pixel) { return pixel == viewColor; }));
    }
    // And it stays that size: nothing of ours shrinks it back.
    EXPECT_FALSE(fServer->WaitForGeometry(
        window, [&](const WindowGeometry& g) { return g.width != before.width + 200; }, 300000));
    fServer->RequestClose(window);
    EXPECT_TRUE(tintbar.WaitForExit());
}

} // namespace
