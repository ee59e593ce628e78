/*
 * Stores named, typed items in a message and finds, replaces, removes and prints them. The adders
 * convert their value to bytes and end in AddData, the replacers end in ReplaceData, and the
 * finders look items up through _FindItem. The fields stand in the same order as their names,
 * bytes and item ends in the shared buffers, so a change in the middle of a buffer must also move
 * the offsets of the fields behind it, which _ShiftFieldsAfter does. Pointers handed out by
 * lookups lead into those buffers and last until the message is next changed.
 */
#include <Message.h>

#include <DataIO.h>
#include <Messenger.h>

#include "app/MessagePrivate.h"
#include "app/MessengerPrivate.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

using velmoor::kMaxFieldCount;
using velmoor::kMaxFlatMessageSize;
using velmoor::kMaxItemCount;

namespace {

// Points, rects and sizes travel as their floats in member order, copied whole.
template <typename T, size_t FloatCount>
constexpr bool kFlatAsFloats = std::is_trivially_copyable_v<T>&& std::is_standard_layout_v<T> &&
                               sizeof(T) == FloatCount * sizeof(float);
// The adders and finders for these types copy sizeof(T) bytes straight from and to the object, so
// padding, an extra member or another member order would change what a stored item means. A BRect,
// for example, has to be exactly four floats, with left first and bottom last. A layout that
// differs stops the build here.
static_assert(kFlatAsFloats<BPoint, 2> && offsetof(BPoint, y) == sizeof(float));
static_assert(kFlatAsFloats<BSize, 2> && offsetof(BSize, height) == sizeof(float));
static_assert(kFlatAsFloats<BRect, 4> && offsetof(BRect, top) == sizeof(float) &&
              offsetof(BRect, right) == 2 * sizeof(float) &&
              offsetof(BRect, bottom) == 3 * sizeof(float));

// Holds the flattened bytes of a messenger on the stack while AddMessenger or ReplaceMessenger
// passes them on. The size is a constant, so no allocation is needed.
struct FlatMessenger
{
    explicit FlatMessenger(const BMessenger& messenger)
    {
        velmoor::MessengerAccess::Flatten(messenger, bytes);
    }
    char bytes[velmoor::kFlatMessengerSize];
};

// The bytes of a B_MESSAGE_TYPE item.
status_t FlattenItem(const BMessage* message, std::vector<char>* flat)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // The buffer is sized first because Flatten writes into memory that the caller provides.
    ssize_t size = message->FlattenedSize();
    flat->resize(static_cast<size_t>(size));
    return message->Flatten(flat->data(), size);
}

} // namespace

// Gives an offset from the start of the whole data buffer, not from the field. With fixed items of
// 4 bytes at dataOffset 20, item 2 starts at 20 + 4 * 2 = 28. With variable items ending at 3 and
// 8 in a field at 20, item 1 starts where item 0 ends, at 23. The index must already be checked
// against the count.
uint32 BMessage::_ItemStart(const Field& field, int32 index) const
{
    const Contents& contents = _Read();
    if (field.fixedSize)
        return field.dataOffset + field.itemSize * static_cast<uint32>(index);
    return field.dataOffset + (index == 0 ? 0 : contents.ends[field.endsOffset + index - 1]);
}

// A variable item's size is its end less the end of the item before it: with ends 3 and 8, item 0
// has 3 bytes and item 1 has 8 - 3 = 5. Item 0 has no predecessor, so its start is taken as 0;
// reading index - 1 there would hit another field's ends or run off the buffer.
uint32 BMessage::_ItemSize(const Field& field, int32 index) const
{
    const Contents& contents = _Read();
    if (field.fixedSize)
        return field.itemSize;
    uint32 start = index == 0 ? 0 : contents.ends[field.endsOffset + index - 1];
    return contents.ends[field.endsOffset + index] - start;
}

// The result is terminated, since AddData stores each name with its zero byte, but it points into
// a buffer that moves when names are added or removed.
const char* BMessage::_Name(const Field& field) const
{
    const Contents& contents = _Read();
    return contents.names.data() + field.nameOffset;
}

// Moves the offsets of every field after the given one by what it gained or lost.
void BMessage::_ShiftFieldsAfter(size_t fieldIndex, int64 dataDelta, int64 endsDelta,
                                 int64 nameDelta)
{
    // Reached only after a caller has found a field, so fContents is set.
    Contents& contents = *fContents;
    for (size_t i = fieldIndex + 1; i < contents.fields.size(); i++) {
        Field& later = contents.fields[i];
        // The sum is made in 64 bits because a delta may be negative. When an item of 5 bytes
        // goes, a later field at 20 moves to 15.
        later.dataOffset = static_cast<uint32>(later.dataOffset + dataDelta);
        later.nameOffset = static_cast<uint32>(later.nameOffset + nameDelta);
        // A fixed-size field never reads its endsOffset, so it may go stale there.
        if (!later.fixedSize)
            later.endsOffset = static_cast<uint32>(later.endsOffset + endsDelta);
    }
}

BMessage::BMessage() = default;

BMessage::BMessage(uint32 code) : what(code) {}

// The copy gets its own buffers, so later changes to either message don't show in the other. A
// message without contents is copied without allocating. Drop state and sender go along with the
// fields.
BMessage::BMessage(const BMessage& other)
    : what(other.what),
      fContents(other.fContents != nullptr ? std::make_unique<Contents>(*other.fContents)
                                           : nullptr),
      fDropped(other.fDropped), fDropPoint(other.fDropPoint), fDropOffset(other.fDropOffset),
      fSenderTeam(other.fSenderTeam)
{
}

// Moving hands over the contents pointer, which leaves the source with none; it then reads as a
// message without fields and can be filled again.
BMessage::BMessage(BMessage&& other) noexcept = default;

BMessage::~BMessage() = default;

BMessage& BMessage::operator=(const BMessage& other)
{
    // Assigning a message to itself has nothing to copy.
    if (this == &other)
        return *this;
    what = other.what;
    // Three cases: a source without contents drops ours, a missing target is allocated, and
    // otherwise the vectors and the string are assigned in place, which lets them reuse the
    // capacity they already have.
    if (other.fContents == nullptr)
        fContents.reset();
    else if (fContents == nullptr)
        fContents = std::make_unique<Contents>(*other.fContents);
    else
        *fContents = *other.fContents;
    fDropped = other.fDropped;
    fDropPoint = other.fDropPoint;
    fDropOffset = other.fDropOffset;
    fSenderTeam = other.fSenderTeam;
    return *this;
}

// Lets the const methods read a message that has no contents without a null check or an
// allocation. All such messages share one empty instance, so it must not be written to; changes go
// through _Write or fContents.
const BMessage::Contents& BMessage::_Read() const
{
    // Never destroyed: messages may still be read while the process exits.
    static const auto* empty = new Contents;
    return fContents != nullptr ? *fContents : *empty;
}

// Allocates on first use, so a message that carries nothing but its code costs no buffers.
BMessage::Contents& BMessage::_Write()
{
    if (fContents == nullptr)
        fContents = std::make_unique<Contents>();
    return *fContents;
}

BMessage& BMessage::operator=(BMessage&& other) noexcept = default;

// The const_cast is sound because this overload is called on a message that isn't const. The
// pointer leads into the fields vector and goes bad when a field is added or erased, though not
// when just the names, data or ends buffers change.
BMessage::Field* BMessage::_FindField(const char* name)
{
    return const_cast<Field*>(static_cast<const BMessage*>(this)->_FindField(name));
}

// A linear search that takes the first exact, case-sensitive match. Lengths are compared first,
// which skips most memcmp calls and keeps "ab" from matching "abc". A null name finds nothing.
const BMessage::Field* BMessage::_FindField(const char* name) const
{
    if (name == nullptr || fContents == nullptr)
        return nullptr;
    size_t length = strlen(name);
    for (const Field& field : fContents->fields) {
        if (field.nameLength == length && memcmp(_Name(field), name, length) == 0)
            return &field;
    }
    return nullptr;
}

// The index counts just the fields of the requested type. With fields of type int32, string and
// int32, asking for B_INT32_TYPE at index 1 gives the third field, and index 2 gives B_BAD_INDEX.
// Each output pointer may be null.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
    const Contents& contents = _Read();
    if (index < 0)
        return B_BAD_INDEX;
    int32 seen = 0;
    for (const Field& field : contents.fields) {
        if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
            continue;
        // The counter goes up for every matching field, also on the one that is returned, so after
        // the loop zero means that no field had the type.
        if (seen++ != index)
            continue;
        // The name isn't copied: the caller gets a pointer into the message's own buffer and must
        // neither free it nor keep it across a change.
        if (nameFound != nullptr)
            *nameFound = const_cast<char*>(_Name(field));
        if (typeFound != nullptr)
            *typeFound = field.type;
        if (countFound != nullptr)
            *countFound = field.Count();
        return B_OK;
    }
    // A message without fields gives B_BAD_TYPE for index 0, even when B_ANY_TYPE is asked for.
    return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
    return GetInfo(name, typeFound, countFound, nullptr);
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
    return GetInfo(name, typeFound, nullptr, fixedSize);
}

// The two shorter overloads end here and pass null for what they don't report. Outputs are written
// only when the field exists, so after an error they keep their old values.
status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound,
                           bool* fixedSize) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    const Field* field = _FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (typeFound != nullptr)
        *typeFound = field->type;
    if (countFound != nullptr)
        *countFound = field->Count();
    if (fixedSize != nullptr)
        *fixedSize = field->fixedSize;
    return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
    const Contents& contents = _Read();
    int32 count = 0;
    for (const Field& field : contents.fields) {
        if (type == B_ANY_TYPE || field.type == type)
            count++;
    }
    return count;
}

// Looks at the fields alone; the code in what doesn't count.
bool BMessage::IsEmpty() const
{
    const Contents& contents = _Read();
    return contents.fields.empty();
}

status_t BMessage::MakeEmpty()
{
    // The buffers stay for the fields to come.
    if (fContents == nullptr)
        return B_OK;
    // All four buffers are cleared together, since the offsets in the fields mean nothing without
    // the others. The code, the drop state and the sender stay as they are.
    Contents& contents = *fContents;
    contents.fields.clear();
    contents.names.clear();
    contents.data.clear();
    contents.ends.clear();
    return B_OK;
}

// Runs the same checks as a real lookup but asks for neither bytes nor size. B_ANY_TYPE accepts a
// field of whatever type.
bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    return _FindItem(name, type, index, nullptr, nullptr) == B_OK;
}

// Adding

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32)
{
    Contents& contents = _Write();
    // Null data is accepted for an item of zero bytes. B_ANY_TYPE is refused because it is the
    // wildcard of the lookups and can't be the type of a stored field.
    if (name == nullptr || numBytes < 0 || (data == nullptr && numBytes > 0) ||
        strlen(name) > 255 || type == B_ANY_TYPE)
        return B_BAD_VALUE;
    size_t size = static_cast<size_t>(numBytes);
    // The limit covers the item bytes of all fields together. It also keeps every offset and size
    // within uint32, which makes the casts below lossless.
    if (contents.data.size() + size > kMaxFlatMessageSize)
        return B_NO_MEMORY;
    const char* bytes = static_cast<const char*>(data);
    Field* field = _FindField(name);
    // A new name starts a field whose bytes, name and ends go at the back of their buffers, so no
    // other field has to move. The offsets are taken from the buffer sizes before anything is
    // appended.
    if (field == nullptr) {
        if (contents.fields.size() >= kMaxFieldCount)
            return B_NO_MEMORY;
        Field added;
        added.nameOffset = static_cast<uint32>(contents.names.size());
        added.nameLength = static_cast<uint32>(strlen(name));
        added.type = type;
        added.fixedSize = isFixedSize;
        added.count = 1;
        added.dataOffset = static_cast<uint32>(contents.data.size());
        added.dataSize = static_cast<uint32>(size);
        added.itemSize = static_cast<uint32>(size);
        added.endsOffset = static_cast<uint32>(contents.ends.size());
        // The length leaves out the terminator, so one more byte is copied for it.
        contents.names.append(name, added.nameLength + 1);
        contents.data.insert(contents.data.end(), bytes, bytes + size);
        if (!isFixedSize)
            contents.ends.push_back(static_cast<uint32>(size));
        contents.fields.push_back(added);
        return B_OK;
    }
    // An existing field fixes the type for later items, and a fixed-size field their length too.
    // The isFixedSize argument matters only for the first item; afterwards the field's own setting
    // decides.
    if (field->type != type)
        return B_BAD_TYPE;
    if (field->fixedSize && field->itemSize != static_cast<uint32>(size))
        return B_BAD_VALUE;
    if (field->count >= kMaxItemCount)
        return B_NO_MEMORY;
    size_t fieldIndex = static_cast<size_t>(field - contents.fields.data());
    // The item goes behind the field's last byte, which may be the middle of the buffer when other
    // fields follow. The field pointer stays good, as the fields vector isn't touched.
    contents.data.insert(contents.data.begin() + field->dataOffset + field->dataSize, bytes,
                         bytes + size);
    // The size must grow before the end is stored, because the new item's end is the new size of
    // the field. With ends 3 and 8, adding 4 bytes makes dataSize 12 and the ends 3, 8 and 12.
    field->dataSize += static_cast<uint32>(size);
    int64 endsDelta = 0;
    if (!field->fixedSize) {
        contents.ends.insert(contents.ends.begin() + field->endsOffset + field->count,
                             field->dataSize);
        endsDelta = 1;
    }
    // Raised after the insertion above, which uses the old count as the place for the new end.
    field->count++;
    _ShiftFieldsAfter(fieldIndex, static_cast<int64>(size), endsDelta, 0);
    return B_OK;
}

// Stored as one byte of 0 or 1, so the item doesn't depend on how the compiler lays out a bool.
status_t BMessage::AddBool(const char* name, bool value)
{
    uint8 byte = value ? 1 : 0;
    return AddData(name, B_BOOL_TYPE, &byte, 1);
}

// Each adder stores the value's own bytes, in the byte order of the machine. For Pointer that is
// the address itself; what it points to isn't copied.
#define VELMOOR_ADD_SCALAR(Name, Type, Code)                                                       \
    status_t BMessage::Add##Name(const char* name, Type value)                                     \
    {                                                                                              \
        return AddData(name, Code, &value, sizeof(value));                                         \
    }

VELMOOR_ADD_SCALAR(Int8, int8, B_INT8_TYPE)
VELMOOR_ADD_SCALAR(Int16, int16, B_INT16_TYPE)
VELMOOR_ADD_SCALAR(Int32, int32, B_INT32_TYPE)
VELMOOR_ADD_SCALAR(UInt32, uint32, B_UINT32_TYPE)
VELMOOR_ADD_SCALAR(Int64, int64, B_INT64_TYPE)
VELMOOR_ADD_SCALAR(Float, float, B_FLOAT_TYPE)
VELMOOR_ADD_SCALAR(Double, double, B_DOUBLE_TYPE)
VELMOOR_ADD_SCALAR(Color, rgb_color, B_RGB_COLOR_TYPE)
VELMOOR_ADD_SCALAR(Pointer, const void*, B_POINTER_TYPE)
VELMOOR_ADD_SCALAR(Point, BPoint, B_POINT_TYPE)
VELMOOR_ADD_SCALAR(Rect, BRect, B_RECT_TYPE)
VELMOOR_ADD_SCALAR(Size, BSize, B_SIZE_TYPE)

#undef VELMOOR_ADD_SCALAR

status_t BMessage::AddString(const char* name, const char* string)
{
    // Checked before strlen, which can't take null. The terminator is stored with the text, so
    // "abc" takes 4 bytes and FindString can return it in place. Items are of variable size, so
    // strings of different lengths fit in one field.
    if (string == nullptr)
        return B_BAD_VALUE;
    return AddData(name, B_STRING_TYPE, string, static_cast<ssize_t>(strlen(string) + 1), false);
}

status_t BMessage::AddString(const char* name, const std::string& string)
{
    // Going through c_str ends the text at its first zero byte; anything after that in the
    // std::string isn't stored.
    return AddString(name, string.c_str());
}

status_t BMessage::AddMessenger(const char* name, const BMessenger& messenger)
{
    FlatMessenger flat(messenger);
    return AddData(name, B_MESSENGER_TYPE, flat.bytes, sizeof(flat.bytes));
}

// Stores a flattened snapshot, so later changes to the given message don't reach the item.
// Flattening is finished before AddData changes any buffer, so a message can even be added to
// itself.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    std::vector<char> flat;
    status_t status = FlattenItem(message, &flat);
    if (status != B_OK)
        return status;
    return AddData(name, B_MESSAGE_TYPE, flat.data(), static_cast<ssize_t>(flat.size()), false);
}

// Finding

status_t BMessage::_FindItem(const char* name, type_code type, int32 index, const void** data,
                             ssize_t* size) const
{
    // The checks run in a fixed order, which decides the error when several apply: a negative
    // index on an unknown name gives B_BAD_INDEX, a wrong type with too large an index gives
    // B_BAD_TYPE. Nothing is written to the outputs unless all checks pass.
    const Contents& contents = _Read();
    if (name == nullptr)
        return B_BAD_VALUE;
    if (index < 0)
        return B_BAD_INDEX;
    const Field* field = _FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != B_ANY_TYPE && field->type != type)
        return B_BAD_TYPE;
    if (index >= field->Count())
        return B_BAD_INDEX;
    if (data != nullptr)
        *data = contents.data.data() + _ItemStart(*field, index);
    if (size != nullptr)
        *size = static_cast<ssize_t>(_ItemSize(*field, index));
    return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
    // Only data is required; numBytes may be null when the caller knows the size. The pointer
    // leads into the message, has no particular alignment, and must not be freed.
    if (data == nullptr)
        return B_BAD_VALUE;
    return _FindItem(name, type, index, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

template <typename T>
status_t BMessage::_FindValue(const char* name, type_code type, int32 index, T* value) const
{
    if (value == nullptr)
        return B_BAD_VALUE;
    const void* data;
    ssize_t size;
    status_t status = _FindItem(name, type, index, &data, &size);
    if (status != B_OK)
        return status;
    // AddData can store any length under any type code, so the size is checked before the copy. An
    // item of 2 bytes filed as B_INT32_TYPE gives B_BAD_DATA.
    if (size != static_cast<ssize_t>(sizeof(T)))
        return B_BAD_DATA;
    // Items are packed without padding: an int32 behind a 3-byte string may start at offset 3.
    // Copying the bytes works there, where reading through a T pointer need not.
    memcpy(value, data, sizeof(T));
    return B_OK;
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    // Read as a byte first, because a stored value other than 0 or 1 is no valid bool; anything
    // but 0 becomes true.
    uint8 byte;
    status_t status = _FindValue(name, B_BOOL_TYPE, index, &byte);
    if (status == B_OK && value != nullptr)
        *value = byte != 0;
    return value == nullptr ? B_BAD_VALUE : status;
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
    return FindBool(name, 0, value);
}

// Each type gets a finder with an index and one for item 0. The type has to match exactly: an
// int32 field asked for with FindInt64 gives B_BAD_TYPE, with no widening.
#define VELMOOR_FIND_SCALAR(Name, Type, Code)                                                      \
    status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const                \
    {                                                                                              \
        return _FindValue(name, Code, index, value);                                               \
    }                                                                                              \
    status_t BMessage::Find##Name(const char* name, Type* value) const                             \
    {                                                                                              \
        return _FindValue(name, Code, 0, value);                                                   \
    }

VELMOOR_FIND_SCALAR(Int8, int8, B_INT8_TYPE)
VELMOOR_FIND_SCALAR(Int16, int16, B_INT16_TYPE)
VELMOOR_FIND_SCALAR(Int32, int32, B_INT32_TYPE)
VELMOOR_FIND_SCALAR(UInt32, uint32, B_UINT32_TYPE)
VELMOOR_FIND_SCALAR(Int64, int64, B_INT64_TYPE)
VELMOOR_FIND_SCALAR(Float, float, B_FLOAT_TYPE)
VELMOOR_FIND_SCALAR(Double, double, B_DOUBLE_TYPE)
VELMOOR_FIND_SCALAR(Color, rgb_color, B_RGB_COLOR_TYPE)
VELMOOR_FIND_SCALAR(Pointer, void*, B_POINTER_TYPE)
VELMOOR_FIND_SCALAR(Point, BPoint, B_POINT_TYPE)
VELMOOR_FIND_SCALAR(Rect, BRect, B_RECT_TYPE)
VELMOOR_FIND_SCALAR(Size, BSize, B_SIZE_TYPE)
#undef VELMOOR_FIND_SCALAR

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
    if (string == nullptr)
        return B_BAD_VALUE;
    const void* data;
    ssize_t size;
    status_t status = _FindItem(name, B_STRING_TYPE, index, &data, &size);
    if (status != B_OK)
        return status;
    // An unflattened string is checked for its terminator, so this holds for every item.
    if (size < 1 || static_cast<const char*>(data)[size - 1] != '\0')
        return B_BAD_DATA;
    *string = static_cast<const char*>(data);
    return B_OK;
}

status_t BMessage::FindString(const char* name, const char** string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, std::string* string) const
{
    // The text is copied, so unlike the const char* overload the result outlives changes to the
    // message. A null string gives B_BAD_VALUE whether or not the item exists.
    const char* found;
    status_t status = FindString(name, index, &found);
    if (status == B_OK && string != nullptr)
        *string = found;
    return string == nullptr ? B_BAD_VALUE : status;
}

status_t BMessage::FindString(const char* name, std::string* string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
    if (messenger == nullptr)
        return B_BAD_VALUE;
    const void* data;
    ssize_t size;
    status_t status = _FindItem(name, B_MESSENGER_TYPE, index, &data, &size);
    if (status != B_OK)
        return status;
    // Unflatten is given no length, so the size has to be checked before the call.
    if (size != static_cast<ssize_t>(velmoor::kFlatMessengerSize))
        return B_BAD_DATA;
    velmoor::MessengerAccess::Unflatten(*messenger, static_cast<const char*>(data));
    return B_OK;
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
    return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    const void* data;
    ssize_t size;
    status_t status = _FindItem(name, B_MESSAGE_TYPE, index, &data, &size);
    if (status != B_OK)
        return status;
    return message->Unflatten(static_cast<const char*>(data), size);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

// The getters turn every failure, be it a missing name or a wrong type, into the default. A caller
// who has to tell these apart needs the finder. The local stays unset on failure and isn't read
// then.
bool BMessage::GetBool(const char* name, bool defaultValue) const
{
    bool value;
    return FindBool(name, &value) == B_OK ? value : defaultValue;
}

int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
    int32 value;
    return FindInt32(name, &value) == B_OK ? value : defaultValue;
}

int64 BMessage::GetInt64(const char* name, int64 defaultValue) const
{
    int64 value;
    return FindInt64(name, &value) == B_OK ? value : defaultValue;
}

// Returns either a pointer into the message, good until it changes, or the caller's own default,
// which may be null.
const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
    const char* value;
    return FindString(name, &value) == B_OK ? value : defaultValue;
}

// Replacing

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
    if (name == nullptr || numBytes < 0 || (data == nullptr && numBytes > 0))
        return B_BAD_VALUE;
    if (index < 0)
        return B_BAD_INDEX;
    // A missing field is an error here; replacing doesn't add one.
    Field* field = _FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    Contents& contents = *fContents;
    // With B_ANY_TYPE the type isn't checked, and the field keeps the one it has.
    if (type != B_ANY_TYPE && field->type != type)
        return B_BAD_TYPE;
    if (index >= field->Count())
        return B_BAD_INDEX;
    uint32 start = _ItemStart(*field, index);
    uint32 oldSize = _ItemSize(*field, index);
    uint32 newSize = static_cast<uint32>(numBytes);
    if (field->fixedSize && oldSize != newSize)
        return B_BAD_VALUE;
    const char* bytes = static_cast<const char*>(data);
    // An item of unchanged size is overwritten in place: no offset moves, and pointers from
    // earlier lookups stay good and see the new bytes. The zero check keeps null data away from
    // memcpy.
    if (oldSize == newSize) {
        if (newSize > 0)
            memcpy(contents.data.data() + start, bytes, newSize);
        return B_OK;
    }
    if (contents.data.size() - oldSize + newSize > kMaxFlatMessageSize)
        return B_NO_MEMORY;
    // Only variable-size fields get this far, since a fixed-size one has either been overwritten
    // or refused.
    contents.data.erase(contents.data.begin() + start, contents.data.begin() + start + oldSize);
    contents.data.insert(contents.data.begin() + start, bytes, bytes + newSize);
    int64 delta = static_cast<int64>(newSize) - static_cast<int64>(oldSize);
    // The ends move from the replaced item on; those before it stay. With ends 3, 8 and 12,
    // replacing item 1 of 5 bytes by 2 bytes gives a delta of -3 and the ends 3, 5 and 9.
    for (uint32 i = static_cast<uint32>(index); i < field->count; i++)
        contents.ends[field->endsOffset + i] =
            static_cast<uint32>(contents.ends[field->endsOffset + i] + delta);
    field->dataSize = static_cast<uint32>(field->dataSize + delta);
    // Neither the number of items nor the name changes, so later fields move in the data buffer
    // alone.
    _ShiftFieldsAfter(static_cast<size_t>(field - contents.fields.data()), delta, 0, 0);
    return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    return ReplaceData(name, type, 0, data, numBytes);
}

// Uses the same one-byte form as AddBool; another size would be refused by a fixed-size field.
status_t BMessage::ReplaceBool(const char* name, bool value)
{
    uint8 byte = value ? 1 : 0;
    return ReplaceData(name, B_BOOL_TYPE, 0, &byte, 1);
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
    return ReplaceData(name, B_INT32_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
    return ReplaceData(name, B_INT32_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
    return ReplaceData(name, B_INT64_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
    return ReplaceString(name, 0, string);
}

// The new text may have another length, in which case ReplaceData moves the bytes behind it. The
// terminator counts towards the size, as in AddString.
status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    return ReplaceData(name, B_STRING_TYPE, index, string,
                       static_cast<ssize_t>(strlen(string) + 1));
}

status_t BMessage::ReplacePoint(const char* name, BPoint point)
{
    return ReplaceData(name, B_POINT_TYPE, 0, &point, sizeof(point));
}

status_t BMessage::ReplaceMessenger(const char* name, const BMessenger& messenger)
{
    FlatMessenger flat(messenger);
    return ReplaceData(name, B_MESSENGER_TYPE, 0, flat.bytes, sizeof(flat.bytes));
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    std::vector<char> flat;
    status_t status = FlattenItem(message, &flat);
    if (status != B_OK)
        return status;
    return ReplaceData(name, B_MESSAGE_TYPE, 0, flat.data(), static_cast<ssize_t>(flat.size()));
}

// Removing

status_t BMessage::RemoveData(const char* name, int32 index)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    if (index < 0)
        return B_BAD_INDEX;
    Field* field = _FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    Contents& contents = *fContents;
    if (index >= field->Count())
        return B_BAD_INDEX;
    // Removing the last item removes the field and its name, so a field with no items isn't left
    // behind.
    if (field->count == 1)
        return RemoveName(name);
    // Both are read before any change, as the erasing below alters the ends they come from.
    uint32 start = _ItemStart(*field, index);
    uint32 size = _ItemSize(*field, index);
    contents.data.erase(contents.data.begin() + start, contents.data.begin() + start + size);
    int64 endsDelta = 0;
    if (!field->fixedSize) {
        // The items behind the removed one end earlier by its size, and then its own end goes.
        // With ends 3, 8 and 12, removing item 1 of 5 bytes first makes the last end 7, then
        // leaves 3 and 7.
        for (uint32 i = static_cast<uint32>(index) + 1; i < field->count; i++)
            contents.ends[field->endsOffset + i] -= size;
        contents.ends.erase(contents.ends.begin() + field->endsOffset + index);
        endsDelta = -1;
    }
    field->count--;
    field->dataSize -= size;
    _ShiftFieldsAfter(static_cast<size_t>(field - contents.fields.data()),
                      -static_cast<int64>(size), endsDelta, 0);
    return B_OK;
}

// Takes the field with all its items. Its stretch is cut from each buffer first, then the later
// fields are moved, and its entry in fields goes last.
status_t BMessage::RemoveName(const char* name)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    Field* field = _FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    Contents& contents = *fContents;
    size_t fieldIndex = static_cast<size_t>(field - contents.fields.data());
    Field gone = *field;
    contents.data.erase(contents.data.begin() + gone.dataOffset,
                        contents.data.begin() + gone.dataOffset + gone.dataSize);
    int64 endsDelta = 0;
    if (!gone.fixedSize) {
        contents.ends.erase(contents.ends.begin() + gone.endsOffset,
                            contents.ends.begin() + gone.endsOffset + gone.count);
        endsDelta = -static_cast<int64>(gone.count);
    }
    // One more than the length, to take the terminator too; the name delta below has to match it.
    contents.names.erase(gone.nameOffset, gone.nameLength + 1);
    _ShiftFieldsAfter(fieldIndex, -static_cast<int64>(gone.dataSize), endsDelta,
                      -static_cast<int64>(gone.nameLength + 1));
    // Erased after the shift, which starts at fieldIndex + 1. Were it erased first, the next field
    // would slip into this place and keep its old offsets.
    contents.fields.erase(contents.fields.begin() + static_cast<ptrdiff_t>(fieldIndex));
    return B_OK;
}

// The value comes from MessageAccess::SetSender, not from a field, so MakeEmpty leaves it alone.
team_id BMessage::SenderTeam() const
{
    return fSenderTeam;
}

bool BMessage::WasDropped() const
{
    return fDropped;
}

// The offset is optional. The point has a meaning of its own only when WasDropped is true, as
// MarkDragged resets it to a default BPoint.
BPoint BMessage::DropPoint(BPoint* offset) const
{
    if (offset != nullptr)
        *offset = fDropOffset;
    return fDropPoint;
}

void BMessage::PrintToStream() const
{
    const Contents& contents = _Read();
    // Writes a 32-bit code as four characters, highest byte first, so 0x41424344 prints as ABCD.
    // Bytes outside printable ASCII become dots, so the code 1 prints as four dots. The buffer
    // needs five bytes for the terminator.
    auto code = [](uint32 value, char* out) {
        for (int i = 0; i < 4; i++) {
            char c = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
            out[i] = (c >= 32 && c < 127) ? c : '.';
        }
        out[4] = '\0';
    };
    char text[5];
    code(what, text);
    printf("BMessage('%s') {%s\n", text, fDropped ? " dropped" : "");
    // Lists names, types and counts; the values of the items aren't printed.
    for (const Field& field : contents.fields) {
        code(field.type, text);
        printf("        %s, type = '%s', count = %d\n", _Name(field), text, field.Count());
    }
    printf("}\n");
}
