// The real Waxbox and Sketchtin under a real mouse, launched by the recording client through
// the roster on a private X server: presses on crayons and pencils, the colors that come to
// the view from the client, the palette, the eyedropper and drops, what the client receives of
// each, and what the selected crayon or pencil shows. Both programs follow the same rules, so
// every test runs on both; each also leaves a picture of its panel beside the test program.
#include "PickerSession.h"
#include "ScreenPattern.h"

#include "ColorPickerPanel.h"
#include "ColorPickerProtocol.h"
#include "ColoredPencil.h"
#include "Crayon.h"
#include "SelectedColoredPencil.h"
#include "SelectedCrayon.h"
#include "Sketchtin.h"
#include "StaggeredBox.h"
#include "Waxbox.h"

#include <AppDefs.h>
#include <LayoutBuilder.h>
#include <Screen.h>
#include <TypeConstants.h>
#include <Window.h>

#include "DisplayHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace picker_test;
using velmoor::test::Rgb;
using velmoor::test::WindowGeometry;

namespace {

const rgb_color kInitColor = make_color(10, 20, 30, 200);

// Where the parts of a box picker's window lie, relative to its content.
struct BoxLayout
{
    int32 width = 0;
    int32 height = 0;
    BRect selected;
    std::vector<BRect> items;
    BRect palette;
    BRect eyeDropper;
    BRect box; // the picker view
};

BRect InWindow(BView* view)
{
    BRect screen = view->ConvertToScreen(view->Bounds());
    BPoint origin = view->Window()->Frame().LeftTop();
    return screen.OffsetByCopy(-origin.x, -origin.y);
}

BoxLayout Measure(BWindow* window, BView* box)
{
    window->Layout(true);
    BoxLayout layout;
    layout.width = static_cast<int32>(window->Bounds().Width()) + 1;
    layout.height = static_cast<int32>(window->Bounds().Height()) + 1;
    layout.box = InWindow(box);
    // The selected item comes first, then the 48 in index order.
    layout.selected = InWindow(box->ChildAt(0));
    for (int32 i = 1; i < box->CountChildren(); i++)
        layout.items.push_back(InWindow(box->ChildAt(i)));
    if (BView* palette = window->FindView("containers view"))
        layout.palette = InWindow(palette);
    if (BView* eyeDropper = window->FindView("eye dropper"))
        layout.eyeDropper = InWindow(eyeDropper);
    window->Quit();
    return layout;
}

// One of the two programs, and what the tests need to know of it.
struct BoxPicker
{
    const char* name;
    PickerProgram program;
    std::function<BView*()> makeView;
    // Whether the selected item shows a dark color with the grey body.
    bool greyBodyWhenDark;
    // A pixel of the selected item's body, and of its tip or lead, in the item.
    BPoint body;
    BPoint tip;
};

const BoxPicker kPickers[] = {
    {"Waxbox",
     {WAXBOX_PATH, "application/x-vnd.Velmoor-Waxbox"},
     [] { return static_cast<BView*>(new Waxbox(make_color(255, 0, 0))); },
     true,
     BPoint(10, 150),
     BPoint(10, 10)},
    {"Sketchtin",
     {SKETCHTIN_PATH, "application/x-vnd.Velmoor-Sketchtin"},
     [] { return static_cast<BView*>(new Sketchtin(make_color(255, 0, 0))); },
     false,
     BPoint(10, 150),
     BPoint(9, 4)},
};

void PrintTo(const BoxPicker& picker, std::ostream* out)
{
    *out << picker.name;
}

class BoxInputTest : public PickerDisplayTest, public ::testing::WithParamInterface<BoxPicker>
{
public:
    void SetUp() override
    {
        BView* view = GetParam().makeView();
        auto* panel = new ColorPickerPanel(view, nullptr, static_cast<color_control_layout>(4),
                                           B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
                                           B_CURRENT_WORKSPACE);
        fBox = Measure(panel, view);
    }

    void StartPicker(bool windowManager) { Start(windowManager, GetParam().program); }

    // Launches the picker and waits for its panel and, with a color, for the one report of it.
    Panel OpenBox(const std::string& id, const std::string& options, bool withColor = true)
    {
        Panel panel;
        panel.id = id;
        panel.team = fSession->Launch(id, options);
        EXPECT_GT(panel.team, 0) << "launch of " << id;
        panel.window = fServer->WaitForWindow(Title(id));
        EXPECT_NE(panel.window, 0u) << "no window " << Title(id);
        fServer->WaitForGeometry(panel.window, [](const WindowGeometry& g) { return g.viewable; });
        panel.geometry = fServer->Geometry(panel.window);
        EXPECT_TRUE(fSession->WaitForCount(id, withColor ? 2 : 1))
            << Describe(fSession->Messages(id));
        return panel;
    }

    void ClickItem(const Panel& panel, int32 index)
    {
        BPoint center = Center(index < 0 ? fBox.selected : fBox.items[size_t(index)]);
        fServer->Click(panel.X(center.x), panel.Y(center.y));
    }

    // Waits until the selected item shows the color at the point of its picture.
    bool SelectedShows(const Panel& panel, BPoint where, Rgb color)
    {
        return fServer->WaitForPixel(panel.X(fBox.selected.left + where.x),
                                     panel.Y(fBox.selected.top + where.y),
                                     [&](Rgb pixel) { return pixel == color; });
    }
    bool SelectedShows(const Panel& panel, rgb_color color)
    {
        return SelectedShows(panel, GetParam().body, Rgb{color.red, color.green, color.blue});
    }

    // Everything the client receives after the messages it had: a change of its own sent now
    // comes back last, so whatever the picker reported before it has arrived by then.
    std::vector<Received> ReportsSince(const Panel& panel, size_t before)
    {
        fSession->Command("vch " + panel.id + " 1 2 3 255");
        std::vector<Received> reports;
        EXPECT_TRUE(velmoor::test::WaitFor([&] {
            std::vector<Received> messages = fSession->Messages(panel.id);
            rgb_color color;
            return messages.size() > before &&
                   FindColor(&messages.back().message, kValueField, &color) &&
                   SameColor(color, make_color(1, 2, 3, 255));
        })) << Describe(fSession->Messages(panel.id));
        std::vector<Received> messages = fSession->Messages(panel.id);
        if (messages.size() > before)
            reports.assign(messages.begin() + static_cast<ptrdiff_t>(before), messages.end() - 1);
        return reports;
    }

    // The inside of the palette's first swatch, white on a first run.
    bool FindFirstSwatch(const Panel& panel, BPoint* where)
    {
        int32 first = -1;
        velmoor::test::WaitFor([&] {
            velmoor::test::Image strip =
                fServer->Capture(panel.X(fBox.palette.left), panel.Y(fBox.palette.top + 10),
                                 static_cast<int32>(fBox.palette.Width()) + 1, 1);
            for (int32 column = 0; column < strip.width && first < 0; column++) {
                if (velmoor::test::ToRgb(strip.At(column, 0)) == Rgb{255, 255, 255})
                    first = column;
            }
            return first >= 0;
        });
        *where = BPoint(panel.X(fBox.palette.left + first + 7), panel.Y(fBox.palette.top + 10));
        return first >= 0;
    }

    BoxLayout fBox;
};

Rgb Indexed(uint8 index)
{
    rgb_color color = BScreen().ColorForIndex(index);
    return Rgb{color.red, color.green, color.blue};
}

TEST_P(BoxInputTest, PressesReportTheColorAndTheSelectedOneShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(StartPicker(true));
    Panel panel = OpenBox("press", "point=300,100 color=10,20,30,200");
    size_t before = fSession->Messages("press").size();

    // Crayon or pencil 24, twice: two reports of its orange, and the selected one turns orange.
    for (int press = 1; press <= 2; press++) {
        ClickItem(panel, 24);
        ASSERT_TRUE(fSession->WaitForCount("press", before + press)) << "press " << press;
    }
    EXPECT_TRUE(SelectedShows(panel, make_color(255, 128, 0)));
    std::vector<Received> reports = ReportsSince(panel, before);
    ASSERT_EQ(reports.size(), 2u) << Describe(reports);
    for (const Received& report : reports) {
        const BMessage& message = report.message;
        EXPECT_EQ(message.what, B_VALUE_CHANGED);
        EXPECT_FALSE(message.WasDropped());
        type_code type;
        int32 count = 0;
        ASSERT_EQ(message.GetInfo(kValueField, &type, &count), B_OK);
        EXPECT_EQ(count, 1) << Describe(message);
        rgb_color color;
        ASSERT_TRUE(FindColor(&message, kValueField, &color));
        EXPECT_TRUE(SameColor(color, make_color(255, 128, 0, 255))) << Describe(message);
        EXPECT_TRUE(message.HasData(kWhenField, B_INT64_TYPE));
    }

    // Black, item 46: the selected crayon turns grey-bodied with a black tip; the pencil black.
    before = fSession->Messages("press").size();
    ClickItem(panel, 46);
    Rgb black{0, 0, 0};
    EXPECT_TRUE(SelectedShows(panel, GetParam().tip, black));
    EXPECT_TRUE(
        SelectedShows(panel, GetParam().body, GetParam().greyBodyWhenDark ? Indexed(16) : black));

    // The selected one sends the current color again.
    ASSERT_TRUE(fSession->WaitForCount("press", before + 1));
    ClickItem(panel, -1);
    ASSERT_TRUE(fSession->WaitForCount("press", before + 2));
    reports = ReportsSince(panel, before);
    ASSERT_EQ(reports.size(), 2u) << Describe(reports);
    for (const Received& report : reports) {
        rgb_color color;
        ASSERT_TRUE(FindColor(&report.message, kValueField, &color));
        EXPECT_TRUE(SameColor(color, make_color(0, 0, 0, 255))) << Describe(report.message);
    }
}

TEST_P(BoxInputTest, TheClientsFirstColorComesBackOnceAsItWasSent)
{
    ASSERT_NO_FATAL_FAILURE(StartPicker(false));
    Panel panel = OpenBox("first", "point=500,300 color=10,20,30,200");
    std::vector<Received> messages = ReportsSince(panel, 0);
    ASSERT_EQ(messages.size(), 2u) << "'open' and the one echo" << Describe(messages);
    EXPECT_EQ(messages[0].message.what, kOpenConnection);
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
    EXPECT_TRUE(SameColor(color, kInitColor)) << "alpha as the client sent it";
    EXPECT_TRUE(echo.HasData(kWhenField, B_INT64_TYPE));
    EXPECT_EQ(echo.GetInt32(kRequestedValuesField, 0), static_cast<int32>(B_RGB_COLOR_TYPE));
    EXPECT_TRUE(echo.HasData(kClientAddressField, B_MESSENGER_TYPE));
    EXPECT_EQ(echo.CountNames(B_ANY_TYPE), 7) << Describe(echo);
    // (10, 20, 30) sums to 60: the selected crayon shows it with the grey body, the pencil
    // in the color. The tip shows it in both.
    EXPECT_TRUE(SelectedShows(panel, GetParam().tip, Rgb{10, 20, 30}));
    EXPECT_TRUE(SelectedShows(panel, GetParam().body,
                              GetParam().greyBodyWhenDark ? Indexed(16) : Rgb{10, 20, 30}));

    // Without a color the view keeps its red and the client hears only 'open'.
    Panel plain = OpenBox("plain", "point=100,300 nocolor", false);
    EXPECT_TRUE(SelectedShows(plain, make_color(255, 0, 0)));
    EXPECT_EQ(Codes(ReportsSince(plain, 0)), (std::vector<uint32>{kOpenConnection}));
}

TEST_P(BoxInputTest, ADroppedSwatchIsReportedStillMarkedAsDropped)
{
    ASSERT_NO_FATAL_FAILURE(StartPicker(false));
    Panel panel = OpenBox("drop", "point=300,100 color=10,20,30,200");
    size_t before = fSession->Messages("drop").size();
    BPoint swatch;
    ASSERT_TRUE(FindFirstSwatch(panel, &swatch)) << "no white swatch in the palette";
    BPoint target = Center(fBox.items[10]);
    fServer->Drag(static_cast<int32>(swatch.x), static_cast<int32>(swatch.y), panel.X(target.x),
                  panel.Y(target.y));
    ASSERT_TRUE(SelectedShows(panel, make_color(255, 255, 255))) << "the view took the color";
    ASSERT_TRUE(fServer->WaitForPointerFree());
    std::vector<Received> reports = ReportsSince(panel, before);
    ASSERT_EQ(reports.size(), 1u) << Describe(reports);
    const BMessage& report = reports[0].message;
    EXPECT_EQ(report.what, B_PASTE) << "the drag's own code";
    EXPECT_TRUE(report.WasDropped());
    rgb_color color;
    ASSERT_TRUE(FindColor(&report, "RGBColor", &color)) << Describe(report);
    EXPECT_TRUE(SameColor(color, make_color(255, 255, 255, 255)));
    const void* data;
    ssize_t size;
    ASSERT_EQ(report.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "#FFFFFF");

    // A swatch's double click hands its color to the view as a picked color, which goes on as
    // it came.
    before = fSession->Messages("drop").size();
    ClickItem(panel, 0);
    ASSERT_TRUE(SelectedShows(panel, make_color(128, 0, 0)));
    ASSERT_TRUE(fSession->WaitForCount("drop", before + 1));
    before++;
    fServer->DoubleClick(static_cast<int32>(swatch.x), static_cast<int32>(swatch.y));
    ASSERT_TRUE(SelectedShows(panel, make_color(255, 255, 255)));
    reports = ReportsSince(panel, before);
    ASSERT_EQ(reports.size(), 1u) << Describe(reports);
    EXPECT_EQ(reports[0].message.what, B_VALUE_CHANGED);
    EXPECT_FALSE(reports[0].message.WasDropped());
    ASSERT_TRUE(FindColor(&reports[0].message, kValueField, &color));
    EXPECT_TRUE(SameColor(color, make_color(255, 255, 255, 255)));
}

// Colors dragged from another program (an XDND source on xcb alone): its application/x-color
// and its "#RRGGBB" text both become a dropped color that the box shows and passes on, still
// dropped; other text is neither shown nor passed on.
TEST_P(BoxInputTest, ColorsDraggedFromAnotherProgramAreShownAndPassedOn)
{
    ASSERT_NO_FATAL_FAILURE(StartPicker(false));
    Panel panel = OpenBox("foreign", "point=300,100 color=10,20,30,200");
    struct Case
    {
        const char* offer;
        bool taken;
        Rgb shown;
    } cases[] = {
        {"application/x-color=color16:65535,32896,0,65535", true, {255, 128, 0}},
        {"UTF8_STRING=text:#3366CC", true, {0x33, 0x66, 0xcc}},
        {"UTF8_STRING=text:hello", false, {0x33, 0x66, 0xcc}},
    };
    BPoint target = Center(fBox.items[12]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        velmoor::test::TestProgram source(*fServer, {DND_FOREIGN_SOURCE_PATH, "Foreign Source",
                                                     "700", "500", "100", "100", c.offer});
        ASSERT_TRUE(source.WaitForLine("ready"));
        ASSERT_NE(fServer->WaitForWindow("Foreign Source"), 0u);
        size_t before = fSession->Messages("foreign").size();
        fServer->Drag(750, 550, panel.X(target.x), panel.Y(target.y), 10);
        ASSERT_TRUE(source.WaitForLine("released"));
        std::string finished;
        ASSERT_TRUE(source.WaitForLine("finished", &finished));
        EXPECT_TRUE(SelectedShows(panel, GetParam().tip, c.shown));
        std::vector<Received> reports = ReportsSince(panel, before);
        if (!c.taken) {
            EXPECT_TRUE(reports.empty()) << Describe(reports);
            continue;
        }
        ASSERT_EQ(reports.size(), 1u) << Describe(reports);
        const BMessage& report = reports[0].message;
        EXPECT_EQ(report.what, B_PASTE);
        EXPECT_TRUE(report.WasDropped());
        rgb_color color;
        ASSERT_TRUE(FindColor(&report, "RGBColor", &color)) << Describe(report);
        EXPECT_TRUE(SameColor(color, make_color(c.shown.red, c.shown.green, c.shown.blue, 255)))
            << Describe(report);
    }
}

// A swatch of GTK's own color chooser (zenity), dragged onto the box: GTK offers the color as
// application/x-color; the box shows it and passes it on, still dropped.
TEST_P(BoxInputTest, ASwatchOfAGtkColorChooserDraggedOntoTheBox)
{
    if (access("/usr/bin/zenity", X_OK) != 0)
        GTEST_SKIP() << "zenity is not installed (build.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(StartPicker(true));
    velmoor::test::TestProgram zenity(
        *fServer,
        {"/usr/bin/zenity", "--color-selection", "--show-palette", "--title", "GTK colors"},
        {{"NO_AT_BRIDGE", "1"}, {"GTK_THEME", "Adwaita"}});
    xcb_window_t gtk = fServer->WaitForWindow("GTK colors", 20000000);
    ASSERT_NE(gtk, 0u) << "no GTK color chooser";
    ASSERT_TRUE(fServer->WaitForGeometry(gtk, [](const WindowGeometry& g) { return g.viewable; }));
    Panel panel = OpenBox("gtk", "point=900,60 color=10,20,30,200");
    // An orange swatch of GTK's palette: a flat area of one orange, whatever the theme draws
    // around it.
    WindowGeometry g = fServer->Geometry(gtk);
    velmoor::test::Image image = fServer->Capture(g.x, g.y, g.width, g.height);
    auto orange = [](Rgb c) { return c.red > 200 && c.green > 80 && c.green < 160 && c.blue < 40; };
    int32 swatchX = -1, swatchY = -1;
    Rgb swatch;
    for (int32 y = 6; y + 6 < image.height && swatchX < 0; y++) {
        for (int32 x = 6; x + 6 < image.width && swatchX < 0; x++) {
            Rgb c = velmoor::test::ToRgb(image.At(x, y));
            if (orange(c) && velmoor::test::ToRgb(image.At(x + 6, y + 6)) == c &&
                velmoor::test::ToRgb(image.At(x - 6, y + 6)) == c &&
                velmoor::test::ToRgb(image.At(x + 6, y - 6)) == c &&
                velmoor::test::ToRgb(image.At(x - 6, y - 6)) == c) {
                swatchX = g.x + x;
                swatchY = g.y + y;
                swatch = c;
            }
        }
    }
    ASSERT_GE(swatchX, 0) << "no orange swatch in GTK's palette";
    size_t before = fSession->Messages("gtk").size();
    BPoint target = Center(fBox.items[12]);
    fServer->Drag(swatchX, swatchY, panel.X(target.x), panel.Y(target.y), 12, 20000);
    ASSERT_TRUE(SelectedShows(panel, GetParam().tip, swatch)) << "the box took GTK's color";
    ASSERT_TRUE(fServer->WaitForPointerFree());
    std::vector<Received> reports = ReportsSince(panel, before);
    ASSERT_EQ(reports.size(), 1u) << Describe(reports);
    const BMessage& report = reports[0].message;
    EXPECT_EQ(report.what, B_PASTE);
    EXPECT_TRUE(report.WasDropped());
    rgb_color color;
    ASSERT_TRUE(FindColor(&report, "RGBColor", &color)) << Describe(report);
    EXPECT_TRUE(SameColor(color, make_color(swatch.red, swatch.green, swatch.blue, 255)))
        << Describe(report);
}

TEST_P(BoxInputTest, TextDroppedOnTheBoxIsNeitherShownNorForwarded)
{
    ASSERT_NO_FATAL_FAILURE(StartPicker(false));
    Panel panel = OpenBox("text", "point=300,100 color=10,20,30,200");
    size_t before = fSession->Messages("text").size();
    // On a crayon or pencil, on the selected one and on the box between them: nothing. On the
    // panel's margin, which is not the box's: to the client, as the panel does with every drop.
    BPoint item = Center(fBox.items[5]);
    BPoint selected = Center(fBox.selected);
    BPoint between(fBox.selected.right + 3, Center(fBox.selected).y);
    for (BPoint spot : {item, selected, between, BPoint(2, 2)}) {
        fSession->Command("drop text " + std::to_string(panel.X(spot.x)) + " " +
                          std::to_string(panel.Y(spot.y)));
    }
    std::vector<Received> reports = ReportsSince(panel, before);
    ASSERT_EQ(reports.size(), 1u) << "only the drop on the margin" << Describe(reports);
    EXPECT_TRUE(reports[0].message.WasDropped());
    EXPECT_EQ(reports[0].message.DropPoint(), BPoint(panel.X(2), panel.Y(2)));
    EXPECT_TRUE(SelectedShows(panel, GetParam().tip, Rgb{10, 20, 30}));
}

// A color picked from the screen with the eyedropper reaches the view as the panel's
// B_VALUE_CHANGED, which the view shows and passes on as it came: one report.
TEST_P(BoxInputTest, AColorPickedFromTheScreenIsShownAndReportedOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartPicker(false));
    velmoor::test::TestProgram pattern(*fServer, {SCREEN_PATTERN_PATH, "0", "0",
                                                  std::to_string(fServer->Width()),
                                                  std::to_string(fServer->Height())});
    ASSERT_TRUE(pattern.WaitForLine("ready"));
    Panel panel = OpenBox("pick", "point=200,100 color=10,20,30,200");
    ASSERT_TRUE(fBox.eyeDropper.IsValid()) << "the panel has no eyedropper";
    size_t before = fSession->Messages("pick").size();
    BPoint eyeDropper = Center(fBox.eyeDropper);
    fServer->Click(panel.X(eyeDropper.x), panel.Y(eyeDropper.y));
    ASSERT_TRUE(fServer->WaitForWindowGone(panel.window)) << "the sampler did not start";
    // The sampler's cursor shows once its covering window has the pointer.
    ASSERT_TRUE(velmoor::test::WaitFor([&] {
        velmoor::test::CursorImage cursor = fServer->Cursor();
        return cursor.width == 16 && cursor.height == 16 && cursor.xhot == 1 && cursor.yhot == 14;
    })) << "no eyedropper cursor";
    const int32 x = 900, y = 600;
    fServer->MoveTo(x, y);
    fServer->Click(x, y);
    uint32 picked = PatternPixel(x, y);
    Rgb expected{uint8((picked >> 16) & 0xff), uint8((picked >> 8) & 0xff), uint8(picked & 0xff)};
    ASSERT_TRUE(fServer->WaitForGeometry(panel.window, [](const WindowGeometry& g) {
        return g.viewable;
    })) << "the panel did not come back";
    EXPECT_TRUE(SelectedShows(panel, GetParam().tip, expected));
    std::vector<Received> reports = ReportsSince(panel, before);
    ASSERT_EQ(reports.size(), 1u) << Describe(reports);
    EXPECT_EQ(reports[0].message.what, B_VALUE_CHANGED);
    EXPECT_FALSE(reports[0].message.WasDropped());
    rgb_color color;
    ASSERT_TRUE(FindColor(&reports[0].message, kValueField, &color));
    EXPECT_TRUE(SameColor(color, make_color(expected.red, expected.green, expected.blue, 255)))
        << Describe(reports[0].message);
}

// Every crayon or pencil on the screen at its place, crisp: the ground, the outline and the
// color at named pixels of each, and the selected one at its full height. The picture of the
// panel is kept beside the test program.
TEST_P(BoxInputTest, ThePanelShowsEveryPictureUnscaledInStaggeredRows)
{
    ASSERT_NO_FATAL_FAILURE(StartPicker(true));
    Panel panel = OpenBox("look", "point=40,40 color=255,0,0,255");
    ASSERT_EQ(panel.geometry.width, fBox.width);
    ASSERT_EQ(panel.geometry.height, fBox.height);
    ASSERT_TRUE(SelectedShows(panel, make_color(255, 0, 0)));
    BPoint last = fBox.items.back().LeftTop();
    ASSERT_TRUE(fServer->WaitForPixel(panel.X(last.x + 10), panel.Y(last.y + 26), [](Rgb pixel) {
        return pixel == Rgb{255, 255, 255};
    }));
    velmoor::test::Image image = fServer->Capture(panel.geometry.x, panel.geometry.y,
                                                  panel.geometry.width, panel.geometry.height);
    std::string path = std::string(BOX_SCREENSHOT_DIR) + "/" + GetParam().name + "-panel.png";
    EXPECT_TRUE(image.SavePng(path)) << path;

    auto at = [&](const BRect& frame, int32 x, int32 y) {
        return velmoor::test::ToRgb(
            image.At(static_cast<int32>(frame.left) + x, static_cast<int32>(frame.top) + y));
    };
    bool crayon = GetParam().greyBodyWhenDark;
    Rgb ground = Indexed(27);
    Rgb outline = crayon ? Indexed(0) : Indexed(9);
    int mismatches = 0;
    for (size_t i = 0; i < fBox.items.size(); i++) {
        const BRect& frame = fBox.items[i];
        rgb_color c = kStaggeredBoxColors[i];
        Rgb color{c.red, c.green, c.blue};
        bool dark = crayon && c.red + c.green + c.blue <= 126;
        struct
        {
            int32 x, y;
            Rgb expected;
        } named[] = {
            {0, 0, ground},
            {19, 44, ground},
            {1, 30, outline},
            {18, 30, outline},
            {10, 42, dark ? Indexed(16) : color},
            {crayon ? 9 : 10, crayon ? 3 : 8, color},
            {crayon ? 10 : 10, crayon ? 32 : 15, crayon ? outline : Indexed(91)},
        };
        for (const auto& n : named) {
            if (!(at(frame, n.x, n.y) == n.expected) && mismatches++ < 10)
                ADD_FAILURE() << "item " << i << " at (" << n.x << ", " << n.y << ")";
        }
    }
    // The selected one: its whole height, with the bottom edge on its last row.
    EXPECT_TRUE(at(fBox.selected, 0, 271) == ground);
    EXPECT_TRUE(at(fBox.selected, 10, 271) == outline);
    EXPECT_TRUE(at(fBox.selected, 10, 200) == (Rgb{255, 0, 0}));
}

// Started without a message: a titled window of the program's name with the box alone, red.
TEST_P(BoxInputTest, StandaloneWindowOpensRedAndQuitsWhenClosed)
{
    ASSERT_NO_FATAL_FAILURE(StartPicker(false));
    auto* window = new BWindow(BRect(100, 100, 100, 100), GetParam().name, B_TITLED_WINDOW,
                               B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_AUTO_UPDATE_SIZE_LIMITS);
    BView* view = GetParam().makeView();
    BLayoutBuilder::Group<>(window, B_VERTICAL, 0.0f).Add(view);
    BoxLayout layout = Measure(window, view);

    velmoor::test::TestProgram program(*fServer, {GetParam().program.path});
    xcb_window_t shown = fServer->WaitForWindow(GetParam().name);
    ASSERT_NE(shown, 0u);
    EXPECT_TRUE(fServer->WaitForGeometry(
        shown, [&](const WindowGeometry& g) { return g.viewable && g.x == 100 && g.y == 100; }));
    WindowGeometry geometry = fServer->Geometry(shown);
    EXPECT_EQ(geometry.width, layout.width);
    EXPECT_EQ(geometry.height, layout.height);
    EXPECT_TRUE(fServer->WaitForPixel(
        geometry.x + static_cast<int32>(layout.selected.left + GetParam().body.x),
        geometry.y + static_cast<int32>(layout.selected.top + GetParam().body.y), [](Rgb pixel) {
            return pixel == Rgb{255, 0, 0};
        }));
    fServer->RequestClose(shown);
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Pickers, BoxInputTest, ::testing::ValuesIn(kPickers),
                         [](const ::testing::TestParamInfo<BoxPicker>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
