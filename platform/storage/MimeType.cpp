/*
 * Checks MIME type names and gives access to a type's stored attributes. An object holds only the
 * name and a status; attributes are not cached, so each getter reads the merged entry from the
 * database and each setter runs a small change on the user's entry. A call on an object without a
 * valid name returns its status before the database is touched. A setter also installs a type that
 * had no entry, since the update writes one holding at least the type's name.
 */
#include <MimeType.h>

#include <Entry.h>
#include <Message.h>

#include "storage/MimeDatabase.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <strings.h>
#include <vector>

using velmoor::MimeDatabase;

namespace {

constexpr size_t kMaxIconSize = 1024 * 1024;

// The attributes of a type, unless the type itself is not valid.
status_t ReadAttributes(status_t typeStatus, const std::string& type, BMessage* attributes)
{
    if (typeStatus != B_OK)
        return typeStatus;
    return MimeDatabase::Read(type, attributes);
}

// Accepts printable ASCII except space and the listed separators. Bytes above 0x7f fail whether
// char is signed or not: as negative values they fall under the first test, as large ones under
// the second.
bool IsTypeCharacter(char c)
{
    if (c <= ' ' || c >= 0x7f)
        return false;
    return strchr("()<>@,;:\\\"[]?=", c) == nullptr;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lowered(const std::string& text)
{
    std::string lowered = text;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

} // namespace

BMimeType::BMimeType() = default;

BMimeType::BMimeType(const char* type)
{
    SetTo(type);
}

BMimeType::~BMimeType() = default;

// Accepts a supertype alone or a supertype and subtype with one slash between: "image" and
// "image/png" pass, while "/png", "image/" and "a/b/c" fail. The length must leave room for the
// terminating zero in a buffer of B_MIME_TYPE_LENGTH.
bool BMimeType::IsValid(const char* type)
{
    if (type == nullptr)
        return false;
    size_t length = strlen(type);
    if (length == 0 || length >= static_cast<size_t>(B_MIME_TYPE_LENGTH))
        return false;
    const char* slash = nullptr;
    for (const char* c = type; *c != '\0'; c++) {
        if (*c == '/') {
            if (slash != nullptr)
                return false;
            slash = c;
        } else if (!IsTypeCharacter(*c)) {
            return false;
        }
    }
    // With no slash found, slash is null and so differs from type, which lets a lone supertype
    // through.
    return slash != type && (slash == nullptr || slash[1] != '\0');
}

bool BMimeType::IsValid() const
{
    return fStatus == B_OK;
}

// The old name is dropped first, so a refused name leaves the object empty with B_BAD_VALUE, not
// holding its former type.
status_t BMimeType::SetTo(const char* type)
{
    Unset();
    if (!IsValid(type))
        return fStatus = B_BAD_VALUE;
    fType = type;
    return fStatus = B_OK;
}

void BMimeType::Unset()
{
    fType.clear();
    fStatus = B_NO_INIT;
}

status_t BMimeType::InitCheck() const
{
    return fStatus;
}

const char* BMimeType::Type() const
{
    return fStatus == B_OK ? fType.c_str() : nullptr;
}

bool BMimeType::IsSupertypeOnly() const
{
    return fStatus == B_OK && fType.find('/') == std::string::npos;
}

// A type that is already a supertype has none above it and gives B_BAD_VALUE. The part before the
// slash is copied first, so supertype may be this same object.
status_t BMimeType::GetSupertype(BMimeType* supertype) const
{
    if (supertype == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    size_t slash = fType.find('/');
    if (slash == std::string::npos)
        return B_BAD_VALUE;
    return supertype->SetTo(fType.substr(0, slash).c_str());
}

// True for the same type in any letter case, or when this is the supertype of the other: "image"
// contains "image/png", but "image/png" does not contain "image".
bool BMimeType::Contains(const BMimeType* type) const
{
    if (type == nullptr || fStatus != B_OK || type->fStatus != B_OK)
        return false;
    if (*this == *type)
        return true;
    BMimeType super;
    return IsSupertypeOnly() && type->GetSupertype(&super) == B_OK && super == *this;
}

// Two objects without a valid type are equal even if their error codes differ; a valid one never
// equals an invalid one.
bool BMimeType::operator==(const BMimeType& type) const
{
    if (fStatus != B_OK || type.fStatus != B_OK)
        return fStatus != B_OK && type.fStatus != B_OK;
    return strcasecmp(fType.c_str(), type.fType.c_str()) == 0;
}

// A null or malformed string makes an invalid temporary, so it equals an object that has no valid
// type.
bool BMimeType::operator==(const char* type) const
{
    return *this == BMimeType(type);
}

bool BMimeType::IsInstalled() const
{
    BMessage attributes;
    return fStatus == B_OK && MimeDatabase::Read(fType, &attributes) == B_OK;
}

status_t BMimeType::Install()
{
    if (fStatus != B_OK)
        return fStatus;
    if (IsInstalled())
        return B_FILE_EXISTS;
    // The change does nothing because Update itself puts the type field into a new entry, and that
    // is enough to make the type installed.
    return MimeDatabase::Update(fType, [](BMessage&) { return B_OK; });
}

// Only the user's entry can be removed. If the type can still be read afterwards, as when the
// installation has an entry for it, the answer is B_NOT_ALLOWED, even though the user's own
// attributes may be gone.
status_t BMimeType::Delete()
{
    if (fStatus != B_OK)
        return fStatus;
    status_t status = MimeDatabase::Remove(fType);
    if (IsInstalled())
        return B_NOT_ALLOWED;
    return status;
}

// The caller's buffer must hold B_MIME_TYPE_LENGTH bytes, as no size is passed in.
status_t BMimeType::_GetString(const char* field, char* out) const
{
    if (out == nullptr)
        return B_BAD_VALUE;
    BMessage attributes;
    if (status_t status = ReadAttributes(fStatus, fType, &attributes); status != B_OK)
        return status;
    const char* value = nullptr;
    if (attributes.FindString(field, &value) != B_OK)
        return B_ENTRY_NOT_FOUND;
    // A longer stored value is cut to B_MIME_TYPE_LENGTH - 1 bytes, which leaves the last byte for
    // the zero.
    size_t length = strnlen(value, B_MIME_TYPE_LENGTH - 1);
    memcpy(out, value, length);
    out[length] = '\0';
    return B_OK;
}

// A null value removes the field from the user's entry, after which a value in the installation's
// entry shows through again. An empty string is stored as a value and hides it.
status_t BMimeType::_SetString(const char* field, const char* value)
{
    if (fStatus != B_OK)
        return fStatus;
    if (value != nullptr && strlen(value) >= static_cast<size_t>(B_MIME_TYPE_LENGTH))
        return B_BAD_VALUE;
    return MimeDatabase::Update(fType, [&](BMessage& entry) {
        // Removing first keeps the field to one value, since AddString appends to a field that
        // exists.
        entry.RemoveName(field);
        return value != nullptr ? entry.AddString(field, value) : B_OK;
    });
}

status_t BMimeType::GetShortDescription(char* description) const
{
    return _GetString(velmoor::kMimeShortDescriptionField, description);
}

status_t BMimeType::SetShortDescription(const char* description)
{
    return _SetString(velmoor::kMimeShortDescriptionField, description);
}

status_t BMimeType::GetLongDescription(char* description) const
{
    return _GetString(velmoor::kMimeLongDescriptionField, description);
}

status_t BMimeType::SetLongDescription(const char* description)
{
    return _SetString(velmoor::kMimeLongDescriptionField, description);
}

// On success the caller owns the array and must release it with delete[]. On failure neither
// output is written.
status_t BMimeType::GetIcon(uint8** data, size_t* size) const
{
    if (data == nullptr || size == nullptr)
        return B_BAD_VALUE;
    BMessage attributes;
    if (status_t status = ReadAttributes(fStatus, fType, &attributes); status != B_OK)
        return status;
    const void* icon = nullptr;
    ssize_t iconSize = 0;
    if (attributes.FindData(velmoor::kMimeIconField, B_VECTOR_ICON_TYPE, &icon, &iconSize) !=
            B_OK ||
        iconSize <= 0)
        return B_ENTRY_NOT_FOUND;
    // The icon found lies inside the local message and goes away with it, so the caller needs a
    // copy.
    uint8* copy = new (std::nothrow) uint8[static_cast<size_t>(iconSize)];
    if (copy == nullptr)
        return B_NO_MEMORY;
    memcpy(copy, icon, static_cast<size_t>(iconSize));
    *data = copy;
    *size = static_cast<size_t>(iconSize);
    return B_OK;
}

status_t BMimeType::SetIcon(const uint8* data, size_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    if (size > kMaxIconSize)
        return B_BAD_VALUE;
    return MimeDatabase::Update(fType, [&](BMessage& entry) {
        entry.RemoveName(velmoor::kMimeIconField);
        // Null data or a size of 0 clears the icon; the field has already been removed by then.
        if (data == nullptr || size == 0)
            return B_OK;
        return entry.AddData(velmoor::kMimeIconField, B_VECTOR_ICON_TYPE, data,
                             static_cast<ssize_t>(size), false);
    });
}

status_t BMimeType::GetPreferredApp(char* signature, app_verb verb) const
{
    // B_OPEN is the only verb accepted, so the field needs no verb stored with it.
    if (verb != B_OPEN)
        return B_BAD_VALUE;
    return _GetString(velmoor::kMimePreferredAppField, signature);
}

status_t BMimeType::SetPreferredApp(const char* signature, app_verb verb)
{
    if (verb != B_OPEN)
        return B_BAD_VALUE;
    // A signature must itself be a valid MIME type; null passes, as it clears the setting.
    if (signature != nullptr && !IsValid(signature))
        return B_BAD_VALUE;
    return _SetString(velmoor::kMimePreferredAppField, signature);
}

// Goes through the whole database and sorts applications into those that name this exact type and
// those that name only its supertype. The reply lists the exact ones first, and the two counts
// tell the caller where the second group begins: with be:sub 2 and be:super 3, items 0 and 1 are
// exact and items 2 to 4 are not.
status_t BMimeType::GetSupportingApps(BMessage* signatures) const
{
    if (signatures == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    const std::string type = Lowered(fType);
    // Without a slash, find gives npos and substr returns the whole text, so a lone supertype
    // equals its own supertype and its matches all go to full.
    const std::string supertype = type.substr(0, type.find('/'));
    const bool supertypeOnly = type == supertype;

    // Keyed by the lowered signature: one listing per application, in signature order.
    std::map<std::string, std::string> full, super;
    MimeDatabase::ForEach([&](const BMessage& attributes) {
        const char* signature = nullptr;
        if (attributes.FindString(velmoor::kMimeTypeField, &signature) != B_OK)
            return;
        const char* supported = nullptr;
        for (int32 i = 0;
             attributes.FindString(velmoor::kMimeSupportedTypesField, i, &supported) == B_OK; i++) {
            std::string lowered = Lowered(supported);
            if (lowered == type)
                full[Lowered(signature)] = signature;
            else if (!supertypeOnly && lowered == supertype)
                super[Lowered(signature)] = signature;
        }
    });
    // An application that lists both "image/png" and "image" is kept as an exact match only, so it
    // does not appear twice.
    for (const auto& [key, signature] : full)
        super.erase(key);

    signatures->MakeEmpty();
    for (const auto& [key, signature] : full)
        signatures->AddString("applications", signature.c_str());
    for (const auto& [key, signature] : super)
        signatures->AddString("applications", signature.c_str());
    signatures->AddInt32("be:sub", static_cast<int32>(full.size()));
    signatures->AddInt32("be:super", static_cast<int32>(super.size()));
    return B_OK;
}

status_t BMimeType::GetAppHint(entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    BMessage attributes;
    if (status_t status = ReadAttributes(fStatus, fType, &attributes); status != B_OK)
        return status;
    const char* path = nullptr;
    if (attributes.FindString(velmoor::kMimeAppPathField, &path) != B_OK)
        return B_ENTRY_NOT_FOUND;
    return get_ref_for_path(path, ref);
}

status_t BMimeType::SetAppHint(const entry_ref* ref)
{
    if (fStatus != B_OK)
        return fStatus;
    // A ref without a path is an error; only a null ref clears the hint.
    if (ref != nullptr && ref->path() == nullptr)
        return B_BAD_VALUE;
    return _SetString(velmoor::kMimeAppPathField, ref != nullptr ? ref->path() : nullptr);
}

status_t BMimeType::GetSupportedTypes(BMessage* types) const
{
    if (types == nullptr)
        return B_BAD_VALUE;
    BMessage attributes;
    if (status_t status = ReadAttributes(fStatus, fType, &attributes); status != B_OK)
        return status;
    // Emptied only once the read has succeeded, so a failed call leaves the caller's message
    // alone. A type with no list gives B_OK and an empty message.
    types->MakeEmpty();
    const char* type = nullptr;
    for (int32 i = 0; attributes.FindString(velmoor::kMimeSupportedTypesField, i, &type) == B_OK;
         i++)
        types->AddString("types", type);
    return B_OK;
}

status_t BMimeType::SetSupportedTypes(const BMessage* types, bool)
{
    if (fStatus != B_OK)
        return fStatus;
    std::vector<std::string> list;
    const char* type = nullptr;
    // The list is checked and copied in full before the update, so one invalid type refuses the
    // call with the entry unchanged. A null message gives an empty list, which clears the field.
    for (int32 i = 0; types != nullptr && types->FindString("types", i, &type) == B_OK; i++) {
        if (!IsValid(type))
            return B_BAD_VALUE;
        list.push_back(type);
    }
    // Supporting applications are found from these lists themselves, so nothing else needs
    // to follow; fullSync has no work left to do.
    return MimeDatabase::Update(fType, [&](BMessage& entry) {
        entry.RemoveName(velmoor::kMimeSupportedTypesField);
        for (const std::string& item : list)
            entry.AddString(velmoor::kMimeSupportedTypesField, item.c_str());
        return B_OK;
    });
}
