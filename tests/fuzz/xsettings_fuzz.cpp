// The desktop settings property (XSETTINGS), which any X client can set: no input may crash
// the parser, hang it or make it read beyond the bytes.
#include "x11/Settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmoor::x11::XSettings settings;
    velmoor::x11::ParseXSettings(data, size, &settings);
    return 0;
}
