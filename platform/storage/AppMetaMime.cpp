// create_app_meta_mime: registers programs from their resources.
#include <MimeType.h>

#include <File.h>
#include <Message.h>
#include <Resources.h>

#include "storage/MimeDatabase.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Folders down to depth 16 are still listed, counting the starting path as 0; deeper ones are
// passed over without an error.
constexpr int kMaxDepth = 16;

// What one executable contributes to the database. flags stays 0 and types stays empty when the
// program has no such resources.
struct Registration
{
    std::string signature;
    std::string path;
    int32 flags = 0;
    int64 modified = 0;
    std::vector<std::string> types;
};

// What a program's resources say about it; false for a file that is no program of ours.
bool ReadRegistration(const std::string& path, const struct stat& info, Registration* out)
{
    BFile file(path.c_str(), B_READ_ONLY);
    BResources resources(&file);
    if (resources.InitCheck() != B_OK)
        return false;
    size_t size = 0;
    const char* signature = static_cast<const char*>(resources.LoadResource('MIMS', 1, &size));
    if (signature == nullptr)
        return false;
    // The resource need not end in a zero byte, so the search for one stops at size.
    out->signature.assign(signature, strnlen(signature, size));
    if (!BMimeType::IsValid(out->signature.c_str()))
        return false;
    const void* flags = resources.LoadResource('APPF', 1, &size);
    // A resource of another size is ignored and leaves the flags at 0. memcpy avoids relying on
    // the alignment of the resource data.
    if (flags != nullptr && size == sizeof(int32))
        memcpy(&out->flags, flags, sizeof(int32));
    // The type list is optional, and an invalid type in it is skipped without rejecting the
    // program.
    const char* types = static_cast<const char*>(resources.LoadResource('MSGG', 1, &size));
    BMessage typeList;
    if (types != nullptr && typeList.Unflatten(types, static_cast<ssize_t>(size)) == B_OK) {
        const char* type = nullptr;
        for (int32 i = 0; typeList.FindString("types", i, &type) == B_OK; i++) {
            if (BMimeType::IsValid(type))
                out->types.push_back(type);
        }
    }
    out->path = path;
    // Whole seconds and the rest joined as nanoseconds: 5 s and 20 ns give 5000000020. Two writes
    // within one second can thus still be told apart.
    out->modified = static_cast<int64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

status_t Register(const Registration& program, bool force, const std::string& location)
{
    std::string stored = program.path;
    // Stores paths inside the location relative to it: with location "/apps", "/apps/tools/edit"
    // becomes "tools/edit". Comparing with the slash included keeps "/apps2/edit" from matching.
    if (!location.empty() && stored.compare(0, location.size() + 1, location + "/") == 0)
        stored.erase(0, location.size() + 1);
    if (!force) {
        BMessage known;
        const char* path = nullptr;
        // Without force, an entry with the same path and modification time is left as it is, which
        // saves a write. A missing time reads as -1.
        if (velmoor::MimeDatabase::Read(program.signature, &known) == B_OK &&
            known.FindString(velmoor::kMimeAppPathField, &path) == B_OK && program.path == path &&
            known.GetInt64(velmoor::kMimeAppModifiedField, -1) == program.modified)
            return B_OK;
    }
    return velmoor::MimeDatabase::Update(program.signature, [&](BMessage& entry) {
        // The Add calls append to values already under a name, so the old ones go first; otherwise
        // types the program no longer lists would remain. Other fields of the entry, such as a
        // preferred application, are kept.
        entry.RemoveName(velmoor::kMimeAppPathField);
        entry.RemoveName(velmoor::kMimeAppFlagsField);
        entry.RemoveName(velmoor::kMimeAppModifiedField);
        entry.RemoveName(velmoor::kMimeSupportedTypesField);
        entry.AddString(velmoor::kMimeAppPathField, stored.c_str());
        entry.AddInt32(velmoor::kMimeAppFlagsField, program.flags);
        entry.AddInt64(velmoor::kMimeAppModifiedField, program.modified);
        for (const std::string& type : program.types)
            entry.AddString(velmoor::kMimeSupportedTypesField, type.c_str());
        return B_OK;
    });
}

// Registers a program file, or the programs in a folder. Without recursive, the files directly in
// the starting folder are still handled, because only folders below depth 0 are turned away.
status_t Scan(const std::string& path, bool recursive, bool force, const std::string& location,
              int depth)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return velmoor::StatusFromErrno(errno);
    if (S_ISREG(info.st_mode)) {
        // Only what the user may run: the roster starts programs from this very path.
        Registration program;
        // A file that is no program is not an error, so folders with mixed content scan cleanly.
        if (access(path.c_str(), X_OK) != 0 || !ReadRegistration(path, info, &program))
            return B_OK;
        return Register(program, force, location);
    }
    if (!S_ISDIR(info.st_mode))
        return B_OK;
    if (depth > 0 && !recursive)
        return B_OK;
    if (depth > kMaxDepth)
        return B_OK;

    DIR* directory = opendir(path.c_str());
    if (directory == nullptr)
        return velmoor::StatusFromErrno(errno);
    // All names are collected and the folder closed before descending, so the recursion does not
    // hold a descriptor open for each level.
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(directory)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    closedir(directory);
    status_t result = B_OK;
    for (const std::string& name : names) {
        std::string child = path + "/" + name;
        struct stat link;
        // A linked folder could lead back up the tree; linked programs are fine.
        if (lstat(child.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
            stat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        status_t status = Scan(child, recursive, force, location, depth + 1);
        // One failure does not stop the scan; the first is remembered and returned at the end.
        // B_ENTRY_NOT_FOUND is dropped, since a file may vanish after the listing.
        if (status != B_OK && status != B_ENTRY_NOT_FOUND && result == B_OK)
            result = status;
    }
    return result;
}

} // namespace

status_t velmoor::RegisterPrograms(const char* path, bool recursive, bool force,
                                   const std::string& location)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    // Resolving makes the path absolute and free of links. The location is resolved the same way,
    // as Register compares the two as text. A starting path that is itself a link to a folder is
    // therefore followed, unlike linked folders met during the scan.
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr)
        return velmoor::StatusFromErrno(errno);
    std::string root;
    if (!location.empty()) {
        char resolvedLocation[PATH_MAX];
        if (realpath(location.c_str(), resolvedLocation) == nullptr)
            return velmoor::StatusFromErrno(errno);
        root = resolvedLocation;
    }
    return Scan(resolved, recursive, force, root, 0);
}

// The third argument is ignored. The empty location means that full paths are stored.
status_t create_app_meta_mime(const char* path, int recursive, int, int force)
{
    return velmoor::RegisterPrograms(path, recursive != 0, force != 0, std::string());
}
