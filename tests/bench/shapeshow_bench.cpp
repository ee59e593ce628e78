// What a user waits for around a color well, on a private X server:
//
//   click to panel   from a real click on one of Shapeshow's wells until Tintbar's panel is
//                    mapped and every pixel of it painted; beside it, a minimal platform
//                    program started directly until its window is painted;
//   click to shape   from a real click on Tintbar's grey ramp until Shapeshow's triangle shows
//                    the new color; beside it, a click in a one-window program until that
//                    window shows its new color;
//   drag to shape    a press on the grey ramp held and moved a few pixels at a time, each move
//                    waiting until the triangle shows the new grey (a closed loop, as a hand
//                    follows the screen): the time from each move to the triangle repainted,
//                    and the CPU time of Tintbar and Shapeshow (all their threads) per change.
//
// Printed as medians (and quartiles) with the ratio to the baseline, rounds interleaved so
// that both see the same machine.
//
//     shapeshow_bench [ROUNDS]
#include <OS.h>

#include "DisplayHarness.h"
#include "PaintWatch.h"
#include "TestEnvironment.h"
#include "TestSupport.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

using namespace velmoor::test;
using velmoor::bench::PaintTimes;
using velmoor::bench::PaintWatch;

namespace {

struct Figures
{
    std::vector<double> values; // milliseconds

    double Quantile(double q) const
    {
        if (values.empty())
            return -1;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        double at = q * double(sorted.size() - 1);
        size_t low = size_t(at);
        size_t high = std::min(low + 1, sorted.size() - 1);
        return sorted[low] + (sorted[high] - sorted[low]) * (at - double(low));
    }
};

void Report(const char* name, const Figures& measured, const Figures& baseline, double goal)
{
    double median = measured.Quantile(0.5);
    double base = baseline.Quantile(0.5);
    printf("%-16s median %7.2f ms  (quartiles %.2f .. %.2f, %zu rounds)  goal %.0f ms: %s\n", name,
           median, measured.Quantile(0.25), measured.Quantile(0.75), measured.values.size(), goal,
           median >= 0 && median <= goal ? "met" : "missed");
    printf("%-16s median %7.2f ms  (quartiles %.2f .. %.2f)  ratio %.2f\n", "  baseline", base,
           baseline.Quantile(0.25), baseline.Quantile(0.75), base > 0 ? median / base : 0.0);
}

// Watches the screen through DAMAGE on the root window, from a connection of its own: when
// did a pixel last change to something the caller wants.
class PixelWatch
{
public:
    PixelWatch(const std::string& display)
    {
        fConnection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(fConnection))
            return;
        fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(fConnection, &xcb_damage_id);
        if (damage == nullptr || !damage->present)
            return;
        fDamageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(fConnection,
                                            xcb_damage_query_version(fConnection, 1, 1), nullptr));
        xcb_damage_create(fConnection, xcb_generate_id(fConnection), fRoot,
                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(fConnection);
    }
    ~PixelWatch()
    {
        if (fConnection != nullptr)
            xcb_disconnect(fConnection);
    }

    uint32_t Pixel(int32_t x, int32_t y)
    {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(fConnection,
                                xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, fRoot,
                                              int16_t(x), int16_t(y), 1, 1, ~0u),
                                nullptr);
        uint32_t pixel = 0;
        if (reply != nullptr && xcb_get_image_data_length(reply) >= 4)
            pixel = *reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply)) & 0xffffff;
        free(reply);
        return pixel;
    }

    // Drops the damage reported so far.
    void Drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection))
            free(event);
    }

    // The time (system_time) of the damage after which the pixel satisfies ok; -1 on timeout.
    // A quiet moment also looks at the pixel itself: a repaint whose damage report went by
    // (or never came) is then found late, not missed.
    bigtime_t WaitFor(int32_t x, int32_t y, const std::function<bool(uint32_t)>& ok,
                      bigtime_t timeout)
    {
        bigtime_t deadline = system_time() + timeout;
        while (system_time() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(fConnection);
            if (event == nullptr) {
                pollfd fd{xcb_get_file_descriptor(fConnection), POLLIN, 0};
                if (poll(&fd, 1, 50) == 0 && ok(Pixel(x, y))) {
                    fLate++;
                    return system_time();
                }
                continue;
            }
            bigtime_t when = system_time();
            uint8_t type = event->response_type & 0x7f;
            bool here = false;
            if (type == fDamageEvent) {
                auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                here = x >= damage->area.x && x < damage->area.x + damage->area.width &&
                       y >= damage->area.y && y < damage->area.y + damage->area.height;
            }
            free(event);
            if (here && ok(Pixel(x, y)))
                return when;
        }
        return -1;
    }

    // How many waits found the pixel without a damage report for it.
    int Late() const { return fLate; }

private:
    xcb_connection_t* fConnection = nullptr;
    xcb_window_t fRoot = 0;
    uint8_t fDamageEvent = 0;
    int fLate = 0;
};

struct Box
{
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

// The bounding box of the pixels of exactly that color in the lower or upper part of an image.
Box Find(const Image& image, uint32_t color, int32_t fromRow, int32_t toRow)
{
    Box box{image.width, image.height, -1, -1};
    for (int32_t y = fromRow; y < toRow; y++) {
        for (int32_t x = 0; x < image.width; x++) {
            if ((image.At(x, y) & 0xffffff) == color) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// The grey ramp of a color control: the longest run in a row of grey pixels that grow lighter
// from left to right, from near black to near white, step after step. Its row and first and
// last columns, in image coordinates. A flat run does not count: one dark pixel of text before
// a stretch of panel grey is no ramp.
bool FindGreyRamp(const Image& image, int32_t* row, int32_t* first, int32_t* last)
{
    auto grey = [&](int32_t x, int32_t y) {
        uint32_t pixel = image.At(x, y) & 0xffffff;
        int32_t r = pixel >> 16 & 0xff, g = pixel >> 8 & 0xff, b = pixel & 0xff;
        return r == g && g == b ? r : -1;
    };
    int32_t best = 0;
    for (int32_t y = 0; y < image.height; y++) {
        int32_t x = 0;
        while (x < image.width) {
            if (grey(x, y) < 0) {
                x++;
                continue;
            }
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
            x++;
        }
    }
    return best >= 60;
}

struct ProcessTimes
{
    double cpu = 0;      // microseconds
    double switches = 0; // times a thread was put on a CPU: mostly wake-ups
};

// The CPU time every thread of a process has had so far, in microseconds, and how often its
// threads were scheduled (the kernel's schedstat), or false when the process is not there.
bool AddProcessTimes(pid_t pid, ProcessTimes* times)
{
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return false;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double nanoseconds = 0, waited = 0, slices = 0;
        if (stat >> nanoseconds >> waited >> slices) {
            times->cpu += nanoseconds / 1000.0;
            times->switches += slices;
        }
    }
    closedir(dir);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 15;
    TestEnvironment env;
    std::string pickers = env.Home() + "/.local/lib/velmoor/add-ons/Color Pickers";
    if (!CopyFile(TINTBAR_PATH, pickers + "/Tintbar")) {
        fprintf(stderr, "cannot place Tintbar\n");
        return 1;
    }
    // No window manager: the paint watch follows top-level windows of the root itself.
    DisplayServer server(DisplayServer::Options{.windowManager = false});
    if (!server.IsRunning()) {
        fprintf(stderr, "no X server: %s\n", server.Error().c_str());
        return 1;
    }
    std::map<std::string, std::string> environment = {
        {"HOME", env.Home()},
        {"XDG_CONFIG_HOME", env.ConfigHome()},
        {"XDG_DATA_HOME", env.DataHome()},
        {"XDG_RUNTIME_DIR", env.RuntimeDir()},
    };
    PaintWatch paints(server.Display().c_str());
    PixelWatch pixels(server.Display());

    TestProgram shapeshow(server, {SHAPESHOW_PATH}, environment);
    xcb_window_t window = server.WaitForWindow("Picker Demo");
    if (window == 0) {
        fprintf(stderr, "Shapeshow did not open its window\n");
        return 1;
    }
    WindowGeometry geometry;
    Box wells[3], triangle;
    const uint32_t colors[3] = {0xff0000, 0x00ff00, 0x0000ff};
    bool found = velmoor::test::WaitFor(
        [&] {
            geometry = server.Geometry(window);
            Image image = server.Capture(geometry.x, geometry.y, geometry.width, geometry.height);
            for (int i = 0; i < 3; i++) {
                // The wells above the shapes: the color's topmost area.
                Box all = Find(image, colors[i], 0, image.height);
                if (all.right < 0)
                    return false;
                wells[i] = Find(image, colors[i], all.top, all.top + 20);
            }
            Box red = Find(image, colors[0], wells[0].bottom + 10, image.height);
            triangle = red;
            return red.right >= 0;
        },
        5000000, 20000);
    if (!found) {
        fprintf(stderr, "Shapeshow's wells and shapes are not on the screen\n");
        return 1;
    }
    auto wellPoint = [&](int i, int32_t* x, int32_t* y) {
        *x = geometry.x + (wells[i].left + wells[i].right) / 2;
        *y = geometry.y + (wells[i].top + wells[i].bottom) / 2;
    };
    const char* names[3] = {"Triangle", "Square", "Circle"};

    // Click to panel, each well in turn; a well launches at most once a second, so rounds keep
    // that pace (the pause is the user's, not part of what is timed).
    Figures toPanel, baselineStart;
    Microseconds lastLaunch[3] = {0, 0, 0};
    for (int round = 0; round < rounds; round++) {
        int i = round % 3;
        Pause(std::max<Microseconds>(0, lastLaunch[i] + 1100000 - Now()));
        int32_t x, y;
        wellPoint(i, &x, &y);
        std::string title = std::string("Select \"") + names[i] + "\" color";
        server.MoveTo(x, y);
        server.Sync();
        bigtime_t start = system_time();
        lastLaunch[i] = Now();
        server.Click(x, y);
        PaintTimes times = paints.WaitForPaint(title, 5000000);
        if (times.painted < 0) {
            fprintf(stderr, "round %d: the panel for %s was not painted\n", round, names[i]);
            return 1;
        }
        toPanel.values.push_back(double(times.painted - start) / 1000.0);
        xcb_window_t panel = server.WaitForWindow(title);
        server.RequestClose(panel);
        server.WaitForWindowGone(panel);

        // The baseline: a minimal program's window, from its start until painted.
        std::string probeTitle = "Baseline " + std::to_string(round);
        bigtime_t probeStart = system_time();
        TestProgram probe(
            server, {DISPLAY_PROBE_PATH, "--title", probeTitle, "--frame", "600,100,799,249"});
        PaintTimes probeTimes = paints.WaitForPaint(probeTitle, 5000000);
        if (probeTimes.painted >= 0)
            baselineStart.values.push_back(double(probeTimes.painted - probeStart) / 1000.0);
    }

    // Click to shape: one panel for the triangle, clicks along its grey ramp.
    int32_t x, y;
    Pause(std::max<Microseconds>(0, lastLaunch[0] + 1100000 - Now()));
    wellPoint(0, &x, &y);
    server.Click(x, y);
    xcb_window_t panel = server.WaitForWindow("Select \"Triangle\" color");
    // Mapped is not painted: until the panel draws, the screen there still shows what lies
    // under it (Shapeshow's window), and clicks aimed by that picture miss the ramp.
    if (panel == 0 || paints.WaitForPaint("Select \"Triangle\" color", 5000000).painted < 0) {
        fprintf(stderr, "no panel for the triangle\n");
        return 1;
    }
    WindowGeometry panelGeometry;
    int32_t rampRow = 0, rampFirst = 0, rampLast = 0;
    found = velmoor::test::WaitFor(
        [&] {
            panelGeometry = server.Geometry(panel);
            Image image = server.Capture(panelGeometry.x, panelGeometry.y, panelGeometry.width,
                                         panelGeometry.height);
            return FindGreyRamp(image, &rampRow, &rampFirst, &rampLast);
        },
        5000000, 20000);
    if (!found) {
        fprintf(stderr, "no grey ramp in the panel\n");
        return 1;
    }
    int32_t shapeX = geometry.x + (triangle.left + triangle.right) / 2;
    int32_t shapeY = geometry.y + triangle.bottom - 4;
    TestProgram repaint(server, {CLICK_REPAINT_PATH, "600", "400"}, environment);
    xcb_window_t repaintWindow = server.WaitForWindow("Click Repaint");
    WindowGeometry repaintGeometry = server.Geometry(repaintWindow);
    int32_t repaintX = repaintGeometry.x + 60, repaintY = repaintGeometry.y + 40;
    velmoor::test::WaitFor([&] { return pixels.Pixel(repaintX, repaintY) == 0x282828; });

    Figures toShape, baselineRepaint;
    for (int round = 0; round < 2 * rounds; round++) {
        int32_t column = rampFirst + (rampLast - rampFirst) * (1 + round % 9) / 10;
        uint32_t before = pixels.Pixel(shapeX, shapeY);
        pixels.Drain();
        bigtime_t start = system_time();
        server.Click(panelGeometry.x + column, panelGeometry.y + rampRow);
        bigtime_t shown = pixels.WaitFor(
            shapeX, shapeY,
            [&](uint32_t pixel) {
                return pixel != before && (pixel >> 16 & 0xff) == (pixel & 0xff) &&
                       (pixel >> 8 & 0xff) == (pixel & 0xff);
            },
            3000000);
        if (shown < 0) {
            fprintf(stderr, "round %d: the triangle did not change\n", round);
            continue;
        }
        toShape.values.push_back(double(shown - start) / 1000.0);

        uint32_t repaintBefore = pixels.Pixel(repaintX, repaintY);
        pixels.Drain();
        start = system_time();
        server.Click(repaintX, repaintY);
        shown = pixels.WaitFor(
            repaintX, repaintY, [&](uint32_t pixel) { return pixel != repaintBefore; }, 3000000);
        if (shown >= 0)
            baselineRepaint.values.push_back(double(shown - start) / 1000.0);
    }

    // Drag to shape: the same panel, the button held along the ramp.
    // The panel's process, from its window: other Tintbars may run on the machine.
    std::vector<uint32_t> panelPid = server.Property32(panel, "_NET_WM_PID");
    pid_t tintbar = panelPid.empty() ? -1 : pid_t(panelPid[0]);
    auto isGrey = [](uint32_t pixel) {
        return (pixel >> 16 & 0xff) == (pixel & 0xff) && (pixel >> 8 & 0xff) == (pixel & 0xff);
    };
    Figures toDragShape;
    double dragCpu = -1, dragSwitches = -1;
    int dragMoves = 0;
    {
        const int32_t step = 3;
        int32_t column = rampFirst + 2;
        uint32_t before = pixels.Pixel(shapeX, shapeY);
        pixels.Drain();
        server.MoveTo(panelGeometry.x + column, panelGeometry.y + rampRow);
        server.Press();
        pixels.WaitFor(
            shapeX, shapeY, [&](uint32_t pixel) { return pixel != before && isGrey(pixel); },
            3000000);
        ProcessTimes timesBefore;
        bool known = AddProcessTimes(tintbar, &timesBefore) &&
                     AddProcessTimes(shapeshow.Pid(), &timesBefore);
        for (column += step; column <= rampLast - 2; column += step) {
            before = pixels.Pixel(shapeX, shapeY);
            pixels.Drain();
            bigtime_t start = system_time();
            server.MoveTo(panelGeometry.x + column, panelGeometry.y + rampRow);
            bigtime_t shown = pixels.WaitFor(
                shapeX, shapeY, [&](uint32_t pixel) { return pixel != before && isGrey(pixel); },
                3000000);
            if (shown < 0)
                continue;
            toDragShape.values.push_back(double(shown - start) / 1000.0);
            dragMoves++;
        }
        ProcessTimes timesAfter;
        known = known && AddProcessTimes(tintbar, &timesAfter) &&
                AddProcessTimes(shapeshow.Pid(), &timesAfter);
        server.Release();
        server.Sync();
        if (tintbar > 0 && dragMoves > 0 && known) {
            dragCpu = (timesAfter.cpu - timesBefore.cpu) / dragMoves;
            dragSwitches = (timesAfter.switches - timesBefore.switches) / dragMoves;
        }
    }

    Report("click to panel", toPanel, baselineStart, 25);
    Report("click to shape", toShape, baselineRepaint, 2);
    Report("drag to shape", toDragShape, baselineRepaint, 1);
    printf("%-16s %7.1f us of CPU per change, Tintbar and Shapeshow together (%d moves)\n",
           "  drag CPU", dragCpu, dragMoves);
    printf("%-16s %7.1f times a thread of theirs was scheduled, per change\n", "  drag wake-ups",
           dragSwitches);
    if (pixels.Late() > 0)
        printf("(%d repaints found without their damage report, up to 50 ms late)\n",
               pixels.Late());
    return 0;
}
