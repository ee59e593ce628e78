/*
 * Turns a directory constant into a path in two stages: a switch picks the folder's name, then one
 * shared tail checks it, makes it if asked and stores it in the caller's BPath. An empty name
 * means that the folder cannot be named, and the caller's path stays untouched until the last
 * step.
 */
#include <FindDirectory.h>

#include <Path.h>

#include "storage/Locations.h"
#include "storage/StoragePrivate.h"

status_t find_directory(directory_which which, BPath* path, bool createIt)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    std::string folder;
    switch (which) {
    case B_SYSTEM_DIRECTORY:
    case B_SYSTEM_ADDONS_DIRECTORY:
    case B_SYSTEM_DATA_DIRECTORY: {
        std::string prefix = velmoor::InstallPrefix();
        if (prefix.empty())
            return B_ENTRY_NOT_FOUND;
        if (which == B_SYSTEM_DIRECTORY)
            folder = prefix;
        else if (which == B_SYSTEM_ADDONS_DIRECTORY)
            folder = prefix + "/lib/velmoor/add-ons";
        else
            folder = prefix + "/share/velmoor";
        break;
    }
    case B_USER_DIRECTORY:
        folder = velmoor::HomeDirectory();
        break;
    case B_USER_ADDONS_DIRECTORY:
        folder = velmoor::UserLocation();
        if (!folder.empty())
            folder += "/lib/velmoor/add-ons";
        break;
    case B_USER_SETTINGS_DIRECTORY:
        folder = velmoor::UserConfigHome();
        // The suffix goes only onto a real base. Added to an empty string it would give
        // "/velmoor", which slips past the empty check after the switch and names a folder at the
        // root.
        if (!folder.empty())
            folder += "/velmoor";
        break;
    case B_USER_DATA_DIRECTORY:
        folder = velmoor::UserDataHome();
        if (!folder.empty())
            folder += "/velmoor";
        break;
    default:
        return B_BAD_VALUE;
    }
    if (folder.empty())
        return B_ENTRY_NOT_FOUND;
    if (createIt) {
        status_t status = velmoor::MakeDirectories(folder, 0700);
        if (status != B_OK)
            return status;
    }
    return path->SetTo(folder.c_str());
}
