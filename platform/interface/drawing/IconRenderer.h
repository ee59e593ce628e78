// Draws "ncif" icons into 32-bit pixels (bytes B, G, R, A in memory), scaling the 64 x 64 unit
// canvas to the whole target: a square target shows the whole icon, anti-aliased.
//
// Safe to call from any thread; nothing is shared between calls.
#ifndef VELMOOR_INTERFACE_DRAWING_ICON_RENDERER_H
#define VELMOOR_INTERFACE_DRAWING_ICON_RENDERER_H

#include "interface/icons/IconFormat.h"

namespace velmoor::icons {

constexpr int32 kMaxRenderSize = 4096;

enum class Compositing
{
    kReplace,    // the icon alone, straight (not premultiplied) alpha; the old pixels are lost
    kOverOpaque, // the icon over the old pixels, which count as opaque; alpha bytes become 255
};

// B_BAD_VALUE for a target the renderer cannot use (no pixels, sides outside 1 to
// kMaxRenderSize, rows shorter than the width), B_BAD_DATA for an icon that cannot be drawn,
// B_NO_MEMORY when drawing fails, B_ERROR without cairo. The target is only written on success.
status_t Render(const Icon& icon, uint8* pixels, int32 width, int32 height, int32 bytesPerRow,
                Compositing compositing = Compositing::kReplace);

// Decodes first: damaged data gives B_BAD_DATA and leaves the target untouched.
status_t Render(const uint8* data, size_t size, uint8* pixels, int32 width, int32 height,
                int32 bytesPerRow, Compositing compositing = Compositing::kReplace);

} // namespace velmoor::icons

#endif // VELMOOR_INTERFACE_DRAWING_ICON_RENDERER_H
