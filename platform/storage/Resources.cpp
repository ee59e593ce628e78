/*
 * Loads the resources of a program file into memory and answers lookups from that list. SetTo
 * reads them through ReadResourcesFromElf and keeps the outcome in fStatus for InitCheck; after a
 * failure the list is empty, so lookups find nothing. The file is not needed once SetTo returns.
 * LoadResource gives pointers into the object's own strings, whereas FindResource gives a copy
 * that the caller frees.
 */
#include <Resources.h>

#include <File.h>

#include "storage/ResourceFormat.h"

#include <cstdlib>
#include <cstring>

BResources::BResources() = default;

BResources::BResources(const BFile* file, bool clobber)
{
    SetTo(file, clobber);
}

BResources::~BResources() = default;

status_t BResources::SetTo(const BFile* file, bool clobber)
{
    // Whatever was loaded before is dropped first, even if the new file is then refused.
    Unset();
    if (file == nullptr)
        return fStatus = B_BAD_VALUE;
    if (clobber)
        return fStatus = B_NOT_SUPPORTED;
    if (file->InitCheck() != B_OK)
        return fStatus = file->InitCheck();
    if (!file->IsReadable())
        return fStatus = B_NOT_ALLOWED;

    // Starts as a separate list because the parser knows only ResourceItem; the strings are then
    // moved, not copied.
    std::vector<velmoor::ResourceItem> items;
    // Reading at positions leaves the file as it was, so the const of the caller holds.
    status_t status = velmoor::ReadResourcesFromElf(const_cast<BFile*>(file), &items);
    if (status != B_OK)
        return fStatus = status;
    fResources.reserve(items.size());
    for (velmoor::ResourceItem& item : items)
        fResources.push_back({item.type, item.id, std::move(item.name), std::move(item.data)});
    return fStatus = B_OK;
}

// Ends the life of pointers handed out by LoadResource and of names from GetResourceInfo.
void BResources::Unset()
{
    fResources.clear();
    fStatus = B_NO_INIT;
}

status_t BResources::InitCheck() const
{
    return fStatus;
}

// The parser refuses two items of one type and id, so there is at most one match. The pointer
// holds until the list changes.
const BResources::Resource* BResources::_Find(type_code type, int32 id) const
{
    for (const Resource& resource : fResources) {
        if (resource.type == type && resource.id == id)
            return &resource;
    }
    return nullptr;
}

// Names may repeat within a type, as only ids are checked for that; the first in table order wins.
const BResources::Resource* BResources::_Find(type_code type, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const Resource& resource : fResources) {
        if (resource.type == type && resource.name == name)
            return &resource;
    }
    return nullptr;
}

// An empty resource gives a pointer that is not null and a size of 0, so test the pointer, not the
// size, to learn whether it exists.
const void* BResources::LoadResource(type_code type, int32 id, size_t* outSize)
{
    const Resource* resource = _Find(type, id);
    if (outSize != nullptr)
        *outSize = resource != nullptr ? resource->data.size() : 0;
    return resource != nullptr ? resource->data.data() : nullptr;
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* outSize)
{
    const Resource* resource = _Find(type, name);
    if (outSize != nullptr)
        *outSize = resource != nullptr ? resource->data.size() : 0;
    return resource != nullptr ? resource->data.data() : nullptr;
}

void* BResources::FindResource(type_code type, int32 id, size_t* outSize) const
{
    const Resource* resource = _Find(type, id);
    // Set early so that the size is 0 both for a missing resource and for a failed allocation.
    if (outSize != nullptr)
        *outSize = 0;
    if (resource == nullptr)
        return nullptr;
    // One byte more, so that an empty resource still gives a pointer to free.
    void* copy = malloc(resource->data.size() + 1);
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, resource->data.data(), resource->data.size());
    if (outSize != nullptr)
        *outSize = resource->data.size();
    return copy;
}

bool BResources::HasResource(type_code type, int32 id) const
{
    return _Find(type, id) != nullptr;
}

bool BResources::HasResource(type_code type, const char* name) const
{
    return _Find(type, name) != nullptr;
}

// The index follows the order of the section's table. Counting up from 0 until this returns false
// visits every resource; outputs passed as null are skipped.
bool BResources::GetResourceInfo(int32 index, type_code* type, int32* id, const char** name,
                                 size_t* size) const
{
    if (index < 0 || static_cast<size_t>(index) >= fResources.size())
        return false;
    const Resource& resource = fResources[static_cast<size_t>(index)];
    if (type != nullptr)
        *type = resource.type;
    if (id != nullptr)
        *id = resource.id;
    if (name != nullptr)
        *name = resource.name.c_str();
    if (size != nullptr)
        *size = resource.data.size();
    return true;
}

bool BResources::GetResourceInfo(type_code type, int32 id, const char** name, size_t* size) const
{
    const Resource* resource = _Find(type, id);
    if (resource == nullptr)
        return false;
    // Points into this object and must not be freed.
    if (name != nullptr)
        *name = resource->name.c_str();
    if (size != nullptr)
        *size = resource->data.size();
    return true;
}

int32 BResources::CountResources() const
{
    // The cast loses nothing, since the parser caps the count at kMaxResourceCount.
    return static_cast<int32>(fResources.size());
}
