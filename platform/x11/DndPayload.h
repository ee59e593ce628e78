// What a drag carries between programs, apart from the protocol: the data a dragged message
// offers under each type, and the dropped message made from what another program offers.
//
// A drag offers the whole message, flattened, under our own type; the color of its first
// 'RGBC' field (four bytes or more) as application/x-color; and its "text/plain" field as
// text. A drop from another program becomes a B_PASTE message: a color holds "text/plain"
// ("#RRGGBB", 7 bytes, 'MIME') and "RGBColor" ('RGBC'), as a swatch's drag does; text that is
// exactly "#" and six hexadecimal digits holds the same (the text as dropped); other text
// holds only "text/plain". Everything here is plain data: no X connection, no threads.
#ifndef VELMOOR_X11_DND_PAYLOAD_H
#define VELMOOR_X11_DND_PAYLOAD_H

#include <Message.h>

#include <string>
#include <vector>

namespace velmoor::dnd {

constexpr const char* kMessageMimeType = "application/x-vnd.velmoor-message";
constexpr const char* kColorMimeType = "application/x-color";

// The kinds of data, in the order a drop prefers them.
enum class DataKind
{
    kMessage,   // our own type: a flattened message
    kColor,     // application/x-color: four uint16 R, G, B, A
    kUtf8Text,  // UTF8_STRING, text/plain;charset=utf-8
    kLatin1Text // STRING, text/plain (ISO-8859-1)
};

// Upper limits of what a drop takes from another program, in bytes.
constexpr size_t kMaxTextBytes = 1024 * 1024;
constexpr size_t kColorBytes = 8;
size_t MaxBytes(DataKind kind);

// What one dragged message offers.
struct Offer
{
    std::vector<uint8> flat; // the message flattened
    bool hasColor = false;
    uint16 color[4] = {0, 0, 0, 0}; // R, G, B, A, 0-65535
    bool hasText = false;
    std::string text; // UTF-8
};

// B_BAD_VALUE when the message cannot be flattened.
status_t MakeOffer(const BMessage& message, Offer* offer);

// The bytes of one kind with their property format (8 or 16); false when the drag does not
// offer that kind. Latin-1 text replaces what ISO-8859-1 cannot hold with '?'.
bool DataFor(const Offer& offer, DataKind kind, std::vector<uint8>* bytes, int* format);

// The dropped message from data of another program (or of another of our processes, for
// kMessage). B_BAD_DATA for malformed data (a color that is not exactly eight bytes of format
// 8 or 16, a message that does not unflatten, text that is empty or not UTF-8 where UTF-8 is
// promised), B_NO_MEMORY for more than MaxBytes(kind). The result is not yet marked dropped.
status_t MessageFromData(DataKind kind, const uint8* data, size_t length, int format,
                         BMessage* message);

// "#RRGGBB" in upper case.
std::string ColorText(uint8 red, uint8 green, uint8 blue);

} // namespace velmoor::dnd

#endif // VELMOOR_X11_DND_PAYLOAD_H
