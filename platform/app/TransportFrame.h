// Frames: how a message crosses a socket between two processes.
//
// A frame is a fixed header naming the target followed by the flattened message:
//
//     magic 'VMF1' (4), body size (4), target incarnation (8), looper token (4),
//     handler token (4), body (the flat form of the message, exactly body size bytes)
//
// little-endian like the flat form. FrameReader takes the bytes of one connection as they come
// and hands out whole frames; it does no I/O, so it can be tested and fuzzed alone. A frame that
// is malformed or announces more than the flat form's limit ends the connection: nothing after
// it on that stream can be trusted.
#ifndef VELMOOR_APP_TRANSPORT_FRAME_H
#define VELMOOR_APP_TRANSPORT_FRAME_H

#include <Message.h>
#include <SupportDefs.h>

#include <memory>
#include <utility>
#include <vector>

namespace velmoor {

constexpr uint32 kFrameMagic = 'VMF1';
constexpr size_t kFrameHeaderSize = 24;

struct Frame
{
    uint64 incarnation = 0;
    int32 looperToken = -1;
    int32 handlerToken = -1;
    std::unique_ptr<BMessage> message;
};

// Replaces the contents of frame with the frame for message to that target.
status_t EncodeFrame(uint64 incarnation, int32 looperToken, int32 handlerToken,
                     const BMessage& message, std::vector<char>* frame);

// Leaves new elements uninitialized: room reserved for a read is written by the read, and
// zero-filling it first would make every page of it resident whether or not bytes come.
template <typename T>
struct UninitializedAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UninitializedAllocator<U>;
    };

    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&)
    {
    }

    template <typename U>
    void construct(U* at)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

class FrameReader
{
public:
    enum class Result
    {
        kFrame,
        kNeedMore,
        kMalformed
    };

    // Room for at least minimum more bytes after those received; Commit says how many of them
    // were filled.
    char* Reserve(size_t minimum, size_t* available);
    void Commit(size_t bytes);
    void Append(const char* data, size_t size);

    // The next whole frame. Once a frame was malformed, every later call says so again.
    Result Next(Frame* frame);
    size_t Buffered() const { return fEnd - fStart; }

private:
    std::vector<char, UninitializedAllocator<char>> fBuffer;
    size_t fStart = 0; // first byte not yet handed out
    size_t fEnd = 0;   // end of the bytes received
    bool fMalformed = false;
};

} // namespace velmoor

#endif // VELMOOR_APP_TRANSPORT_FRAME_H
