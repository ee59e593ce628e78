/*
 * Packs a message and its target into one contiguous buffer, and cuts a received byte stream back
 * into messages. Received bytes enter at the end of the reader's buffer, through Reserve and
 * Commit or through Append, and Next takes whole frames from its front. Both directions share the
 * same header offsets and size limit, so a change to one must be made in the other.
 */
#include "app/TransportFrame.h"

#include "app/MessagePrivate.h"

#include <cstring>

namespace velmoor {

namespace {

constexpr size_t kKeptBufferSize = 1024 * 1024;

// Copies through memcpy because a frame may start at an offset that is not aligned for T.
template <typename T>
T Load(const char* at)
{
    T value;
    memcpy(&value, at, sizeof(T));
    return value;
}

template <typename T>
void Store(char* at, T value)
{
    memcpy(at, &value, sizeof(T));
}

} // namespace

status_t EncodeFrame(uint64 incarnation, int32 looperToken, int32 handlerToken,
                     const BMessage& message, std::vector<char>* frame)
{
    if (frame == nullptr)
        return B_BAD_VALUE;
    // Next refuses larger bodies too, so an oversized message fails here instead of ending the
    // connection at the receiver.
    ssize_t bodySize = message.FlattenedSize();
    if (bodySize < 0 || static_cast<size_t>(bodySize) > kMaxFlatMessageSize)
        return B_NO_MEMORY;
    frame->resize(kFrameHeaderSize + static_cast<size_t>(bodySize));
    char* out = frame->data();
    Store<uint32>(out, kFrameMagic);
    Store<uint32>(out + 4, static_cast<uint32>(bodySize));
    Store<uint64>(out + 8, incarnation);
    Store<int32>(out + 16, looperToken);
    Store<int32>(out + 20, handlerToken);
    return message.Flatten(out + kFrameHeaderSize, bodySize);
}

char* FrameReader::Reserve(size_t minimum, size_t* available)
{
    // Reuses the room of consumed frames before growing. With 100 bytes, fStart 60, fEnd 90 and
    // minimum 40, the 30 unread bytes move to the front and leave 70 free. Pointers from an
    // earlier Reserve are then stale.
    if (fStart > 0 && fBuffer.size() - fEnd < minimum) {
        memmove(fBuffer.data(), fBuffer.data() + fStart, fEnd - fStart);
        fEnd -= fStart;
        fStart = 0;
    }
    if (fBuffer.size() - fEnd < minimum)
        fBuffer.resize(fEnd + minimum);
    if (available != nullptr)
        *available = fBuffer.size() - fEnd;
    return fBuffer.data() + fEnd;
}

void FrameReader::Commit(size_t bytes)
{
    fEnd += std::min(bytes, fBuffer.size() - fEnd);
}

void FrameReader::Append(const char* data, size_t size)
{
    if (size == 0)
        return;
    char* space = Reserve(size, nullptr);
    memcpy(space, data, size);
    Commit(size);
}

FrameReader::Result FrameReader::Next(Frame* frame)
{
    if (fMalformed)
        return Result::kMalformed;
    size_t buffered = fEnd - fStart;
    if (buffered < kFrameHeaderSize)
        return Result::kNeedMore;
    const char* header = fBuffer.data() + fStart;
    uint32 bodySize = Load<uint32>(header + 4);
    if (Load<uint32>(header) != kFrameMagic || bodySize < kFlatHeaderSize ||
        bodySize > kMaxFlatMessageSize) {
        fMalformed = true;
        return Result::kMalformed;
    }
    // The header check above keeps this subtraction from wrapping. Nothing is consumed, so a later
    // call parses the same header again.
    if (buffered - kFrameHeaderSize < bodySize)
        return Result::kNeedMore;
    const char* body = header + kFrameHeaderSize;
    // The body is one message and nothing else: its own size must fill the frame.
    auto message = std::make_unique<BMessage>();
    if (Load<uint32>(body + 4) != bodySize ||
        message->Unflatten(body, static_cast<ssize_t>(bodySize)) != B_OK) {
        fMalformed = true;
        return Result::kMalformed;
    }
    if (frame != nullptr) {
        frame->incarnation = Load<uint64>(header + 8);
        frame->looperToken = Load<int32>(header + 16);
        frame->handlerToken = Load<int32>(header + 20);
        frame->message = std::move(message);
    }
    // The frame is consumed even when the caller passed null.
    fStart += kFrameHeaderSize + bodySize;
    if (fStart == fEnd) {
        fStart = fEnd = 0;
        // After a rare large message, do not keep its room for the life of the connection.
        if (fBuffer.size() > kKeptBufferSize) {
            fBuffer.clear();
            fBuffer.shrink_to_fit();
        }
    }
    return Result::kFrame;
}

} // namespace velmoor
