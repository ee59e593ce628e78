// The dragged-color message and its drag image: the one way colors travel by drag and drop
// between swatches, previews, wells, picker views and other programs. A receiver takes the
// first 'RGBC' field of a dropped message, whatever its name, or the "text/plain" text.
#ifndef DRAGGED_COLOR_H
#define DRAGGED_COLOR_H

#include <GraphicsDefs.h>
#include <Message.h>
#include <Point.h>

class BBitmap;

// Where the pointer sits on the drag image: the last inner pixel before the dark edge.
constexpr BPoint kDraggedColorHotSpot(14, 14);

// 'PSTE' with "text/plain" ('MIME', "#RRGGBB", 7 bytes, no terminator) and "RGBColor"
// ('RGBC', the color's four bytes), in that order.
BMessage MakeDraggedColorMessage(rgb_color color);

// The 17 x 17 image in B_RGB32: a bevelled square of the color with a light top-left edge, a
// dark bottom-right edge and a one-pixel drop shadow of black at alpha 100; the two outer
// corners are B_TRANSPARENT_COLOR. Meant to be dragged with B_OP_ALPHA. Null when the bitmap
// cannot be allocated; undrawn when it cannot be locked.
BBitmap* MakeDraggedColorImage(rgb_color color);

#endif // DRAGGED_COLOR_H
