/*
 * Supplies the shared color table and builds the staggered layout. Both run row by row in steps of
 * kStaggeredBoxRowLength, so an item's index fixes its color as well as its place. The outer group
 * is built first and yields the layout of the rows, which the loop then fills from the top.
 */
#include "StaggeredBox.h"

#include <InterfaceDefs.h>
#include <LayoutBuilder.h>
#include <View.h>

// The order is part of the layout: index 10 is row 1, column 2, the color 0, 128, 64. Moving an
// entry moves its color to another place in the box.
const rgb_color kStaggeredBoxColors[kStaggeredBoxCount] = {
    {128, 0, 0, 255},     {128, 128, 0, 255},   {0, 128, 0, 255},     {0, 128, 128, 255},
    {0, 0, 128, 255},     {128, 0, 128, 255},   {119, 119, 119, 255}, {128, 128, 128, 255},
    {128, 64, 0, 255},    {64, 128, 0, 255},    {0, 128, 64, 255},    {0, 64, 128, 255},
    {64, 0, 128, 255},    {128, 0, 64, 255},    {95, 95, 95, 255},    {150, 150, 150, 255},
    {255, 0, 0, 255},     {255, 255, 0, 255},   {0, 255, 0, 255},     {0, 255, 255, 255},
    {0, 0, 255, 255},     {255, 0, 255, 255},   {77, 77, 77, 255},    {178, 178, 178, 255},
    {255, 128, 0, 255},   {128, 255, 0, 255},   {0, 255, 128, 255},   {0, 128, 255, 255},
    {128, 0, 255, 255},   {255, 0, 128, 255},   {41, 41, 41, 255},    {192, 192, 192, 255},
    {255, 102, 102, 255}, {255, 255, 102, 255}, {102, 255, 102, 255}, {102, 255, 255, 255},
    {102, 102, 255, 255}, {255, 102, 255, 255}, {28, 28, 28, 255},    {221, 221, 221, 255},
    {255, 204, 102, 255}, {204, 255, 102, 255}, {102, 255, 204, 255}, {102, 204, 255, 255},
    {204, 102, 255, 255}, {255, 102, 204, 255}, {0, 0, 0, 255},       {255, 255, 255, 255},
};

void LayOutStaggeredBox(BView* view, BView* selected, BView* const* items, float rowSpacing)
{
    // Set by GetLayout within the chain below, so the chain must run before box is made from it.
    BGroupLayout* rows = nullptr;
    // clang-format off
    BLayoutBuilder::Group<>(view, B_HORIZONTAL, 0.0f)
        .AddGlue(1.0f)
        .Add(selected)
        .AddStrut(B_USE_SMALL_SPACING)
        .AddGroup(B_VERTICAL, rowSpacing, 1.0f)
            .GetLayout(&rows)
        .End()
        .AddGlue(1.0f);
    // clang-format on

    BLayoutBuilder::Group<> box(rows);
    for (int32 row = 0; row < kStaggeredBoxCount / kStaggeredBoxRowLength; row++) {
        auto line = box.AddGroup(B_HORIZONTAL, 0.0f, 1.0f);
        // The strut closes the first, third and fifth rows and opens the others.
        bool shifted = row % 2 != 0;
        // A row holds one strut whichever way it is shifted, so with items of equal width all rows
        // come out equally wide.
        if (shifted)
            line.AddStrut(B_USE_SMALL_SPACING);
        // Row 2, column 3 takes items[19].
        for (int32 i = 0; i < kStaggeredBoxRowLength; i++)
            line.Add(items[row * kStaggeredBoxRowLength + i]);
        if (!shifted)
            line.AddStrut(B_USE_SMALL_SPACING);
    }
}
