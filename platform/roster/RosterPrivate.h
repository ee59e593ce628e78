// What the roster knows about this process itself.
#ifndef VELMOOR_ROSTER_ROSTER_PRIVATE_H
#define VELMOOR_ROSTER_ROSTER_PRIVATE_H

#include <SupportDefs.h>

#include <string>

namespace velmoor {

// The running program's own resources, read once from its executable.
struct OwnResources
{
    status_t status = B_NO_INIT; // of reading the resources
    std::string executable;      // absolute path of the program's file
    std::string signature;       // empty without a signature resource
    uint32 flags = 0;            // application flags; 0 (single launch) without the resource
};

const OwnResources& OwnAppResources();

} // namespace velmoor

#endif // VELMOOR_ROSTER_ROSTER_PRIVATE_H
