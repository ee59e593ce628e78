/*
 * Lists the existing folders for one kind of directory, looked up under the user location, the
 * install prefix and the program's own location in that order. Each root that is known becomes a
 * Location; the loop turns it into a folder, appends the sub-path and keeps what exists. Callers
 * can take the first path as the one of highest rank, since the order of the roots is kept.
 */
#include <PathFinder.h>

#include <StringList.h>

#include "storage/Locations.h"

#include <climits>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <vector>

status_t BPathFinder::FindPaths(path_base_directory baseDirectory, const char* subPath,
                                BStringList& paths)
{
    // Emptied before the check, so a refused call leaves no old paths behind.
    paths.MakeEmpty();
    if (subPath != nullptr && subPath[0] == '/')
        return B_BAD_VALUE;
    struct Location
    {
        std::string root;
        std::string data; // where its data folder lies
    };
    std::string user = velmoor::UserLocation();
    std::string userData = velmoor::UserDataHome();
    std::string prefix = velmoor::InstallPrefix();
    std::string executable = velmoor::ExecutableLocation();
    std::vector<Location> locations;
    // An unknown root must be left out: with an empty one, "/bin" of the system itself would be
    // listed.
    if (!user.empty())
        locations.push_back({user, userData.empty() ? "" : userData + "/velmoor"});
    if (!prefix.empty())
        locations.push_back({prefix, prefix + "/share/velmoor"});
    if (!executable.empty())
        locations.push_back({executable, executable + "/share/velmoor"});

    std::set<std::string> seen;
    for (const Location& location : locations) {
        std::string folder;
        switch (baseDirectory) {
        case B_FIND_PATH_INSTALLATION_LOCATION_DIRECTORY:
            folder = location.root + "/lib/velmoor";
            break;
        case B_FIND_PATH_ADD_ONS_DIRECTORY:
            folder = location.root + "/lib/velmoor/add-ons";
            break;
        case B_FIND_PATH_BIN_DIRECTORY:
            folder = location.root + "/bin";
            break;
        case B_FIND_PATH_DATA_DIRECTORY:
            folder = location.data;
            break;
        default:
            return B_BAD_VALUE;
        }
        // Happens for the user location when its data home is unknown.
        if (folder.empty())
            continue;
        if (subPath != nullptr && subPath[0] != '\0')
            folder += std::string("/") + subPath;
        struct stat info;
        char resolved[PATH_MAX];
        // The resolved path serves only to spot duplicates; the list gets the folder as it was
        // built, with its symbolic links.
        if (stat(folder.c_str(), &info) != 0 || realpath(folder.c_str(), resolved) == nullptr)
            continue;
        // The install prefix and the program's own location are often one folder.
        if (seen.insert(resolved).second)
            paths.Add(folder.c_str());
    }
    return paths.IsEmpty() ? B_ENTRY_NOT_FOUND : B_OK;
}
