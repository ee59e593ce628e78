// Cursor theme files (Xcursor), which lie in folders the user or any program may write: no
// input may crash the parser, hang it or make it read beyond the bytes.
#include "x11/CursorTheme.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmoor::x11::ThemeCursor cursor;
    for (int32 wanted : {1, 24, 48})
        velmoor::x11::ParseXcursor(data, size, wanted, &cursor);
    return 0;
}
