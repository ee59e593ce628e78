// The program's icon for its windows' title bars and task bar entries: the vector icon of its
// resources (the application icon, 'VICN' 101, else 'VICN' 0) drawn at the usual sizes. Made
// for each window when it sets its icon and not kept: the server holds it from then on, and a
// copy kept for the process's life would cost every program its pages.
#ifndef VELMOOR_INTERFACE_WINDOW_ICON_H
#define VELMOOR_INTERFACE_WINDOW_ICON_H

#include <SupportDefs.h>

#include <vector>

namespace velmoor {

// Width, height, then width x height pixels 0xAARRGGBB (straight alpha), for each size; empty
// when the program has no icon.
std::vector<uint32> ApplicationIcon();

} // namespace velmoor

#endif // VELMOOR_INTERFACE_WINDOW_ICON_H
