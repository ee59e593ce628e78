// Drags between our programs and programs no one here wrote: two stand-ins written on xcb
// alone (ForeignSource.cpp, ForeignTarget.cpp) and a GTK text entry (zenity).
#include "DndTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace velmoor::test {

namespace {

constexpr Microseconds kBeyondTimeLimits = 9000000; // the platform's limits are 5 s

// The probe: a swatch of #FF8000 and a drop view, in a window at (300, 100).
const std::vector<std::string> kProbeArguments = {
    "--window", "Drop Here", "300", "100", "320", "220",                        //
    "--view",   "src",       "20",  "20",  "40",  "40",  "--swatch", "#FF8000", //
    "--view",   "dst",       "100", "20",  "200", "180"};

class InteropTest : public ::testing::Test
{
protected:
    virtual bool WithWindowManager() const { return false; }

    void SetUp() override
    {
        DisplayServer::Options options;
        options.windowManager = WithWindowManager();
        fServer = std::make_unique<DisplayServer>(options);
        ASSERT_TRUE(fServer->IsRunning()) << fServer->Error();
        std::string error;
        fProbe = StartProbe(*fServer, kProbeArguments, {"Drop Here"}, &error);
        ASSERT_NE(fProbe, nullptr) << error;
    }

    void TearDown() override
    {
        if (HasFailure() && fServer && fServer->IsRunning())
            fServer->SaveScreenshot(
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    std::unique_ptr<TestProgram> Foreign(const std::vector<std::string>& argv)
    {
        auto program = std::make_unique<TestProgram>(*fServer, argv);
        EXPECT_TRUE(program->WaitForLine("ready"));
        return program;
    }

    ScreenPoint Probe(int32_t x, int32_t y) { return InWindow(*fServer, "Drop Here", x, y); }

    // A click on the probe's drop view gets through: nothing holds the pointer, and the probe
    // handles its input. Everything the probe printed before it is in by then.
    void ExpectProbeAnswers()
    {
        ASSERT_TRUE(fServer->WaitForPointerFree()) << "something still holds the pointer";
        ScreenPoint at = Probe(200, 190);
        fServer->Click(at.x, at.y);
        EXPECT_TRUE(fProbe->WaitForLine("down dst"));
    }

    std::unique_ptr<DisplayServer> fServer;
    std::unique_ptr<TestProgram> fProbe;
};

// A drop of another program: a color, or text that spells one, arrives as the dragged-color
// message; other text alone; malformed, oversized or never served data not at all, and the
// source is told so.
TEST_F(InteropTest, DropsOfOtherProgramsArriveAsColorOrText)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> offers;
        std::string fields;   // of the drop, "" for none
        bool refused = false; // at once, by the XdndStatus
    };
    const std::string green = "text/plain=#00FF00 RGBColor=0,255,0,255";
    const Case cases[] = {
        {"a color and its text: the color wins",
         {"application/x-color=color16:0,65535,0,65535", "UTF8_STRING=text:#00ff00",
          "text/plain=text:#00ff00"},
         green},
        {"a color as format 8", {"application/x-color=color8:0,65535,0,65535"}, green},
        {"a color with its alpha",
         {"application/x-color=color16:65535,32896,0,32768"},
         "text/plain=#FF8000 RGBColor=255,128,0,128"},
        {"text that spells a color", {"UTF8_STRING=text:#00FF00"}, green},
        {"Latin-1 text that spells a color", {"STRING=text:#00FF00"}, green},
        {"other text", {"text/plain;charset=utf-8=text:hello there"}, "text/plain=hello there"},
        {"a color of six bytes", {"application/x-color=bytes:ffff0000ffff"}, ""},
        {"text of two megabytes", {"UTF8_STRING=repeat:2097152"}, ""},
        {"a type we do not take", {"image/png=bytes:89504e47"}, "", true},
    };
    ScreenPoint from{90, 150};
    ScreenPoint at = Probe(200, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {
            VELMOOR_DND_FOREIGN_SOURCE, "Foreign Source", "40", "100", "100", "100"};
        argv.insert(argv.end(), c.offers.begin(), c.offers.end());
        auto source = Foreign(argv);
        size_t drops = LinesWith(*fProbe, "drop ").size();
        PressAndMove(*fServer, from, at, 10);
        if (!c.fields.empty()) {
            std::string text = c.fields.substr(11, c.fields.find(' ', 11) - 11);
            EXPECT_TRUE(fProbe->WaitForLine("moved dst 0 PSTE " + text))
                << "the views see the converted message while it moves";
        }
        if (c.refused) {
            EXPECT_TRUE(source->WaitForLine("status 0"));
        }
        fServer->Release(1);
        ASSERT_TRUE(source->WaitForLine("released"));
        if (c.fields.empty()) {
            if (!c.refused) {
                EXPECT_TRUE(source->WaitForLine("finished 0"));
            }
            ExpectProbeAnswers();
            EXPECT_EQ(LinesWith(*fProbe, "drop ").size(), drops) << "nothing was delivered";
        } else {
            std::string line;
            ASSERT_TRUE(fProbe->WaitForLine("drop dst", &line));
            EXPECT_EQ(line, "drop dst PSTE " + std::to_string(at.x) + " " + std::to_string(at.y) +
                                " 0 0 " + c.fields);
            EXPECT_TRUE(source->WaitForLine("finished 1"));
            ExpectProbeAnswers();
        }
    }
}

// A source that never answers the request for its data: the drop is given up after the time
// limit, the source told, nothing delivered.
TEST_F(InteropTest, ASourceThatNeverServesItsDataIsGivenUp)
{
    auto source = Foreign({VELMOOR_DND_FOREIGN_SOURCE, "Foreign Source", "40", "100", "100", "100",
                           "--no-serve", "application/x-color=color16:0,65535,0,65535"});
    PressAndMove(*fServer, {90, 150}, Probe(200, 100), 10);
    fServer->Release(1);
    ASSERT_TRUE(source->WaitForLine("released"));
    EXPECT_TRUE(source->WaitForLine("finished 0", nullptr, kBeyondTimeLimits));
    EXPECT_FALSE(LinesWith(*source, "request application/x-color").empty());
    ExpectProbeAnswers();
    EXPECT_TRUE(LinesWith(*fProbe, "drop ").empty());
}

// A source that dies in the middle of its drag leaves our views as they were: they see the
// drag leave, nothing arrives.
TEST_F(InteropTest, ASourceThatDiesMidDragLeavesTheTargetUnchanged)
{
    auto source = Foreign({VELMOOR_DND_FOREIGN_SOURCE, "Foreign Source", "40", "100", "100", "100",
                           "--die-after-status", "UTF8_STRING=text:#00FF00"});
    PressAndMove(*fServer, {90, 150}, Probe(200, 100), 10);
    ASSERT_TRUE(source->WaitForExit());
    fServer->Release(1);
    ExpectProbeAnswers();
    EXPECT_TRUE(LinesWith(*fProbe, "drop ").empty());
    EXPECT_EQ(LinesWith(*fProbe, "moved dst 0").size(), LinesWith(*fProbe, "moved dst 2").size())
        << "a view that saw the drag enter saw it leave";
}

// What our drag offers another program: its types, the color as application/x-color, the text
// under every text type; the drop reaches no view of ours.
TEST_F(InteropTest, AnotherProgramReceivesTheColorAndTheText)
{
    auto target =
        Foreign({VELMOOR_DND_FOREIGN_TARGET, "Foreign Target", "40", "400", "240", "160", "accept",
                 "TARGETS", "application/x-color", "UTF8_STRING", "text/plain", "STRING", "TEXT"});
    PressAndMove(*fServer, Probe(40, 40), {150, 480}, 10);
    std::string line;
    ASSERT_TRUE(target->WaitForLine("enter", &line));
    EXPECT_EQ(line, "enter 5 application/x-vnd.velmoor-message,application/x-color,UTF8_STRING,"
                    "text/plain;charset=utf-8,text/plain,STRING");
    ASSERT_TRUE(target->WaitForLine("position"));
    fServer->Release(1);
    ASSERT_TRUE(target->WaitForLine("drop"));
    const std::string text = "23464638303030"; // "#FF8000"
    const std::string expected[] = {
        "data TARGETS application/x-vnd.velmoor-message,application/x-color,UTF8_STRING,"
        "text/plain;charset=utf-8,text/plain,STRING,TARGETS,TEXT",
        "data application/x-color application/x-color 16 ffff80800000ffff",
        "data UTF8_STRING UTF8_STRING 8 " + text,
        "data text/plain text/plain 8 " + text,
        "data STRING STRING 8 " + text,
        "data TEXT UTF8_STRING 8 " + text,
    };
    for (const std::string& data : expected) {
        ASSERT_TRUE(target->WaitForLine("data", &line));
        EXPECT_EQ(line, data);
    }
    EXPECT_TRUE(target->WaitForLine("finished"));
    ExpectProbeAnswers();
    EXPECT_TRUE(LinesWith(*fProbe, "drop ").empty());
}

// A window that takes drops through its XdndProxy gets them there.
TEST_F(InteropTest, AWindowWithAProxyGetsTheDropThroughIt)
{
    auto target = Foreign({VELMOOR_DND_FOREIGN_TARGET, "Foreign Target", "40", "400", "240", "160",
                           "proxy", "UTF8_STRING"});
    PressAndMove(*fServer, Probe(40, 40), {150, 480}, 10);
    ASSERT_TRUE(target->WaitForLine("enter 5 "));
    ASSERT_TRUE(target->WaitForLine("position 150 480"));
    fServer->Release(1);
    ASSERT_TRUE(target->WaitForLine("drop"));
    EXPECT_TRUE(target->WaitForLine("data UTF8_STRING UTF8_STRING 8 23464638303030"));
    EXPECT_TRUE(target->WaitForLine("finished"));
    ExpectProbeAnswers();
}

// A target that refuses: the release ends the drag at once, with a Leave and no Drop, the image
// gone and the pointer free.
TEST_F(InteropTest, ADropOnARefusingWindowEndsTheDragCleanly)
{
    auto target = Foreign(
        {VELMOOR_DND_FOREIGN_TARGET, "Foreign Target", "40", "400", "240", "160", "refuse"});
    ScreenPoint at{150, 480};
    PressAndMove(*fServer, Probe(40, 40), at, 10);
    ASSERT_TRUE(target->WaitForLine("position"));
    const Rgb fill{255, 128, 0}, white{255, 255, 255};
    ASSERT_TRUE(fServer->WaitForPixel(at.x, at.y, [&](Rgb c) { return c == fill; }));
    fServer->Release(1);
    ASSERT_TRUE(target->WaitForLine("leave"));
    EXPECT_TRUE(fServer->WaitForPixel(at.x, at.y, [&](Rgb c) { return c == white; }));
    ExpectProbeAnswers();
    EXPECT_TRUE(LinesWith(*target, "drop").empty());
    EXPECT_TRUE(LinesWith(*fProbe, "drop ").empty());
}

// A target that never answers holds nothing: the pointer is free and the program works at once
// after the release, and the target gets its Leave when the time limit passes.
TEST_F(InteropTest, ASilentTargetDoesNotHoldTheSource)
{
    auto target = Foreign(
        {VELMOOR_DND_FOREIGN_TARGET, "Foreign Target", "40", "400", "240", "160", "silent"});
    PressAndMove(*fServer, Probe(40, 40), {150, 480}, 10);
    ASSERT_TRUE(target->WaitForLine("position"));
    fServer->Release(1);
    ExpectProbeAnswers();
    EXPECT_TRUE(LinesWith(*target, "leave").empty()) << "still waiting for the answer";
    EXPECT_TRUE(target->WaitForLine("leave", nullptr, kBeyondTimeLimits));
    EXPECT_TRUE(LinesWith(*target, "drop").empty());
    EXPECT_EQ(LinesWith(*target, "position").size(), 1u)
        << "one position outstanding at a time: the rest wait for an answer that never comes";
    // And the next drag works as ever.
    PressAndMove(*fServer, Probe(40, 40), Probe(200, 100), 10);
    fServer->Release(1);
    EXPECT_TRUE(fProbe->WaitForLine("drop dst"));
}

// A target that takes the data but never says it has finished: the next drag does not wait
// for it.
TEST_F(InteropTest, ATargetThatNeverFinishesDoesNotBlockTheNextDrag)
{
    auto target = Foreign({VELMOOR_DND_FOREIGN_TARGET, "Foreign Target", "40", "400", "240", "160",
                           "unfinished", "application/x-color"});
    PressAndMove(*fServer, Probe(40, 40), {150, 480}, 10);
    ASSERT_TRUE(target->WaitForLine("position"));
    fServer->Release(1);
    ASSERT_TRUE(target->WaitForLine("data application/x-color application/x-color 16"));
    PressAndMove(*fServer, Probe(40, 40), Probe(200, 100), 10);
    fServer->Release(1);
    EXPECT_TRUE(fProbe->WaitForLine("drop dst"));
}

// With a window manager, which gives the dialog the keyboard when it is clicked.
class GtkInteropTest : public InteropTest
{
protected:
    bool WithWindowManager() const override { return true; }
};

// A GTK text entry takes the dragged text.
TEST_F(GtkInteropTest, AGtkEntryTakesTheDraggedText)
{
    if (access("/usr/bin/zenity", X_OK) != 0)
        GTEST_SKIP() << "zenity is not installed (build.sh installs it)";
    auto zenity = std::make_unique<TestProgram>(
        *fServer,
        std::vector<std::string>{"zenity", "--entry", "--title", "Entry", "--text", "Drop here"},
        std::map<std::string, std::string>{{"NO_AT_BRIDGE", "1"}, {"GDK_BACKEND", "x11"}});
    xcb_window_t window = fServer->WaitForWindow("Entry", 20000000);
    if (window == 0)
        GTEST_SKIP() << "GTK could not open a window on the private server";
    // The entry is the widest white field of the dialog, found where it is in the window
    // once two looks in a row agree: GTK may still lay the dialog out, or the window manager
    // move it, after it first shows.
    Image image;
    WindowGeometry geometry;
    ScreenPoint entry, previous{-1, -1};
    WindowGeometry previousGeometry;
    bool found = false;
    for (Microseconds deadline = Now() + 10000000; !found && Now() < deadline; Pause(100000)) {
        geometry = fServer->Geometry(window);
        image = fServer->Capture(geometry.x, geometry.y, geometry.width, geometry.height);
        int32_t best = 0;
        ScreenPoint seen{-1, -1};
        for (int32_t y = 0; y < image.height; y++) {
            int32_t run = 0;
            for (int32_t x = 0; x < image.width; x++) {
                run = ToRgb(image.At(x, y)) == Rgb{255, 255, 255} ? run + 1 : 0;
                if (run > best && run > image.width / 2) {
                    best = run;
                    seen = {x - run / 2, y};
                }
            }
        }
        found = seen.x >= 0 && seen.x == previous.x && seen.y == previous.y &&
                geometry.x == previousGeometry.x && geometry.y == previousGeometry.y &&
                geometry.width == previousGeometry.width &&
                geometry.height == previousGeometry.height;
        previous = seen;
        previousGeometry = geometry;
        entry = {geometry.x + seen.x, geometry.y + seen.y};
    }
    ASSERT_TRUE(found) << "no entry in " << fServer->SaveScreenshot("zenity");
    PressAndMove(*fServer, Probe(40, 40), entry, 12, 40000);
    fServer->Release(1);
    // The text appears in the entry; then Return closes the dialog, which prints it.
    // Looked for in the window where it is now, in case it has moved since, between the
    // field's first and last white rows near where it was: the row found above is the field's
    // first wide one, and whether that is its top depends on the focus ring GTK drew then.
    const int32_t entryRow = entry.y - geometry.y;
    auto hasText = [&] {
        WindowGeometry now = fServer->Geometry(window);
        Image shot = fServer->Capture(now.x, now.y, now.width, now.height);
        auto wide = [&](int32_t y) {
            int32_t run = 0;
            for (int32_t x = 0; x < shot.width; x++) {
                run = ToRgb(shot.At(x, y)) == Rgb{255, 255, 255} ? run + 1 : 0;
                if (run > shot.width / 2)
                    return true;
            }
            return false;
        };
        int32_t top = -1, bottom = -1;
        for (int32_t y = std::max(0, entryRow - 20); y < std::min(shot.height, entryRow + 40);
             y++) {
            if (wide(y)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        // Text, not the caret: a row with several dark pixels.
        for (int32_t y = top + 1; top >= 0 && y < bottom; y++) {
            int32_t dark = 0;
            for (int32_t x = 0; x < shot.width; x++) {
                Rgb c = ToRgb(shot.At(x, y));
                dark += c.red < 100 && c.green < 100 && c.blue < 100 ? 1 : 0;
            }
            if (dark >= 5)
                return true;
        }
        return false;
    };
    bool shown = false;
    for (Microseconds deadline = Now() + 10000000; !shown && Now() < deadline; Pause(50000))
        shown = hasText();
    EXPECT_TRUE(shown) << "no text in the entry: " << fServer->SaveScreenshot("zenity-drop");
    fServer->Click(entry.x, entry.y);
    // GTK gives the keyboard focus to a child window of its dialog.
    auto dialogFocused = [&] {
        xcb_window_t focus = fServer->InputFocus();
        for (int depth = 0; focus != 0 && depth < 4; depth++) {
            if (focus == window)
                return true;
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
                fServer->Connection(), xcb_query_tree(fServer->Connection(), focus), nullptr);
            focus = tree != nullptr ? tree->parent : 0;
            free(tree);
        }
        return false;
    };
    bool focused = false;
    for (Microseconds deadline = Now() + 5000000; !focused && Now() < deadline; Pause(20000))
        focused = dialogFocused();
    EXPECT_TRUE(focused) << "the dialog did not get the keyboard";
    fServer->TypeKey("Return");
    std::string line;
    ASSERT_TRUE(zenity->WaitForLine("", &line, 10000000)) << fServer->SaveScreenshot("zenity");
    EXPECT_NE(line.find("#FF8000"), std::string::npos) << line;
}

} // namespace

} // namespace velmoor::test
