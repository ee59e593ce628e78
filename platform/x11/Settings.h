// XSETTINGS: the desktop's settings as a settings manager publishes them. The backend reads
// Net/DoubleClickTime from it and follows changes.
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

} // namespace velmoor::x11

#endif // VELMOOR_X11_SETTINGS_H
