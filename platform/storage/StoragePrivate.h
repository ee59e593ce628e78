// Helpers of the storage layer that other parts of the platform use too.
#ifndef VELMOOR_STORAGE_STORAGE_PRIVATE_H
#define VELMOOR_STORAGE_STORAGE_PRIVATE_H

#include <SupportDefs.h>

#include <string>
#include <sys/types.h>

namespace velmoor {

// Makes the path absolute (against the current folder) and cleans it lexically: no doubled
// or trailing slashes, no "." parts, ".." removes the part before it (never above the root).
status_t CleanPath(const char* path, std::string* cleaned);

// Makes the folder and its missing parents with the given mode; an existing folder is fine.
status_t MakeDirectories(const std::string& path, mode_t mode);

// Writes the bytes to a temporary file in the target's folder, flushes it to disk and renames
// it over the target, so that a reader sees the old content or the new, never a part.
status_t WriteFileAtomically(const std::string& path, const void* data, size_t size,
                             mode_t mode = 0644);

// Reads a whole file of at most maxSize bytes.
status_t ReadWholeFile(const std::string& path, std::string* content, size_t maxSize);

// A file name for a string that may hold anything: lower case letters, digits and "-+_." stay
// (a "." only after the first character), everything else becomes %XX. The result can never
// be "." or "..", never hold "/", and two strings that differ only in case give the same name.
std::string EncodeFileName(const std::string& name);

// Holds an exclusive lock on a lock file for its lifetime (across processes).
class FileLock
{
public:
    explicit FileLock(const std::string& path);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();
    status_t InitCheck() const { return fStatus; }

private:
    int fFd = -1;
    status_t fStatus = B_NO_INIT;
};

} // namespace velmoor

#endif // VELMOOR_STORAGE_STORAGE_PRIVATE_H
