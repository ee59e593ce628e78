// BMessenger: a copyable address of a handler in a looper of any process.
//
// SendMessage queues a copy at the target and returns; there are no replies. A send to a target
// that has gone (its looper deleted, its process ended) fails at once with B_BAD_PORT_ID, and a
// new process that happens to reuse a dead one's id is never reached by an old messenger.
#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

namespace velmoor {
struct MessengerAccess;
}

class VELMOOR_EXPORT BMessenger
{
public:
    BMessenger();
    // Addresses the handler in its looper, or, with only a looper, the looper's preferred
    // handler. result gets B_BAD_HANDLER for a handler that belongs to no looper, and
    // B_MISMATCHED_VALUES for a handler of another looper.
    BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
               status_t* result = nullptr);
    BMessenger(const BMessenger& other) = default;
    BMessenger& operator=(const BMessenger& other) = default;
    ~BMessenger();

    status_t SetTo(const BHandler* handler, const BLooper* looper = nullptr);

    bool IsValid() const;
    bool IsTargetLocal() const;
    // For a local target: the handler (null for the preferred handler) and its looper.
    BHandler* Target(BLooper** looper) const;
    bool LockTarget() const;
    team_id Team() const;

    status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
    status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
                         bigtime_t timeout = B_INFINITE_TIMEOUT) const;

    bool operator==(const BMessenger& other) const;
    bool operator!=(const BMessenger& other) const { return !(*this == other); }
    bool operator<(const BMessenger& other) const;

private:
    friend struct velmoor::MessengerAccess;

    team_id fTeam = -1;
    uint64 fIncarnation = 0;
    int32 fLooperToken = -1;
    int32 fHandlerToken = -1; // -1: the looper's preferred handler
};

#endif // _MESSENGER_H
