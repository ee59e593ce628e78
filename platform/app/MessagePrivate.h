// What the platform itself changes in a message beyond the public calls.
#ifndef VELMOOR_APP_MESSAGE_PRIVATE_H
#define VELMOOR_APP_MESSAGE_PRIVATE_H

#include <Message.h>

// A message keeps all its bytes in three buffers, so that building one (and unflattening one,
// which the transport does for every message) costs a few allocations, not a few per field:
// the names, each with its terminator, in `names`; the items, field after field and item after
// item, in `data`; and for each variable-size field the end of each item (relative to the
// field's first byte) in `ends`, field after field. A fixed-size field needs no ends.
struct BMessage::Field
{
    uint32 nameOffset = 0;
    uint32 nameLength = 0;
    type_code type = 0;
    bool fixedSize = false;
    uint32 count = 0;
    uint32 dataOffset = 0;
    uint32 dataSize = 0;
    uint32 itemSize = 0;   // fixed-size fields
    uint32 endsOffset = 0; // variable-size fields

    int32 Count() const { return static_cast<int32>(count); }
};

// Made with the first field.
struct BMessage::Contents
{
    std::vector<Field> fields;
    std::string names;
    std::vector<char> data;
    std::vector<uint32> ends;
};

namespace velmoor {

// Upper limits of the flat form; Unflatten refuses anything larger.
constexpr size_t kMaxFlatMessageSize = 16 * 1024 * 1024;
constexpr size_t kMaxFieldCount = 4096;
constexpr size_t kMaxItemCount = 1 << 20;
constexpr size_t kFlatHeaderSize = 36;
constexpr uint32 kFlatMagic = 'VMS1';

struct MessageAccess
{
    // A message that was dropped, at the drop point (screen), its image's offset with it.
    static void MarkDropped(BMessage& message, BPoint dropPoint, BPoint dropOffset = BPoint())
    {
        message.fDropped = true;
        message.fDropPoint = dropPoint;
        message.fDropOffset = dropOffset;
    }
    // Set on every message as it is queued at its looper.
    static void SetSender(BMessage& message, team_id team) { message.fSenderTeam = team; }
    // A message being dragged: not dropped yet, carrying where the pointer holds its image.
    static void MarkDragged(BMessage& message, BPoint dropOffset)
    {
        message.fDropped = false;
        message.fDropPoint = BPoint();
        message.fDropOffset = dropOffset;
    }
};

} // namespace velmoor

#endif // VELMOOR_APP_MESSAGE_PRIVATE_H
