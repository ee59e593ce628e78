// Monitor layouts handed to the platform, and where a window placed on one of them ends up.
#include "interface/Monitors.h"
#include "x11/Connection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks three steps of placing a window: reading a monitor layout from text, finding the monitor
// for a point, and moving a frame onto a monitor. Each test runs a table of cases through one
// function and compares rectangles edge by edge here, so that a failure names the edge that is
// off. Right and bottom edges are inclusive throughout: a monitor 640 wide at 0 ends at 639.
void ExpectRect(const BRect& actual, const BRect& expected)
{
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

TEST(MonitorLayout, ParsesMonitorsAndRefusesAnythingMalformed)
{
    // A sign is accepted in an offset, as in "+-100", but not in a size. One bad part refuses the
    // whole text, even when a good monitor comes before it.
    struct Case
    {
        const char* text;
        std::vector<BRect> monitors; // empty: refused
    } cases[] = {
        {"640x800+0+0", {BRect(0, 0, 639, 799)}},
        {"640x800+0+0,640x600+640+0", {BRect(0, 0, 639, 799), BRect(640, 0, 1279, 599)}},
        {"100x50+-100+-50", {BRect(-100, -50, -1, -1)}},
        {"", {}},
        {"640x800", {}},
        {"640x800+0", {}},
        {"0x800+0+0", {}},
        {"640x0+0+0", {}},
        {"640x800+0+0,", {}},
        {"640x800+0+0;640x800+640+0", {}},
        {"640x800+0+0 ", {}},
        {"-640x800+0+0", {}},
        {"99999x800+0+0", {}},
        {"axb+c+d", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with a rectangle no case expects, so the size check shows that a refusal empties
        // the list and a success replaces it.
        std::vector<BRect> monitors = {BRect(1, 2, 3, 4)};
        EXPECT_EQ(velmoor::x11::ParseMonitorLayout(c.text, &monitors), !c.monitors.empty());
        ASSERT_EQ(monitors.size(), c.monitors.size());
        for (size_t i = 0; i < monitors.size(); i++)
            ExpectRect(monitors[i], c.monitors[i]);
    }
    std::vector<BRect> monitors;
    EXPECT_FALSE(velmoor::x11::ParseMonitorLayout(nullptr, &monitors));
}

TEST(MonitorLayout, APointBelongsToTheMonitorHoldingItElseTheNearest)
{
    // The right monitor is shorter, which leaves a gap below it. From (700, 790) the left one is
    // 61 pixels away and the right one 191, so the left one wins.
    const std::vector<BRect> monitors = {BRect(0, 0, 639, 799), BRect(640, 0, 1279, 599)};
    struct Case
    {
        BPoint where;
        int monitor;
    } cases[] = {
        {BPoint(639, 10), 0},   {BPoint(640, 10), 1},  {BPoint(1279, 599), 1},
        {BPoint(700, 790), 0}, // below the right monitor, nearer the left one
        {BPoint(2000, 100), 1}, {BPoint(-50, -50), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.where.x << ", " << c.where.y);
        ExpectRect(velmoor::MonitorFor(monitors, c.where), monitors[c.monitor]);
    }
    // With no monitors there is nothing to choose, and the answer is an invalid rectangle.
    EXPECT_FALSE(velmoor::MonitorFor({}, BPoint(0, 0)).IsValid());
}

TEST(MonitorLayout, AFrameMovesLeftOrUpJustEnoughButNeverPastTheTopLeft)
{
    const BRect monitor(640, 0, 1279, 599);
    struct Case
    {
        BRect frame;
        // The size never changes. 1399 is 120 past the right edge, so that frame moves left by
        // 120. The oversized one would move to 280, -200 to fit its far edges, and the top left
        // limit brings it back to 640, 0.
        BRect placed;
    } cases[] = {
        {BRect(700, 100, 899, 199), BRect(700, 100, 899, 199)},     // fits
        {BRect(1200, 100, 1399, 199), BRect(1080, 100, 1279, 199)}, // right edge
        {BRect(700, 550, 899, 649), BRect(700, 500, 899, 599)},     // bottom edge
        {BRect(1200, 550, 1399, 649), BRect(1080, 500, 1279, 599)}, // both
        {BRect(600, -20, 799, 79), BRect(640, 0, 839, 99)},         // past the top left
        // Wider and taller than the monitor: its top left stays on the monitor's.
        {BRect(900, 300, 1899, 1099), BRect(640, 0, 1639, 799)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.left << ", " << c.frame.top);
        ExpectRect(velmoor::KeepOnMonitor(c.frame, monitor), c.placed);
    }
}

} // namespace
