// Horizontal and vertical alignment of an item in the room a layout gives it.
#ifndef _ALIGNMENT_H
#define _ALIGNMENT_H

#include <SupportDefs.h>

enum alignment : int32
{
    B_ALIGN_LEFT = 0,
    B_ALIGN_RIGHT = 1,
    B_ALIGN_CENTER = 2,
    B_ALIGN_HORIZONTAL_CENTER = B_ALIGN_CENTER,
    B_ALIGN_HORIZONTAL_UNSET = -1,
    B_ALIGN_USE_FULL_WIDTH = -2,
};

enum vertical_alignment : int32
{
    B_ALIGN_TOP = 0x10,
    B_ALIGN_MIDDLE = 0x20,
    B_ALIGN_VERTICAL_CENTER = B_ALIGN_MIDDLE,
    B_ALIGN_BOTTOM = 0x30,
    B_ALIGN_VERTICAL_UNSET = -1,
    B_ALIGN_USE_FULL_HEIGHT = -2,
};

class VELMOOR_EXPORT BAlignment
{
public:
    alignment horizontal = B_ALIGN_HORIZONTAL_UNSET;
    vertical_alignment vertical = B_ALIGN_VERTICAL_UNSET;

    constexpr BAlignment() = default;
    constexpr BAlignment(alignment h, vertical_alignment v) : horizontal(h), vertical(v) {}

    alignment Horizontal() const { return horizontal; }
    vertical_alignment Vertical() const { return vertical; }
    void SetHorizontal(alignment h) { horizontal = h; }
    void SetVertical(vertical_alignment v) { vertical = v; }
    bool IsHorizontalSet() const { return horizontal != B_ALIGN_HORIZONTAL_UNSET; }
    bool IsVerticalSet() const { return vertical != B_ALIGN_VERTICAL_UNSET; }

    // Where in [0, 1] of the free room the item goes: left 0, center 0.5, right 1; -1 when it
    // uses the full room or is unset.
    float RelativeHorizontal() const;
    float RelativeVertical() const;

    bool operator==(const BAlignment& other) const
    {
        return horizontal == other.horizontal && vertical == other.vertical;
    }
    bool operator!=(const BAlignment& other) const { return !(*this == other); }
};

#endif // _ALIGNMENT_H
