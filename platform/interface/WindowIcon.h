// The program's icon for its windows' title bars and task bar entries: the vector icon of its
// resources (the application icon, 'VICN' 101, else 'VICN' 0) drawn at the usual sizes. Made
// once per process, on first use, and shared by every window.
#ifndef VELMOOR_INTERFACE_WINDOW_ICON_H
#define VELMOOR_INTERFACE_WINDOW_ICON_H

#include <SupportDefs.h>

#include <vector>

namespace velmoor {

// Width, height, then width x height pixels 0xAARRGGBB (straight alpha), for each size; empty
// when the program has no icon.
const std::vector<uint32>& ApplicationIcon();

} // namespace velmoor

#endif // VELMOOR_INTERFACE_WINDOW_ICON_H
