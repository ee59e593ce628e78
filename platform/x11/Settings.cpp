/*
 * Turns the raw settings bytes into two maps and picks the device scale from the first source that
 * gives a usable one. ParseXSettings() walks the bytes through Reader, which keeps the position
 * and checks every read against the size. ChooseDeviceScale() takes the finished maps and the
 * resource text; the helpers it asks return 0 for "no answer", which is what sends it on to the
 * next source.
 */
#include "x11/Settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <algorithm>

namespace velmoor::x11 {

namespace {

// A larger count in the header is refused before any entry is read or stored.
constexpr size_t kMaxSettings = 4096;

// Reads forward through borrowed bytes, which must outlive it. fPosition never passes fSize, so
// fSize - fPosition cannot wrap; a read that does not fit returns false and moves nothing.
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
        // A count of 5 takes 8 bytes and a count of 8 takes 8. Where size_t has 32 bits,
        // 0xFFFFFFFF would wrap to 0, which the test for padded < count catches.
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

// A whole number from 1 to kMaxDeviceScale, or 0.
int32 ScaleFrom(const char* text)
{
    // strtol would accept leading blanks and a sign, so the first character must already be a
    // digit.
    if (text == nullptr || *text < '0' || *text > '9')
        return 0;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // Blanks may follow the number but nothing else: "2 " gives 2, "2.5" and "2x" give 0.
    while (*end == ' ' || *end == '\t')
        end++;
    if (errno != 0 || *end != '\0' || value < 1 || value > kMaxDeviceScale)
        return 0;
    return static_cast<int32>(value);
}

int32 ScaleFromDpi(double dpi)
{
    // Written as a negation so that NaN fails too; the upper bound of 6144 keeps the cast below
    // well within int32.
    if (!(dpi > 0) || dpi > 96.0 * 64)
        return 0;
    // The nearest multiple of 96; exactly half way goes to the smaller one.
    int32 scale = static_cast<int32>(std::ceil(dpi / 96.0 - 0.5));
    // 40 dpi rounds to 0 and is raised to 1; 960 dpi rounds to 10 and is lowered to 8.
    return std::clamp<int32>(scale, 1, kMaxDeviceScale);
}

} // namespace

// Scans line by line without stopping at a match, since a later line may replace the value.
std::string ResourceValue(const char* resources, const char* name)
{
    if (resources == nullptr)
        return "";
    size_t nameLength = std::strlen(name);
    std::string found;
    for (const char* line = resources; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        size_t length = end != nullptr ? size_t(end - line) : std::strlen(line);
        std::string text(line, length);
        // "name:" then the value, blanks around it ignored; a later line wins, as with xrdb.
        if (text.compare(0, nameLength, name) == 0) {
            // Only blanks may stand between the name and its colon, so a longer name that merely
            // begins with this one does not match.
            size_t at = nameLength;
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
                at++;
            if (at < text.size() && text[at] == ':') {
                at++;
                while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
                    at++;
                size_t last = text.size();
                while (last > at &&
                       (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r'))
                    last--;
                found = text.substr(at, last - at);
            }
        }
        // The last line may lack its newline; stepping on from a null end would be invalid.
        if (end == nullptr)
            break;
        line = end + 1;
    }
    return found;
}

int32 ChooseDeviceScale(const ScaleSources& sources)
{
    if (int32 scale = ScaleFrom(sources.environment))
        return scale;
    if (sources.settings != nullptr) {
        // A factor outside the range is not clamped: 0 or 9 leaves the choice to Xft/DPI.
        auto factor = sources.settings->integers.find("Gdk/WindowScalingFactor");
        if (factor != sources.settings->integers.end() && factor->second >= 1 &&
            factor->second <= kMaxDeviceScale)
            return factor->second;
        auto dpi = sources.settings->integers.find("Xft/DPI");
        if (dpi != sources.settings->integers.end()) {
            // For example 196608 / 1024 is 192 dpi, which gives 2.
            if (int32 scale = ScaleFromDpi(dpi->second / 1024.0))
                return scale;
        }
    }
    std::string dpi = ResourceValue(sources.resources, "Xft.dpi");
    // The leading digit keeps out signs, blanks and the words strtod knows, such as "inf" and
    // "nan".
    if (!dpi.empty() && dpi[0] >= '0' && dpi[0] <= '9') {
        char* end = nullptr;
        double value = std::strtod(dpi.c_str(), &end);
        if (*end == '\0') {
            if (int32 scale = ScaleFromDpi(value))
                return scale;
        }
    }
    return 1;
}

bool ParseXSettings(const uint8* data, size_t size, XSettings* settings)
{
    if (data == nullptr || size < 12)
        return false;
    uint8 order = data[0];
    if (order > 1)
        return false;
    // A first byte of 1 means the numbers are big-endian, 0 little-endian.
    Reader reader(data, size, order == 1);
    uint32 serial = 0;
    uint32 count = 0;
    // The 12-byte header: the order byte with three unused ones, the serial, and the number of
    // entries.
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
            // The bits are kept and read as signed; a name that comes twice keeps its last value.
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
        // Colors are not kept, but their 8 bytes must be stepped over to reach the next entry.
        case 2:
            if (!reader.Skip(8))
                return false;
            break;
        // The length of an unknown type is unknown too, so the next entry cannot be found.
        default:
            return false;
        }
    }
    return true;
}

} // namespace velmoor::x11
