// Sharing room along one direction among slots (the items of a group, the columns or rows of
// a grid). Everything here is in pixels ("extents"): a size s in size units covers s + 1.
#ifndef VELMOOR_INTERFACE_LAYOUT_DISTRIBUTION_H
#define VELMOOR_INTERFACE_LAYOUT_DISTRIBUTION_H

#include <Size.h>

#include <vector>

namespace velmoor::layout {

constexpr float kUnlimited = B_SIZE_UNLIMITED;

inline float ToExtent(float size)
{
    return size >= kUnlimited ? kUnlimited : size + 1;
}

inline float ToSize(float extent)
{
    return extent >= kUnlimited ? kUnlimited : extent - 1;
}

// a + b, saturating at unlimited.
inline float AddExtents(float a, float b)
{
    if (a >= kUnlimited || b >= kUnlimited)
        return kUnlimited;
    float sum = a + b;
    return sum >= kUnlimited ? kUnlimited : sum;
}

struct Slot
{
    float min = 0;
    float max = kUnlimited;
    float preferred = 0;
    float weight = 1;
};

// Extents for the slots that share room pixels. Below the sum of minimums every slot gets its
// minimum (the content overflows); up to the sum of preferred sizes the slots shrink from
// preferred towards minimum in proportion to what they can give; above it the extra goes by
// weight to the slots that have not reached their maximum. What no slot can take is shared by
// weight anyway: the slot is then a cell larger than its item, which the item is aligned in.
// Changes from the preferred extents come in whole pixels.
std::vector<float> Distribute(const std::vector<Slot>& slots, float room);

// Makes max >= min and min <= preferred <= max for every slot.
void FixSlot(Slot& slot);

} // namespace velmoor::layout

#endif // VELMOOR_INTERFACE_LAYOUT_DISTRIBUTION_H
