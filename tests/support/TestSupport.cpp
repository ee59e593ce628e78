#include "TestSupport.h"

#include <chrono>

namespace velmoor::test {

bool WaitFor(const std::function<bool()>& condition, bigtime_t timeout, bigtime_t pollInterval)
{
    bigtime_t deadline = system_time() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (system_time() >= deadline)
            return false;
        snooze(pollInterval);
    }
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

} // namespace velmoor::test
