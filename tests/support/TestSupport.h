// Small helpers shared by the tests: waiting on a condition with a deadline instead of
// sleeping, a round trip through a looper's queue where a test means "nothing more comes", a
// looper that records what it receives, and pixels and colors compared.
#ifndef VELMOOR_TEST_SUPPORT_H
#define VELMOOR_TEST_SUPPORT_H

#include <GraphicsDefs.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class BBitmap;

namespace velmoor::test {

// Polls the condition until it holds or the timeout passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, bigtime_t timeout = 5000000,
             bigtime_t pollInterval = 1000);

// Waits until the looper has handled every message queued at it before the call: a marker
// posted behind them comes back. The looper must be running and not locked by the caller. What
// the looper sends on while handling them is queued at its targets by then, so a barrier on
// those next makes "nothing more arrives" a fact instead of a guess.
bool WaitUntilHandled(BLooper* looper, bigtime_t timeout = 5000000);

// Reads a pixel of a B_RGB32 or B_RGBA32 bitmap.
rgb_color PixelAt(const BBitmap& bitmap, int32 x, int32 y);
// Red, green and blue alike, whatever the alpha.
bool SameRgb(rgb_color a, rgb_color b);
// All four channels alike.
bool SameColor(rgb_color a, rgb_color b);

// A looper that keeps a copy of every message it is given, in order.
class RecordingLooper : public BLooper
{
public:
    explicit RecordingLooper(const char* name = "recorder");

    void MessageReceived(BMessage* message) override;

    // Waits until at least count messages have arrived; false on timeout.
    bool WaitForCount(size_t count, bigtime_t timeout = 5000000);
    std::vector<BMessage> Messages();
    size_t Count();

private:
    std::mutex fMutex;
    std::condition_variable fCondition;
    std::vector<BMessage> fMessages;
};

// An Xcursor file of one cursor in several nominal sizes: for each {size, color}, one square
// image of that one color with the hot spot in its middle.
std::vector<uint8> XcursorFile(const std::vector<std::pair<uint32, uint32>>& sizes);

} // namespace velmoor::test

#endif // VELMOOR_TEST_SUPPORT_H
