/*
 * Starts a display server, runs a client program on it that launches pickers, and turns the
 * client's text output back into messages a test can check. A test calls Start() first, which
 * makes the server and then the session, and then Open(), which gives back a panel with its place
 * on the screen. Clicks and pixel checks add that place to the offsets measured in SetUp() from
 * windows built in this process. Commands go to the client as lines, and its answers are parsed
 * whenever messages are asked for. The session refers to the server, so it has to go first.
 */
#include "PickerSession.h"

#include "ColorPickerPanel.h"
#include "TestSupport.h"
#include "Tintbar.h"

#include <LayoutBuilder.h>
#include <TextControl.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <View.h>
#include <Window.h>

#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

using velmoor::test::DisplayServer;
using velmoor::test::Rgb;
using velmoor::test::TestProgram;
using velmoor::test::WindowGeometry;

namespace picker_test {

namespace {

// Two hex digits make one byte, so "5053" gives 0x50 and 0x53. A last odd digit is left out, and
// std::stoi throws on a pair that does not start with a hex digit.
BMessage FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    BMessage message;
    message.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size()));
    return message;
}

// Where a view lies in its window's content.
BRect InWindow(BView* view)
{
    // A part that was not found gets the invalid default rectangle, so measuring goes on without
    // it.
    if (view == nullptr)
        return BRect();
    BRect screen = view->ConvertToScreen(view->Bounds());
    BPoint origin = view->Window()->Frame().LeftTop();
    return screen.OffsetByCopy(-origin.x, -origin.y);
}

TintbarLayout Measure(BWindow* window)
{
    // The window is never shown here, so the layout has to be forced before the frames mean
    // anything.
    window->Layout(true);
    TintbarLayout layout;
    BRect bounds = window->Bounds();
    // Width() is right minus left, one less than the pixels covered: bounds from 0 to 199 are 200
    // wide.
    layout.width = static_cast<int32>(bounds.Width()) + 1;
    layout.height = static_cast<int32>(bounds.Height()) + 1;
    layout.preview = InWindow(window->FindView("ColorPreview"));
    layout.colorControl = InWindow(window->FindView("ColorPicker"));
    // The control's own frame takes in more than the editable part, so the text view inside it is
    // measured. The cast also gives null when the view is missing.
    if (auto* red = dynamic_cast<BTextControl*>(window->FindView("_red")))
        layout.redField = InWindow(red->TextView());
    layout.ok = InWindow(window->FindView("ok button"));
    layout.cancel = InWindow(window->FindView("cancel button"));
    layout.palette = InWindow(window->FindView("containers view"));
    layout.eyeDropper = InWindow(window->FindView("eye dropper"));
    // Quit() deletes the window with its views, so everything has to be measured by now and the
    // caller must not use the pointer again.
    window->Quit();
    return layout;
}

} // namespace

// Takes the highest byte first, so 0x50535445 reads 'PSTE'.
std::string CodeText(uint32 code)
{
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((code >> shift) & 0xff);
    return text + "'";
}

std::string Describe(const BMessage& message)
{
    std::ostringstream out;
    out << CodeText(message.what) << (message.WasDropped() ? " dropped" : "") << " {";
    char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        out << " " << name << ":" << CodeText(type);
        const void* data;
        ssize_t size;
        // Only the first value of a field is shown, and only up to 16 bytes. Longer ones keep just
        // their name and type, which keeps failure output readable.
        if (message.FindData(name, type, 0, &data, &size) == B_OK && size <= 16) {
            out << "=";
            for (ssize_t b = 0; b < size; b++) {
                char hex[4];
                snprintf(hex, sizeof(hex), "%02x", static_cast<const uint8*>(data)[b]);
                out << hex;
            }
        }
    }
    out << " }";
    return out.str();
}

std::string Describe(const std::vector<Received>& messages)
{
    std::string text;
    for (const Received& received : messages)
        text += "\n  " + Describe(received.message);
    return text.empty() ? " (none)" : text;
}

// Rounds down to a whole pixel: edges at 10 and 33 give 21, not 21.5.
BPoint Center(const BRect& rect)
{
    return BPoint(std::floor((rect.left + rect.right) / 2),
                  std::floor((rect.top + rect.bottom) / 2));
}

std::string Title(const std::string& name)
{
    return "Select \"" + name + "\" color";
}

// A start index at or past the end gives an empty list.
std::vector<uint32> Codes(const std::vector<Received>& messages, size_t from)
{
    std::vector<uint32> codes;
    for (size_t i = from; i < messages.size(); i++)
        codes.push_back(messages[i].message.what);
    return codes;
}

void PickerDisplayTest::SetUp()
{
    fLayout = MeasurePanel();
}

void PickerDisplayTest::TearDown()
{
    // The screenshot has to come before the session is reset, because its destructor ends the
    // pickers that should be in the picture.
    if (HasFailure() && fServer != nullptr)
        fServer->SaveScreenshot(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fSession.reset();
    fServer.reset();
}

void PickerDisplayTest::Start(bool windowManager,
                              const std::map<std::string, std::string>& environment)
{
    Start(windowManager, TintbarProgram(), environment);
}

void PickerDisplayTest::Start(bool windowManager, const PickerProgram& picker,
                              const std::map<std::string, std::string>& environment)
{
    Start(DisplayServer::Options{.windowManager = windowManager}, picker, environment);
}

void PickerDisplayTest::Start(const DisplayServer::Options& options,
                              const std::map<std::string, std::string>& environment)
{
    Start(options, TintbarProgram(), environment);
}

// The other overloads end here. A failed ASSERT leaves only this function, so callers wrap Start()
// in ASSERT_NO_FATAL_FAILURE to stop the test as well.
void PickerDisplayTest::Start(const DisplayServer::Options& options, const PickerProgram& picker,
                              const std::map<std::string, std::string>& environment)
{
    fServer = std::make_unique<DisplayServer>(options);
    ASSERT_TRUE(fServer->IsRunning()) << fServer->Error();
    fSession = std::make_unique<ClientSession>(*fServer, environment, picker);
    ASSERT_TRUE(fSession->IsReady());
}

// Failures are recorded with EXPECT, so a Panel always comes back, with team -1 if the launch
// failed.
Panel PickerDisplayTest::Open(const std::string& id, const std::string& options, bool withColor)
{
    Panel panel;
    panel.id = id;
    panel.team = fSession->Launch(id, options);
    EXPECT_GT(panel.team, 0) << "launch of " << id;
    panel.window = fServer->WaitForWindow(Title(id));
    EXPECT_NE(panel.window, 0u) << "no window " << Title(id);
    // The position is read only once the window is viewable. It is a snapshot: Panel::X() and Y()
    // do not follow a window that moves later.
    fServer->WaitForGeometry(panel.window, [](const WindowGeometry& g) { return g.viewable; });
    panel.geometry = fServer->Geometry(panel.window);
    if (withColor) {
        // The count covers all that the id has received in this session, so an id used before
        // could pass without waiting.
        EXPECT_TRUE(fSession->WaitForCount(id, 3)) << Describe(fSession->Messages(id));
    }
    return panel;
}

bool PickerDisplayTest::PreviewShows(const Panel& panel, rgb_color color)
{
    BPoint center = Center(fLayout.preview);
    // Alpha is not compared: a color of 10, 20, 30, 200 matches the pixel 10, 20, 30.
    return fServer->WaitForPixel(panel.X(center.x), panel.Y(center.y), [&](Rgb pixel) {
        return pixel == Rgb{color.red, color.green, color.blue};
    });
}

void PickerDisplayTest::TypeIntoRedField(const Panel& panel, const std::string& text)
{
    BRect field = fLayout.redField;
    // The field's frame shows when it has the keyboard. Until then keys would go astray: a
    // window manager may hold the press for a moment while the keys already go on.
    int32 edgeX = panel.X(field.left - 2), edgeY = panel.Y(Center(field).y);
    // Captured before the click, since focus is recognised by this pixel changing.
    Rgb before = velmoor::test::ToRgb(fServer->Capture(edgeX, edgeY, 1, 1).At(0, 0));
    fServer->Click(panel.X(field.right - 2), panel.Y(Center(field).y));
    EXPECT_TRUE(fServer->WaitForPixel(edgeX, edgeY, [&](Rgb pixel) { return !(pixel == before); }))
        << "the field shows no focus";
    // Keys go where the server's keyboard focus is, which a window manager may give the panel
    // only after the click, or while it still holds the press.
    EXPECT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == panel.window; }))
        << "the panel has not the keyboard";
    EXPECT_TRUE(fServer->WaitForPointerFree()) << "the click never reached the panel";
    // Puts the caret behind the present text, so typing 5 into a field holding 10 makes 105.
    fServer->TypeKey("End");
    fServer->TypeText(text);
    fServer->Sync();
}

bool PickerDisplayTest::FindFirstSwatch(const Panel& panel, BPoint* where)
{
    // Lives outside the lambda so that the column found survives the polling; -1 means no white
    // yet.
    int32 first = -1;
    velmoor::test::WaitFor([&] {
        velmoor::test::Image strip =
            fServer->Capture(panel.X(fLayout.palette.left), panel.Y(fLayout.palette.top + 10),
                             static_cast<int32>(fLayout.palette.Width()) + 1, 1);
        // Stops at the first white pixel from the left. With the palette at 8 and white in column
        // 3, the point lies at 8 + 3 + 7 = 18 in the panel. The point is written even on failure,
        // so use it only when the result is true.
        for (int32 column = 0; column < strip.width && first < 0; column++) {
            if (velmoor::test::ToRgb(strip.At(column, 0)) == Rgb{255, 255, 255})
                first = column;
        }
        return first >= 0;
    });
    *where = BPoint(panel.X(fLayout.palette.left + first + 7), panel.Y(fLayout.palette.top + 10));
    return first >= 0;
}

void PickerDisplayTest::PressRamp(const Panel& panel, int ramp, float fraction)
{
    // The control centres its 32 x 8 cells of 8 pixels, framed, in its height.
    BRect control = fLayout.colorControl;
    // 66 is 8 rows of 8 pixels plus a frame pixel on both sides. A ramp is two rows, 16 pixels,
    // and 8 more reaches its middle. In a control 86 pixels high the cells start at 10 + 1 = 11,
    // so ramp 2 is pressed at 11 + 32 + 8 = 51.
    float top = control.top + std::floor((control.Height() + 1 - 66) / 2) + 1;
    fServer->Click(panel.X(control.left + 1 + 255 * fraction), panel.Y(top + 16 * ramp + 8));
}

PickerProgram TintbarProgram()
{
    return {TINTBAR_PATH, "application/x-vnd.Velmoor-Tintbar"};
}

ClientSession::ClientSession(DisplayServer& server,
                             const std::map<std::string, std::string>& environment,
                             const PickerProgram& picker)
    : fServer(server)
{
    fProgram = std::make_unique<TestProgram>(
        server, std::vector<std::string>{PICKER_CLIENT_PATH, picker.path, picker.signature},
        environment);
    // A client that does not report in time leaves fReady false; Start() turns that into a test
    // failure.
    fReady = fProgram->WaitForLine("ready", nullptr, 10000000);
}

ClientSession::~ClientSession()
{
    fProgram->Send("quit");
    fProgram->WaitForExit(nullptr, 2000000);
    // Pickers that a failed test left running go too.
    for (team_id team : fTeams) {
        // A timeout of 0 checks once without waiting, so only pickers still running are killed.
        if (!WaitForTeamGone(team, 0))
            kill(team, SIGKILL);
    }
}

pid_t ClientSession::Pid() const
{
    return fProgram->Pid();
}

team_id ClientSession::Launch(const std::string& id, const std::string& options)
{
    fProgram->Send("launch " + id + " " + options);
    std::string line;
    // The space after the id keeps "well" from matching an answer for "well2".
    if (!fProgram->WaitForLine("launched " + id + " ", &line))
        return -1;
    int status = 0;
    int team = -1;
    long long before = 0, after = 0;
    // After the id come status, team and the two times: "launched well 0 4321 100 250" gives team
    // 4321, started at 100. Fewer than four numbers count as a failed launch.
    if (sscanf(line.c_str() + strlen("launched ") + id.size(), " %d %d %lld %lld", &status, &team,
               &before, &after) != 4)
        return -1;
    // Noted before the status is checked, so a launch that failed has a start time too.
    fLaunchTimes.emplace_back(id, before);
    if (status != 0 || team <= 0)
        return -1;
    // Remembered for the destructor, which kills what is still running.
    fTeams.push_back(team);
    return team;
}

bigtime_t ClientSession::LaunchStarted(const std::string& id)
{
    // An id launched more than once gives the time of its first launch.
    for (const auto& [launched, time] : fLaunchTimes) {
        if (launched == id)
            return time;
    }
    return -1;
}

void ClientSession::Command(const std::string& line)
{
    fProgram->Send(line);
}

void ClientSession::_Read()
{
    std::vector<std::string> lines = fProgram->Lines();
    // fParsed carries over between calls, so a line is parsed once and fReceived only grows.
    for (; fParsed < lines.size(); fParsed++) {
        std::istringstream words(lines[fParsed]);
        std::string verb, id, hex;
        long long time = 0;
        // Other output is skipped here. "ready" has too few words, and a "launched" line can parse
        // fully but has the wrong verb.
        if (!(words >> verb >> id >> time >> hex) || verb != "recv")
            continue;
        Received received;
        received.time = time;
        received.message = FromHex(hex);
        fReceived.emplace_back(id, std::move(received));
    }
}

std::vector<Received> ClientSession::Messages(const std::string& id)
{
    // Takes in new output first, so polling this method is enough to see progress. The result is a
    // copy, and indexes into it stay valid for later calls.
    _Read();
    std::vector<Received> messages;
    for (const auto& [connection, received] : fReceived) {
        if (connection == id)
            messages.push_back(received);
    }
    return messages;
}

bool ClientSession::WaitForCount(const std::string& id, size_t count, bigtime_t timeout)
{
    bigtime_t deadline = system_time() + timeout;
    for (;;) {
        // Looked at before the deadline, so even a timeout of 0 checks once.
        if (Messages(id).size() >= count)
            return true;
        if (system_time() >= deadline)
            return false;
        snooze(2000);
    }
}

bool ClientSession::WaitForCode(const std::string& id, uint32 what, size_t* index,
                                bigtime_t timeout)
{
    bigtime_t deadline = system_time() + timeout;
    for (;;) {
        std::vector<Received> messages = Messages(id);
        // Searches from the first message on, so a code that came earlier matches at once and
        // index names its first occurrence. To wait for a repeat, use WaitForCount().
        for (size_t i = 0; i < messages.size(); i++) {
            if (messages[i].message.what == what) {
                if (index != nullptr)
                    *index = i;
                return true;
            }
        }
        if (system_time() >= deadline)
            return false;
        snooze(2000);
    }
}

bool ClientSession::WaitForTeamGone(team_id team, bigtime_t timeout)
{
    bigtime_t deadline = system_time() + timeout;
    for (;;) {
        // Gone, or ended and waiting for its parent to reap it. A process that goes while its
        // file is read fails the read (ESRCH), which a stream would throw for.
        std::string content;
        int fd = open(("/proc/" + std::to_string(team) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char buffer[1024];
            ssize_t length = read(fd, buffer, sizeof(buffer));
            close(fd);
            if (length > 0)
                content.assign(buffer, size_t(length));
        }
        // The stat line reads like "4321 (name) Z ...". The name may itself hold spaces or
        // parentheses, so the last ')' is the one that ends it, and the state letter stands two
        // characters further on.
        size_t close = content.rfind(')');
        if (content.empty() ||
            (close != std::string::npos && close + 2 < content.size() && content[close + 2] == 'Z'))
            return true;
        if (system_time() >= deadline)
            return false;
        snooze(5000);
    }
}

TintbarLayout MeasurePanel()
{
    BMessage none;
    // Allocated with new because Measure() ends with Quit(), which deletes it.
    auto* panel = new ColorPickerPanel(new Tintbar(make_color(255, 0, 0)), nullptr,
                                       static_cast<color_control_layout>(2), B_FLOATING_WINDOW_LOOK,
                                       B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    return Measure(panel);
}

TintbarLayout MeasureStandalone()
{
    // Starts with an empty-sized frame; the layout pass in Measure() gives it the size its content
    // needs. The position drops out, as InWindow() subtracts it.
    auto* window = new BWindow(BRect(100, 100, 100, 100), "Tintbar", B_TITLED_WINDOW,
                               B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_AUTO_UPDATE_SIZE_LIMITS);
    BLayoutBuilder::Group<>(window, B_VERTICAL, 0.0f).Add(new Tintbar(make_color(255, 0, 0)));
    return Measure(window);
}

} // namespace picker_test
