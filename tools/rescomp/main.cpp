// rescomp: compiles a program's resource definition into the section that the program's
// executable carries.
//
//     rescomp DEFINITION --output FILE.rsrc [--source FILE.c] [--depfile FILE.d]
//
// --source writes a C file that places FILE.rsrc into the resource section when it is compiled
// and linked into the program; --depfile lists the files the resources were made from.
#include "Definition.h"

#include "storage/ResourceFormat.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Writes a sibling temporary first and renames it over path only once the flush has succeeded, so
// a failed write leaves any earlier file at path as it was.
bool WriteOutput(const std::string& path, const std::string& content)
{
    std::string temporary = path + ".tmp";
    {
        // The inner block ends the stream's life, and so closes the file, before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush()) {
            fprintf(stderr, "rescomp: cannot write %s: %s\n", temporary.c_str(), strerror(errno));
            return false;
        }
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "rescomp: cannot write %s: %s\n", path.c_str(), strerror(errno));
        remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string DepfileEscape(const std::string& path)
{
    std::string escaped;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            escaped += '\\';
        else if (c == '$')
            escaped += '$';
        escaped += c;
    }
    return escaped;
}

// Returns exit status 2 for a wrong command line; main returns 1 when the work itself fails.
int Usage()
{
    fprintf(stderr,
            "usage: rescomp DEFINITION --output FILE.rsrc [--source FILE.c] [--depfile FILE.d]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string definitionPath, output, source, depfile;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        // Points at the string the option fills, or is null for anything else. A repeated option
        // overwrites its earlier value.
        std::string* target = argument == "--output"    ? &output
                              : argument == "--source"  ? &source
                              : argument == "--depfile" ? &depfile
                                                        : nullptr;
        if (target != nullptr) {
            // Steps past the value too, so it is taken as it stands even if it begins with "-".
            if (++i >= argc)
                return Usage();
            *target = argv[i];
        } else if (!argument.empty() && argument[0] != '-' && definitionPath.empty()) {
            definitionPath = argument;
        } else {
            return Usage();
        }
    }
    if (definitionPath.empty() || output.empty())
        return Usage();

    rescomp::Definition definition;
    std::string error;
    if (!rescomp::ReadDefinition(definitionPath, &definition, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The section is built whole in memory, so a definition that fails up to here leaves the
    // outputs untouched.
    std::string section;
    status_t status = velmoor::BuildResourceSection(definition.resources, &section);
    if (status != B_OK) {
        fprintf(stderr, "%s: the resources do not fit in a resource section\n",
                definitionPath.c_str());
        return 1;
    }
    if (!WriteOutput(output, section))
        return 1;

    if (!source.empty()) {
        // The path goes unescaped into an assembler string inside a C string, where a quote,
        // backslash or line break would change the text. It must be absolute because .incbin
        // resolves a relative path by the assembler's working folder, not the C file's. output[0]
        // exists, since an empty output was rejected above.
        if (output.find_first_of("\"\\\n") != std::string::npos || output[0] != '/') {
            fprintf(stderr, "rescomp: --output must be an absolute path without quotes or "
                            "backslashes when --source is given\n");
            return 1;
        }
        // "\\n" here is "\n" in the C file, which separates the assembler's directives;
        // .popsection then restores the compiler's own section.
        std::string code = "/* Resources compiled by rescomp from " + definitionPath +
                           " */\n__asm__(\".pushsection " + velmoor::kResourceSectionName +
                           ",\\\"\\\",@progbits\\n\\t.incbin \\\"" + output +
                           "\\\"\\n\\t.popsection\");\n";
        if (!WriteOutput(source, code))
            return 1;
    }
    if (!depfile.empty()) {
        // Gives one rule such as "/o/a.rsrc: a.def b.bin", so a changed input rebuilds the
        // section.
        std::string rule = DepfileEscape(output) + ":";
        for (const std::string& input : definition.inputs)
            rule += " " + DepfileEscape(input);
        if (!WriteOutput(depfile, rule + "\n"))
            return 1;
    }
    return 0;
}
