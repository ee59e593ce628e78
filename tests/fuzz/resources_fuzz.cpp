// The resource reader takes any file it is pointed at: feed it ELF headers and resource
// sections of every shape.
#include <DataIO.h>

#include "storage/ResourceFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<velmoor::ResourceItem> items;
    velmoor::ParseResourceSection(data, size, &items);
    BMemoryIO file(data, size);
    velmoor::ReadResourcesFromElf(&file, &items);
    return 0;
}
