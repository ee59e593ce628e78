// What the platform itself changes in a message beyond the public calls.
#ifndef VELMOOR_APP_MESSAGE_PRIVATE_H
#define VELMOOR_APP_MESSAGE_PRIVATE_H

#include <Message.h>

namespace velmoor {

// Upper limits of the flat form; Unflatten refuses anything larger.
constexpr size_t kMaxFlatMessageSize = 16 * 1024 * 1024;
constexpr size_t kMaxFieldCount = 4096;
constexpr size_t kMaxItemCount = 1 << 20;
constexpr size_t kFlatHeaderSize = 36;
constexpr uint32 kFlatMagic = 'VMS1';

struct MessageAccess {
    static void SetDropped(BMessage& message, bool dropped, BPoint dropPoint = BPoint(),
                           BPoint dropOffset = BPoint())
    {
        message.fDropped = dropped;
        message.fDropPoint = dropPoint;
        message.fDropOffset = dropOffset;
    }
};

} // namespace velmoor

#endif // VELMOOR_APP_MESSAGE_PRIVATE_H
