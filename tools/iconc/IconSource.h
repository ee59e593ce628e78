// The readable source of a vector icon, compiled by iconc into the "ncif" binary.
//
//   # a comment runs to the end of the line (a '#' touching letters or digits is a color)
//   style NAME #rrggbb[aa]
//   style NAME linear X1 Y1 X2 Y2 OFFSET COLOR OFFSET COLOR ...
//   style NAME radial CX CY R [focus FX FY] OFFSET COLOR ...
//   path NAME { COMMANDS }
//   shape fill STYLE PATH... [OPTIONS]
//   shape stroke STYLE PATH... [width W] [join miter|round|bevel] [cap butt|round|square]
//       [OPTIONS]
//
// Coordinates are canvas units, 0 to 64 across. Path commands: M x y, L x y, H x, V y,
// C x1 y1 x2 y2 x y, Q x1 y1 x y, Z, the lower-case forms relative to the current point, each
// repeated while numbers follow; and the figures circle CX CY R, ellipse CX CY RX RY,
// rect X Y W H [RADIUS], arc CX CY R FROM TO (degrees, clockwise from the x axis).
// Gradient offsets run from 0 to 1. Shape options: evenodd; minsize N and maxsize N (the
// shape is drawn only at rendered sizes in that range, in pixels); translate X Y,
// rotate DEGREES [CX CY], scale S [SY] and matrix XX YX XY YY X0 Y0, applied in the order written.
#ifndef VELMOOR_TOOLS_ICONC_ICON_SOURCE_H
#define VELMOOR_TOOLS_ICONC_ICON_SOURCE_H

#include "interface/icons/IconFormat.h"

#include <string>

namespace velmoor::iconc {

class IconSource
{
public:
    // B_OK and the icon, or B_BAD_DATA and a message "NAME:LINE: what is wrong".
    static status_t Parse(const std::string& text, const std::string& fileName, icons::Icon& icon,
                          std::string& error);
};

} // namespace velmoor::iconc

#endif // VELMOOR_TOOLS_ICONC_ICON_SOURCE_H
