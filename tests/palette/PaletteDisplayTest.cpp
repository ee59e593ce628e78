// The palette in a real panel on a private X server, worked with real input: the panel moves
// when dragged by the palette's background but not by a swatch, and a color dropped on a
// swatch is there when the next picker opens.
#include "PickerSession.h"

#include "ColorContainersView.h"
#include "ColorPickerPanel.h"
#include "Tintbar.h"

#include <File.h>
#include <Message.h>
#include <Window.h>

#include "DisplayHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

using namespace picker_test;
using velmoor::test::DisplayServer;
using velmoor::test::Rgb;
using velmoor::test::WindowGeometry;

namespace {

// Where swatch i of Tintbar's panel lies, in the panel's content.
std::vector<BRect> MeasureSwatches()
{
    auto* panel = new ColorPickerPanel(new Tintbar(make_color(255, 0, 0)), nullptr,
                                       static_cast<color_control_layout>(2), B_FLOATING_WINDOW_LOOK,
                                       B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    // The panel is never shown here, so its layout is forced; without that the swatches would have
    // no final frames to measure.
    panel->Layout(true);
    std::vector<BRect> swatches;
    BView* palette = panel->FindView("containers view");
    BRect frame = panel->Frame();
    // A panel without the palette view gives an empty list, which the size check in SetUp turns
    // into a failure.
    for (int32 i = 0; palette != nullptr && i < palette->CountChildren(); i++) {
        BView* swatch = palette->ChildAt(i);
        BRect rect = swatch->ConvertToScreen(swatch->Bounds());
        // Taking off the frame's corner makes the result independent of where the panel lies: with
        // the frame at 100 and a swatch at 112, the offset is 12.
        swatches.push_back(rect.OffsetByCopy(-frame.left, -frame.top));
    }
    panel->Quit();
    return swatches;
}

// Each test gets its own X server and client session; the parameter says whether a window manager
// runs there. Positions are measured on a panel built in this process and then used on panels of
// launched pickers.
class PaletteDisplayTest : public ::testing::TestWithParam<bool>
{
public:
    // The session is built on the server, so the server has to be running first. A failed ASSERT
    // here makes gtest skip the test's body, but TearDown still runs.
    void SetUp() override
    {
        fLayout = MeasurePanel();
        fSwatches = MeasureSwatches();
        // The tests index fSwatches without checking, so a wrong count has to stop them here.
        ASSERT_EQ(fSwatches.size(), static_cast<size_t>(kColorContainerCount));
        fServer =
            std::make_unique<DisplayServer>(DisplayServer::Options{.windowManager = GetParam()});
        ASSERT_TRUE(fServer->IsRunning()) << fServer->Error();
        fSession = std::make_unique<ClientSession>(*fServer);
        ASSERT_TRUE(fSession->IsReady());
    }

    void TearDown() override
    {
        // fServer is still null if SetUp failed before making it. The screenshot has to come
        // before the server is destroyed below.
        if (HasFailure() && fServer != nullptr) {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            // The name of a parameterized test holds a slash, as in
            // "PressingOnASwatchDoesNotMoveThePanel/Openbox", which would read as a folder in a
            // file name.
            std::replace(name.begin(), name.end(), '/', '_');
            fServer->SaveScreenshot(name);
        }
        // The session goes first because it was made from a reference to the server.
        fSession.reset();
        fServer.reset();
    }

    // The geometry is a snapshot from the opening. X and Y turn content positions into screen
    // positions and drop the fraction: with the window at 300, 12.5 becomes 312. After the panel
    // has moved they still point at its old place.
    struct Panel
    {
        team_id team = -1;
        xcb_window_t window = 0;
        WindowGeometry geometry;
        int32 X(float x) const { return geometry.x + static_cast<int32>(x); }
        int32 Y(float y) const { return geometry.y + static_cast<int32>(y); }
    };

    // This returns a value, so it can use EXPECT but not ASSERT: after a failure the caller still
    // gets a Panel, perhaps with window 0. The window is found by a title made from the id, so
    // panels open together need different ids.
    Panel Open(const std::string& id, const std::string& color,
               const std::string& point = "300,200")
    {
        Panel panel;
        panel.team = fSession->Launch(id, "point=" + point + " color=" + color);
        EXPECT_GT(panel.team, 0);
        panel.window = fServer->WaitForWindow("Select \"" + id + "\" color");
        EXPECT_NE(panel.window, 0u);
        fServer->WaitForGeometry(panel.window, [](const WindowGeometry& g) { return g.viewable; });
        // Read only once the window is viewable, since a window manager may place it elsewhere
        // than asked when it is mapped.
        panel.geometry = fServer->Geometry(panel.window);
        // Both reports of the initial color: the panel has handled it and shows it.
        EXPECT_TRUE(fSession->WaitForCount(id, 3)) << Describe(fSession->Messages(id));
        return panel;
    }

    // The pixel must match exactly, so the point has to lie in a flat area of color.
    bool Shows(const Panel& panel, BPoint point, Rgb color)
    {
        return fServer->WaitForPixel(panel.X(point.x), panel.Y(point.y),
                                     [&](Rgb pixel) { return pixel == color; });
    }

    TintbarLayout fLayout;
    std::vector<BRect> fSwatches;
    std::unique_ptr<DisplayServer> fServer;
    std::unique_ptr<ClientSession> fSession;
};

std::string Name(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Openbox" : "NoWindowManager";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Desktop, PaletteDisplayTest, ::testing::Values(false, true), Name);

TEST_P(PaletteDisplayTest, DraggingTheBackgroundBetweenSwatchesMovesThePanel)
{
    Panel panel = Open("Moving", "10,20,30,255");
    // The one-pixel gap between the first two columns, halfway down the first row.
    BRect first = fSwatches[0];
    // The edges of a BRect are inclusive: a swatch from 10 to 29 covers 20 pixels, the gap is at
    // 30 and the next swatch starts at 31.
    int32 x = panel.X(first.right + 1), y = panel.Y(first.top + 10);
    fServer->Drag(x, y, x + 80, y + 50, 10, 20000);
    EXPECT_TRUE(fServer->WaitForGeometry(panel.window,
                                         [&](const WindowGeometry& g) {
                                             // The target is relative to the measured start, with
                                             // one pixel of tolerance: a panel first at 300 may
                                             // end at 379 to 381.
                                             return std::abs(g.x - (panel.geometry.x + 80)) <= 1 &&
                                                    std::abs(g.y - (panel.geometry.y + 50)) <= 1;
                                         }))
        << "the panel is at " << fServer->Geometry(panel.window).x << ", "
        << fServer->Geometry(panel.window).y;
}

TEST_P(PaletteDisplayTest, PressingOnASwatchDoesNotMoveThePanel)
{
    Panel panel = Open("Still", "10,20,30,255");
    BPoint center = Center(fSwatches[4]);
    int32 x = panel.X(center.x), y = panel.Y(center.y);
    // The press starts a drag of the swatch's color; it ends on the bare desktop.
    fServer->Drag(x, y, x + 80, y + 150, 10, 20000);
    // This wait is expected to run out: the test passes only if no change of position is seen
    // until the limit.
    EXPECT_FALSE(fServer->WaitForGeometry(
        panel.window,
        [&](const WindowGeometry& g) { return g.x != panel.geometry.x || g.y != panel.geometry.y; },
        500000));
}

TEST_P(PaletteDisplayTest, DroppedColorIsThereWhenTheNextPickerOpens)
{
    const Rgb kColor{10, 200, 30};
    Panel first = Open("First", "10,200,30,255");
    BPoint from = Center(fLayout.preview);
    BPoint to = Center(fSwatches[5]);
    // The drag takes its color from the preview, so the preview has to show it before the button
    // goes down.
    ASSERT_TRUE(Shows(first, from, kColor));
    fServer->Drag(first.X(from.x), first.Y(from.y), first.X(to.x), first.Y(to.y), 12, 20000);
    ASSERT_TRUE(Shows(first, to, kColor)) << "the swatch did not take the color";

    // The drag holds the pointer until the drop has been answered.
    ASSERT_TRUE(fServer->WaitForPointerFree());
    BPoint ok = Center(fLayout.ok);
    fServer->Click(first.X(ok.x), first.Y(ok.y));
    // The next picker reads the settings file as it opens, so the first process, which writes it,
    // must be gone by then.
    ASSERT_TRUE(ClientSession::WaitForTeamGone(first.team));

    // This picker starts with a different color, so green in the swatch can only come from the
    // stored palette.
    Panel second = Open("Second", "255,255,0,255");
    EXPECT_TRUE(Shows(second, to, kColor)) << "the color was not kept";
    // Its neighbours kept theirs.
    EXPECT_TRUE(Shows(second, Center(fSwatches[4]), Rgb{255, 255, 255}));
}

TEST_P(PaletteDisplayTest, TheClientHearsQuitOnlyOnceTheSwatchesAreSaved)
{
    Panel panel = Open("Saved", "10,200,30,255");
    BPoint from = Center(fLayout.preview);
    BPoint to = Center(fSwatches[6]);
    ASSERT_TRUE(Shows(panel, from, Rgb{10, 200, 30}));
    fServer->Drag(panel.X(from.x), panel.Y(from.y), panel.X(to.x), panel.Y(to.y), 12, 20000);
    ASSERT_TRUE(Shows(panel, to, Rgb{10, 200, 30})) << "the swatch did not take the color";
    ASSERT_TRUE(fServer->WaitForPointerFree());
    BPoint ok = Center(fLayout.ok);
    fServer->Click(panel.X(ok.x), panel.Y(ok.y));
    size_t index;
    // The index picks out the 'quit' message itself, because the settings checked below were
    // attached to that one.
    ASSERT_TRUE(fSession->WaitForCode("Saved", 'quit', &index))
        << Describe(fSession->Messages("Saved"));
    // The file as the client found it on handling 'quit': what a panel it opened then loads.
    BMessage settings;
    ASSERT_EQ(fSession->Messages("Saved")[index].message.FindMessage("client:settings", &settings),
              B_OK)
        << "no settings file yet";
    int32 stored = -1;
    EXPECT_EQ(settings.FindInt32("color_well", 6, &stored), B_OK);
    // Red, green and blue take one byte each, without alpha: 10, 200 and 30 are 0x0A, 0xC8 and
    // 0x1E.
    EXPECT_EQ(stored, 0x000AC81E);
}

TEST_P(PaletteDisplayTest, TwoPanelsOpenAtOnceKeepEachOthersSwatches)
{
    const Rgb kRed{200, 20, 20}, kBlue{20, 20, 200};
    Panel triangle = Open("Triangle", "200,20,20,255", "100,40");
    Panel circle = Open("Circle", "20,20,200,255", "100,420");
    // Input goes to whatever window is on top at a point, so overlapping panels could take each
    // other's drags. Comparing heights is enough: one panel must end above the other's top edge.
    ASSERT_GE(circle.geometry.y, triangle.geometry.y + triangle.geometry.height)
        << "the panels overlap";
    BPoint from = Center(fLayout.preview);
    struct Step
    {
        Panel* panel;
        int32 swatch;
        Rgb color;
    } steps[] = {{&triangle, 2, kRed}, {&circle, 9, kBlue}};
    // Both panels are changed before either closes, so each has loaded a file without the other's
    // color. The two swatches differ, so a save that wrote back its whole old palette would show.
    for (const Step& step : steps) {
        BPoint to = Center(fSwatches[step.swatch]);
        ASSERT_TRUE(Shows(*step.panel, from, step.color));
        fServer->Drag(step.panel->X(from.x), step.panel->Y(from.y), step.panel->X(to.x),
                      step.panel->Y(to.y), 12, 20000);
        ASSERT_TRUE(Shows(*step.panel, to, step.color)) << "swatch " << step.swatch;
        ASSERT_TRUE(fServer->WaitForPointerFree());
    }
    // The Triangle's panel closes first, then the Circle's, which loaded the file before the
    // Triangle's save.
    for (Panel* panel : {&triangle, &circle}) {
        BPoint ok = Center(fLayout.ok);
        fServer->Click(panel->X(ok.x), panel->Y(ok.y));
        ASSERT_TRUE(ClientSession::WaitForTeamGone(panel->team));
    }
    Panel next = Open("Square", "255,255,0,255");
    EXPECT_TRUE(Shows(next, Center(fSwatches[2]), kRed)) << "the first panel's swatch was lost";
    EXPECT_TRUE(Shows(next, Center(fSwatches[9]), kBlue)) << "the second panel's swatch was lost";
}

TEST_P(PaletteDisplayTest, TermAndInterruptQuitThePickerTheOrderlyWay)
{
    struct Case
    {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    // Each signal gets a new swatch, 6 and then 7, so the color saved in the first round cannot
    // satisfy the second.
    int32 swatch = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string id = std::string("Signalled") + c.name;
        Panel panel = Open(id, "10,200,30,255");
        BPoint from = Center(fLayout.preview);
        BPoint to = Center(fSwatches[swatch]);
        ASSERT_TRUE(Shows(panel, from, Rgb{10, 200, 30}));
        fServer->Drag(panel.X(from.x), panel.Y(from.y), panel.X(to.x), panel.Y(to.y), 12, 20000);
        ASSERT_TRUE(Shows(panel, to, Rgb{10, 200, 30})) << "the swatch did not take the color";
        ASSERT_TRUE(fServer->WaitForPointerFree());
        // The team id serves as the process id. No button is clicked here, so the signal alone has
        // to bring about the save and the 'quit'.
        ASSERT_EQ(kill(panel.team, c.signal), 0);
        size_t index;
        ASSERT_TRUE(fSession->WaitForCode(id, 'quit', &index)) << Describe(fSession->Messages(id));
        EXPECT_TRUE(ClientSession::WaitForTeamGone(panel.team));
        BMessage settings;
        ASSERT_EQ(fSession->Messages(id)[index].message.FindMessage("client:settings", &settings),
                  B_OK)
            << "nothing saved";
        int32 stored = -1;
        EXPECT_EQ(settings.FindInt32("color_well", swatch, &stored), B_OK);
        EXPECT_EQ(stored, 0x000AC81E);
        swatch++;
    }
}

// What stands in the settings file's place must not hang the picker before it says 'open',
// nor be destroyed by its save.
TEST_P(PaletteDisplayTest, OddThingsInTheSettingsFilesPlaceNeitherHangNorAreDestroyed)
{
    const std::string folder = fSession->Home() + "/.config/velmoor";
    const std::string file = folder + "/Color_container_settings";
    const std::string target = fSession->Home() + "/dotfiles/colors";
    ASSERT_EQ(mkdir((fSession->Home() + "/dotfiles").c_str(), 0700), 0);
    // lstat looks at a link itself and not at what it points to. The result is 0 when nothing is
    // there.
    auto type = [](const std::string& path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
    };
    struct Case
    {
        const char* what;
        std::function<void()> make;
        Rgb first; // swatch 0 as the panel shows it
        std::function<void()> check;
    };
    // The order matters: the last case makes no link of its own but uses the one left by the case
    // before it, and only replaces the contents of the target.
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, Rgb{255, 255, 255},
         [&] { EXPECT_EQ(type(file), static_cast<unsigned>(S_IFIFO)); }},
        {"a folder", [&] { ASSERT_EQ(mkdir(file.c_str(), 0700), 0); }, Rgb{255, 255, 255},
         [&] { EXPECT_EQ(type(file), static_cast<unsigned>(S_IFDIR)); }},
        {"a symbolic link to nothing yet",
         [&] { ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0); }, Rgb{255, 255, 255},
         [&] {
             // The save has to write through the link: the link stays a link, and the file appears
             // at its target.
             EXPECT_EQ(type(file), static_cast<unsigned>(S_IFLNK));
             EXPECT_EQ(type(target), static_cast<unsigned>(S_IFREG)) << "the save made no file";
         }},
        {"a symbolic link to a file",
         [&] {
             // The file the previous case's save made, its first swatch set.
             BMessage settings;
             // Only swatch 0 differs from white, so seeing 10, 200, 30 there proves that the panel
             // read through the link.
             for (int32 i = 0; i < kColorContainerCount; i++)
                 settings.AddInt32("color_well", i == 0 ? 0x000AC81E : 0x00FFFFFF);
             BFile out(target.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
             ASSERT_EQ(settings.Flatten(&out), B_OK);
         },
         Rgb{10, 200, 30}, [&] { EXPECT_EQ(type(file), static_cast<unsigned>(S_IFLNK)); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT inside one of these functions leaves only that function; the loop goes on.
        c.make();
        std::string id = "odd" + std::to_string(n++);
        Panel panel = Open(id, "255,255,0,255");
        ASSERT_NE(panel.window, 0u) << "no panel";
        EXPECT_TRUE(Shows(panel, Center(fSwatches[0]), c.first));
        BPoint ok = Center(fLayout.ok);
        fServer->Click(panel.X(ok.x), panel.Y(ok.y));
        ASSERT_TRUE(fSession->WaitForCode(id, 'quit')) << Describe(fSession->Messages(id));
        ASSERT_TRUE(ClientSession::WaitForTeamGone(panel.team));
        c.check();
        // FIFOs and folders are cleared for the next case, while a link stays because the last
        // case needs it.
        if (type(file) != S_IFLNK) {
            std::error_code ignored;
            std::filesystem::remove_all(file, ignored);
        }
    }
}
