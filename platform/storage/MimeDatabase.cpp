/*
 * Keeps type entries as flattened messages in files and presents two folders of them as one
 * database. A read loads the installation's entry, makes its program path absolute, and lays the
 * user's fields over it; a listing takes the names from both folders and sends each through that
 * same merge. Changes touch the user's folder alone and run under a lock file in it. A
 * process-wide override can replace both folders with a single one.
 */
#include "storage/MimeDatabase.h"

#include "app/MessagePrivate.h"
#include "storage/Locations.h"
#include "storage/StoragePrivate.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <unistd.h>

namespace velmoor {

namespace {

constexpr char kLockFileName[] = ".lock";

// One string shared by the whole process; while it is empty the normal two folders apply.
std::string& FolderOverride()
{
    static std::string folder;
    return folder;
}

// An installation's entry names its program relative to the installation.
void ResolveAppPath(BMessage* entry, const std::string& location)
{
    const char* path = nullptr;
    // A missing, empty or already absolute path is left alone. With location /opt/v,
    // "lib/velmoor/add-ons/Tintbar" becomes "/opt/v/lib/velmoor/add-ons/Tintbar".
    if (entry->FindString(kMimeAppPathField, &path) != B_OK || path[0] == '/' || path[0] == '\0')
        return;
    std::string absolute = location + "/" + path;
    entry->ReplaceString(kMimeAppPathField, absolute.c_str());
}

// Replaces the fields of to that from has, keeping the rest of to.
void OverlayFields(const BMessage& from, BMessage* to)
{
    char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    for (int32 i = 0; from.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        bool fixedSize = true;
        from.GetInfo(name, &type, &fixedSize);
        // The old field goes as a whole before the new items are added, so a list is replaced and
        // never mixed: user types [a] over installation types [b, c] leave [a].
        to->RemoveName(name);
        for (int32 item = 0; item < count; item++) {
            const void* data = nullptr;
            ssize_t size = 0;
            if (from.FindData(name, type, item, &data, &size) == B_OK)
                to->AddData(name, type, data, size, fixedSize);
        }
    }
}

// A folder that is unnamed or cannot be opened counts as empty, so a user without a database still
// sees the installation's types.
std::set<std::string> EntryNames(const std::string& folder)
{
    std::set<std::string> names;
    if (folder.empty())
        return names;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return names;
    while (struct dirent* entry = readdir(directory)) {
        // Temporary files and the lock start with a dot; encoded names never do.
        if (entry->d_name[0] != '.')
            names.insert(entry->d_name);
    }
    closedir(directory);
    return names;
}

// Succeeds when at least one layer has a readable entry. A damaged user entry therefore uncovers
// the installation's one instead of hiding it.
status_t ReadMerged(const std::string& fileName, BMessage* attributes)
{
    BMessage user, system;
    std::string systemFolder = MimeDatabase::SystemFolder();
    bool hasSystem =
        !systemFolder.empty() &&
        MimeDatabase::ReadEntryFile(systemFolder + "/" + fileName, fileName, &system) == B_OK;
    // Done before the overlay, while the path is still surely the installation's; a path from the
    // user's entry must not be joined to the install prefix.
    if (hasSystem)
        ResolveAppPath(&system, InstallPrefix());
    bool hasUser = MimeDatabase::ReadEntryFile(MimeDatabase::UserFolder() + "/" + fileName,
                                               fileName, &user) == B_OK;
    if (!hasSystem && !hasUser)
        return B_ENTRY_NOT_FOUND;
    if (!hasSystem) {
        *attributes = std::move(user);
        return B_OK;
    }
    if (hasUser)
        OverlayFields(user, &system);
    *attributes = std::move(system);
    return B_OK;
}

} // namespace

std::string MimeDatabase::UserFolder()
{
    if (!FolderOverride().empty())
        return FolderOverride();
    std::string data = UserDataHome();
    return data.empty() ? data : data + "/velmoor/mime";
}

// Empty while an override is set, which is what keeps the installation's entries out of the merge
// and the listing.
std::string MimeDatabase::SystemFolder()
{
    if (!FolderOverride().empty())
        return std::string();
    std::string prefix = InstallPrefix();
    return prefix.empty() ? prefix : prefix + "/share/velmoor/mime";
}

void MimeDatabase::UseFolder(const std::string& folder)
{
    FolderOverride() = folder;
}

status_t MimeDatabase::ReadEntryFile(const std::string& path, const std::string& fileName,
                                     BMessage* entry)
{
    std::string content;
    status_t status = ReadWholeFile(path, &content, kMaxFlatMessageSize);
    // A path component that is not a folder means the same as no file. Other read failures become
    // B_BAD_DATA, so the caller can tell absent from unreadable.
    if (status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY)
        return B_ENTRY_NOT_FOUND;
    if (status != B_OK)
        return B_BAD_DATA;
    return ParseEntry(content, fileName, entry);
}

status_t MimeDatabase::ParseEntry(const std::string& content, const std::string& fileName,
                                  BMessage* entry)
{
    // A whole file is one entry: bytes after the message mean the file is not what we wrote.
    uint32 total = 0;
    // The message's total size lies at byte 4 of its header. Content shorter than a header leaves
    // total at 0, so a 3-byte file fails the comparison below.
    if (content.size() >= kFlatHeaderSize)
        memcpy(&total, content.data() + 4, sizeof(total));
    if (total != content.size())
        return B_BAD_DATA;
    BMessage read;
    const char* type = nullptr;
    // The type inside must encode to the file's own name, so an entry copied or renamed to another
    // type's file is refused. The caller's message is assigned only after every check has passed.
    if (read.Unflatten(content.data(), static_cast<ssize_t>(content.size())) != B_OK ||
        read.what != kMimeEntryCode || read.FindString(kMimeTypeField, &type) != B_OK ||
        EncodeFileName(type) != fileName)
        return B_BAD_DATA;
    *entry = std::move(read);
    return B_OK;
}

status_t MimeDatabase::Read(const std::string& type, BMessage* attributes)
{
    if (UserFolder().empty() && SystemFolder().empty())
        return B_ENTRY_NOT_FOUND;
    return ReadMerged(EncodeFileName(type), attributes);
}

// Runs read, change and write while holding the lock. It starts from the user's entry alone, not
// the merged one, so installation attributes are not copied into the user's file.
status_t MimeDatabase::Update(const std::string& type,
                              const std::function<status_t(BMessage& entry)>& change)
{
    std::string folder = UserFolder();
    if (folder.empty())
        return B_ENTRY_NOT_FOUND;
    // The folder must exist before the lock, because the lock file is created inside it.
    status_t status = MakeDirectories(folder, 0700);
    if (status != B_OK)
        return status;
    // The lock makes read, change and write one step for every process, so that two programs
    // changing different attributes of one type both keep theirs.
    FileLock lock(folder + "/" + kLockFileName);
    if (lock.InitCheck() != B_OK)
        return lock.InitCheck();

    std::string fileName = EncodeFileName(type);
    std::string path = folder + "/" + fileName;
    BMessage entry(kMimeEntryCode);
    if (ReadEntryFile(path, fileName, &entry) != B_OK) {
        // Missing or damaged: start afresh; the write below replaces a damaged file.
        entry = BMessage(kMimeEntryCode);
        entry.AddString(kMimeTypeField, type.c_str());
    }
    // An error from change ends the update before anything is written, so the old file stays as it
    // was.
    status = change(entry);
    if (status != B_OK)
        return status;
    ssize_t size = entry.FlattenedSize();
    std::string flat(static_cast<size_t>(size), '\0');
    status = entry.Flatten(flat.data(), size);
    if (status != B_OK)
        return status;
    return WriteFileAtomically(path, flat.data(), flat.size(), 0644);
}

// Takes the same lock as Update, so an entry cannot be removed between another process's read and
// its write.
status_t MimeDatabase::Remove(const std::string& type)
{
    std::string folder = UserFolder();
    if (folder.empty())
        return B_ENTRY_NOT_FOUND;
    FileLock lock(folder + "/" + kLockFileName);
    if (lock.InitCheck() != B_OK)
        return lock.InitCheck() == B_ENTRY_NOT_FOUND ? B_ENTRY_NOT_FOUND : lock.InitCheck();
    std::string path = folder + "/" + EncodeFileName(type);
    if (unlink(path.c_str()) != 0)
        return StatusFromErrno(errno);
    return B_OK;
}

void MimeDatabase::ForEach(const std::function<void(const BMessage& attributes)>& visit)
{
    std::set<std::string> names = EntryNames(UserFolder());
    std::set<std::string> system = EntryNames(SystemFolder());
    // The set joins both folders, so a type present in both is visited once, with its merged
    // attributes. Names whose entries cannot be read are skipped.
    names.insert(system.begin(), system.end());
    for (const std::string& name : names) {
        BMessage attributes;
        if (ReadMerged(name, &attributes) == B_OK)
            visit(attributes);
    }
}

} // namespace velmoor
