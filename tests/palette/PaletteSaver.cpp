// Builds a palette in a bitmap and destroys it, which saves its colors to the settings file:
//   palette_saver once    load and save one time
//   palette_saver loop    save again and again, each time with other colors, until killed
#include "ColorContainer.h"
#include "ColorContainersView.h"

#include <Bitmap.h>

#include <cstring>

static void SaveOnce(uint32 seed)
{
    BBitmap host(BRect(0, 0, 420, 200), B_RGB32, true);
    auto* palette = new ColorContainersView(static_cast<color_control_layout>(4));
    host.Lock();
    host.AddChild(palette);
    if (seed != 0) {
        for (int32 i = 0; i < palette->CountChildren(); i++) {
            if (auto* swatch = dynamic_cast<ColorContainer*>(palette->ChildAt(i)))
                swatch->SetColor(static_cast<uint32>((seed * 40 + i) & 0xffffff));
        }
    }
    host.Unlock();
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "once") == 0) {
        SaveOnce(0);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "loop") == 0) {
        for (uint32 seed = 1;; seed++)
            SaveOnce(seed);
    }
    return 2;
}
