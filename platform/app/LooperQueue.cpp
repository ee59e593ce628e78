/*
 * Holds one looper's messages and its recursive lock, and lets the looper's thread wait for posts
 * and socket data together. Pop() sleeps on a condition while there are no connections and in
 * epoll once Adopt() has added one; fWaitingInEpoll tells a poster which of the two to wake.
 * fMutex guards the state but is released while connections are read, since reading queues
 * messages here. The end comes in steps: RequestQuit() stops Pop(), MarkGone() makes the lock
 * fail, and MarkFinished() frees those waiting for the looper's deletion.
 */
#include "app/LooperQueue.h"

#include "app/InboundConnection.h"

#include <algorithm>
#include <chrono>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace velmoor {

namespace {

// Messages taken in a row from a queue that never empties before the connections are looked at
// again, so that a looper busy with posts of its own process still takes what others send.
constexpr int kPopsBetweenReads = 16;
constexpr int kEventsPerWait = 16;

} // namespace

Envelope MakeEnvelope(int32 looperToken, int32 handlerToken, std::unique_ptr<BMessage> message)
{
    Envelope envelope;
    envelope.message = std::move(message);
    // For looper token 7, handler token -1 gives kPreferred, 7 gives kLooper and 9 gives kHandler
    // with token 9.
    if (handlerToken < 0) {
        envelope.target = Target::kPreferred;
    } else if (handlerToken == looperToken) {
        envelope.target = Target::kLooper;
    } else {
        envelope.target = Target::kHandler;
        envelope.handlerToken = handlerToken;
    }
    return envelope;
}

LooperQueue::LooperQueue() = default;

LooperQueue::~LooperQueue() = default;

void LooperQueue::Push(Envelope envelope, QueueEnd end)
{
    bool inEpoll;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (end == QueueEnd::kFront)
            fEnvelopes.push_front(std::move(envelope));
        else
            fEnvelopes.push_back(std::move(envelope));
        // Read under the same mutex as the insertion: if the flag is false, the loop is not asleep
        // in epoll and finds the envelope before it would wait there.
        inEpoll = fWaitingInEpoll;
    }
    _Signal(inEpoll);
}

void LooperQueue::PushOwn(Envelope envelope)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fEnvelopes.push_back(std::move(envelope));
}

void LooperQueue::_Signal(bool inEpoll)
{
    if (inEpoll) {
        uint64 one = 1;
        // The eventfd's count only grows; a full count (never reached) still wakes.
        [[maybe_unused]] ssize_t written = write(fWakeup.Get(), &one, sizeof(one));
    } else {
        fQueueCondition.notify_one();
    }
}

bool LooperQueue::Pop(Envelope* envelope)
{
    std::unique_lock<std::mutex> lock(fMutex);
    for (;;) {
        // Checked before the queue, so messages still waiting when a quit is requested are not
        // handled.
        if (fQuit)
            return false;
        if (!fEnvelopes.empty()) {
            // With connections, 15 messages are taken directly; then ++fPopsSinceRead reaches 16,
            // the connections are polled with timeout 0 and the count restarts. Without
            // connections the count does not move.
            if (fConnections.empty() || ++fPopsSinceRead < kPopsBetweenReads) {
                *envelope = std::move(fEnvelopes.front());
                fEnvelopes.pop_front();
                return true;
            }
            _WaitForConnections(lock, 0);
            continue;
        }
        if (fConnections.empty())
            fQueueCondition.wait(lock);
        else
            _WaitForConnections(lock, -1);
    }
}

void LooperQueue::_WaitForConnections(std::unique_lock<std::mutex>& lock, int timeout)
{
    fPopsSinceRead = 0;
    // Only a wait needs a post to signal the eventfd; a look without waiting finds it queued.
    fWaitingInEpoll = timeout != 0;
    // Read() takes fMutex through PushOwn(), so it must be free here. The connection pointers stay
    // valid meanwhile, because Adopt() only adds and removal is left to this thread.
    lock.unlock();
    epoll_event events[kEventsPerWait];
    // A post made between the unlock and a real wait has already signalled the eventfd, so the
    // wait returns at once. A count of -1, as after an interrupting signal, handles no events and
    // Pop() tries again.
    int count = epoll_wait(fEpoll.Get(), events, kEventsPerWait, timeout);
    InboundConnection* ended[kEventsPerWait];
    int endedCount = 0;
    for (int i = 0; i < count; i++) {
        auto* connection = static_cast<InboundConnection*>(events[i].data.ptr);
        // The null pointer marks the eventfd; reading it resets its count, or epoll would go on
        // reporting it.
        if (connection == nullptr) {
            uint64 signals;
            [[maybe_unused]] ssize_t read = ::read(fWakeup.Get(), &signals, sizeof(signals));
        } else if (!connection->Read(this, fToken)) {
            ended[endedCount++] = connection;
        }
    }
    lock.lock();
    fWaitingInEpoll = false;
    for (int i = 0; i < endedCount; i++) {
        epoll_ctl(fEpoll.Get(), EPOLL_CTL_DEL, ended[i]->Socket(), nullptr);
        auto it = std::find_if(fConnections.begin(), fConnections.end(),
                               [&](const auto& held) { return held.get() == ended[i]; });
        if (it != fConnections.end())
            fConnections.erase(it);
    }
}

void LooperQueue::StartReading(int32 looperToken)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fToken = looperToken;
    fReading = true;
}

std::vector<std::unique_ptr<InboundConnection>> LooperQueue::StopReading()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fReading = false;
    for (const auto& connection : fConnections)
        epoll_ctl(fEpoll.Get(), EPOLL_CTL_DEL, connection->Socket(), nullptr);
    return std::move(fConnections);
}

bool LooperQueue::IsReading() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fReading && !fQuit;
}

bool LooperQueue::Adopt(std::unique_ptr<InboundConnection>& connection)
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (!fReading || fQuit || fGone)
            return false;
        if (!fEpoll.IsValid()) {
            FileDescriptor epoll(epoll_create1(EPOLL_CLOEXEC));
            FileDescriptor wakeup(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.ptr = nullptr;
            // Both descriptors stay local until the setup is complete, so after a failure the next
            // Adopt() starts afresh.
            if (!epoll.IsValid() || !wakeup.IsValid() ||
                epoll_ctl(epoll.Get(), EPOLL_CTL_ADD, wakeup.Get(), &event) != 0)
                return false;
            fEpoll = std::move(epoll);
            fWakeup = std::move(wakeup);
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.ptr = connection.get();
        // From here the loop may already read the connection, before push_back() has run; but
        // removing it needs fMutex, so by then it is in the list.
        if (epoll_ctl(fEpoll.Get(), EPOLL_CTL_ADD, connection->Socket(), &event) != 0)
            return false;
        fConnections.push_back(std::move(connection));
    }
    // A loop waiting on the condition goes on to wait in epoll; one already there sees the
    // connection in its set.
    fQueueCondition.notify_one();
    return true;
}

void LooperQueue::RequestQuit()
{
    bool inEpoll;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fQuit = true;
        inEpoll = fWaitingInEpoll;
    }
    if (inEpoll)
        _Signal(inEpoll);
    fQueueCondition.notify_all();
}

bool LooperQueue::QuitRequested() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fQuit;
}

size_t LooperQueue::Count() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fEnvelopes.size();
}

bool LooperQueue::Lock(bigtime_t timeout)
{
    thread_id self = find_thread(nullptr);
    std::unique_lock<std::mutex> lock(fMutex);
    if (fGone)
        return false;
    // The owner just goes one level deeper: after two Lock() calls the count is 2, the first
    // Unlock() leaves 1 and the second frees the lock.
    if (fOwner == self) {
        fLockCount++;
        return true;
    }
    auto available = [this] { return fGone || fOwner == -1; };
    if (timeout == B_INFINITE_TIMEOUT) {
        fLockCondition.wait(lock, available);
    } else if (!fLockCondition.wait_for(lock, std::chrono::microseconds(timeout), available)) {
        return false;
    }
    // MarkGone() also clears fOwner and wakes the waiters, so a free lock alone does not mean it
    // may be taken.
    if (fGone)
        return false;
    fOwner = self;
    fLockCount = 1;
    return true;
}

void LooperQueue::Unlock()
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // After MarkGone() there is no owner, so an Unlock() still due from an earlier Lock() is
        // ignored.
        if (fOwner != find_thread(nullptr) || fLockCount == 0)
            return;
        if (--fLockCount > 0)
            return;
        fOwner = -1;
    }
    fLockCondition.notify_one();
}

thread_id LooperQueue::Owner() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fOwner;
}

int32 LooperQueue::LockCount() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fLockCount;
}

int32 LooperQueue::UnlockAll()
{
    int32 levels = 0;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (fOwner != find_thread(nullptr))
            return 0;
        levels = fLockCount;
        fLockCount = 0;
        fOwner = -1;
    }
    fLockCondition.notify_one();
    return levels;
}

void LooperQueue::MarkGone()
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fGone = true;
        fOwner = -1;
        fLockCount = 0;
        fEnvelopes.clear();
    }
    fLockCondition.notify_all();
}

bool LooperQueue::IsGone() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fGone;
}

// Comes after MarkGone(): that runs inside the looper's destructor, this once the delete has
// returned, so WaitFinished() covers the whole destruction.
void LooperQueue::MarkFinished()
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fFinished = true;
    }
    fFinishedCondition.notify_all();
}

void LooperQueue::WaitFinished()
{
    std::unique_lock<std::mutex> lock(fMutex);
    fFinishedCondition.wait(lock, [this] { return fFinished; });
}

} // namespace velmoor
