// The hexagon-cell picker view in a window of this process, without a display (the window
// draws into memory): the palette's pixels and the interlocking rows, which cell takes the
// pointer at every pixel, and for each kind of message what it shows and what it reports to
// its window, where a panel would forward it to the client.
#include "Apiary.h"
#include "Hexagon.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <LayoutBuilder.h>
#include <Message.h>
#include <TextControl.h>
#include <TypeConstants.h>
#include <Window.h>

#include "TestSupport.h"
#include "app/MessagePrivate.h"
#include "interface/WindowPrivate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using velmoor::test::WaitFor;

namespace {

// The palette as the user sees it, row by row (RRGGBB).
const std::vector<std::vector<uint32>> kRows = {
    {0x003366, 0x336699, 0x3366CC, 0x003399, 0x000066, 0x0000CC, 0x000033},
    {0x006666, 0x006699, 0x0099CC, 0x0066CC, 0x0033CC, 0x0000FF, 0x3333FF, 0x333399},
    {0x669999, 0x009999, 0x33CCCC, 0x00CCFF, 0x0099FF, 0x0066FF, 0x3366FF, 0x3333CC, 0x666699},
    {0x339966, 0x00CC99, 0x00FFCC, 0x00FFFF, 0x33CCFF, 0x3399FF, 0x6699FF, 0x6666FF, 0x6600FF,
     0x6600CC},
    {0x339933, 0x00CC66, 0x00FF99, 0x66FFCC, 0x66FFFF, 0x66CCFF, 0x99CCFF, 0x9999FF, 0x9966FF,
     0x9933FF, 0x9900FF},
    {0x006600, 0x00CC00, 0x00FF00, 0x66FF99, 0x99FFCC, 0xCCFFFF, 0xCCCCFF, 0xCC99FF, 0xCC66FF,
     0xCC33FF, 0xCC00FF, 0x9900CC},
    {0x003300, 0x009933, 0x33CC33, 0x66FF66, 0x99FF99, 0xCCFFCC, 0xFFFFFF, 0xFFCCFF, 0xFF99FF,
     0xFF66FF, 0xFF00FF, 0xCC00CC, 0x660066},
    {0x336600, 0x009900, 0x66FF33, 0x99FF66, 0xCCFF99, 0xFFFFCC, 0xFFCCCC, 0xFF99CC, 0xFF66CC,
     0xFF33CC, 0xCC0099, 0x993399},
    {0x333300, 0x669900, 0x99FF33, 0xCBFF66, 0xFFFF99, 0xFFCB99, 0xFF9999, 0xFF6699, 0xFF3399,
     0xCC3399, 0x990099},
    {0x666633, 0x99CC00, 0xCCFF33, 0xFFFF66, 0xFFCC66, 0xFF9966, 0xFF6666, 0xFF0066, 0xCC6699,
     0x993366},
    {0x999966, 0xCCCC00, 0xFFFF00, 0xFFCC00, 0xFF9933, 0xFF6600, 0xFF5050, 0xCC0066, 0x660033},
    {0x996633, 0xCC9900, 0xFF9900, 0xCC6600, 0xFF3300, 0xFF0000, 0xCC0000, 0x990033},
    {0x663300, 0x996600, 0xCC3300, 0x993300, 0x990000, 0x800000, 0x993333},
    {0xFFFFFF, 0xDDDDDD, 0xB2B2B2, 0x808080, 0x5F5F5F, 0x333333, 0x1C1C1C, 0x080808},
    {0xEAEAEA, 0xC0C0C0, 0x969696, 0x777777, 0x4D4D4D, 0x292929, 0x111111, 0x000000},
};

rgb_color Color(uint32 packed)
{
    return make_color(uint8(packed >> 16), uint8(packed >> 8), uint8(packed), 255);
}

bool SameColor(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

bool SameRgb(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string Text(rgb_color c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ", " + std::to_string(c.alpha) + ")";
}

int Distance(rgb_color a, rgb_color b)
{
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// A selected cell of the color drawn alone into a bitmap over the background, row by row.
std::vector<rgb_color> DrawnAlone(rgb_color color, rgb_color background)
{
    BBitmap bitmap(BRect(0, 0, kHexagonWidth - 1, kHexagonHeight - 1), B_RGB32, true);
    auto* cell = new Hexagon(color);
    bitmap.AddChild(cell);
    bitmap.Lock();
    cell->SetHighColor(background);
    cell->FillRect(cell->Bounds());
    cell->SetSelected(true);
    cell->Draw(cell->Bounds());
    cell->Sync();
    std::vector<rgb_color> pixels;
    for (int32 y = 0; y < kHexagonHeight; y++) {
        for (int32 x = 0; x < kHexagonWidth; x++) {
            const uint8* p =
                static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
            pixels.push_back(make_color(p[2], p[1], p[0], 255));
        }
    }
    bitmap.Unlock();
    return pixels;
}

bool ReadColor(const BMessage& message, const char* name, rgb_color* color)
{
    return FindColor(&message, name, color);
}

BMessage Dropped(BMessage message)
{
    velmoor::MessageAccess::MarkDropped(message, BPoint(120, 130));
    return message;
}

BMessage WithColor(uint32 what, const char* name, rgb_color color, ssize_t size = 4)
{
    BMessage message(what);
    message.AddData(name, B_RGB_COLOR_TYPE, &color, size, size == 4);
    return message;
}

// A window that keeps every message that reaches it and stops there.
class ReportWindow : public BWindow
{
public:
    ReportWindow()
        : BWindow(BRect(100, 100, 100, 100), "reports", B_TITLED_WINDOW,
                  B_NOT_RESIZABLE | B_AUTO_UPDATE_SIZE_LIMITS)
    {
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'mark') {
            fMarked = true;
            return;
        }
        std::lock_guard<std::mutex> lock(fMutex);
        fReports.push_back(*message);
    }
    std::vector<BMessage> Reports()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fReports;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fReports.clear();
    }
    std::atomic<bool> fMarked{false};

private:
    std::mutex fMutex;
    std::vector<BMessage> fReports;
};

class ApiaryTest : public ::testing::Test
{
protected:
    void Open(rgb_color color)
    {
        fWindow = new ReportWindow;
        fApiary = new Apiary(color);
        // In index order while unattached; once attached the selected ones draw last.
        for (int32 i = 0; i < fApiary->CountChildren(); i++) {
            if (auto* cell = dynamic_cast<Hexagon*>(fApiary->ChildAt(i)))
                fCells.push_back(cell);
            else
                fField = dynamic_cast<BTextControl*>(fApiary->ChildAt(i));
        }
        BLayoutBuilder::Group<>(fWindow, B_VERTICAL, 0).Add(fApiary);
        fWindow->Show();
        Settle();
    }
    void TearDown() override
    {
        if (fWindow != nullptr && fWindow->Lock())
            fWindow->Quit();
    }

    // Waits until everything posted so far, what it posted in turn and the redrawing that
    // followed have been handled.
    void Settle()
    {
        for (int round = 0; round < 3; round++) {
            fWindow->fMarked = false;
            fWindow->PostMessage('mark');
            ASSERT_TRUE(WaitFor([&] { return fWindow->fMarked.load(); }));
        }
    }

    std::vector<BMessage> Give(BMessage message)
    {
        Settle();
        fWindow->Clear();
        fWindow->PostMessage(&message, fApiary);
        Settle();
        return fWindow->Reports();
    }

    // The window's pixel, with its lock held.
    rgb_color Pixel(int32 x, int32 y)
    {
        velmoor::PixelBuffer* canvas = velmoor::WindowAccess::Private(fWindow)->BeginDrawing();
        const uint8* p = canvas->bits + y * canvas->bytesPerRow + 4 * x;
        return make_color(p[2], p[1], p[0], 255);
    }
    // A cell's frame in the window, with its lock held.
    BRect InWindow(BView* view)
    {
        BRect frame = view->ConvertToScreen(view->Bounds());
        frame.OffsetBy(-fWindow->Frame().left, -fWindow->Frame().top);
        return frame;
    }

    std::set<int32> Selected()
    {
        std::set<int32> selected;
        EXPECT_TRUE(fWindow->Lock());
        for (size_t i = 0; i < fCells.size(); i++) {
            if (fCells[i]->Selected())
                selected.insert(int32(i));
        }
        fWindow->Unlock();
        return selected;
    }
    std::string FieldText()
    {
        EXPECT_TRUE(fWindow->Lock());
        auto* field = dynamic_cast<BTextControl*>(
            fWindow->FindView("apiary")->ChildAt(fWindow->FindView("apiary")->CountChildren() - 1));
        std::string text;
        for (int32 i = 0; i < fApiary->CountChildren(); i++) {
            if (auto* control = dynamic_cast<BTextControl*>(fApiary->ChildAt(i)))
                text = control->Text();
        }
        (void)field;
        fWindow->Unlock();
        return text;
    }
    rgb_color Current()
    {
        EXPECT_TRUE(fWindow->Lock());
        rgb_color color = fApiary->Color();
        fWindow->Unlock();
        return color;
    }

    ReportWindow* fWindow = nullptr;
    Apiary* fApiary = nullptr;
    std::vector<Hexagon*> fCells; // in index order, as built
    BTextControl* fField = nullptr;
};

TEST_F(ApiaryTest, BeforeAttachingEveryCellIsRedAfterwardsTheTableAndTheInitialColorsCells)
{
    Apiary loose(make_color(255, 255, 255, 0));
    int32 cells = 0;
    for (int32 i = 0; i < loose.CountChildren(); i++) {
        auto* cell = dynamic_cast<Hexagon*>(loose.ChildAt(i));
        if (cell == nullptr)
            continue;
        cells++;
        EXPECT_EQ(cell->Color(), make_color(255, 0, 0, 0)) << i;
        EXPECT_FALSE(cell->Selected()) << i;
    }
    EXPECT_EQ(cells, kMaxHexagonCount);
    EXPECT_STREQ(loose.Name(), "apiary");

    // White, given with alpha 0, selects both white cells once attached.
    Open(make_color(255, 255, 255, 0));
    ASSERT_EQ(fCells.size(), size_t(kMaxHexagonCount));
    size_t index = 0;
    for (const std::vector<uint32>& row : kRows) {
        for (uint32 packed : row) {
            EXPECT_EQ(fCells[index]->Color(), Color(packed)) << "cell " << index;
            index++;
        }
    }
    EXPECT_EQ(Selected(), (std::set<int32>{63, 127}));
    EXPECT_EQ(FieldText(), "FFFFFF");
    EXPECT_TRUE(SameColor(Current(), make_color(255, 255, 255, 255)));
    EXPECT_TRUE(fWindow->Reports().empty()) << "showing the first color reports nothing";
}

// Rows of 19-pixel cells, each row as wide as thirteen cells with its gaps, neighbours offset
// by half a cell and overlapping by a third of a cell's height; the greys directly under the
// honeycomb, the field under them.
TEST_F(ApiaryTest, RowsInterlockAndTheGreysAndTheFieldLieBelow)
{
    Open(make_color(1, 2, 3));
    ASSERT_TRUE(fWindow->Lock());
    size_t index = 0;
    std::vector<BRect> first; // the first cell of each row
    for (const std::vector<uint32>& row : kRows) {
        BRect left = InWindow(fCells[index]);
        BRect right = InWindow(fCells[index + row.size() - 1]);
        first.push_back(left);
        EXPECT_EQ(left.Width(), 18);
        EXPECT_EQ(left.Height(), 21);
        EXPECT_EQ(right.right - left.left + 1, 19.0f * float(row.size()));
        for (size_t i = 1; i < row.size(); i++)
            EXPECT_EQ(InWindow(fCells[index + i]).top, left.top);
        index += row.size();
    }
    BRect field = InWindow(fField);
    fWindow->Unlock();
    // The honeycomb's middle row (13 cells) spans the 247 pixels; the others are centred.
    float middle = first[6].left;
    for (size_t r = 0; r < 13; r++) {
        float offset = (13.0f - float(kRows[r].size())) * 9.5f;
        EXPECT_NEAR(first[r].left, middle + offset, 0.5f) << "row " << r;
    }
    EXPECT_NEAR(first[14].left, middle + 57, 0.5f);
    for (size_t r = 1; r < kRows.size(); r++) {
        if (r == 13) {
            // The greys start where the honeycomb's block ends.
            EXPECT_NEAR(first[13].top, first[0].top + 198, 1.0f);
            continue;
        }
        float step = first[r].top - first[r - 1].top;
        EXPECT_TRUE(step == 14 || step == 15) << "row " << r << " steps " << step;
    }
    EXPECT_NEAR(first[12].top - first[0].top, 12 * 14.666667f, 0.5f);
    EXPECT_GT(field.top, first[14].bottom);
}

// The field's label, "#", shows left of the field's box: dark pixels between the control's
// left edge and the box, which starts at the divider.
TEST_F(ApiaryTest, TheFieldShowsItsLabel)
{
    Open(make_color(1, 2, 3));
    ASSERT_TRUE(fWindow->Lock());
    BRect control = InWindow(fField);
    float divider = fField->Divider();
    int dark = 0;
    for (int32 y = int32(control.top); y <= int32(control.bottom); y++) {
        for (int32 x = int32(control.left); x < int32(control.left + divider); x++) {
            rgb_color p = Pixel(x, y);
            if (p.red + p.green + p.blue < 3 * 100)
                dark++;
        }
    }
    fWindow->Unlock();
    EXPECT_GE(dark, 6) << "the label's area of " << divider << " px holds no text";
}

// Every cell's centre holds its color; inside every hexagon, points that no later row covers
// hold it too (no neighbour's rectangle corner is painted over it); nothing of any hexagon
// shows the panel background.
TEST_F(ApiaryTest, EveryHexagonShowsWholeInItsColor)
{
    Open(make_color(1, 2, 3));
    ASSERT_TRUE(fWindow->Lock());
    const BPoint inside[] = {{9, 11},  {9, 2},  {4, 6},   {14, 6}, {0, 11},
                             {18, 11}, {3, 14}, {15, 14}, {9, 17}};
    rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    int mismatches = 0;
    for (size_t i = 0; i < fCells.size(); i++) {
        BRect frame = InWindow(fCells[i]);
        rgb_color color = fCells[i]->Color();
        for (BPoint p : inside) {
            rgb_color got = Pixel(int32(frame.left + p.x), int32(frame.top + p.y));
            if (!SameRgb(got, color) && mismatches++ < 10)
                ADD_FAILURE() << "cell " << i << " at " << p.x << "," << p.y << ": " << Text(got)
                              << " instead of " << Text(color);
        }
        // The hexagon's body, a pixel in from its edges: never the background.
        for (int32 y = 3; y <= 18; y++) {
            int32 half = y < 6    ? int32((y - 1) * 9.5f / 6)
                         : y > 16 ? int32((20 - y) * 9.5f / 6)
                                  : 9;
            for (int32 x = 9 - half; x <= 9 + half; x++) {
                rgb_color got = Pixel(int32(frame.left) + x, int32(frame.top) + y);
                if (SameRgb(got, panel) && mismatches++ < 10)
                    ADD_FAILURE() << "cell " << i << " shows the background at " << x << "," << y;
            }
        }
    }
    // The centre of the honeycomb is white, the greys below run light to dark.
    EXPECT_TRUE(SameColor(fCells[63]->Color(), make_color(255, 255, 255)));
    BRect centre = InWindow(fCells[63]);
    EXPECT_TRUE(
        SameRgb(Pixel(int32(centre.left + 9), int32(centre.top + 11)), make_color(255, 255, 255)));
    fWindow->Unlock();
}

// At every pixel where a table color shows unblended, the view that takes the pointer there
// is the cell of that color: a press near a shared edge goes to the cell the user sees. The
// same with a selected cell, which draws above its neighbours, ring and all.
TEST_F(ApiaryTest, ThePointerGoesToTheCellDrawnUnderIt)
{
    for (rgb_color initial : {make_color(1, 2, 3), Color(0xFF9900), Color(0x3366CC)}) {
        SCOPED_TRACE(Text(initial));
        fCells.clear();
        Open(initial);
        ASSERT_TRUE(fWindow->Lock());
        std::vector<BRect> frames;
        for (Hexagon* cell : fCells)
            frames.push_back(InWindow(cell));
        BRect area = frames.front() | frames.back() | frames[57];
        const rgb_color grey = make_color(127, 127, 127);
        int checked = 0, mismatches = 0;
        for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
            for (int32 x = int32(area.left); x <= int32(area.right); x++) {
                rgb_color shown = Pixel(x, y);
                auto* found = dynamic_cast<Hexagon*>(fWindow->FindView(BPoint(x, y)));
                // Only the colors of the cells whose frames hold the pixel can show there
                // unblended; where two of them (or one and the background) are too alike, a
                // blend may pass for one and the pixel tells nothing.
                std::vector<rgb_color> candidates = {ui_color(B_PANEL_BACKGROUND_COLOR)};
                for (size_t i = 0; i < fCells.size(); i++) {
                    if (frames[i].Contains(BPoint(x, y)))
                        candidates.push_back(fCells[i]->Color());
                }
                bool cellColor = false, alike = false;
                for (size_t i = 0; i < candidates.size(); i++) {
                    cellColor = cellColor || (i > 0 && SameRgb(candidates[i], shown));
                    for (size_t j = 0; j < i; j++)
                        alike = alike || Distance(candidates[i], candidates[j]) < 48;
                }
                if (alike)
                    continue;
                if (found != nullptr && found->Selected() && SameRgb(shown, grey)) {
                    checked++;
                    continue; // its ring
                }
                if (!cellColor)
                    continue;
                checked++;
                if ((found == nullptr || !SameRgb(found->Color(), shown)) && mismatches++ < 10) {
                    ADD_FAILURE() << "at " << x << "," << y << " shows " << Text(shown)
                                  << ", the pointer goes to "
                                  << (found != nullptr ? Text(found->Color()) : "no cell");
                }
            }
        }
        EXPECT_GT(checked, 143 * 200);
        // The selected cell shows whole, ring and all, even along its lower slants, which the
        // row below overlaps: every pixel that the cell drawn alone covers fully.
        for (Hexagon* cell : fCells) {
            if (!cell->Selected())
                continue;
            BRect frame = InWindow(cell);
            std::vector<rgb_color> onBlack = DrawnAlone(cell->Color(), make_color(0, 0, 0));
            std::vector<rgb_color> onWhite = DrawnAlone(cell->Color(), make_color(255, 255, 255));
            int covered = 0;
            for (int32 y = 0; y < kHexagonHeight; y++) {
                for (int32 x = 0; x < kHexagonWidth; x++) {
                    rgb_color alone = onBlack[size_t(y * kHexagonWidth + x)];
                    if (!SameRgb(alone, onWhite[size_t(y * kHexagonWidth + x)]))
                        continue;
                    covered++;
                    rgb_color got = Pixel(int32(frame.left) + x, int32(frame.top) + y);
                    EXPECT_TRUE(SameRgb(got, alone)) << "selected cell at " << x << "," << y << ": "
                                                     << Text(got) << " instead of " << Text(alone);
                }
            }
            EXPECT_GT(covered, 250);
        }
        fWindow->Quit();
        fWindow = nullptr;
    }
}

// A real press on a cell (through the window's routing) reports its color once and makes it
// current; a release reports nothing.
TEST_F(ApiaryTest, APressOnACellReportsItsColorAndSelectsIt)
{
    Open(make_color(1, 2, 3));
    ASSERT_TRUE(fWindow->Lock());
    BRect frame = InWindow(fCells[114]);
    BPoint screen = fWindow->Frame().LeftTop() + BPoint(frame.left + 9, frame.top + 11);
    fWindow->Unlock();
    Settle();
    for (uint32 buttons : {B_PRIMARY_MOUSE_BUTTON, B_SECONDARY_MOUSE_BUTTON}) {
        fWindow->Clear();
        BMessage down(B_MOUSE_DOWN);
        down.AddPoint("screen_where", screen);
        down.AddInt32("buttons", int32(buttons));
        down.AddInt32("modifiers", 0);
        down.AddInt32("clicks", 1);
        fWindow->PostMessage(&down);
        Settle();
        BMessage up(B_MOUSE_UP);
        up.AddPoint("screen_where", screen);
        up.AddInt32("buttons", 0);
        up.AddInt32("modifiers", 0);
        fWindow->PostMessage(&up);
        Settle();
        std::vector<BMessage> reports = fWindow->Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].what, uint32(B_VALUE_CHANGED));
        rgb_color color;
        ASSERT_TRUE(ReadColor(reports[0], kValueField, &color));
        EXPECT_TRUE(SameColor(color, Color(0xFF9900))) << Text(color);
        EXPECT_TRUE(reports[0].HasData(kWhenField, B_INT64_TYPE));
        EXPECT_EQ(Selected(), (std::set<int32>{114}));
        EXPECT_EQ(FieldText(), "FF9900");
    }
}

// Each kind of message the view is given: what becomes current, what is selected and what is
// reported to the window.
TEST_F(ApiaryTest, MessagesFromOutsideFollowTheTable)
{
    Open(make_color(255, 0, 0));
    EXPECT_EQ(Selected(), (std::set<int32>{117}));
    rgb_color orange = Color(0xFF9900);

    struct Case
    {
        const char* name;
        BMessage message;
        rgb_color current;         // afterwards
        std::set<int32> selected;  // afterwards
        const char* text;          // the field afterwards
        bool reported;             // the message itself goes on to the window
        const char* reportedField; // where the reported color stands
    };
    BMessage initial = WithColor(B_VALUE_CHANGED, kValueField, Color(0x3366CC));
    initial.AddBool(kInitialValueField, true);
    initial.AddString(kTargetNameField, "well");
    BMessage relayed = WithColor(B_VALUE_CHANGED, kValueField, make_color(0, 0xFF, 0, 0));
    relayed.AddInt64(kWhenField, 5);
    BMessage notInitial = WithColor(B_VALUE_CHANGED, kValueField, Color(0x808080));
    notInitial.AddBool(kInitialValueField, false);
    BMessage dropped = WithColor(B_PASTE, "RGBColor", orange);
    dropped.AddData("text/plain", B_MIME_TYPE, "#FF9900", 7);
    BMessage twoColors = WithColor('abcd', "first", make_color(1, 2, 3));
    rgb_color second = Color(0xFFFFFF);
    twoColors.AddData("first", B_RGB_COLOR_TYPE, &second, 4);
    twoColors.AddData("second", B_RGB_COLOR_TYPE, &second, 4);
    BMessage noColor(B_VALUE_CHANGED);
    noColor.AddInt32(kValueField, 5);
    BMessage droppedText('DATA');
    droppedText.AddData("text/plain", B_MIME_TYPE, "hello", 5);
    Case cases[] = {
        {"initial", initial, Color(0x3366CC), {2}, "3366CC", false, nullptr},
        {"relayed, alpha 0", relayed, Color(0x00FF00), {47}, "00FF00", true, kValueField},
        {"initial false", notInitial, Color(0x808080), {130}, "808080", true, kValueField},
        {"in no cell",
         WithColor(B_VALUE_CHANGED, kValueField, make_color(1, 2, 3)),
         make_color(1, 2, 3),
         {},
         "010203",
         true,
         kValueField},
        {"dropped swatch", Dropped(dropped), orange, {114}, "FF9900", true, "RGBColor"},
        {"dropped, two colors",
         Dropped(twoColors),
         make_color(1, 2, 3),
         {},
         "010203",
         true,
         "first"},
        {"white",
         WithColor(B_VALUE_CHANGED, kValueField, Color(0xFFFFFF)),
         Color(0xFFFFFF),
         {63, 127},
         "FFFFFF",
         true,
         kValueField},
        {"no color", noColor, Color(0xFFFFFF), {63, 127}, "FFFFFF", false, nullptr},
        {"short color",
         WithColor(B_VALUE_CHANGED, kValueField, make_color(0, 0, 0), 3),
         Color(0xFFFFFF),
         {63, 127},
         "FFFFFF",
         false,
         nullptr},
        {"dropped text",
         Dropped(droppedText),
         Color(0xFFFFFF),
         {63, 127},
         "FFFFFF",
         false,
         nullptr},
        {"not a color message",
         WithColor('abcd', kValueField, make_color(0, 0, 0)),
         Color(0xFFFFFF),
         {63, 127},
         "FFFFFF",
         false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BMessage> reports = Give(c.message);
        EXPECT_TRUE(SameColor(Current(), c.current)) << Text(Current());
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(FieldText(), c.text);
        // What the window gets: the message itself, relabelled, every field kept, or nothing
        // of a color
        // (a message without a color goes up to the window as it is, by the base view's
        // handling, and reports no color).
        std::vector<BMessage> colorReports;
        for (const BMessage& report : reports) {
            char* name;
            type_code type;
            if (report.what == B_VALUE_CHANGED &&
                report.GetInfo(B_RGB_COLOR_TYPE, 0, &name, &type) == B_OK)
                colorReports.push_back(report);
        }
        ASSERT_EQ(colorReports.size(), c.reported ? 1u : 0u);
        if (!c.reported)
            continue;
        const BMessage& report = colorReports[0];
        EXPECT_EQ(report.WasDropped(), c.message.WasDropped());
        EXPECT_EQ(report.CountNames(B_ANY_TYPE), c.message.CountNames(B_ANY_TYPE));
        rgb_color color;
        ASSERT_TRUE(ReadColor(report, c.reportedField, &color));
        rgb_color given;
        ReadColor(c.message, c.reportedField, &given);
        EXPECT_TRUE(SameColor(color, given)) << "the color as it came, alpha and all";
    }
}

} // namespace
