// The panel in this process, without a display: what it makes of 'init', what each message
// makes it do, and what it tells the client and the application. The client is a recording
// looper; the picker view a probe that keeps what reaches it.
#include "ColorContainersView.h"
#include "ColorPickerPanel.h"
#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <Control.h>
#include <Message.h>
#include <TypeConstants.h>
#include <View.h>

#include "TestSupport.h"
#include "app/MessagePrivate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using velmoor::test::RecordingLooper;
using velmoor::test::SameColor;
using velmoor::test::WaitFor;

namespace {

// The color Init() puts in its message. The tests look for it again at the picker and, after
// Cancel, at the client.
const rgb_color kColor = make_color(10, 20, 30, 200);

// Keeps the codes in order of arrival, so one comparison of vectors catches a missing, an extra
// and a misplaced message alike.
std::vector<uint32> Codes(const std::vector<BMessage>& messages)
{
    std::vector<uint32> codes;
    for (const BMessage& message : messages)
        codes.push_back(message.what);
    return codes;
}

// A picker view that keeps what reaches it.
class ProbePicker : public BView
{
public:
    ProbePicker() : BView(BRect(0, 0, 99, 49), "probe", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        // With equal minimum and maximum, layout can neither stretch nor shrink the view. The
        // layout tests count on Width() staying 99, which is 100 pixel columns, as BRect includes
        // both edges.
        SetExplicitMinSize(BSize(99, 49));
        SetExplicitMaxSize(BSize(99, 49));
    }
    void MessageReceived(BMessage* message) override
    {
        // The window's thread adds messages here while the test's thread reads them. The message
        // itself belongs to the looper and goes away after this call, so a copy is kept.
        std::lock_guard<std::mutex> lock(fMutex);
        fMessages.push_back(*message);
    }
    std::vector<BMessage> Messages()
    {
        // Returns a copy made under the lock, so a caller can index it freely while more messages
        // arrive.
        std::lock_guard<std::mutex> lock(fMutex);
        return fMessages;
    }

private:
    std::mutex fMutex;
    std::vector<BMessage> fMessages;
};

// An application that counts the requests to quit and stays.
class CountingApp : public BApplication
{
public:
    CountingApp() : BApplication("application/x-vnd.Velmoor-PanelTest") {}
    bool QuitRequested() override
    {
        // Counted before the answer, so refused requests show up as well. While fAllowQuit is
        // false, the && stops there and the base class, which would close the windows, is not
        // reached.
        fQuitRequests++;
        return fAllowQuit.load() && BApplication::QuitRequested();
    }
    // Both members are atomic because the application's thread and the test's thread use them at
    // the same time.
    std::atomic<int> fQuitRequests{0};
    std::atomic<bool> fAllowQuit{false};
};

// Each test has three parties in threads of their own: the application, the recording client and,
// once shown, the panel. The test's thread builds the panel and then learns what happened by
// waiting on the messages kept by fPicker and fClient. A panel belongs to itself and ends with
// Close() or with the application; its picker view goes with it.
class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This application refuses to quit, so a panel that asks it to does not take the windows
        // away in the middle of a test.
        StartApp(false);
        fClient = new RecordingLooper("client");
        fClient->Run();
    }
    void TearDown() override
    {
        // The application goes first: a panel still open is closed by it and may send its last
        // message to the client, which therefore has to outlive it. Quit() then needs the client's
        // lock and deletes the looper.
        StopApp();
        if (fClient->Lock())
            fClient->Quit();
    }

    void StartApp(bool allowQuit)
    {
        fApp = new CountingApp;
        // Set before the thread starts, so even the first request to quit gets the intended
        // answer.
        fApp->fAllowQuit = allowQuit;
        fThread = std::thread([this] { fApp->Run(); });
        // A new looper is locked by the thread that made it. Run() is called in another thread
        // here, so the lock has to be given up before that thread can handle messages.
        fApp->Unlock();
    }
    // Quits the application, which closes its windows, and waits until it has.
    void StopApp()
    {
        // Makes a second call harmless: a test may have stopped the application itself before
        // TearDown() comes here.
        if (fApp == nullptr)
            return;
        // Must come before the request is posted. If it were still false, QuitRequested() would
        // refuse and the join below would wait for ever.
        fApp->fAllowQuit = true;
        fApp->PostMessage(B_QUIT_REQUESTED);
        fThread.join();
        delete fApp;
        fApp = nullptr;
    }

    // The 'init' a client builds, with the fields it asks for.
    BMessage Init(bool name = true, bool point = true, bool color = true, bool address = true)
    {
        BMessage init(kInitiateConnection);
        if (name)
            init.AddString(kTargetNameField, "well");
        if (point)
            init.AddPoint(kInvokePointField, BPoint(500, 300));
        if (color)
            init.AddData(kValueField, B_RGB_COLOR_TYPE, &kColor, sizeof(kColor));
        // A fixed time rather than the current one, so a test can recognize the client's own field
        // when it turns up at the picker.
        init.AddInt64(kWhenField, 1234);
        init.AddInt32(kRequestedValuesField, static_cast<int32>(B_RGB_COLOR_TYPE));
        if (address)
            init.AddMessenger(kClientAddressField, BMessenger(fClient));
        return init;
    }

    // The panel changes the message it is given, so each panel needs an init of its own. The
    // window is not shown yet, which leaves the caller time to look at it first. fPicker follows
    // the newest panel only.
    ColorPickerPanel* NewPanel(BMessage* init)
    {
        fPicker = new ProbePicker;
        return new ColorPickerPanel(fPicker, init, static_cast<color_control_layout>(2),
                                    B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
                                    B_CURRENT_WORKSPACE);
    }

    void Close(ColorPickerPanel* panel)
    {
        // Quit() has to be called with the window locked, and it deletes the window with its
        // views: neither panel nor fPicker may be used afterwards. A failed assertion leaves this
        // helper only, not the test that called it.
        ASSERT_TRUE(panel->Lock());
        panel->Quit();
    }

    CountingApp* fApp = nullptr;
    std::thread fThread;
    RecordingLooper* fClient = nullptr;
    ProbePicker* fPicker = nullptr;
};

TEST_F(PanelTest, InitGivesTitlePlaceOpenAndTheInitialColorForThePicker)
{
    BMessage init = Init();
    ColorPickerPanel* panel = NewPanel(&init);

    EXPECT_STREQ(panel->Title(), "Select \"well\" color");
    // The init asks for (500, 300); the window opens 30 to the right of that point, at the same
    // height.
    EXPECT_EQ(panel->Frame().LeftTop(), BPoint(530, 300));
    EXPECT_EQ(panel->Look(), B_FLOATING_WINDOW_LOOK);
    EXPECT_EQ(panel->Feel(), B_NORMAL_WINDOW_FEEL);
    // NewPanel() passes 0 for the flags, so the bits found here were added during construction and
    // not by the caller.
    EXPECT_EQ(panel->Flags(), 0xc00042u);

    // 'open' goes out while the panel is built, before it is shown.
    ASSERT_TRUE(fClient->WaitForCount(1));
    BMessage open = fClient->Messages()[0];
    EXPECT_EQ(open.what, kOpenConnection);
    BMessenger server;
    ASSERT_EQ(open.FindMessenger(kServerAddressField, &server), B_OK);
    BLooper* looper = nullptr;
    EXPECT_EQ(server.Target(&looper), panel) << "the window itself, not one of its views";
    EXPECT_EQ(looper, panel);
    EXPECT_EQ(open.GetInt32(kProvidedValuesField, 0), static_cast<int32>(B_RGB_COLOR_TYPE));
    EXPECT_EQ(open.CountNames(B_ANY_TYPE), 2);

    // The client's message itself became the picker's first color, waiting for the window.
    EXPECT_EQ(init.what, B_VALUE_CHANGED);
    EXPECT_TRUE(init.GetBool(kInitialValueField, false));
    // That nothing arrives cannot be waited for, so a message sent too early gets 20 milliseconds
    // to show up.
    snooze(20000);
    EXPECT_TRUE(fPicker->Messages().empty()) << "nothing runs before Show()";
    panel->Show();
    ASSERT_TRUE(WaitFor([&] { return fPicker->Messages().size() == 1; }));
    BMessage first = fPicker->Messages()[0];
    EXPECT_EQ(first.what, B_VALUE_CHANGED);
    EXPECT_TRUE(first.GetBool(kInitialValueField, false));
    EXPECT_STREQ(first.GetString(kTargetNameField, ""), "well");
    EXPECT_EQ(first.GetInt64(kWhenField, 0), 1234);
    EXPECT_TRUE(first.HasData(kClientAddressField, B_MESSENGER_TYPE));
    rgb_color color;
    ASSERT_TRUE(FindColor(&first, kValueField, &color));
    EXPECT_TRUE(SameColor(color, kColor));
    EXPECT_EQ(fClient->Count(), 1u) << "the picker's first color is not the client's news";
    Close(panel);
}

// Each case leaves out or spoils one field. The title and the place fall back to defaults, a
// missing or unusable color leaves the init's code unchanged, and without an address the client
// hears nothing.
TEST_F(PanelTest, WhatAnInitLacksTheWindowDoesWithout)
{
    struct Case
    {
        const char* what;
        BMessage init;
        const char* title;
        BPoint where;
        bool pickerGetsColor;
        bool clientHearsOpen;
    } cases[] = {
        {"no name", Init(false), "Pick a color", BPoint(530, 300), true, true},
        {"no point", Init(true, false), "Select \"well\" color", BPoint(100, 100), true, true},
        {"no color", Init(true, true, false), "Select \"well\" color", BPoint(530, 300), false,
         true},
        {"no address", Init(true, true, true, false), "Select \"well\" color", BPoint(530, 300),
         true, false},
    };
    // A color of three bytes is no color.
    BMessage shortColor = Init(true, true, false);
    // The color left out by Init() is added here with 3 of its 4 bytes. The last argument marks
    // the field as not of fixed size. The name and type are right, so the size alone must make the
    // panel refuse it.
    shortColor.AddData(kValueField, B_RGB_COLOR_TYPE, &kColor, 3, false);
    Case shortCase = {"short color",    shortColor, "Select \"well\" color",
                      BPoint(530, 300), false,      true};

    // Pointers, not copies: the panel rewrites the init in the case itself, and the check of its
    // code below reads that same message.
    std::vector<Case*> all;
    for (Case& c : cases)
        all.push_back(&c);
    all.push_back(&shortCase);
    for (Case* c : all) {
        SCOPED_TRACE(c->what);
        // One client serves all the cases, so its record keeps growing. What this case adds starts
        // at this index.
        size_t heard = fClient->Count();
        ColorPickerPanel* panel = NewPanel(&c->init);
        EXPECT_STREQ(panel->Title(), c->title);
        EXPECT_EQ(panel->Frame().LeftTop(), c->where);
        EXPECT_EQ(c->init.what, c->pickerGetsColor ? B_VALUE_CHANGED : kInitiateConnection);
        panel->Show();
        // A message of our own, through the window's queue, marks where the first color
        // would be.
        BMessage marker('mark');
        panel->PostMessage(&marker, fPicker);
        ASSERT_TRUE(WaitFor([&] {
            return !fPicker->Messages().empty() && fPicker->Messages().back().what == 'mark';
        }));
        // The queue keeps its order, so a first color would arrive ahead of the mark: two messages
        // with a color, one without.
        EXPECT_EQ(fPicker->Messages().size(), c->pickerGetsColor ? 2u : 1u);
        Close(panel);
        // Opened and closed: 'open' and 'quit', or nothing at all without an address.
        if (c->clientHearsOpen) {
            ASSERT_TRUE(fClient->WaitForCount(heard + 2));
            std::vector<BMessage> messages = fClient->Messages();
            EXPECT_EQ(Codes(std::vector<BMessage>(messages.begin() + heard, messages.end())),
                      (std::vector<uint32>{kOpenConnection, kServerQuitting}));
        } else {
            // There is no message to wait for here, so the client first works through its queue;
            // after that the count must not have moved.
            ASSERT_TRUE(velmoor::test::WaitUntilHandled(fClient));
            EXPECT_EQ(fClient->Count(), heard);
        }
    }
}

// Sends one message of each kind through the panel's queue and checks both ends: a picked color is
// for the picker alone, while changes and drops are for the client alone.
TEST_F(PanelTest, MessagesGoWhereTheyBelong)
{
    BMessage init = Init();
    ColorPickerPanel* panel = NewPanel(&init);
    panel->Show();
    ASSERT_TRUE(WaitFor([&] { return fPicker->Messages().size() == 1; }));
    ASSERT_TRUE(fClient->WaitForCount(1));

    // A color from the screen goes to the picker view as a change, its fields kept.
    rgb_color picked = make_color(1, 2, 3, 255);
    BMessage dropColor(kPickedColor);
    dropColor.AddData(kValueField, B_RGB_COLOR_TYPE, &picked, sizeof(picked));
    dropColor.AddInt64(kWhenField, 99);
    panel->PostMessage(&dropColor);
    ASSERT_TRUE(WaitFor([&] { return fPicker->Messages().size() == 2; }));
    BMessage toPicker = fPicker->Messages()[1];
    EXPECT_EQ(toPicker.what, B_VALUE_CHANGED);
    EXPECT_EQ(toPicker.GetInt64(kWhenField, 0), 99);
    rgb_color color;
    ASSERT_TRUE(FindColor(&toPicker, kValueField, &color));
    EXPECT_TRUE(SameColor(color, picked));

    // Changes, and anything dropped on the window, go to the client as they are.
    BMessage change(B_VALUE_CHANGED);
    change.AddData(kValueField, B_RGB_COLOR_TYPE, &picked, sizeof(picked));
    change.AddString("extra", "rides along");
    panel->PostMessage(&change);
    BMessage dropped('TEXT');
    dropped.AddString("text/plain", "hello");
    velmoor::MessageAccess::MarkDropped(dropped, BPoint(600, 310));
    panel->PostMessage(&dropped);
    // This one fits both rules for forwarding, as a change and as a drop, and must still reach the
    // client a single time.
    BMessage droppedChange(B_VALUE_CHANGED);
    velmoor::MessageAccess::MarkDropped(droppedChange, BPoint(600, 310));
    panel->PostMessage(&droppedChange);
    // Codes the panel has no use for stay with it.
    panel->PostMessage('what');
    ASSERT_TRUE(fClient->WaitForCount(4));
    // The order matters: once the panel has handled its queue, whatever it forwards is in the
    // client's queue, which is waited for next. The other way round, a surplus message could
    // arrive after the check.
    ASSERT_TRUE(velmoor::test::WaitUntilHandled(panel));
    ASSERT_TRUE(velmoor::test::WaitUntilHandled(fClient));
    std::vector<BMessage> messages = fClient->Messages();
    // 'open', the change, the dropped text and the dropped change. A fourth forwarded message
    // would mean that the picked color or 'what' had leaked out, or that the dropped change went
    // twice.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1].what, B_VALUE_CHANGED);
    EXPECT_STREQ(messages[1].GetString("extra", ""), "rides along");
    EXPECT_FALSE(messages[1].WasDropped());
    EXPECT_EQ(messages[2].what, static_cast<uint32>('TEXT'));
    EXPECT_TRUE(messages[2].WasDropped());
    EXPECT_EQ(messages[2].DropPoint(), BPoint(600, 310));
    EXPECT_STREQ(messages[2].GetString("text/plain", ""), "hello");
    EXPECT_EQ(messages[3].what, B_VALUE_CHANGED);
    EXPECT_TRUE(messages[3].WasDropped()) << "forwarded once, as dropped";
    EXPECT_EQ(fApp->fQuitRequests.load(), 0);
    Close(panel);
}

TEST_F(PanelTest, EveryEndingTellsTheClientAndAsksTheApplicationToQuit)
{
    struct Case
    {
        const char* what;
        std::function<void(ColorPickerPanel*)> end;
        bool initHasColor;
        std::vector<uint32> expected; // after 'open', before 'quit'
    } cases[] = {
        {"OK's message",
         [](ColorPickerPanel* p) { p->PostMessage(kApplyValue); },
         true,
         {kApplyValue}},
        {"Cancel's message",
         [](ColorPickerPanel* p) { p->PostMessage(kMsgCancel); },
         true,
         {B_VALUE_CHANGED, B_CANCEL}},
        {"Cancel without a first color",
         [](ColorPickerPanel* p) { p->PostMessage(kMsgCancel); },
         false,
         {B_CANCEL}},
        {"close request", [](ColorPickerPanel* p) { p->PostMessage(B_QUIT_REQUESTED); }, true, {}},
        {"the client's clse",
         [](ColorPickerPanel* p) { p->PostMessage(kCloseConnection); },
         true,
         {}},
    };
    // The application from SetUp() refuses to quit, whereas these cases need one that agrees, so
    // each starts its own.
    StopApp();
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each ending quits the application, which closes the panel.
        StartApp(true);
        size_t heard = fClient->Count();
        BMessage init = Init(true, true, c.initHasColor);
        ColorPickerPanel* panel = NewPanel(&init);
        panel->Show();
        ASSERT_TRUE(fClient->WaitForCount(heard + 1));
        c.end(panel);
        // Nothing here asks the application to quit, so the join returns only if the ending made
        // the panel do so.
        fThread.join();
        EXPECT_GE(fApp->fQuitRequests.load(), 1);
        delete fApp;
        fApp = nullptr;
        // The client runs in its own thread and may still be handling messages when the
        // application has ended. The size is checked too, as the last message of the previous case
        // was also a 'quit'.
        ASSERT_TRUE(WaitFor([&] {
            std::vector<BMessage> messages = fClient->Messages();
            return messages.size() > heard + 1 && messages.back().what == kServerQuitting;
        }));
        std::vector<BMessage> messages = fClient->Messages();
        std::vector<uint32> codes = Codes(messages);
        ASSERT_GE(codes.size(), heard + 2);
        EXPECT_EQ(codes.back(), kServerQuitting) << "every ending says 'quit' last";
        // Cuts off 'open' and the final 'quit'. With heard at 3, 'open' is at index 3, so the
        // range starts at 4 and stops before the last code.
        std::vector<uint32> between(codes.begin() + static_cast<long>(heard) + 1, codes.end() - 1);
        EXPECT_EQ(between, c.expected);
        // Cancel with a first color is the one case that expects two codes: the restored color at
        // heard + 1 and B_CANCEL at heard + 2.
        if (c.expected.size() == 2) {
            // Cancel hands back exactly the client's color, not the last one shown.
            const BMessage& restore = messages[heard + 1];
            rgb_color color;
            ASSERT_TRUE(FindColor(&restore, kValueField, &color));
            EXPECT_TRUE(SameColor(color, kColor));
            EXPECT_TRUE(restore.HasData(kWhenField, B_INT64_TYPE));
            // The value and the time, and nothing more: the name, point and address of the init
            // are not sent back.
            EXPECT_EQ(restore.CountNames(B_ANY_TYPE), 2);
            EXPECT_EQ(messages[heard + 2].CountNames(B_ANY_TYPE), 0);
        }
    }
}

TEST_F(PanelTest, LayoutPutsThePickerOverThePaletteAndTheButtonsAtTheBottomRight)
{
    BMessage init = Init();
    ColorPickerPanel* panel = NewPanel(&init);
    // Forces the layout now, as the window is never shown in this test and its frames would
    // otherwise not be settled.
    panel->Layout(true);
    BView* picker = fPicker;
    BView* palette = panel->FindView("containers view");
    auto* ok = dynamic_cast<BButton*>(panel->FindView("ok button"));
    auto* cancel = dynamic_cast<BButton*>(panel->FindView("cancel button"));
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(panel->DefaultButton(), ok) << "Return presses OK";
    EXPECT_STREQ(ok->Label(), "OK");
    EXPECT_STREQ(cancel->Label(), "Cancel");
    EXPECT_EQ(ok->Message()->what, kApplyValue);
    EXPECT_EQ(cancel->Message()->what, kMsgCancel);

    // Views may sit in different parents, so their frames cannot be compared directly. Going
    // through the screen puts them all in the window's coordinates.
    auto inWindow = [&](BView* view) {
        return panel->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
    };
    BRect bounds = panel->Bounds();
    BRect pickerFrame = inWindow(picker);
    BRect paletteFrame = inWindow(palette);
    BRect okFrame = inWindow(ok);
    BRect cancelFrame = inWindow(cancel);
    // The separator is the box between the picker view and the palette: a thin rule.
    BBox* separator = nullptr;
    for (int32 i = 0; i < panel->TopView()->CountChildren(); i++) {
        if (auto* box = dynamic_cast<BBox*>(panel->TopView()->ChildAt(i)))
            separator = box;
    }
    ASSERT_NE(separator, nullptr);
    BRect separatorFrame = inWindow(separator);

    EXPECT_LT(pickerFrame.bottom, separatorFrame.top);
    EXPECT_LE(separatorFrame.Height(), 1.0f);
    EXPECT_LT(separatorFrame.bottom, paletteFrame.top);
    EXPECT_LT(paletteFrame.bottom, okFrame.top);
    EXPECT_LT(cancelFrame.right, okFrame.left) << "Cancel, then OK";
    EXPECT_EQ(cancelFrame.top, okFrame.top);
    // The same margin on every side; the rule runs across the panel within it.
    float inset = separatorFrame.left;
    EXPECT_GT(inset, 0);
    // BRect edges are inclusive, so equal margins come out this way: with an inset of 10 and a
    // right edge of 299, the rule spans 10 to 289 and leaves 10 columns free on either side.
    EXPECT_EQ(separatorFrame.right, bounds.right - inset);
    EXPECT_EQ(pickerFrame.top, inset);
    EXPECT_EQ(bounds.right - okFrame.right, inset);
    EXPECT_EQ(bounds.bottom - okFrame.bottom, inset);
    EXPECT_EQ(paletteFrame.left, inset);
    // The picker view keeps its own width, centred.
    EXPECT_EQ(pickerFrame.Width(), 99);
    // An odd number of spare pixels cannot be split evenly, hence the tolerance of 1.
    EXPECT_NEAR(pickerFrame.left - inset, bounds.right - inset - pickerFrame.right, 1);
    Close(panel);
}

// The pickers build the panel before their picker view, which may wait for the system font.
TEST_F(PanelTest, APanelBuiltBeforeItsPickerViewReadsTheInitOnlyOnceThePickerIsThere)
{
    // The panel holds on to this message and reads it in AddPicker(), so it has to stay alive
    // until then.
    BMessage init = Init();
    auto* panel =
        new ColorPickerPanel(&init, static_cast<color_control_layout>(2), B_FLOATING_WINDOW_LOOK,
                             B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    EXPECT_EQ(init.what, kInitiateConnection) << "the init is read once the picker is there";
    EXPECT_STREQ(panel->Title(), "Pick a color");
    fPicker = new ProbePicker;
    panel->AddPicker(fPicker);
    EXPECT_STREQ(panel->Title(), "Select \"well\" color");
    EXPECT_EQ(panel->Frame().LeftTop(), BPoint(530, 300));
    EXPECT_EQ(init.what, B_VALUE_CHANGED);
    ASSERT_TRUE(fClient->WaitForCount(1));
    EXPECT_EQ(fClient->Messages()[0].what, kOpenConnection);

    // The picker view comes first, above the separator, as in a panel built at once.
    panel->Layout(true);
    // Makes sure that there is a child at index 1 before it is looked at below.
    ASSERT_GT(panel->TopView()->CountChildren(), 1);
    EXPECT_EQ(panel->TopView()->ChildAt(0), fPicker);
    EXPECT_NE(dynamic_cast<BBox*>(panel->TopView()->ChildAt(1)), nullptr);
    BRect pickerFrame = panel->ConvertFromScreen(fPicker->ConvertToScreen(fPicker->Bounds()));
    BView* palette = panel->FindView("containers view");
    ASSERT_NE(palette, nullptr);
    BRect paletteFrame = panel->ConvertFromScreen(palette->ConvertToScreen(palette->Bounds()));
    EXPECT_GT(pickerFrame.top, 0);
    EXPECT_LT(pickerFrame.bottom, paletteFrame.top);
    EXPECT_EQ(pickerFrame.Width(), 99);

    panel->Show();
    ASSERT_TRUE(WaitFor([&] { return fPicker->Messages().size() == 1; }));
    BMessage first = fPicker->Messages()[0];
    EXPECT_EQ(first.what, B_VALUE_CHANGED);
    EXPECT_TRUE(first.GetBool(kInitialValueField, false));
    rgb_color color;
    ASSERT_TRUE(FindColor(&first, kValueField, &color));
    EXPECT_TRUE(SameColor(color, kColor));
    Close(panel);
}

TEST_F(PanelTest, EyeDropperSitsAtTheLeftOfTheBottomRowAndTargetsThePanel)
{
    BMessage init = Init();
    ColorPickerPanel* panel = NewPanel(&init);
    panel->Layout(true);
    auto* dropper = dynamic_cast<BControl*>(panel->FindView("eye dropper"));
    auto* cancel = panel->FindView("cancel button");
    BView* palette = panel->FindView("containers view");
    ASSERT_NE(dropper, nullptr);
    ASSERT_NE(cancel, nullptr);
    auto inWindow = [&](BView* view) {
        return panel->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
    };
    BRect dropperFrame = inWindow(dropper);
    BRect cancelFrame = inWindow(cancel);
    BRect paletteFrame = inWindow(palette);
    // As edges are inclusive, a width of 16 covers 17 pixel columns.
    EXPECT_EQ(dropperFrame.Width(), 16);
    EXPECT_EQ(dropperFrame.Height(), 16);
    EXPECT_EQ(dropperFrame.left, paletteFrame.left) << "at the left margin";
    EXPECT_GT(dropperFrame.top, paletteFrame.bottom);
    EXPECT_LT(dropperFrame.right, cancelFrame.left);
    // Centred on the buttons' row.
    EXPECT_NEAR((dropperFrame.top + dropperFrame.bottom) / 2,
                (cancelFrame.top + cancelFrame.bottom) / 2, 1);
    EXPECT_EQ(dropper->Message()->what, kMsgEyeDropper);
    BLooper* looper = nullptr;
    // The control's message has to go to the window itself, as it is the panel that starts the
    // pick.
    EXPECT_EQ(dropper->Messenger().Target(&looper), panel);
    Close(panel);
}

TEST_F(PanelTest, APickWithoutAScreenCopyEndsAtOnceAndShowsThePanelAgain)
{
    // Without a display the screen cannot be copied.
    BMessage init = Init();
    ColorPickerPanel* panel = NewPanel(&init);
    panel->Show();
    ASSERT_TRUE(WaitFor([&] { return fPicker->Messages().size() == 1; }));
    // The starting point for the count below: the panel is the application's only window before
    // the pick.
    ASSERT_EQ(fApp->CountWindows(), 1);
    panel->PostMessage(kMsgEyeDropper);
    BMessage marker('mark');
    panel->PostMessage(&marker, fPicker);
    // The mark was queued behind the eye dropper's message, so its arrival shows that the panel
    // has finished handling that one.
    ASSERT_TRUE(WaitFor([&] { return fPicker->Messages().size() == 2; }));
    // The sampler's window was made while the panel handled 'EyeD', and is gone again.
    EXPECT_TRUE(WaitFor([&] { return fApp->CountWindows() == 1; }));
    EXPECT_FALSE(panel->IsHidden());
    // A second mark, sent once the sampler's window is gone. A color the sampler had posted to the
    // panel before leaving would be queued ahead of it and show up in the sequence checked below.
    panel->PostMessage(&marker, fPicker);
    ASSERT_TRUE(WaitFor([&] { return fPicker->Messages().size() == 3; }));
    EXPECT_EQ(Codes(fPicker->Messages()), (std::vector<uint32>{B_VALUE_CHANGED, 'mark', 'mark'}))
        << "a color reached the picker";
    Close(panel);
}

} // namespace
