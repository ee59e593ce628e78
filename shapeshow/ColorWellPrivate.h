// What the well computes from its font, as plain functions, and the clock its one-second rule
// between launches reads, which tests may set. Not installed.
#ifndef VELMOOR_COLOR_WELL_PRIVATE_H
#define VELMOOR_COLOR_WELL_PRIVATE_H

#include <OS.h>
#include <Rect.h>
#include <SupportDefs.h>

namespace velmoor {

constexpr double kGoldenRatio = 1.618033988749895;

// ceil(10 + ascent + descent): the well's preferred height.
float ColorWellPreferredHeight(float ascent, float descent);
// The preferred width for that height and the label's width (0 without a label).
float ColorWellPreferredWidth(float height, float labelWidth);
// ceil(6 + ascent + descent): the lowest a frame-built well may be.
float ColorWellMinimumHeight(float ascent, float descent);
// The outer rectangle of the color box for the preferred height.
BRect ColorWellBox(float height);

using ColorWellClock = bigtime_t (*)();
// Null restores system_time.
void SetColorWellClock(ColorWellClock clock);

} // namespace velmoor

#endif // VELMOOR_COLOR_WELL_PRIVATE_H
