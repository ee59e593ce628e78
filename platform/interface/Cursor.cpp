/*
 * Builds the shape that a BCursor shares with its copies, from one-bit data, a standard id, a
 * bitmap or an archive. Input that is refused leaves fData null, which InitCheck() reports as
 * B_BAD_VALUE and the other methods allow for. A shape is filled in completely before it goes into
 * fData, and is const from then on except for the backend's handle. When the last reference goes,
 * ~CursorData gives that handle back.
 */
#include <Cursor.h>

#include <Bitmap.h>
#include <Message.h>

#include "interface/Backend.h"
#include "interface/ColorSpaces.h"
#include "interface/CursorData.h"

#include <cstring>

namespace velmoor {

// A handle of 0 means that no backend cursor was made, so there is nothing to release. Without a
// connected backend the handle is simply dropped.
CursorData::~CursorData()
{
    uint32 made = handle.load();
    if (made != 0) {
        if (Backend* backend = Backend::IfConnected())
            backend->ReleaseCursor(made);
    }
}

} // namespace velmoor

using velmoor::CursorData;

namespace {

// Four header bytes, then 32 bytes of image and 32 of mask.
constexpr size_t kOneBitSize = 68;

std::shared_ptr<const CursorData> FromOneBit(const uint8* bytes)
{
    // Only a side of 16 and a depth of 1 are accepted. The pointer comes without a length, so the
    // caller must provide all 68 bytes.
    if (bytes == nullptr || bytes[0] != 16 || bytes[1] != 1)
        return nullptr;
    auto data = std::make_shared<CursorData>();
    data->kind = CursorData::Kind::kOneBit;
    // The vertical position comes first. Masking with 15 keeps the hot spot inside the 16 x 16
    // shape: 18 becomes 2.
    data->hotY = bytes[2] & 15;
    data->hotX = bytes[3] & 15;
    std::memcpy(data->image, bytes + 4, 32);
    std::memcpy(data->mask, bytes + 36, 32);
    return data;
}

std::shared_ptr<const CursorData> Standard(BCursorID id)
{
    auto data = std::make_shared<CursorData>();
    data->kind = CursorData::Kind::kStandard;
    data->id = id;
    return data;
}

const BCursor sSystemDefault(B_CURSOR_ID_SYSTEM_DEFAULT);
const BCursor sIBeam(B_CURSOR_ID_I_BEAM);

} // namespace

const BCursor* B_CURSOR_SYSTEM_DEFAULT = &sSystemDefault;
const BCursor* B_CURSOR_I_BEAM = &sIBeam;

BCursor::BCursor(const void* cursorData) : fData(FromOneBit(static_cast<const uint8*>(cursorData)))
{
}

BCursor::BCursor(BCursorID id) : fData(Standard(id)) {}

BCursor::BCursor(const BBitmap* bitmap, const BPoint& hotspot)
{
    if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
        return;
    BRect bounds = bitmap->Bounds();
    auto data = std::make_shared<CursorData>();
    data->kind = CursorData::Kind::kColor;
    // Bounds include both edges, so a bitmap from 0 to 31 is 32 pixels wide.
    data->width = bounds.IntegerWidth() + 1;
    data->height = bounds.IntegerHeight() + 1;
    // The hot spot is given in the bitmap's coordinates and kept relative to its top left: with
    // left 10, an x of 14 becomes 4.
    data->hotX = static_cast<int32>(hotspot.x - bounds.left);
    data->hotY = static_cast<int32>(hotspot.y - bounds.top);
    data->pixels.resize(size_t(data->width) * size_t(data->height));
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    for (int32 y = 0; y < data->height; y++) {
        // Source rows may end in padding while the shape's rows are packed, so each row is
        // converted on its own.
        velmoor::ReadPixels(bitmap->ColorSpace(), bits + int64(y) * bitmap->BytesPerRow(), 0,
                            data->width, data->pixels.data() + size_t(y) * size_t(data->width));
    }
    // Spaces without alpha read as opaque, so their transparent color has to be turned into alpha
    // 0 here. B_RGB32 is left out, and keeps its fourth byte as alpha.
    if (!velmoor::HasAlphaChannel(bitmap->ColorSpace()) && bitmap->ColorSpace() != B_RGB32) {
        for (uint32& pixel : data->pixels) {
            if ((pixel & 0x00ffffff) == velmoor::kTransparentMagic)
                pixel = 0;
        }
    }
    fData = data;
}

BCursor::BCursor(const BCursor& other) = default;

BCursor::BCursor(BMessage* archive) : BArchivable(archive)
{
    if (archive == nullptr)
        return;
    const void* bytes = nullptr;
    ssize_t size = 0;
    // The size is checked first because FromOneBit() reads 68 bytes unconditionally. It copies
    // them, so the cursor does not depend on the archive afterwards.
    if (archive->FindData("_data", B_RAW_TYPE, &bytes, &size) == B_OK &&
        size == static_cast<ssize_t>(kOneBitSize)) {
        fData = FromOneBit(static_cast<const uint8*>(bytes));
        return;
    }
    int32 id = 0;
    if (archive->FindInt32("_id", &id) == B_OK)
        fData = Standard(static_cast<BCursorID>(id));
}

BCursor::~BCursor() = default;

BCursor& BCursor::operator=(const BCursor& other) = default;

bool BCursor::operator==(const BCursor& other) const
{
    // Covers copies, which share one shape, and also makes two cursors without a shape equal.
    if (fData == other.fData)
        return true;
    if (!fData || !other.fData || fData->kind != other.fData->kind)
        return false;
    switch (fData->kind) {
    case CursorData::Kind::kStandard:
        return fData->id == other.fData->id;
    case CursorData::Kind::kOneBit:
        return fData->hotX == other.fData->hotX && fData->hotY == other.fData->hotY &&
               std::memcmp(fData->image, other.fData->image, 32) == 0 &&
               std::memcmp(fData->mask, other.fData->mask, 32) == 0;
    case CursorData::Kind::kColor:
        // Height needs no test of its own: with equal widths, pixel vectors of equal length mean
        // equal heights.
        return fData->hotX == other.fData->hotX && fData->hotY == other.fData->hotY &&
               fData->width == other.fData->width && fData->pixels == other.fData->pixels;
    }
    return false;
}

status_t BCursor::InitCheck() const
{
    return fData ? B_OK : B_BAD_VALUE;
}

BCursorID BCursor::ID() const
{
    return fData && fData->kind == CursorData::Kind::kStandard ? fData->id
                                                               : B_CURSOR_ID_SYSTEM_DEFAULT;
}

status_t BCursor::Archive(BMessage* into, bool deep) const
{
    status_t status = BArchivable::Archive(into, deep);
    // A cursor without a shape adds no fields of its own, so one restored from this archive fails
    // InitCheck() too.
    if (status != B_OK || !fData)
        return status;
    if (fData->kind == CursorData::Kind::kOneBit) {
        // Must keep the byte layout that FromOneBit() reads, hot spot y before x included.
        uint8 bytes[kOneBitSize];
        bytes[0] = 16;
        bytes[1] = 1;
        bytes[2] = static_cast<uint8>(fData->hotY);
        bytes[3] = static_cast<uint8>(fData->hotX);
        std::memcpy(bytes + 4, fData->image, 32);
        std::memcpy(bytes + 36, fData->mask, 32);
        return into->AddData("_data", B_RAW_TYPE, bytes, kOneBitSize);
    }
    return into->AddInt32("_id", fData->id);
}

BArchivable* BCursor::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BCursor"))
        return nullptr;
    return new (std::nothrow) BCursor(archive);
}

std::shared_ptr<const CursorData> BCursor::_Data() const
{
    return fData;
}
