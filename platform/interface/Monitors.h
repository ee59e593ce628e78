// Where windows go on a screen of several monitors.
#ifndef VELMOOR_INTERFACE_MONITORS_H
#define VELMOOR_INTERFACE_MONITORS_H

#include <Point.h>
#include <Rect.h>

#include <vector>

namespace velmoor {

// The monitor that holds the point, else the nearest; an invalid rectangle when there is none.
BRect MonitorFor(const std::vector<BRect>& monitors, BPoint where);
// The frame moved left or up just enough to lie inside the monitor, but never past its top left
// (a frame larger than the monitor keeps its top left on the monitor's).
BRect KeepOnMonitor(BRect frame, BRect monitor);

} // namespace velmoor

#endif // VELMOOR_INTERFACE_MONITORS_H
