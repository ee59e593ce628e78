/*
 * Converts between a BMessage and the byte formats a drag is offered in. On the sending side
 * MakeOffer() takes a snapshot of the message as flat bytes, color and text, and DataFor() later
 * produces the bytes of one kind from that snapshot. On the receiving side MessageFromData()
 * checks the bytes of a kind and builds a message from them, with color and text both ending in a
 * B_PASTE message. The functions share no state, and results are built in locals so that a refused
 * input leaves the caller's message or offer as it was.
 */
#include "x11/DndPayload.h"

#include <AppDefs.h>
#include <TypeConstants.h>

#include "app/MessagePrivate.h"

#include <cstdio>
#include <cstring>

namespace velmoor::dnd {

namespace {

// Scales 0..65535 to 0..255, rounding to nearest: 32768 gives (32768 * 255 + 32767) / 65535 = 128.
// It exactly undoes the multiplication by 257 in MakeOffer().
uint8 To8Bit(uint16 value)
{
    return static_cast<uint8>((uint32(value) * 255 + 32767) / 65535);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#" and six hexadecimal digits, nothing else.
bool ParseHexColor(const std::string& text, rgb_color* color)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    uint8 channels[3];
    for (int i = 0; i < 3; i++) {
        int high = HexDigit(text[size_t(1 + 2 * i)]);
        int low = HexDigit(text[size_t(2 + 2 * i)]);
        if (high < 0 || low < 0)
            return false;
        // "#FF8000" gives 255, 128 and 0; digits of either case are accepted.
        channels[i] = static_cast<uint8>(high * 16 + low);
    }
    *color = {channels[0], channels[1], channels[2], 255};
    return true;
}

// Accepts the empty string and zero bytes; MessageFromData() looks for embedded zeros itself.
bool IsUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32 code = 0;
        if (c < 0x80) {
            i++;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The sequence must end inside the text: a lone 0xc3 at the end needs one more byte and is
        // refused, while 0xc3 0xa9 passes and decodes to 0xe9.
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; k++) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
            (extra == 3 && code < 0x10000) || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

// A byte from 0x80 up becomes two: 0xe9 turns into 0xc3 0xa9.
std::string Latin1ToUtf8(const uint8* data, size_t length)
{
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; i++) {
        uint8 c = data[i];
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xc0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return text;
}

// Code points past 0xff have no Latin-1 byte and become '?', as does a stray continuation byte,
// which is skipped alone. So U+00E9 gives 0xe9 and U+20AC gives one '?'. The text of an offer is
// not checked as UTF-8, hence the bounds test in the inner loop.
std::vector<uint8> Utf8ToLatin1(const std::string& text)
{
    std::vector<uint8> bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            bytes.push_back(c);
            i++;
            continue;
        }
        size_t extra = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : 0;
        uint32 code = extra == 1 ? (c & 0x1fu) : extra == 2 ? (c & 0x0fu) : (c & 0x07u);
        for (size_t k = 1; k <= extra && i + k < text.size(); k++)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3fu);
        bytes.push_back(extra != 0 && code <= 0xff ? static_cast<uint8>(code) : uint8('?'));
        i += extra + 1;
    }
    return bytes;
}

status_t ColorMessage(rgb_color color, const std::string& text, BMessage* message)
{
    BMessage made(B_PASTE);
    made.AddData("text/plain", B_MIME_TYPE, text.data(), static_cast<ssize_t>(text.size()));
    made.AddData("RGBColor", B_RGB_COLOR_TYPE, &color, sizeof(color));
    *message = std::move(made);
    return B_OK;
}

// Text that is exactly a hexadecimal color also gets an RGBColor field, so "#ff8000" dropped from
// a text program can act as a color; the text itself is kept as received. Empty text is refused.
status_t TextMessage(const std::string& text, BMessage* message)
{
    if (text.empty())
        return B_BAD_DATA;
    rgb_color color;
    if (ParseHexColor(text, &color))
        return ColorMessage(color, text, message);
    BMessage made(B_PASTE);
    status_t status =
        made.AddData("text/plain", B_MIME_TYPE, text.data(), static_cast<ssize_t>(text.size()));
    if (status != B_OK)
        return status;
    *message = std::move(made);
    return B_OK;
}

} // namespace

size_t MaxBytes(DataKind kind)
{
    switch (kind) {
    case DataKind::kMessage:
        return kMaxFlatMessageSize;
    case DataKind::kColor:
        return kColorBytes;
    case DataKind::kUtf8Text:
    case DataKind::kLatin1Text:
        return kMaxTextBytes;
    }
    return 0;
}

std::string ColorText(uint8 red, uint8 green, uint8 blue)
{
    // Seven characters and the terminator fill the buffer exactly.
    char text[8];
    std::snprintf(text, sizeof(text), "#%.2X%.2X%.2X", red, green, blue);
    return text;
}

status_t MakeOffer(const BMessage& message, Offer* offer)
{
    Offer made;
    ssize_t size = message.FlattenedSize();
    if (size <= 0 || static_cast<size_t>(size) > kMaxFlatMessageSize)
        return B_BAD_VALUE;
    made.flat.resize(static_cast<size_t>(size));
    if (message.Flatten(reinterpret_cast<char*>(made.flat.data()), size) != B_OK)
        return B_BAD_VALUE;

    // Takes the first field of the color type, whatever its name.
    char* name = nullptr;
    if (message.GetInfo(B_RGB_COLOR_TYPE, 0, &name, nullptr) == B_OK) {
        const void* data = nullptr;
        ssize_t length = 0;
        // A color field of fewer than four bytes holds no color.
        if (message.FindData(name, B_RGB_COLOR_TYPE, 0, &data, &length) == B_OK && length >= 4) {
            const auto* bytes = static_cast<const uint8*>(data);
            made.hasColor = true;
            // Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080 and 255
            // becomes the full 65535.
            for (int i = 0; i < 4; i++)
                made.color[i] = static_cast<uint16>(bytes[i] * 257);
        }
    }

    const void* data = nullptr;
    ssize_t length = 0;
    if (message.FindData("text/plain", B_MIME_TYPE, 0, &data, &length) == B_OK) {
        made.text.assign(static_cast<const char*>(data), static_cast<size_t>(length));
        made.hasText = true;
    } else if (message.FindData("text/plain", B_STRING_TYPE, 0, &data, &length) == B_OK &&
               length > 0) {
        // A string field counts its terminator in the length, which is dropped here; the test for
        // a length above 0 keeps the subtraction from going negative. The MIME-typed field above
        // is taken whole.
        made.text.assign(static_cast<const char*>(data), static_cast<size_t>(length - 1));
        made.hasText = true;
    }
    // Text ends at a terminator, if it has one.
    if (made.hasText) {
        size_t end = made.text.find('\0');
        if (end != std::string::npos)
            made.text.resize(end);
    }
    *offer = std::move(made);
    return B_OK;
}

// Returns false, with bytes and format untouched, when the offer lacks the color or text asked
// for. The flat message can always be given.
bool DataFor(const Offer& offer, DataKind kind, std::vector<uint8>* bytes, int* format)
{
    switch (kind) {
    case DataKind::kMessage:
        *bytes = offer.flat;
        *format = 8;
        return true;
    case DataKind::kColor:
        if (!offer.hasColor)
            return false;
        // Format 16: the server takes the items in our byte order.
        bytes->resize(kColorBytes);
        std::memcpy(bytes->data(), offer.color, kColorBytes);
        *format = 16;
        return true;
    case DataKind::kUtf8Text:
        if (!offer.hasText)
            return false;
        bytes->assign(offer.text.begin(), offer.text.end());
        *format = 8;
        return true;
    case DataKind::kLatin1Text:
        if (!offer.hasText)
            return false;
        *bytes = Utf8ToLatin1(offer.text);
        *format = 8;
        return true;
    }
    return false;
}

status_t MessageFromData(DataKind kind, const uint8* data, size_t length, int format,
                         BMessage* message)
{
    // The size limit comes before any parsing, so oversized data is not copied or unflattened.
    if (length > MaxBytes(kind))
        return B_NO_MEMORY;
    if (data == nullptr && length > 0)
        return B_BAD_DATA;
    switch (kind) {
    case DataKind::kMessage: {
        if (format != 8)
            return B_BAD_DATA;
        BMessage made;
        if (made.Unflatten(reinterpret_cast<const char*>(data), static_cast<ssize_t>(length)) !=
            B_OK)
            return B_BAD_DATA;
        *message = std::move(made);
        return B_OK;
    }
    case DataKind::kColor: {
        // Eight bytes as format 16 (the server gives the items in our order), or as format 8
        // holding the same four items as they lay in the sender's memory.
        if (length != kColorBytes || (format != 16 && format != 8))
            return B_BAD_DATA;
        uint16 channels[4];
        std::memcpy(channels, data, kColorBytes);
        rgb_color color = {To8Bit(channels[0]), To8Bit(channels[1]), To8Bit(channels[2]),
                           To8Bit(channels[3])};
        // The text carries red, green and blue only; alpha survives in the RGBColor field.
        return ColorMessage(color, ColorText(color.red, color.green, color.blue), message);
    }
    case DataKind::kUtf8Text: {
        if (format != 8)
            return B_BAD_DATA;
        std::string text(reinterpret_cast<const char*>(data), length);
        // Some programs end their text with a terminator.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        // After the trimming above, a remaining zero lies inside the text: "ab" with two zeros
        // after it is accepted as "ab", but a zero between "ab" and "cd" refuses the data.
        if (!IsUtf8(text) || text.find('\0') != std::string::npos)
            return B_BAD_DATA;
        return TextMessage(text, message);
    }
    case DataKind::kLatin1Text: {
        if (format != 8)
            return B_BAD_DATA;
        // Same rule as for UTF-8, applied to the raw bytes before conversion. Data made only of
        // zeros shrinks to nothing and is refused by TextMessage().
        while (length > 0 && data[length - 1] == 0)
            length--;
        if (std::memchr(data, 0, length) != nullptr)
            return B_BAD_DATA;
        return TextMessage(Latin1ToUtf8(data, length), message);
    }
    }
    return B_BAD_DATA;
}

} // namespace velmoor::dnd
