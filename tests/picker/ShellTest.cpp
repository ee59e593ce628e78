// The picker application shell in this process, without a display: the standalone window when
// no client asked for a panel, the panel when one did, and only one panel per run.
#include "ColorPickerPanel.h"
#include "ColorPickerProtocol.h"
#include "PickerApplication.h"

#include <AppDefs.h>
#include <Message.h>
#include <TypeConstants.h>
#include <View.h>
#include <Window.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using velmoor::test::RecordingLooper;
using velmoor::test::WaitFor;

namespace {

std::atomic<int> sProbes{0};
std::atomic<uint32> sProbeColor{0};
std::atomic<int> sProbeMessages{0};

// A picker view that notes the color it was built with and what reaches it.
class ProbeView : public BView
{
public:
    explicit ProbeView(rgb_color color) : BView("probe view", B_WILL_DRAW)
    {
        sProbes++;
        sProbeColor = (uint32(color.red) << 24) | (uint32(color.green) << 16) |
                      (uint32(color.blue) << 8) | color.alpha;
        SetExplicitMinSize(BSize(59, 29));
        SetExplicitMaxSize(BSize(59, 29));
    }
    // Keeps the colors it is given, as a picker view does with its first color.
    void MessageReceived(BMessage* message) override
    {
        if (message->what == B_VALUE_CHANGED) {
            sProbeMessages++;
            return;
        }
        BView::MessageReceived(message);
    }
};

class ProbeApp : public PickerApp<ProbeView>
{
public:
    ProbeApp()
        : PickerApp<ProbeView>("application/x-vnd.Velmoor-ShellTest", "Probe",
                               static_cast<color_control_layout>(4))
    {
    }
};

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sProbes = 0;
        sProbeColor = 0;
        sProbeMessages = 0;
    }
    void TearDown() override
    {
        if (fThread.joinable()) {
            fApp.load()->PostMessage(B_QUIT_REQUESTED);
            fThread.join();
        }
        delete fApp.load();
    }
    // Runs the program in a thread of its own, as its main thread: the launch message, when
    // there is one, is handled first, then the program gets ready.
    void Run(BMessage* launch = nullptr)
    {
        fThread = std::thread([this, launch] {
            auto* app = new ProbeApp;
            if (launch != nullptr)
                app->MessageReceived(launch);
            fLaunchHandled = true;
            fApp = app;
            app->Run();
        });
        ASSERT_TRUE(WaitFor([&] { return fApp.load() != nullptr; }));
    }
    BWindow* FirstWindow()
    {
        return WaitFor([&] { return fApp.load()->CountWindows() > 0; }) ? fApp.load()->WindowAt(0)
                                                                        : nullptr;
    }

    std::atomic<ProbeApp*> fApp{nullptr};
    std::atomic<bool> fLaunchHandled{false};
    std::thread fThread;
};

TEST_F(ShellTest, WithoutInitTheViewGetsATitledWindowOfItsOwn)
{
    Run();
    BWindow* window = FirstWindow();
    ASSERT_NE(window, nullptr);
    // Sized to the view, which is all it holds, once it is shown.
    ASSERT_TRUE(WaitFor([&] {
        if (!window->Lock())
            return false;
        BRect bounds = window->Bounds();
        window->Unlock();
        return !window->IsHidden() && bounds == BRect(0, 0, 59, 29);
    })) << "the window shows at the view's size";
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(dynamic_cast<ColorPickerPanel*>(window), nullptr);
    EXPECT_STREQ(window->Title(), "Probe");
    EXPECT_EQ(window->Type(), B_TITLED_WINDOW);
    EXPECT_EQ(window->Flags(), 0x500042u);
    EXPECT_EQ(window->Frame().LeftTop(), BPoint(100, 100));
    EXPECT_NE(window->FindView("probe view"), nullptr);
    window->Unlock();
    EXPECT_EQ(sProbes.load(), 1);
    EXPECT_EQ(sProbeColor.load(), 0xff0000ffu) << "opaque red";

    // Closing it ends the program.
    window->PostMessage(B_QUIT_REQUESTED);
    fThread.join();
    EXPECT_EQ(fApp.load()->CountWindows(), 0);
}

TEST_F(ShellTest, InitBuildsThePanelShownWhenReadyAndOnlyOnce)
{
    auto* client = new RecordingLooper("client");
    client->Run();
    rgb_color color = make_color(10, 20, 30, 255);
    BMessage init(kInitiateConnection);
    init.AddString(kTargetNameField, "well");
    init.AddData(kValueField, B_RGB_COLOR_TYPE, &color, sizeof(color));
    init.AddMessenger(kClientAddressField, BMessenger(client));

    Run(&init);
    BWindow* window = FirstWindow();
    auto* panel = dynamic_cast<ColorPickerPanel*>(window);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !panel->IsHidden(); })) << "shown once the program is ready";
    ASSERT_TRUE(client->WaitForCount(1));
    EXPECT_EQ(client->Messages()[0].what, kOpenConnection);
    ASSERT_TRUE(panel->Lock());
    EXPECT_STREQ(panel->Title(), "Select \"well\" color");
    EXPECT_EQ(panel->Look(), B_FLOATING_WINDOW_LOOK);
    EXPECT_EQ(panel->Feel(), B_NORMAL_WINDOW_FEEL);
    EXPECT_NE(panel->FindView("probe view"), nullptr);
    panel->Unlock();
    ASSERT_TRUE(WaitFor([&] { return sProbeMessages.load() == 1; })) << "the first color";
    EXPECT_EQ(sProbeColor.load(), 0xff0000ffu) << "built red; the color comes by message";

    // Another 'init' to the running program opens nothing.
    BMessage again(kInitiateConnection);
    again.AddString(kTargetNameField, "other");
    again.AddMessenger(kClientAddressField, BMessenger(client));
    be_app_messenger.SendMessage(&again);
    ASSERT_TRUE(velmoor::test::WaitUntilHandled(fApp.load()));
    ASSERT_TRUE(velmoor::test::WaitUntilHandled(client));
    EXPECT_EQ(fApp.load()->CountWindows(), 1);
    EXPECT_EQ(sProbes.load(), 1);
    EXPECT_EQ(client->Count(), 1u);

    // Quitting closes the panel, which says so.
    fApp.load()->PostMessage(B_QUIT_REQUESTED);
    fThread.join();
    ASSERT_TRUE(client->WaitForCount(2));
    EXPECT_EQ(client->Messages()[1].what, kServerQuitting);
    if (client->Lock())
        client->Quit();
}

} // namespace
