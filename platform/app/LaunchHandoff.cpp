// Interim: the roster does not hand launch messages over yet.
#include "app/Process.h"

#include <FindDirectory.h>
#include <Path.h>

std::unique_ptr<BMessage> velmoor::TakeLaunchMessage()
{
    return nullptr;
}

void velmoor::PrepareUserDirectories()
{
    // A first run on a fresh account must find its settings folder; a failure here is not
    // fatal: saving the settings reports it later.
    BPath settings;
    find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true);
}
