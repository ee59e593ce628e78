/*
 * Holds one path string with a status. Setting a path joins folder and leaf, has CleanPath tidy
 * the result, and can then resolve links in the folder part; the other setters and constructors
 * lead into that one routine. The string is stored only after every step has succeeded, so it is
 * meaningful only while the status is B_OK.
 */
#include <Path.h>

#include <Entry.h>

#include "storage/StoragePrivate.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

BPath::BPath() = default;

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
    SetTo(path, leaf, normalize);
}

BPath::BPath(const BPath& directory, const char* leaf, bool normalize)
{
    SetTo(directory.Path(), leaf, normalize);
}

BPath::BPath(const entry_ref* ref)
{
    SetTo(ref);
}

BPath::~BPath() = default;

status_t BPath::InitCheck() const
{
    return fStatus;
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
    Unset();
    if (path == nullptr || path[0] == '\0')
        return fStatus = B_BAD_VALUE;
    // An absolute leaf is refused, because joining it would quietly place it below path.
    if (leaf != nullptr && leaf[0] == '/')
        return fStatus = B_BAD_VALUE;
    std::string joined(path);
    if (leaf != nullptr && leaf[0] != '\0') {
        joined += '/';
        joined += leaf;
    }
    std::string cleaned;
    status_t status = velmoor::CleanPath(joined.c_str(), &cleaned);
    if (status != B_OK)
        return fStatus = status;
    if (normalize && cleaned != "/") {
        // Resolve the folder through its links; the leaf itself need not exist.
        size_t slash = cleaned.rfind('/');
        // For "/a/link/x" only "/a/link" is resolved. If that leads to "/b", the result is "/b/x",
        // and x is kept as written even if it is a link.
        std::string folder = slash == 0 ? "/" : cleaned.substr(0, slash);
        char resolved[PATH_MAX];
        if (realpath(folder.c_str(), resolved) == nullptr)
            return fStatus = velmoor::StatusFromErrno(errno);
        std::string result(resolved);
        // A folder that resolves to the root already ends in a slash; a second one would give
        // "//x".
        if (result != "/")
            result += '/';
        result += cleaned.substr(slash + 1);
        cleaned = std::move(result);
        if (cleaned.size() >= static_cast<size_t>(B_PATH_NAME_LENGTH))
            return fStatus = B_NAME_TOO_LONG;
    }
    fPath = std::move(cleaned);
    return fStatus = B_OK;
}

status_t BPath::SetTo(const entry_ref* ref)
{
    if (ref == nullptr || ref->path() == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->path());
}

void BPath::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
    if (fStatus != B_OK)
        return fStatus;
    if (path == nullptr || path[0] == '/')
        return B_BAD_VALUE;
    if (path[0] == '\0')
        return B_OK;
    // SetTo clears fPath before it reads its arguments, so it needs a copy to work from; the same
    // copy restores the path on failure.
    std::string current = fPath;
    status_t status = SetTo(current.c_str(), path, normalize);
    if (status != B_OK) {
        // A failed append leaves the path as it was.
        fPath = std::move(current);
        fStatus = B_OK;
    }
    return status;
}

const char* BPath::Path() const
{
    return fStatus == B_OK ? fPath.c_str() : nullptr;
}

// Points into fPath, so it lasts only until the path changes. For "/" it is an empty string.
const char* BPath::Leaf() const
{
    if (fStatus != B_OK)
        return nullptr;
    return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    size_t slash = fPath.rfind('/');
    // The parent is a separate string by the time SetTo runs, so path may be this same object.
    return path->SetTo(slash == 0 ? "/" : fPath.substr(0, slash).c_str());
}

bool BPath::operator==(const BPath& other) const
{
    return fStatus == other.fStatus && fPath == other.fPath;
}

// A null path equals an object that holds no valid path. Otherwise the text is compared as given,
// without cleaning it first.
bool BPath::operator==(const char* path) const
{
    if (fStatus != B_OK || path == nullptr)
        return fStatus != B_OK && path == nullptr;
    return fPath == path;
}
