// The user's cursor theme read from its files, for a size of our choosing: at a device scale
// above 1 a themed cursor is the theme's size times the scale, which libxcb-cursor cannot be
// asked for. The theme and its size come as libxcb-cursor takes them (XCURSOR_THEME and
// XCURSOR_SIZE, else the Xcursor.theme and Xcursor.size resources), the folders from
// XCURSOR_PATH or the usual icon folders, and a theme's index.theme may inherit others.
//
// Safe to call from any thread; nothing is shared between calls.
#ifndef VELMOOR_X11_CURSOR_THEME_H
#define VELMOOR_X11_CURSOR_THEME_H

#include <SupportDefs.h>

#include <cstddef>
#include <string>
#include <vector>

namespace velmoor::x11 {

struct ThemeCursor
{
    int32 width = 0;
    int32 height = 0;
    int32 hotX = 0;
    int32 hotY = 0;
    std::vector<uint32> pixels; // premultiplied 0xAARRGGBB, rows from the top
};

constexpr int32 kMaxThemeCursorSide = 1024;

// The image of an Xcursor file whose nominal size is nearest to size (the first frame of an
// animated one). Every offset and length is checked against the bytes given; false for a
// file that is not one or holds no usable image.
bool ParseXcursor(const uint8* data, size_t size, int32 wantedSize, ThemeCursor* cursor);

// The theme's cursor of that name at the nominal size nearest to size, searched through the
// theme and what it inherits; false when none is found.
bool LoadThemeCursor(const std::string& theme, const char* name, int32 size, ThemeCursor* cursor);

} // namespace velmoor::x11

#endif // VELMOOR_X11_CURSOR_THEME_H
