// The system color map of B_CMAP8 bitmaps, one table for the whole platform: BBitmap converts
// with it and BScreen::ColorForIndex answers from it.
//
// Indices 0-31 are a grey ramp (index i is grey i * 8, and 31 is white): 9 is a dark grey (72),
// 16 the middle grey (128) and 27 the light grey of the panel background (216). Indices
// 32-247 are the 6 x 6 x 6 color cube (steps of 51; index 32 + 36 r + 6 g + b), except that
// the wood tone (204, 153, 102) sits at 91 and the cube color it displaced at that tone's own
// place. 248-254 are pale tints, and 255 is transparent (B_TRANSPARENT_COLOR, alpha 0).
#ifndef VELMOOR_INTERFACE_SYSTEM_COLORS_H
#define VELMOOR_INTERFACE_SYSTEM_COLORS_H

#include <Screen.h>

namespace velmoor {

// The 256 colors, built on first use and never changed.
const rgb_color* SystemColors();
// The whole map with its inversion and index tables; building those takes a few milliseconds,
// so it happens only when asked for.
const color_map& SystemColorMap();
// Nearest index for an opaque color (alpha ignored); never 255.
uint8 IndexForColor(uint8 red, uint8 green, uint8 blue);

} // namespace velmoor

#endif // VELMOOR_INTERFACE_SYSTEM_COLORS_H
