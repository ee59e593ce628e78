// BLooper: a message queue and the thread that empties it.
//
// A looper runs every message it receives in its own thread, one at a time, holding its own
// lock while it does. Other threads Lock() it before touching it. The constructor leaves the
// looper locked by the thread that built it; Run() starts the thread and releases that lock.
// Messages posted before Run() wait in the queue.
//
// Quit() from the looper's own thread ends the loop after the current message and deletes the
// looper there; from another thread (which must hold the lock) it asks the loop to end, waits
// for it, and the looper is deleted. A looper that never ran is deleted at once.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <AppDefs.h>
#include <Handler.h>
#include <OS.h>

#include <atomic>
#include <memory>
#include <vector>

class BMessage;

namespace velmoor {
class LooperQueue;
struct LooperAccess;
} // namespace velmoor

class VELMOOR_EXPORT BLooper : public BHandler
{
public:
    explicit BLooper(const char* name = nullptr, int32 priority = 10, int32 capacity = 200);
    ~BLooper() override;

    // Posting: the looper queues a copy and the caller keeps the message. Without a handler the
    // looper itself handles it; with a handler of this looper, that handler; with an explicit
    // null handler, the preferred handler (or the looper when none is set).
    status_t PostMessage(uint32 command);
    status_t PostMessage(BMessage* message);
    status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
    status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    void MessageReceived(BMessage* message) override;
    // The message being handled, owned by the looper; null between messages.
    BMessage* CurrentMessage() const;
    // Takes the current message over; the caller deletes it.
    BMessage* DetachCurrentMessage();

    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;
    int32 IndexOf(BHandler* handler) const;
    BHandler* PreferredHandler() const;
    void SetPreferredHandler(BHandler* handler);

    virtual thread_id Run();
    virtual void Quit();
    virtual bool QuitRequested();

    bool Lock();
    void Unlock();
    status_t LockWithTimeout(bigtime_t timeout);
    bool IsLocked() const;
    thread_id LockingThread() const;
    int32 CountLocks() const;
    thread_id Thread() const;
    bool IsRunning() const;

    // The looper whose thread is the calling thread, or null.
    static BLooper* LooperForThread(thread_id thread);

protected:
    // For the application: runs the loop in the calling thread until Quit().
    void _RunInCallingThread();
    // Puts a message first in the queue (the launch message goes before anything sent early).
    status_t _PostFirst(BMessage* message);
    // Asks the loop to end after the current message, without deleting the looper.
    void _RequestLoopEnd();
    // Called in the looper thread when the loop has ended, before the looper is deleted.
    virtual void _LoopEnded();

private:
    friend struct velmoor::LooperAccess;
    friend class BHandler;

    void _Loop();
    static void _ThreadEntry(BLooper* looper);

    std::shared_ptr<velmoor::LooperQueue> fQueue;
    std::vector<BHandler*> fHandlers;
    BHandler* fPreferred = nullptr;
    BMessage* fCurrentMessage = nullptr;
    // Written once as the loop starts; read from any thread (Thread(), a window asking the
    // application).
    std::atomic<thread_id> fThread{-1};
    bool fRunCalled = false;
    bool fOwnThread = false;
};

#endif // _LOOPER_H
