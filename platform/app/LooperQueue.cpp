#include "app/LooperQueue.h"

#include <chrono>

namespace velmoor {

void LooperQueue::Push(Envelope envelope, bool first)
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (first)
            fEnvelopes.push_front(std::move(envelope));
        else
            fEnvelopes.push_back(std::move(envelope));
    }
    fQueueCondition.notify_one();
}

bool LooperQueue::Pop(Envelope* envelope)
{
    std::unique_lock<std::mutex> lock(fMutex);
    fQueueCondition.wait(lock, [this] { return fQuit || !fEnvelopes.empty(); });
    if (fQuit)
        return false;
    *envelope = std::move(fEnvelopes.front());
    fEnvelopes.pop_front();
    return true;
}

void LooperQueue::RequestQuit()
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fQuit = true;
    }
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
