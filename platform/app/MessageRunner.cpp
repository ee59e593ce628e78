/*
 * Sends a message to a target again and again at an interval, from one background thread shared by
 * all runners. A BMessageRunner holds just a token; target, message, interval and remaining count
 * live in the Timer's table under fMutex. Each change to the table signals fChanged, which makes
 * the thread look again for the entry due next, and the end of a send signals fIdle, on which a
 * removal waits. StartSending makes an entry without an owner, which the thread erases after its
 * last send.
 */
#include <MessageRunner.h>

#include <Message.h>
#include <OS.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The one timer thread of the process. Runners are entries in its table; a send happens
// outside the table's lock, and a runner being deleted waits for a send in progress, so that
// nothing is sent after the destructor returns.
class Timer
{
public:
    static Timer& Default()
    {
        // Never destroyed: its thread may still be waiting when the process exits.
        static Timer* timer = new Timer;
        return *timer;
    }

    // Target and message are copied into the entry, so the caller may change or delete its message
    // afterwards. The first send comes one interval from now, not at once.
    int32 Add(const BMessenger& target, const BMessage& message, bigtime_t interval, int32 count,
              bool detached)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (!fStarted) {
            // Started with the first entry, so a process without runners has no such thread. It
            // blocks on fMutex until this method lets go, and so finds the new entry on its first
            // look.
            std::thread([this] { _Loop(); }).detach();
            fStarted = true;
        }
        int32 token = fNextToken++;
        Entry& entry = fEntries[token];
        entry.target = target;
        entry.message = message;
        entry.interval = interval;
        entry.count = count;
        entry.next = system_time() + interval;
        entry.detached = detached;
        fChanged.notify_all();
        return token;
    }

    void Remove(int32 token)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        // Waits until the thread isn't sending for this token. The wait releases fMutex, which the
        // thread needs to finish. A token no longer in the table passes too, and the erase then
        // does nothing.
        fIdle.wait(lock, [&] {
            auto it = fEntries.find(token);
            return it == fEntries.end() || !it->second.busy;
        });
        fEntries.erase(token);
        fChanged.notify_all();
    }

    // The wait begins anew from now, so a shorter interval takes effect without waiting for the
    // old due time.
    status_t SetInterval(int32 token, bigtime_t interval)
    {
        return _Change(token, [&](Entry& entry) {
            entry.interval = interval;
            entry.next = system_time() + interval;
        });
    }

    // A count of 0 pauses the runner but keeps its entry, so a later count can start it again. If
    // its due time has passed by then, the next send comes at once.
    status_t SetCount(int32 token, int32 count)
    {
        return _Change(token, [&](Entry& entry) { entry.count = count; });
    }

    status_t GetInfo(int32 token, bigtime_t* interval, int32* count)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        auto it = fEntries.find(token);
        if (it == fEntries.end())
            return B_BAD_VALUE;
        if (interval != nullptr)
            *interval = it->second.interval;
        if (count != nullptr)
            *count = it->second.count;
        return B_OK;
    }

private:
    struct Entry
    {
        BMessenger target;
        BMessage message;
        bigtime_t interval = 0;
        int32 count = 0; // sends left; negative: no end
        bigtime_t next = 0;
        bool busy = false;
        bool detached = false;
    };

    // Changes the entry of token under the lock and wakes the timer thread to look again.
    template <typename Change>
    status_t _Change(int32 token, Change change)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        auto it = fEntries.find(token);
        if (it == fEntries.end())
            return B_BAD_VALUE;
        // Runs with fMutex held, so the change must be short and must not call back into the
        // Timer.
        change(it->second);
        fChanged.notify_all();
        return B_OK;
    }

    void _Loop()
    {
        std::unique_lock<std::mutex> lock(fMutex);
        for (;;) {
            // Tokens start at 1, so -1 can stand for nothing due.
            int32 dueToken = -1;
            bigtime_t earliest = B_INFINITE_TIMEOUT;
            for (auto& [token, entry] : fEntries) {
                if (entry.count == 0 || entry.busy)
                    continue;
                // The strict comparison and the order of the map give a tie to the lower token,
                // the older entry.
                if (entry.next < earliest) {
                    earliest = entry.next;
                    dueToken = token;
                }
            }
            if (dueToken < 0) {
                // After either wait the table is searched afresh, since entries may have come,
                // gone or changed meanwhile. Early or spurious wakeups do no harm for the same
                // reason.
                fChanged.wait(lock);
                continue;
            }
            bigtime_t now = system_time();
            if (earliest > now) {
                fChanged.wait_for(lock, std::chrono::microseconds(earliest - now));
                continue;
            }
            Entry& entry = fEntries[dueToken];
            // Set before the lock is released, so that Remove waits for this send. The copies keep
            // the send from touching the entry while others may change it.
            entry.busy = true;
            BMessenger target = entry.target;
            BMessage message = entry.message;
            lock.unlock();
            status_t status = target.SendMessage(&message);
            lock.lock();
            auto it = fEntries.find(dueToken);
            if (it != fEntries.end()) {
                Entry& sent = it->second;
                sent.busy = false;
                // A negative count isn't lowered and so runs without end.
                if (sent.count > 0)
                    sent.count--;
                // A target that has gone will never take another message.
                if (status == B_BAD_PORT_ID)
                    sent.count = 0;
                // Counting from the due time keeps the pace steady, and the lower bound keeps
                // missed sends from piling up. With an interval of 100 and a due time of 1000, a
                // send done at 1010 is next due at 1100; one done at 1250 is due at 1250, and the
                // sends missed between are dropped.
                sent.next = std::max(sent.next + sent.interval, system_time());
                // An entry owned by a runner stays at count 0, so its GetInfo and SetCount still
                // work.
                if (sent.count == 0 && sent.detached)
                    fEntries.erase(it);
            }
            fIdle.notify_all();
        }
    }

    std::mutex fMutex;
    std::condition_variable fChanged;
    std::condition_variable fIdle;
    std::map<int32, Entry> fEntries;
    int32 fNextToken = 1;
    bool fStarted = false;
};

} // namespace

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count)
{
    // Bad arguments leave the runner without a token, which InitCheck reports and the other
    // methods answer with B_BAD_VALUE. A negative count is allowed and means no end.
    if (message == nullptr || interval <= 0 || count == 0)
        return;
    fToken = Timer::Default().Add(target, *message, interval, count, false);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
                               int32 count)
    : BMessageRunner(target, &message, interval, count)
{
}

// May block while a send for this runner is under way.
BMessageRunner::~BMessageRunner()
{
    if (fToken >= 0)
        Timer::Default().Remove(fToken);
}

status_t BMessageRunner::InitCheck() const
{
    return fToken >= 0 ? B_OK : B_BAD_VALUE;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
    if (fToken < 0 || interval <= 0)
        return B_BAD_VALUE;
    return Timer::Default().SetInterval(fToken, interval);
}

status_t BMessageRunner::SetCount(int32 count)
{
    if (fToken < 0)
        return B_BAD_VALUE;
    return Timer::Default().SetCount(fToken, count);
}

// The count is the number of sends left, not the one given at the start. Either pointer may be
// null.
status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
    if (fToken < 0)
        return B_BAD_VALUE;
    return Timer::Default().GetInfo(fToken, interval, count);
}

status_t BMessageRunner::StartSending(BMessenger target, const BMessage* message,
                                      bigtime_t interval, int32 count)
{
    // Unlike the constructor, this refuses a negative count: no token is handed back, so nobody
    // could stop an endless entry.
    if (message == nullptr || interval <= 0 || count <= 0)
        return B_BAD_VALUE;
    Timer::Default().Add(target, *message, interval, count, true);
    return B_OK;
}
