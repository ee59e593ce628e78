// How fast each picker program answers a client and what it costs, on a private X server:
// from the client's launch call to 'open' arriving and to the panel mapped and painted in full
// (watched from outside, through DAMAGE on the root window), from a press in its picker view
// to the client's receipt of the change, the picker's peak resident memory, and its unique
// memory (the pages only it maps) once painted and after the presses. Beside them,
// in the same run and interleaved with them, the same start-to-painted time and peak memory
// of a minimal GTK 3 program that opens a GtkColorChooserDialog. Printed as medians and as
// ratios to Tintbar, the first picker, and to the GTK program. Also beside them: a bare xcb
// program's spawn to its window painted (what the machine takes to start a process and paint),
// the same program made to load the C++ runtime, then also the platform library, then also the
// drawing libraries (the floor these loads set under any program that uses them), and Tintbar
// started with the platform's font cache removed first.
//
// A picker is one row of kPickers (and one name in picker_bench.cmake).
//
// With --mappings, each picker's private pages once painted and after the presses are also
// listed mapping by mapping (from the first counted round), largest first.
//
//     picker_bench [ROUNDS] [--mappings]
#include "ColorPickerPanel.h"
#include "ColorPickerProtocol.h"
#include "Tintbar.h"
#ifdef APIARY_PATH
#include "Apiary.h"
#endif
#ifdef WAXBOX_PATH
#include "Waxbox.h"
#endif
#ifdef SKETCHTIN_PATH
#include "Sketchtin.h"
#endif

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
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

// A process's unique memory: the pages only it maps (Private_Clean + Private_Dirty of
// smaps_rollup), in bytes, or -1.
int64 PrivateBytes(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    int64 total = 0;
    bool found = false;
    while (std::getline(rollup, line)) {
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
            total += std::atoll(line.c_str() + line.find(':') + 1) * 1024;
            found = true;
        }
    }
    return found ? total : -1;
}

// One mapping's private pages, as smaps lists them.
struct PrivateMapping
{
    uint64 start = 0;
    uint64 end = 0;
    std::string permissions;
    std::string name;
    int64 size = 0; // KiB
    int64 clean = 0;
    int64 dirty = 0;
};

bool Anonymous(const PrivateMapping& mapping)
{
    return mapping.name.empty();
}

std::string FileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return path[0] == '/' && slash != std::string::npos ? path.substr(slash + 1) : path;
}

// What an anonymous mapping most likely holds, from its neighbours: a thread's stack lies above
// its guard page, a thread's malloc arena is the start of a 64 MiB reservation, and the
// mapping right after a library's writable data is that library's zero-initialized data.
std::string AnonymousKind(const std::vector<PrivateMapping>& all, size_t i)
{
    const PrivateMapping& mapping = all[i];
    const PrivateMapping* before = i > 0 ? &all[i - 1] : nullptr;
    const PrivateMapping* after = i + 1 < all.size() ? &all[i + 1] : nullptr;
    if (after != nullptr && Anonymous(*after) && after->permissions == "---p" &&
        after->start == mapping.end && mapping.start % (64 << 20) == 0)
        return "(a thread's malloc arena)";
    if (before != nullptr && Anonymous(*before) && before->permissions == "---p" &&
        before->end == mapping.start && before->end - before->start <= 64 * 1024)
        return "(a thread's stack and its TLS)";
    if (before != nullptr && !Anonymous(*before) && before->name[0] == '/' &&
        before->permissions == "rw-p" && before->end == mapping.start)
        return "(zeroed data of " + FileName(before->name) + ")";
    return "(anonymous)";
}

// The mappings of a process that hold private pages, largest first.
std::vector<PrivateMapping> PrivateMappings(pid_t pid)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::vector<PrivateMapping> all;
    std::string line;
    while (std::getline(smaps, line)) {
        unsigned long long start = 0, end = 0;
        char permissions[8];
        int consumed = 0;
        if (sscanf(line.c_str(), "%llx-%llx %7s %*s %*s %*s%n", &start, &end, permissions,
                   &consumed) == 3 &&
            consumed > 0) {
            PrivateMapping mapping;
            mapping.start = start;
            mapping.end = end;
            mapping.permissions = permissions;
            size_t name = line.find_first_not_of(' ', static_cast<size_t>(consumed));
            mapping.name = name == std::string::npos ? "" : line.substr(name);
            all.push_back(mapping);
            continue;
        }
        size_t colon = line.find(':');
        if (all.empty() || colon == std::string::npos)
            continue;
        int64 value = std::atoll(line.c_str() + colon + 1);
        std::string key = line.substr(0, colon);
        if (key == "Size")
            all.back().size = value;
        else if (key == "Private_Clean")
            all.back().clean = value;
        else if (key == "Private_Dirty")
            all.back().dirty = value;
    }
    std::vector<PrivateMapping> held;
    for (size_t i = 0; i < all.size(); i++) {
        if (all[i].clean + all[i].dirty == 0)
            continue;
        held.push_back(all[i]);
        held.back().name = Anonymous(all[i]) ? AnonymousKind(all, i) : FileName(all[i].name);
    }
    std::sort(held.begin(), held.end(), [](const PrivateMapping& a, const PrivateMapping& b) {
        return a.clean + a.dirty > b.clean + b.dirty;
    });
    return held;
}

void PrintMappings(const char* name, const char* when, const std::vector<PrivateMapping>& mappings)
{
    int64 total = 0, dirty = 0;
    for (const PrivateMapping& mapping : mappings) {
        total += mapping.clean + mapping.dirty;
        dirty += mapping.dirty;
    }
    printf("  %s: private pages %s, %lld KiB (%lld dirty) in %zu mappings\n", name, when,
           static_cast<long long>(total), static_cast<long long>(dirty), mappings.size());
    printf("    %7s %7s %7s  %-4s  %s\n", "private", "dirty", "size", "perm", "mapping (KiB)");
    // The small ones are summed by kind: each library's pages are mostly its relocated and
    // writable data, a page or two each.
    constexpr int64 kListed = 12;
    int64 libraries = 0, others = 0;
    size_t libraryCount = 0, otherCount = 0;
    for (const PrivateMapping& mapping : mappings) {
        int64 held = mapping.clean + mapping.dirty;
        if (held >= kListed) {
            printf("    %7lld %7lld %7lld  %-4s  %s\n", static_cast<long long>(held),
                   static_cast<long long>(mapping.dirty), static_cast<long long>(mapping.size),
                   mapping.permissions.c_str(), mapping.name.c_str());
        } else if (mapping.name.find(".so") != std::string::npos) {
            libraries += held;
            libraryCount++;
        } else {
            others += held;
            otherCount++;
        }
    }
    printf("    %7lld  in %zu smaller mappings of shared libraries\n",
           static_cast<long long>(libraries), libraryCount);
    printf("    %7lld  in %zu other smaller mappings\n", static_cast<long long>(others),
           otherCount);
}

// The process's /proc stat line; empty once it has gone. A process that goes while the file is
// read fails the read (ESRCH), which a stream would throw for.
std::string StatLine(team_id team)
{
    std::string path = "/proc/" + std::to_string(team) + "/stat";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    char buffer[1024];
    ssize_t length = read(fd, buffer, sizeof(buffer));
    close(fd);
    return length > 0 ? std::string(buffer, size_t(length)) : "";
}

bool Gone(team_id team)
{
    std::string content = StatLine(team);
    size_t close = content.rfind(')');
    return content.empty() ||
           (close != std::string::npos && close + 2 < content.size() && content[close + 2] == 'Z');
}

// The panel of a picker view as a client's panel shows it, built here without a display and
// laid out; the caller quits it.
ColorPickerPanel* PanelAround(BView* pickerView, color_control_layout layout)
{
    auto* panel = new ColorPickerPanel(pickerView, nullptr, layout, B_FLOATING_WINDOW_LOOK,
                                       B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    panel->Layout(true);
    return panel;
}

// Points along the color control's red ramp.
std::vector<BPoint> TintbarPresses()
{
    ColorPickerPanel* panel =
        PanelAround(new Tintbar(make_color(255, 0, 0)), static_cast<color_control_layout>(2));
    BView* control = panel->FindView("ColorPicker");
    BRect frame = control->ConvertToScreen(control->Bounds());
    frame.OffsetBy(-panel->Frame().left, -panel->Frame().top);
    panel->Quit();
    // 32 x 8 cells of 8 pixels, framed and centred in the control's height; red is the second
    // of four ramps.
    float top = frame.top + std::floor((frame.Height() + 1 - 66) / 2) + 1;
    std::vector<BPoint> points;
    for (int i = 0; i < kChangesPerRound; i++)
        points.push_back(BPoint(frame.left + 1 + 20 + 20 * i, top + 16 + 8));
    return points;
}

// The centre of a view in the panel's coordinates.
[[maybe_unused]] BPoint CenterInPanel(ColorPickerPanel* panel, BView* view)
{
    BRect frame = view->ConvertToScreen(view->Bounds());
    frame.OffsetBy(-panel->Frame().left, -panel->Frame().top);
    return BPoint(std::floor((frame.left + frame.right) / 2),
                  std::floor((frame.top + frame.bottom) / 2));
}

// The box pickers: crayons or pencils of the third row and on, each a press; the view's
// first child is the selected one, then the 48 in order.
[[maybe_unused]] std::vector<BPoint> BoxPresses(BView* box)
{
    ColorPickerPanel* panel = PanelAround(box, static_cast<color_control_layout>(4));
    std::vector<BPoint> points;
    for (int32 i = 0; i < kChangesPerRound; i++)
        points.push_back(CenterInPanel(panel, box->ChildAt(1 + 16 + i)));
    panel->Quit();
    return points;
}

#ifdef WAXBOX_PATH
std::vector<BPoint> WaxboxPresses()
{
    return BoxPresses(new Waxbox(make_color(255, 0, 0)));
}
#endif
#ifdef SKETCHTIN_PATH
std::vector<BPoint> SketchtinPresses()
{
    return BoxPresses(new Sketchtin(make_color(255, 0, 0)));
}
#endif

#ifdef APIARY_PATH

// The centres of cells of the honeycomb's middle row, none of them the initial color.
std::vector<BPoint> ApiaryPresses()
{
    ColorPickerPanel* panel =
        PanelAround(new Apiary(make_color(255, 0, 0)), static_cast<color_control_layout>(4));
    BView* apiary = panel->FindView("apiary");
    std::vector<BPoint> points;
    for (int32 i = 0; i < kChangesPerRound; i++)
        points.push_back(CenterInPanel(panel, apiary->ChildAt(57 + i)));
    panel->Quit();
    return points;
}
#endif

struct Picker
{
    const char* name;
    const char* signature;
    const char* path;
    // How many B_VALUE_CHANGED of the first color the client gets back before any change.
    size_t initialReports;
    // Whether a release after a press may report the color once more.
    bool reportsOnRelease;
    // Where to press in the panel, from the same panel built here.
    std::vector<BPoint> (*presses)();
};

const Picker kPickers[] = {
    {"Tintbar", "application/x-vnd.Velmoor-Tintbar", TINTBAR_PATH, 2, true, TintbarPresses},
#ifdef APIARY_PATH
    {"Apiary", "application/x-vnd.Velmoor-Apiary", APIARY_PATH, 0, false, ApiaryPresses},
#endif
#ifdef WAXBOX_PATH
    {"Waxbox", "application/x-vnd.Velmoor-Waxbox", WAXBOX_PATH, 1, false, WaxboxPresses},
#endif
#ifdef SKETCHTIN_PATH
    {"Sketchtin", "application/x-vnd.Velmoor-Sketchtin", SKETCHTIN_PATH, 1, false,
     SketchtinPresses},
#endif
};

struct Figures
{
    std::vector<double> open;               // ms from the launch call
    std::vector<double> painted;            // ms from the launch call
    std::vector<double> change;             // us from the press to the client's receipt
    std::vector<double> memory;             // MiB, peak resident
    std::vector<double> unique;             // MiB, private pages once painted
    std::vector<double> uniqueAfterPresses; // MiB, private pages after the presses
    std::vector<PrivateMapping> mappings;   // of the first round measured, when asked for
    std::vector<PrivateMapping> mappingsAfterPresses;
    int failures = 0;
};

enum class Mappings
{
    kSkip,
    kList
};

void RunPickerRound(velmoor::test::DisplayServer& server, Client* client, const Picker& picker,
                    const std::vector<BPoint>& presses, int round, Mappings mappings,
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
    if (be_roster->Launch(picker.signature, &init, &team) != B_OK) {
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
    figures->unique.push_back(PrivateBytes(team) / 1048576.0);
    if (mappings == Mappings::kList && figures->mappings.empty())
        figures->mappings = PrivateMappings(team);

    // The reports of the first color come first.
    if (picker.initialReports > 0)
        client->WaitFor(B_VALUE_CHANGED, picker.initialReports - 1);
    velmoor::test::DisplayServer& input = server;
    for (BPoint point : presses) {
        size_t before = client->Count(B_VALUE_CHANGED);
        input.MoveTo(static_cast<int32>(invoke.x + 30 + point.x),
                     static_cast<int32>(invoke.y + point.y));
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
        if (picker.reportsOnRelease)
            client->WaitFor(B_VALUE_CHANGED, before + 1, 200000);
    }

    figures->memory.push_back(PeakResident(team) / 1048576.0);
    figures->uniqueAfterPresses.push_back(PrivateBytes(team) / 1048576.0);
    if (mappings == Mappings::kList && figures->mappingsAfterPresses.empty())
        figures->mappingsAfterPresses = PrivateMappings(team);
    client->Server().SendMessage(kCloseConnection);
    client->WaitFor(kServerQuitting);
    bigtime_t deadline = system_time() + kTimeout;
    while (!Gone(team) && system_time() < deadline)
        snooze(1000);
}

// Spawns a program whose window has the title, and measures until that window is painted in
// full; the program is then ended.
void RunSpawnedRound(const velmoor::test::DisplayServer& server, const char* path,
                     std::vector<const char*> arguments, const char* title, Figures* figures)
{
    PaintWatch watch(server.Display().c_str());
    arguments.insert(arguments.begin(), path);
    arguments.push_back(nullptr);
    pid_t child = -1;
    bigtime_t start = system_time();
    if (posix_spawn(&child, path, nullptr, nullptr, const_cast<char* const*>(arguments.data()),
                    environ) != 0) {
        figures->failures++;
        return;
    }
    PaintTimes paint = watch.WaitForPaint(title, kTimeout);
    // Read before it ends: the rusage of a spawned child also counts the pages the spawning
    // process had before the exec.
    int64 peak = PeakResident(child);
    int64 unique = PrivateBytes(child);
    kill(child, SIGTERM);
    int status;
    waitpid(child, &status, 0);
    if (paint.painted < 0) {
        figures->failures++;
        return;
    }
    figures->painted.push_back((paint.painted - start) / 1000.0);
    figures->memory.push_back(peak / 1048576.0);
    figures->unique.push_back(unique / 1048576.0);
}

void RunGtkRound(const velmoor::test::DisplayServer& server, Figures* figures)
{
#ifdef GTK_CHOOSER_PATH
    RunSpawnedRound(server, GTK_CHOOSER_PATH, {kGtkTitle}, kGtkTitle, figures);
#else
    (void)server;
    (void)figures;
#endif
}

// A window of about a panel's size.
void RunBareRound(const velmoor::test::DisplayServer& server, const char* path, Figures* figures)
{
    RunSpawnedRound(server, path, {"Bench bare xcb", "360", "220"}, "Bench bare xcb", figures);
}

struct Floor
{
    const char* loads;
    const char* path;
};

// Each loads what the one before it loads, and more.
const Floor kFloors[] = {
    {"the C++ runtime", BARE_XCB_CXX_RUNTIME_PATH},
    {"+ the platform library", BARE_XCB_PLATFORM_PATH},
    {"+ the drawing libraries", BARE_XCB_DRAWING_PATH},
};

std::string FontCachePath()
{
    const char* cache = getenv("XDG_CACHE_HOME");
    std::string root =
        cache != nullptr && cache[0] == '/'
            ? std::string(cache)
            : std::string(getenv("HOME") != nullptr ? getenv("HOME") : "") + "/.cache";
    return root + "/velmoor/font-cache";
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 15;
    Mappings mappings = Mappings::kSkip;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "--mappings")
            mappings = Mappings::kList;
        else if (atoi(argv[i]) > 0)
            rounds = atoi(argv[i]);
    }

    // The panels' layouts are measured here first, without a display.
    unsetenv("DISPLAY");
    velmoor::test::TestEnvironment env;
    mkdir((env.ConfigHome() + "/velmoor").c_str(), 0700);
    constexpr size_t kPickerCount = sizeof(kPickers) / sizeof(kPickers[0]);
    std::vector<std::vector<BPoint>> presses;
    for (const Picker& picker : kPickers)
        presses.push_back(picker.presses());

    velmoor::test::DisplayServer server;
    if (!server.IsRunning()) {
        fprintf(stderr, "picker_bench: %s\n", server.Error().c_str());
        return 1;
    }
    // Every program started from here draws on the private server.
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (velmoor::StartTransport() != B_OK) {
        fprintf(stderr, "picker_bench: no transport\n");
        return 1;
    }
    for (const Picker& picker : kPickers) {
        if (create_app_meta_mime(picker.path, 0, 1, 1) != B_OK) {
            fprintf(stderr, "picker_bench: cannot register %s\n", picker.name);
            return 1;
        }
    }
    auto* client = new Client;
    client->Run();
    // Another program of the platform runs beside them, as on a desktop, so the library's pages
    // are shared and each picker's unique memory is what it costs on its own.
    pid_t beside = -1;
#ifdef SHAPESHOW_PATH
    const char* besideArguments[] = {SHAPESHOW_PATH, nullptr};
    PaintWatch besideWatch(server.Display().c_str());
    if (posix_spawn(&beside, SHAPESHOW_PATH, nullptr, nullptr,
                    const_cast<char* const*>(besideArguments), environ) != 0)
        beside = -1;
    if (beside > 0 && besideWatch.WaitForPaint("", kTimeout).painted < 0)
        fprintf(stderr, "picker_bench: Shapeshow did not come up\n");
#endif

    std::vector<Figures> pickers(kPickerCount), warmPickers(kPickerCount);
    Figures gtk, warmGtk, bare, warmBare, coldFonts;
    constexpr size_t kFloorCount = sizeof(kFloors) / sizeof(kFloors[0]);
    std::vector<Figures> floors(kFloorCount), warmFloors(kFloorCount);
    // The first round of each warms the caches and is not counted.
    for (int round = 0; round <= rounds; round++) {
        for (size_t i = 0; i < kPickerCount; i++) {
            RunPickerRound(server, client, kPickers[i], presses[i], round, mappings,
                           round == 0 ? &warmPickers[i] : &pickers[i]);
        }
        RunGtkRound(server, round == 0 ? &warmGtk : &gtk);
        RunBareRound(server, BARE_XCB_PATH, round == 0 ? &warmBare : &bare);
        for (size_t i = 0; i < kFloorCount; i++)
            RunBareRound(server, kFloors[i].path, round == 0 ? &warmFloors[i] : &floors[i]);
        if (round > 0) {
            unlink(FontCachePath().c_str());
            RunPickerRound(server, client, kPickers[0], presses[0], round, Mappings::kSkip,
                           &coldFonts);
        }
    }

    if (beside > 0) {
        kill(beside, SIGTERM);
        bigtime_t deadline = system_time() + kTimeout;
        while (!Gone(beside) && system_time() < deadline)
            snooze(1000);
        kill(beside, SIGKILL);
        waitpid(beside, nullptr, 0);
    }

    printf("picker_bench: %d rounds on a private Xvfb (1280 x 800), medians%s\n", rounds,
           beside > 0 ? ", Shapeshow running beside" : "");
    for (size_t i = 0; i < kPickerCount; i++) {
        const char* name = kPickers[i].name;
        const Figures& figures = pickers[i];
        printf("  %-9s launch call to 'open' at the client      %8.2f ms\n", name,
               Median(figures.open));
        printf("  %-9s launch call to the panel painted in full  %8.2f ms\n", name,
               Median(figures.painted));
        printf("  %-9s press in the picker view to the client    %8.1f us  (%zu changes)\n", name,
               Median(figures.change), figures.change.size());
        printf("  %-9s peak resident memory                      %8.2f MiB\n", name,
               Median(figures.memory));
        printf("  %-9s unique memory once painted                %8.2f MiB\n", name,
               Median(figures.unique));
        printf("  %-9s unique memory after the presses           %8.2f MiB\n", name,
               Median(figures.uniqueAfterPresses));
    }
    for (size_t i = 1; i < kPickerCount; i++) {
        printf("  ratio %s / Tintbar: open %.2f, painted %.2f, press %.2f, memory %.2f\n",
               kPickers[i].name, Median(pickers[i].open) / Median(pickers[0].open),
               Median(pickers[i].painted) / Median(pickers[0].painted),
               Median(pickers[i].change) / Median(pickers[0].change),
               Median(pickers[i].memory) / Median(pickers[0].memory));
    }
    printf("  Tintbar, empty font cache: launch call to painted %8.2f ms  (ratio to warm %.2f)\n",
           Median(coldFonts.painted), Median(coldFonts.painted) / Median(pickers[0].painted));
    printf("  bare xcb program, spawn to painted               %8.2f ms\n", Median(bare.painted));
    printf("  bare xcb program, peak resident memory           %8.2f MiB\n", Median(bare.memory));
    printf("  bare xcb program, unique memory once painted     %8.2f MiB\n", Median(bare.unique));
    for (size_t i = 0; i < kPickerCount; i++) {
        printf("  ratio %s / bare xcb: painted %.2f\n", kPickers[i].name,
               Median(pickers[i].painted) / Median(bare.painted));
    }
    for (const Floor& floor : kFloors) {
        const Figures& figures = floors[&floor - kFloors];
        printf("  bare xcb program loading %-24s %8.2f ms  (ratio to bare xcb %.2f)\n", floor.loads,
               Median(figures.painted), Median(figures.painted) / Median(bare.painted));
    }
#ifdef GTK_CHOOSER_PATH
    printf("  GTK 3 GtkColorChooserDialog, start to painted      %8.2f ms\n", Median(gtk.painted));
    printf("  GTK 3 GtkColorChooserDialog, peak resident memory  %8.2f MiB\n", Median(gtk.memory));
    printf("  GTK 3 GtkColorChooserDialog, unique memory         %8.2f MiB\n", Median(gtk.unique));
    if (!gtk.painted.empty() && !gtk.memory.empty()) {
        for (size_t i = 0; i < kPickerCount; i++) {
            printf("  ratio %s / GTK 3: painted %.3f, memory %.2f, unique memory %.2f\n",
                   kPickers[i].name, Median(pickers[i].painted) / Median(gtk.painted),
                   Median(pickers[i].memory) / Median(gtk.memory),
                   Median(pickers[i].unique) / Median(gtk.unique));
        }
    }
#else
    printf("  GTK 3 row skipped: gtk+-3.0 was not found when this was built (libgtk-3-dev)\n");
#endif
    for (size_t i = 0; i < kPickerCount && mappings == Mappings::kList; i++) {
        PrintMappings(kPickers[i].name, "once painted", pickers[i].mappings);
        PrintMappings(kPickers[i].name, "after the presses", pickers[i].mappingsAfterPresses);
    }
    for (size_t i = 0; i < kPickerCount; i++) {
        if (pickers[i].failures > 0)
            printf("  failed rounds or changes: %s %d\n", kPickers[i].name, pickers[i].failures);
    }
    if (gtk.failures > 0)
        printf("  failed rounds: GTK 3 %d\n", gtk.failures);
    int floorFailures = 0;
    for (const Figures& figures : floors)
        floorFailures += figures.failures;
    if (bare.failures > 0 || floorFailures > 0 || coldFonts.failures > 0)
        printf("  failed rounds: bare xcb %d, bare xcb loading more %d, empty font cache %d\n",
               bare.failures, floorFailures, coldFonts.failures);
    if (client->Lock())
        client->Quit();
    return 0;
}
