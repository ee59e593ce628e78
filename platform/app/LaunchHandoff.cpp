// Interim: the roster does not hand launch messages over yet.
#include "app/Process.h"

std::unique_ptr<BMessage> velmoor::TakeLaunchMessage()
{
    return nullptr;
}

void velmoor::PrepareUserDirectories() {}
