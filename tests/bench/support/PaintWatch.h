// Watches the X server from outside the programs under measurement: when a top-level window
// with a given title is mapped, and when every pixel of it has been drawn since. It listens to
// DAMAGE on the root window, so drawing that happens right after the map is never missed (the
// server orders the map notification before the damage that follows it).
#ifndef VELMOOR_BENCH_PAINT_WATCH_H
#define VELMOOR_BENCH_PAINT_WATCH_H

#include <OS.h>
#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace velmoor::bench {

struct PaintTimes
{
    bigtime_t mapped = -1;  // system_time() when the map notification arrived
    bigtime_t painted = -1; // system_time() when the last missing pixel was drawn
    int32 width = 0;
    int32 height = 0;
};

class PaintWatch
{
public:
    // Connects to the display (null: $DISPLAY) and starts watching at once.
    explicit PaintWatch(const char* display = nullptr);
    ~PaintWatch();

    bool IsValid() const;
    // Waits until a window whose title contains titlePart has been mapped and fully painted,
    // or the deadline passes (then painted stays -1). Windows mapped before this call count
    // when their map notification is still unread.
    PaintTimes WaitForPaint(const std::string& titlePart, bigtime_t timeout);
    // The same for the first window that no window manager handles and that covers the whole
    // screen, such as the screen sampler's.
    PaintTimes WaitForScreenCoverPaint(bigtime_t timeout);

private:
    PaintTimes
    _WaitForPaint(const std::function<bool(uint32 window, bool overrideRedirect)>& accept,
                  bigtime_t timeout);

    struct Impl;
    std::unique_ptr<Impl> fImpl;
};

// Peak resident memory of an ended child, from its rusage, in bytes.
int64 PeakResidentBytes(const ::rusage& usage);

} // namespace velmoor::bench

#endif // VELMOOR_BENCH_PAINT_WATCH_H
