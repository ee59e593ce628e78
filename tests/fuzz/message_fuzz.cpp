// BMessage::Unflatten from a buffer and from a stream: never a crash, a hang or an unbounded
// allocation; a failure leaves the message as it was; what is accepted flattens again to a
// form that reads back the same, and both entry points agree.
#include <DataIO.h>
#include <Message.h>
#include <Messenger.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<char> Flat(const BMessage& message)
{
    std::vector<char> flat(static_cast<size_t>(message.FlattenedSize()));
    if (message.Flatten(flat.data(), static_cast<ssize_t>(flat.size())) != B_OK)
        abort();
    return flat;
}

// Reads every item back through the public calls, as a receiver would.
void Touch(const BMessage& message)
{
    char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        for (int32 j = 0; j < count; j++) {
            const void* data;
            ssize_t size;
            if (message.FindData(name, type, j, &data, &size) != B_OK || size < 0)
                abort();
        }
        const char* text;
        BMessenger messenger;
        BMessage inner;
        BPoint point;
        switch (type) {
        case B_STRING_TYPE:
            if (message.FindString(name, &text) != B_OK)
                abort();
            break;
        case B_MESSENGER_TYPE:
            if (message.FindMessenger(name, &messenger) != B_OK)
                abort();
            break;
        case B_POINT_TYPE:
            if (message.FindPoint(name, &point) != B_OK)
                abort();
            break;
        case B_MESSAGE_TYPE:
            message.FindMessage(name, &inner);
            break;
        default:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    BMessage message('kept');
    message.AddInt32("kept", 1);
    const std::vector<char> before = Flat(message);

    status_t status = message.Unflatten(bytes, static_cast<ssize_t>(size));
    if (status != B_OK) {
        if (Flat(message) != before)
            abort();
    } else {
        Touch(message);
        std::vector<char> flat = Flat(message);
        BMessage again;
        if (again.Unflatten(flat.data(), static_cast<ssize_t>(flat.size())) != B_OK ||
            Flat(again) != flat)
            abort();
    }

    BMemoryIO stream(data, size);
    BMessage fromStream;
    status_t streamStatus = fromStream.Unflatten(&stream);
    if ((streamStatus == B_OK) != (status == B_OK))
        abort();
    if (status == B_OK && Flat(fromStream) != Flat(message))
        abort();
    return 0;
}
