// BPathFinder: a folder in every installation location.
//
// The installation locations, in this order: the user's (~/.local), the install prefix of the
// platform library, and the one the running program lies in (the folder above its bin folder,
// or above lib/velmoor for a program installed there). Add-ons lie in lib/velmoor/add-ons of a
// location, so the picker programs of an installation are in
// PREFIX/lib/velmoor/add-ons/Color Pickers.
#ifndef _PATH_FINDER_H
#define _PATH_FINDER_H

#include <SupportDefs.h>

class BStringList;

enum path_base_directory
{
    B_FIND_PATH_INSTALLATION_LOCATION_DIRECTORY = 0, // LOCATION/lib/velmoor
    B_FIND_PATH_ADD_ONS_DIRECTORY = 1,               // LOCATION/lib/velmoor/add-ons
    B_FIND_PATH_BIN_DIRECTORY = 2,                   // LOCATION/bin
    B_FIND_PATH_DATA_DIRECTORY = 3,                  // LOCATION/share/velmoor
};

class VELMOOR_EXPORT BPathFinder
{
public:
    // Replaces paths with the base folder plus subPath (relative; null for none) in every
    // location where that exists, each folder once. B_ENTRY_NOT_FOUND when it exists nowhere.
    static status_t FindPaths(path_base_directory baseDirectory, const char* subPath,
                              BStringList& paths);
};

#endif // _PATH_FINDER_H
