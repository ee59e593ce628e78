// BPath: an absolute path in the file system, built from parts.
//
// Relative paths are taken against the current folder. The path is cleaned as it is set (no
// doubled or trailing slashes, no "." parts, ".." taken away with the part before it); with
// normalize the folder part is also resolved through symbolic links, which needs it to exist.
// Nothing is checked against the disk otherwise.
#ifndef _PATH_H
#define _PATH_H

#include <StorageDefs.h>

#include <string>

struct entry_ref;

class VELMOOR_EXPORT BPath
{
public:
    BPath();
    BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
    BPath(const BPath& directory, const char* leaf, bool normalize = false);
    explicit BPath(const entry_ref* ref);
    BPath(const BPath& other) = default;
    BPath& operator=(const BPath& other) = default;
    ~BPath();

    status_t InitCheck() const;
    status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const entry_ref* ref);
    void Unset();
    // Adds a relative path at the end; an absolute one gives B_BAD_VALUE.
    status_t Append(const char* path, bool normalize = false);

    // Null while the path is not set.
    const char* Path() const;
    // The last part; "" for the root folder.
    const char* Leaf() const;
    // The folder that holds this path; B_ENTRY_NOT_FOUND for the root.
    status_t GetParent(BPath* path) const;

    bool operator==(const BPath& other) const;
    bool operator==(const char* path) const;
    bool operator!=(const BPath& other) const { return !(*this == other); }

private:
    std::string fPath;
    status_t fStatus = B_NO_INIT;
};

#endif // _PATH_H
