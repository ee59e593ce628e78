// The MIME database: one file per type, named by the type's lower-cased, encoded form
// (EncodeFileName), holding a flattened message of the type's attributes. The user's folder
// ($XDG_DATA_HOME/velmoor/mime) lies over the installation's (PREFIX/share/velmoor/mime, which
// programs only read): an attribute in the user's entry hides the same attribute of the
// installation's. Writes go to the user's folder only, under a lock shared by every process,
// and replace an entry atomically. An entry that does not unflatten, or names another type,
// reads as absent. An installation's entry names its program relative to the installation
// ("lib/velmoor/add-ons/Color Pickers/Tintbar"), so that a staged or moved installation keeps
// finding its programs; reading makes that path absolute.
#ifndef VELMOOR_STORAGE_MIME_DATABASE_H
#define VELMOOR_STORAGE_MIME_DATABASE_H

#include <Message.h>

#include <functional>
#include <string>

namespace velmoor {

// Attribute fields of an entry.
constexpr char kMimeTypeField[] = "type"; // the type as installed, case kept
constexpr char kMimeShortDescriptionField[] = "short_desc";
constexpr char kMimeLongDescriptionField[] = "long_desc";
constexpr char kMimeIconField[] = "icon"; // 'VICN' vector icon data
constexpr char kMimePreferredAppField[] = "preferred_app";
constexpr char kMimeAppPathField[] = "app_path";         // an application's executable
constexpr char kMimeAppFlagsField[] = "app_flags";       // its application flags (int32)
constexpr char kMimeAppModifiedField[] = "app_modified"; // its file's change time (int64)
constexpr char kMimeSupportedTypesField[] = "types";     // strings

constexpr uint32 kMimeEntryCode = 'MIMA';

class MimeDatabase
{
public:
    // The user's folder, and the installation's (empty without an install prefix).
    static std::string UserFolder();
    static std::string SystemFolder();

    // Makes folder the one database of this process, read and written in place of the user's,
    // with no installation's beneath it. For the tool that fills an installation's database;
    // called before anything else touches the database.
    static void UseFolder(const std::string& folder);

    // The attributes of the type, user's over installation's; B_ENTRY_NOT_FOUND when neither
    // has a readable entry.
    static status_t Read(const std::string& type, BMessage* attributes);
    // Changes the user's entry: change gets the entry as it is (empty when missing or damaged,
    // with the type field set) and writes it back unless it returns an error.
    static status_t Update(const std::string& type,
                           const std::function<status_t(BMessage& entry)>& change);
    // Removes the user's entry; B_ENTRY_NOT_FOUND when there is none.
    static status_t Remove(const std::string& type);
    // Calls visit with the attributes of every installed type.
    static void ForEach(const std::function<void(const BMessage& attributes)>& visit);

    // Reads one entry file; B_ENTRY_NOT_FOUND for a missing file, B_BAD_DATA for one that
    // does not hold an entry for a type of that file name.
    static status_t ReadEntryFile(const std::string& path, const std::string& fileName,
                                  BMessage* entry);
    // The same for an entry's bytes.
    static status_t ParseEntry(const std::string& content, const std::string& fileName,
                               BMessage* entry);
};

// Registers the programs under path as create_app_meta_mime does, but a program that lies
// below location is named relative to it: how an installation's database names its programs.
status_t RegisterPrograms(const char* path, bool recursive, bool force,
                          const std::string& location);

} // namespace velmoor

#endif // VELMOOR_STORAGE_MIME_DATABASE_H
