// The transport's frame reader on arbitrary bytes: never a crash or an unbounded buffer, and
// the same frames and the same verdict whether the bytes come at once or in pieces.
#include <Message.h>

#include "app/TransportFrame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Outcome
{
    std::vector<std::vector<char>> frames; // each frame re-encoded
    velmoor::FrameReader::Result last = velmoor::FrameReader::Result::kNeedMore;
};

void Drain(velmoor::FrameReader& reader, Outcome* outcome)
{
    velmoor::Frame frame;
    velmoor::FrameReader::Result result;
    while ((result = reader.Next(&frame)) == velmoor::FrameReader::Result::kFrame) {
        std::vector<char> encoded;
        if (frame.message == nullptr ||
            velmoor::EncodeFrame(frame.incarnation, frame.looperToken, frame.handlerToken,
                                 *frame.message, &encoded) != B_OK)
            abort();
        outcome->frames.push_back(std::move(encoded));
    }
    outcome->last = result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);

    Outcome whole;
    velmoor::FrameReader once;
    once.Append(bytes, size);
    Drain(once, &whole);

    // The pieces' sizes come from the input itself, as a reader of a socket would get them.
    Outcome pieces;
    velmoor::FrameReader piecewise;
    size_t at = 0;
    uint32_t state = static_cast<uint32_t>(size) * 2654435761u;
    while (at < size && pieces.last != velmoor::FrameReader::Result::kMalformed) {
        state = state * 1103515245u + 12345u;
        size_t piece = std::min<size_t>(size - at, 1 + (state >> 16) % 97);
        size_t room;
        char* space = piecewise.Reserve(piece, &room);
        if (room < piece)
            abort();
        memcpy(space, bytes + at, piece);
        piecewise.Commit(piece);
        at += piece;
        Drain(piecewise, &pieces);
    }
    if (pieces.frames != whole.frames)
        abort();
    if ((pieces.last == velmoor::FrameReader::Result::kMalformed) !=
        (whole.last == velmoor::FrameReader::Result::kMalformed))
        abort();
    // What stays buffered is at most one unfinished frame.
    if (whole.last == velmoor::FrameReader::Result::kNeedMore &&
        once.Buffered() > velmoor::kFrameHeaderSize + (16u << 20))
        abort();
    return 0;
}
