// entry_ref: names a file or folder by the folder that holds it and its name.
//
// A ref is a plain value; it does not keep the file open, and the entry it names may be gone.
// On this platform the folder is held as an absolute path.
#ifndef _ENTRY_H
#define _ENTRY_H

#include <SupportDefs.h>

#include <string>

struct VELMOOR_EXPORT entry_ref
{
    entry_ref();
    entry_ref(const entry_ref& other);
    entry_ref& operator=(const entry_ref& other);
    ~entry_ref();

    // Replaces the name and keeps the folder; null makes the ref unset.
    status_t set_name(const char* name);
    // The absolute path of the entry, or null for an unset ref.
    const char* path() const;

    bool operator==(const entry_ref& other) const;
    bool operator!=(const entry_ref& other) const { return !(*this == other); }

    // The entry's name (the last part of its path); null for an unset ref. It points into the
    // ref and changes with it.
    char* name;

private:
    friend status_t get_ref_for_path(const char* path, entry_ref* ref);
    void _SetPath(std::string path);

    std::string fPath;
};

// Fills a ref for the path (made absolute and cleaned, as BPath does). The entry need not exist.
VELMOOR_EXPORT status_t get_ref_for_path(const char* path, entry_ref* ref);

#endif // _ENTRY_H
