// How a message reaches a looper of this process, from a local send or from the transport.
// Loopers are named by their registry tokens; every call looks the looper up under the
// registry's lock, so none touches a looper that has gone.
#ifndef VELMOOR_APP_LOCAL_DELIVERY_H
#define VELMOOR_APP_LOCAL_DELIVERY_H

#include <Message.h>

#include <memory>

namespace velmoor {

class LooperQueue;

// Fails with B_BAD_PORT_ID when the looper has gone.
status_t DeliverLocal(int32 looperToken, int32 handlerToken, std::unique_ptr<BMessage> message);
bool IsLocalLooperAlive(int32 looperToken);
// The queue (and lock) of a looper of this process, or null when it has gone. Locking the
// queue fails once the looper is gone, so a thread never locks freed memory.
std::shared_ptr<LooperQueue> LocalLooperQueue(int32 looperToken);

} // namespace velmoor

#endif // VELMOOR_APP_LOCAL_DELIVERY_H
