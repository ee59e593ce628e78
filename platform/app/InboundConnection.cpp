#include "app/InboundConnection.h"

#include "app/LocalDelivery.h"
#include "app/LooperQueue.h"
#include "app/MessagePrivate.h"
#include "app/MessengerPrivate.h"

#include <cerrno>
#include <sys/socket.h>

namespace velmoor {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// Frames parsed before they are queued together.
constexpr size_t kFramesPerDelivery = 32;
// Reads of one connection in a row before the others get their turn.
constexpr int kReadsPerTurn = 8;

} // namespace

bool InboundConnection::Read(LooperQueue* own, int32 ownToken)
{
    const uint64 incarnation = ProcessIncarnation();
    Frame frames[kFramesPerDelivery];
    for (int turn = 0; turn < kReadsPerTurn; turn++) {
        size_t available;
        char* space = fReader.Reserve(kReadChunk, &available);
        ssize_t received = recv(fSocket.Get(), space, available, MSG_DONTWAIT);
        if (received == 0)
            return false;
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        fReader.Commit(static_cast<size_t>(received));
        // Under a stream of messages, frames are queued a few at a time and back to back: a
        // looper woken by the first finds the others waiting instead of being woken for each.
        FrameReader::Result result;
        do {
            size_t count = 0;
            while (count < kFramesPerDelivery &&
                   (result = fReader.Next(&frames[count])) == FrameReader::Result::kFrame)
                count++;
            for (size_t i = 0; i < count; i++) {
                Frame& frame = frames[i];
                // A frame for an earlier process with this id is not ours to deliver.
                if (frame.incarnation == incarnation) {
                    fLooperToken = frame.looperToken;
                    MessageAccess::SetSender(*frame.message, fPeer);
                    if (own != nullptr && frame.looperToken == ownToken) {
                        own->PushOwn(MakeEnvelope(frame.looperToken, frame.handlerToken,
                                                  std::move(frame.message)));
                    } else {
                        DeliverLocal(frame.looperToken, frame.handlerToken,
                                     std::move(frame.message));
                    }
                }
                frame.message.reset();
            }
        } while (result == FrameReader::Result::kFrame);
        if (result == FrameReader::Result::kMalformed)
            return false;
        if (static_cast<size_t>(received) < available)
            return true;
    }
    return true;
}

} // namespace velmoor
