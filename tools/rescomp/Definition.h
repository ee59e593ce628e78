// A program's resource definition: a small text file, one statement per line, "#" comments.
//
//     signature "application/x-vnd.Velmoor-Tintbar"
//     version 1.0.0 final 0
//     short_description "Tintbar"
//     long_description "Tintbar: pick a color with sliders"
//     flags MULTIPLE_LAUNCH BACKGROUND_APP
//     supported_types "application/x-vnd.Velmoor-ColorPicker"
//     icon 101 "icons/picker.ncif"
//     resource 'CURS' 1 file "cursor.bin"
//     resource 'CSTR' 2 name "greeting" string "hello"
//
// The variety is development, alpha, beta, gamma, golden_master, final or 0 to 5. Flags are
// SINGLE_LAUNCH, MULTIPLE_LAUNCH, EXCLUSIVE_LAUNCH, BACKGROUND_APP (with or without "B_",
// joined by blanks or "|") or a number. File paths are taken from the definition's folder.
#ifndef VELMOOR_RESCOMP_DEFINITION_H
#define VELMOOR_RESCOMP_DEFINITION_H

#include "storage/ResourceFormat.h"

#include <string>
#include <vector>

namespace rescomp {

struct Definition
{
    std::vector<velmoor::ResourceItem> resources;
    std::vector<std::string> inputs; // every file read, the definition first
};

// Reads and checks a definition; on failure error holds "file:line: what is wrong".
bool ReadDefinition(const std::string& path, Definition* definition, std::string* error);

} // namespace rescomp

#endif // VELMOOR_RESCOMP_DEFINITION_H
