// The well as the client of a picker: launches through the roster of stand-in pickers
// (TestPicker.cpp) registered in a private MIME database, the one-second rule on a clock the
// test sets, the messages of a connection, drops, and a picker that dies without a word.
// Windows draw into memory here; the hooks are called with the window locked, as the window's
// own thread would.
#include <AppDefs.h>
#include <Message.h>
#include <MimeType.h>
#include <TypeConstants.h>
#include <Window.h>

#include "ColorWell.h"
#include "ColorWellPrivate.h"
#include "SharedRuntime.h"
#include "TestApp.h"
#include "TestEnvironment.h"
#include "TestPicker.h"
#include "TestSupport.h"
#include "app/MessagePrivate.h"
#include "app/Transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <unistd.h>

using namespace velmoor::test;
using velmoor::test::SameColor;

namespace {

// The initializer runs during static initialization, before any test body, so no window is created
// while DISPLAY is still set. A lambda is used because a bare call to unsetenv cannot stand at
// namespace scope.
const bool sHeadless = [] {
    unsetenv("DISPLAY");
    return true;
}();

// GoogleTest takes ownership of the environment and deletes it after the run, so this pointer must
// not be deleted. Registering from an initializer puts it in place before the tests start.
[[maybe_unused]] ::testing::Environment* const sSharedRuntime =
    ::testing::AddGlobalTestEnvironment(new velmoor::test::SharedRuntime);

// Microseconds. Atomic, because the test thread moves it while a window's thread may be reading it
// through TestClock.
std::atomic<bigtime_t> sNow{0};

bigtime_t TestClock()
{
    return sNow.load();
}

// A code the tests send behind other messages to learn that those have been dealt with; see Settle
// and SettlePicker.
constexpr uint32 kMsgMarker = 'MARK';

// A window that keeps what reaches it past its views.
class RecordingWindow : public BWindow
{
public:
    RecordingWindow()
        : BWindow(BRect(100, 100, 399, 199), "wells", B_TITLED_WINDOW, B_NOT_RESIZABLE)
    {
    }

    void MessageReceived(BMessage* message) override
    {
        {
            // Runs in the window's thread while the test thread counts, hence the mutex. The inner
            // scope releases it before the base class handles the message, so a message is counted
            // slightly before its handling has ended.
            std::lock_guard<std::mutex> lock(fMutex);
            fMessages.push_back(*message);
        }
        BWindow::MessageReceived(message);
    }

    size_t Count(uint32 what)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        size_t count = 0;
        for (const BMessage& message : fMessages)
            count += message.what == what ? 1 : 0;
        return count;
    }
    // The count is a total since the window was created, not a number of new messages. A test that
    // expects one more takes Count() first and waits for that value plus one.
    bool WaitFor(uint32 what, size_t count = 1)
    {
        return velmoor::test::WaitFor([&] { return Count(what) >= count; });
    }
    // Every message queued at the window before now has been handled.
    bool Settle()
    {
        // The marker queues behind whatever is already waiting, and the window handles its queue
        // in order, so a recorded marker means the earlier messages are done. Counting the old
        // markers first lets a test settle more than once.
        size_t markers = Count(kMsgMarker);
        PostMessage(kMsgMarker);
        return WaitFor(kMsgMarker, markers + 1);
    }

private:
    std::mutex fMutex;
    std::vector<BMessage> fMessages;
};

std::string ExecutableOf(pid_t pid)
{
    char path[PATH_MAX] = {};
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure, such as a process that has just ended, gives an empty string, which matches no
    // picker.
    ssize_t length = readlink(link.c_str(), path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
}

std::string Resolved(const char* path)
{
    char resolved[PATH_MAX];
    // The exe links in /proc name the real file, so a picker path that runs through a symbolic
    // link would never match unless it is resolved as well. If resolving fails, the path is used
    // as given.
    return realpath(path, resolved) != nullptr ? resolved : path;
}

// The picker processes this test program started that still run. The roster has started a
// launched program by the time Launch returns, so this counts launches at once.
std::set<pid_t> LivePickers()
{
    static const std::set<std::string> programs = {Resolved(ANSWERING_PICKER_PATH),
                                                   Resolved(SILENT_PICKER_PATH)};
    std::set<pid_t> pickers;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return pickers;
    while (struct dirent* entry = readdir(proc)) {
        // Entries that are not processes, such as "self" or "..", turn into 0 here and are
        // skipped.
        pid_t pid = atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The program name stands in parentheses and may itself contain spaces and parentheses, so
        // the fields are counted from the last one. In "1234 (a) b) S 77" that is index 10; the
        // state is at 12 and the parent's id starts at 14. A process that ended since readdir
        // leaves an empty line, which the next check skips together with lines too short to hold
        // both fields.
        size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 >= line.size())
            continue;
        char state = line[close + 2];
        pid_t parent = atoi(line.c_str() + close + 4);
        // A killed child stays in /proc as a zombie until it is reaped; leaving out state Z makes
        // it count as ended at once. The parent check keeps out pickers that another test program
        // started.
        if (parent == getpid() && state != 'Z' && programs.count(ExecutableOf(pid)) != 0)
            pickers.insert(pid);
    }
    closedir(proc);
    return pickers;
}

class ColorWellProtocolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(create_app_meta_mime(ANSWERING_PICKER_PATH, 0, 1, 1), B_OK);
        ASSERT_EQ(create_app_meta_mime(SILENT_PICKER_PATH, 0, 1, 1), B_OK);
        UsePicker(kSilentPickerSignature);

        // The observer must run and its address must be in the environment before the first click,
        // because a launched picker inherits the variable and reports through it.
        fObserver = new RecordingLooper("observer");
        fObserver->Run();
        fEnv.Set(kObserverVariable, MessengerToText(BMessenger(fObserver)).c_str());

        // Every test starts at 100 seconds instead of where the last one stopped. Tests that begin
        // with Click(0) count on a first click at this time to launch.
        sNow = 100000000;
        velmoor::SetColorWellClock(&TestClock);

        fTarget = new RecordingLooper("target");
        fTarget->Run();
        fWindow = new RecordingWindow();
        // Alpha 0 is deliberate: setting a color makes it opaque, so a well that still reads (255,
        // 0, 0, 0) has had no color set since it was built.
        fWell = new BColorWell(BRect(10, 10, 200, 40), "Triangle", "triangle color",
                               make_color(255, 0, 0, 0), new BMessage('tria'));
        fWell->SetTarget(BMessenger(fTarget));
        fWindow->AddChild(fWell);
        // Show starts the window's own thread. From here on, the test must hold the window's lock
        // to touch the well.
        fWindow->Show();
    }

    void TearDown() override
    {
        // A test that has already quit the window sets the pointer to null. Quit needs the lock
        // and destroys the window together with the well, which is why this comes before the clock
        // is reset and the loopers go.
        if (fWindow != nullptr) {
            fWindow->Lock();
            fWindow->Quit();
        }
        velmoor::SetColorWellClock(nullptr);
        for (pid_t pid : LivePickers())
            kill(pid, SIGKILL);
        WaitFor([] { return LivePickers().empty(); });
        for (RecordingLooper* looper : {fObserver, fTarget}) {
            // Quit must be called with the looper locked and deletes it, so neither looper is
            // unlocked or deleted afterwards.
            looper->Lock();
            looper->Quit();
        }
    }

    void UsePicker(const char* signature)
    {
        // Affects later launches. A picker that is already running or connected stays as it is.
        ASSERT_EQ(BMimeType(kColorPickerType).SetPreferredApp(signature), B_OK);
    }

    void Click(bigtime_t after)
    {
        // Moves the test's clock before the press, so no real time has to pass. The argument is
        // the distance from the previous click or other clock change, in microseconds.
        sNow += after;
        ASSERT_TRUE(fWindow->Lock());
        fWell->MouseDown(BPoint(3, 3));
        fWindow->Unlock();
    }

    // What the pickers received, in order, with the sender's details.
    std::vector<BMessage> Received(uint32 what)
    {
        // The observer gets envelopes: the message a picker received lies in the field "message",
        // beside details such as "signature" and "picker". The filter looks at the inner code, but
        // the whole envelope is returned, so callers unpack the inner message themselves.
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

    // Clicks with the answering picker and waits until the well has its 'open'.
    void Connect(BMessenger* picker)
    {
        UsePicker(kAnsweringPickerSignature);
        // Both counts are taken before the click, so a second Connect in the same test waits for
        // new events. The well must be unconnected on entry; otherwise the click would activate
        // the present panel and neither wait would succeed.
        size_t synced = fWindow->Count(kMsgSynced);
        size_t inits = Received('init').size();
        Click(2000000);
        ASSERT_TRUE(fWindow->WaitFor(kMsgSynced, synced + 1));
        // The picker's report goes to another looper, which may take it later.
        ASSERT_TRUE(WaitForReceived('init', inits + 1));
        ASSERT_EQ(Received('init').back().FindMessenger("picker", picker), B_OK);
    }

    // Has the picker send the well a bare message of that code.
    bool SendFromPicker(const BMessenger& picker, uint32 what)
    {
        // Success means that the request reached the picker, not that the well has heard from it.
        // Callers wait for the code to show up at the window.
        BMessage send(kMsgSendCode);
        send.AddInt32("code", static_cast<int32>(what));
        return picker.SendMessage(&send) == B_OK;
    }

    // Sends a marker to a picker: when it reports it, everything this process sent it before
    // has arrived.
    bool SettlePicker(const BMessenger& picker)
    {
        // The pickers report what they receive, and a message sent after others arrives after
        // them, so the reported marker closes the sequence.
        size_t markers = Received(kMsgMarker).size();
        return picker.SendMessage(kMsgMarker) == B_OK && WaitForReceived(kMsgMarker, markers + 1);
    }

    rgb_color WellColor()
    {
        // The window's thread may be setting the color at this moment; the lock gives a whole
        // value.
        fWindow->Lock();
        rgb_color color = fWell->Color();
        fWindow->Unlock();
        return color;
    }

    TestEnvironment fEnv{TestEnvironment::Runtime::kKeep};
    // Raw pointers, because loopers and windows delete themselves in Quit. The well belongs to the
    // window, so fWell dangles once the window has quit.
    RecordingLooper* fObserver = nullptr;
    RecordingLooper* fTarget = nullptr;
    RecordingWindow* fWindow = nullptr;
    BColorWell* fWell = nullptr;
};

BMessage Dropped(BMessage message)
{
    // The parameter is a copy, so the mark does not reach the caller's message; the returned one
    // has to be sent.
    velmoor::MessageAccess::MarkDropped(message, BPoint(20, 20));
    return message;
}

} // namespace

TEST_F(ColorWellProtocolTest, ClicksLaunchAtMostOncePerSecond)
{
    struct Case
    {
        bigtime_t apart;
        size_t launches;
    };
    // The limit lies between 999999 and 1000000: a click exactly one second after a launch
    // launches again. The silent picker never connects, so the second click is free to launch
    // instead of bringing a panel forward.
    const Case cases[] = {{500000, 1}, {999999, 1}, {1000000, 2}, {3000000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.apart << " us apart");
        for (pid_t pid : LivePickers())
            kill(pid, SIGKILL);
        ASSERT_TRUE(WaitFor([] { return LivePickers().empty(); }));
        size_t before = Received('init').size();
        // Five seconds after the previous case's last click, so this one launches in every case
        // and the second click alone decides the count.
        Click(5000000);
        Click(c.apart);
        EXPECT_EQ(LivePickers().size(), c.launches);
        // Waiting for all the reports also keeps a late 'init' from being counted in the next
        // case's starting value.
        EXPECT_TRUE(WaitForReceived('init', before + c.launches));
    }
}

TEST_F(ColorWellProtocolTest, InitCarriesTheWellsNameColorPointAndAddress)
{
    Click(0);
    ASSERT_TRUE(WaitForReceived('init'));
    BMessage init;
    ASSERT_EQ(Received('init').front().FindMessage("message", &init), B_OK);
    EXPECT_STREQ(Received('init').front().GetString("signature", ""), kSilentPickerSignature);

    const char* order[] = {"be:targetName", "be:invokePoint",     "be:value",
                           "when",          "be:requestedValues", "be:clientAddress"};
    const type_code types[] = {B_STRING_TYPE, B_POINT_TYPE, B_RGB_COLOR_TYPE,
                               B_INT64_TYPE,  B_INT32_TYPE, B_MESSENGER_TYPE};
    // Asking by index with B_ANY_TYPE walks the fields in the order they were added, so the order
    // is checked along with type and count.
    for (int32 i = 0; i < 6; i++) {
        char* name = nullptr;
        type_code type = 0;
        int32 count = 0;
        ASSERT_EQ(init.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
        EXPECT_STREQ(name, order[i]);
        EXPECT_EQ(type, types[i]) << name;
        EXPECT_EQ(count, 1) << name;
    }
    EXPECT_STREQ(init.GetString("be:targetName", ""), "Triangle");
    // The color as constructed, alpha 0 included: no SetColor yet.
    const void* data = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(init.FindData("be:value", B_RGB_COLOR_TYPE, &data, &size), B_OK);
    ASSERT_EQ(size, 4);
    // Compared as raw bytes, red, green, blue, alpha, because a string comparison would stop at
    // the first zero.
    EXPECT_EQ(memcmp(data, "\xff\x00\x00\x00", 4), 0);
    EXPECT_EQ(init.GetInt32("be:requestedValues", 0), static_cast<int32>(B_RGB_COLOR_TYPE));

    // The point is the pointer's, on the screen.
    fWindow->Lock();
    BPoint pointer;
    uint32 buttons = 0;
    // The expected point is where the pointer really is, not the (3, 3) that Click hands to
    // MouseDown. False makes GetMouse return the current state without looking through the
    // window's queued mouse messages.
    fWell->GetMouse(&pointer, &buttons, false);
    BPoint expected = fWell->ConvertToScreen(pointer);
    fWindow->Unlock();
    BPoint point;
    ASSERT_EQ(init.FindPoint("be:invokePoint", &point), B_OK);
    EXPECT_EQ(point.x, expected.x);
    EXPECT_EQ(point.y, expected.y);

    // The address reaches the well itself.
    BMessenger client;
    ASSERT_EQ(init.FindMessenger("be:clientAddress", &client), B_OK);
    BMessage changed(B_VALUE_CHANGED);
    rgb_color color = make_color(7, 8, 9, 0);
    changed.AddData("be:value", B_RGB_COLOR_TYPE, &color, sizeof(color));
    ASSERT_EQ(client.SendMessage(&changed), B_OK);
    ASSERT_TRUE(fTarget->WaitForCount(1));
    EXPECT_TRUE(SameColor(WellColor(), make_color(7, 8, 9, 255)));
}

TEST_F(ColorWellProtocolTest, LaunchTargetIsThePreferredAppOrThePickerType)
{
    struct Case
    {
        const char* preferredApp;
        const char* launched;
    };
    // The type's preferred application is the silent picker.
    const Case cases[] = {{nullptr, kSilentPickerSignature},
                          {kColorPickerType, kSilentPickerSignature},
                          {kAnsweringPickerSignature, kAnsweringPickerSignature}};
    // One 'init' is expected per case, and the clicks lie two seconds apart so the one-second rule
    // holds none back. The answering picker comes last, since a connected well would activate it
    // instead of launching.
    size_t launches = 0;
    for (const Case& c : cases) {
        fWindow->Lock();
        fWell->SetPreferredApp(c.preferredApp);
        fWindow->Unlock();
        Click(2000000);
        ASSERT_TRUE(WaitForReceived('init', ++launches));
        EXPECT_STREQ(Received('init').back().GetString("signature", ""), c.launched);
        // An answering picker connects the well; end that before the next case.
        if (strcmp(c.launched, kAnsweringPickerSignature) == 0) {
            ASSERT_TRUE(fWindow->WaitFor(kMsgSynced));
        }
    }
}

TEST_F(ColorWellProtocolTest, ConnectedWellActivatesThePanelAndFollowsItsColors)
{
    BMessenger picker;
    // A failed ASSERT inside Connect leaves Connect alone. The macro ends the test here too,
    // before an unset messenger is used.
    ASSERT_NO_FATAL_FAILURE(Connect(&picker));

    // However soon or late, a click only brings the panel forward.
    for (bigtime_t after : {bigtime_t(100000), bigtime_t(5000000)}) {
        // The first click comes 0.1 seconds after the launch and the second five seconds later,
        // one inside the launch limit and one beyond it. Both must reach the running picker.
        size_t activations = Received('awin').size();
        Click(after);
        EXPECT_TRUE(WaitForReceived('awin', activations + 1));
        EXPECT_EQ(LivePickers().size(), 1u);
    }
    EXPECT_EQ(Received('init').size(), 1u);

    // A color from the picker becomes the well's, opaque, and notifies the target; the
    // message then also reaches the base control's handling, which hands it up to the window.
    BMessage send(kMsgSendColor);
    rgb_color color = make_color(1, 2, 3, 0);
    send.AddData("be:value", B_RGB_COLOR_TYPE, &color, sizeof(color));
    ASSERT_EQ(picker.SendMessage(&send), B_OK);
    ASSERT_TRUE(fTarget->WaitForCount(1));
    EXPECT_TRUE(SameColor(WellColor(), make_color(1, 2, 3, 255)));
    EXPECT_TRUE(fWindow->WaitFor(B_VALUE_CHANGED));
    EXPECT_EQ(fTarget->Messages().front().what, 'tria');

    // 'quit' ends the connection: the next click launches again.
    ASSERT_EQ(picker.SendMessage(kMsgQuitPicker), B_OK);
    // The window sees 'quit' after it has passed the well. Click then needs the window's lock,
    // which is free once that message has been fully handled, so the click finds the well
    // disconnected.
    ASSERT_TRUE(fWindow->WaitFor('quit'));
    UsePicker(kSilentPickerSignature);
    Click(2000000);
    EXPECT_TRUE(WaitForReceived('init', 2));
    EXPECT_STREQ(Received('init').back().GetString("signature", ""), kSilentPickerSignature);
}

TEST_F(ColorWellProtocolTest, CancelAndQuitDisconnectButDoneDoesNot)
{
    struct Case
    {
        uint32 what;
        bool disconnects;
    };
    const Case cases[] = {{B_CANCEL, true}, {'quit', true}, {'done', false}};
    for (const Case& c : cases) {
        // Shows the code's four bytes as they lie in memory, so on a little-endian machine 'quit'
        // appears as "tiuq".
        SCOPED_TRACE(testing::Message() << std::string(reinterpret_cast<const char*>(&c.what), 4));
        BMessenger picker;
        ASSERT_NO_FATAL_FAILURE(Connect(&picker));
        size_t inits = Received('init').size();
        size_t activations = Received('awin').size();
        size_t heard = fWindow->Count(c.what);
        ASSERT_TRUE(SendFromPicker(picker, c.what));
        ASSERT_TRUE(fWindow->WaitFor(c.what, heard + 1));
        UsePicker(kSilentPickerSignature);
        Click(2000000);
        if (c.disconnects) {
            EXPECT_TRUE(WaitForReceived('init', inits + 1));
        } else {
            // A well that is still connected sends 'awin' to its picker. The unchanged 'init'
            // count shows that nothing was launched beside it.
            EXPECT_TRUE(WaitForReceived('awin', activations + 1));
            EXPECT_EQ(Received('init').size(), inits);
        }
        // Leave the well unconnected for the next case.
        size_t cancels = fWindow->Count(B_CANCEL);
        // After 'done' this ends the connection; in the other cases it comes from a picker the
        // well has already left. It is sent either way so that the next Connect can launch.
        ASSERT_TRUE(SendFromPicker(picker, B_CANCEL));
        ASSERT_TRUE(fWindow->WaitFor(B_CANCEL, cancels + 1));
    }
}

// '_CNC' and 'quit' end a connection only when they come from the picker it is with: a picker
// that was cancelled and said 'quit' late, after the well had opened another, or any other
// sender, leaves the well with the picker it has.
TEST_F(ColorWellProtocolTest, OnlyTheConnectedPickerEndsTheConnection)
{
    BMessenger first;
    ASSERT_NO_FATAL_FAILURE(Connect(&first));
    ASSERT_TRUE(SendFromPicker(first, B_CANCEL));
    ASSERT_TRUE(fWindow->WaitFor(B_CANCEL));
    BMessenger second;
    ASSERT_NO_FATAL_FAILURE(Connect(&second));
    // The picker process is what tells the two connections apart, so the rest of the test depends
    // on these being different teams. The first one still runs and can send its late messages.
    ASSERT_NE(first.Team(), second.Team());

    for (uint32 what : {kServerQuitting, static_cast<uint32>(B_CANCEL)}) {
        size_t heard = fWindow->Count(what);
        ASSERT_TRUE(SendFromPicker(first, what));
        ASSERT_TRUE(fWindow->WaitFor(what, heard + 1));
    }
    // From this process, as another control or a script might.
    ASSERT_EQ(BMessenger(fWell).SendMessage(kServerQuitting), B_OK);
    // The earlier waits count messages that came from the first picker; here the marker shows that
    // the one from this process has been handled as well.
    ASSERT_TRUE(fWindow->Settle());

    size_t inits = Received('init').size();
    size_t activations = Received('awin').size();
    Click(2000000);
    ASSERT_TRUE(WaitForReceived('awin', activations + 1));
    BMessenger activated;
    ASSERT_EQ(Received('awin').back().FindMessenger("picker", &activated), B_OK);
    EXPECT_EQ(activated.Team(), second.Team());
    EXPECT_EQ(Received('init').size(), inits);

    // Its own picker's 'quit' still ends it.
    size_t quits = fWindow->Count(kServerQuitting);
    ASSERT_TRUE(SendFromPicker(second, kServerQuitting));
    ASSERT_TRUE(fWindow->WaitFor(kServerQuitting, quits + 1));
    UsePicker(kSilentPickerSignature);
    Click(2000000);
    EXPECT_TRUE(WaitForReceived('init', inits + 1));
}

TEST_F(ColorWellProtocolTest, DestroyedWhileConnectedTellsThePickerToClose)
{
    BMessenger picker;
    ASSERT_NO_FATAL_FAILURE(Connect(&picker));
    // Quitting destroys the well while it is connected. Clearing the pointer afterwards keeps
    // TearDown from quitting the window a second time.
    fWindow->Lock();
    fWindow->Quit();
    fWindow = nullptr;
    EXPECT_TRUE(WaitForReceived('clse'));
    // The picker quits on it.
    EXPECT_TRUE(WaitFor([] { return LivePickers().empty(); }));
}

TEST_F(ColorWellProtocolTest, DestroyedWhileNotConnectedSendsNothing)
{
    Click(0);
    ASSERT_TRUE(WaitForReceived('init'));
    BMessenger picker;
    ASSERT_EQ(Received('init').front().FindMessenger("picker", &picker), B_OK);
    fWindow->Lock();
    fWindow->Quit();
    fWindow = nullptr;
    // Absence needs an end point: had the well sent 'clse' while it was being destroyed, it would
    // have arrived before this marker.
    ASSERT_TRUE(SettlePicker(picker));
    EXPECT_TRUE(Received('clse').empty());
}

// A picker killed while connected never says 'quit'; the next click must still open one.
TEST_F(ColorWellProtocolTest, PickerKilledWhileConnectedIsReplacedByTheNextClick)
{
    BMessenger picker;
    ASSERT_NO_FATAL_FAILURE(Connect(&picker));
    std::set<pid_t> first = LivePickers();
    ASSERT_EQ(first.size(), 1u);
    kill(*first.begin(), SIGKILL);
    // Once the messenger is invalid the system knows that the picker is gone. Clicking earlier
    // could still find it apparently alive.
    ASSERT_TRUE(WaitFor([&] { return !picker.IsValid(); }));

    Click(100000); // within a second of the launch: the press counts as a new one
    EXPECT_EQ(LivePickers().size(), 0u);
    Click(2000000);
    // The first sync came from Connect, the second from the replacement. The answering picker is
    // still the preferred application, so the new process connects too.
    ASSERT_TRUE(fWindow->WaitFor(kMsgSynced, 2));
    std::set<pid_t> second = LivePickers();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(*second.begin(), *first.begin());
    EXPECT_TRUE(WaitForReceived('init', 2));
}

TEST_F(ColorWellProtocolTest, DroppedColorsSetTheWellAndOtherDropsGoOn)
{
    struct Case
    {
        const char* label;
        std::function<void(BMessage&)> fill;
        bool takesColor;
        rgb_color expected;
    };
    // The size can be set below four bytes to build a cut-off color.
    auto addColor = [](BMessage& m, const char* name, rgb_color c, ssize_t size = 4) {
        m.AddData(name, B_RGB_COLOR_TYPE, &c, size);
    };
    const Case cases[] = {
        {"swatch drag",
         [&](BMessage& m) {
             m.AddData("text/plain", B_MIME_DATA, "#FF8000", 7);
             addColor(m, "RGBColor", make_color(255, 128, 0, 255));
         },
         true, make_color(255, 128, 0, 255)},
        {"only RGBColor", [&](BMessage& m) { addColor(m, "RGBColor", make_color(1, 2, 3, 0)); },
         true, make_color(1, 2, 3, 255)},
        {"another name, first of two",
         [&](BMessage& m) {
             addColor(m, "be:value", make_color(4, 5, 6, 9));
             addColor(m, "RGBColor", make_color(7, 8, 9, 9));
         },
         true, make_color(4, 5, 6, 255)},
        {"text only",
         [&](BMessage& m) { m.AddData("text/plain", B_MIME_DATA, "#FF8000", 7); },
         false,
         {}},
        {"short color",
         [&](BMessage& m) { addColor(m, "RGBColor", make_color(9, 9, 9), 3); },
         false,
         {}},
    };
    // Setting the starting gray notifies the target in all five cases, and the three accepted
    // drops notify it once more, so this ends at 8. The two refused drops bring passedOn to 2.
    size_t notified = 0;
    size_t passedOn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fWindow->Lock();
        fWell->SetColor(make_color(50, 50, 50));
        fWindow->Unlock();
        ASSERT_TRUE(fTarget->WaitForCount(++notified));
        BMessage drop(B_PASTE);
        c.fill(drop);
        drop = Dropped(drop);
        ASSERT_EQ(BMessenger(fWell).SendMessage(&drop), B_OK);
        // A refused drop leaves nothing at the target to wait for, so the marker shows that the
        // well has dealt with it.
        ASSERT_TRUE(fWindow->Settle());
        if (c.takesColor) {
            EXPECT_TRUE(fTarget->WaitForCount(++notified));
            EXPECT_TRUE(SameColor(WellColor(), c.expected));
        } else {
            passedOn++;
            EXPECT_TRUE(SameColor(WellColor(), make_color(50, 50, 50, 255)));
        }
        // A drop the well took goes no further.
        EXPECT_EQ(fWindow->Count(B_PASTE), passedOn);
    }
    EXPECT_EQ(fTarget->Count(), notified);
}

TEST_F(ColorWellProtocolTest, ColorDroppedWhileConnectedIsSentToThePickerAsItCame)
{
    BMessenger picker;
    ASSERT_NO_FATAL_FAILURE(Connect(&picker));
    BMessage drop(B_PASTE);
    rgb_color color = make_color(10, 20, 30, 0);
    drop.AddData("RGBColor", B_RGB_COLOR_TYPE, &color, sizeof(color));
    drop = Dropped(drop);
    ASSERT_EQ(BMessenger(fWell).SendMessage(&drop), B_OK);
    ASSERT_TRUE(WaitForReceived(B_VALUE_CHANGED));
    BMessage changed;
    ASSERT_EQ(Received(B_VALUE_CHANGED).front().FindMessage("message", &changed), B_OK);
    const void* data = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(changed.FindData("be:value", B_RGB_COLOR_TYPE, &data, &size), B_OK);
    ASSERT_EQ(size, 4);
    // The picker gets alpha 0 as dropped, while the well's own copy, checked below, has become
    // opaque.
    EXPECT_EQ(memcmp(data, &color, 4), 0); // alpha untouched
    EXPECT_TRUE(changed.HasData("when", B_INT64_TYPE));
    EXPECT_TRUE(SameColor(WellColor(), make_color(10, 20, 30, 255)));
}

TEST_F(ColorWellProtocolTest, ValueChangedWithoutAFullColorChangesNothing)
{
    struct Case
    {
        const char* label;
        std::function<void(BMessage&)> fill;
    };
    const Case cases[] = {
        {"no value", [](BMessage&) {}},
        {"three bytes", [](BMessage& m) { m.AddData("be:value", B_RGB_COLOR_TYPE, "\1\2\3", 3); }},
        {"int32 value", [](BMessage& m) { m.AddInt32("be:value", 0x00102030); }},
        {"color under another name",
         [](BMessage& m) { m.AddData("RGBColor", B_RGB_COLOR_TYPE, "\1\2\3\4", 4); }},
    };
    size_t passedOn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BMessage changed(B_VALUE_CHANGED);
        c.fill(changed);
        ASSERT_EQ(BMessenger(fWell).SendMessage(&changed), B_OK);
        ASSERT_TRUE(fWindow->WaitFor(B_VALUE_CHANGED, ++passedOn));
        // The alpha of 0 matters here: even setting the same red again would have turned it into
        // 255.
        EXPECT_TRUE(SameColor(WellColor(), make_color(255, 0, 0, 0)));
    }
    EXPECT_EQ(fTarget->Count(), 0u);
}

// Space or Return on the focused well presses it; the color stays.
TEST_F(ColorWellProtocolTest, KeysPressTheWellInsteadOfChangingItsColor)
{
    for (char key : {' ', '\n'}) {
        size_t inits = Received('init').size();
        // Two seconds per key, so the second press is not held back by the first launch. The
        // silent picker leaves the well unconnected, so both keys lead to an 'init'.
        sNow += 2000000;
        fWindow->Lock();
        fWell->KeyDown(&key, 1);
        fWindow->Unlock();
        EXPECT_TRUE(WaitForReceived('init', inits + 1));
        EXPECT_TRUE(SameColor(WellColor(), make_color(255, 0, 0, 0)));
    }
    EXPECT_EQ(fTarget->Count(), 0u);
}
