#include "x11/Settings.h"

namespace velmoor::x11 {

namespace {

constexpr size_t kMaxSettings = 4096;

class Reader
{
public:
    Reader(const uint8* data, size_t size, bool bigEndian)
        : fData(data), fSize(size), fBigEndian(bigEndian)
    {
    }

    bool Skip(size_t count)
    {
        if (fSize - fPosition < count)
            return false;
        fPosition += count;
        return true;
    }

    bool Card8(uint8* value)
    {
        if (fSize - fPosition < 1)
            return false;
        *value = fData[fPosition++];
        return true;
    }

    bool Card16(uint16* value)
    {
        if (fSize - fPosition < 2)
            return false;
        const uint8* p = fData + fPosition;
        *value = fBigEndian ? uint16((p[0] << 8) | p[1]) : uint16(p[0] | (p[1] << 8));
        fPosition += 2;
        return true;
    }

    bool Card32(uint32* value)
    {
        if (fSize - fPosition < 4)
            return false;
        const uint8* p = fData + fPosition;
        *value =
            fBigEndian
                ? (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | p[3]
                : uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
        fPosition += 4;
        return true;
    }

    // Bytes padded to a multiple of 4.
    bool Bytes(size_t count, std::string* value)
    {
        size_t padded = (count + 3) & ~size_t(3);
        if (padded < count || fSize - fPosition < padded)
            return false;
        value->assign(reinterpret_cast<const char*>(fData + fPosition), count);
        fPosition += padded;
        return true;
    }

private:
    const uint8* fData;
    size_t fSize;
    size_t fPosition = 0;
    bool fBigEndian;
};

} // namespace

bool ParseXSettings(const uint8* data, size_t size, XSettings* settings)
{
    if (data == nullptr || size < 12)
        return false;
    uint8 order = data[0];
    if (order > 1)
        return false;
    Reader reader(data, size, order == 1);
    uint32 serial = 0;
    uint32 count = 0;
    if (!reader.Skip(4) || !reader.Card32(&serial) || !reader.Card32(&count))
        return false;
    if (count > kMaxSettings)
        return false;
    for (uint32 i = 0; i < count; i++) {
        uint8 type = 0;
        uint16 nameLength = 0;
        std::string name;
        uint32 lastChange = 0;
        if (!reader.Card8(&type) || !reader.Skip(1) || !reader.Card16(&nameLength) ||
            !reader.Bytes(nameLength, &name) || !reader.Card32(&lastChange))
            return false;
        switch (type) {
        case 0: {
            uint32 value = 0;
            if (!reader.Card32(&value))
                return false;
            settings->integers[name] = static_cast<int32>(value);
            break;
        }
        case 1: {
            uint32 length = 0;
            std::string value;
            if (!reader.Card32(&length) || !reader.Bytes(length, &value))
                return false;
            settings->strings[name] = value;
            break;
        }
        case 2:
            if (!reader.Skip(8))
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace velmoor::x11
