// The screen sampler of the real Tintbar on a private 1920 x 1080 X server showing another
// program's test pattern, each figure beside a baseline measured in the same run:
//
//   copy     BScreen::GetBitmap of the whole screen, against a bare MIT-SHM GetImage of the
//            root window into a segment made beforehand (interleaved, in this process)
//   cover    from the release on the eyedropper until the covering window is painted in full
//            (watched from outside through DAMAGE), against a bare xcb client that takes the
//            same MIT-SHM copy, maps an override-redirect window over the screen and puts the
//            copy into it
//   move     from a pointer motion (XTest) until the new magnifier's square has reached the
//            screen (DAMAGE on the covering window), against a bare xcb window that puts a
//            97 x 97 square at the pointer on every motion
//   stream   1,000 motions one millisecond apart: from the last one until the magnifier at the
//            last position has reached the screen, against the same bare window
//
//     sampler_bench [ROUNDS]
#include <Bitmap.h>
#include <OS.h>
#include <Screen.h>

#include "DisplayHarness.h"
#include "PaintWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <vector>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using velmoor::bench::PaintTimes;
using velmoor::bench::PaintWatch;
using velmoor::test::DisplayServer;
using velmoor::test::TestProgram;

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;
constexpr int32 kReach = 48;
constexpr bigtime_t kTimeout = 5000000;

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Row(const char* name, const std::vector<double>& ours, const char* baselineName,
         const std::vector<double>& baseline, const char* unit = "ms")
{
    double a = Median(ours), b = Median(baseline);
    std::printf("%-8s %9.3f %s   %-30s %9.3f %s   ratio %.2f   (%zu and %zu runs)\n", name, a, unit,
                baselineName, b, unit, b > 0 ? a / b : 0.0, ours.size(), baseline.size());
}

// A shared-memory segment attached to the server, for the bare baselines.
struct Segment
{
    xcb_shm_seg_t id = 0;
    uint8* address = nullptr;

    bool Create(xcb_connection_t* c, size_t size)
    {
        int shm = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (shm < 0)
            return false;
        address = static_cast<uint8*>(shmat(shm, nullptr, 0));
        id = xcb_generate_id(c);
        xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, id, shm, 0));
        shmctl(shm, IPC_RMID, nullptr);
        if (error != nullptr) {
            std::free(error);
            return false;
        }
        std::memset(address, 0, size); // the pages are ours before anything is timed
        return true;
    }
};

bool ShmGetRoot(xcb_connection_t* c, xcb_window_t root, const Segment& segment)
{
    xcb_shm_get_image_reply_t* reply =
        xcb_shm_get_image_reply(c,
                                xcb_shm_get_image(c, root, 0, 0, kWidth, kHeight, ~0u,
                                                  XCB_IMAGE_FORMAT_Z_PIXMAP, segment.id, 0),
                                nullptr);
    bool ok = reply != nullptr;
    std::free(reply);
    return ok;
}

// Damage reports of one window, read from a connection of the bench's own.
class DamageWatch
{
public:
    DamageWatch(xcb_connection_t* c, xcb_window_t window) : fConnection(c)
    {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
        fEvent = extension->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        fDamage = xcb_generate_id(c);
        xcb_damage_create(c, fDamage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(c);
    }
    ~DamageWatch()
    {
        xcb_damage_destroy(fConnection, fDamage);
        xcb_flush(fConnection);
    }

    void Drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection))
            std::free(event);
    }

    // Waits for the report of a rectangle that holds the whole square of a magnifier centred on
    // (x, y) (the window presents what a move drew as one rectangle). The time it arrived, or
    // -1. Callers move so that no earlier report holds that square.
    bigtime_t WaitForSquare(int32 x, int32 y, bigtime_t timeout = kTimeout)
    {
        int32 left = x - kReach, right = x + kReach, top = y - kReach, bottom = y + kReach;
        bigtime_t deadline = system_time() + timeout;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection)) {
                bool hit = false;
                if ((event->response_type & 0x7f) == fEvent) {
                    auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    const xcb_rectangle_t& r = notify->area;
                    hit = r.x <= left && r.x + r.width - 1 >= right && r.y <= top &&
                          r.y + r.height - 1 >= bottom;
                }
                std::free(event);
                if (hit)
                    return system_time();
            }
            bigtime_t now = system_time();
            if (now >= deadline)
                return -1;
            pollfd fd = {xcb_get_file_descriptor(fConnection), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<bigtime_t>(deadline - now, 100000) / 1000 + 1));
        }
    }

private:
    xcb_connection_t* fConnection;
    xcb_damage_damage_t fDamage = 0;
    uint8 fEvent = 0;
};

void FakeMotion(xcb_connection_t* c, xcb_window_t root, int32 x, int32 y)
{
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16(x), int16(y), 0);
    xcb_flush(c);
}

void SpinUntil(bigtime_t when)
{
    while (system_time() < when) {
    }
}

// The bare baseline of the magnifier: an override-redirect window over the screen that puts a
// 97 x 97 square from shared memory at the pointer on every motion, on its own connection and
// thread.
class BareMagnifier
{
public:
    explicit BareMagnifier(const std::string& display)
    {
        fConnection = xcb_connect(display.c_str(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
        fWindow = xcb_generate_id(fConnection);
        uint32 values[] = {screen->black_pixel, 1,
                           XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, fWindow, screen->root, 0, 0, kWidth,
                          kHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        fGC = xcb_generate_id(fConnection);
        xcb_create_gc(fConnection, fGC, fWindow, 0, nullptr);
        fSegment.Create(fConnection, 97 * 97 * 4);
        std::memset(fSegment.address, 0x80, 97 * 97 * 4);
        xcb_map_window(fConnection, fWindow);
        xcb_flush(fConnection);
        fThread = std::thread([this] { _Run(); });
    }
    ~BareMagnifier()
    {
        xcb_destroy_window(fConnection, fWindow);
        xcb_flush(fConnection);
        fThread.join();
        xcb_disconnect(fConnection);
    }
    xcb_window_t Window() const { return fWindow; }

private:
    void _Run()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(fConnection)) {
            uint8 type = event->response_type & 0x7f;
            if (type == XCB_MOTION_NOTIFY) {
                auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
                xcb_shm_put_image(fConnection, fWindow, fGC, 97, 97, 0, 0, 97, 97,
                                  int16(motion->event_x - kReach), int16(motion->event_y - kReach),
                                  24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, fSegment.id, 0);
                xcb_flush(fConnection);
            }
            std::free(event);
            if (type == XCB_DESTROY_NOTIFY || type == 0)
                break;
        }
    }

    xcb_connection_t* fConnection = nullptr;
    xcb_window_t fWindow = 0;
    xcb_gcontext_t fGC = 0;
    Segment fSegment;
    std::thread fThread;
};

// The bare baseline of the covering window: copy the screen, map a window over it, put the
// copy in at its first exposure.
bigtime_t BareCover(xcb_connection_t* c, xcb_window_t root, const Segment& segment,
                    const std::string& display, bigtime_t* painted)
{
    PaintWatch watch(display.c_str());
    bigtime_t start = system_time();
    ShmGetRoot(c, root, segment);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t window = xcb_generate_id(c);
    uint32 values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const char title[] = "bare cover";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof(title) - 1, title);
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        bool exposed = (event->response_type & 0x7f) == XCB_EXPOSE;
        std::free(event);
        if (exposed)
            break;
    }
    xcb_shm_put_image(c, window, gc, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment.id, 0);
    xcb_flush(c);
    PaintTimes times = watch.WaitForPaint("bare cover", kTimeout);
    *painted = times.painted;
    xcb_free_gc(c, gc);
    xcb_destroy_window(c, window);
    // Gone before the next click is sent on another connection.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return start;
}

// The override-redirect window that covers the whole screen, other than the one given.
xcb_window_t FindCover(xcb_connection_t* c, xcb_window_t root, xcb_window_t except = 0)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree == nullptr)
        return 0;
    xcb_window_t found = 0;
    xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && found == 0; i--) {
        if (children[i] == except)
            continue;
        auto* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        if (attributes && geometry && attributes->override_redirect &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->width == kWidth &&
            geometry->height == kHeight)
            found = children[i];
        std::free(attributes);
        std::free(geometry);
    }
    std::free(tree);
    return found;
}

// Moves between two points; the time from each motion to the square's arrival, in ms.
std::vector<double> MoveLatencies(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                                  int moves)
{
    DamageWatch damage(c, window);
    std::vector<double> latencies;
    for (int i = 0; i < moves; i++) {
        int32 x = 700 + (i % 2) * 150, y = 500 + (i % 2) * 90;
        damage.Drain();
        bigtime_t start = system_time();
        FakeMotion(c, root, x, y);
        bigtime_t arrived = damage.WaitForSquare(x, y);
        if (arrived > 0)
            latencies.push_back((arrived - start) / 1000.0);
        snooze(2000);
    }
    return latencies;
}

// 1,000 motions 1 ms apart along a line; the time from the last until its square arrived.
double StreamLag(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
    DamageWatch damage(c, window);
    FakeMotion(c, root, 300, 400);
    damage.WaitForSquare(300, 400);
    damage.Drain();
    bigtime_t next = system_time();
    int32 x = 300;
    for (int i = 0; i < 1000; i++) {
        next += 1000;
        SpinUntil(next);
        x = 300 + i;
        FakeMotion(c, root, x, 400);
    }
    bigtime_t last = system_time();
    bigtime_t arrived = damage.WaitForSquare(x, 400);
    return arrived > 0 ? (arrived - last) / 1000.0 : -1;
}

// Where the eyedropper is: the icon's pixels at the left of the panel's bottom row, below the
// palette.
bool FindEyeDropper(DisplayServer& server, const velmoor::test::WindowGeometry& panel, int32* x,
                    int32* y)
{
    constexpr int32 kSide = 32;
    int32 left0 = panel.x + 2, top0 = panel.y + panel.height - kSide - 2;
    velmoor::test::Image image = server.Capture(left0, top0, kSide, kSide);
    uint32 ground = image.At(0, kSide - 1) & 0xffffff;
    int32 left = kSide, right = -1, top = kSide, bottom = -1;
    for (int32 row = 0; row < image.height; row++) {
        for (int32 column = 0; column < image.width; column++) {
            if ((image.At(column, row) & 0xffffff) == ground)
                continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (right < 0 || right - left > 20 || bottom - top > 20)
        return false;
    *x = left0 + (left + right) / 2;
    *y = top0 + (top + bottom) / 2;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    DisplayServer server(DisplayServer::Options{.width = kWidth, .height = kHeight});
    if (!server.IsRunning()) {
        std::fprintf(stderr, "sampler_bench: %s\n", server.Error().c_str());
        return 1;
    }
    const std::string display = server.Display();
    setenv("DISPLAY", display.c_str(), 1);
    TestProgram pattern(
        server, {SCREEN_PATTERN_PATH, "0", "0", std::to_string(kWidth), std::to_string(kHeight)});
    if (!pattern.WaitForLine("ready")) {
        std::fprintf(stderr, "sampler_bench: no pattern\n");
        return 1;
    }
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Segment segment;
    if (!segment.Create(c, size_t(kWidth) * kHeight * 4)) {
        std::fprintf(stderr, "sampler_bench: no MIT-SHM\n");
        return 1;
    }

    // The screen copy.
    std::vector<double> copies, bare;
    bigtime_t firstStart = system_time();
    BBitmap* first = nullptr;
    BScreen().GetBitmap(&first, false);
    double firstCopy = (system_time() - firstStart) / 1000.0;
    delete first;
    for (int i = 0; i < 3 * rounds; i++) {
        bigtime_t start = system_time();
        ShmGetRoot(c, root, segment);
        bare.push_back((system_time() - start) / 1000.0);
        start = system_time();
        BBitmap* bitmap = nullptr;
        if (BScreen().GetBitmap(&bitmap, false) != B_OK) {
            std::fprintf(stderr, "sampler_bench: GetBitmap failed\n");
            return 1;
        }
        copies.push_back((system_time() - start) / 1000.0);
        delete bitmap;
    }
    std::printf("sampler_bench: %d x %d, %d rounds\n", kWidth, kHeight, rounds);
    Row("copy", copies, "bare MIT-SHM GetImage", bare);
    std::printf("         (the first copy of the process, its shared memory new: %.3f ms)\n",
                firstCopy);

    // The real picker.
    TestProgram client(server,
                       {PICKER_CLIENT_PATH, TINTBAR_PATH, "application/x-vnd.Velmoor-Tintbar"});
    if (!client.WaitForLine("ready", nullptr, 10000000)) {
        std::fprintf(stderr, "sampler_bench: the client did not start\n");
        return 1;
    }
    client.Send("launch bench point=100,100 color=10,20,30,255");
    xcb_window_t panel = server.WaitForWindow("Select \"bench\" color", 10000000);
    if (panel == 0 || !server.WaitForGeometry(panel, [](const velmoor::test::WindowGeometry& g) {
            return g.viewable;
        })) {
        std::fprintf(stderr, "sampler_bench: no panel\n");
        return 1;
    }
    int32 dropperX = 0, dropperY = 0;
    if (!FindEyeDropper(server, server.Geometry(panel), &dropperX, &dropperY)) {
        std::fprintf(stderr, "sampler_bench: no eyedropper\n");
        return 1;
    }
    auto panelBack = [&] {
        return server.WaitForGeometry(
            panel, [](const velmoor::test::WindowGeometry& g) { return g.viewable; });
    };

    std::vector<double> covers, bareCovers;
    for (int i = 0; i < rounds; i++) {
        bigtime_t painted = -1;
        bigtime_t start = BareCover(c, root, segment, display, &painted);
        if (painted > 0)
            bareCovers.push_back((painted - start) / 1000.0);

        server.MoveTo(dropperX, dropperY);
        server.Press(1);
        PaintWatch watch(display.c_str());
        start = system_time();
        server.Release(1);
        PaintTimes times = watch.WaitForScreenCoverPaint(kTimeout);
        if (times.painted > 0)
            covers.push_back((times.painted - start) / 1000.0);
        // A magnifier drawn for a motion after the map means the keyboard is held too.
        if (xcb_window_t cover = FindCover(c, root)) {
            DamageWatch damage(c, cover);
            FakeMotion(c, root, 800, 500);
            damage.WaitForSquare(800, 500);
        }
        server.TypeKey("Escape");
        if (!panelBack()) {
            std::fprintf(stderr, "sampler_bench: the panel did not come back\n");
            return 1;
        }
    }
    Row("cover", covers, "bare copy, map and put", bareCovers);
    if (!covers.empty())
        std::printf("         (the first pick of the picker process: %.3f ms)\n", covers[0]);

    // The magnifier.
    std::vector<double> moves, bareMoves, lags, bareLags;
    for (int i = 0; i < 3; i++) {
        server.MoveTo(dropperX, dropperY);
        server.Press(1);
        PaintWatch watch(display.c_str());
        server.Release(1);
        watch.WaitForScreenCoverPaint(kTimeout);
        xcb_window_t cover = FindCover(c, root);
        if (cover == 0) {
            std::fprintf(stderr, "sampler_bench: no covering window\n");
            return 1;
        }
        std::vector<double> some = MoveLatencies(c, root, cover, 20 * rounds / 3 + 1);
        moves.insert(moves.end(), some.begin(), some.end());
        lags.push_back(StreamLag(c, root, cover));
        server.TypeKey("Escape");
        if (!panelBack())
            return 1;

        BareMagnifier magnifier(display);
        server.Sync();
        some = MoveLatencies(c, root, magnifier.Window(), 20 * rounds / 3 + 1);
        bareMoves.insert(bareMoves.end(), some.begin(), some.end());
        bareLags.push_back(StreamLag(c, root, magnifier.Window()));
    }
    Row("move", moves, "bare put at each motion", bareMoves);
    Row("stream", lags, "bare put at each motion", bareLags);
    std::printf("         (stream: after 1,000 motions 1 ms apart, until the last one shows)\n");

    client.Send("send bench clse");
    client.Send("quit");
    client.WaitForExit(nullptr, 2000000);
    xcb_disconnect(c);
    return 0;
}
