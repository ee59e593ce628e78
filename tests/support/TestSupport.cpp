/*
 * Lets tests wait for work in other threads, check pixels and build cursor data in memory.
 * WaitUntilHandled posts a marker to a temporary handler and polls for it with WaitFor, while
 * RecordingLooper wakes its waiters through a condition variable. Its message list is shared
 * between the looper's thread and the test's, so it is touched only under fMutex.
 */
#include "TestSupport.h"

#include <Bitmap.h>
#include <Handler.h>

#include <atomic>
#include <chrono>

namespace velmoor::test {

bool WaitFor(const std::function<bool()>& condition, bigtime_t timeout, bigtime_t pollInterval)
{
    bigtime_t deadline = system_time() + timeout;
    for (;;) {
        // The condition is tested before the clock, so a timeout of 0 still tests it once, and a
        // last test follows the final snooze.
        if (condition())
            return true;
        if (system_time() >= deadline)
            return false;
        snooze(pollInterval);
    }
}

namespace {

constexpr uint32 kMsgBarrier = 'tBar';

class BarrierHandler : public BHandler
{
public:
    BarrierHandler() : BHandler("barrier") {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kMsgBarrier)
            fReached = true;
        else
            BHandler::MessageReceived(message);
    }
    // Written in the looper's thread and read by the waiting one, hence atomic.
    std::atomic<bool> fReached{false};
};

} // namespace

bool WaitUntilHandled(BLooper* looper, bigtime_t timeout)
{
    BarrierHandler handler;
    if (!looper->Lock())
        return false;
    looper->AddHandler(&handler);
    looper->Unlock();
    BMessage barrier(kMsgBarrier);
    bool reached = looper->PostMessage(&barrier, &handler) == B_OK &&
                   WaitFor([&] { return handler.fReached.load(); }, timeout);
    // The handler lives on this stack frame, so it has to leave the looper before the function
    // returns, on a timeout too.
    if (looper->Lock()) {
        looper->RemoveHandler(&handler);
        looper->Unlock();
    }
    return reached;
}

rgb_color PixelAt(const BBitmap& bitmap, int32 x, int32 y)
{
    // The bytes of a pixel lie in the order blue, green, red, alpha. Rows may be padded, so the
    // row offset comes from BytesPerRow.
    const uint8* p = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + 4 * x;
    return rgb_color{p[2], p[1], p[0], p[3]};
}

bool SameRgb(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool SameColor(rgb_color a, rgb_color b)
{
    return SameRgb(a, b) && a.alpha == b.alpha;
}

RecordingLooper::RecordingLooper(const char* name) : BLooper(name) {}

void RecordingLooper::MessageReceived(BMessage* message)
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fMessages.push_back(*message);
    }
    fCondition.notify_all();
}

bool RecordingLooper::WaitForCount(size_t count, bigtime_t timeout)
{
    std::unique_lock<std::mutex> lock(fMutex);
    return fCondition.wait_for(lock, std::chrono::microseconds(timeout),
                               [&] { return fMessages.size() >= count; });
}

std::vector<BMessage> RecordingLooper::Messages()
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fMessages;
}

size_t RecordingLooper::Count()
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fMessages.size();
}

std::vector<uint8> XcursorFile(const std::vector<std::pair<uint32, uint32>>& sizes)
{
    std::vector<uint32> words = {0x72756358, 16, 0x10000, uint32(sizes.size())};
    // Images start after the 16-byte header and 12 bytes for each table entry. For sizes 16 and 32
    // the first lies at 16 + 24 = 40 and the second at 40 + 36 + 1024 = 1100.
    uint32 position = 16 + 12 * uint32(sizes.size());
    for (auto [size, color] : sizes) {
        words.insert(words.end(), {0xfffd0002, size, position});
        position += 36 + size * size * 4;
    }
    // The images must follow in the order of the table, or the positions written there would be
    // wrong.
    for (auto [size, color] : sizes) {
        words.insert(words.end(), {36, 0xfffd0002, size, 1, size, size, size / 2, size / 2, 0});
        words.insert(words.end(), size_t(size) * size, color);
    }
    std::vector<uint8> bytes;
    for (uint32 word : words) {
        // Low byte first on any host: 0xfffd0002 becomes 02 00 fd ff.
        for (int i = 0; i < 4; i++)
            bytes.push_back(uint8(word >> (8 * i)));
    }
    return bytes;
}

} // namespace velmoor::test
