// The two looks of the panel's eyedropper button, as "ncif" vector icons compiled in from
// eyedropper.icon and eyedropper_color.icon (library picker_icons), and each drawn at the
// button's side, kEyeDropperPixelsSide (rows of B, G, R, A with straight alpha).
#ifndef EYE_DROPPER_ICONS_H
#define EYE_DROPPER_ICONS_H

#include <SupportDefs.h>

#include <cstddef>

extern const uint8 kEyeDropper[]; // at rest
extern const size_t kEyeDropperSize;
extern const uint8 kEyeDropperColor[]; // pressed
extern const size_t kEyeDropperColorSize;
extern const uint8 kEyeDropperPixels[];
extern const int32 kEyeDropperPixelsSide;
extern const uint8 kEyeDropperColorPixels[];
extern const int32 kEyeDropperColorPixelsSide;

#endif // EYE_DROPPER_ICONS_H
