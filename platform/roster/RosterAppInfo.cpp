// The program's own app info: what it is (from its resources) and where it runs.
#include <Application.h>
#include <File.h>
#include <Resources.h>
#include <Roster.h>

#include "roster/RosterPrivate.h"
#include "storage/Locations.h"

#include <cstring>

namespace velmoor {

namespace {

OwnResources ReadOwnResources()
{
    OwnResources own;
    own.executable = ExecutablePath();
    // /proc/self/exe opens the running file even if its path was replaced or removed since.
    BFile file("/proc/self/exe", B_READ_ONLY);
    BResources resources(&file);
    own.status = resources.InitCheck();
    if (own.status != B_OK)
        return own;
    size_t size = 0;
    const char* signature = static_cast<const char*>(resources.LoadResource('MIMS', 1, &size));
    if (signature != nullptr && size > 0)
        own.signature.assign(signature, strnlen(signature, size));
    const void* flags = resources.LoadResource('APPF', 1, &size);
    if (flags != nullptr && size == sizeof(uint32))
        memcpy(&own.flags, flags, sizeof(uint32));
    return own;
}

} // namespace

const OwnResources& OwnAppResources()
{
    static const OwnResources own = ReadOwnResources();
    return own;
}

} // namespace velmoor

app_info::app_info() : thread(-1), team(-1), port(-1), flags(0), signature() {}

app_info::~app_info() = default;

status_t BApplication::GetAppInfo(app_info* info) const
{
    if (info == nullptr)
        return B_BAD_VALUE;
    const velmoor::OwnResources& own = velmoor::OwnAppResources();
    entry_ref ref;
    status_t status = get_ref_for_path(own.executable.c_str(), &ref);
    if (status != B_OK)
        return status;
    *info = app_info();
    // Before Run the loop has no thread yet; the application runs in the main thread, whose
    // id is the process id.
    info->thread = Thread() >= 0 ? Thread() : current_team();
    info->team = current_team();
    info->flags = own.flags;
    info->ref = ref;
    strncpy(info->signature, Signature(), sizeof(info->signature) - 1);
    return B_OK;
}
