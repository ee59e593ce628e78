// Shapeshow as a user meets it, on a private X server with a window manager: the window, the
// menu of pickers and what choosing one does to the MIME database, and wells that launch a
// picker and follow it. The pickers here are stand-ins with the four pickers' signatures
// (../colorwell/TestPicker.cpp) in the user's "Color Pickers" folder; the test drives them
// through the messengers they report, and looks at the screen's pixels.
#include <Message.h>
#include <MimeType.h>
#include <TypeConstants.h>

#include "DisplayHarness.h"
#include "InstalledPickers.h"
#include "SharedRuntime.h"
#include "TestApp.h"
#include "TestEnvironment.h"
#include "TestPicker.h"
#include "TestSupport.h"
#include "app/Transport.h"
#include "storage/StoragePrivate.h"

#include <gtest/gtest.h>

#include <Bitmap.h>
#include <View.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace velmoor::test;

namespace {

constexpr char kPickerTypeName[] = "application/x-vnd.Velmoor-ColorPicker";
constexpr char kTintbar[] = "application/x-vnd.Velmoor-Tintbar";

struct StandIn
{
    const char* name;
    const char* path;
    const char* signature;
};
const StandIn kStandIns[] = {
    {"Apiary", STAND_IN_APIARY, "application/x-vnd.Velmoor-Apiary"},
    {"Sketchtin", STAND_IN_SKETCHTIN, "application/x-vnd.Velmoor-Sketchtin"},
    {"Tintbar", STAND_IN_TINTBAR, "application/x-vnd.Velmoor-Tintbar"},
    {"Waxbox", STAND_IN_WAXBOX, "application/x-vnd.Velmoor-Waxbox"},
};

[[maybe_unused]] ::testing::Environment* const sSharedRuntime =
    ::testing::AddGlobalTestEnvironment(new velmoor::test::SharedRuntime);

struct Box
{
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
    int32_t CenterX() const { return (left + right) / 2; }
    int32_t CenterY() const { return (top + bottom) / 2; }
};

// The bounding boxes of the areas of exactly that color, top to bottom.
std::vector<Box> Areas(const Image& image, Rgb color)
{
    std::vector<int32_t> label(image.pixels.size(), -1);
    std::vector<Box> boxes;
    for (int32_t y = 0; y < image.height; y++) {
        for (int32_t x = 0; x < image.width; x++) {
            size_t at = size_t(y) * image.width + x;
            if (label[at] >= 0 || !(ToRgb(image.pixels[at]) == color))
                continue;
            Box box{x, y, x, y};
            std::vector<std::pair<int32_t, int32_t>> stack = {{x, y}};
            label[at] = int32_t(boxes.size());
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                box.left = std::min(box.left, px);
                box.right = std::max(box.right, px);
                box.top = std::min(box.top, py);
                box.bottom = std::max(box.bottom, py);
                const int32_t next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
                for (auto [nx, ny] : next) {
                    if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height)
                        continue;
                    size_t n = size_t(ny) * image.width + nx;
                    if (label[n] < 0 && ToRgb(image.pixels[n]) == color) {
                        label[n] = label[at];
                        stack.push_back({nx, ny});
                    }
                }
            }
            // Specks of anti-aliasing are no areas.
            if (box.Width() >= 4 && box.Height() >= 4)
                boxes.push_back(box);
        }
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.top < b.top; });
    return boxes;
}

int32_t Distance(Rgb a, Rgb b)
{
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// The most common color of a row of the image between two columns.
Rgb RowBackground(const Image& image, int32_t y, int32_t left, int32_t right)
{
    std::map<uint32_t, int32_t> counts;
    for (int32_t x = left; x <= right; x++)
        counts[image.At(x, y) & 0xffffff]++;
    uint32_t best = 0;
    int32_t most = -1;
    for (auto [pixel, count] : counts) {
        if (count > most) {
            most = count;
            best = pixel;
        }
    }
    return ToRgb(best);
}

// How many pixels of each column stand out from the background: the shape of a text. A pixel
// counts when it is at least 40% of the way from the background to the box's strongest ink,
// so that dark text on light and light text on a highlight compare alike.
std::vector<int32_t> InkProfile(const Image& image, const Box& box, Rgb background)
{
    int32_t strongest = 0;
    for (int32_t y = box.top; y <= box.bottom; y++) {
        for (int32_t x = box.left; x <= box.right; x++)
            strongest = std::max(strongest, Distance(ToRgb(image.At(x, y)), background));
    }
    std::vector<int32_t> profile;
    for (int32_t x = box.left; x <= box.right; x++) {
        int32_t ink = 0;
        for (int32_t y = box.top; y <= box.bottom; y++)
            ink += Distance(ToRgb(image.At(x, y)), background) * 5 > strongest * 2 ? 1 : 0;
        profile.push_back(ink);
    }
    while (!profile.empty() && profile.back() == 0)
        profile.pop_back();
    while (!profile.empty() && profile.front() == 0)
        profile.erase(profile.begin());
    return profile;
}

// The text as the platform draws it in the system font, dark on light, as an ink profile.
std::vector<int32_t> TextProfile(const char* text)
{
    BBitmap bitmap(BRect(0, 0, 299, 39), B_RGB32, true);
    bitmap.Lock();
    BView* view = new BView(bitmap.Bounds(), "text", B_FOLLOW_ALL, B_WILL_DRAW);
    bitmap.AddChild(view);
    view->SetHighColor(255, 255, 255);
    view->FillRect(view->Bounds());
    view->SetHighColor(0, 0, 0);
    view->DrawString(text, BPoint(10, 25));
    view->Sync();
    Image image;
    image.width = 300;
    image.height = 40;
    for (int32_t y = 0; y < 40; y++) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow());
        image.pixels.insert(image.pixels.end(), row, row + 300);
    }
    bitmap.Unlock();
    return InkProfile(image, Box{0, 0, 299, 39}, Rgb{255, 255, 255});
}

// Whether two ink profiles show the same text: as wide, about as much ink, and the ink spread
// alike along the text (cumulatively, so that glyphs placed a fraction of a pixel apart
// compare equal).
bool SameText(const std::vector<int32_t>& a, const std::vector<int32_t>& b)
{
    if (a.empty() || b.empty() || std::abs(int(a.size()) - int(b.size())) > 1)
        return false;
    int32_t totalA = 0, totalB = 0;
    for (int32_t ink : a)
        totalA += ink;
    for (int32_t ink : b)
        totalB += ink;
    if (std::abs(totalA - totalB) * 8 > totalB)
        return false;
    int32_t sumA = 0, sumB = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()); i++) {
        sumA += i < a.size() ? a[i] : 0;
        sumB += i < b.size() ? b[i] : 0;
        if (std::abs(sumA * totalB - sumB * totalA) * 16 > totalA * totalB)
            return false;
    }
    return true;
}

// An open menu as it shows on the screen, top to bottom.
struct MenuItemSeen
{
    bool separator = false;
    bool marked = false;
    Box box; // screen coordinates
    std::vector<int32_t> label;
};

// Runs of consecutive rows for which the test holds, as (top, bottom).
std::vector<std::pair<int32_t, int32_t>> RowRuns(int32_t top, int32_t bottom,
                                                 const std::function<bool(int32_t)>& test)
{
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t y = top; y <= bottom; y++) {
        if (!test(y))
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

// Reads an open menu from the screen: labels are runs of rows with ink on their row's own
// background (so the highlighted item counts too); separators are thin lines across the menu's
// background; a mark stands left of the column where the labels begin.
std::vector<MenuItemSeen> ReadMenu(const Image& screen, const Box& menu)
{
    const int32_t left = menu.left + 2;
    const int32_t right = menu.right - 2;
    const Rgb menuBackground = RowBackground(screen, menu.top + 3, left, right);
    auto inkAt = [&](int32_t x, int32_t y, Rgb background) {
        return Distance(ToRgb(screen.At(x, y)), background) > 150;
    };

    std::vector<MenuItemSeen> items;
    for (auto [top, bottom] : RowRuns(menu.top + 2, menu.bottom - 2, [&](int32_t y) {
             Rgb background = RowBackground(screen, y, left, right);
             for (int32_t x = left; x <= right; x++) {
                 if (inkAt(x, y, background))
                     return true;
             }
             return false;
         })) {
        MenuItemSeen item;
        item.box = Box{left, top, right, bottom};
        items.push_back(item);
    }
    for (auto run : RowRuns(menu.top + 2, menu.bottom - 2, [&](int32_t y) {
             int32_t across = 0;
             for (int32_t x = left; x <= right; x++)
                 across += Distance(ToRgb(screen.At(x, y)), menuBackground) > 20 ? 1 : 0;
             return across * 10 >= (right - left + 1) * 6;
         })) {
        int32_t top = run.first;
        int32_t bottom = run.second;
        if (bottom - top > 2)
            continue; // the highlighted item's band
        // A line that a label's run took in (when the line is no row's background) is no label.
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const MenuItemSeen& item) {
                                       return item.box.top >= top && item.box.bottom <= bottom;
                                   }),
                    items.end());
        MenuItemSeen separator;
        separator.separator = true;
        separator.box = Box{left, top, right, bottom};
        items.push_back(separator);
    }
    std::sort(items.begin(), items.end(),
              [](const MenuItemSeen& a, const MenuItemSeen& b) { return a.box.top < b.box.top; });

    // A mark stands left of the label with a wide gap between; letters of a label stand
    // closer than that.
    for (MenuItemSeen& item : items) {
        if (item.separator)
            continue;
        Rgb background = RowBackground(screen, item.box.bottom, left, right);
        std::vector<bool> ink;
        for (int32_t x = left; x <= right; x++) {
            bool any = false;
            for (int32_t y = item.box.top; y <= item.box.bottom && !any; y++)
                any = inkAt(x, y, background);
            ink.push_back(any);
        }
        size_t first = 0;
        while (first < ink.size() && !ink[first])
            first++;
        size_t end = first;
        while (end < ink.size() && ink[end])
            end++;
        size_t next = end;
        while (next < ink.size() && !ink[next])
            next++;
        Box label = item.box;
        label.left = left + int32_t(first);
        if (next < ink.size() && next - end >= 5) {
            item.marked = true;
            label.left = left + int32_t(next);
        }
        label.left -= 1;
        item.label = InkProfile(screen, label, background);
    }
    return items;
}

// The grey ramp of a color control: the longest run in a row of grey pixels that grow lighter
// from left to right, from near black to near white, step after step (a dark pixel of text
// before a stretch of panel grey is no ramp).
bool FindGreyRamp(const Image& image, int32_t* row, int32_t* first, int32_t* last)
{
    auto grey = [&](int32_t x, int32_t y) {
        Rgb c = ToRgb(image.At(x, y));
        return c.red == c.green && c.green == c.blue ? int32_t(c.red) : -1;
    };
    int32_t best = 0;
    for (int32_t y = 0; y < image.height; y++) {
        for (int32_t x = 0; x < image.width; x++) {
            if (grey(x, y) < 0)
                continue;
            int32_t start = x;
            int32_t rises = 0;
            while (x + 1 < image.width && grey(x + 1, y) >= grey(x, y)) {
                rises += grey(x + 1, y) > grey(x, y) ? 1 : 0;
                x++;
            }
            if (x - start > best && rises >= 48 && grey(start, y) < 64 && grey(x, y) > 192) {
                best = x - start;
                *row = y;
                *first = start;
                *last = x;
            }
        }
    }
    return best >= 60;
}

// A panel's buttons: OK, the default button, shows the accent color in the bottom right;
// Cancel is the next thing left of it on the same row.
bool FindButtons(const Image& image, Box* ok, Box* cancel)
{
    *ok = Box{image.width, image.height, -1, -1};
    // The lowest band of bluish rows: a picker view above may hold blue colors of its own.
    for (int32_t y = image.height - 1; y >= image.height * 2 / 3; y--) {
        bool found = false;
        for (int32_t x = image.width / 2; x < image.width; x++) {
            Rgb c = ToRgb(image.At(x, y));
            if (c.blue > c.red + 80) {
                found = true;
                ok->left = std::min(ok->left, x);
                ok->right = std::max(ok->right, x);
                ok->top = std::min(ok->top, y);
                ok->bottom = std::max(ok->bottom, y);
            }
        }
        if (!found && ok->right >= 0)
            break;
    }
    if (ok->right < 0 || ok->Width() < 20)
        return false;
    int32_t y = ok->CenterY();
    Rgb panel = ToRgb(image.At(1, y));
    int32_t x = ok->left - 3;
    while (x > 0 && ToRgb(image.At(x, y)) == panel)
        x--;
    int32_t right = x;
    int32_t gap = 0;
    while (x > 0 && gap < 4) {
        gap = ToRgb(image.At(x, y)) == panel ? gap + 1 : 0;
        x--;
    }
    *cancel = Box{x + gap + 1, ok->top, right, ok->bottom};
    return cancel->Width() >= 20;
}

class ShapeshowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fServer = std::make_unique<DisplayServer>(DisplayServer::Options{.windowManager = true});
        ASSERT_TRUE(fServer->IsRunning()) << fServer->Error();
        fObserver = new RecordingLooper("observer");
        fObserver->Run();
        std::string pickers = fEnv.Home() + "/.local/lib/velmoor/add-ons/Color Pickers";
        for (const StandIn& standIn : kStandIns)
            ASSERT_TRUE(CopyFile(standIn.path, pickers + "/" + standIn.name));
    }

    void TearDown() override
    {
        if (HasFailure() && fServer && fServer->IsRunning()) {
            std::string path = fServer->SaveScreenshot(
                testing::UnitTest::GetInstance()->current_test_info()->name());
            if (!path.empty())
                fprintf(stderr, "screen saved to %s\n", path.c_str());
        }
        fProgram.reset();
        // The stand-ins end with their clients' 'clse' or their own minute; end them now.
        for (const BMessage& event : fObserver->Messages()) {
            int32 pid = event.GetInt32("pid", -1);
            if (pid > 0)
                kill(pid, SIGKILL);
        }
        fObserver->Lock();
        fObserver->Quit();
    }

    // Starts Shapeshow and waits until its window shows the three wells and three shapes.
    void Start(const std::map<std::string, std::string>& extraEnvironment = {})
    {
        std::map<std::string, std::string> environment = {
            {"HOME", fEnv.Home()},
            {"XDG_CONFIG_HOME", fEnv.ConfigHome()},
            {"XDG_DATA_HOME", fEnv.DataHome()},
            {"XDG_RUNTIME_DIR", getenv("XDG_RUNTIME_DIR")},
            {kObserverVariable, MessengerToText(BMessenger(fObserver))},
        };
        environment.insert(extraEnvironment.begin(), extraEnvironment.end());
        fProgram = std::make_unique<TestProgram>(*fServer, std::vector<std::string>{fProgramPath},
                                                 environment);
        fWindow = fServer->WaitForWindow("Picker Demo");
        ASSERT_NE(fWindow, 0u);
        ASSERT_TRUE(WaitFor([&] { return Look(); }, 5000000, 20000));
    }

    // Finds the wells' color boxes and the shapes on the screen; true once all six are there.
    bool Look()
    {
        fGeometry = fServer->Geometry(fWindow);
        if (!fGeometry.viewable)
            return false;
        fImage = fServer->Capture(fGeometry.x, fGeometry.y, fGeometry.width, fGeometry.height);
        const Rgb colors[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        for (int i = 0; i < 3; i++) {
            std::vector<Box> areas = Areas(fImage, colors[i]);
            if (areas.size() != 2)
                return false;
            fWells[i] = areas[0];
            fShapes[i] = areas[1];
        }
        return true;
    }

    // Screen coordinates of a point of the window's content.
    void Click(int32_t x, int32_t y) { fServer->Click(fGeometry.x + x, fGeometry.y + y); }
    void ClickWell(int i) { Click(fWells[i].CenterX(), fWells[i].CenterY()); }
    bool WaitForShapeColor(int i, Rgb color)
    {
        return fServer->WaitForPixel(fGeometry.x + fShapes[i].CenterX(),
                                     fGeometry.y + fShapes[i].CenterY() + 8,
                                     [&](Rgb c) { return c == color; });
    }

    std::vector<BMessage> Received(uint32 what)
    {
        std::vector<BMessage> found;
        for (const BMessage& event : fObserver->Messages()) {
            BMessage message;
            if (event.FindMessage("message", &message) == B_OK && message.what == what)
                found.push_back(event);
        }
        return found;
    }
    bool WaitForReceived(uint32 what, size_t count = 1)
    {
        return WaitFor([&] { return Received(what).size() >= count; });
    }

    // Clicks the menu field and reads the menu that opens: its items, separators and mark.
    std::vector<MenuItemSeen> OpenMenu()
    {
        std::vector<MenuItemSeen> items;
        // The field is the first band of rows that stands out from the panel; its button is
        // at its right end.
        Rgb panel = ToRgb(fImage.At(1, fImage.height / 2));
        auto bands = RowRuns(0, fWells[0].top, [&](int32_t y) {
            for (int32_t x = 0; x < fImage.width; x++) {
                if (!(ToRgb(fImage.At(x, y)) == panel))
                    return true;
            }
            return false;
        });
        if (bands.empty())
            return items;
        Box field{fImage.width, bands[0].first, -1, bands[0].second};
        for (int32_t y = field.top; y <= field.bottom; y++) {
            for (int32_t x = 0; x < fImage.width; x++) {
                if (!(ToRgb(fImage.At(x, y)) == panel)) {
                    field.left = std::min(field.left, x);
                    field.right = std::max(field.right, x);
                }
            }
        }
        Image before = fServer->Capture();
        Click(field.right - 8, field.CenterY());
        int32_t below = fGeometry.y + field.bottom + 1;
        Box menu{before.width, before.height, -1, -1};
        Image after;
        Image last;
        // Until the menu is there and has stopped changing: drawn whole.
        WaitFor(
            [&] {
                last = std::move(after);
                after = fServer->Capture();
                menu = Box{before.width, before.height, -1, -1};
                for (int32_t y = below; y < after.height; y++) {
                    for (int32_t x = 0; x < after.width; x++) {
                        if (after.At(x, y) != before.At(x, y)) {
                            menu.left = std::min(menu.left, x);
                            menu.right = std::max(menu.right, x);
                            menu.top = std::min(menu.top, y);
                            menu.bottom = std::max(menu.bottom, y);
                        }
                    }
                }
                return menu.right >= 0 && menu.Height() > 10 && last.pixels == after.pixels;
            },
            5000000, 20000);
        if (menu.right < 0)
            return items;
        return ReadMenu(after, menu);
    }

    // Waits until the window below the menu field looks as it did when first seen: an open
    // menu has closed. (The field itself shows the chosen entry.)
    bool WaitForMenuClosed()
    {
        int32_t top = fWells[0].top - 6;
        return WaitFor(
            [&] {
                Image now =
                    fServer->Capture(fGeometry.x, fGeometry.y, fGeometry.width, fGeometry.height);
                return std::equal(now.pixels.begin() + size_t(top) * now.width, now.pixels.end(),
                                  fImage.pixels.begin() + size_t(top) * fImage.width);
            },
            5000000, 20000);
    }

    std::string Preferred()
    {
        char signature[B_MIME_TYPE_LENGTH];
        return BMimeType(kPickerTypeName).GetPreferredApp(signature) == B_OK ? signature : "";
    }

    TestEnvironment fEnv{TestEnvironment::Runtime::kKeep};
    std::string fProgramPath = SHAPESHOW_PATH;
    std::unique_ptr<DisplayServer> fServer;
    std::unique_ptr<TestProgram> fProgram;
    RecordingLooper* fObserver = nullptr;
    xcb_window_t fWindow = 0;
    WindowGeometry fGeometry;
    Image fImage;
    Box fWells[3];
    Box fShapes[3];
};

} // namespace

TEST_F(ShapeshowTest, FirstStartPreparesTheDatabaseAndShowsWellsAndShapes)
{
    ASSERT_NO_FATAL_FAILURE(Start());

    // Three wells stacked at the left, their boxes alike; three shapes of 41 x 41 side by side
    // below them, in the order triangle, square, circle.
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fWells[i].left, fWells[0].left);
        EXPECT_EQ(fWells[i].Width(), fWells[0].Width());
        EXPECT_EQ(fWells[i].Height(), fWells[0].Height());
        EXPECT_GT(fShapes[i].top, fWells[2].bottom + 20);
        if (i > 0) {
            EXPECT_GT(fWells[i].top, fWells[i - 1].bottom);
            EXPECT_GT(fShapes[i].left, fShapes[i - 1].right);
        }
    }
    EXPECT_EQ(fShapes[1].Width(), 41);
    EXPECT_EQ(fShapes[1].Height(), 41);
    // The triangle is narrow at the top, the circle at its top and bottom.
    EXPECT_LT(fShapes[0].Width(), 41);
    EXPECT_LE(fShapes[0].Height(), 41);
    EXPECT_LE(fShapes[2].Width(), 41);

    // The picker type, described, with the programs' icon, every stand-in registered, and
    // Tintbar preferred on a first start.
    BMimeType type(kPickerTypeName);
    char text[B_MIME_TYPE_LENGTH];
    ASSERT_EQ(type.GetShortDescription(text), B_OK);
    EXPECT_STREQ(text, "Color picker");
    uint8* icon = nullptr;
    size_t iconSize = 0;
    ASSERT_EQ(type.GetIcon(&icon, &iconSize), B_OK);
    std::string expectedIcon = ReadFile(PICKER_ICON_PATH);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(icon), iconSize), expectedIcon);
    delete[] icon;
    EXPECT_EQ(Preferred(), kTintbar);
    BMessage apps;
    ASSERT_EQ(type.GetSupportingApps(&apps), B_OK);
    EXPECT_EQ(apps.GetInt32("be:sub", 0), 4);
    for (int32 i = 0; i < 4; i++) {
        const char* signature = nullptr;
        ASSERT_EQ(apps.FindString("applications", i, &signature), B_OK);
        EXPECT_STREQ(signature, kStandIns[i].signature);
    }
}

TEST_F(ShapeshowTest, AStartKeepsAPreferredPickerThatIsSet)
{
    ASSERT_EQ(BMimeType(kPickerTypeName).SetPreferredApp("application/x-vnd.Velmoor-Waxbox"), B_OK);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Preferred(), "application/x-vnd.Velmoor-Waxbox");
    // The wells launch it.
    ClickWell(1);
    ASSERT_TRUE(WaitForReceived('init'));
    EXPECT_STREQ(Received('init').front().GetString("signature", ""),
                 "application/x-vnd.Velmoor-Waxbox");
}

TEST_F(ShapeshowTest, WellFollowsItsPickerAndCancelBringsTheColorBack)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    int32_t clickX = fGeometry.x + fWells[0].CenterX();
    int32_t clickY = fGeometry.y + fWells[0].CenterY();
    Microseconds firstClick = Now();
    ClickWell(0);
    ASSERT_TRUE(WaitForReceived('init'));
    BMessage event = Received('init').front();
    EXPECT_STREQ(event.GetString("signature", ""), kTintbar);
    BMessage init;
    ASSERT_EQ(event.FindMessage("message", &init), B_OK);
    EXPECT_STREQ(init.GetString("be:targetName", ""), "Triangle");
    BPoint point;
    ASSERT_EQ(init.FindPoint("be:invokePoint", &point), B_OK);
    EXPECT_EQ(point.x, clickX);
    EXPECT_EQ(point.y, clickY);
    BMessenger picker;
    ASSERT_EQ(event.FindMessenger("picker", &picker), B_OK);

    // Each color the picker sends repaints the triangle and its well, and only those.
    const Rgb changes[] = {{10, 100, 200}, {250, 250, 0}, {1, 2, 3}};
    for (Rgb color : changes) {
        BMessage send(kMsgSendColor);
        rgb_color value = make_color(color.red, color.green, color.blue, 0);
        send.AddData("be:value", B_RGB_COLOR_TYPE, &value, sizeof(value));
        ASSERT_EQ(picker.SendMessage(&send), B_OK);
        EXPECT_TRUE(WaitForShapeColor(0, color));
        EXPECT_TRUE(fServer->WaitForPixel(clickX, clickY, [&](Rgb c) { return c == color; }));
        EXPECT_TRUE(WaitForShapeColor(1, {0, 255, 0}));
    }

    // Cancel: the initial color, then '_CNC', as a panel sends them.
    BMessage initial(kMsgSendColor);
    const void* data = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(init.FindData("be:value", B_RGB_COLOR_TYPE, &data, &size), B_OK);
    initial.AddData("be:value", B_RGB_COLOR_TYPE, data, size);
    ASSERT_EQ(picker.SendMessage(&initial), B_OK);
    BMessage cancel(kMsgSendCode);
    cancel.AddInt32("code", static_cast<int32>(B_CANCEL));
    ASSERT_EQ(picker.SendMessage(&cancel), B_OK);
    EXPECT_TRUE(WaitForShapeColor(0, {255, 0, 0}));

    // Not connected any more: a click launches a new picker, once a second has passed since
    // the first (the user's pace, not a wait for the program).
    Pause(std::max<Microseconds>(0, firstClick + 1100000 - Now()));
    ClickWell(0);
    EXPECT_TRUE(WaitForReceived('init', 2));
    EXPECT_TRUE(Received('awin').empty());
}

TEST_F(ShapeshowTest, ThreeWellsHaveAPickerEach)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int i = 0; i < 3; i++) {
        ClickWell(i);
        ASSERT_TRUE(WaitForReceived('init', i + 1));
    }
    const char* names[] = {"Triangle", "Square", "Circle"};
    const Rgb colors[] = {{90, 10, 10}, {10, 90, 10}, {10, 10, 90}};
    std::vector<BMessage> inits = Received('init');
    std::set<int32> pids;
    for (const BMessage& event : inits) {
        BMessage init;
        ASSERT_EQ(event.FindMessage("message", &init), B_OK);
        pids.insert(event.GetInt32("pid", -1));
        int i = 0;
        while (i < 3 && strcmp(init.GetString("be:targetName", ""), names[i]) != 0)
            i++;
        ASSERT_LT(i, 3);
        BMessenger picker;
        ASSERT_EQ(event.FindMessenger("picker", &picker), B_OK);
        BMessage send(kMsgSendColor);
        rgb_color value = make_color(colors[i].red, colors[i].green, colors[i].blue);
        send.AddData("be:value", B_RGB_COLOR_TYPE, &value, sizeof(value));
        ASSERT_EQ(picker.SendMessage(&send), B_OK);
    }
    EXPECT_EQ(pids.size(), 3u);
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(WaitForShapeColor(i, colors[i])) << names[i];
}

TEST_F(ShapeshowTest, MenuListsThePickersMarksThePreferredAndSetsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto expectMenu = [&](int marked) {
        std::vector<MenuItemSeen> items = OpenMenu();
        const char* labels[] = {"Default", nullptr, "Apiary", "Sketchtin", "Tintbar", "Waxbox"};
        EXPECT_EQ(items.size(), 6u);
        for (size_t i = 0; i < std::min<size_t>(items.size(), 6); i++) {
            SCOPED_TRACE(labels[i] != nullptr ? labels[i] : "separator");
            EXPECT_EQ(items[i].separator, labels[i] == nullptr);
            EXPECT_EQ(items[i].marked, int(i) == marked);
            if (labels[i] != nullptr) {
                EXPECT_TRUE(SameText(items[i].label, TextProfile(labels[i])));
            }
        }
        return items;
    };

    // Tintbar, preferred since the first start, is marked, not "Default".
    std::vector<MenuItemSeen> items = expectMenu(4);
    ASSERT_EQ(items.size(), 6u);
    fServer->Click(items[2].box.CenterX(), items[2].box.CenterY());
    EXPECT_TRUE(WaitFor([&] { return Preferred() == kStandIns[0].signature; }));
    ASSERT_TRUE(WaitForMenuClosed());

    // The choice holds, and the wells launch by it.
    items = expectMenu(2);
    ASSERT_EQ(items.size(), 6u);
    fServer->Click(items[0].box.CenterX(), items[0].box.CenterY());
    EXPECT_TRUE(WaitFor([&] { return Preferred() == kTintbar; }));
    ASSERT_TRUE(WaitForMenuClosed());
    ClickWell(2);
    ASSERT_TRUE(WaitForReceived('init'));
    EXPECT_STREQ(Received('init').front().GetString("signature", ""), kTintbar);
}

TEST_F(ShapeshowTest, WithoutPickersTheMenuHoldsDefaultAlone)
{
    velmoor::test::RemoveTree(fEnv.Home() + "/.local/lib/velmoor");
    const char* other = "application/x-vnd.Velmoor-Other";
    ASSERT_EQ(BMimeType(kPickerTypeName).SetPreferredApp(other), B_OK);
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<MenuItemSeen> items = OpenMenu();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].separator);
    EXPECT_TRUE(items[0].marked);
    EXPECT_TRUE(SameText(items[0].label, TextProfile("Default")));
    // "Default" stands for Tintbar, which nothing supports here: choosing it changes nothing.
    fServer->Click(items[0].box.CenterX(), items[0].box.CenterY());
    ASSERT_TRUE(WaitForMenuClosed());
    // Opened again, the menu shows the same; by then the choice has been handled.
    items = OpenMenu();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].marked);
    EXPECT_EQ(Preferred(), other);
}

// A color dragged from another program, as from a palette's swatch, onto a well: the well
// takes it and its shape repaints; a connected well also tells its picker.
TEST_F(ShapeshowTest, ColorsDroppedOnWellsRepaintTheirShapes)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TestProgram source(*fServer, {COLOR_DRAG_SOURCE_PATH, "200", "100", "50", "700", "200"});
    xcb_window_t sourceWindow = fServer->WaitForWindow("Color Source");
    ASSERT_NE(sourceWindow, 0u);
    WindowGeometry from = fServer->Geometry(sourceWindow);
    ASSERT_TRUE(fServer->WaitForPixel(from.x + 40, from.y + 40, [](Rgb c) {
        return c == Rgb{200, 100, 50};
    }));
    auto dropOn = [&](int well) {
        fServer->Drag(from.x + 40, from.y + 40, fGeometry.x + fWells[well].CenterX(),
                      fGeometry.y + fWells[well].CenterY());
    };

    dropOn(1);
    EXPECT_TRUE(WaitForShapeColor(1, {200, 100, 50}));
    EXPECT_TRUE(fServer->WaitForPixel(fGeometry.x + fWells[1].CenterX(),
                                      fGeometry.y + fWells[1].CenterY(), [](Rgb c) {
                                          return c == Rgb{200, 100, 50};
                                      }));
    EXPECT_TRUE(WaitForShapeColor(0, {255, 0, 0}));

    ClickWell(2);
    ASSERT_TRUE(WaitForReceived('init'));
    dropOn(2);
    EXPECT_TRUE(WaitForShapeColor(2, {200, 100, 50}));
    ASSERT_TRUE(WaitForReceived(B_VALUE_CHANGED));
    BMessage changed;
    ASSERT_EQ(Received(B_VALUE_CHANGED).front().FindMessage("message", &changed), B_OK);
    const void* data = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(changed.FindData("be:value", B_RGB_COLOR_TYPE, &data, &size), B_OK);
    EXPECT_EQ(memcmp(data, "\xc8\x64\x32\xff", 4), 0);
}

namespace {

// Shapeshow and the real pickers as installed: `cmake --install` into a temporary prefix, and
// the installed Shapeshow started from there by a user with an empty home.
class InstalledShapeshowTest : public ShapeshowTest
{
public:
    void SetUp() override
    {
        std::string prefix = fEnv.Root() + "/prefix";
        std::string output;
        ASSERT_EQ(
            RunProgram({CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", prefix}, &output),
            0)
            << output;
        fProgramPath = prefix + "/bin/Shapeshow";
        fServer = std::make_unique<DisplayServer>(DisplayServer::Options{.windowManager = true});
        ASSERT_TRUE(fServer->IsRunning()) << fServer->Error();
        fObserver = new RecordingLooper("observer");
        fObserver->Run();
    }

    // A place in a panel to click, and the color the well then takes; no color: a grey other
    // than the one before.
    struct Choice
    {
        int32_t x = 0, y = 0;
        std::optional<Rgb> color;
    };

    struct Panel
    {
        xcb_window_t window = 0;
        WindowGeometry geometry;
        int32_t rampRow = 0, rampFirst = 0, rampLast = 0;
        Box ok, cancel; // in the panel
        std::vector<Choice> choices;
    };

    // Clicks a well and waits until its panel shows the picker's choices and its buttons. The
    // panels of Tintbar have their ramp at the same place: with sameAs, a ramp that starts
    // elsewhere is another panel's, seen through this one before it has painted. (Only where
    // it starts: its far end may touch what lies beside the panel.)
    bool OpenPanel(int well, const char* name, Panel* panel,
                   bool (*findChoices)(const Image&, Panel*) = TintbarChoices,
                   const Panel* sameAs = nullptr)
    {
        ClickWell(well);
        panel->window = fServer->WaitForWindow(std::string("Select \"") + name + "\" color");
        if (panel->window == 0)
            return false;
        return WaitFor(
            [&] {
                panel->geometry = fServer->Geometry(panel->window);
                const WindowGeometry& g = panel->geometry;
                if (!g.viewable)
                    return false;
                Image image = fServer->Capture(g.x, g.y, g.width, g.height);
                return findChoices(image, panel) &&
                       FindButtons(image, &panel->ok, &panel->cancel) &&
                       (sameAs == nullptr || (panel->rampRow == sameAs->rampRow &&
                                              panel->rampFirst == sameAs->rampFirst));
            },
            5000000, 20000);
    }
    // Tintbar: points along the color control's grey ramp.
    static bool TintbarChoices(const Image& image, Panel* panel)
    {
        if (!FindGreyRamp(image, &panel->rampRow, &panel->rampFirst, &panel->rampLast))
            return false;
        panel->choices.clear();
        for (int tenth : {2, 5, 8, 3, 6}) {
            int32_t column = panel->rampFirst + (panel->rampLast - panel->rampFirst) * tenth / 10;
            panel->choices.push_back({column, panel->rampRow, std::nullopt});
        }
        return true;
    }
    // Apiary: the centres of cells of known colors, each a hexagon of about 19 x 22 pixels.
    static bool ApiaryChoices(const Image& image, Panel* panel)
    {
        panel->choices.clear();
        for (Rgb color : {Rgb{0x33, 0x66, 0xcc}, Rgb{0xff, 0x99, 0x00}, Rgb{0x00, 0xff, 0x00},
                          Rgb{0x99, 0x33, 0x66}, Rgb{0xcc, 0x99, 0xff}}) {
            std::vector<Box> areas = Areas(image, color);
            auto cell = std::find_if(areas.begin(), areas.end(), [](const Box& box) {
                return box.Width() >= 15 && box.Width() <= 19 && box.Height() >= 15 &&
                       box.Height() <= 22;
            });
            if (cell == areas.end())
                return false;
            panel->choices.push_back({cell->CenterX(), cell->CenterY(), color});
        }
        return true;
    }
    // Waxbox and Sketchtin: the bodies of crayons or pencils of known colors, 16 pixels wide
    // (a crayon's upper body is 8 rows high, a pencil's 20).
    static bool BoxChoices(const Image& image, Panel* panel, int32_t bodyHeight)
    {
        panel->choices.clear();
        for (Rgb color : {Rgb{0, 128, 255}, Rgb{255, 255, 0}, Rgb{102, 255, 102}, Rgb{128, 0, 128},
                          Rgb{255, 204, 102}}) {
            std::vector<Box> areas = Areas(image, color);
            auto body = std::find_if(areas.begin(), areas.end(), [&](const Box& box) {
                return box.Width() == 16 && box.Height() == bodyHeight;
            });
            if (body == areas.end())
                return false;
            panel->choices.push_back({body->CenterX(), body->CenterY(), color});
        }
        return true;
    }
    static bool WaxboxChoices(const Image& image, Panel* panel)
    {
        return BoxChoices(image, panel, 8);
    }
    static bool SketchtinChoices(const Image& image, Panel* panel)
    {
        return BoxChoices(image, panel, 20);
    }
    void ClickRamp(const Panel& panel, int tenth)
    {
        int32_t column = panel.rampFirst + (panel.rampLast - panel.rampFirst) * tenth / 10;
        fServer->Click(panel.geometry.x + column, panel.geometry.y + panel.rampRow);
    }
    void ClickButton(const Panel& panel, const Box& button)
    {
        fServer->Click(panel.geometry.x + button.CenterX(), panel.geometry.y + button.CenterY());
    }
    Rgb WellColor(int well)
    {
        Image pixel = fServer->Capture(fGeometry.x + fWells[well].CenterX(),
                                       fGeometry.y + fWells[well].CenterY(), 1, 1);
        return ToRgb(pixel.At(0, 0));
    }
    bool WaitForWellColor(int well, Rgb color)
    {
        return fServer->WaitForPixel(fGeometry.x + fWells[well].CenterX(),
                                     fGeometry.y + fWells[well].CenterY(),
                                     [&](Rgb c) { return c == color; });
    }
    bool WaitForNewWellGrey(int well, Rgb before, Rgb* now)
    {
        return fServer->WaitForPixel(
            fGeometry.x + fWells[well].CenterX(), fGeometry.y + fWells[well].CenterY(), [&](Rgb c) {
                *now = c;
                return !(c == before) && c.red == c.green && c.green == c.blue;
            });
    }
    Rgb ShapeColor(int shape)
    {
        Image pixel = fServer->Capture(fGeometry.x + fShapes[shape].CenterX(),
                                       fGeometry.y + fShapes[shape].CenterY() + 8, 1, 1);
        return ToRgb(pixel.At(0, 0));
    }
    // After a click on a ramp: the shape turns a grey other than the one it had.
    bool WaitForNewGrey(int shape, Rgb before, Rgb* now)
    {
        return WaitForChoice(shape, before, std::nullopt, now);
    }
    // After a click on a choice: the shape turns its color, or a new grey.
    bool WaitForChoice(int shape, Rgb before, std::optional<Rgb> color, Rgb* now)
    {
        if (color) {
            *now = *color;
            return WaitForShapeColor(shape, *color);
        }
        return fServer->WaitForPixel(fGeometry.x + fShapes[shape].CenterX(),
                                     fGeometry.y + fShapes[shape].CenterY() + 8, [&](Rgb c) {
                                         *now = c;
                                         return !(c == before) && c.red == c.green &&
                                                c.green == c.blue;
                                     });
    }
    void ClickChoice(const Panel& panel, const Choice& choice)
    {
        fServer->Click(panel.geometry.x + choice.x, panel.geometry.y + choice.y);
    }
    // Chooses the picker in the menu and waits until it is the preferred one.
    void ChoosePicker(const char* name, const char* signature)
    {
        if (Preferred() == signature)
            return;
        std::vector<MenuItemSeen> items = OpenMenu();
        auto item = std::find_if(items.begin(), items.end(), [&](const MenuItemSeen& seen) {
            return !seen.separator && SameText(seen.label, TextProfile(name));
        });
        ASSERT_NE(item, items.end()) << name << " is not in the menu";
        fServer->Click(item->box.CenterX(), item->box.CenterY());
        ASSERT_TRUE(WaitFor([&] { return Preferred() == signature; })) << name;
        ASSERT_TRUE(WaitForMenuClosed());
    }
};

// The real pickers as Shapeshow's menu offers them: one row each.
struct PickerRow
{
    const char* name;
    const char* signature;
    bool (*findChoices)(const Image&, InstalledShapeshowTest::Panel*);
};

void PrintTo(const PickerRow& row, std::ostream* out)
{
    *out << row.name;
}

class InstalledPickerTest : public InstalledShapeshowTest,
                            public testing::WithParamInterface<PickerRow>
{
};

} // namespace

TEST_F(InstalledShapeshowTest, MenuListsTheInstalledPickersAndAWellOpensTintbar)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // A dock finds the launcher of the window: its WM_CLASS class is the entry's StartupWMClass.
    std::string wmClass = fServer->PropertyBytes(fWindow, "WM_CLASS");
    std::string entry =
        ReadFile(fEnv.Root() + "/prefix/share/applications/velmoor-shapeshow.desktop");
    size_t line = entry.find("\nStartupWMClass=");
    ASSERT_NE(line, std::string::npos) << entry;
    std::string startupClass = entry.substr(line + 16, entry.find('\n', line + 1) - line - 16);
    size_t nul = wmClass.find('\0');
    ASSERT_NE(nul, std::string::npos);
    EXPECT_EQ(wmClass.substr(nul + 1, wmClass.find('\0', nul + 1) - nul - 1), startupClass);
    EXPECT_EQ(startupClass, "Shapeshow");
    // The installation's pickers, in the order of their signatures, Tintbar preferred.
    std::vector<std::string> installed;
    for (const InstalledPicker& picker : kInstalledPickers)
        installed.push_back(picker.name);
    std::sort(installed.begin(), installed.end());
    std::vector<MenuItemSeen> items = OpenMenu();
    ASSERT_EQ(items.size(), installed.size() + 2);
    EXPECT_TRUE(SameText(items[0].label, TextProfile("Default")));
    EXPECT_TRUE(items[1].separator);
    for (size_t i = 0; i < installed.size(); i++) {
        SCOPED_TRACE(installed[i]);
        EXPECT_TRUE(SameText(items[i + 2].label, TextProfile(installed[i].c_str())));
        EXPECT_EQ(items[i + 2].marked, installed[i] == "Tintbar");
    }
    fServer->TypeKey("Escape");
    ASSERT_TRUE(WaitForMenuClosed());

    // The panel opens 30 pixels right of the click, titled after the well.
    int32_t clickX = fGeometry.x + fWells[0].CenterX();
    int32_t clickY = fGeometry.y + fWells[0].CenterY();
    Panel panel;
    ASSERT_TRUE(OpenPanel(0, "Triangle", &panel));
    EXPECT_EQ(panel.geometry.x, clickX + 30);
    EXPECT_EQ(panel.geometry.y, clickY);
}

// At device scale 2, through VELMOOR_SCALE and through the desktop's settings (which reach the
// panel's own process too): Shapeshow's window, its wells and the Tintbar panel a well opens are
// twice their scale-1 size in device pixels; a click on a well's centre in device pixels opens
// the panel, 30 logical pixels (60 device ones) right of the click.
TEST_F(InstalledShapeshowTest, AtScaleTwoTheWindowAndItsPanelAreTwiceAsLargeAndPlacedInLogicalUnits)
{
    const std::string title = "Select \"Triangle\" color";
    // A screen large enough that the panel at scale 2 need not move to stay on it.
    fServer = std::make_unique<DisplayServer>(
        DisplayServer::Options{.width = 2560, .height = 1600, .windowManager = true});
    ASSERT_TRUE(fServer->IsRunning()) << fServer->Error();
    ASSERT_NO_FATAL_FAILURE(Start());
    WindowGeometry window1 = fGeometry;
    Box wells1[3] = {fWells[0], fWells[1], fWells[2]};
    Panel panel1;
    ASSERT_TRUE(OpenPanel(0, "Triangle", &panel1));
    ClickButton(panel1, panel1.cancel);
    ASSERT_TRUE(fServer->WaitForWindowGone(panel1.window));
    fProgram.reset();
    ASSERT_TRUE(fServer->WaitForWindowGone(fWindow));

    struct Way
    {
        const char* name;
        std::map<std::string, std::string> environment;
        bool settings;
    } ways[] = {{"VELMOOR_SCALE", {{"VELMOOR_SCALE", "2"}}, false}, {"XSETTINGS", {}, true}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (way.settings) {
            ASSERT_TRUE(fServer->ServeSettings({{"Gdk/WindowScalingFactor", 2}}));
        }
        ASSERT_NO_FATAL_FAILURE(Start(way.environment));
        EXPECT_EQ(fGeometry.width, 2 * window1.width);
        EXPECT_EQ(fGeometry.height, 2 * window1.height);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(fWells[i].Width(), 2 * wells1[i].Width()) << i;
            EXPECT_EQ(fWells[i].Height(), 2 * wells1[i].Height()) << i;
            EXPECT_EQ(fWells[i].left, 2 * wells1[i].left) << i;
            EXPECT_EQ(fWells[i].top, 2 * wells1[i].top) << i;
        }
        // The device pixel nearest the well's centre that starts a logical one.
        int32_t clickX = fGeometry.x + (fWells[0].CenterX() & ~1);
        int32_t clickY = fGeometry.y + (fWells[0].CenterY() & ~1);
        fServer->Click(clickX, clickY);
        xcb_window_t panel = fServer->WaitForWindow(title);
        ASSERT_NE(panel, 0u);
        EXPECT_TRUE(fServer->WaitForGeometry(panel,
                                             [&](const WindowGeometry& g) {
                                                 return g.viewable && g.x == clickX + 60 &&
                                                        g.y == clickY;
                                             }))
            << "at " << fServer->Geometry(panel).x << ", " << fServer->Geometry(panel).y
            << " for a click at " << clickX << ", " << clickY;
        WindowGeometry g = fServer->Geometry(panel);
        EXPECT_EQ(g.width, 2 * panel1.geometry.width);
        EXPECT_EQ(g.height, 2 * panel1.geometry.height);
        // The panel's ramp is where it was, at twice the distance, and no narrower.
        ASSERT_TRUE(WaitFor(
            [&] {
                Image image = fServer->Capture(g.x, g.y, g.width, g.height);
                int32_t row = 0, first = 0, last = 0;
                return FindGreyRamp(image, &row, &first, &last) &&
                       std::abs(row - 2 * panel1.rampRow) <= 1 &&
                       std::abs(first - 2 * panel1.rampFirst) <= 1 &&
                       last - first >= 2 * (panel1.rampLast - panel1.rampFirst) - 2;
            },
            5000000, 20000));
        if (std::getenv("VELMOOR_KEEP_SCREENSHOTS") != nullptr) {
            fprintf(stderr, "screen saved to %s\n",
                    fServer->SaveScreenshot(std::string("scale2-shapeshow-") + way.name).c_str());
        }
        fServer->TypeKey("Escape");
        ASSERT_TRUE(fServer->WaitForWindowGone(panel));

        // A color dragged from another of our programs (at scale 1 in the first run, at 2 in
        // the second) onto the square's well lands there and nowhere else: the drop point
        // reaches the well in logical units.
        TestProgram source(*fServer, {COLOR_DRAG_SOURCE_PATH, "200", "100", "50", "1200", "400"});
        xcb_window_t sourceWindow = fServer->WaitForWindow("Color Source");
        ASSERT_NE(sourceWindow, 0u);
        WindowGeometry from = fServer->Geometry(sourceWindow);
        ASSERT_TRUE(fServer->WaitForPixel(from.x + 40, from.y + 40, [](Rgb c) {
            return c == Rgb{200, 100, 50};
        }));
        fServer->Drag(from.x + 40, from.y + 40, fGeometry.x + fWells[1].CenterX(),
                      fGeometry.y + fWells[1].CenterY());
        EXPECT_TRUE(WaitForShapeColor(1, {200, 100, 50}));
        EXPECT_TRUE(WaitForWellColor(1, {200, 100, 50}));
        EXPECT_EQ(WellColor(0), (Rgb{255, 0, 0}));
        EXPECT_EQ(WellColor(2), (Rgb{0, 0, 255}));
        fProgram.reset();
        ASSERT_TRUE(fServer->WaitForWindowGone(fWindow));
    }
}

TEST_P(InstalledPickerTest, ChosenInTheMenuItRepaintsTheTriangleCancelReturnsRedOkKeepsTheColor)
{
    const PickerRow& picker = GetParam();
    if (std::none_of(std::begin(kInstalledPickers), std::end(kInstalledPickers),
                     [&](const InstalledPicker& installed) {
                         return strcmp(installed.name, picker.name) == 0;
                     }))
        GTEST_SKIP() << picker.name << " is not built";
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ChoosePicker(picker.name, picker.signature));
    Microseconds firstClick = Now();
    Panel panel;
    ASSERT_TRUE(OpenPanel(0, "Triangle", &panel, picker.findChoices));
    ASSERT_GE(panel.choices.size(), 2u);
    // Every change in the picker repaints the triangle at once, and nothing of the square (its
    // shape lies under the panel; its well shows).
    Rgb color = ShapeColor(0);
    for (size_t i = 0; i + 1 < panel.choices.size(); i++) {
        Rgb now;
        ClickChoice(panel, panel.choices[i]);
        ASSERT_TRUE(WaitForChoice(0, color, panel.choices[i].color, &now)) << i;
        color = now;
        EXPECT_EQ(WellColor(1), (Rgb{0, 255, 0}));
    }
    // Cancel: back to red, and the panel is gone.
    ClickButton(panel, panel.cancel);
    EXPECT_TRUE(WaitForShapeColor(0, {255, 0, 0}));
    EXPECT_TRUE(fServer->WaitForWindowGone(panel.window));

    // OK keeps the last color.
    Pause(std::max<Microseconds>(0, firstClick + 1100000 - Now()));
    ASSERT_TRUE(OpenPanel(0, "Triangle", &panel, picker.findChoices));
    ClickChoice(panel, panel.choices.back());
    ASSERT_TRUE(WaitForChoice(0, {255, 0, 0}, panel.choices.back().color, &color));
    ClickButton(panel, panel.ok);
    EXPECT_TRUE(fServer->WaitForWindowGone(panel.window));
    EXPECT_EQ(ShapeColor(0), color);
}

// A picker is one row here; a row whose picker the build does not install is skipped.
const PickerRow kPickerRows[] = {
    {"Tintbar", "application/x-vnd.Velmoor-Tintbar", InstalledShapeshowTest::TintbarChoices},
    {"Apiary", "application/x-vnd.Velmoor-Apiary", InstalledShapeshowTest::ApiaryChoices},
    {"Waxbox", "application/x-vnd.Velmoor-Waxbox", InstalledShapeshowTest::WaxboxChoices},
    {"Sketchtin", "application/x-vnd.Velmoor-Sketchtin", InstalledShapeshowTest::SketchtinChoices},
};

INSTANTIATE_TEST_SUITE_P(Pickers, InstalledPickerTest, testing::ValuesIn(kPickerRows),
                         [](const testing::TestParamInfo<PickerRow>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(InstalledShapeshowTest, ASwatchsColorDroppedOnTheSquaresWellRepaintsTheSquare)
{
    // The palette starts from the settings file: its first swatch holds (200, 100, 50).
    BMessage settings;
    for (int32 i = 0; i < 40; i++)
        settings.AddInt32("color_well", i == 0 ? 0x00C86432 : 0x00FFFFFF);
    std::string flat(static_cast<size_t>(settings.FlattenedSize()), '\0');
    ASSERT_EQ(settings.Flatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    ASSERT_TRUE(WriteFile(fEnv.ConfigHome() + "/velmoor/Color_container_settings", flat));

    ASSERT_NO_FATAL_FAILURE(Start());
    Panel panel;
    ASSERT_TRUE(OpenPanel(2, "Circle", &panel));
    Image image = fServer->Capture(panel.geometry.x, panel.geometry.y, panel.geometry.width,
                                   panel.geometry.height);
    std::vector<Box> swatch = Areas(image, {200, 100, 50});
    ASSERT_EQ(swatch.size(), 1u);
    fServer->Drag(panel.geometry.x + swatch[0].CenterX(), panel.geometry.y + swatch[0].CenterY(),
                  fGeometry.x + fWells[1].CenterX(), fGeometry.y + fWells[1].CenterY());
    EXPECT_TRUE(WaitForWellColor(1, {200, 100, 50}));
    // The panel lies over the square; closed, it shows the square in the dropped color, and
    // the circle still blue.
    fServer->RequestClose(panel.window);
    ASSERT_TRUE(fServer->WaitForWindowGone(panel.window));
    EXPECT_TRUE(WaitForShapeColor(1, {200, 100, 50}));
    EXPECT_TRUE(WaitForShapeColor(2, {0, 0, 255}));
}

TEST_F(InstalledShapeshowTest, ThreePickersAtOnceOnePerWell)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const char* names[] = {"Triangle", "Square", "Circle"};
    Panel panels[3];
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(
            OpenPanel(i, names[i], &panels[i], TintbarChoices, i == 0 ? nullptr : &panels[0]))
            << names[i];
    }
    // The panels overlap, the last on top; a click on a connected well brings its panel to the
    // front. Each panel sets another grey, which its well shows at once.
    const int tenths[] = {2, 5, 8};
    Rgb colors[3];
    for (int i = 2; i >= 0; i--) {
        if (i < 2) {
            ClickWell(i);
            ASSERT_TRUE(WaitFor(
                [&] {
                    const WindowGeometry& g = panels[i].geometry;
                    Image image = fServer->Capture(g.x, g.y, g.width, g.height);
                    int32_t row = -1, first = -1, last = -1;
                    return FindGreyRamp(image, &row, &first, &last) && row == panels[i].rampRow &&
                           first == panels[i].rampFirst;
                },
                5000000, 20000))
                << names[i] << "'s panel did not come to the front";
        }
        Rgb before = WellColor(i);
        ClickRamp(panels[i], tenths[i]);
        ASSERT_TRUE(WaitForNewWellGrey(i, before, &colors[i])) << names[i];
    }
    EXPECT_FALSE(colors[0] == colors[1]);
    EXPECT_FALSE(colors[1] == colors[2]);
    // Closed, the panels leave each shape in its own well's color.
    for (Panel& panel : panels) {
        fServer->RequestClose(panel.window);
        ASSERT_TRUE(fServer->WaitForWindowGone(panel.window));
    }
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(WaitForShapeColor(i, colors[i])) << names[i];
}

// A picker that is alive but reads nothing (stopped, as Ctrl-Z stops it): every press on its
// well sends it 'awin', far more than its socket holds, and Shapeshow must go on answering.
TEST_F(InstalledShapeshowTest, AStoppedPickerNeitherFreezesShapeshowNorLosesWhatItWasSent)
{
    constexpr int kPresses = 1000;
    ASSERT_NO_FATAL_FAILURE(Start());
    Panel panel;
    ASSERT_TRUE(OpenPanel(0, "Triangle", &panel));
    std::vector<uint32_t> pid = fServer->Property32(panel.window, "_NET_WM_PID");
    ASSERT_EQ(pid.size(), 1u);
    pid_t picker = static_cast<pid_t>(pid[0]);
    ASSERT_EQ(kill(picker, SIGSTOP), 0);
    for (int i = 0; i < kPresses; i++)
        ClickWell(0);
    // A press held past the drag delay drags the well's color, which holds the pointer until
    // its drop on the well itself has been answered.
    EXPECT_TRUE(fServer->WaitForPointerFree());
    // Shapeshow still answers: its menu opens and lists the pickers.
    std::vector<MenuItemSeen> items = OpenMenu();
    EXPECT_EQ(items.size(), std::size(kInstalledPickers) + 2) << "Shapeshow does not answer";
    fServer->TypeKey("Escape");
    EXPECT_TRUE(fServer->WaitForPointerFree());
    ASSERT_EQ(kill(picker, SIGCONT), 0);
    // The picker takes the presses' messages and then still works its well: a change repaints
    // the triangle and OK ends the connection.
    Rgb before = ShapeColor(0), now;
    ClickRamp(panel, 7);
    EXPECT_TRUE(WaitForNewGrey(0, before, &now)) << "the picker no longer reaches its well";
    ClickButton(panel, panel.ok);
    EXPECT_TRUE(fServer->WaitForWindowGone(panel.window));
}

// Automation tools send keys to a window itself: xdotool key --window presses through XTest
// while the window has the keyboard and sends the rest as events to the window. A panel closed
// that way must leave Shapeshow answering clicks and keys, with no real key to set it right.
TEST_F(InstalledShapeshowTest, APanelClosedByASentEscapeLeavesShapeshowAnswering)
{
    struct Case
    {
        const char* what;
        bool xdotool;
    } cases[] = {{"xdotool key --window", true}, {"events sent to the window", false}};
    ASSERT_NO_FATAL_FAILURE(Start());
    Microseconds lastLaunch = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.xdotool && access("/usr/bin/xdotool", X_OK) != 0) {
            ADD_FAILURE() << "xdotool is not installed (build.sh installs it)";
            continue;
        }
        Pause(std::max<Microseconds>(0, lastLaunch + 1100000 - Now()));
        lastLaunch = Now();
        Panel panel;
        ASSERT_TRUE(OpenPanel(0, "Triangle", &panel));
        ASSERT_TRUE(WaitFor([&] { return fServer->InputFocus() == panel.window; }));
        if (c.xdotool) {
            std::string output;
            EXPECT_EQ(
                RunProgram({"/usr/bin/env", "DISPLAY=" + fServer->Display(), "/usr/bin/xdotool",
                            "key", "--window", std::to_string(panel.window), "Escape"},
                           &output),
                0)
                << output;
        } else {
            fServer->SendKey(panel.window, "Escape");
        }
        ASSERT_TRUE(fServer->WaitForWindowGone(panel.window)) << "the Escape did not close it";
        // Shapeshow has repainted where the panel was (it looks as it did at the start).
        ASSERT_TRUE(WaitForMenuClosed());
        // The menu opens and a real Escape closes it; then the well opens a picker again.
        std::vector<MenuItemSeen> items = OpenMenu();
        EXPECT_EQ(items.size(), std::size(kInstalledPickers) + 2) << "the menu did not open";
        fServer->TypeKey("Escape");
        EXPECT_TRUE(WaitForMenuClosed()) << "the menu did not close on Escape";
        ASSERT_TRUE(fServer->WaitForPointerFree());
    }
    Pause(std::max<Microseconds>(0, lastLaunch + 1100000 - Now()));
    Panel again;
    EXPECT_TRUE(OpenPanel(0, "Triangle", &again)) << "the well did not open a picker";
}
