// The eyedropper and the screen sampler of the real Tintbar panel, end to end: the screen holds
// the test pattern of another program (screen_pattern, every pixel a color of its own), the
// recording client launches Tintbar, and the test picks from the screen with real clicks and
// keys, checking what the client receives and what the screen shows.
#include "PickerSession.h"
#include "ScreenPattern.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>

#include "DisplayHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace picker_test;
using velmoor::test::DisplayServer;
using velmoor::test::Image;
using velmoor::test::Now;
using velmoor::test::Rgb;
using velmoor::test::TestProgram;
using velmoor::test::WindowGeometry;

namespace {

// The magnifier's reach around the pointer on the screen, and the source square's.
constexpr int32 kReach = 48;
constexpr int32 kSourceReach = 8;

uint32 Inverse(uint32 rgb)
{
    return ~rgb & 0xffffff;
}

uint32 Rgb24(uint32 pixel)
{
    return pixel & 0xffffff;
}

rgb_color PatternColor(int32 x, int32 y)
{
    uint32 rgb = PatternPixel(x, y);
    return make_color((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255);
}

std::string Hex(uint32 rgb)
{
    char text[16];
    snprintf(text, sizeof(text), "%06x", rgb);
    return text;
}

struct Options
{
    bool windowManager = false;
    bool sharedMemory = true;
    int32 width = 1280;
    int32 height = 800;
    std::string monitors; // a layout handed to the programs; empty: what the server says
    std::map<std::string, std::string> environment; // for the client and its pickers
};

class EyeDropperTest : public PickerDisplayTest
{
protected:
    void StartWithPattern(Options options)
    {
        ASSERT_NO_FATAL_FAILURE(Start(DisplayServer::Options{.width = options.width,
                                                             .height = options.height,
                                                             .windowManager = options.windowManager,
                                                             .sharedMemory = options.sharedMemory},
                                      options.environment));
        fWidth = options.width;
        fHeight = options.height;
        fPattern = std::make_unique<TestProgram>(
            *fServer, std::vector<std::string>{SCREEN_PATTERN_PATH, "0", "0",
                                               std::to_string(fWidth), std::to_string(fHeight)});
        ASSERT_TRUE(fPattern->WaitForLine("ready"));
        ASSERT_TRUE(ShowsPattern(fWidth / 2, fHeight / 2)) << "no pattern on the screen";
    }

    void TearDown() override
    {
        // The screenshot of a failure shows the pattern.
        PickerDisplayTest::TearDown();
        fPattern.reset();
    }

    bool ShowsPattern(int32 x, int32 y)
    {
        return fServer->WaitForPixel(
            x, y, [&](Rgb pixel) { return pixel == velmoor::test::ToRgb(PatternPixel(x, y)); });
    }

    // The panel of connection "pick", its client's first color given.
    Panel OpenPanel() { return Open("pick", "point=200,200 color=10,20,30,200"); }

    // Clicks the eyedropper; waits until the panel has left the screen and the sampler's
    // cursor shows.
    void StartSampler(const Panel& panel)
    {
        BPoint center = Center(fLayout.eyeDropper);
        fServer->Click(panel.X(center.x), panel.Y(center.y));
        ASSERT_TRUE(fServer->WaitForWindowGone(panel.window)) << "the panel stayed";
        ASSERT_TRUE(WaitForSamplerCursor()) << "no eyedropper cursor";
    }

    bool IsSamplerCursor(const velmoor::test::CursorImage& cursor)
    {
        return cursor.width == 16 && cursor.height == 16 && cursor.xhot == 1 && cursor.yhot == 14;
    }

    bool WaitForSamplerCursor()
    {
        Microseconds deadline = Now() + velmoor::test::kDefaultTimeout;
        do {
            if (IsSamplerCursor(fServer->Cursor()))
                return true;
            velmoor::test::Pause(5000);
        } while (Now() < deadline);
        return false;
    }

    // Waits for the magnifier centred on the point: its outline's top left corner inverts
    // the source square's top left pixel.
    bool MagnifierAt(int32 x, int32 y)
    {
        uint32 expected = Inverse(PatternPixel(x - kSourceReach, y - kSourceReach));
        return fServer->WaitForPixel(x - kReach, y - kReach, [&](Rgb pixel) {
            return pixel == velmoor::test::ToRgb(expected);
        });
    }

    bool MoveAndWait(int32 x, int32 y)
    {
        fServer->MoveTo(x, y);
        return MagnifierAt(x, y);
    }

    // The color the client got after the first `from` messages: Tintbar reports a picked
    // color twice, as it came and as its control shows it. Both must have come, with the
    // same color, so that the next pick counts from after them.
    bool WaitForColorAfter(size_t from, rgb_color* color)
    {
        if (!fSession->WaitForCount("pick", from + 2))
            return false;
        std::vector<Received> messages = fSession->Messages("pick");
        rgb_color shown;
        if (messages[from].message.what != B_VALUE_CHANGED ||
            messages[from + 1].message.what != B_VALUE_CHANGED ||
            !FindColor(&messages[from].message, kValueField, color) ||
            !FindColor(&messages[from + 1].message, kValueField, &shown)) {
            ADD_FAILURE() << "not two color changes:" << Describe(messages);
            return false;
        }
        EXPECT_TRUE(SameColor(*color, shown)) << Describe(messages);
        return true;
    }

    void ExpectPanelBack(const Panel& panel)
    {
        EXPECT_TRUE(fServer->WaitForGeometry(panel.window, [](const WindowGeometry& g) {
            return g.viewable;
        })) << "the panel did not come back";
    }

    // Picks the screen pixel at (x, y) with a click and expects the client to receive it.
    void PickAndExpect(const Panel& panel, int32 x, int32 y)
    {
        size_t before = fSession->Messages("pick").size();
        ASSERT_NO_FATAL_FAILURE(StartSampler(panel));
        ASSERT_TRUE(MoveAndWait(x, y)) << "no magnifier at " << x << ", " << y;
        fServer->Click(x, y);
        rgb_color color;
        ASSERT_TRUE(WaitForColorAfter(before, &color)) << Describe(fSession->Messages("pick"));
        EXPECT_TRUE(SameColor(color, PatternColor(x, y)))
            << "picked at " << x << ", " << y << ": " << int(color.red) << ", " << int(color.green)
            << ", " << int(color.blue) << ", " << int(color.alpha);
        ExpectPanelBack(panel);
    }

    using Microseconds = velmoor::test::Microseconds;

    int32 fWidth = 0;
    int32 fHeight = 0;
    std::unique_ptr<TestProgram> fPattern;
};

class EyeDropperPickTest : public EyeDropperTest, public ::testing::WithParamInterface<int>
{
};

// 0 no window manager, 1 openbox, 2 a server without shared memory.
Options PickOptions(int variant)
{
    return Options{.windowManager = variant == 1, .sharedMemory = variant != 2};
}

TEST_P(EyeDropperPickTest, ClickOnAPatternPixelSendsThatColorAndBringsThePanelBack)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPattern(PickOptions(GetParam())));
    Panel panel = OpenPanel();
    ASSERT_NE(panel.window, 0u);

    ASSERT_NO_FATAL_FAILURE(StartSampler(panel));
    // The cursor is the eyedropper of the table: black where the image is set, white where
    // only the mask is, clear elsewhere.
    velmoor::test::CursorImage cursor = fServer->Cursor();
    ASSERT_TRUE(IsSamplerCursor(cursor));
    const uint16 image[16] = {0x001C, 0x003E, 0x003E, 0x00FE, 0x00BC, 0x0110, 0x0230, 0x0440,
                              0x0880, 0x1100, 0x2200, 0x4400, 0x4800, 0xB000, 0x4000, 0x0000};
    const uint16 mask[16] = {0x001C, 0x003E, 0x003E, 0x00FE, 0x00FC, 0x01F0, 0x03F0, 0x07C0,
                             0x0F80, 0x1F00, 0x3E00, 0x7C00, 0x7800, 0xF000, 0x4000, 0x0000};
    for (int row = 0; row < 16; row++) {
        for (int column = 0; column < 16; column++) {
            uint16 bit = uint16(0x8000 >> column);
            uint32 expected = (image[row] & bit)  ? 0xff000000u
                              : (mask[row] & bit) ? 0xffffffffu
                                                  : 0u;
            EXPECT_EQ(cursor.pixels[row * 16 + column], expected) << column << ", " << row;
        }
    }

    // Where the panel was, the copy shows what lay under it.
    int32 x = panel.X(40), y = panel.Y(30);
    ASSERT_TRUE(MoveAndWait(x, y));
    EXPECT_EQ(Rgb24(fServer->Capture(x, y, 1, 1).At(0, 0)), PatternPixel(x, y));

    size_t before = fSession->Messages("pick").size();
    int32 targetX = 900, targetY = 500;
    ASSERT_TRUE(MoveAndWait(targetX, targetY));
    fServer->Click(targetX, targetY);
    rgb_color color;
    ASSERT_TRUE(WaitForColorAfter(before, &color)) << Describe(fSession->Messages("pick"));
    EXPECT_TRUE(SameColor(color, PatternColor(targetX, targetY)))
        << int(color.red) << ", " << int(color.green) << ", " << int(color.blue) << ", "
        << int(color.alpha);
    ExpectPanelBack(panel);
    EXPECT_TRUE(PreviewShows(panel, PatternColor(targetX, targetY)));
    EXPECT_FALSE(IsSamplerCursor(fServer->Cursor()));

    // A second pick from the same panel.
    ASSERT_NO_FATAL_FAILURE(PickAndExpect(panel, 300, 650));
}

std::string VariantName(const ::testing::TestParamInfo<int>& info)
{
    switch (info.param) {
    case 0:
        return "Bare";
    case 1:
        return "Openbox";
    default:
        return "NoSharedMemory";
    }
}

INSTANTIATE_TEST_SUITE_P(Server, EyeDropperPickTest, ::testing::Values(0, 1, 2), VariantName);

TEST_F(EyeDropperTest, MagnifierShowsTheSourceScaledWithInvertedOutlinesAndLeavesNoTrace)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPattern(Options{}));
    Panel panel = OpenPanel();
    ASSERT_NO_FATAL_FAILURE(StartSampler(panel));

    int32 px = 700, py = 400;
    ASSERT_TRUE(MoveAndWait(px, py));
    Image shown = fServer->Capture(px - 60, py - 60, 121, 160);
    std::string path = std::string(SAMPLER_SCREENSHOT_DIR) + "/sampler-magnifier.png";
    EXPECT_TRUE(fServer->Capture(px - 150, py - 120, 300, 260).SavePng(path)) << path;
    auto at = [&](int32 x, int32 y) { return Rgb24(shown.At(x - (px - 60), y - (py - 60))); };

    // The pixel under the hot spot, magnified, is in the middle; the centre mark around it
    // and the magnifier's outline invert what lies under them.
    EXPECT_EQ(at(px, py), PatternPixel(px, py));
    for (int32 d = -2; d <= 2; d++) {
        EXPECT_EQ(at(px + d, py - 2), Inverse(PatternPixel(px, py))) << "mark top " << d;
        EXPECT_EQ(at(px + d, py + 2), Inverse(PatternPixel(px, py))) << "mark bottom " << d;
        EXPECT_EQ(at(px - 2, py + d), Inverse(PatternPixel(px, py))) << "mark left " << d;
        EXPECT_EQ(at(px + 2, py + d), Inverse(PatternPixel(px, py))) << "mark right " << d;
    }
    EXPECT_EQ(at(px - kReach, py - kReach), Inverse(PatternPixel(px - 8, py - 8)));
    EXPECT_EQ(at(px + kReach, py - kReach), Inverse(PatternPixel(px + 8, py - 8)));
    EXPECT_EQ(at(px - kReach, py + kReach), Inverse(PatternPixel(px - 8, py + 8)));
    EXPECT_EQ(at(px + kReach, py + kReach), Inverse(PatternPixel(px + 8, py + 8)));

    // Along a row inside, the 17 source pixels of one source row appear in order, each as a
    // run of 5 or 6 screen pixels (97 / 17), the first and last runs cut by the outline.
    int32 rowY = py - 10;
    std::vector<std::pair<uint32, int>> runs;
    for (int32 x = px - kReach + 1; x <= px + kReach - 1; x++) {
        uint32 pixel = at(x, rowY);
        if (runs.empty() || runs.back().first != pixel)
            runs.emplace_back(pixel, 1);
        else
            runs.back().second++;
    }
    ASSERT_EQ(runs.size(), 17u);
    int32 sourceY = -1;
    for (int32 sy = py - 8; sy <= py + 8; sy++) {
        if (runs[8].first == PatternPixel(px, sy))
            sourceY = sy;
    }
    ASSERT_NE(sourceY, -1) << "the middle run is not from the pointer's column";
    EXPECT_LT(sourceY, py);
    for (size_t i = 0; i < runs.size(); i++) {
        EXPECT_EQ(runs[i].first, PatternPixel(px - 8 + int32(i), sourceY)) << "run " << i;
        if (i > 0 && i + 1 < runs.size()) {
            EXPECT_GE(runs[i].second, 5) << "run " << i;
            EXPECT_LE(runs[i].second, 6) << "run " << i;
        }
    }

    // The readout below the magnifier holds a chip of the pixel's color in a white frame.
    bool chip = false, white = false;
    for (int32 y = py + kReach + 1; y < py + kReach + 40; y++) {
        for (int32 x = px - kReach; x <= px + kReach; x++) {
            uint32 pixel = at(x, y);
            chip = chip || pixel == PatternPixel(px, py);
            white = white || pixel == 0xffffff;
        }
    }
    EXPECT_TRUE(chip) << "no chip of #" << Hex(PatternPixel(px, py)) << " in the readout";
    EXPECT_TRUE(white) << "no readout";

    // A move that overlaps: what the first magnifier and readout covered is the pattern again,
    // except where the new ones are.
    int32 qx = px + 30, qy = py + 20;
    ASSERT_TRUE(MoveAndWait(qx, qy));
    Image after = fServer->Capture(px - 60, py - 60, 121 + 30, 160 + 20);
    // Where the new readout lies: every pixel below the new magnifier that is not the pattern.
    int32 readoutLeft = 1 << 30, readoutRight = -1, readoutTop = 1 << 30, readoutBottom = -1;
    for (int32 y = qy + kReach + 1; y < py - 60 + after.height; y++) {
        for (int32 x = px - 60; x < px - 60 + after.width; x++) {
            if (Rgb24(after.At(x - (px - 60), y - (py - 60))) != PatternPixel(x, y)) {
                readoutLeft = std::min(readoutLeft, x);
                readoutRight = std::max(readoutRight, x);
                readoutTop = std::min(readoutTop, y);
                readoutBottom = std::max(readoutBottom, y);
            }
        }
    }
    ASSERT_GE(readoutRight, 0) << "no new readout";
    EXPECT_LE(readoutBottom - readoutTop, 30);
    int traces = 0;
    for (int32 y = py - 60; y < py - 60 + after.height; y++) {
        for (int32 x = px - 60; x < px - 60 + after.width; x++) {
            bool inMagnifier =
                x >= qx - kReach && x <= qx + kReach && y >= qy - kReach && y <= qy + kReach;
            bool inReadout =
                x >= readoutLeft && x <= readoutRight && y >= readoutTop && y <= readoutBottom;
            if (inMagnifier || inReadout)
                continue;
            if (Rgb24(after.At(x - (px - 60), y - (py - 60))) != PatternPixel(x, y) && traces++ < 5)
                ADD_FAILURE() << "a trace at " << x << ", " << y;
        }
    }
    EXPECT_EQ(traces, 0);

    // Far away: nothing of either is left.
    ASSERT_TRUE(MoveAndWait(300, 600));
    Image later = fServer->Capture(px - 60, py - 60, 121 + 30, 160 + 20);
    traces = 0;
    for (int32 y = 0; y < later.height; y++) {
        for (int32 x = 0; x < later.width; x++) {
            if (Rgb24(later.At(x, y)) != PatternPixel(px - 60 + x, py - 60 + y))
                traces++;
        }
    }
    EXPECT_EQ(traces, 0) << "pixels left of the earlier magnifiers";

    fServer->TypeKey("Escape");
    ExpectPanelBack(panel);
}

TEST_F(EyeDropperTest, EscapeAndOtherPressesEndThePickWithNothingSent)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPattern(Options{}));
    Panel panel = OpenPanel();
    size_t before = fSession->Messages("pick").size();
    BPoint dropper = Center(fLayout.eyeDropper);
    int32 dropperX = panel.X(dropper.x), dropperY = panel.Y(dropper.y);

    struct Case
    {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"Escape, after keys that change nothing",
         [&] {
             for (const char* key : {"a", "F1", "Tab", "BackSpace"})
                 fServer->TypeKey(key);
             fServer->Sync();
             // Still picking.
             EXPECT_TRUE(IsSamplerCursor(fServer->Cursor()));
             EXPECT_FALSE(fServer->Geometry(panel.window).viewable);
             fServer->TypeKey("Escape");
         }},
        {"secondary press", [&] { fServer->Click(900, 600, 3); }},
        {"tertiary press", [&] { fServer->Click(900, 600, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartSampler(panel));
        ASSERT_TRUE(MoveAndWait(900, 600));
        c.end();
        ExpectPanelBack(panel);
        EXPECT_TRUE(ShowsPattern(900 - kReach, 600 - kReach)) << "the sampler's window stayed";
    }

    // Primary and secondary together: the secondary button is still held from the press that
    // started the pick when the primary goes down.
    fServer->MoveTo(dropperX, dropperY);
    fServer->Press(3);
    fServer->Press(1);
    fServer->Release(1);
    ASSERT_TRUE(fServer->WaitForWindowGone(panel.window)) << "no pick began";
    ASSERT_TRUE(WaitForSamplerCursor());
    fServer->MoveTo(900, 600);
    fServer->Press(1);
    fServer->Release(1);
    fServer->Release(3);
    ExpectPanelBack(panel);

    // OK: 'done' is the first thing the client hears after all that.
    BPoint ok = Center(fLayout.ok);
    fServer->Click(panel.X(ok.x), panel.Y(ok.y));
    ASSERT_TRUE(fSession->WaitForCode("pick", kApplyValue));
    std::vector<Received> messages = fSession->Messages("pick");
    ASSERT_GT(messages.size(), before);
    EXPECT_EQ(messages[before].message.what, kApplyValue) << Describe(messages);
}

TEST_F(EyeDropperTest, ArrowKeysMoveThePointerAndReturnOrSpacePicks)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPattern(Options{}));
    Panel panel = OpenPanel();
    struct Step
    {
        const char* key;
        bool shift;
        int32 dx, dy;
    };
    struct Case
    {
        const char* pick;
        std::vector<Step> steps;
    } cases[] = {
        {"Return", {{"Right", false, 1, 0}, {"Down", true, 0, 10}}},
        {"space", {{"Left", false, -1, 0}, {"Up", true, 0, -10}, {"Up", false, 0, -1}}},
        {"KP_Enter", {{"Left", true, -10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        size_t before = fSession->Messages("pick").size();
        ASSERT_NO_FATAL_FAILURE(StartSampler(panel));
        int32 x = 640, y = 420;
        ASSERT_TRUE(MoveAndWait(x, y));
        for (const Step& step : c.steps) {
            if (step.shift)
                fServer->KeyDown("Shift_L");
            fServer->TypeKey(step.key);
            if (step.shift)
                fServer->KeyUp("Shift_L");
            x += step.dx;
            y += step.dy;
            ASSERT_TRUE(MagnifierAt(x, y)) << "the magnifier did not follow " << step.key;
        }
        fServer->TypeKey(c.pick);
        rgb_color color;
        ASSERT_TRUE(WaitForColorAfter(before, &color)) << Describe(fSession->Messages("pick"));
        EXPECT_TRUE(SameColor(color, PatternColor(x, y)))
            << "wanted " << x << ", " << y << ": got " << int(color.red) << ", " << int(color.green)
            << ", " << int(color.blue);
        ExpectPanelBack(panel);
    }
}

// At device scale 2 the sampler still picks every pixel of the screen: pixels that lie in the
// same logical pixel (an odd column or row) are told apart, and the covering copy shows the
// screen's own pixels. The eyedropper cursor is the table's, each pixel a 2 x 2 block.
TEST_F(EyeDropperTest, AtScaleTwoEveryScreenPixelCanStillBePicked)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPattern(Options{.environment = {{"VELMOOR_SCALE", "2"}}}));
    Panel panel = OpenPanel();
    ASSERT_NE(panel.window, 0u);
    EXPECT_EQ(panel.geometry.width, 2 * fLayout.width);
    EXPECT_EQ(panel.geometry.height, 2 * fLayout.height);
    const struct
    {
        int32 x, y;
    } cases[] = {{900, 500}, {901, 500}, {901, 501}, {300, 651}, {1279, 799}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        size_t before = fSession->Messages("pick").size();
        BPoint eyeDropper = Center(fLayout.eyeDropper);
        fServer->Click(panel.geometry.x + int32(2 * eyeDropper.x),
                       panel.geometry.y + int32(2 * eyeDropper.y));
        ASSERT_TRUE(fServer->WaitForWindowGone(panel.window)) << "the panel stayed";
        velmoor::test::CursorImage cursor;
        for (Microseconds until = Now() + velmoor::test::kDefaultTimeout; Now() < until;
             velmoor::test::Pause(5000)) {
            cursor = fServer->Cursor();
            if (cursor.width == 32 && cursor.height == 32)
                break;
        }
        ASSERT_EQ(cursor.width, 32);
        ASSERT_EQ(cursor.height, 32);
        // The tip's pixel (row 14, column 1) is its 2 x 2 block's, and is the hot spot.
        EXPECT_EQ(cursor.xhot / 2, 1);
        EXPECT_EQ(cursor.yhot / 2, 14);
        EXPECT_EQ(cursor.pixels[size_t(29 * 32 + 3)], 0xff000000u);
        EXPECT_EQ(cursor.pixels[size_t(28 * 32 + 2)], cursor.pixels[size_t(29 * 32 + 3)]);
        // The copy the sampler shows is the screen pixel for pixel.
        EXPECT_TRUE(ShowsPattern(c.x - 1, c.y - 1));
        fServer->Click(c.x, c.y);
        rgb_color color;
        ASSERT_TRUE(WaitForColorAfter(before, &color)) << Describe(fSession->Messages("pick"));
        EXPECT_TRUE(SameColor(color, PatternColor(c.x, c.y)))
            << int(color.red) << ", " << int(color.green) << ", " << int(color.blue);
        ExpectPanelBack(panel);
        panel.geometry = fServer->Geometry(panel.window);
    }
}

TEST_F(EyeDropperTest, PixelsAtTheRightAndBottomEdgesArePickedExactly)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPattern(Options{}));
    Panel panel = OpenPanel();
    struct Case
    {
        int32 x, y;
    } cases[] = {
        {fWidth - 1, 400},
        {500, fHeight - 1},
        {fWidth - 1, fHeight - 1},
        {fWidth - 3, fHeight - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        ASSERT_NO_FATAL_FAILURE(PickAndExpect(panel, c.x, c.y));
    }
}

// Two monitors side by side: the sampler covers both, and a pixel of the second one, its far
// corner included, is picked exactly, under a window manager too.
TEST_F(EyeDropperTest, PixelsOfASecondMonitorArePickedExactly)
{
    for (bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
        fSession.reset();
        fServer.reset();
        fPattern.reset();
        ASSERT_NO_FATAL_FAILURE(
            StartWithPattern(Options{.windowManager = windowManager,
                                     .width = 2560,
                                     .height = 800,
                                     .monitors = "1280x800+0+0,1280x800+1280+0"}));
        Panel panel = OpenPanel();
        ASSERT_LT(panel.geometry.x + panel.geometry.width, 1280) << "the panel is on the first";
        ASSERT_NO_FATAL_FAILURE(PickAndExpect(panel, 2000, 420));
        ASSERT_NO_FATAL_FAILURE(PickAndExpect(panel, 1280, 100));
        ASSERT_NO_FATAL_FAILURE(PickAndExpect(panel, 2559, 799));
    }
}

// A switch of workspace while the sampler runs ends the pick: nothing is sent, and the panel
// is there again on its own workspace.
TEST_F(EyeDropperTest, AWorkspaceSwitchEndsThePickWithNothingSent)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPattern(Options{.windowManager = true}));
    std::vector<uint32_t> desktops =
        fServer->Property32(fServer->Root(), "_NET_NUMBER_OF_DESKTOPS");
    if (desktops.empty() || desktops[0] < 2)
        GTEST_SKIP() << "the window manager offers one workspace";
    Panel panel = OpenPanel();
    size_t before = fSession->Messages("pick").size();
    ASSERT_NO_FATAL_FAILURE(StartSampler(panel));
    ASSERT_TRUE(MoveAndWait(900, 600));

    auto switchTo = [&](uint32_t desktop) {
        xcb_connection_t* c = fServer->Connection();
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 20, "_NET_CURRENT_DESKTOP"), nullptr);
        ASSERT_NE(reply, nullptr);
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = fServer->Root();
        event.type = reply->atom;
        event.data.data32[0] = desktop;
        std::free(reply);
        xcb_send_event(c, 0, fServer->Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c);
        fServer->Sync();
    };
    ASSERT_NO_FATAL_FAILURE(switchTo(1));
    Microseconds deadline = Now() + velmoor::test::kDefaultTimeout;
    while (IsSamplerCursor(fServer->Cursor()) && Now() < deadline)
        velmoor::test::Pause(5000);
    EXPECT_FALSE(IsSamplerCursor(fServer->Cursor())) << "the sampler stayed";
    ASSERT_NO_FATAL_FAILURE(switchTo(0));
    ExpectPanelBack(panel);

    BPoint ok = Center(fLayout.ok);
    fServer->Click(panel.X(ok.x), panel.Y(ok.y));
    ASSERT_TRUE(fSession->WaitForCode("pick", kApplyValue));
    std::vector<Received> messages = fSession->Messages("pick");
    ASSERT_GT(messages.size(), before);
    EXPECT_EQ(messages[before].message.what, kApplyValue) << Describe(messages);
}

// The sampler over another panel: what the magnifier and the readout show is what lies under
// the pointer, the picture is kept beside the tests (sampler-over-panel.png), and a click
// there sends that pixel's color.
TEST_F(EyeDropperTest, MagnifierOverAnotherPanelShowsAndPicksWhatIsUnderThePointer)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPattern(Options{}));
    Panel other = Open("other", "point=600,60 color=40,120,220,255");
    ASSERT_NE(other.window, 0u);
    Panel panel = OpenPanel();
    BPoint okCenter = Center(fLayout.ok);
    int32 x = other.X(okCenter.x) - 8, y = other.Y(okCenter.y);
    Rgb under = velmoor::test::ToRgb(fServer->Capture(x, y, 1, 1).At(0, 0));
    size_t before = fSession->Messages("pick").size();

    ASSERT_NO_FATAL_FAILURE(StartSampler(panel));
    fServer->MoveTo(x, y);
    // The centre mark inverts the magnified pixel under the pointer, which fills the middle.
    uint32 underRgb = (uint32(under.red) << 16) | (uint32(under.green) << 8) | under.blue;
    ASSERT_TRUE(fServer->WaitForPixel(x + 2, y, [&](Rgb pixel) {
        return pixel == velmoor::test::ToRgb(Inverse(underRgb));
    })) << "no magnifier over the other panel";
    EXPECT_EQ(Rgb24(fServer->Capture(x, y, 1, 1).At(0, 0)), underRgb);
    std::string path = std::string(SAMPLER_SCREENSHOT_DIR) + "/sampler-over-panel.png";
    EXPECT_TRUE(fServer->Capture(x - 160, y - 70, 320, 190).SavePng(path)) << path;

    fServer->Click(x, y);
    rgb_color color;
    ASSERT_TRUE(WaitForColorAfter(before, &color)) << Describe(fSession->Messages("pick"));
    EXPECT_TRUE((Rgb{color.red, color.green, color.blue} == under));
    ExpectPanelBack(panel);
}

} // namespace
