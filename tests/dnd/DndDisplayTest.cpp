// Drags between views, windows and processes of ours on a private Xvfb, with and without a
// window manager, driven by real pointer and key input.
#include "DndTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace velmoor::test {

namespace {

// What a swatch of (255, 128, 0) drags, as the probe prints its fields.
const std::string kSwatchFields =
    "text/plain=#FF8000 RGBColor=255,128,0,255 when=1234567 label=from the probe";

std::string DropLine(const std::string& view, ScreenPoint at)
{
    return "drop " + view + " PSTE " + std::to_string(at.x) + " " + std::to_string(at.y) +
           " 14 14 " + kSwatchFields;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class DragTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        DisplayServer::Options options;
        options.windowManager = GetParam();
        fServer = std::make_unique<DisplayServer>(options);
        ASSERT_TRUE(fServer->IsRunning()) << fServer->Error();
    }

    void TearDown() override
    {
        if (HasFailure() && fServer && fServer->IsRunning())
            fServer->SaveScreenshot(
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    std::unique_ptr<TestProgram> Probe(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& titles)
    {
        std::string error;
        auto program = StartProbe(*fServer, arguments, titles, &error);
        EXPECT_NE(program, nullptr) << error;
        return program;
    }

    std::unique_ptr<DisplayServer> fServer;
};

std::string WithManager(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "openbox" : "bare";
}

// The view under the pointer at the release gets the whole message with the dropped mark, the
// drop point on the screen and the image's offset; what it does not take goes on to its
// parent and the window.
TEST_P(DragTest, DropsOnTheViewUnderThePointerAndPassesItUp)
{
    auto probe =
        Probe({"--window", "Drag Window", "100", "100", "360", "220",                        //
               "--view",   "src",         "20",  "20",  "40",  "40",  "--swatch", "#FF8000", //
               "--view",   "dst",         "120", "20",  "220", "180",                        //
               "--view",   "inner",       "20",  "20",  "60",  "60",  "--in",     "dst",     //
               "--view",   "keeper",      "120", "20",  "60",  "60",  "--in",     "dst",     //
               "--consume"},
              {"Drag Window"});
    ASSERT_NE(probe, nullptr);
    struct Case
    {
        int32_t x, y;                   // in the window
        std::vector<std::string> chain; // the views (then the window) the drop reaches
    };
    const Case cases[] = {
        {300, 180, {"dst", "window"}},
        {160, 60, {"inner", "dst", "window"}},
        {260, 60, {"keeper"}},
    };
    ScreenPoint source = InWindow(*fServer, "Drag Window", 40, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE("drop at " + std::to_string(c.x) + "," + std::to_string(c.y));
        size_t before = probe->Lines().size();
        ScreenPoint at = InWindow(*fServer, "Drag Window", c.x, c.y);
        PressAndMove(*fServer, source, at);
        fServer->Release(1);
        std::string line;
        ASSERT_TRUE(probe->WaitForLine("drop " + c.chain[0], &line));
        EXPECT_EQ(line, DropLine(c.chain[0], at));
        for (size_t i = 1; i < c.chain.size(); i++) {
            if (c.chain[i] == "window") {
                ASSERT_TRUE(probe->WaitForLine("window-drop", &line));
                EXPECT_EQ(line, "window-drop Drag Window PSTE " + kSwatchFields);
            } else {
                ASSERT_TRUE(probe->WaitForLine("drop " + c.chain[i], &line));
                EXPECT_EQ(line, DropLine(c.chain[i], at));
            }
        }
        // A click after the drag is a plain press again: the drag gave the pointer back.
        ASSERT_TRUE(fServer->WaitForPointerFree());
        fServer->Click(at.x, at.y);
        ASSERT_TRUE(probe->WaitForLine("down "));
        std::vector<std::string> lines = probe->Lines();
        size_t drops = 0;
        for (size_t i = before; i < lines.size(); i++) {
            if (lines[i].rfind("drop ", 0) == 0 || lines[i].rfind("window-drop", 0) == 0)
                drops++;
        }
        EXPECT_EQ(drops, c.chain.size()) << "every drop reaches the chain once, nothing more";
    }
}

// While the drag moves, the views under the pointer see the dragged message in MouseMoved:
// entered, inside, exited.
TEST_P(DragTest, ViewsSeeTheDraggedMessageWhileItMoves)
{
    auto probe =
        Probe({"--window", "Drag Window", "100", "100", "360", "220",                        //
               "--view",   "src",         "20",  "20",  "40",  "40",  "--swatch", "#FF8000", //
               "--view",   "over",        "120", "20",  "100", "100",                        //
               "--view",   "dst",         "240", "20",  "100", "180"},
              {"Drag Window"});
    ASSERT_NE(probe, nullptr);
    PressAndMove(*fServer, InWindow(*fServer, "Drag Window", 40, 40),
                 InWindow(*fServer, "Drag Window", 170, 70));
    ASSERT_TRUE(probe->WaitForLine("moved over 0 PSTE #FF8000"));
    MoveOn(*fServer, InWindow(*fServer, "Drag Window", 170, 70),
           InWindow(*fServer, "Drag Window", 180, 80), 2);
    ASSERT_TRUE(probe->WaitForLine("moved over 1 PSTE #FF8000"));
    MoveOn(*fServer, InWindow(*fServer, "Drag Window", 180, 80),
           InWindow(*fServer, "Drag Window", 290, 120));
    ASSERT_TRUE(probe->WaitForLine("moved over 2 PSTE #FF8000"));
    ASSERT_TRUE(probe->WaitForLine("moved dst 0 PSTE #FF8000"));
    fServer->Release(1);
    ASSERT_TRUE(probe->WaitForLine("drop dst"));
    // The source saw it leave too.
    EXPECT_TRUE(Contains(LinesWith(*probe, "moved src 2"), "moved src 2 PSTE #FF8000"));
}

TEST_P(DragTest, DropsInAnotherWindowOfTheProcess)
{
    auto probe =
        Probe({"--window", "Drag From", "80",  "80",  "200", "160",                        //
               "--view",   "src",       "20",  "20",  "40",  "40",  "--swatch", "#FF8000", //
               "--window", "Drag To",   "420", "120", "260", "200",                        //
               "--view",   "dst",       "20",  "20",  "200", "150"},
              {"Drag From", "Drag To"});
    ASSERT_NE(probe, nullptr);
    ScreenPoint at = InWindow(*fServer, "Drag To", 120, 90);
    PressAndMove(*fServer, InWindow(*fServer, "Drag From", 40, 40), at, 10);
    ASSERT_TRUE(probe->WaitForLine("moved dst 0 PSTE #FF8000"));
    fServer->Release(1);
    std::string line;
    ASSERT_TRUE(probe->WaitForLine("drop dst", &line));
    EXPECT_EQ(line, DropLine("dst", at));
    ASSERT_TRUE(probe->WaitForLine("window-drop", &line));
    EXPECT_EQ(line, "window-drop Drag To PSTE " + kSwatchFields);
}

// Between two processes the message travels flattened, under our own type, through the X
// selection; MouseMoved carries it from the first motion over the other process's view.
TEST_P(DragTest, DropsInAWindowOfAnotherOfOurProcesses)
{
    auto from = Probe({"--window", "Drag From", "80", "80", "200", "160", //
                       "--view", "src", "20", "20", "40", "40", "--swatch", "#FF8000"},
                      {"Drag From"});
    auto to = Probe({"--window", "Drag To", "420", "120", "260", "200", //
                     "--view", "dst", "20", "20", "200", "150"},
                    {"Drag To"});
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    ScreenPoint at = InWindow(*fServer, "Drag To", 120, 90);
    PressAndMove(*fServer, InWindow(*fServer, "Drag From", 40, 40), at, 10);
    ASSERT_TRUE(to->WaitForLine("moved dst 0 PSTE #FF8000"));
    MoveOn(*fServer, at, ScreenPoint{at.x + 4, at.y + 2}, 2);
    at = ScreenPoint{at.x + 4, at.y + 2};
    ASSERT_TRUE(to->WaitForLine("moved dst 1 PSTE #FF8000"));
    fServer->Release(1);
    std::string line;
    ASSERT_TRUE(to->WaitForLine("drop dst", &line));
    EXPECT_EQ(line, DropLine("dst", at));
    ASSERT_TRUE(to->WaitForLine("window-drop", &line));
    EXPECT_EQ(line, "window-drop Drag To PSTE " + kSwatchFields);
    EXPECT_TRUE(LinesWith(*from, "drop").empty()) << "the source keeps nothing";
    // Both programs take plain presses again.
    ASSERT_TRUE(fServer->WaitForPointerFree());
    fServer->Click(at.x, at.y);
    EXPECT_TRUE(to->WaitForLine("down dst"));
}

// A message too large for one property crosses in INCR steps and arrives whole.
TEST_P(DragTest, ALargeMessageCrossesInSteps)
{
    auto from = Probe({"--window", "Drag From", "80", "80", "200", "160", //
                       "--view", "src", "20", "20", "40", "40", "--swatch", "#FF8000", "--payload",
                       "700000"},
                      {"Drag From"});
    auto to = Probe({"--window", "Drag To", "420", "120", "260", "200", //
                     "--view", "dst", "20", "20", "200", "150"},
                    {"Drag To"});
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    ScreenPoint at = InWindow(*fServer, "Drag To", 120, 90);
    PressAndMove(*fServer, InWindow(*fServer, "Drag From", 40, 40), at, 10);
    ASSERT_TRUE(to->WaitForLine("moved dst 0 PSTE #FF8000"));
    fServer->Release(1);
    std::string line;
    ASSERT_TRUE(to->WaitForLine("drop dst", &line));
    EXPECT_EQ(line, DropLine("dst", at) + " payload=<700000 Z>");
}

// Escape ends the drag where it is: no drop anywhere, the image goes, the views see it leave,
// and the pointer is free again.
TEST_P(DragTest, EscapeCancelsWithNoDelivery)
{
    auto probe =
        Probe({"--window", "Drag Window", "100", "100", "360", "220",                        //
               "--view",   "src",         "20",  "20",  "40",  "40",  "--swatch", "#FF8000", //
               "--view",   "dst",         "120", "20",  "220", "180"},
              {"Drag Window"});
    ASSERT_NE(probe, nullptr);
    ScreenPoint at = InWindow(*fServer, "Drag Window", 230, 110);
    PressAndMove(*fServer, InWindow(*fServer, "Drag Window", 40, 40), at);
    ASSERT_TRUE(probe->WaitForLine("moved dst 0 PSTE"));
    // The image lies under the pointer, its hot spot on the orange square.
    const Rgb fill{255, 128, 0}, white{255, 255, 255};
    ASSERT_TRUE(fServer->WaitForPixel(at.x, at.y, [&](Rgb c) { return c == fill; }));
    fServer->KeyDown("Escape");
    fServer->KeyUp("Escape");
    ASSERT_TRUE(probe->WaitForLine("moved dst 2 PSTE"));
    EXPECT_TRUE(fServer->WaitForPixel(at.x, at.y, [&](Rgb c) { return c == white; }))
        << "the image is gone";
    fServer->Release(1);
    ASSERT_TRUE(fServer->WaitForPointerFree());
    fServer->Click(at.x, at.y);
    ASSERT_TRUE(probe->WaitForLine("down dst"));
    EXPECT_TRUE(LinesWith(*probe, "drop").empty());
    EXPECT_TRUE(LinesWith(*probe, "window-drop").empty());
}

// The swatch image is shown with its hot spot (14, 14) under the pointer: the bevel, the color
// and the transparent corners where they belong. Without a compositor the shadow of alpha 100
// is dithered: some of its pixels black, the rest showing what lies under it.
TEST_P(DragTest, TheImageFollowsThePointerAtItsHotSpot)
{
    auto probe =
        Probe({"--window", "Drag Window", "100", "100", "360", "220",                        //
               "--view",   "src",         "20",  "20",  "40",  "40",  "--swatch", "#FF8000", //
               "--view",   "dst",         "120", "20",  "220", "180"},
              {"Drag Window"});
    ASSERT_NE(probe, nullptr);
    const Rgb white{255, 255, 255}, fill{255, 128, 0}, light{255, 193, 40}, dark{204, 102, 0};
    ScreenPoint first = InWindow(*fServer, "Drag Window", 200, 80);
    PressAndMove(*fServer, InWindow(*fServer, "Drag Window", 40, 40), first);
    ASSERT_TRUE(probe->WaitForLine("moved dst 0 PSTE"));
    for (ScreenPoint at : {first, InWindow(*fServer, "Drag Window", 290, 160)}) {
        MoveOn(*fServer, first, at, 3);
        // The image follows on its own time: wait until it lies at this point.
        Image image;
        auto pixel = [&](int x, int y) { return ToRgb(image.At(x, y)); };
        bool placed = false;
        for (Microseconds deadline = Now() + 5000000; !placed && Now() < deadline; Pause(10000)) {
            image = fServer->Capture(at.x - 14, at.y - 14, 17, 17);
            placed = image.width == 17 && pixel(0, 0) == light && pixel(14, 14) == fill &&
                     pixel(15, 15) == dark;
        }
        ASSERT_TRUE(placed) << fServer->SaveScreenshot("image-placement");
        EXPECT_EQ(pixel(0, 16), white);
        EXPECT_EQ(pixel(16, 0), white);
        for (int i = 0; i <= 15; i++) {
            EXPECT_EQ(pixel(i, 0), light) << "top row at " << i;
            EXPECT_EQ(pixel(0, i), light) << "left column at " << i;
        }
        for (int i = 1; i <= 15; i++) {
            EXPECT_EQ(pixel(i, 15), dark) << "bottom row at " << i;
            EXPECT_EQ(pixel(15, i), dark) << "right column at " << i;
        }
        for (int y = 1; y <= 14; y++) {
            for (int x = 1; x <= 14; x++)
                EXPECT_EQ(pixel(x, y), fill) << x << "," << y;
        }
        int black = 0;
        for (int i = 1; i <= 16; i++) {
            for (Rgb c : {pixel(16, i), pixel(i, 16)}) {
                const Rgb black3{0, 0, 0};
                EXPECT_TRUE(c == black3 || c == white);
                black += c == black3;
            }
        }
        // 31 shadow pixels (the corner counted twice above), about 6 in 16 of them shown.
        EXPECT_GE(black, 6);
        EXPECT_LE(black, 20);
        first = at;
    }
    fServer->Release(1);
    ASSERT_TRUE(probe->WaitForLine("drop dst"));
}

// The drawing mode decides what of the image shows: B_OP_COPY the whole square, the
// transparent corners in their magic color and the shadow solid black; B_OP_OVER all but the
// transparent corners.
TEST_P(DragTest, TheDrawingModeDecidesWhatOfTheImageShows)
{
    struct Case
    {
        const char* mode;
        Rgb corner;
    };
    const Rgb white{255, 255, 255}, black{0, 0, 0}, magic{0x77, 0x74, 0x77}, fill{255, 128, 0},
        light{255, 193, 40}, dark{204, 102, 0};
    for (const Case& c : {Case{"copy", magic}, Case{"over", white}}) {
        SCOPED_TRACE(c.mode);
        // A title of its own: the last case's window may still be going.
        std::string title = std::string("Drag ") + c.mode;
        auto probe =
            Probe({"--window", title,  "100", "100", "360", "220",                        //
                   "--view",   "src",  "20",  "20",  "40",  "40",  "--swatch", "#FF8000", //
                   "--mode",   c.mode,                                                    //
                   "--view",   "dst",  "120", "20",  "220", "180"},
                  {title});
        ASSERT_NE(probe, nullptr);
        ScreenPoint at = InWindow(*fServer, title, 230, 110);
        PressAndMove(*fServer, InWindow(*fServer, title, 40, 40), at);
        ASSERT_TRUE(probe->WaitForLine("moved dst 0 PSTE"));
        Image image;
        auto pixel = [&](int x, int y) { return ToRgb(image.At(x, y)); };
        bool placed = false;
        for (Microseconds deadline = Now() + 5000000; !placed && Now() < deadline; Pause(10000)) {
            image = fServer->Capture(at.x - 14, at.y - 14, 17, 17);
            placed = image.width == 17 && pixel(0, 0) == light && pixel(14, 14) == fill &&
                     pixel(15, 15) == dark;
        }
        ASSERT_TRUE(placed) << fServer->SaveScreenshot("mode-placement");
        EXPECT_EQ(pixel(16, 0), c.corner);
        EXPECT_EQ(pixel(0, 16), c.corner);
        for (int i = 1; i <= 16; i++) {
            EXPECT_EQ(pixel(16, i), black) << "right shadow at " << i;
            EXPECT_EQ(pixel(i, 16), black) << "bottom shadow at " << i;
        }
        fServer->Release(1);
        ASSERT_TRUE(probe->WaitForLine("drop dst"));
    }
}

// The rectangle form drags an outline of the rectangle, the pressed point keeping its place.
TEST_P(DragTest, RectangleFormDragsAnOutline)
{
    auto probe =
        Probe({"--window", "Drag Window", "100", "100", "360", "220",                         //
               "--view",   "src",         "20",  "20",  "40",  "30",  "--outline", "#FF8000", //
               "--view",   "dst",         "120", "20",  "220", "180"},
              {"Drag Window"});
    ASSERT_NE(probe, nullptr);
    // Pressed at (10, 5) of the view; the first motion, one pixel on, starts the drag.
    ScreenPoint from = InWindow(*fServer, "Drag Window", 30, 25);
    ScreenPoint start{from.x + 1, from.y};
    PressAndMove(*fServer, from, start, 1);
    ASSERT_TRUE(probe->WaitForLine("drag src"));
    ScreenPoint at = InWindow(*fServer, "Drag Window", 200, 100);
    MoveOn(*fServer, start, at, 6);
    ASSERT_TRUE(probe->WaitForLine("moved dst 0 PSTE"));
    const Rgb outline{80, 80, 80}, white{255, 255, 255};
    ScreenPoint corner{at.x - 11, at.y - 5};
    Image image;
    bool placed = false;
    for (Microseconds deadline = Now() + 5000000; !placed && Now() < deadline; Pause(10000)) {
        image = fServer->Capture(corner.x, corner.y, 40, 30);
        placed = image.width == 40 && ToRgb(image.At(0, 0)) == outline &&
                 ToRgb(image.At(39, 29)) == outline;
    }
    ASSERT_TRUE(placed) << fServer->SaveScreenshot("outline-placement");
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {20, 0}, {39, 15}})
        EXPECT_EQ(ToRgb(image.At(x, y)), outline) << x << "," << y;
    for (auto [x, y] : {std::pair{1, 1}, {20, 15}, {38, 28}})
        EXPECT_EQ(ToRgb(image.At(x, y)), white) << x << "," << y << " shows what lies under";
    fServer->Release(1);
    std::string line;
    ASSERT_TRUE(probe->WaitForLine("drop dst", &line));
    EXPECT_EQ(line.substr(0, line.find(" text/plain")),
              "drop dst PSTE " + std::to_string(at.x) + " " + std::to_string(at.y) + " 11 5");
}

// Where a compositor runs, the image is blended with what lies under it: the shadow of alpha
// 100 darkens the white below it evenly, the transparent corners leave it as it was.
TEST(DragImageTest, ACompositorBlendsTheImage)
{
    if (access("/usr/bin/xcompmgr", X_OK) != 0)
        GTEST_SKIP() << "xcompmgr is not installed (build.sh installs it)";
    DisplayServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    TestProgram compositor(server, {"xcompmgr"});
    xcb_connection_t* c = server.Connection();
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_CM_S0"), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_atom_t selection = atom->atom;
    free(atom);
    auto composited = [&] {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        bool owned = owner != nullptr && owner->owner != XCB_NONE;
        free(owner);
        return owned;
    };
    bool running = false;
    for (Microseconds deadline = Now() + 5000000; !running && Now() < deadline; Pause(20000))
        running = composited();
    ASSERT_TRUE(running) << "xcompmgr did not take the screen";

    std::string error;
    auto probe =
        StartProbe(server, {"--window", "Drag Window", "100", "100", "360", "220", //
                            "--view",   "src",         "20",  "20",  "40",  "40",  "--swatch",
                            "#FF8000",  "--view",      "dst", "120", "20",  "220", "180"},
                   {"Drag Window"}, &error);
    ASSERT_NE(probe, nullptr) << error;
    const Rgb white{255, 255, 255}, fill{255, 128, 0}, light{255, 193, 40}, dark{204, 102, 0};
    ScreenPoint at = InWindow(server, "Drag Window", 230, 110);
    PressAndMove(server, InWindow(server, "Drag Window", 40, 40), at);
    ASSERT_TRUE(probe->WaitForLine("moved dst 0 PSTE"));
    ASSERT_TRUE(server.WaitForPixel(at.x, at.y, [&](Rgb color) { return color == fill; }));
    // The compositor paints on its own time: wait for the whole image.
    Image image;
    auto pixel = [&](int x, int y) { return ToRgb(image.At(x, y)); };
    auto near = [](Rgb color, int value) {
        return std::abs(color.red - value) <= 1 && std::abs(color.green - value) <= 1 &&
               std::abs(color.blue - value) <= 1;
    };
    bool painted = false;
    for (Microseconds deadline = Now() + 5000000; !painted && Now() < deadline; Pause(20000)) {
        image = server.Capture(at.x - 14, at.y - 14, 17, 17);
        painted = image.width == 17 && pixel(0, 0) == light && near(pixel(16, 16), 155);
    }
    ASSERT_TRUE(painted) << server.SaveScreenshot("composited");
    EXPECT_EQ(pixel(16, 0), white);
    EXPECT_EQ(pixel(0, 16), white);
    EXPECT_EQ(pixel(7, 7), fill);
    EXPECT_EQ(pixel(15, 8), dark);
    for (int i = 1; i <= 16; i++) {
        EXPECT_TRUE(near(pixel(16, i), 155)) << "right shadow at " << i;
        EXPECT_TRUE(near(pixel(i, 16), 155)) << "bottom shadow at " << i;
    }
    server.Release(1);
    EXPECT_TRUE(probe->WaitForLine("drop dst"));
}

INSTANTIATE_TEST_SUITE_P(Drag, DragTest, ::testing::Bool(), WithManager);

} // namespace

} // namespace velmoor::test
