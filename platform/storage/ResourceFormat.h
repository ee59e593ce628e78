// The resources of a program as they lie in its executable: one ELF section (kSectionName)
// holding a table of resources. The resource compiler writes it; BResources reads it.
//
//     header   magic 'VRS1', resource count, total size, reserved 0       (16 bytes)
//     entry    type, id, name offset, name size, data offset, data size   (24 bytes each)
//     then the names and data, anywhere after the table
//
// All numbers little-endian; offsets count from the start of the section.
#ifndef VELMOOR_STORAGE_RESOURCE_FORMAT_H
#define VELMOOR_STORAGE_RESOURCE_FORMAT_H

#include <DataIO.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

namespace velmoor {

constexpr char kResourceSectionName[] = ".velmoor.rsrc";
constexpr uint32 kResourceMagic = 'VRS1';
constexpr size_t kResourceHeaderSize = 16;
constexpr size_t kResourceEntrySize = 24;
constexpr size_t kMaxResourceCount = 4096;
constexpr size_t kMaxResourceSectionSize = 16 * 1024 * 1024;

struct ResourceItem
{
    type_code type = 0;
    int32 id = 0;
    std::string name;
    std::string data;
};

// The section's bytes for the items. Refuses more than kMaxResourceCount items, two items of
// one type and id, and a result over kMaxResourceSectionSize.
status_t BuildResourceSection(const std::vector<ResourceItem>& items, std::string* section);

// Reads a section; every offset and size is checked against the bytes given. B_BAD_DATA for
// anything malformed, and items is left unchanged then.
status_t ParseResourceSection(const void* data, size_t size, std::vector<ResourceItem>* items);

// Finds the resource section in an ELF file (32 or 64 bits, either byte order) and parses it.
// B_BAD_DATA for a file that is not ELF or whose headers do not hold together,
// B_ENTRY_NOT_FOUND for an ELF file without resources.
status_t ReadResourcesFromElf(BPositionIO* file, std::vector<ResourceItem>* items);

} // namespace velmoor

#endif // VELMOOR_STORAGE_RESOURCE_FORMAT_H
