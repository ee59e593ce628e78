// What the picker display tests share: the recording client as seen from the test (it runs as
// a program of its own on the test's X server, with a private HOME, XDG folders and MIME
// database where Tintbar is registered), and where the parts of Tintbar's windows lie, found
// by building the same windows in this process without a display.
#ifndef PICKER_SESSION_H
#define PICKER_SESSION_H

#include <GraphicsDefs.h>
#include <Message.h>
#include <OS.h>
#include <Rect.h>

#include "DisplayHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace picker_test {

struct Received
{
    bigtime_t time = 0; // the client's system_time() when it handled the message
    BMessage message;
};

// The message's code and fields, for failure messages.
std::string Describe(const BMessage& message);
std::string Describe(const std::vector<Received>& messages);
// The color of a B_RGB_COLOR_TYPE field with at least four bytes.
std::string CodeText(uint32 code);

// A picker program the recording client registers and launches.
struct PickerProgram
{
    std::string path;
    std::string signature;
};
PickerProgram TintbarProgram();

class ClientSession
{
public:
    // The environment goes to the client and the pickers it launches.
    explicit ClientSession(velmoor::test::DisplayServer& server,
                           const std::map<std::string, std::string>& environment = {},
                           const PickerProgram& picker = TintbarProgram());
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    bool IsReady() const { return fReady; }
    // The client's process, to stop and resume it.
    pid_t Pid() const;
    // The client's HOME, which the pickers it launches share (their settings are there).
    const std::string& Home() const { return fProgram->Home(); }

    // Launches the picker (or options' target=) for the connection id; options as the client's
    // launch command takes them. Returns the picker's team, or -1 when the launch failed.
    team_id Launch(const std::string& id, const std::string& options = "");
    // The times around the client's launch call.
    bigtime_t LaunchStarted(const std::string& id);
    void Command(const std::string& line);

    // Everything the connection has received so far, in order.
    std::vector<Received> Messages(const std::string& id);
    // Waits until the connection has received at least count messages.
    bool WaitForCount(const std::string& id, size_t count,
                      bigtime_t timeout = velmoor::test::kDefaultTimeout);
    // Waits until a message with the code has arrived; its index goes to index.
    bool WaitForCode(const std::string& id, uint32 what, size_t* index = nullptr,
                     bigtime_t timeout = velmoor::test::kDefaultTimeout);

    // Waits until the picker process has ended (it is the client's child, not ours).
    static bool WaitForTeamGone(team_id team, bigtime_t timeout = velmoor::test::kDefaultTimeout);

private:
    void _Read();

    velmoor::test::DisplayServer& fServer;
    std::unique_ptr<velmoor::test::TestProgram> fProgram;
    bool fReady = false;
    size_t fParsed = 0;
    std::vector<std::pair<std::string, Received>> fReceived;
    std::vector<std::pair<std::string, bigtime_t>> fLaunchTimes;
    std::vector<team_id> fTeams;
};

// Where the parts of a Tintbar window lie, relative to the window's content.
struct TintbarLayout
{
    int32 width = 0;
    int32 height = 0;
    BRect preview;
    BRect colorControl;
    BRect redField; // the color control's text field for red
    BRect ok;
    BRect cancel;
    BRect palette;
    BRect eyeDropper;
};

// The panel as the program builds it (a Tintbar in a ColorPickerPanel, palette of 2 rows).
TintbarLayout MeasurePanel();
// The standalone window (a Tintbar alone).
TintbarLayout MeasureStandalone();

BPoint Center(const BRect& rect);

std::string Title(const std::string& name);
using velmoor::test::SameColor;
std::vector<uint32> Codes(const std::vector<Received>& messages, size_t from = 0);

// A panel on the screen, as the test finds it.
struct Panel
{
    std::string id;
    team_id team = -1;
    xcb_window_t window = 0;
    velmoor::test::WindowGeometry geometry;

    // A point of the panel's content, on the screen.
    int32 X(float x) const { return geometry.x + static_cast<int32>(x); }
    int32 Y(float y) const { return geometry.y + static_cast<int32>(y); }
};

// A private X server, the recording client on it, and where the parts of a Tintbar panel lie.
// A failing test leaves a screenshot in display-failures/.
class PickerDisplayTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    void Start(bool windowManager, const std::map<std::string, std::string>& environment = {});
    void Start(bool windowManager, const PickerProgram& picker,
               const std::map<std::string, std::string>& environment = {});
    void Start(const velmoor::test::DisplayServer::Options& options,
               const std::map<std::string, std::string>& environment = {});
    void Start(const velmoor::test::DisplayServer::Options& options, const PickerProgram& picker,
               const std::map<std::string, std::string>& environment = {});
    // Launches a picker and waits until its panel is on the screen and, when the client gave
    // a color, until both initial reports have come back.
    Panel Open(const std::string& id, const std::string& options, bool withColor = true);
    // Waits for the preview well of the panel to show the color.
    bool PreviewShows(const Panel& panel, rgb_color color);
    // Types into the color control's red field after what it holds.
    void TypeIntoRedField(const Panel& panel, const std::string& text);
    // Presses a ramp of the color control (0 grey, 1 red, 2 green, 3 blue) at a fraction of
    // its width.
    void PressRamp(const Panel& panel, int ramp, float fraction);
    // The inside of the palette's first swatch on the screen: white on a first run. The grid
    // is centred in the palette; its first white from the left is that swatch's ring.
    bool FindFirstSwatch(const Panel& panel, BPoint* where);

    TintbarLayout fLayout;
    std::unique_ptr<velmoor::test::DisplayServer> fServer;
    std::unique_ptr<ClientSession> fSession;
};

} // namespace picker_test

#endif // PICKER_SESSION_H
