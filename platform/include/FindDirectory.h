// find_directory: where the platform keeps things of the user and of the installation.
//
// The user's folders follow the desktop's base directory rules: settings in
// $XDG_CONFIG_HOME/velmoor (default ~/.config/velmoor), data in $XDG_DATA_HOME/velmoor (default
// ~/.local/share/velmoor), programs and add-ons under ~/.local/lib/velmoor. The system folders
// are those of the prefix that the platform library is installed in; a library that is not
// installed (run from its build folder) has none, and asking for them gives B_ENTRY_NOT_FOUND.
#ifndef _FIND_DIRECTORY_H
#define _FIND_DIRECTORY_H

#include <SupportDefs.h>

class BPath;

enum directory_which
{
    B_SYSTEM_DIRECTORY = 1000,        // the install prefix
    B_SYSTEM_ADDONS_DIRECTORY = 1002, // PREFIX/lib/velmoor/add-ons
    B_SYSTEM_DATA_DIRECTORY = 1012,   // PREFIX/share/velmoor

    B_USER_DIRECTORY = 3000,          // the home folder
    B_USER_ADDONS_DIRECTORY = 3002,   // ~/.local/lib/velmoor/add-ons
    B_USER_SETTINGS_DIRECTORY = 3006, // $XDG_CONFIG_HOME/velmoor
    B_USER_DATA_DIRECTORY = 3012,     // $XDG_DATA_HOME/velmoor
};

// Sets path to the folder. With createIt the folder and its missing parents are made (private
// to the user); without it the folder need not exist.
VELMOOR_EXPORT status_t find_directory(directory_which which, BPath* path, bool createIt = false);

#endif // _FIND_DIRECTORY_H
