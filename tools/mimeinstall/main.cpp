// mimeinstall: fills an installation's MIME database, a folder that the installed programs read
// beneath each user's own database.
//
//   mimeinstall --database FOLDER --location PREFIX
//               [--type TYPE [--description TEXT] [--icon FILE.ncif] [--preferred SIGNATURE]]
//               [PROGRAM_OR_FOLDER ...]
//
// Every program given (or found below a folder given) is registered with its signature, flags
// and supported types, named relative to PREFIX when it lies there. --type installs a type with
// the description, vector icon and preferred application given.
#include <MimeType.h>

#include "storage/MimeDatabase.h"
#include "storage/StoragePrivate.h"

#include "ToolOptions.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using velmoor::tools::OptionTaken;
using velmoor::tools::TakeOption;

namespace {

struct Options
{
    std::string database;
    std::string location;
    std::string type;
    std::string description;
    std::string icon;
    std::string preferred;
    std::vector<std::string> programs;
};

void Usage()
{
    fprintf(stderr, "usage: mimeinstall --database FOLDER --location PREFIX [--type TYPE "
                    "[--description TEXT] [--icon FILE] [--preferred SIGNATURE]] [PATH ...]\n");
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        OptionTaken taken = TakeOption(argc, argv, &i,
                                       {{"--database", &options.database},
                                        {"--location", &options.location},
                                        {"--type", &options.type},
                                        {"--description", &options.description},
                                        {"--icon", &options.icon},
                                        {"--preferred", &options.preferred}});
        if (taken == OptionTaken::kNoValue)
            return false;
        if (taken == OptionTaken::kNotInTable) {
            // An argument that starts with '-' and matched no option is an error, not a path. A
            // lone "-" is kept as a path.
            if (argument.size() > 1 && argument[0] == '-')
                return false;
            options.programs.push_back(argument);
        }
    }
    // The database and the prefix are required. Without --type, the options that describe a type
    // make the call fail instead of being dropped silently: --icon a.ncif alone is refused. With
    // --type, the name must be a valid MIME type.
    return !options.database.empty() && !options.location.empty() &&
           (options.type.empty()
                ? options.description.empty() && options.icon.empty() && options.preferred.empty()
                : BMimeType::IsValid(options.type.c_str()));
}

// The result is false by design, so that a caller can report and return, or report and clear its
// flag, in one statement.
bool Fail(const std::string& what, status_t status)
{
    fprintf(stderr, "mimeinstall: %s: %s\n", what.c_str(), strerror(status));
    return false;
}

// Sets just the attributes that were given, and installs the type first if it is not there yet, so
// a later run can change one attribute and leave the others alone. It stops at the first failure,
// and what was set before that stays.
bool InstallType(const Options& options)
{
    BMimeType type(options.type.c_str());
    if (!type.IsInstalled()) {
        status_t status = type.Install();
        if (status != B_OK)
            return Fail(options.type, status);
    }
    if (!options.description.empty()) {
        status_t status = type.SetShortDescription(options.description.c_str());
        if (status != B_OK)
            return Fail(options.type + " description", status);
    }
    if (!options.icon.empty()) {
        std::string data;
        status_t status = velmoor::ReadWholeFile(options.icon, &data, 1024 * 1024);
        if (status != B_OK)
            return Fail(options.icon, status);
        // The file's bytes go over unchanged: this overload takes the flattened vector icon and
        // its size, not a bitmap.
        status = type.SetIcon(reinterpret_cast<const uint8*>(data.data()), data.size());
        if (status != B_OK)
            return Fail(options.type + " icon", status);
    }
    if (!options.preferred.empty()) {
        status_t status = type.SetPreferredApp(options.preferred.c_str());
        if (status != B_OK)
            return Fail(options.type + " preferred application", status);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    // The folder has to exist and be chosen before anything is registered, because the calls below
    // name no database and depend on UseFolder. Mode 0755 lets other users read the folder while
    // its owner alone can write.
    status_t status = velmoor::MakeDirectories(options.database, 0755);
    if (status != B_OK) {
        Fail(options.database, status);
        return 1;
    }
    velmoor::MimeDatabase::UseFolder(options.database);

    bool ok = true;
    // A program that fails is reported and the loop goes on to the next, so one run shows every
    // failure. Nothing sets ok back to true, so the exit status still becomes 1.
    for (const std::string& program : options.programs) {
        status = velmoor::RegisterPrograms(program.c_str(), true, true, options.location);
        if (status != B_OK)
            ok = Fail(program, status);
    }
    // The type is installed even when a program failed above, and a failure here likewise affects
    // just the exit status.
    if (!options.type.empty() && !InstallType(options))
        ok = false;
    return ok ? 0 : 1;
}
