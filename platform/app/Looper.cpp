/*
 * Runs a looper: posts become envelopes in its LooperQueue, and the loop pops each one, takes the
 * looper's lock, picks the handler and dispatches. Senders that know only a token go through the
 * registry, while posts on a BLooper use its queue directly. The constructor takes the lock for
 * the creating thread, which holds back dispatch until it is released. Run() starts a thread that
 * deletes the looper after the loop; _RunInCallingThread() loops in place and leaves the object
 * alone. The queue outlives the looper, so methods that may race with deletion copy its pointer
 * first.
 */
#include <Looper.h>

#include <Message.h>

#include "app/InboundConnection.h"
#include "app/LocalDelivery.h"
#include "app/LooperQueue.h"
#include "app/MessagePrivate.h"
#include "app/Registry.h"
#include "app/Transport.h"

#include <algorithm>
#include <future>
#include <map>
#include <thread>
#include <unistd.h>

using velmoor::Envelope;
using velmoor::LooperQueue;
using velmoor::QueueEnd;
using velmoor::Registry;
using velmoor::Target;

namespace {

// The innermost loop running on this thread; _Loop() saves and restores it, so loops can nest.
thread_local BLooper* tCurrentLooper = nullptr;

// Threads of windows may still end while the process exits and destroys its statics, so the
// table is never destroyed.
std::mutex sThreadsMutex;
std::map<thread_id, BLooper*>& sLooperThreads = *new std::map<thread_id, BLooper*>;

void SetThreadLooper(thread_id thread, BLooper* looper)
{
    std::lock_guard<std::mutex> lock(sThreadsMutex);
    if (looper != nullptr)
        sLooperThreads[thread] = looper;
    else
        sLooperThreads.erase(thread);
}

// Queues a copy of the message, sent by this process. The queue is held by a copy of its
// pointer: the looper may be handling this message and be gone before the push has woken it.
status_t PushCopy(std::shared_ptr<LooperQueue> queue, const BMessage& message, Envelope envelope,
                  QueueEnd end = QueueEnd::kBack)
{
    envelope.message = std::make_unique<BMessage>(message);
    velmoor::MessageAccess::SetSender(*envelope.message, getpid());
    queue->Push(std::move(envelope), end);
    return B_OK;
}

} // namespace

namespace velmoor {

struct LooperAccess
{
    static std::shared_ptr<LooperQueue> Queue(BLooper* looper) { return looper->fQueue; }
};

size_t CountQueuedMessages(BLooper* looper)
{
    return looper != nullptr ? LooperAccess::Queue(looper)->Count() : 0;
}

status_t DeliverLocal(int32 looperToken, int32 handlerToken, std::unique_ptr<BMessage> message)
{
    Registry& registry = Registry::Default();
    std::lock_guard<std::mutex> lock(registry.Mutex());
    BLooper* looper = registry.LooperLocked(looperToken);
    if (looper == nullptr)
        return B_BAD_PORT_ID;
    // The looper pointer is good only under the registry's mutex, so the push happens inside it.
    // Push() takes the queue's own mutex in turn; taking the two in the reverse order elsewhere
    // could deadlock.
    LooperAccess::Queue(looper)->Push(MakeEnvelope(looperToken, handlerToken, std::move(message)));
    return B_OK;
}

std::shared_ptr<LooperQueue> LocalLooperQueue(int32 looperToken)
{
    Registry& registry = Registry::Default();
    std::lock_guard<std::mutex> lock(registry.Mutex());
    BLooper* looper = registry.LooperLocked(looperToken);
    return looper != nullptr ? LooperAccess::Queue(looper) : nullptr;
}

bool IsLocalLooperAlive(int32 looperToken)
{
    Registry& registry = Registry::Default();
    std::lock_guard<std::mutex> lock(registry.Mutex());
    return registry.LooperLocked(looperToken) != nullptr;
}

} // namespace velmoor

BLooper::BLooper(const char* name, int32, int32)
    : BHandler(name), fQueue(std::make_shared<LooperQueue>())
{
    Registry::Default().SetKind(fToken, velmoor::HandlerKind::kLooper);
    fLooper = this;
    // The looper is its own first handler: a new one has CountHandlers() 1 and is found at
    // HandlerAt(0).
    fHandlers.push_back(this);
    fQueue->Lock();
}

BLooper::~BLooper()
{
    // No new deliveries from here on: senders find the looper through the registry.
    Registry::Default().SetKind(fToken, velmoor::HandlerKind::kHandler);
    // Handlers are detached, not deleted; otherwise they would keep pointers to a destroyed
    // looper, and LockLooper() would follow one.
    for (BHandler* handler : fHandlers) {
        if (handler != this) {
            handler->fLooper = nullptr;
            handler->fNextHandler = nullptr;
        }
    }
    fHandlers.clear();
    fLooper = nullptr;
    delete fCurrentMessage;
    fCurrentMessage = nullptr;
    if (fThread >= 0)
        SetThreadLooper(fThread, nullptr);
    // From here Lock() fails, for threads already waiting too, and a lock held by the deleting
    // thread is dropped.
    fQueue->MarkGone();
}

status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    Envelope envelope;
    envelope.target = Target::kLooper;
    return PushCopy(fQueue, *message, std::move(envelope));
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
    BMessage message(command);
    return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler*)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    Envelope envelope;
    if (handler == nullptr) {
        // The choice is left to dispatch time: the preferred handler of that moment, or the looper
        // if there is none.
        envelope.target = Target::kPreferred;
    } else if (handler->Looper() != this) {
        return B_MISMATCHED_VALUES;
    } else if (handler == this) {
        envelope.target = Target::kLooper;
    } else {
        envelope.target = Target::kHandler;
        // The envelope carries the token, not the pointer, so a handler deleted before its turn is
        // simply not found.
        envelope.handlerToken = handler->fToken;
    }
    return PushCopy(fQueue, *message, std::move(envelope));
}

// Goes ahead of all queued messages, so A and then B, both still waiting, are handled as B, A.
status_t BLooper::_PostFirst(BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    Envelope envelope;
    envelope.target = Target::kLooper;
    return PushCopy(fQueue, *message, std::move(envelope), QueueEnd::kFront);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler == nullptr || message == nullptr)
        return;
    // Only the looper itself treats this as a request to quit; another handler gets it as an
    // ordinary message. When QuitRequested() returns false, the message is used up and the loop
    // goes on.
    if (message->what == B_QUIT_REQUESTED && handler == this) {
        if (QuitRequested())
            Quit();
        // Quit() deletes a looper that was never run, so nothing of it may be used after the call.
        return;
    }
    handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
    BHandler::MessageReceived(message);
}

BMessage* BLooper::CurrentMessage() const
{
    return fCurrentMessage;
}

// The caller now owns the message; _Loop() later deletes a null pointer, which does nothing.
BMessage* BLooper::DetachCurrentMessage()
{
    BMessage* message = fCurrentMessage;
    fCurrentMessage = nullptr;
    return message;
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler->fLooper != nullptr)
        return;
    handler->fLooper = this;
    // A next handler set beforehand is kept; RemoveHandler() likewise clears the link only if it
    // leads here.
    if (handler->fNextHandler == nullptr)
        handler->fNextHandler = this;
    fHandlers.push_back(handler);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this || handler->fLooper != this)
        return false;
    fHandlers.erase(std::remove(fHandlers.begin(), fHandlers.end(), handler), fHandlers.end());
    handler->fLooper = nullptr;
    if (handler->fNextHandler == this)
        handler->fNextHandler = nullptr;
    if (fPreferred == handler)
        fPreferred = nullptr;
    return true;
}

int32 BLooper::CountHandlers() const
{
    return static_cast<int32>(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
    if (index < 0 || index >= CountHandlers())
        return nullptr;
    return fHandlers[static_cast<size_t>(index)];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
    auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
    return it == fHandlers.end() ? -1 : static_cast<int32>(it - fHandlers.begin());
}

BHandler* BLooper::PreferredHandler() const
{
    return fPreferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
    fPreferred = (handler != nullptr && handler->Looper() == this) ? handler : nullptr;
}

thread_id BLooper::Run()
{
    if (fRunCalled)
        return B_ERROR;
    fRunCalled = true;
    fOwnThread = true;
    std::promise<thread_id> started;
    std::future<thread_id> startedFuture = started.get_future();
    std::thread([this, &started] {
        started.set_value(find_thread(nullptr));
        _ThreadEntry(this);
    }).detach();
    // Waits until the new thread has reported its id. While the caller holds the constructor's
    // lock, that thread can neither dispatch nor delete the looper, so fThread is set first.
    thread_id thread = startedFuture.get();
    fThread = thread;
    // The lock the constructor took for the creating thread. Once it is released the looper
    // may quit and be deleted at any moment: nothing of it is touched after.
    std::shared_ptr<LooperQueue> queue = fQueue;
    if (queue->Owner() == find_thread(nullptr))
        queue->Unlock();
    return thread;
}

void BLooper::_ThreadEntry(BLooper* looper)
{
    std::shared_ptr<LooperQueue> queue = looper->fQueue;
    SetThreadLooper(find_thread(nullptr), looper);
    looper->_Loop();
    // Deleted in its own thread, holding its own lock, as every hook ran.
    queue->Lock();
    looper->_LoopEnded();
    delete looper;
    queue->MarkFinished();
}

void BLooper::_RunInCallingThread()
{
    fThread = find_thread(nullptr);
    SetThreadLooper(fThread, this);
    // The loop takes one level for each message, so a level left over here would keep other
    // threads out between messages.
    if (fQueue->Owner() == fThread)
        fQueue->UnlockAll();
    _Loop();
    SetThreadLooper(fThread, nullptr);
}

void BLooper::_Loop()
{
    std::shared_ptr<LooperQueue> queue = fQueue;
    BLooper* previous = tCurrentLooper;
    tCurrentLooper = this;
    queue->StartReading(fToken);
    Envelope envelope;
    while (queue->Pop(&envelope)) {
        if (!queue->Lock())
            break;
        BHandler* handler = nullptr;
        switch (envelope.target) {
        case Target::kLooper:
            handler = this;
            break;
        case Target::kPreferred:
            handler = fPreferred != nullptr ? fPreferred : this;
            break;
        case Target::kHandler: {
            // Looked up when handled, not when posted: if the token is gone or its handler now
            // belongs to another looper, handler stays null and the message is dropped. The
            // registry's mutex is released before dispatch, so hooks do not run under it.
            Registry& registry = Registry::Default();
            std::lock_guard<std::mutex> lock(registry.Mutex());
            BHandler* found = registry.HandlerLocked(envelope.handlerToken);
            if (found != nullptr && found->fLooper == this)
                handler = found;
            break;
        }
        }
        BMessage* previousMessage = fCurrentMessage;
        fCurrentMessage = envelope.message.release();
        if (handler != nullptr)
            DispatchMessage(fCurrentMessage, handler);
        delete fCurrentMessage;
        fCurrentMessage = previousMessage;
        queue->Unlock();
    }
    // What other processes send after the loop ends is read, and dropped, by the transport.
    velmoor::ReturnConnections(queue->StopReading());
    tCurrentLooper = previous;
}

void BLooper::_LoopEnded() {}

void BLooper::_RequestLoopEnd()
{
    fQueue->RequestQuit();
}

// Has three outcomes. A looper never run is deleted at once. From the looper's thread, or when the
// loop has no thread of its own, this only asks the loop to end, which it does once the current
// message is done. Otherwise the caller waits until the looper's thread has deleted the looper.
void BLooper::Quit()
{
    if (!fRunCalled) {
        delete this;
        return;
    }
    thread_id self = find_thread(nullptr);
    std::shared_ptr<LooperQueue> queue = fQueue;
    queue->RequestQuit();
    if (self == fThread || !fOwnThread)
        return;
    // The looper's thread needs the lock to finish its message and to delete the looper; waiting
    // with even one level held would deadlock.
    queue->UnlockAll();
    queue->WaitFinished();
}

bool BLooper::QuitRequested()
{
    return true;
}

bool BLooper::Lock()
{
    // The queue outlives the looper: a thread waiting here while it is deleted wakes up and
    // fails.
    std::shared_ptr<LooperQueue> queue = fQueue;
    return queue->Lock();
}

void BLooper::Unlock()
{
    // The looper may be deleted as soon as the lock is free, before the waiter is woken.
    std::shared_ptr<LooperQueue> queue = fQueue;
    queue->Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    std::shared_ptr<LooperQueue> queue = fQueue;
    if (queue->Lock(timeout))
        return B_OK;
    return queue->IsGone() ? B_BAD_VALUE : B_TIMED_OUT;
}

bool BLooper::IsLocked() const
{
    return fQueue->Owner() == find_thread(nullptr);
}

thread_id BLooper::LockingThread() const
{
    return fQueue->Owner();
}

int32 BLooper::CountLocks() const
{
    return fQueue->LockCount();
}

thread_id BLooper::Thread() const
{
    return fThread;
}

// Turns false as soon as a quit is requested, although the loop may still be handling a message.
bool BLooper::IsRunning() const
{
    return fRunCalled && !fQueue->QuitRequested();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
    // The calling thread's own answer needs no mutex; the shared table is searched only for other
    // threads.
    if (thread == find_thread(nullptr))
        return tCurrentLooper;
    std::lock_guard<std::mutex> lock(sThreadsMutex);
    auto it = sLooperThreads.find(thread);
    return it == sLooperThreads.end() ? nullptr : it->second;
}
