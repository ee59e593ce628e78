// The queue and the lock of one looper. Shared-owned, so that a thread still waiting on it
// when the looper goes sees that it has gone instead of touching freed memory.
//
// While its loop runs, the looper's thread also reads the connections from other processes
// that bring its messages (Adopt): it waits for a message in epoll, on an eventfd that a post
// from this process signals and on those connections, so a message from another process wakes
// only the thread that handles it. A looper without such connections waits on a condition.
#ifndef VELMOOR_APP_LOOPER_QUEUE_H
#define VELMOOR_APP_LOOPER_QUEUE_H

#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include "app/FileDescriptor.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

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

// The envelope of a message sent to a handler token of the looper looperToken (-1: the
// preferred handler).
Envelope MakeEnvelope(int32 looperToken, int32 handlerToken, std::unique_ptr<BMessage> message);

class InboundConnection;

// Where a message joins the queue: behind the others, or before them all.
enum class QueueEnd
{
    kBack,
    kFront
};

class LooperQueue
{
public:
    LooperQueue();
    ~LooperQueue();

    // Queue
    void Push(Envelope envelope, QueueEnd end = QueueEnd::kBack);
    // Queues a message that the loop's own thread read: nobody needs waking.
    void PushOwn(Envelope envelope);
    // Waits for the next message; false once the loop should end. Only the loop's thread
    // calls it.
    bool Pop(Envelope* envelope);

    // Connections from other processes. The loop's thread says when it starts and ends
    // reading; in between Adopt hands it a connection whose frames are for this looper (false
    // when the loop does not run, and the caller keeps it), and at the end it gives back
    // what it holds.
    void StartReading(int32 looperToken);
    std::vector<std::unique_ptr<InboundConnection>> StopReading();
    bool IsReading() const;
    bool Adopt(std::unique_ptr<InboundConnection>& connection);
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
    void _Signal(bool inEpoll);
    // With fMutex held by lock: waits in epoll (for at most timeout ms) and reads what came.
    void _WaitForConnections(std::unique_lock<std::mutex>& lock, int timeout);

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

    // Reading connections: only the loop's thread reads them and removes any; Adopt adds.
    bool fReading = false;
    int32 fToken = -1;
    bool fWaitingInEpoll = false; // a post then signals fWakeup instead of the condition
    int fPopsSinceRead = 0;       // messages taken while the connections were not looked at
    FileDescriptor fEpoll;
    FileDescriptor fWakeup; // an eventfd
    std::vector<std::unique_ptr<InboundConnection>> fConnections;
};

// How many messages wait in the looper's queue.
size_t CountQueuedMessages(BLooper* looper);

} // namespace velmoor

#endif // VELMOOR_APP_LOOPER_QUEUE_H
