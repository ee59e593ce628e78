// How fast Tintbar answers a client and what it costs, on a private X server: from the
// client's launch call to 'open' arriving and to the panel mapped and painted in full
// (watched from outside, through DAMAGE on the root window), from a press on the color
// control to the client's receipt of the change, and the picker's peak resident memory.
// Beside it, in the same run and interleaved with it, the same start-to-painted time and peak
// memory of a minimal GTK 3 program that opens a GtkColorChooserDialog. Printed as medians
// and as ratios to the GTK program.
//
//     picker_bench [ROUNDS]
#include "ColorPickerPanel.h"
#include "ColorPickerProtocol.h"
#include "Tintbar.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <MimeType.h>
#include <OS.h>
#include <Roster.h>
#include <TypeConstants.h>
#include <Window.h>

#include "app/Transport.h"

#include "DisplayHarness.h"
#include "PaintWatch.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using velmoor::bench::PaintTimes;
using velmoor::bench::PaintWatch;

namespace {

constexpr bigtime_t kTimeout = 10000000;
constexpr int kChangesPerRound = 10;
constexpr const char* kGtkTitle = "Bench color chooser";

// The client's end: keeps the time each message arrived.
class Client : public BLooper
{
public:
    Client() : BLooper("bench client") {}

    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fArrivals.push_back({message->what, system_time()});
        if (message->what == kOpenConnection)
            message->FindMessenger(kServerAddressField, &fServer);
        fCondition.notify_all();
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fArrivals.clear();
        fServer = BMessenger();
    }

    // The time the index-th message with the code arrived, or -1 after the timeout.
    bigtime_t WaitFor(uint32 what, size_t index = 0, bigtime_t timeout = kTimeout)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        bigtime_t found = -1;
        fCondition.wait_for(lock, std::chrono::microseconds(timeout), [&] {
            size_t seen = 0;
            for (const auto& [code, time] : fArrivals) {
                if (code == what && seen++ == index) {
                    found = time;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    size_t Count(uint32 what)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return static_cast<size_t>(std::count_if(fArrivals.begin(), fArrivals.end(),
                                                 [&](const auto& a) { return a.first == what; }));
    }

    BMessenger Server()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fServer;
    }

private:
    std::mutex fMutex;
    std::condition_variable fCondition;
    std::vector<std::pair<uint32, bigtime_t>> fArrivals;
    BMessenger fServer;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Peak resident memory of a running process so far, in bytes (VmHWM), or -1.
int64 PeakResident(team_id team)
{
    std::ifstream status("/proc/" + std::to_string(team) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    }
    return -1;
}

bool Gone(team_id team)
{
    std::ifstream stat("/proc/" + std::to_string(team) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = content.rfind(')');
    return content.empty() ||
           (close != std::string::npos && close + 2 < content.size() && content[close + 2] == 'Z');
}

// Where the color control's red ramp lies in the panel, from the same panel built here.
BPoint RedRampInPanel()
{
    auto* panel = new ColorPickerPanel(new Tintbar(make_color(255, 0, 0)), nullptr,
                                       static_cast<color_control_layout>(2), B_FLOATING_WINDOW_LOOK,
                                       B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    panel->Layout(true);
    BView* control = panel->FindView("ColorPicker");
    BRect frame = control->ConvertToScreen(control->Bounds());
    frame.OffsetBy(-panel->Frame().left, -panel->Frame().top);
    panel->Quit();
    // 32 x 8 cells of 8 pixels, framed and centred in the control's height; red is the second
    // of four ramps.
    float top = frame.top + std::floor((frame.Height() + 1 - 66) / 2) + 1;
    return BPoint(frame.left + 1, top + 16 + 8);
}

struct Figures
{
    std::vector<double> open;    // ms from the launch call
    std::vector<double> painted; // ms from the launch call
    std::vector<double> change;  // us from the press to the client's receipt
    std::vector<double> memory;  // MiB
    int failures = 0;
};

void RunTintbarRound(velmoor::test::DisplayServer& server, Client* client, BPoint ramp, int round,
                     Figures* figures)
{
    client->Reset();
    PaintWatch watch(server.Display().c_str());
    BPoint invoke(200 + 7 * (round % 5), 150);
    rgb_color color = make_color(18, 52, 86, 255);
    BMessage init(kInitiateConnection);
    init.AddString(kTargetNameField, "bench");
    init.AddPoint(kInvokePointField, invoke);
    init.AddData(kValueField, B_RGB_COLOR_TYPE, &color, sizeof(color));
    init.AddInt64(kWhenField, system_time());
    init.AddInt32(kRequestedValuesField, static_cast<int32>(B_RGB_COLOR_TYPE));
    init.AddMessenger(kClientAddressField, BMessenger(client));

    team_id team = -1;
    bigtime_t start = system_time();
    if (be_roster->Launch(kColorPickerType, &init, &team) != B_OK) {
        figures->failures++;
        return;
    }
    bigtime_t open = client->WaitFor(kOpenConnection);
    PaintTimes paint = watch.WaitForPaint("Select \"bench\" color", kTimeout);
    if (open < 0 || paint.painted < 0) {
        figures->failures++;
        kill(team, SIGKILL);
        return;
    }
    figures->open.push_back((open - start) / 1000.0);
    figures->painted.push_back((paint.painted - start) / 1000.0);

    // The two reports of the first color come first.
    client->WaitFor(B_VALUE_CHANGED, 1);
    velmoor::test::DisplayServer& input = server;
    int32 y = static_cast<int32>(invoke.y + ramp.y);
    for (int i = 0; i < kChangesPerRound; i++) {
        size_t before = client->Count(B_VALUE_CHANGED);
        int32 x = static_cast<int32>(invoke.x + 30 + ramp.x + 20 + 20 * i);
        input.MoveTo(x, y);
        input.Sync();
        bigtime_t pressed = system_time();
        input.Press();
        bigtime_t received = client->WaitFor(B_VALUE_CHANGED, before);
        input.Release();
        input.Sync();
        if (received < 0) {
            figures->failures++;
            continue;
        }
        figures->change.push_back(static_cast<double>(received - pressed));
        // The release may report again; let it arrive before the next press.
        client->WaitFor(B_VALUE_CHANGED, before + 1, 200000);
    }

    figures->memory.push_back(PeakResident(team) / 1048576.0);
    client->Server().SendMessage(kCloseConnection);
    client->WaitFor(kServerQuitting);
    bigtime_t deadline = system_time() + kTimeout;
    while (!Gone(team) && system_time() < deadline)
        snooze(1000);
}

void RunGtkRound(const velmoor::test::DisplayServer& server, Figures* figures)
{
#ifdef GTK_CHOOSER_PATH
    PaintWatch watch(server.Display().c_str());
    const char* arguments[] = {GTK_CHOOSER_PATH, kGtkTitle, nullptr};
    pid_t child = -1;
    bigtime_t start = system_time();
    if (posix_spawn(&child, GTK_CHOOSER_PATH, nullptr, nullptr, const_cast<char* const*>(arguments),
                    environ) != 0) {
        figures->failures++;
        return;
    }
    PaintTimes paint = watch.WaitForPaint(kGtkTitle, kTimeout);
    kill(child, SIGTERM);
    int status;
    rusage usage = {};
    wait4(child, &status, 0, &usage);
    if (paint.painted < 0) {
        figures->failures++;
        return;
    }
    figures->painted.push_back((paint.painted - start) / 1000.0);
    figures->memory.push_back(velmoor::bench::PeakResidentBytes(usage) / 1048576.0);
#else
    (void)server;
    (void)figures;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 15;
    if (rounds < 1)
        rounds = 15;

    // The panel's layout is measured here first, without a display.
    unsetenv("DISPLAY");
    velmoor::test::TestEnvironment env;
    mkdir((env.ConfigHome() + "/velmoor").c_str(), 0700);
    BPoint ramp = RedRampInPanel();

    velmoor::test::DisplayServer server;
    if (!server.IsRunning()) {
        fprintf(stderr, "picker_bench: %s\n", server.Error().c_str());
        return 1;
    }
    // Every program started from here draws on the private server.
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (create_app_meta_mime(TINTBAR_PATH, 0, 1, 1) != B_OK ||
        BMimeType(kColorPickerType).SetPreferredApp("application/x-vnd.Velmoor-Tintbar") != B_OK ||
        velmoor::StartTransport() != B_OK) {
        fprintf(stderr, "picker_bench: cannot register Tintbar\n");
        return 1;
    }
    auto* client = new Client;
    client->Run();

    Figures tintbar, gtk, warmTintbar, warmGtk;
    // The first round of each warms the caches and is not counted.
    for (int round = 0; round <= rounds; round++) {
        RunTintbarRound(server, client, ramp, round, round == 0 ? &warmTintbar : &tintbar);
        RunGtkRound(server, round == 0 ? &warmGtk : &gtk);
    }

    printf("picker_bench: %d rounds on a private Xvfb (1280 x 800), medians\n", rounds);
    printf("  Tintbar, launch call to 'open' at the client      %8.2f ms\n", Median(tintbar.open));
    printf("  Tintbar, launch call to the panel painted in full  %8.2f ms\n",
           Median(tintbar.painted));
    printf("  Tintbar, press on the color control to the client  %8.1f us  (%zu changes)\n",
           Median(tintbar.change), tintbar.change.size());
    printf("  Tintbar, peak resident memory                      %8.2f MiB\n",
           Median(tintbar.memory));
#ifdef GTK_CHOOSER_PATH
    printf("  GTK 3 GtkColorChooserDialog, start to painted      %8.2f ms\n", Median(gtk.painted));
    printf("  GTK 3 GtkColorChooserDialog, peak resident memory  %8.2f MiB\n", Median(gtk.memory));
    if (!gtk.painted.empty() && !gtk.memory.empty()) {
        printf("  ratio Tintbar / GTK 3: painted %.2f, memory %.2f\n",
               Median(tintbar.painted) / Median(gtk.painted),
               Median(tintbar.memory) / Median(gtk.memory));
    }
#else
    printf("  GTK 3 row skipped: gtk+-3.0 was not found when this was built (libgtk-3-dev)\n");
#endif
    if (tintbar.failures + gtk.failures > 0)
        printf("  failed rounds or changes: Tintbar %d, GTK 3 %d\n", tintbar.failures,
               gtk.failures);
    if (client->Lock())
        client->Quit();
    return 0;
}
