// XSETTINGS: the desktop's settings as a settings manager publishes them. The backend reads
// Net/DoubleClickTime from it and follows changes, and chooses its device scale once from it.
#ifndef VELMOOR_X11_SETTINGS_H
#define VELMOOR_X11_SETTINGS_H

#include <SupportDefs.h>

#include <cstddef>
#include <map>
#include <string>

namespace velmoor::x11 {

struct XSettings
{
    std::map<std::string, int32> integers;
    std::map<std::string, std::string> strings;
};

// Parses the _XSETTINGS_SETTINGS property. Every length is checked against the bytes given;
// malformed data gives false and leaves what was parsed before the fault.
bool ParseXSettings(const uint8* data, size_t size, XSettings* settings);

// What the device scale is chosen from, in this order: VELMOOR_SCALE, XSETTINGS
// Gdk/WindowScalingFactor, XSETTINGS Xft/DPI (1024ths of a dpi), the Xft.dpi resource of
// RESOURCE_MANAGER. A source that is unset, malformed or out of range is passed over.
struct ScaleSources
{
    const char* environment = nullptr;
    const XSettings* settings = nullptr;
    const char* resources = nullptr;
};

constexpr int32 kMaxDeviceScale = 8;

// Whole device pixels per logical one, from 1 to kMaxDeviceScale. A dpi counts in multiples
// of 96, to the nearest, a half rounding down: 144 dpi is 1, 145 to 240 dpi are 2.
int32 ChooseDeviceScale(const ScaleSources& sources);

// The value of a resource ("Xft.dpi") in RESOURCE_MANAGER text, "" when it is not there.
std::string ResourceValue(const char* resources, const char* name);

} // namespace velmoor::x11

#endif // VELMOOR_X11_SETTINGS_H
