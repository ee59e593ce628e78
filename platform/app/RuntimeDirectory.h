// The per-user directory in which every process of the user listens for messages.
//
// Only the user may reach into it: it is created 0700, and one that is not the user's own
// plain directory (a symlink, another user's, open to group or others) is refused, so that
// nobody else can put a socket where this user's programs look for each other.
#ifndef VELMOOR_APP_RUNTIME_DIRECTORY_H
#define VELMOOR_APP_RUNTIME_DIRECTORY_H

#include "app/FileDescriptor.h"

#include <SupportDefs.h>

#include <string>

namespace velmoor {

// $XDG_RUNTIME_DIR/velmoor when XDG_RUNTIME_DIR names an absolute directory of this user,
// else /tmp/velmoor-UID.
std::string RuntimeDirectoryPath();

// Creates the directory when it is missing and opens it. B_PERMISSION_DENIED for one that is
// not the user's own private directory; then problem, when given, says what is wrong with it
// and what the user can do, in a sentence or two for standard error.
status_t OpenRuntimeDirectory(const std::string& path, FileDescriptor* directory,
                              std::string* problem = nullptr);

} // namespace velmoor

#endif // VELMOOR_APP_RUNTIME_DIRECTORY_H
