/*
 * Supplies the shared parts of the data streams and two streams over memory. BDataIO's exact
 * transfers repeat Read or Write until all bytes have moved, and BPositionIO builds Read and Write
 * from ReadAt or WriteAt plus a Seek. BMemoryIO works on a buffer of fixed size that the caller
 * provides, while BMallocIO grows its own data. Throughout, a negative result is an error and a
 * positive one the number of bytes moved, which may be less than asked.
 */
#include <DataIO.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

BDataIO::~BDataIO() = default;

ssize_t BDataIO::Read(void*, size_t)
{
    return B_NOT_SUPPORTED;
}

ssize_t BDataIO::Write(const void*, size_t)
{
    return B_NOT_SUPPORTED;
}

namespace {

// Calls step with what has moved so far until size bytes have; a step that moves nothing ends
// it as an I/O error, a negative one with its error.
template <typename Step>
status_t MoveExactly(size_t size, size_t* moved, Step step)
{
    size_t done = 0;
    status_t status = B_OK;
    while (done < size) {
        ssize_t result = step(done);
        // Zero has to end the loop too, or it would spin forever at the end of the data.
        if (result <= 0) {
            status = result < 0 ? static_cast<status_t>(result) : B_IO_ERROR;
            break;
        }
        done += static_cast<size_t>(result);
    }
    // Reported on failure as well, so the caller knows how much of a partial transfer took place.
    if (moved != nullptr)
        *moved = done;
    return status;
}

} // namespace

status_t BDataIO::ReadExactly(void* buffer, size_t size, size_t* bytesRead)
{
    char* out = static_cast<char*>(buffer);
    // Each step continues where the last one stopped: for 10 bytes, if the first Read gives 4, the
    // next asks for 6 at out + 4.
    return MoveExactly(size, bytesRead, [&](size_t done) { return Read(out + done, size - done); });
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size, size_t* bytesWritten)
{
    const char* in = static_cast<const char*>(buffer);
    return MoveExactly(size, bytesWritten,
                       [&](size_t done) { return Write(in + done, size - done); });
}

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
    off_t position = Position();
    // The position moves by what was really read, and stays put at the end of the data or on an
    // error.
    ssize_t result = ReadAt(position, buffer, size);
    if (result > 0)
        Seek(position + result, SEEK_SET);
    return result;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
    off_t position = Position();
    ssize_t result = WriteAt(position, buffer, size);
    if (result > 0)
        Seek(position + result, SEEK_SET);
    return result;
}

status_t BPositionIO::SetSize(off_t)
{
    return B_ERROR;
}

// Finds the size by seeking to the end and back, which is why the const is cast away. The position
// is moved for a moment, so nothing else may use the stream meanwhile.
status_t BPositionIO::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    auto* self = const_cast<BPositionIO*>(this);
    off_t current = Position();
    off_t end = self->Seek(0, SEEK_END);
    self->Seek(current, SEEK_SET);
    if (end < 0)
        return static_cast<status_t>(end);
    *size = end;
    return B_OK;
}

// Turns a seek request into an absolute position: -4 from the end of 10 bytes gives 6. Positions
// past the end are allowed, negative ones are not. Callers tell an error by its sign and then keep
// their old position.
static off_t NewPosition(off_t position, uint32 seekMode, size_t current, size_t length)
{
    switch (seekMode) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        position += static_cast<off_t>(current);
        break;
    case SEEK_END:
        position += static_cast<off_t>(length);
        break;
    default:
        return B_BAD_VALUE;
    }
    return position < 0 ? B_BAD_VALUE : position;
}

// fLength is how much can be read, fBufferSize how much can be written; both start out as the full
// length.
BMemoryIO::BMemoryIO(void* data, size_t length)
    : fData(static_cast<char*>(data)), fLength(length), fBufferSize(length), fReadOnly(false)
{
}

// The const is cast away only to share one pointer field; fReadOnly makes WriteAt and SetSize
// refuse.
BMemoryIO::BMemoryIO(const void* data, size_t length)
    : fData(const_cast<char*>(static_cast<const char*>(data))), fLength(length),
      fBufferSize(length), fReadOnly(true)
{
}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    // Also protects the subtraction below, which would wrap for a position past the end.
    if (static_cast<size_t>(position) >= fLength)
        return 0;
    size = std::min(size, fLength - static_cast<size_t>(position));
    memcpy(buffer, fData + position, size);
    return static_cast<ssize_t>(size);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (fReadOnly)
        return B_NOT_ALLOWED;
    if (position < 0)
        return B_BAD_VALUE;
    if (static_cast<size_t>(position) >= fBufferSize)
        return 0;
    // Cuts the write at the end of the buffer: 5 bytes at position 8 of 10 store 2 and return 2.
    size = std::min(size, fBufferSize - static_cast<size_t>(position));
    memcpy(fData + position, buffer, size);
    // Matters after SetSize has made the length smaller than the buffer; a write can extend it
    // again.
    fLength = std::max(fLength, static_cast<size_t>(position) + size);
    return static_cast<ssize_t>(size);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
    off_t result = NewPosition(position, seekMode, fPosition, fLength);
    if (result >= 0)
        fPosition = static_cast<size_t>(result);
    return result;
}

off_t BMemoryIO::Position() const
{
    return static_cast<off_t>(fPosition);
}

// Moves only the readable end. The bytes stay in the buffer, so growing again brings them back, up
// to the buffer's size.
status_t BMemoryIO::SetSize(off_t size)
{
    if (fReadOnly)
        return B_NOT_ALLOWED;
    if (size < 0 || static_cast<size_t>(size) > fBufferSize)
        return B_BAD_VALUE;
    fLength = static_cast<size_t>(size);
    return B_OK;
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    if (static_cast<size_t>(position) >= fData.size())
        return 0;
    size = std::min(size, fData.size() - static_cast<size_t>(position));
    memcpy(buffer, fData.data() + position, size);
    return static_cast<ssize_t>(size);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    // Writing past the end grows the data instead of cutting the write: 4 bytes at position 10
    // make the size 14.
    size_t end = static_cast<size_t>(position) + size;
    if (end > fData.size())
        fData.resize(end);
    memcpy(fData.data() + position, buffer, size);
    return static_cast<ssize_t>(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
    // Seeking past the end does not grow the data; a later write there does.
    off_t result = NewPosition(position, seekMode, fPosition, fData.size());
    if (result >= 0)
        fPosition = static_cast<size_t>(result);
    return result;
}

off_t BMallocIO::Position() const
{
    return static_cast<off_t>(fPosition);
}

status_t BMallocIO::SetSize(off_t size)
{
    if (size < 0)
        return B_BAD_VALUE;
    // Leaves fPosition alone, so after shrinking it may lie past the end, where reads return 0.
    fData.resize(static_cast<size_t>(size));
    return B_OK;
}
