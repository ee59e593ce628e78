// The crayons and pencils drawn into bitmaps, pixel by pixel at named places of each picture,
// and the staggered rows of the crayon box and the pencil case as the layout places them.
#include "ColoredPencil.h"
#include "Crayon.h"
#include "SelectedColoredPencil.h"
#include "SelectedCrayon.h"
#include "Sketchtin.h"
#include "Waxbox.h"

#include <Bitmap.h>
#include <ControlLook.h>
#include <InterfaceDefs.h>
#include <Screen.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

rgb_color PixelAt(const BBitmap& bitmap, int32 x, int32 y)
{
    const uint8* row = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow();
    const uint8* pixel = row + x * 4;
    return make_color(pixel[2], pixel[1], pixel[0], 255);
}

std::string Text(rgb_color c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ")";
}

bool SameRgb(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// What a named pixel of a picture shows: an index of the system color map, or the color the
// control was given (the picture's transparent parts).
constexpr int kColor = -1;
struct NamedPixel
{
    int32 x, y;
    int index; // kColor, or a color map index
    const char* what;
};

rgb_color Expected(int index, rgb_color color)
{
    if (index == kColor)
        return color;
    return BScreen().ColorForIndex(static_cast<uint8>(index));
}

// Draws the control, made by make and given color (unless it is null), into a bitmap of its
// size and checks the pixels.
template <typename Control>
void CheckPicture(const std::function<Control*()>& make, const rgb_color* color, int32 width,
                  int32 height, const std::vector<NamedPixel>& pixels)
{
    BBitmap bitmap(BRect(0, 0, width - 1, height - 1), B_RGB32, true);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    Control* control = make();
    bitmap.AddChild(control);
    ASSERT_TRUE(bitmap.Lock());
    EXPECT_EQ(control->Bounds(), BRect(0, 0, width - 1, height - 1)) << "drawn unscaled";
    if (color != nullptr)
        control->SetColor(*color);
    control->Draw(control->Bounds());
    control->Sync();
    rgb_color shown = control->Color();
    bitmap.Unlock();
    for (const NamedPixel& pixel : pixels) {
        rgb_color expected = Expected(pixel.index, shown);
        rgb_color got = PixelAt(bitmap, pixel.x, pixel.y);
        EXPECT_TRUE(SameRgb(got, expected))
            << pixel.what << " at (" << pixel.x << ", " << pixel.y << "): " << Text(got)
            << " instead of " << Text(expected);
    }
}

constexpr int K = 0, M = 16, G = 27; // crayon indices
constexpr int D = 9, W = 91;         // pencil indices

// What every crayon shows whatever its color, then what differs between the two pictures.
const std::vector<NamedPixel> kCrayonOutline = {
    {0, 0, G, "ground above"},     {8, 1, K, "tip's top"},
    {12, 1, G, "beside the tip"},  {7, 2, K, "tip's left edge"},
    {9, 2, kColor, "tip"},         {3, 20, K, "tip's widest edge"},
    {15, 20, kColor, "tip, wide"}, {1, 21, G, "beside the shoulder"},
    {2, 21, K, "shoulder"},        {17, 21, K, "shoulder"},
    {1, 25, K, "body's edge"},     {19, 25, G, "ground beside"},
    {10, 30, K, "wrapper"},        {10, 32, K, "wrapper"},
    {12, 34, K, "wrapper"},        {2, 35, K, "wrapper"},
    {10, 39, K, "wrapper"},        {0, 44, G, "ground below"},
    {10, 44, G, "open bottom"},
};
// The body and the wrapper's wavy stripe: the color, or grey for a dark one.
const std::vector<std::pair<int32, int32>> kCrayonBodyPixels = {{10, 25}, {3, 32},  {17, 33},
                                                                {10, 35}, {12, 37}, {10, 42}};

std::vector<NamedPixel> Body(int index)
{
    std::vector<NamedPixel> pixels;
    for (auto [x, y] : kCrayonBodyPixels)
        pixels.push_back({x, y, index, index == kColor ? "body" : "grey body"});
    return pixels;
}
const std::vector<NamedPixel> kCrayonBody = Body(kColor);
const std::vector<NamedPixel> kCrayonGreyBody = Body(M);

std::vector<NamedPixel> Join(std::vector<NamedPixel> a, const std::vector<NamedPixel>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CrayonPicture, DarkColorsGetTheGreyBodyByTheSumOfTheirComponents)
{
    struct Case
    {
        rgb_color color;
        bool dark;
    } cases[] = {
        {make_color(126, 0, 0), true},     {make_color(42, 42, 42), true},
        {make_color(127, 0, 0), false},    {make_color(0, 0, 128), false},
        {make_color(41, 41, 41), true},    {make_color(28, 28, 28), true},
        {make_color(0, 0, 0), true},       {make_color(255, 128, 0), false},
        {make_color(10, 20, 30, 0), true}, {make_color(255, 255, 255), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.color));
        CheckPicture<Crayon>([] { return new Crayon(); }, &c.color, 20, 45,
                             Join(kCrayonOutline, c.dark ? kCrayonGreyBody : kCrayonBody));
    }
}

TEST(CrayonPicture, ACrayonNeverGivenAColorIsGreyWithABlackTip)
{
    CheckPicture<Crayon>([] { return new Crayon(); }, nullptr, 20, 45,
                         Join(kCrayonOutline, kCrayonGreyBody));
    Crayon crayon;
    EXPECT_EQ(crayon.Color().alpha, 0);
    crayon.SetColor(make_color(1, 2, 3, 0));
    EXPECT_EQ(crayon.Color().alpha, 255) << "SetColor makes it opaque";
    Crayon given(make_color(1, 2, 3, 4));
    EXPECT_EQ(given.Color().alpha, 4) << "the constructor keeps it";
}

// One crayon given a dark color, then a light one, then the dark one again: each draw shows the
// picture of the color it has then.
TEST(CrayonPicture, EachDrawTakesThePictureOfTheColorItHasThen)
{
    BBitmap bitmap(BRect(0, 0, 19, 44), B_RGB32, true);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    auto* crayon = new Crayon();
    bitmap.AddChild(crayon);
    ASSERT_TRUE(bitmap.Lock());
    rgb_color grey = BScreen().ColorForIndex(M);
    const std::pair<rgb_color, bool> steps[] = {{make_color(0, 0, 0), true},
                                                {make_color(255, 128, 0), false},
                                                {make_color(41, 41, 41), true},
                                                {make_color(0, 0, 128), false}};
    for (auto [color, dark] : steps) {
        SCOPED_TRACE(Text(color));
        crayon->SetColor(color);
        crayon->Draw(crayon->Bounds());
        crayon->Sync();
        EXPECT_TRUE(SameRgb(PixelAt(bitmap, 10, 25), dark ? grey : color));
        EXPECT_TRUE(SameRgb(PixelAt(bitmap, 9, 2), color)) << "the tip";
    }
    bitmap.Unlock();
}

// A crayon alone in a bitmap of its size, drawn in the thread that calls Show.
class LoneCrayon
{
public:
    LoneCrayon() : fBitmap(BRect(0, 0, 19, 44), B_RGB32, true), fCrayon(new Crayon())
    {
        fBitmap.AddChild(fCrayon);
    }

    // The body's and the tip's pixels once drawn in color.
    std::pair<rgb_color, rgb_color> Show(rgb_color color)
    {
        fBitmap.Lock();
        fCrayon->SetColor(color);
        fCrayon->Draw(fCrayon->Bounds());
        fCrayon->Sync();
        fBitmap.Unlock();
        return {PixelAt(fBitmap, 10, 25), PixelAt(fBitmap, 9, 2)};
    }

private:
    BBitmap fBitmap;
    Crayon* fCrayon;
};

// Crayons of one color share their picture: one that changes its darkness, or goes, leaves
// the others' pictures as they were, and a crayon made after the last of a kind went shows it.
TEST(CrayonPicture, EachCrayonKeepsItsPictureWhateverTheOthersShow)
{
    rgb_color grey = BScreen().ColorForIndex(M);
    rgb_color light = make_color(255, 128, 0), dark = make_color(0, 0, 120);
    auto first = std::make_unique<LoneCrayon>();
    LoneCrayon second;
    EXPECT_TRUE(SameRgb(first->Show(light).first, light));
    EXPECT_TRUE(SameRgb(second.Show(dark).first, grey));
    EXPECT_TRUE(SameRgb(first->Show(dark).first, grey)) << "both dark now";
    EXPECT_TRUE(SameRgb(second.Show(light).first, light)) << "the other light again";
    EXPECT_TRUE(SameRgb(first->Show(dark).first, grey));
    first.reset();
    EXPECT_TRUE(SameRgb(second.Show(light).first, light)) << "after the dark one went";
    EXPECT_TRUE(SameRgb(second.Show(dark).first, grey)) << "the dark picture made again";
    LoneCrayon third;
    EXPECT_TRUE(SameRgb(third.Show(light).first, light)) << "a new crayon, the light one";
}

// Crayons in two threads, like the crayon boxes of two windows, drawing at once and changing
// between the light and the dark picture at every draw.
TEST(CrayonPicture, CrayonsOfTwoThreadsDrawTheirOwnPicturesAtOnce)
{
    rgb_color grey = BScreen().ColorForIndex(M);
    struct Step
    {
        rgb_color color;
        bool dark;
    };
    const Step steps[2][2] = {{{make_color(255, 128, 0), false}, {make_color(0, 0, 120), true}},
                              {{make_color(20, 20, 20), true}, {make_color(200, 255, 64), false}}};
    int wrong[2] = {0, 0};
    auto run = [&](int t) {
        LoneCrayon crayon;
        for (int i = 0; i < 300; i++) {
            const Step& step = steps[t][i % 2];
            auto [body, tip] = crayon.Show(step.color);
            if (!SameRgb(body, step.dark ? grey : step.color) || !SameRgb(tip, step.color))
                wrong[t]++;
        }
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    EXPECT_EQ(wrong[0], 0) << "draws that showed another picture, first thread";
    EXPECT_EQ(wrong[1], 0) << "draws that showed another picture, second thread";
}

TEST(CrayonPicture, TheSelectedCrayonIsLongWithASecondWrapperBand)
{
    // The top is the small crayon's; then the long body and, near the bottom, the second band.
    const std::vector<NamedPixel> outline = {
        {8, 1, K, "tip's top"},
        {9, 2, kColor, "tip"},
        {2, 21, K, "shoulder"},
        {3, 32, kColor, "first stripe"},
        {10, 38, K, "first wrapper"},
        {1, 150, K, "body's edge"},
        {0, 150, G, "ground beside"},
        {10, 252, K, "second band"},
        {10, 253, K, "second band"},
        {3, 254, kColor, "stripe"},
        {10, 254, K, "second band"},
        {17, 255, kColor, "stripe"},
        {12, 256, K, "second band"},
        {10, 257, kColor, "stripe"},
        {4, 258, K, "second band"},
        {10, 258, kColor, "stripe"},
        {12, 259, kColor, "stripe"},
        {10, 261, K, "second band"},
        {10, 268, kColor, "last body rows keep the color"},
        {1, 271, G, "corner"},
        {2, 271, K, "bottom edge"},
        {17, 271, K, "bottom edge"},
        {18, 271, G, "corner"},
    };
    const std::vector<NamedPixel> body = {
        {10, 45, kColor, "body"}, {10, 200, kColor, "body"}, {10, 265, kColor, "short body"}};
    const std::vector<NamedPixel> greyBody = {{10, 45, M, "grey body"},
                                              {10, 200, M, "grey body"},
                                              {3, 254, M, "grey stripe"},
                                              {10, 265, M, "grey short body"}};
    auto selected = [] { return new SelectedCrayon(make_color(255, 0, 0)); };
    for (rgb_color color : {make_color(127, 0, 0), make_color(255, 128, 0)}) {
        SCOPED_TRACE(Text(color));
        CheckPicture<SelectedCrayon>(selected, &color, 20, 272, Join(outline, body));
    }
    std::vector<NamedPixel> dark = outline;
    // The second band's stripe turns grey too; only the tip and the last body rows stay.
    std::erase_if(dark,
                  [](const NamedPixel& p) { return p.index == kColor && p.y < 267 && p.y > 20; });
    for (rgb_color color : {make_color(126, 0, 0), make_color(0, 0, 0)}) {
        SCOPED_TRACE(Text(color));
        CheckPicture<SelectedCrayon>(selected, &color, 20, 272, Join(dark, greyBody));
    }
}

const std::vector<NamedPixel> kPencil = {
    {8, 0, G, "ground beside the point"},
    {9, 0, D, "point"},
    {10, 0, D, "point"},
    {8, 1, D, "lead's edge"},
    {9, 1, kColor, "lead"},
    {7, 8, kColor, "lead"},
    {6, 8, D, "lead's edge"},
    {5, 12, D, "edge"},
    {6, 12, W, "wood"},
    {7, 12, kColor, "lead's end"},
    {13, 12, W, "wood"},
    {10, 15, W, "wood cone"},
    {4, 18, W, "wood cone"},
    {3, 18, D, "edge"},
    {17, 22, W, "wood cone"},
    {2, 24, W, "wood"},
    {3, 24, kColor, "body"},
    {17, 24, W, "wood"},
    {1, 30, D, "body's edge"},
    {10, 30, kColor, "body"},
    {18, 43, D, "body's edge"},
    {10, 43, kColor, "body"},
    {19, 30, G, "ground"},
    {10, 44, G, "open bottom"},
};

TEST(PencilPicture, OnePictureForEveryColorBlackIncluded)
{
    for (rgb_color color : {make_color(0, 128, 255), make_color(0, 0, 0), make_color(126, 0, 0),
                            make_color(255, 255, 255)}) {
        SCOPED_TRACE(Text(color));
        CheckPicture<ColoredPencil>([] { return new ColoredPencil(); }, &color, 20, 45, kPencil);
    }
    ColoredPencil pencil;
    pencil.SetColor(make_color(1, 2, 3, 0));
    EXPECT_EQ(pencil.Color().alpha, 255);
    EXPECT_TRUE(SameRgb(pencil.ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR)));
}

TEST(PencilPicture, TheSelectedPencilIsLongWithADarkBottomEdge)
{
    const std::vector<NamedPixel> pixels = {
        {9, 0, D, "point"},          {9, 1, kColor, "lead"},      {6, 12, W, "wood"},
        {10, 20, W, "wood cone"},    {3, 24, kColor, "body"},     {1, 100, D, "body's edge"},
        {10, 100, kColor, "body"},   {18, 200, D, "body's edge"}, {19, 200, G, "ground"},
        {10, 270, kColor, "body"},   {1, 271, G, "corner"},       {2, 271, D, "bottom edge"},
        {10, 271, D, "bottom edge"}, {17, 271, D, "bottom edge"}, {18, 271, G, "corner"},
    };
    // Its own color, without SetColor from outside: it takes it again when attached.
    CheckPicture<SelectedColoredPencil>(
        [] { return new SelectedColoredPencil(make_color(0, 0, 255, 7)); }, nullptr, 20, 272,
        pixels);
    rgb_color black = make_color(0, 0, 0);
    CheckPicture<SelectedColoredPencil>(
        [] { return new SelectedColoredPencil(make_color(0, 0, 255)); }, &black, 20, 272, pixels);
}

// Where the layout puts the selected item and the 48 items of a box view in a window.
struct BoxFrames
{
    BRect selected;
    std::vector<BRect> items;
};

template <typename View, typename Selected, typename Item>
BoxFrames Measure()
{
    auto* window = new BWindow(BRect(100, 100, 100, 100), "box", B_TITLED_WINDOW,
                               B_NOT_RESIZABLE | B_AUTO_UPDATE_SIZE_LIMITS);
    auto* view = new View(make_color(255, 0, 0));
    window->AddChild(view);
    window->Layout(true);
    BoxFrames frames;
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        if (dynamic_cast<Selected*>(child) != nullptr)
            frames.selected = child->Frame();
        else if (dynamic_cast<Item*>(child) != nullptr)
            frames.items.push_back(child->Frame());
    }
    window->Quit();
    return frames;
}

void CheckStaggered(const BoxFrames& frames, float rowGap)
{
    float small = be_control_look->ComposeSpacing(B_USE_SMALL_SPACING);
    ASSERT_EQ(frames.items.size(), 48u);
    EXPECT_EQ(frames.selected.Width(), 19);
    EXPECT_EQ(frames.selected.Height(), 271) << "the tall picture is drawn unscaled";
    float left = frames.items[0].left;
    float top = frames.items[0].top;
    EXPECT_EQ(left, frames.selected.right + 1 + small) << "a small spacing after the selected one";
    for (int32 i = 0; i < 48; i++) {
        int32 row = i / 8, place = i % 8;
        SCOPED_TRACE("item " + std::to_string(i));
        const BRect& frame = frames.items[size_t(i)];
        EXPECT_EQ(frame.Width(), 19);
        EXPECT_EQ(frame.Height(), 44);
        // Even rows (the second, fourth, sixth) shifted right by the small spacing.
        EXPECT_EQ(frame.left, left + (row % 2 != 0 ? small : 0) + 20 * place);
        EXPECT_EQ(frame.top, top + (45 + rowGap) * row);
    }
    // The rows stand within the selected one's height, the whole centred on it.
    float rowsBottom = frames.items[47].bottom;
    EXPECT_GE(top, frames.selected.top);
    EXPECT_LE(rowsBottom, frames.selected.bottom + 3);
}

TEST(StaggeredBox, CrayonRowsAreOnePixelApart)
{
    CheckStaggered(Measure<Waxbox, SelectedCrayon, Crayon>(), 1);
}

TEST(StaggeredBox, PencilRowsTouch)
{
    CheckStaggered(Measure<Sketchtin, SelectedColoredPencil, ColoredPencil>(), 0);
}

} // namespace
