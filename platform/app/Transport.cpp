// Interim: the process-to-process transport is not built yet, so every message for another
// process fails as if its target had gone.
#include "app/Process.h"

status_t velmoor::StartTransport()
{
    return B_OK;
}

status_t velmoor::SendRemote(const BMessenger&, const BMessage&)
{
    return B_BAD_PORT_ID;
}

bool velmoor::IsRemoteAlive(team_id, uint64)
{
    return false;
}
