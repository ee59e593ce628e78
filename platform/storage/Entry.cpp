/*
 * Keeps a file's location as one path string, with the public name pointing at the last component
 * inside that same string. Changes to the path therefore go through _SetPath, which aims name
 * anew. get_ref_for_path fills a ref from a cleaned path and leaves it unchanged on failure.
 */
#include <Entry.h>

#include "storage/StoragePrivate.h"

entry_ref::entry_ref() : name(nullptr) {}

entry_ref::entry_ref(const entry_ref& other) : name(nullptr)
{
    // Copying name itself would leave it pointing into the other object's string.
    _SetPath(other.fPath);
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
    if (this != &other)
        _SetPath(other.fPath);
    return *this;
}

entry_ref::~entry_ref() = default;

void entry_ref::_SetPath(std::string path)
{
    fPath = std::move(path);
    if (fPath.empty()) {
        name = nullptr;
        return;
    }
    size_t slash = fPath.rfind('/');
    // For "/home/a.txt" the slash is at 5 and name starts at 6.
    name = fPath.data() + slash + 1;
}

status_t entry_ref::set_name(const char* newName)
{
    // A null name clears the whole ref, not just the leaf.
    if (newName == nullptr) {
        _SetPath(std::string());
        return B_OK;
    }
    std::string leaf(newName);
    if (leaf.empty() || leaf.find('/') != std::string::npos || leaf == "." || leaf == "..")
        return B_BAD_VALUE;
    if (fPath.empty())
        return B_NO_INIT;
    size_t slash = fPath.rfind('/');
    // For "/boot" the folder part is empty, so the new path is again "/" plus the leaf.
    std::string folder = fPath.substr(0, slash);
    _SetPath(folder + "/" + leaf);
    return B_OK;
}

const char* entry_ref::path() const
{
    return fPath.empty() ? nullptr : fPath.c_str();
}

bool entry_ref::operator==(const entry_ref& other) const
{
    return fPath == other.fPath;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    std::string cleaned;
    status_t status = velmoor::CleanPath(path, &cleaned);
    if (status != B_OK)
        return status;
    if (cleaned == "/")
        return B_BAD_VALUE; // the root has no folder that holds it
    ref->_SetPath(std::move(cleaned));
    return B_OK;
}
