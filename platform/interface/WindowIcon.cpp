/*
 * Renders the vector icon in the running program's resources at several sizes and packs the
 * results into one flat array for the window backend. A missing resource gives an empty array, and
 * a size that cannot be drawn is left out while the others stay.
 */
#include "interface/WindowIcon.h"

#include "interface/Backend.h"

#include <Bitmap.h>
#include <File.h>
#include <IconUtils.h>
#include <Resources.h>

#include <algorithm>
#include <iterator>

namespace velmoor {

namespace {

constexpr int32 kSizes[] = {16, 32, 48};

std::vector<uint32> MakeIcon()
{
    std::vector<uint32> icon;
    // The running file itself, even if its path has changed since.
    BFile file("/proc/self/exe", B_READ_ONLY);
    BResources resources(&file);
    if (resources.InitCheck() != B_OK)
        return icon;
    size_t size = 0;
    const void* data = resources.LoadResource('VICN', 101, &size);
    if (data == nullptr)
        data = resources.LoadResource('VICN', 0, &size);
    if (data == nullptr || size == 0)
        return icon;
    // The sizes at the device scale too, so that a panel or dock shows the icon sharp.
    std::vector<int32> sides(std::begin(kSizes), std::end(kSizes));
    Backend* backend = Backend::IfConnected();
    int32 scale = backend != nullptr ? backend->Scale() : 1;
    for (int32 side : kSizes) {
        // Scale 2 adds 64 and 96, as 32 is listed already.
        if (scale > 1 && std::find(sides.begin(), sides.end(), side * scale) == sides.end())
            sides.push_back(side * scale);
    }
    for (int32 side : sides) {
        BBitmap bitmap(BRect(0, 0, side - 1, side - 1), B_RGBA32);
        if (bitmap.InitCheck() != B_OK ||
            BIconUtils::GetVectorIcon(static_cast<const uint8*>(data), size, &bitmap) != B_OK)
            continue;
        // Written only after the drawing succeeded, so a failed size leaves no partial entry.
        icon.push_back(static_cast<uint32>(side));
        icon.push_back(static_cast<uint32>(side));
        for (int32 y = 0; y < side; y++) {
            // Copied row by row because a bitmap row may take more bytes than its side pixels
            // need.
            const uint32* row = reinterpret_cast<const uint32*>(
                static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow());
            icon.insert(icon.end(), row, row + side);
        }
    }
    return icon;
}

} // namespace

std::vector<uint32> ApplicationIcon()
{
    return MakeIcon();
}

} // namespace velmoor
