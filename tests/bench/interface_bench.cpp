// What drawing and screen copies cost on a real X server (a private Xvfb), beside the bare xcb
// requests that do the same work, measured in one run and interleaved:
//
//   redraw   Invalidate() of a 300 x 400 window full of rectangles, its Draw(), presenting the
//            update and waiting until the server has it, against a bare MIT-SHM put of an image
//            of the same size followed by the same wait;
//   capture  BScreen::GetBitmap() of the whole screen, against a bare xcb GetImage of the root.
//
// Prints medians and the ratio of each to its baseline.
//
//     interface_bench [ROUNDS]
#include <Bitmap.h>
#include <Message.h>
#include <OS.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include "DisplayHarness.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace {

constexpr uint32 kMsgMeasure = 'MEAS';
constexpr int32 kWidth = 300;
constexpr int32 kHeight = 400;
// The frame sizes below rely on BRect counting both edges, so a width of 300 is written as 0 to
// 299.
constexpr int32 kCell = 10; // 9 x 9 rectangles with a one-pixel gap: 30 x 40 of them

// Takes the values by copy, since sorting would otherwise reorder the caller's samples. With an
// even count it returns the upper of the two middle values: 200 samples give index 100, the 101st
// smallest. An empty list gives 0, which Report() then prints without dividing by it.
bigtime_t Median(std::vector<bigtime_t> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class GridView : public BView
{
public:
    GridView() : BView(BRect(0, 0, kWidth - 1, kHeight - 1), "grid", B_FOLLOW_ALL, B_WILL_DRAW)
    {
        SetViewColor(255, 255, 255);
    }

    void Draw(BRect) override
    {
        // Changes the red part at each draw, so two successive pictures differ and every measured
        // redraw carries new pixels.
        fFrame++;
        for (int32 y = 0; y < kHeight / kCell; y++) {
            for (int32 x = 0; x < kWidth / kCell; x++) {
                // The casts wrap around past 255, which is harmless here: the last column's red
                // starts at 29 * 8 = 232 plus the frame number, and the last cell's blue, (29 +
                // 39) * 4 = 272, becomes 16.
                SetHighColor(uint8(x * 8 + fFrame), uint8(y * 6), uint8((x + y) * 4));
                // Both edges belong to the rectangle: column 1 runs from 10 to 18, nine pixels,
                // and leaves pixel 19 as the gap.
                FillRect(BRect(x * kCell, y * kCell, x * kCell + kCell - 2, y * kCell + kCell - 2));
            }
        }
    }

private:
    int32 fFrame = 0;
};

// Measures, in its own thread, an Invalidate() through to the server having the picture.
class BenchWindow : public BWindow
{
public:
    BenchWindow()
        : BWindow(BRect(10, 10, 10 + kWidth - 1, 10 + kHeight - 1), "interface bench",
                  B_TITLED_WINDOW, B_NOT_RESIZABLE)
    {
        // The window owns the view once it is added; fView is only a borrowed pointer for
        // Invalidate().
        fView = new GridView;
        AddChild(fView);
    }

    // Runs in the window's own thread with the window locked, as the view calls need. Invalidate()
    // only marks the area, UpdateIfNeeded() draws it now instead of at a later message, and Sync()
    // waits for the server; without the last two the clock would stop too early. The time is taken
    // before the mutex, so waiting for Measure() to let go of it does not count.
    void MessageReceived(BMessage* message) override
    {
        if (message->what != kMsgMeasure)
            return BWindow::MessageReceived(message);
        bigtime_t start = system_time();
        fView->Invalidate();
        UpdateIfNeeded();
        Sync();
        bigtime_t elapsed = system_time() - start;
        std::lock_guard<std::mutex> lock(fMutex);
        fResult = elapsed;
        fCondition.notify_all();
    }

    // To be called from a thread other than the window's, which has to be free to handle the
    // message while this one waits.
    bigtime_t Measure()
    {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            // Must happen before the post, or the wait below could take the previous round's
            // result for the new one. Any value from 0 up is a real time, so -1 can stand for "not
            // yet".
            fResult = -1;
        }
        PostMessage(kMsgMeasure);
        std::unique_lock<std::mutex> lock(fMutex);
        // The condition is tested before sleeping, so a result that came in before this line is
        // not missed.
        fCondition.wait(lock, [this] { return fResult >= 0; });
        return fResult;
    }

private:
    GridView* fView;
    std::mutex fMutex;
    std::condition_variable fCondition;
    bigtime_t fResult = -1;
};

// The same image presented with nothing but xcb.
class BarePresenter
{
public:
    explicit BarePresenter(xcb_connection_t* connection, xcb_window_t root)
        : fConnection(connection)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        fWindow = xcb_generate_id(connection);
        // With no background the server does not paint the window by itself, so the put is what
        // fills it.
        uint32 values[] = {XCB_BACK_PIXMAP_NONE};
        xcb_create_window(connection, screen->root_depth, fWindow, root, 400, 10, kWidth, kHeight,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXMAP,
                          values);
        fGC = xcb_generate_id(connection);
        xcb_create_gc(connection, fGC, fWindow, 0, nullptr);
        xcb_map_window(connection, fWindow);
        fId = shmget(IPC_PRIVATE, size_t(kWidth) * kHeight * 4, IPC_CREAT | 0600);
        fAddress = static_cast<uint8*>(shmat(fId, nullptr, 0));
        std::memset(fAddress, 0x80, size_t(kWidth) * kHeight * 4);
        fSegment = xcb_generate_id(connection);
        // Waits until the server has attached the segment. Only then may it be marked for removal
        // below; after that it lives until both sides have detached, and does not outlast them if
        // the program dies.
        std::free(xcb_request_check(connection,
                                    xcb_shm_attach_checked(connection, fSegment, uint32(fId), 0)));
        shmctl(fId, IPC_RMID, nullptr);
        // An answered request means that the server has handled those sent before it, so the setup
        // is not charged to the first Measure().
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    // Uses the connection, which this class does not own, so the presenter has to go before the
    // server object; main() declares it later and so destroys it first.
    ~BarePresenter()
    {
        xcb_shm_detach(fConnection, fSegment);
        shmdt(fAddress);
        xcb_destroy_window(fConnection, fWindow);
        xcb_flush(fConnection);
    }

    bigtime_t Measure()
    {
        bigtime_t start = system_time();
        // The depth is fixed at 24 while the window takes the root's depth, so the two have to
        // agree for the put to be accepted.
        xcb_shm_put_image(fConnection, fWindow, fGC, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0,
                          24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, fSegment, 0);
        // The put itself has no reply. This small round trip comes back after the put was handled,
        // as the server works through a connection's requests in order.
        std::free(
            xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr));
        return system_time() - start;
    }

private:
    xcb_connection_t* fConnection;
    xcb_window_t fWindow;
    xcb_gcontext_t fGC;
    int fId;
    uint8* fAddress;
    xcb_shm_seg_t fSegment;
};

// Times the request and the arrival of the pixels over the connection; freeing the reply comes
// after the clock has stopped.
bigtime_t BareCapture(xcb_connection_t* connection, xcb_window_t root, int32 width, int32 height)
{
    bigtime_t start = system_time();
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0,
                                          uint16(width), uint16(height), ~0u),
                            nullptr);
    bigtime_t elapsed = system_time() - start;
    std::free(reply);
    return elapsed;
}

void Report(const char* name, const std::vector<bigtime_t>& ours,
            const std::vector<bigtime_t>& bare, const char* baseline)
{
    bigtime_t a = Median(ours);
    bigtime_t b = Median(bare);
    std::printf("%-8s median %8lld us   %-30s median %8lld us   ratio %.2f\n", name,
                static_cast<long long>(a), baseline, static_cast<long long>(b),
                b > 0 ? double(a) / double(b) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    // An argument that is no number counts as 0 and is raised to 3.
    int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 200;
    velmoor::test::DisplayServer::Options options;
    options.width = 1920;
    options.height = 1080;
    velmoor::test::DisplayServer server(options);
    if (!server.IsRunning()) {
        std::fprintf(stderr, "interface_bench: %s\n", server.Error().c_str());
        return 1;
    }
    // The platform connects on first use, to this server.
    setenv("DISPLAY", server.Display().c_str(), 1);

    // On the heap because Quit() at the end deletes it.
    auto* window = new BenchWindow;
    window->Show();
    if (server.WaitForWindow("interface bench") == 0) {
        std::fprintf(stderr, "interface_bench: the window did not appear\n");
        return 1;
    }
    BarePresenter bare(server.Connection(), server.Root());

    std::vector<bigtime_t> redraw, put;
    // Ten unrecorded pairs let first-time costs settle before the samples count.
    for (int i = 0; i < 10; i++) {
        window->Measure();
        bare.Measure();
    }
    for (int i = 0; i < rounds; i++) {
        redraw.push_back(window->Measure());
        put.push_back(bare.Measure());
    }

    std::vector<bigtime_t> capture, getImage;
    BScreen screen;
    // A tenth of the rounds, at least 3. The loop runs two more and drops the first two: 200
    // rounds give 22 captures, of which 20 are kept.
    int captures = std::max(3, rounds / 10);
    for (int i = 0; i < captures + 2; i++) {
        BBitmap* bitmap = nullptr;
        bigtime_t start = system_time();
        status_t status = screen.GetBitmap(&bitmap, false);
        bigtime_t elapsed = system_time() - start;
        // GetBitmap() hands over a new bitmap, which is deleted outside the timed part; after a
        // failure the pointer may still be null, which delete accepts.
        delete bitmap;
        bigtime_t baseline =
            BareCapture(server.Connection(), server.Root(), options.width, options.height);
        if (status != B_OK) {
            std::fprintf(stderr, "interface_bench: GetBitmap failed\n");
            return 1;
        }
        if (i >= 2) {
            capture.push_back(elapsed);
            getImage.push_back(baseline);
        }
    }

    std::printf("interface_bench: %d rounds on a %dx%d Xvfb\n", rounds, options.width,
                options.height);
    Report("redraw", redraw, put, "bare SHM put of 300x400");
    Report("capture", capture, getImage, "bare GetImage of the screen");

    // Quit() requires the lock and deletes the window, so the pointer must not be used afterwards.
    window->Lock();
    window->Quit();
    return 0;
}
