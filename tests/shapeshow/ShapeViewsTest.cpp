// The three shapes, drawn into a bitmap: each fills its figure in its color, opaque whatever the
// color's alpha, and keeps the size of its frame in a layout.
#include <Bitmap.h>
#include <InterfaceDefs.h>

#include "CircleView.h"
#include "SquareView.h"
#include "TestSupport.h"
#include "TriangleView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using velmoor::test::PixelAt;
using velmoor::test::SameRgb;

namespace {

struct Shape
{
    const char* name;
    std::function<BView*(BRect)> make;
    std::function<void(BView*, rgb_color)> setColor;
    // Whether the pixel (x, y) of a 41 x 41 view lies wholly inside or outside the figure; the
    // pixels the edge crosses are anti-aliased and not looked at.
    std::function<int(int32 x, int32 y)> inside; // 1 inside, 0 outside, -1 edge
};

const Shape kShapes[] = {
    {"triangle",
     [](BRect f) { return new TriangleView(f, "triangle", B_FOLLOW_ALL_SIDES, B_WILL_DRAW); },
     [](BView* v, rgb_color c) { static_cast<TriangleView*>(v)->SetColor(c); },
     [](int32 x, int32 y) {
         // The figure through the pixel edges (20, 0), (0, 40), (40, 40): the pixel from
         // (x, y) to (x + 1, y + 1) is inside when all its corners are.
         auto within = [](float px, float py) {
             return py <= 40 && px >= 20 - py / 2 && px <= 20 + py / 2;
         };
         int corners = within(x, y) + within(x + 1, y) + within(x, y + 1) + within(x + 1, y + 1);
         return corners == 4 ? 1 : corners == 0 && y < 40 ? 0 : y >= 40 ? 0 : -1;
     }},
    {"square", [](BRect f) { return new SquareView(f, "square", B_FOLLOW_ALL_SIDES, B_WILL_DRAW); },
     [](BView* v, rgb_color c) { static_cast<SquareView*>(v)->SetColor(c); },
     [](int32, int32) { return 1; }},
    {"circle", [](BRect f) { return new CircleView(f, "circle", B_FOLLOW_ALL_SIDES, B_WILL_DRAW); },
     [](BView* v, rgb_color c) { static_cast<CircleView*>(v)->SetColor(c); },
     [](int32 x, int32 y) {
         // The ellipse inscribed in the 41 x 41 pixels: centre (20.5, 20.5), radius 20.5.
         float dx = x + 0.5f - 20.5f;
         float dy = y + 0.5f - 20.5f;
         float distance = sqrtf(dx * dx + dy * dy);
         return distance < 19.5f ? 1 : distance > 21.5f ? 0 : -1;
     }},
};

} // namespace

TEST(ShapeViews, FillTheirFigureOpaquelyOnThePanelColor)
{
    const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    const rgb_color color = make_color(200, 30, 60, 0); // alpha 0 paints all the same
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        BBitmap bitmap(BRect(0, 0, 40, 40), B_RGB32, true);
        ASSERT_TRUE(bitmap.Lock());
        BView* view = shape.make(BRect(0, 0, 40, 40));
        bitmap.AddChild(view);
        EXPECT_TRUE(SameRgb(view->ViewColor(), panel));
        // What the window's update does first: the view color.
        view->SetHighColor(view->ViewColor());
        view->FillRect(view->Bounds());
        shape.setColor(view, color);
        view->Draw(view->Bounds());
        view->Sync();

        int32 inside = 0;
        for (int32 y = 0; y <= 40; y++) {
            for (int32 x = 0; x <= 40; x++) {
                rgb_color pixel = PixelAt(bitmap, x, y);
                switch (shape.inside(x, y)) {
                case 1:
                    inside++;
                    EXPECT_TRUE(SameRgb(pixel, color)) << x << "," << y;
                    break;
                case 0:
                    EXPECT_TRUE(SameRgb(pixel, panel)) << x << "," << y;
                    break;
                }
            }
        }
        EXPECT_GT(inside, 0);
        bitmap.Unlock();
    }
}

TEST(ShapeViews, FrameSizeIsTheirOnlySizeAndColorWaitsForTheCaller)
{
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        std::unique_ptr<BView> view(shape.make(BRect(5, 5, 45, 35)));
        for (BSize size : {view->MinSize(), view->MaxSize()}) {
            EXPECT_EQ(size.width, 40);
            EXPECT_EQ(size.height, 30);
        }
    }

    // SetColor only stores: what is drawn changes at the next Draw.
    BBitmap bitmap(BRect(0, 0, 40, 40), B_RGB32, true);
    ASSERT_TRUE(bitmap.Lock());
    SquareView* square =
        new SquareView(BRect(0, 0, 40, 40), "square", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    bitmap.AddChild(square);
    square->SetColor(make_color(0, 255, 0, 0));
    square->Draw(square->Bounds());
    square->Sync();
    square->SetColor(make_color(0, 0, 255, 0));
    EXPECT_TRUE(SameRgb(PixelAt(bitmap, 20, 20), make_color(0, 255, 0)));
    square->Draw(square->Bounds());
    square->Sync();
    EXPECT_TRUE(SameRgb(PixelAt(bitmap, 20, 20), make_color(0, 0, 255)));
    bitmap.Unlock();
}
