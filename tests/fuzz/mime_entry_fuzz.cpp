// MIME database entries are files any program of the user may have written: feed the entry
// reader anything, and check that the file names made from type strings stay safe.
#include <Message.h>
#include <MimeType.h>

#include "storage/MimeDatabase.h"
#include "storage/StoragePrivate.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);

    // The input as a type string: its file name never holds a slash, never starts with a dot,
    // and does not depend on case.
    std::string type = bytes.substr(0, bytes.find('\0'));
    std::string name = velmoor::EncodeFileName(type);
    if (name.find('/') != std::string::npos || (!name.empty() && name[0] == '.') ||
        name.size() > 3 * type.size())
        __builtin_trap();
    std::string upper = type;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (velmoor::EncodeFileName(upper) != name)
        __builtin_trap();
    BMimeType::IsValid(type.c_str());

    // The input as an entry file, read the way the database reads one.
    BMessage entry;
    const char* fileNames[] = {"text%2fplain", "application%2fx-vnd.velmoor-colorpicker"};
    for (const char* fileName : fileNames) {
        if (velmoor::MimeDatabase::ParseEntry(bytes, fileName, &entry) != B_OK)
            continue;
        const char* text = nullptr;
        for (int32 i = 0; entry.FindString(velmoor::kMimeSupportedTypesField, i, &text) == B_OK;
             i++)
            BMimeType::IsValid(text);
        entry.GetString(velmoor::kMimePreferredAppField);
        entry.GetInt32(velmoor::kMimeAppFlagsField, 0);
    }
    return 0;
}
