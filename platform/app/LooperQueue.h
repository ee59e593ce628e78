// The queue and the lock of one looper. Shared-owned, so that a thread still waiting on it
// when the looper goes sees that it has gone instead of touching freed memory.
#ifndef VELMOOR_APP_LOOPER_QUEUE_H
#define VELMOOR_APP_LOOPER_QUEUE_H

#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace velmoor {

enum class Target
{
    kLooper,
    kHandler,
    kPreferred
};

struct Envelope
{
    std::unique_ptr<BMessage> message;
    Target target = Target::kLooper;
    int32 handlerToken = -1;
};

class LooperQueue
{
public:
    // Queue
    void Push(Envelope envelope, bool first = false);
    // Waits for the next message; false once the loop should end.
    bool Pop(Envelope* envelope);
    void RequestQuit();
    bool QuitRequested() const;
    size_t Count() const;

    // Lock (recursive, owned by a thread)
    bool Lock(bigtime_t timeout = B_INFINITE_TIMEOUT);
    void Unlock();
    thread_id Owner() const;
    int32 LockCount() const;
    // Releases every level held by the calling thread and returns how many there were.
    int32 UnlockAll();

    // Set when the looper has been destroyed; waiters on the lock give up.
    void MarkGone();
    bool IsGone() const;
    void MarkFinished();
    void WaitFinished();

private:
    mutable std::mutex fMutex;
    std::condition_variable fQueueCondition;
    std::condition_variable fLockCondition;
    std::condition_variable fFinishedCondition;
    std::deque<Envelope> fEnvelopes;
    bool fQuit = false;
    bool fGone = false;
    bool fFinished = false;
    thread_id fOwner = -1;
    int32 fLockCount = 0;
};

// How many messages wait in the looper's queue.
size_t CountQueuedMessages(BLooper* looper);

} // namespace velmoor

#endif // VELMOOR_APP_LOOPER_QUEUE_H
