/*
 * Shares a length among slots in three ways: minimums when room is short, a proportional cut when
 * the preferred extents do not fit, and growth by weight when room is left over. Distribute()
 * works with changes from the preferred extents, rounds them together and adds them back at the
 * end. It relies on slots whose limits are ordered as FixSlot() leaves them.
 */
#include "interface/layout/Distribution.h"

#include <algorithm>
#include <cmath>

namespace velmoor::layout {

void FixSlot(Slot& slot)
{
    // The order matters: each bound is repaired from the ones before it, and std::clamp needs min
    // <= max. The minimum wins, so min 20 with max 10 gives max 20.
    slot.min = std::max(slot.min, 0.0f);
    slot.max = std::max(slot.max, slot.min);
    slot.preferred = std::clamp(slot.preferred, slot.min, slot.max);
    slot.weight = std::max(slot.weight, 0.0f);
}

namespace {

// Rounds the changes so that their running sums land on whole pixels: neighbours then stay
// at whole-pixel distances while the total change is kept.
void RoundChanges(std::vector<float>& changes)
{
    double sum = 0;
    double rounded = 0;
    for (float& change : changes) {
        // Changes of 3.33, 3.33 and 3.34 have the running sums 3.33, 6.66 and 10, which round to
        // 3, 7 and 10, so the changes become 3, 4 and 3.
        sum += change;
        double next = std::round(sum);
        change = static_cast<float>(next - rounded);
        rounded = next;
    }
}

// Shares extra by weight among the slots in open, freezing a slot that reaches its limit
// and handing what it could not take to the others.
void Grow(const std::vector<Slot>& slots, std::vector<double>& extents, std::vector<bool>& open,
          double extra, bool respectMax)
{
    while (extra > 1e-6) {
        double weights = 0;
        int count = 0;
        for (size_t i = 0; i < slots.size(); i++) {
            if (open[i]) {
                weights += slots[i].weight;
                count++;
            }
        }
        if (count == 0)
            return;
        bool frozeOne = false;
        double given = 0;
        for (size_t i = 0; i < slots.size(); i++) {
            if (!open[i])
                continue;
            double share = weights > 0 ? extra * slots[i].weight / weights : extra / count;
            if (respectMax && extents[i] + share >= slots[i].max) {
                given += slots[i].max - extents[i];
                extents[i] = slots[i].max;
                open[i] = false;
                frozeOne = true;
            }
        }
        // The shares counted on slots that have now closed, so the rest is shared anew. With 30
        // for two slots of equal weight, one of them 5 below its maximum, this pass gives 5 and
        // the next gives 25 to the other. Each repeat closes at least one slot, which ends the
        // loop.
        if (frozeOne) {
            extra -= given;
            continue;
        }
        for (size_t i = 0; i < slots.size(); i++) {
            if (open[i])
                extents[i] += weights > 0 ? extra * slots[i].weight / weights : extra / count;
        }
        return;
    }
}

} // namespace

std::vector<float> Distribute(const std::vector<Slot>& slots, float room)
{
    size_t count = slots.size();
    std::vector<float> result(count);
    if (count == 0)
        return result;

    double sumMin = 0;
    double sumPreferred = 0;
    for (const Slot& slot : slots) {
        sumMin += slot.min;
        sumPreferred += slot.preferred;
    }

    if (room <= sumMin) {
        for (size_t i = 0; i < count; i++)
            result[i] = slots[i].min;
        return result;
    }

    std::vector<float> changes(count, 0.0f);
    if (room < sumPreferred) {
        // Here sumMin < room < sumPreferred, so canGive is above zero. Preferred 100 and 50 with
        // minimums 50 and 40 in a room of 120 must give 30 of a possible 60, leaving 75 and 45.
        double give = sumPreferred - room;
        double canGive = sumPreferred - sumMin;
        for (size_t i = 0; i < count; i++)
            changes[i] = static_cast<float>(-(slots[i].preferred - slots[i].min) * give / canGive);
    } else {
        std::vector<double> extents(count);
        std::vector<bool> open(count);
        bool anyWeighted = false;
        for (size_t i = 0; i < count; i++) {
            extents[i] = slots[i].preferred;
            open[i] = slots[i].weight > 0 && slots[i].preferred < slots[i].max;
            anyWeighted = anyWeighted || open[i];
        }
        double extra = room - sumPreferred;
        // Weightless slots grow only when no weighted slot can.
        if (!anyWeighted) {
            for (size_t i = 0; i < count; i++)
                open[i] = slots[i].preferred < slots[i].max;
        }
        Grow(slots, extents, open, extra, true);
        double taken = 0;
        for (size_t i = 0; i < count; i++)
            taken += extents[i] - slots[i].preferred;
        if (extra - taken > 1e-6) {
            bool anyWeight = false;
            for (const Slot& slot : slots)
                anyWeight = anyWeight || slot.weight > 0;
            // Slots already at their maximum open again here, as the limit no longer counts;
            // weightless ones stay closed unless no slot has a weight.
            for (size_t i = 0; i < count; i++)
                open[i] = !anyWeight || slots[i].weight > 0;
            Grow(slots, extents, open, extra - taken, false);
        }
        for (size_t i = 0; i < count; i++)
            changes[i] = static_cast<float>(extents[i] - slots[i].preferred);
    }

    RoundChanges(changes);
    // Rounding can carry a slot below its minimum: preferred 10.6 with minimum 10 in a room of
    // 10.05 changes by -0.55, rounded to -1, and the resulting 9.6 is lifted back to 10.
    for (size_t i = 0; i < count; i++)
        result[i] = std::max(slots[i].preferred + changes[i], slots[i].min);
    return result;
}

} // namespace velmoor::layout
