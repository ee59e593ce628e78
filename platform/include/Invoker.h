// BInvoker: a model message and a target to send copies of it to.
//
// The invoker owns its model message. Invoke() sends a copy of the given message, or of the
// model message, to the target; the caller keeps what it passed. The target is kept as a
// messenger, so a target that has gone makes Invoke() fail instead of touching freed memory.
#ifndef _INVOKER_H
#define _INVOKER_H

#include <Messenger.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class VELMOOR_EXPORT BInvoker
{
public:
    BInvoker();
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    BInvoker(BMessage* message, BMessenger target);
    virtual ~BInvoker();

    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;

    // Takes the message over and deletes the one held before; null leaves none.
    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const { return fMessage; }
    // The model message's code, 0 without one.
    uint32 Command() const;

    // A handler in a looper, or a looper alone (its preferred handler). Both null clears the
    // target. B_BAD_HANDLER for a handler that belongs to no looper yet, B_MISMATCHED_VALUES
    // for a handler of another looper.
    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    virtual status_t SetTarget(BMessenger messenger);
    bool IsTargetLocal() const;
    BHandler* Target(BLooper** looper = nullptr) const;
    BMessenger Messenger() const { return fMessenger; }

    // Where replies to the sent messages go; null for the application.
    virtual status_t SetHandlerForReply(BHandler* handler);
    BHandler* HandlerForReply() const { return fReplyTo; }

    // Sends a copy of message, or of the model message when message is null. B_BAD_VALUE when
    // there is neither, B_BAD_PORT_ID when no target is set or it has gone.
    virtual status_t Invoke(BMessage* message = nullptr);

private:
    BMessage* fMessage = nullptr;
    BMessenger fMessenger;
    BHandler* fReplyTo = nullptr;
};

#endif // _INVOKER_H
