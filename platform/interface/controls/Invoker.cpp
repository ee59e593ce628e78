/*
 * Pairs a message with the messenger it goes through and sends it on request. The stored message
 * belongs to the invoker, which deletes it on replacement and on destruction. The target and the
 * reply handler are only recorded until Invoke() uses them.
 */
#include <Invoker.h>

#include <Errors.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : fMessage(message)
{
    SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : fMessage(message), fMessenger(target) {}

BInvoker::~BInvoker()
{
    delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
    // Setting the same message again must not delete it, or fMessage would point at freed memory.
    if (message != fMessage) {
        delete fMessage;
        fMessage = message;
    }
    return B_OK;
}

uint32 BInvoker::Command() const
{
    return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    if (handler == nullptr && looper == nullptr) {
        fMessenger = BMessenger();
        return B_OK;
    }
    status_t result = B_OK;
    // The messenger is stored even when result is an error, so a failed call still replaces the
    // earlier target.
    BMessenger messenger(handler, looper, &result);
    fMessenger = messenger;
    return result;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
    fMessenger = messenger;
    return B_OK;
}

bool BInvoker::IsTargetLocal() const
{
    return fMessenger.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
    BLooper* targetLooper = nullptr;
    BHandler* handler = fMessenger.IsTargetLocal() ? fMessenger.Target(&targetLooper) : nullptr;
    if (looper != nullptr)
        *looper = targetLooper;
    return handler;
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
    fReplyTo = handler;
    return B_OK;
}

status_t BInvoker::Invoke(BMessage* message)
{
    // A message passed in replaces the stored one for this call only, and is not deleted here.
    BMessage* sent = message != nullptr ? message : fMessage;
    if (sent == nullptr)
        return B_BAD_VALUE;
    if (!fMessenger.IsValid())
        return B_BAD_PORT_ID;
    return fMessenger.SendMessage(sent, fReplyTo);
}
