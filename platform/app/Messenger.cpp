/*
 * Names a handler or looper by four values instead of pointers: a team, a random number drawn per
 * process, a looper token and a handler token. SetTo fills them in from live objects. Later calls
 * first ask whether the target is local, then resolve the tokens through the registry and the
 * looper's queue, or go through the transport to another process. Since a messenger holds no
 * pointer, it may outlive what it names, and each use has to look the target up again.
 */
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "app/HandlerAccess.h"
#include "app/LocalDelivery.h"
#include "app/LooperQueue.h"
#include "app/MessagePrivate.h"
#include "app/MessengerPrivate.h"
#include "app/Registry.h"
#include "app/Transport.h"

#include <sys/random.h>
#include <tuple>
#include <unistd.h>

uint64 velmoor::ProcessIncarnation()
{
    static const uint64 incarnation = [] {
        uint64 value = 0;
        // A failed or short read replaces the value with the clock mixed with the process id in
        // the upper 32 bits, so a number is found even without the random source. A zero from
        // either path is drawn again, hence callers never get zero.
        while (value == 0) {
            if (getrandom(&value, sizeof(value), 0) != static_cast<ssize_t>(sizeof(value))) {
                value = static_cast<uint64>(system_time()) ^ (static_cast<uint64>(getpid()) << 32);
            }
        }
        return value;
    }();
    return incarnation;
}

BMessenger::BMessenger() = default;

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
    status_t status = SetTo(handler, looper);
    if (result != nullptr)
        *result = status;
}

BMessenger::~BMessenger() = default;

status_t BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
    *this = BMessenger();
    // The messenger was reset first, so each error return below leaves it in its default state
    // rather than naming its former target. A handler decides its looper itself; a looper passed
    // along with it only has to agree.
    if (handler != nullptr) {
        const BLooper* owner = handler->Looper();
        if (owner == nullptr)
            return B_BAD_HANDLER;
        if (looper != nullptr && looper != owner)
            return B_MISMATCHED_VALUES;
        looper = owner;
    } else if (looper == nullptr) {
        return B_BAD_VALUE;
    }
    fTeam = current_team();
    fIncarnation = velmoor::ProcessIncarnation();
    fLooperToken = velmoor::HandlerAccess::Token(looper);
    // -1 stands for the looper itself with no particular handler; Target() then fills in the
    // looper and returns null.
    fHandlerToken = handler != nullptr ? velmoor::HandlerAccess::Token(handler) : -1;
    return B_OK;
}

bool BMessenger::IsTargetLocal() const
{
    return fTeam == current_team() && fIncarnation == velmoor::ProcessIncarnation();
}

// Asks about the looper alone: a messenger whose handler has gone still counts as valid while the
// looper lives.
bool BMessenger::IsValid() const
{
    if (fTeam < 0 || fLooperToken < 0)
        return false;
    if (IsTargetLocal())
        return velmoor::IsLocalLooperAlive(fLooperToken);
    return velmoor::IsRemoteAlive(fTeam, fIncarnation, fLooperToken);
}

BHandler* BMessenger::Target(BLooper** looper) const
{
    if (looper != nullptr)
        *looper = nullptr;
    if (!IsTargetLocal())
        return nullptr;
    velmoor::Registry& registry = velmoor::Registry::Default();
    // Held across both look-ups and the Looper() call, because a handler needs this mutex to
    // remove its token before it goes.
    std::lock_guard<std::mutex> lock(registry.Mutex());
    BLooper* found = registry.LooperLocked(fLooperToken);
    if (found == nullptr)
        return nullptr;
    if (looper != nullptr)
        *looper = found;
    if (fHandlerToken < 0)
        return nullptr;
    BHandler* handler = registry.HandlerLocked(fHandlerToken);
    // A handler since moved to another looper gives null, though the caller's looper has already
    // been filled in.
    return (handler != nullptr && handler->Looper() == found) ? handler : nullptr;
}

bool BMessenger::LockTarget() const
{
    if (!IsTargetLocal())
        return false;
    // Locked through its queue: a looper deleted after the look-up makes the lock fail, and
    // one that holds the lock cannot be deleted.
    std::shared_ptr<velmoor::LooperQueue> queue = velmoor::LocalLooperQueue(fLooperToken);
    return queue != nullptr && queue->Lock();
}

team_id BMessenger::Team() const
{
    return fTeam;
}

// The message can live on the stack: the overload below copies it for a local looper, and the
// transport encodes it into a frame before returning.
status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
    BMessage message(command);
    return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler*, bigtime_t) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    if (fTeam < 0 || fLooperToken < 0)
        return B_BAD_PORT_ID;
    if (IsTargetLocal()) {
        // Delivery takes ownership, so the looper gets its own copy; the sender is set on that
        // copy and the caller's message stays as it was.
        auto copy = std::make_unique<BMessage>(*message);
        velmoor::MessageAccess::SetSender(*copy, getpid());
        return velmoor::DeliverLocal(fLooperToken, fHandlerToken, std::move(copy));
    }
    return velmoor::SendRemote(*this, *message);
}

bool BMessenger::operator==(const BMessenger& other) const
{
    return fTeam == other.fTeam && fIncarnation == other.fIncarnation &&
           fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}

// Compares the same fields as ==, in order, so neither of two messengers sorts first exactly when
// they are equal. Within one looper, handler token -1 sorts before 7.
bool BMessenger::operator<(const BMessenger& other) const
{
    return std::tie(fTeam, fIncarnation, fLooperToken, fHandlerToken) <
           std::tie(other.fTeam, other.fIncarnation, other.fLooperToken, other.fHandlerToken);
}
