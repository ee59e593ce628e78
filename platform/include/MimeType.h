// BMimeType: a MIME type ("text/plain") or an application signature
// ("application/x-vnd.Velmoor-Tintbar"), and what the MIME database holds about it.
//
// Types are compared without regard to case. The database is shared by every program of the
// user and changes at once for all of them: each setter writes through (atomically, so a
// reader never sees half an entry), and setting anything on a type that is not installed
// installs it. A damaged entry reads as not installed, and the next write replaces it.
// An application signature's entry holds its executable, its flags and its supported types;
// create_app_meta_mime fills those in from a program's resources.
#ifndef _MIME_TYPE_H
#define _MIME_TYPE_H

#include <StorageDefs.h>

#include <string>

class BMessage;
struct entry_ref;

enum app_verb
{
    B_OPEN = 0,
};

class VELMOOR_EXPORT BMimeType
{
public:
    BMimeType();
    explicit BMimeType(const char* type);
    ~BMimeType();

    // B_BAD_VALUE for a string that is not a type: empty, too long, more than one "/", an
    // empty part, or characters a MIME type may not hold (blanks, controls, ()<>@,;:\"[]?=).
    status_t SetTo(const char* type);
    void Unset();
    status_t InitCheck() const;
    // The type as given (its case kept), or null.
    const char* Type() const;

    static bool IsValid(const char* type);
    bool IsValid() const;
    bool IsSupertypeOnly() const;
    status_t GetSupertype(BMimeType* supertype) const;
    bool Contains(const BMimeType* type) const; // the same type, or its supertype
    bool operator==(const BMimeType& type) const;
    bool operator==(const char* type) const;

    bool IsInstalled() const;
    // B_FILE_EXISTS when the type is installed already.
    status_t Install();
    // Removes the user's entry. A type the installation provides stays installed; that gives
    // B_NOT_ALLOWED.
    status_t Delete();

    // Descriptions are shorter than B_MIME_TYPE_LENGTH; a getter's buffer holds that many
    // bytes. Null removes the description.
    status_t GetShortDescription(char* description) const;
    status_t SetShortDescription(const char* description);
    status_t GetLongDescription(char* description) const;
    status_t SetLongDescription(const char* description);

    // Vector icon data. GetIcon allocates *data with new[]; the caller deletes it with
    // delete[]. A null or empty icon removes it.
    status_t GetIcon(uint8** data, size_t* size) const;
    status_t SetIcon(const uint8* data, size_t size);

    // The signature of the application that opens this type. B_ENTRY_NOT_FOUND when there is
    // none. A null signature removes it.
    status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
    status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);

    // The applications that support this type: string list "applications", first the "be:sub"
    // (int32) that support the type itself, then the "be:super" that support only its
    // supertype, each group in the order of the signatures.
    status_t GetSupportingApps(BMessage* signatures) const;

    // For an application signature: its executable, and the types it supports (string list
    // "types"; null removes them).
    status_t GetAppHint(entry_ref* ref) const;
    status_t SetAppHint(const entry_ref* ref);
    status_t GetSupportedTypes(BMessage* types) const;
    status_t SetSupportedTypes(const BMessage* types, bool fullSync = true);

private:
    status_t _GetString(const char* field, char* out) const;
    status_t _SetString(const char* field, const char* value);

    std::string fType;
    status_t fStatus = B_NO_INIT;
};

// Registers every program with resources under path (the program itself, or the programs of a
// folder, and with recursive those of its subfolders): its signature's entry gets the
// executable's path, its application flags and its supported types, so that it counts as a
// supporting application of those types. Without force, a program whose entry already names
// the same unchanged file is skipped. The work is always done before the call returns.
VELMOOR_EXPORT status_t create_app_meta_mime(const char* path, int recursive, int synchronous,
                                             int force);

#endif // _MIME_TYPE_H
