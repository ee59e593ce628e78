// Shapeshow as a user meets it, on a private X server with a window manager: the window, the
// menu of pickers and what choosing one does to the MIME database, and wells that launch a
// picker and follow it. The pickers here are stand-ins with the four pickers' signatures
// (../colorwell/TestPicker.cpp) in the user's "Color Pickers" folder; the test drives them
// through the messengers they report, and looks at the screen's pixels.
#include <Message.h>
#include <MimeType.h>
#include <TypeConstants.h>

#include "DisplayHarness.h"
#include "TestApp.h"
#include "TestEnvironment.h"
#include "TestPicker.h"
#include "TestSupport.h"
#include "app/Process.h"
#include "storage/StoragePrivate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace velmoor::test;

namespace {

constexpr char kPickerType[] = "application/x-vnd.Velmoor-ColorPicker";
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

// One runtime folder for the test program and the programs it starts: messengers between
// them name sockets there.
class SharedRuntime : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fRuntime = std::make_unique<TestEnvironment>();
        fRuntime->Set("HOME", nullptr);
        setenv("XDG_RUNTIME_DIR", fRuntime->RuntimeDir().c_str(), 1);
        ASSERT_EQ(velmoor::StartTransport(), B_OK);
    }
    void TearDown() override { fRuntime.reset(); }

private:
    std::unique_ptr<TestEnvironment> fRuntime;
};

[[maybe_unused]] ::testing::Environment* const sSharedRuntime =
    ::testing::AddGlobalTestEnvironment(new SharedRuntime);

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
    void Start()
    {
        std::map<std::string, std::string> environment = {
            {"HOME", fEnv.Home()},
            {"XDG_CONFIG_HOME", fEnv.ConfigHome()},
            {"XDG_DATA_HOME", fEnv.DataHome()},
            {"XDG_RUNTIME_DIR", getenv("XDG_RUNTIME_DIR")},
            {kObserverVariable, MessengerToText(BMessenger(fObserver))},
        };
        fProgram = std::make_unique<TestProgram>(*fServer, std::vector<std::string>{SHAPESHOW_PATH},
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

    std::string Preferred()
    {
        char signature[B_MIME_TYPE_LENGTH];
        return BMimeType(kPickerType).GetPreferredApp(signature) == B_OK ? signature : "";
    }

    TestEnvironment fEnv{TestEnvironment::Runtime::kKeep};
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
    BMimeType type(kPickerType);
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
    for (int32 i = 0; i < 4; i++)
        EXPECT_STREQ(apps.GetString("applications", i, ""), kStandIns[i].signature);
}

TEST_F(ShapeshowTest, AStartKeepsAPreferredPickerThatIsSet)
{
    ASSERT_EQ(BMimeType(kPickerType).SetPreferredApp("application/x-vnd.Velmoor-Waxbox"), B_OK);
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

    // Not connected any more: a click (a second after the first) launches a new picker.
    WaitFor([] { return false; }, 1000000, 100000);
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
