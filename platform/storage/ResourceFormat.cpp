/*
 * Packs resources into the bytes of one section, unpacks them again, and finds that section inside
 * an ELF file. ReadResourcesFromElf goes from the file header to the section table, then to the
 * name table, then to the section, whose bytes it hands to ParseResourceSection. That function
 * reads the layout BuildResourceSection writes. The section's own numbers go through PutU32 and
 * GetU32 and are little-endian, while ELF fields go through ElfFields in the order the file
 * declares. Sizes taken from the input are checked against a limit or the file size before memory
 * is set aside for them.
 */
#include "storage/ResourceFormat.h"

#include <cstring>
#include <set>
#include <utility>

namespace velmoor {

namespace {

// Appends the lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::string* out, uint32 value)
{
    for (int i = 0; i < 4; i++)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Needs four readable bytes at p. Each byte is widened before its shift, because a byte of 0x80 or
// more shifted by 24 as an int would run into the sign bit.
uint32 GetU32(const unsigned char* p)
{
    return static_cast<uint32>(p[0]) | static_cast<uint32>(p[1]) << 8 |
           static_cast<uint32>(p[2]) << 16 | static_cast<uint32>(p[3]) << 24;
}

// Reads the fields of ELF headers in the file's byte order.
class ElfFields
{
public:
    ElfFields(const unsigned char* data, size_t size, bool bigEndian)
        : fData(data), fSize(size), fBigEndian(bigEndian)
    {
    }

    // Leaves value untouched when the field lies outside the data, so callers that ignore the
    // result set it to 0 first.
    bool Get(size_t offset, size_t width, uint64* value) const
    {
        // Compares with what is left instead of adding, since offset + width could wrap around and
        // pass.
        if (offset > fSize || width > fSize - offset)
            return false;
        uint64 result = 0;
        for (size_t i = 0; i < width; i++) {
            // Visits the most significant byte first. For a little-endian field of width 4 the
            // indexes run 3, 2, 1, 0, so the bytes 34 12 00 00 give 0x1234.
            size_t index = fBigEndian ? i : width - 1 - i;
            result = (result << 8) | fData[offset + index];
        }
        *value = result;
        return true;
    }

private:
    const unsigned char* fData;
    size_t fSize;
    bool fBigEndian;
};

// The offsets of the fields that are read, for 32- and 64-bit files.
struct ElfLayout
{
    size_t headerSize;
    // Positions in the file header. Only shoff varies in width; the other three are read as 2
    // bytes.
    size_t shoff, shoffWidth, shentsize, shnum, shstrndx;
    size_t sectionHeaderSize;
    // Positions within one section header; wordWidth is the width of its offset and size fields.
    size_t nameAt, typeAt, offsetAt, sizeAt, linkAt, wordWidth;
};

constexpr ElfLayout kElf32 = {52, 32, 4, 46, 48, 50, 40, 0, 4, 16, 20, 24, 4};
constexpr ElfLayout kElf64 = {64, 40, 8, 58, 60, 62, 64, 0, 4, 24, 32, 40, 8};

// A section of this type takes up no bytes in the file, so its offset and size describe nothing
// that can be read.
constexpr uint32 kSectionNoBits = 8;
constexpr uint64 kSectionIndexEscape = 0xffff; // the real index is in section 0's link
constexpr uint64 kSectionReservedLow = 0xff00;
constexpr size_t kMaxSectionTableSize = 4 * 1024 * 1024;
constexpr size_t kMaxNameTableSize = 1024 * 1024;

// Repeats ReadAt because it may deliver less than asked. Data that ends too early is B_BAD_DATA,
// and a size of 0 succeeds without a read.
status_t ReadExactlyAt(BPositionIO* file, uint64 offset, void* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t got = file->ReadAt(static_cast<off_t>(offset + done),
                                   static_cast<char*>(buffer) + done, size - done);
        if (got < 0)
            return static_cast<status_t>(got);
        if (got == 0)
            return B_BAD_DATA;
        done += static_cast<size_t>(got);
    }
    return B_OK;
}

// The subtraction cannot wrap, as offset <= total is tested first. Offset 90 with size 20 in 100
// bytes fails, because 20 > 10.
bool FitsIn(uint64 offset, uint64 size, uint64 total)
{
    return offset <= total && size <= total - offset;
}

} // namespace

// Works in two passes: the first checks the items and adds up the size, the second writes. The
// caller's string is replaced only at the end, so a refusal leaves it as it was.
status_t BuildResourceSection(const std::vector<ResourceItem>& items, std::string* section)
{
    if (items.size() > kMaxResourceCount)
        return B_BAD_VALUE;
    std::set<std::pair<type_code, int32>> seen;
    uint64 total = kResourceHeaderSize + kResourceEntrySize * items.size();
    for (const ResourceItem& item : items) {
        if (!seen.insert({item.type, item.id}).second)
            return B_NAME_IN_USE;
        total += item.name.size() + item.data.size();
    }
    // This limit also ensures that the sizes and positions below fit their 32-bit fields.
    if (total > kMaxResourceSectionSize)
        return B_BAD_VALUE;

    std::string out;
    out.reserve(total);
    PutU32(&out, kResourceMagic);
    PutU32(&out, static_cast<uint32>(items.size()));
    PutU32(&out, static_cast<uint32>(total));
    PutU32(&out, 0);
    // Tracks where the next name or data will lie. With two items the first name starts at 16 + 2
    // * 24 = 64; if it has 3 bytes, its data starts at 67.
    uint32 position = static_cast<uint32>(kResourceHeaderSize + kResourceEntrySize * items.size());
    for (const ResourceItem& item : items) {
        PutU32(&out, item.type);
        PutU32(&out, static_cast<uint32>(item.id));
        PutU32(&out, position);
        PutU32(&out, static_cast<uint32>(item.name.size()));
        position += static_cast<uint32>(item.name.size());
        PutU32(&out, position);
        PutU32(&out, static_cast<uint32>(item.data.size()));
        position += static_cast<uint32>(item.data.size());
    }
    // Must follow the same order as the loop above, name before data and item by item, or the
    // offsets in the table would point at the wrong bytes.
    for (const ResourceItem& item : items) {
        out += item.name;
        out += item.data;
    }
    *section = std::move(out);
    return B_OK;
}

status_t ParseResourceSection(const void* data, size_t size, std::vector<ResourceItem>* items)
{
    if (data == nullptr || items == nullptr)
        return B_BAD_VALUE;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (size < kResourceHeaderSize || size > kMaxResourceSectionSize)
        return B_BAD_DATA;
    uint32 count = GetU32(bytes + 4);
    uint32 total = GetU32(bytes + 8);
    // The stored total has to match the given size exactly, so a section with padding at its end
    // is refused. Counting in 64 bits keeps the table size from overflowing.
    if (GetU32(bytes) != kResourceMagic || total != size || count > kMaxResourceCount ||
        kResourceHeaderSize + uint64(count) * kResourceEntrySize > size)
        return B_BAD_DATA;

    // Entries gather here and replace the caller's list only after the last one has passed, so a
    // bad entry late in the table changes nothing.
    std::vector<ResourceItem> result;
    result.reserve(count);
    std::set<std::pair<type_code, int32>> seen;
    for (uint32 i = 0; i < count; i++) {
        const unsigned char* entry = bytes + kResourceHeaderSize + i * kResourceEntrySize;
        uint32 nameOffset = GetU32(entry + 8), nameSize = GetU32(entry + 12);
        uint32 dataOffset = GetU32(entry + 16), dataSize = GetU32(entry + 20);
        if (!FitsIn(nameOffset, nameSize, size) || !FitsIn(dataOffset, dataSize, size))
            return B_BAD_DATA;
        ResourceItem item;
        item.type = GetU32(entry);
        item.id = static_cast<int32>(GetU32(entry + 4));
        if (!seen.insert({item.type, item.id}).second)
            return B_BAD_DATA;
        item.name.assign(reinterpret_cast<const char*>(bytes) + nameOffset, nameSize);
        // BResources hands names out as C strings, which a zero byte would cut short.
        if (item.name.find('\0') != std::string::npos)
            return B_BAD_DATA;
        item.data.assign(reinterpret_cast<const char*>(bytes) + dataOffset, dataSize);
        result.push_back(std::move(item));
    }
    *items = std::move(result);
    return B_OK;
}

status_t ReadResourcesFromElf(BPositionIO* file, std::vector<ResourceItem>* items)
{
    if (file == nullptr || items == nullptr)
        return B_BAD_VALUE;
    off_t fileSize = 0;
    // A failure here keeps its own code, while failed reads further down are reported as
    // B_BAD_DATA.
    status_t status = file->GetSize(&fileSize);
    if (status != B_OK)
        return status;
    const uint64 total = static_cast<uint64>(fileSize);

    // Sized for the larger header. The first 16 bytes are the same for both classes and tell which
    // one it is, hence the second read once the layout is known.
    unsigned char header[64] = {};
    if (total < 16 || ReadExactlyAt(file, 0, header, 16) != B_OK ||
        memcmp(header,
               "\x7f"
               "ELF",
               4) != 0)
        return B_BAD_DATA;
    const ElfLayout* layout;
    // Byte 4 gives the class, 1 for 32 bits and 2 for 64; byte 5 gives the byte order, 1 for
    // little-endian and 2 for big-endian.
    if (header[4] == 1)
        layout = &kElf32;
    else if (header[4] == 2)
        layout = &kElf64;
    else
        return B_BAD_DATA;
    if (header[5] != 1 && header[5] != 2)
        return B_BAD_DATA;
    const bool bigEndian = header[5] == 2;
    if (total < layout->headerSize || ReadExactlyAt(file, 0, header, layout->headerSize) != B_OK)
        return B_BAD_DATA;

    ElfFields fields(header, layout->headerSize, bigEndian);
    uint64 shoff = 0, shentsize = 0, shnum = 0, shstrndx = 0;
    // The results need no check: the whole header was read, and these fields lie within
    // headerSize.
    fields.Get(layout->shoff, layout->shoffWidth, &shoff);
    fields.Get(layout->shentsize, 2, &shentsize);
    fields.Get(layout->shnum, 2, &shnum);
    fields.Get(layout->shstrndx, 2, &shstrndx);
    if (shoff == 0)
        return B_ENTRY_NOT_FOUND; // no section table: nothing can hold resources
    // Entries larger than the known layout are accepted; the file's own shentsize is the step from
    // one to the next.
    if (shentsize < layout->sectionHeaderSize || !FitsIn(shoff, shentsize, total))
        return B_BAD_DATA;

    // Section 0 holds the real count and name table index when they do not fit the header.
    std::vector<unsigned char> first(shentsize);
    if (ReadExactlyAt(file, shoff, first.data(), first.size()) != B_OK)
        return B_BAD_DATA;
    ElfFields firstFields(first.data(), first.size(), bigEndian);
    if (shnum == 0)
        firstFields.Get(layout->sizeAt, layout->wordWidth, &shnum);
    if (shstrndx == kSectionIndexEscape) {
        firstFields.Get(layout->linkAt, 4, &shstrndx);
    } else if (shstrndx >= kSectionReservedLow) {
        return B_BAD_DATA;
    }
    // Limiting shnum by division first keeps the product below from overflowing. With entries of
    // 64 bytes, 4194304 / 64 = 65536 sections are allowed.
    if (shnum == 0 || shnum > kMaxSectionTableSize / shentsize ||
        !FitsIn(shoff, shnum * shentsize, total) || shstrndx >= shnum)
        return B_BAD_DATA;

    std::vector<unsigned char> table(shnum * shentsize);
    if (ReadExactlyAt(file, shoff, table.data(), table.size()) != B_OK)
        return B_BAD_DATA;
    ElfFields sections(table.data(), table.size(), bigEndian);
    // Stays inside the table as long as index < shnum, because shentsize is at least the size of
    // the header layout.
    auto field = [&](uint64 index, size_t at, size_t width) {
        uint64 value = 0;
        sections.Get(index * shentsize + at, width, &value);
        return value;
    };

    uint64 namesOffset = field(shstrndx, layout->offsetAt, layout->wordWidth);
    uint64 namesSize = field(shstrndx, layout->sizeAt, layout->wordWidth);
    if (field(shstrndx, layout->typeAt, 4) == kSectionNoBits || namesSize > kMaxNameTableSize ||
        !FitsIn(namesOffset, namesSize, total))
        return B_BAD_DATA;
    std::string names(namesSize, '\0');
    if (ReadExactlyAt(file, namesOffset, names.data(), names.size()) != B_OK)
        return B_BAD_DATA;

    // Starts at 1 because entry 0 is the reserved null section.
    for (uint64 i = 1; i < shnum; i++) {
        uint64 nameAt = field(i, layout->nameAt, 4);
        // A name that lies outside the table only rules out this section, not the file.
        if (nameAt >= names.size())
            continue;
        // Comparing up to the terminating zero demands the exact name; one that merely begins with
        // it does not match.
        size_t end = names.find('\0', nameAt);
        if (end == std::string::npos ||
            names.compare(nameAt, end - nameAt, kResourceSectionName) != 0)
            continue;
        uint64 offset = field(i, layout->offsetAt, layout->wordWidth);
        uint64 size = field(i, layout->sizeAt, layout->wordWidth);
        if (field(i, layout->typeAt, 4) == kSectionNoBits || size > kMaxResourceSectionSize ||
            !FitsIn(offset, size, total))
            return B_BAD_DATA;
        std::vector<unsigned char> section(size);
        if (ReadExactlyAt(file, offset, section.data(), section.size()) != B_OK)
            return B_BAD_DATA;
        // The first section of that name decides: if it is malformed the search does not go on to
        // another.
        return ParseResourceSection(section.data(), section.size(), items);
    }
    return B_ENTRY_NOT_FOUND;
}

} // namespace velmoor
