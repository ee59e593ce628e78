// The flat form of a message: what the transport's frames carry, what the settings file and the
// MIME database store. Unflatten checks every length against the bytes given.
#include <Message.h>

#include <DataIO.h>

#include "app/MessagePrivate.h"
#include "app/MessengerPrivate.h"

#include <algorithm>
#include <cstring>
#include <memory>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the flat message form is little-endian and written by plain copies");

using velmoor::kFlatHeaderSize;
using velmoor::kFlatMagic;
using velmoor::kMaxFieldCount;
using velmoor::kMaxFlatMessageSize;
using velmoor::kMaxItemCount;

// The flat form, little-endian:
//   header: magic, total size, code, flags (bit 0 dropped), drop point x y, drop offset x y,
//           field count (each 4 bytes)
//   field:  type (4), flags (1, bit 0 fixed size), name length (1), name (no terminator),
//           item count (4), then for a fixed-size field the item size (4) and the items back to
//           back, else each item as its size (4) and its bytes.

namespace {

constexpr uint32 kFlagDropped = 1;
constexpr uint8 kFieldFixedSize = 1;

// Writes without a bounds check of its own. Flatten compares the buffer with FlattenedSize before
// the first write, so whatever is written here must be counted there, byte for byte.
class Writer
{
public:
    explicit Writer(char* out) : fOut(out) {}
    void U32(uint32 value) { Bytes(&value, 4); }
    void U8(uint8 value) { *fOut++ = static_cast<char>(value); }
    void F32(float value) { Bytes(&value, 4); }
    void Bytes(const void* data, size_t size)
    {
        // An empty source may come with a null pointer, which memcpy does not accept even for zero
        // bytes.
        if (size > 0)
            memcpy(fOut, data, size);
        fOut += size;
    }
    void Zeros(size_t size)
    {
        if (size > 0)
            memset(fOut, 0, size);
        fOut += size;
    }

private:
    char* fOut;
};

// Walks the input and compares each size with the bytes left before it moves, so no pointer past
// the end is ever formed. A read that fails leaves the position where it was.
class Reader
{
public:
    Reader(const char* data, size_t size) : fData(data), fLeft(size) {}
    bool U32(uint32* value) { return Bytes(value, 4); }
    bool U8(uint8* value) { return Bytes(value, 1); }
    bool F32(float* value) { return Bytes(value, 4); }
    bool Bytes(void* out, size_t size)
    {
        if (size > fLeft)
            return false;
        if (size > 0)
            memcpy(out, fData, size);
        fData += size;
        fLeft -= size;
        return true;
    }
    // Hands out a pointer into the input instead of a copy, valid only as long as that buffer. A
    // size of zero succeeds, so null means too few bytes.
    const char* Take(size_t size)
    {
        if (size > fLeft)
            return nullptr;
        const char* start = fData;
        fData += size;
        fLeft -= size;
        return start;
    }
    size_t Left() const { return fLeft; }

private:
    const char* fData;
    size_t fLeft;
};

// Items of the platform's own types have the sizes their Find calls expect; strings end with
// their terminator. Other types are opaque bytes. ends are relative to the first item.
bool ItemsFitType(type_code type, bool fixedSize, uint32 itemSize, uint32 count, const char* data,
                  const uint32* ends)
{
    size_t expected = 0;
    switch (type) {
    case B_BOOL_TYPE:
    case B_INT8_TYPE:
        expected = 1;
        break;
    case B_INT16_TYPE:
        expected = 2;
        break;
    case B_INT32_TYPE:
    case B_UINT32_TYPE:
    case B_FLOAT_TYPE:
        expected = 4;
        break;
    case B_INT64_TYPE:
    case B_DOUBLE_TYPE:
    case B_POINT_TYPE:
    case B_SIZE_TYPE:
        expected = 8;
        break;
    case B_RECT_TYPE:
        expected = 16;
        break;
    case B_MESSENGER_TYPE:
        expected = velmoor::kFlatMessengerSize;
        break;
    case B_STRING_TYPE: {
        uint32 start = 0;
        for (uint32 i = 0; i < count; i++) {
            uint32 end = fixedSize ? itemSize * (i + 1) : ends[i];
            // The first test refuses an item with no bytes at all, which also keeps end - 1 inside
            // the item. With ends 3 and 7 the terminators must be data[2] and data[6].
            if (end == start || data[end - 1] != '\0')
                return false;
            start = end;
        }
        return true;
    }
    default:
        return true;
    }
    // One comparison covers the whole field here; otherwise each item's size is the distance
    // between neighbouring ends.
    if (fixedSize)
        return itemSize == expected;
    uint32 start = 0;
    for (uint32 i = 0; i < count; i++) {
        if (ends[i] - start != expected)
            return false;
        start = ends[i];
    }
    return true;
}

} // namespace

// Must match what Flatten writes. A field with a five-letter name and one fixed-size int32 adds 4
// + 1 + 1 + 5 + 4 + 4 for the data + 4 for the item size = 23 bytes to the header. A field of
// varying sizes pays 4 bytes per item instead of the single item size.
ssize_t BMessage::FlattenedSize() const
{
    const Contents& contents = _Read();
    size_t size = kFlatHeaderSize;
    for (const Field& field : contents.fields) {
        size += 4 + 1 + 1 + field.nameLength + 4 + field.dataSize;
        size += field.fixedSize ? 4 : 4 * static_cast<size_t>(field.count);
    }
    return static_cast<ssize_t>(size);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
    const Contents& contents = _Read();
    if (buffer == nullptr)
        return B_BAD_VALUE;
    ssize_t needed = FlattenedSize();
    if (size < needed)
        return B_BAD_VALUE;
    // Unflatten refuses anything above this limit, so such a message is not written either.
    if (static_cast<size_t>(needed) > kMaxFlatMessageSize)
        return B_NO_MEMORY;
    Writer out(buffer);
    out.U32(kFlatMagic);
    out.U32(static_cast<uint32>(needed));
    out.U32(what);
    out.U32(fDropped ? kFlagDropped : 0);
    out.F32(fDropPoint.x);
    out.F32(fDropPoint.y);
    out.F32(fDropOffset.x);
    out.F32(fDropOffset.y);
    out.U32(static_cast<uint32>(contents.fields.size()));
    for (const Field& field : contents.fields) {
        out.U32(field.type);
        out.U8(field.fixedSize ? kFieldFixedSize : 0);
        // The length has one byte in this form, which leaves room for names of up to 255 bytes.
        out.U8(static_cast<uint8>(field.nameLength));
        out.Bytes(_Name(field), field.nameLength);
        out.U32(field.count);
        // An address means something only in this process's memory, and the flat form leaves
        // it (for another process, a drag, a file): a pointer goes as a null.
        const bool address = field.type == B_POINTER_TYPE;
        // The zeros for a pointer take as many bytes as the pointer would, so the size already
        // written in the header still holds.
        if (field.fixedSize) {
            out.U32(field.itemSize);
            if (address)
                out.Zeros(field.dataSize);
            else
                out.Bytes(contents.data.data() + field.dataOffset, field.dataSize);
        } else {
            for (int32 i = 0; i < field.Count(); i++) {
                out.U32(_ItemSize(field, i));
                if (address)
                    out.Zeros(_ItemSize(field, i));
                else
                    out.Bytes(contents.data.data() + _ItemStart(field, i), _ItemSize(field, i));
            }
        }
    }
    return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
    if (stream == nullptr)
        return B_BAD_VALUE;
    ssize_t needed = FlattenedSize();
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(needed)]);
    if (!buffer)
        return B_NO_MEMORY;
    // The whole message is built in memory first, so a failure in flattening puts nothing into the
    // stream.
    status_t status = Flatten(buffer.get(), needed);
    if (status != B_OK)
        return status;
    status = stream->WriteExactly(buffer.get(), static_cast<size_t>(needed));
    if (status == B_OK && size != nullptr)
        *size = needed;
    return status;
}

// Reads the header, then parses and checks every field into local containers, and only then
// changes the message. The buffer may be longer than the message: bytes beyond the total in the
// header are ignored.
status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
    if (buffer == nullptr || size < 0)
        return B_BAD_VALUE;
    Reader in(buffer, static_cast<size_t>(size));
    uint32 magic, total, code, flags, fieldCount;
    float dropX, dropY, offsetX, offsetY;
    if (!in.U32(&magic) || !in.U32(&total) || !in.U32(&code) || !in.U32(&flags) ||
        !in.F32(&dropX) || !in.F32(&dropY) || !in.F32(&offsetX) || !in.F32(&offsetY) ||
        !in.U32(&fieldCount))
        return B_BAD_DATA;
    // Tested after the whole header is read, so a buffer shorter than a header gives B_BAD_DATA
    // whatever it begins with.
    if (magic != kFlatMagic)
        return B_NOT_A_MESSAGE;
    if (total < kFlatHeaderSize || total > kMaxFlatMessageSize ||
        total > static_cast<size_t>(size) || fieldCount > kMaxFieldCount)
        return B_BAD_DATA;
    in = Reader(buffer + kFlatHeaderSize, total - kFlatHeaderSize);

    // Built aside and swapped in, so that a failure leaves the message as it was. The
    // reservations are bounded by the bytes given.
    std::vector<Field> fields;
    // Fields refer to names, data and ends by offset, not by pointer, so these may grow while
    // parsing. The names "be:value" and "when" get the offsets 0 and 9, each followed by a
    // terminator.
    std::string names;
    std::vector<char> data;
    // Running end positions, counted afresh for each field of varying item sizes. Items of 3 and 4
    // bytes push 3 and 7; the next such field has endsOffset 2 and counts from 0 again.
    std::vector<uint32> ends;
    fields.reserve(fieldCount);
    names.reserve(std::min<size_t>(fieldCount * 16, total));
    data.reserve(total - kFlatHeaderSize);
    // Summed over all fields, so many small fields cannot together pass the limit that holds for
    // one.
    size_t itemsSeen = 0;
    for (uint32 f = 0; f < fieldCount; f++) {
        Field field;
        uint8 fieldFlags, nameLength;
        uint32 count;
        if (!in.U32(&field.type) || !in.U8(&fieldFlags) || !in.U8(&nameLength))
            return B_BAD_DATA;
        // A zero byte inside the name is refused because names are stored with a terminator and
        // would appear cut short there. An empty name passes.
        const char* name = in.Take(nameLength);
        if (name == nullptr || memchr(name, '\0', nameLength) != nullptr)
            return B_BAD_DATA;
        // Unknown flag bits fail instead of being ignored, since a flag decides how the bytes
        // after it are laid out.
        if ((fieldFlags & ~kFieldFixedSize) != 0 || field.type == B_ANY_TYPE || !in.U32(&count))
            return B_BAD_DATA;
        // A name may occur once, whatever the types. The search runs over all earlier fields,
        // which the limit on the field count keeps bounded.
        for (const Field& earlier : fields) {
            if (earlier.nameLength == nameLength &&
                memcmp(names.data() + earlier.nameOffset, name, nameLength) == 0)
                return B_BAD_DATA;
        }
        field.nameOffset = static_cast<uint32>(names.size());
        field.nameLength = nameLength;
        names.append(name, nameLength);
        names.push_back('\0');
        field.fixedSize = (fieldFlags & kFieldFixedSize) != 0;
        // Every field holds at least one item; the count is bounded before anything is sized
        // by it.
        itemsSeen += count;
        if (count == 0 || itemsSeen > kMaxItemCount)
            return B_BAD_DATA;
        field.count = count;
        field.dataOffset = static_cast<uint32>(data.size());
        field.endsOffset = static_cast<uint32>(ends.size());
        if (field.fixedSize) {
            uint32 itemSize;
            if (!in.U32(&itemSize))
                return B_BAD_DATA;
            // Multiplied in 64 bits: two items of 0x80000000 bytes make 2^32, which 32 bits would
            // turn into 0 and let past the check below.
            uint64 bytes = static_cast<uint64>(itemSize) * count;
            if (bytes > in.Left())
                return B_BAD_DATA;
            const char* items = in.Take(static_cast<size_t>(bytes));
            data.insert(data.end(), items, items + bytes);
            field.itemSize = itemSize;
            field.dataSize = static_cast<uint32>(bytes);
        } else {
            // Each item needs at least its 4-byte size, so a count of 10 with fewer than 40 bytes
            // left fails before the loop starts.
            if (static_cast<uint64>(count) * 4 > in.Left())
                return B_BAD_DATA;
            uint32 end = 0;
            for (uint32 i = 0; i < count; i++) {
                uint32 itemSize;
                if (!in.U32(&itemSize))
                    return B_BAD_DATA;
                const char* item = in.Take(itemSize);
                if (item == nullptr)
                    return B_BAD_DATA;
                data.insert(data.end(), item, item + itemSize);
                end += itemSize;
                ends.push_back(end);
            }
            field.dataSize = end;
        }
        // Runs once the field's bytes are in place, because the pointers are taken from the
        // vectors here and later growth could move them. For a fixed-size field the ends are not
        // looked at.
        if (!ItemsFitType(field.type, field.fixedSize, field.itemSize, count,
                          data.data() + field.dataOffset, ends.data() + field.endsOffset))
            return B_BAD_DATA;
        fields.push_back(field);
    }
    // The field count and the total size must agree: bytes left after the last field make the
    // message invalid.
    if (in.Left() != 0)
        return B_BAD_DATA;

    // The first change to this message; no error is returned from here on.
    what = code;
    if (fields.empty()) {
        fContents.reset();
    } else {
        Contents& contents = _Write();
        contents.fields = std::move(fields);
        contents.names = std::move(names);
        contents.data = std::move(data);
        contents.ends = std::move(ends);
    }
    fDropped = (flags & kFlagDropped) != 0;
    fDropPoint.Set(dropX, dropY);
    fDropOffset.Set(offsetX, offsetY);
    return B_OK;
}

// Reads the header to learn the total, then exactly the rest, so the stream stands right after the
// message on success. On an error the bytes already read are not put back.
status_t BMessage::Unflatten(BDataIO* stream)
{
    if (stream == nullptr)
        return B_BAD_VALUE;
    char header[kFlatHeaderSize];
    status_t status = stream->ReadExactly(header, sizeof(header));
    if (status != B_OK)
        return status == B_IO_ERROR ? B_BAD_DATA : status;
    uint32 magic, total;
    // Copied out because a char array need not be aligned for uint32; magic and total are the
    // first two header values.
    memcpy(&magic, header, 4);
    memcpy(&total, header + 4, 4);
    if (magic != kFlatMagic)
        return B_NOT_A_MESSAGE;
    // The lower bound keeps the subtraction for the second read from wrapping around, and the
    // upper one limits the allocation.
    if (total < kFlatHeaderSize || total > kMaxFlatMessageSize)
        return B_BAD_DATA;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[total]);
    if (!buffer)
        return B_NO_MEMORY;
    // The header goes back in front of the body, since the buffer form of Unflatten expects the
    // complete message and checks the header itself.
    memcpy(buffer.get(), header, kFlatHeaderSize);
    status = stream->ReadExactly(buffer.get() + kFlatHeaderSize, total - kFlatHeaderSize);
    if (status != B_OK)
        return status == B_IO_ERROR ? B_BAD_DATA : status;
    return Unflatten(buffer.get(), static_cast<ssize_t>(total));
}
