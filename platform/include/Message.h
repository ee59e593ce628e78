// BMessage: a 32-bit code and named fields of typed items.
//
// Fields keep the order in which they were first added; adding to an existing name appends an
// item (of the same type). A message is a plain value: copies are deep, and posting or sending
// a message sends a copy, so the sender keeps what it built. A message is used by one thread
// at a time.
//
// The flat form (Flatten/Unflatten) is what crosses between processes and what the settings
// file and the MIME database store. Unflatten checks every length against the bytes given and
// refuses anything malformed with an error status.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>
#include <Size.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <memory>
#include <string>
#include <vector>

class BDataIO;
class BMessenger;

namespace velmoor {
struct MessageAccess;
}

class VELMOOR_EXPORT BMessage
{
public:
    uint32 what = 0;

    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage& other);
    BMessage(BMessage&& other) noexcept;
    virtual ~BMessage();
    BMessage& operator=(const BMessage& other);
    BMessage& operator=(BMessage&& other) noexcept;

    // Field information. With B_ANY_TYPE, GetInfo by index counts every field; otherwise the
    // n-th field of that type, in field order. nameFound points into the message.
    status_t GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
                     int32* countFound = nullptr) const;
    status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
    status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
    status_t GetInfo(const char* name, type_code* typeFound, int32* countFound,
                     bool* fixedSize) const;
    int32 CountNames(type_code type) const;
    bool IsEmpty() const;
    status_t MakeEmpty();
    bool HasData(const char* name, type_code type = B_ANY_TYPE, int32 index = 0) const;

    // Adding. A data field is fixed-size when every item has the same size; a fixed-size field
    // refuses an item of another size with B_BAD_VALUE. Adding to a name of another type gives
    // B_BAD_TYPE.
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                     bool isFixedSize = true, int32 count = 1);
    status_t AddBool(const char* name, bool value);
    status_t AddInt8(const char* name, int8 value);
    status_t AddInt16(const char* name, int16 value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddUInt32(const char* name, uint32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddString(const char* name, const char* string);
    status_t AddString(const char* name, const std::string& string);
    status_t AddPoint(const char* name, BPoint point);
    status_t AddRect(const char* name, BRect rect);
    status_t AddSize(const char* name, BSize size);
    status_t AddColor(const char* name, rgb_color color);
    status_t AddPointer(const char* name, const void* pointer);
    status_t AddMessenger(const char* name, const BMessenger& messenger);
    status_t AddMessage(const char* name, const BMessage* message);

    // Finding. B_NAME_NOT_FOUND for a missing name, B_BAD_TYPE for another type, B_BAD_INDEX
    // for a missing item. Data and string pointers stay valid until the message changes.
    status_t FindData(const char* name, type_code type, int32 index, const void** data,
                      ssize_t* numBytes) const;
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindInt8(const char* name, int32 index, int8* value) const;
    status_t FindInt8(const char* name, int8* value) const;
    status_t FindInt16(const char* name, int32 index, int16* value) const;
    status_t FindInt16(const char* name, int16* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindUInt32(const char* name, int32 index, uint32* value) const;
    status_t FindUInt32(const char* name, uint32* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindDouble(const char* name, double* value) const;
    status_t FindString(const char* name, int32 index, const char** string) const;
    status_t FindString(const char* name, const char** string) const;
    status_t FindString(const char* name, int32 index, std::string* string) const;
    status_t FindString(const char* name, std::string* string) const;
    status_t FindPoint(const char* name, int32 index, BPoint* point) const;
    status_t FindPoint(const char* name, BPoint* point) const;
    status_t FindRect(const char* name, int32 index, BRect* rect) const;
    status_t FindRect(const char* name, BRect* rect) const;
    status_t FindSize(const char* name, int32 index, BSize* size) const;
    status_t FindSize(const char* name, BSize* size) const;
    status_t FindColor(const char* name, int32 index, rgb_color* color) const;
    status_t FindColor(const char* name, rgb_color* color) const;
    status_t FindPointer(const char* name, int32 index, void** pointer) const;
    status_t FindPointer(const char* name, void** pointer) const;
    status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
    status_t FindMessenger(const char* name, BMessenger* messenger) const;
    status_t FindMessage(const char* name, int32 index, BMessage* message) const;
    status_t FindMessage(const char* name, BMessage* message) const;

    // Convenience getters that return a default when the item is missing.
    bool GetBool(const char* name, bool defaultValue = false) const;
    int32 GetInt32(const char* name, int32 defaultValue) const;
    int64 GetInt64(const char* name, int64 defaultValue) const;
    const char* GetString(const char* name, const char* defaultValue = nullptr) const;

    // Replacing an existing item keeps its place; a fixed-size field needs the same size.
    status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
                         ssize_t numBytes);
    status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceInt64(const char* name, int64 value);
    status_t ReplaceString(const char* name, const char* string);
    status_t ReplaceString(const char* name, int32 index, const char* string);
    status_t ReplacePoint(const char* name, BPoint point);
    status_t ReplaceMessenger(const char* name, const BMessenger& messenger);
    status_t ReplaceMessage(const char* name, const BMessage* message);

    // Removing: one item (the field goes when its last item goes), or the whole field.
    status_t RemoveData(const char* name, int32 index = 0);
    status_t RemoveName(const char* name);

    // Drag and drop. The mark is kept by copies and by every post and send.
    bool WasDropped() const;
    // Where the drop happened, in screen coordinates; offset receives the drag image offset.
    BPoint DropPoint(BPoint* offset = nullptr) const;

    // The process that sent or posted this message: for one from another process, the process
    // the kernel names as the far end of its connection; -1 for a message never sent. It is not
    // part of the flat form, so no sender can claim another's.
    team_id SenderTeam() const;

    // The flat form.
    ssize_t FlattenedSize() const;
    status_t Flatten(char* buffer, ssize_t size) const;
    status_t Flatten(BDataIO* stream, ssize_t* size = nullptr) const;
    status_t Unflatten(const char* buffer, ssize_t size);
    status_t Unflatten(BDataIO* stream);

    void PrintToStream() const;

private:
    friend struct velmoor::MessageAccess;
    struct Field;
    struct Contents;

    Field* _FindField(const char* name);
    const Field* _FindField(const char* name) const;
    uint32 _ItemStart(const Field& field, int32 index) const;
    uint32 _ItemSize(const Field& field, int32 index) const;
    const char* _Name(const Field& field) const;
    void _ShiftFieldsAfter(size_t fieldIndex, int64 dataDelta, int64 endsDelta, int64 nameDelta);
    status_t _FindItem(const char* name, type_code type, int32 index, const void** data,
                       ssize_t* size) const;
    template <typename T>
    status_t _FindValue(const char* name, type_code type, int32 index, T* value) const;

    // The fields; an empty message has none to hold, so that a model message that waits in
    // every control costs little until it is sent.
    const Contents& _Read() const;
    Contents& _Write();

    std::unique_ptr<Contents> fContents;
    bool fDropped = false;
    BPoint fDropPoint;
    BPoint fDropOffset;
    team_id fSenderTeam = -1;
};

#endif // _MESSAGE_H
