// The real Apiary under a real mouse and keyboard: the recording client of ../picker launches
// it through the roster as a well does, on a private X server with and without openbox. Where
// the cells and the field lie is found by building the same panel in this process without a
// display; what the panel shows is read from the screen.
#include "Apiary.h"
#include "ColorPickerPanel.h"
#include "ColorPickerProtocol.h"
#include "Hexagon.h"

#include <AppDefs.h>
#include <LayoutBuilder.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <Window.h>

#include "DisplayHarness.h"
#include "PickerSession.h"
#include "TestSupport.h"
#include "interface/WindowPrivate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

using namespace picker_test;
using velmoor::test::Image;
using velmoor::test::Rgb;
using velmoor::test::ToRgb;

namespace {

constexpr char kApiarySignature[] = "application/x-vnd.Velmoor-Apiary";

Rgb ToTestRgb(rgb_color c)
{
    return Rgb{c.red, c.green, c.blue};
}

// The panel as Apiary builds it, here without a display: where every cell and the field lie,
// and what the field shows for a color.
struct ApiaryPanel
{
    int32 width = 0, height = 0;
    std::vector<BRect> cells; // in index order
    std::vector<rgb_color> colors;
    BRect field; // the text view of the "#" field
    BRect ok;
    Image fieldImage; // the field's pixels
};

// The field shows the color's digits, or the text when one is given.
ApiaryPanel MeasureApiary(rgb_color color, const char* text = nullptr)
{
    ApiaryPanel layout;
    auto* apiary = new Apiary(color);
    std::vector<Hexagon*> cells;
    BTextControl* field = nullptr;
    for (int32 i = 0; i < apiary->CountChildren(); i++) {
        if (auto* cell = dynamic_cast<Hexagon*>(apiary->ChildAt(i)))
            cells.push_back(cell);
        else
            field = dynamic_cast<BTextControl*>(apiary->ChildAt(i));
    }
    auto* panel =
        new ColorPickerPanel(apiary, nullptr, static_cast<color_control_layout>(4),
                             B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    panel->Show();
    velmoor::test::WaitFor([&] {
        panel->Lock();
        bool drawn = panel->Bounds().Width() > 200;
        panel->Unlock();
        return drawn;
    });
    panel->Lock();
    auto inPanel = [&](BView* view) {
        BRect frame = view->ConvertToScreen(view->Bounds());
        frame.OffsetBy(-panel->Frame().left, -panel->Frame().top);
        return frame;
    };
    layout.width = panel->Bounds().IntegerWidth() + 1;
    layout.height = panel->Bounds().IntegerHeight() + 1;
    for (Hexagon* cell : cells) {
        layout.cells.push_back(inPanel(cell));
        layout.colors.push_back(cell->Color());
    }
    layout.field = inPanel(field->TextView());
    panel->Unlock();
    // The field's pixels as the window has drawn them so far.
    auto capture = [&] {
        Image image;
        panel->Lock();
        velmoor::PixelBuffer* canvas = velmoor::WindowAccess::Private(panel)->BeginDrawing();
        image.width = int32(layout.field.Width()) + 1;
        image.height = int32(layout.field.Height()) + 1;
        for (int32 y = 0; canvas != nullptr && y < image.height; y++) {
            for (int32 x = 0; x < image.width; x++) {
                const uint8* p = canvas->bits +
                                 (int32(layout.field.top) + y) * canvas->bytesPerRow +
                                 4 * (int32(layout.field.left) + x);
                image.pixels.push_back(0xff000000u | (uint32(p[2]) << 16) | (uint32(p[1]) << 8) |
                                       p[0]);
            }
        }
        panel->Unlock();
        return image;
    };
    // Drawn once the field holds dark pixels of text.
    velmoor::test::WaitFor([&] {
        Image image = capture();
        return std::any_of(image.pixels.begin(), image.pixels.end(),
                           [](uint32 pixel) { return (pixel & 0xff) < 0x80; });
    });
    layout.fieldImage = capture();
    if (text != nullptr) {
        Image before = layout.fieldImage;
        panel->Lock();
        field->SetText(text);
        panel->Unlock();
        velmoor::test::WaitFor([&] { return capture().pixels != before.pixels; });
        layout.fieldImage = capture();
    }
    panel->Lock();
    panel->Quit();
    return layout;
}

// Which pixels of an image stand out from its most common color.
std::vector<bool> Ink(const Image& image)
{
    std::map<uint32, int> counts;
    for (uint32 pixel : image.pixels)
        counts[pixel & 0xffffff]++;
    uint32 background = 0;
    int most = 0;
    for (auto [pixel, count] : counts) {
        if (count > most) {
            most = count;
            background = pixel;
        }
    }
    Rgb base = ToRgb(background);
    std::vector<bool> ink;
    for (uint32 pixel : image.pixels) {
        Rgb c = ToRgb(pixel);
        ink.push_back(std::abs(int(c.red) - base.red) + std::abs(int(c.green) - base.green) +
                          std::abs(int(c.blue) - base.blue) >
                      200);
    }
    return ink;
}

// The standalone window as the program builds it: the view alone in a titled window.
ApiaryPanel MeasureStandalone()
{
    ApiaryPanel layout;
    auto* apiary = new Apiary(make_color(255, 0, 0));
    std::vector<Hexagon*> cells;
    for (int32 i = 0; i < apiary->CountChildren(); i++) {
        if (auto* cell = dynamic_cast<Hexagon*>(apiary->ChildAt(i)))
            cells.push_back(cell);
    }
    auto* window = new BWindow(BRect(100, 100, 100, 100), "Apiary", B_TITLED_WINDOW,
                               B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_AUTO_UPDATE_SIZE_LIMITS);
    BLayoutBuilder::Group<>(window, B_VERTICAL, 0.0f).Add(apiary);
    window->Lock();
    window->Layout(true);
    layout.width = window->Bounds().IntegerWidth() + 1;
    layout.height = window->Bounds().IntegerHeight() + 1;
    for (Hexagon* cell : cells) {
        BRect frame = cell->ConvertToScreen(cell->Bounds());
        frame.OffsetBy(-window->Frame().left, -window->Frame().top);
        layout.cells.push_back(frame);
        layout.colors.push_back(cell->Color());
    }
    window->Quit();
    return layout;
}

class ApiaryInputTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        fLayout = MeasureApiary(make_color(1, 2, 3));
        ASSERT_EQ(fLayout.cells.size(), size_t(kMaxHexagonCount));
        fServer = std::make_unique<velmoor::test::DisplayServer>(
            velmoor::test::DisplayServer::Options{.windowManager = GetParam()});
        ASSERT_TRUE(fServer->IsRunning()) << fServer->Error();
        fSession = std::make_unique<ClientSession>(*fServer, std::map<std::string, std::string>{},
                                                   PickerProgram{APIARY_PATH, kApiarySignature});
        ASSERT_TRUE(fSession->IsReady());
    }
    void TearDown() override
    {
        if (HasFailure() && fServer != nullptr)
            fServer->SaveScreenshot(
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fSession.reset();
        fServer.reset();
    }

    // Launches Apiary and waits until the panel shows its cells.
    Panel Open(const std::string& id, const std::string& options)
    {
        Panel panel;
        panel.id = id;
        panel.team = fSession->Launch(id, options);
        EXPECT_GT(panel.team, 0);
        panel.window = fServer->WaitForWindow(Title(id));
        EXPECT_NE(panel.window, 0u) << "no window " << Title(id);
        fServer->WaitForGeometry(panel.window,
                                 [](const velmoor::test::WindowGeometry& g) { return g.viewable; });
        panel.geometry = fServer->Geometry(panel.window);
        EXPECT_EQ(panel.geometry.width, fLayout.width);
        EXPECT_TRUE(Shows(panel, 63, {255, 255, 255})) << "the honeycomb is not painted";
        EXPECT_TRUE(fSession->WaitForCode(id, kOpenConnection));
        return panel;
    }

    BPoint CellCenter(const Panel& panel, int32 index)
    {
        const BRect& cell = fLayout.cells[size_t(index)];
        return BPoint(panel.X(cell.left + 9), panel.Y(cell.top + 11));
    }
    bool Shows(const Panel& panel, int32 index, Rgb color)
    {
        BPoint center = CellCenter(panel, index);
        return fServer->WaitForPixel(int32(center.x), int32(center.y),
                                     [&](Rgb pixel) { return pixel == color; });
    }
    // The grey outline of a selected cell, at the left end of its middle row.
    bool ShowsSelected(const Panel& panel, int32 index, bool selected)
    {
        const BRect& cell = fLayout.cells[size_t(index)];
        return fServer->WaitForPixel(panel.X(cell.left), panel.Y(cell.top + 11), [&](Rgb pixel) {
            return (pixel == Rgb{127, 127, 127}) == selected;
        });
    }
    void ClickCell(const Panel& panel, int32 index)
    {
        BPoint center = CellCenter(panel, index);
        fServer->Click(int32(center.x), int32(center.y));
    }
    // Waits until the field shows what the panel built here shows for the color (or with
    // the text in its field).
    bool FieldShows(const Panel& panel, rgb_color color, const char* text = nullptr)
    {
        ApiaryPanel expected = MeasureApiary(color, text);
        const Image& want = expected.fieldImage;
        Image got;
        bool shown = velmoor::test::WaitFor(
            [&] {
                got = fServer->Capture(panel.X(fLayout.field.left), panel.Y(fLayout.field.top),
                                       want.width, want.height);
                // The text's shape, whatever its colors: the field may show it selected when
                // a window manager hands the window the focus again. A caret may stand in one
                // column.
                std::vector<bool> seen = Ink(got), wanted = Ink(want);
                int32 differ = 0;
                for (size_t i = 0; i < wanted.size(); i++)
                    differ += seen[i] != wanted[i] ? 1 : 0;
                return differ <= want.height;
            },
            5000000, 20000);
        if (!shown) {
            // For a look at what differed.
            got.SavePng("field-seen.png");
            want.SavePng("field-expected.png");
        }
        return shown;
    }
    // Everything the client has received once a change of its own has come back through the
    // panel: whatever the view reported before is in.
    std::vector<Received> Settled(const std::string& id)
    {
        auto isEcho = [](const Received& r) {
            rgb_color c;
            return FindColor(&r.message, kValueField, &c) && c.red == 7 && c.green == 7 &&
                   c.blue == 7;
        };
        fSession->Command("vch " + id + " 7 7 7 255");
        EXPECT_TRUE(velmoor::test::WaitFor([&] {
            std::vector<Received> messages = fSession->Messages(id);
            return std::any_of(messages.begin(), messages.end(), isEcho);
        })) << "the client's change did not come back";
        std::vector<Received> reports;
        for (const Received& r : fSession->Messages(id)) {
            if (r.message.what == B_VALUE_CHANGED && !isEcho(r))
                reports.push_back(r);
        }
        return reports;
    }
    // A field to type into: clicked, and waited for until it shows the focus. The first call
    // reads the field's edge without the focus, so the field must be drawn by then.
    void FocusField(const Panel& panel)
    {
        int32 edgeX = panel.X(fLayout.field.left - 2), edgeY = panel.Y(Center(fLayout.field).y);
        if (!fUnfocusedEdge)
            fUnfocusedEdge = ToRgb(fServer->Capture(edgeX, edgeY, 1, 1).At(0, 0));
        Rgb unfocused = *fUnfocusedEdge;
        fServer->Click(panel.X(Center(fLayout.field).x), panel.Y(Center(fLayout.field).y));
        EXPECT_TRUE(fServer->WaitForPixel(edgeX, edgeY, [&](Rgb pixel) {
            return !(pixel == unfocused);
        })) << "the field shows no focus";
        // Keys go where the server's keyboard focus is, which a window manager may move to the
        // panel a moment after the click.
        EXPECT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == panel.window; }))
            << "the panel has not the keyboard";
    }
    void WriteSwatches(const std::vector<uint32>& first)
    {
        BMessage settings;
        for (int32 i = 0; i < 40; i++) {
            settings.AddInt32("color_well",
                              size_t(i) < first.size() ? int32(first[size_t(i)]) : 0x00FFFFFF);
        }
        std::string flat(size_t(settings.FlattenedSize()), '\0');
        ASSERT_EQ(settings.Flatten(flat.data(), ssize_t(flat.size())), B_OK);
        std::string dir = fSession->Home() + "/.config/velmoor";
        mkdir((fSession->Home() + "/.config").c_str(), 0700);
        mkdir(dir.c_str(), 0700);
        std::ofstream(dir + "/Color_container_settings", std::ios::binary) << flat;
    }

    ApiaryPanel fLayout;
    std::optional<Rgb> fUnfocusedEdge;
    std::unique_ptr<velmoor::test::DisplayServer> fServer;
    std::unique_ptr<ClientSession> fSession;
};

::testing::AssertionResult IsCellReport(const Received& received, rgb_color expected)
{
    const BMessage& report = received.message;
    rgb_color color;
    if (report.what != B_VALUE_CHANGED || report.WasDropped())
        return ::testing::AssertionFailure() << "not a plain B_VALUE_CHANGED: " << Describe(report);
    if (!FindColor(&report, kValueField, &color))
        return ::testing::AssertionFailure() << "no color: " << Describe(report);
    if (!SameColor(color, expected)) {
        return ::testing::AssertionFailure()
               << "(" << int(color.red) << ", " << int(color.green) << ", " << int(color.blue)
               << ", " << int(color.alpha) << ") instead of (" << int(expected.red) << ", "
               << int(expected.green) << ", " << int(expected.blue) << ", " << int(expected.alpha)
               << ")";
    }
    if (!report.HasData(kWhenField, B_INT64_TYPE))
        return ::testing::AssertionFailure() << "no time";
    return ::testing::AssertionSuccess();
}

// The honeycomb's middle row and the grey strip, cell by cell: one report each, of that
// cell's color; the initial color, in no cell, comes back not at all.
TEST_P(ApiaryInputTest, AClickOnACellReportsItsColorOnce)
{
    Panel panel = Open("well", "point=300,120 color=10,20,30,255");
    std::vector<int32> cells;
    for (int32 i = 57; i <= 69; i++)
        cells.push_back(i);
    for (int32 i = 127; i <= 142; i++)
        cells.push_back(i);
    for (int32 index : cells) {
        SCOPED_TRACE("cell " + std::to_string(index));
        size_t before = fSession->Messages("well").size();
        ClickCell(panel, index);
        ASSERT_TRUE(fSession->WaitForCount("well", before + 1));
        EXPECT_TRUE(
            IsCellReport(fSession->Messages("well")[before], fLayout.colors[size_t(index)]));
    }
    std::vector<Received> reports = Settled("well");
    ASSERT_EQ(reports.size(), cells.size()) << Describe(reports);
    // The last one shows selected.
    EXPECT_TRUE(ShowsSelected(panel, 142, true));
    EXPECT_TRUE(ShowsSelected(panel, 141, false));
}

// Points just inside a hexagon's slanted edge, where the rectangles of two rows overlap: each
// goes to the cell drawn there, read from the screen on both sides of the edge.
TEST_P(ApiaryInputTest, ClicksNearASlantedEdgeGoToTheCellDrawnThere)
{
    Panel panel = Open("well", "point=300,120 color=10,20,30,255");
    Image image = fServer->Capture(panel.geometry.x, panel.geometry.y, panel.geometry.width,
                                   panel.geometry.height);
    // Upper cells and the lower neighbour whose rectangle overlaps their lower slant.
    struct Pair
    {
        int32 upper, lower;
    } pairs[] = {{2, 10},   {10, 19},   {40, 51},   {60, 72},  {66, 79},
                 {99, 108}, {116, 123}, {112, 120}, {130, 138}};
    int clicked = 0;
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(std::to_string(pair.upper) + " over " + std::to_string(pair.lower));
        Rgb upper = ToTestRgb(fLayout.colors[size_t(pair.upper)]);
        Rgb lower = ToTestRgb(fLayout.colors[size_t(pair.lower)]);
        BRect overlap = fLayout.cells[size_t(pair.upper)] & fLayout.cells[size_t(pair.lower)];
        ASSERT_TRUE(overlap.IsValid());
        // Down each column of the overlap: the last pixel of the upper color and the first of
        // the lower one, where the edge runs.
        for (int32 x = int32(overlap.left) + 2; x <= int32(overlap.right) - 2; x += 3) {
            int32 lastUpper = -1, firstLower = -1;
            for (int32 y = int32(overlap.top); y <= int32(overlap.bottom); y++) {
                Rgb shown = ToRgb(image.At(x, y));
                if (shown == upper && firstLower < 0)
                    lastUpper = y;
                if (shown == lower && firstLower < 0)
                    firstLower = y;
            }
            if (lastUpper < 0 || firstLower < 0 || firstLower - lastUpper > 2)
                continue;
            // A press selects its cell, and a selected cell draws above its neighbours: the
            // lower one first (it lies above the upper one anyway), then the upper one, then a
            // grey far away, which puts both back as they were when the screen was read.
            for (auto [y, index] : {std::pair{firstLower, pair.lower},
                                    std::pair{lastUpper, pair.upper}, std::pair{-1, 142}}) {
                size_t before = fSession->Messages("well").size();
                BPoint point = y < 0 ? CellCenter(panel, 142)
                                     : BPoint(panel.geometry.x + x, panel.geometry.y + y);
                fServer->Click(int32(point.x), int32(point.y));
                ASSERT_TRUE(fSession->WaitForCount("well", before + 1));
                EXPECT_TRUE(
                    IsCellReport(fSession->Messages("well")[before], fLayout.colors[size_t(index)]))
                    << "at " << x << "," << y << " in the panel";
                clicked += y < 0 ? 0 : 1;
            }
            EXPECT_TRUE(ShowsSelected(panel, pair.upper, false));
        }
    }
    EXPECT_GE(clicked, 20);
}

// White is twice in the palette: a press on the centre selects both white cells, and the
// field shows FFFFFF. A color from outside that no cell holds clears the selection.
// A window manager may take the first press of a double click for itself: these run without.
class BareApiaryInputTest : public ApiaryInputTest
{
};

TEST_P(BareApiaryInputTest, TheCentreSelectsBothWhitesAndAColorInNoCellSelectsNothing)
{
    ASSERT_NO_FATAL_FAILURE(WriteSwatches({0x010203, 0xFF9900}));
    Panel panel = Open("well", "point=300,120 color=10,20,30,255");
    ClickCell(panel, 63);
    EXPECT_TRUE(ShowsSelected(panel, 63, true));
    EXPECT_TRUE(ShowsSelected(panel, 127, true));
    EXPECT_TRUE(FieldShows(panel, make_color(255, 255, 255)));

    // The palette's first swatch, (1, 2, 3), handed to the view by a double click.
    int32 swatchX = -1, swatchY = -1;
    ASSERT_TRUE(velmoor::test::WaitFor([&] {
        Image image = fServer->Capture(panel.geometry.x, panel.geometry.y, panel.geometry.width,
                                       panel.geometry.height);
        for (int32 y = image.height - 1; y >= 0 && swatchX < 0; y--) {
            for (int32 x = 0; x < image.width && swatchX < 0; x++) {
                if (ToRgb(image.At(x, y)) == Rgb{1, 2, 3} && x + 4 < image.width &&
                    ToRgb(image.At(x + 4, y)) == Rgb{1, 2, 3}) {
                    swatchX = x + 2;
                    swatchY = y - 2;
                }
            }
        }
        return swatchX >= 0;
    })) << "no swatch of (1, 2, 3)";
    fServer->DoubleClick(panel.geometry.x + swatchX, panel.geometry.y + swatchY);
    EXPECT_TRUE(ShowsSelected(panel, 63, false));
    EXPECT_TRUE(ShowsSelected(panel, 127, false));
    EXPECT_TRUE(FieldShows(panel, make_color(1, 2, 3)));
    std::vector<Received> reports = Settled("well");
    ASSERT_EQ(reports.size(), 2u) << Describe(reports);
    EXPECT_TRUE(IsCellReport(reports[0], make_color(255, 255, 255)));
    rgb_color color;
    ASSERT_TRUE(FindColor(&reports[1].message, kValueField, &color))
        << Describe(reports[1].message);
    EXPECT_TRUE(SameColor(color, make_color(1, 2, 3, 255)));

    // The second swatch dragged onto the honeycomb: the view takes it and passes the drop on,
    // relabelled, its color still under the drag's own field.
    int32 orangeX = -1, orangeY = -1;
    Image image = fServer->Capture(panel.geometry.x, panel.geometry.y, panel.geometry.width,
                                   panel.geometry.height);
    for (int32 y = image.height - 1; y >= int32(fLayout.cells.back().bottom) && orangeX < 0; y--) {
        for (int32 x = 0; x + 4 < image.width && orangeX < 0; x++) {
            if (ToRgb(image.At(x, y)) == Rgb{255, 153, 0} &&
                ToRgb(image.At(x + 4, y)) == Rgb{255, 153, 0}) {
                orangeX = x + 2;
                orangeY = y - 2;
            }
        }
    }
    ASSERT_GE(orangeX, 0) << "no swatch of (255, 153, 0)";
    BPoint onto = CellCenter(panel, 30);
    fServer->Drag(panel.geometry.x + orangeX, panel.geometry.y + orangeY, int32(onto.x),
                  int32(onto.y));
    EXPECT_TRUE(ShowsSelected(panel, 114, true));
    EXPECT_TRUE(FieldShows(panel, make_color(255, 153, 0)));
    reports = Settled("well");
    ASSERT_EQ(reports.size(), 3u) << Describe(reports);
    const BMessage& drop = reports[2].message;
    EXPECT_TRUE(drop.WasDropped());
    ASSERT_TRUE(FindColor(&drop, "RGBColor", &color)) << Describe(drop);
    EXPECT_TRUE(SameColor(color, make_color(255, 153, 0, 255)));
    EXPECT_FALSE(FindColor(&drop, kValueField, &color)) << "the drag's own fields";
}

// The client's initial color selects its cell and is not sent back.
TEST_P(ApiaryInputTest, TheInitialColorSelectsItsCellAndIsNotSentBack)
{
    Panel panel = Open("well", "point=300,120 color=51,102,204,0");
    EXPECT_TRUE(ShowsSelected(panel, 2, true));
    EXPECT_TRUE(ShowsSelected(panel, 3, false));
    EXPECT_TRUE(FieldShows(panel, make_color(51, 102, 204)));
    std::vector<Received> reports = Settled("well");
    EXPECT_TRUE(reports.empty()) << Describe(reports);
    // The panel's picture, for a look at the honeycomb.
    fServer
        ->Capture(panel.geometry.x, panel.geometry.y, panel.geometry.width, panel.geometry.height)
        .SavePng(GetParam() ? "apiary-panel-openbox.png" : "apiary-panel.png");
}

// Six digits typed into the field make their color current and reach the client, once; Return
// then presses OK, after the field has applied.
TEST_P(ApiaryInputTest, TypedDigitsReachTheClientAndReturnThenPressesOk)
{
    Panel panel = Open("well", "point=300,120 color=10,20,30,255");
    // The field holds six digits already, and has not the focus yet: emptied first.
    ASSERT_TRUE(FieldShows(panel, make_color(10, 20, 30)));
    FocusField(panel);
    fServer->TypeKey("End");
    for (int i = 0; i < 6; i++)
        fServer->TypeKey("BackSpace");
    fServer->TypeText("3366Cc");
    EXPECT_TRUE(ShowsSelected(panel, 2, true)) << "the sixth digit applies";
    fServer->TypeKey("Return");
    ASSERT_TRUE(fSession->WaitForCode("well", kServerQuitting))
        << Describe(fSession->Messages("well"));
    std::vector<uint32> codes = Codes(fSession->Messages("well"));
    EXPECT_EQ(codes,
              (std::vector<uint32>{kOpenConnection, B_VALUE_CHANGED, kApplyValue, kServerQuitting}))
        << Describe(fSession->Messages("well"));
    std::vector<Received> messages = fSession->Messages("well");
    ASSERT_GE(messages.size(), 2u);
    EXPECT_TRUE(IsCellReport(messages[1], make_color(51, 102, 204, 255)));
    EXPECT_TRUE(ClientSession::WaitForTeamGone(panel.team));
}

// Refused characters are refused; fewer than six digits change nothing, and the field shows
// the current color again when it is left.
TEST_P(ApiaryInputTest, RefusedCharactersAndTooFewDigitsChangeNothing)
{
    Panel panel = Open("well", "point=300,120 color=51,102,204,255");
    EXPECT_TRUE(ShowsSelected(panel, 2, true));
    ASSERT_TRUE(FieldShows(panel, make_color(51, 102, 204)));
    FocusField(panel);
    fServer->TypeKey("End");
    for (int i = 0; i < 6; i++)
        fServer->TypeKey("BackSpace");
    // A space, '#', 'g', 'Z', then two digits.
    fServer->TypeText(" #gZ");
    fServer->TypeText("12");
    EXPECT_TRUE(FieldShows(panel, make_color(51, 102, 204), "12")) << "a refused character went in";
    fServer->TypeKey("Tab");
    EXPECT_TRUE(FieldShows(panel, make_color(51, 102, 204)));
    EXPECT_TRUE(ShowsSelected(panel, 2, true));
    std::vector<Received> reports = Settled("well");
    EXPECT_TRUE(reports.empty()) << Describe(reports);
}

// Started without a client: a titled window "Apiary" at (100, 100) with the view alone, red
// selected; a press there reports to no one; closing it ends the program.
TEST_P(BareApiaryInputTest, StartedAloneItShowsItsOwnWindowAndEndsWithIt)
{
    velmoor::test::TestProgram apiary(*fServer, {APIARY_PATH});
    xcb_window_t window = fServer->WaitForWindow("Apiary");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(fServer->WaitForGeometry(window, [](const velmoor::test::WindowGeometry& g) {
        return g.viewable && g.x == 100 && g.y == 100;
    }));
    Panel alone;
    alone.window = window;
    alone.geometry = fServer->Geometry(window);
    // The view alone: the cells lie where they lie in the panel, less the panel's own margin.
    ApiaryPanel standalone = MeasureStandalone();
    EXPECT_EQ(alone.geometry.width, standalone.width);
    EXPECT_EQ(alone.geometry.height, standalone.height);
    fLayout = standalone;
    EXPECT_TRUE(ShowsSelected(alone, 117, true)) << "red, the default color";
    ClickCell(alone, 63);
    EXPECT_TRUE(ShowsSelected(alone, 63, true));
    EXPECT_TRUE(ShowsSelected(alone, 117, false));
    fServer->RequestClose(window);
    int status = -1;
    EXPECT_TRUE(apiary.WaitForExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ApiaryInputTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Openbox" : "Bare";
                         });
INSTANTIATE_TEST_SUITE_P(NoWindowManager, BareApiaryInputTest, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "Bare"; });

} // namespace
