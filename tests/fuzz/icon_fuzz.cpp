// Vector icon data from outside: decoding never crashes, hangs or allocates without bound; what
// decodes encodes back to the same bytes (each icon has one form) and can be drawn.
#include "interface/drawing/IconRenderer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmoor::icons::Icon icon;
    if (velmoor::icons::Decode(data, size, icon) != B_OK)
        return 0;
    std::vector<uint8> again;
    if (velmoor::icons::Encode(icon, again) != B_OK || again.size() != size ||
        memcmp(again.data(), data, size) != 0)
        abort();
    // Two sizes, so that both sides of a level-of-detail range are drawn.
    uint8 small[7 * 5 * 4], large[24 * 24 * 4];
    if (velmoor::icons::Render(icon, small, 7, 5, 7 * 4) != B_OK ||
        velmoor::icons::Render(icon, large, 24, 24, 24 * 4) != B_OK)
        abort();
    return 0;
}
