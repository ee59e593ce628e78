// Where the platform's folders are: the user's (from the desktop's base directory variables,
// read at each call, so a program sees the environment it runs in) and the installation's
// (found from where the platform library itself lies, so a staged or moved install works).
// Each returns an empty string when the folder cannot be named.
#ifndef VELMOOR_STORAGE_LOCATIONS_H
#define VELMOOR_STORAGE_LOCATIONS_H

#include <SupportDefs.h>

#include <string>

namespace velmoor {

std::string HomeDirectory();
// $XDG_CONFIG_HOME or ~/.config; $XDG_DATA_HOME or ~/.local/share (relative values are ignored,
// as the base directory rules say).
std::string UserConfigHome();
std::string UserDataHome();
// The user's installation location, ~/.local (programs in lib/velmoor below it).
std::string UserLocation();
// The prefix that libvelmoor is installed in: the folder above its lib folder. Empty when the
// library does not lie in a lib folder (a build tree).
std::string InstallPrefix();
// The installation location of the running program: the folder above its bin folder. Empty
// when the program does not lie in a bin folder.
std::string ExecutableLocation();
// The absolute path of the running program's file.
std::string ExecutablePath();

} // namespace velmoor

#endif // VELMOOR_STORAGE_LOCATIONS_H
