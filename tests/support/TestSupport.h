// Small helpers shared by the tests: waiting on a condition with a deadline instead of
// sleeping, and a looper that records what it receives.
#ifndef VELMOOR_TEST_SUPPORT_H
#define VELMOOR_TEST_SUPPORT_H

#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velmoor::test {

// Polls the condition until it holds or the timeout passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, bigtime_t timeout = 5000000,
             bigtime_t pollInterval = 1000);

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

} // namespace velmoor::test

#endif // VELMOOR_TEST_SUPPORT_H
