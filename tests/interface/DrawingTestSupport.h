// A bitmap with a view to draw into, and pixel reading, for the drawing tests.
#ifndef VELMOOR_TESTS_DRAWING_TEST_SUPPORT_H
#define VELMOOR_TESTS_DRAWING_TEST_SUPPORT_H

#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <View.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

inline std::ostream& operator<<(std::ostream& out, const rgb_color& c)
{
    return out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", "
               << int(c.alpha) << ")";
}

namespace velmoor::test {

// A width x height B_RGB32 bitmap filled with a background, with a view over all of it.
class Canvas
{
public:
    Canvas(int32 width, int32 height, rgb_color background = make_color(255, 255, 255))
        : fBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32, true)
    {
        fView = new BView(fBitmap.Bounds(), "canvas", B_FOLLOW_ALL, B_WILL_DRAW);
        fBitmap.Lock();
        fBitmap.AddChild(fView);
        fView->SetHighColor(background);
        fView->FillRect(fView->Bounds());
        fView->SetHighColor(0, 0, 0);
    }
    ~Canvas() { fBitmap.Unlock(); }

    BView* View() { return fView; }
    BBitmap& Bitmap() { return fBitmap; }
    rgb_color At(int32 x, int32 y) const { return PixelAt(fBitmap, x, y); }

    // How many pixels have the color (alpha ignored).
    int32 Count(rgb_color color) const
    {
        int32 count = 0;
        BRect bounds = fBitmap.Bounds();
        for (int32 y = 0; y <= bounds.IntegerHeight(); y++) {
            for (int32 x = 0; x <= bounds.IntegerWidth(); x++)
                count += SameRgb(At(x, y), color) ? 1 : 0;
        }
        return count;
    }

private:
    BBitmap fBitmap;
    BView* fView;
};

} // namespace velmoor::test

#endif // VELMOOR_TESTS_DRAWING_TEST_SUPPORT_H
