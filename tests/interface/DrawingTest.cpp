// Drawing into bitmaps, checked pixel by pixel.
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Polygon.h>
#include <Region.h>
#include <Screen.h>
#include <Shape.h>
#include <View.h>

#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using velmoor::test::Canvas;
using velmoor::test::SameRgb;

namespace {

// Canvases made without a colour start white, so white in a check means nothing was drawn there,
// and the other three colours mark what was. Most tests pair a count of one colour over the whole
// canvas with checks of pixels on both sides of an edge: the count catches stray or missing
// pixels, the single pixels show where the edge lies.
const rgb_color kWhite = make_color(255, 255, 255);
const rgb_color kBlack = make_color(0, 0, 0);
const rgb_color kRed = make_color(255, 0, 0);
const rgb_color kBlue = make_color(0, 0, 255);

// The comparison leaves out alpha, which is checked separately where it matters. A failed check
// names the pixel, and more text can be added with <<. Both coordinates appear a second time in
// that message, so pass arguments without side effects.
#define EXPECT_COLOR(canvas, x, y, color)                                                          \
    EXPECT_PRED2(SameRgb, (canvas).At(x, y), color) << "at (" << (x) << ", " << (y) << ")"

// Pixels 5 to 24 make 24 - 5 + 1 = 20 per side, since both corners of the rectangle belong to it.
// The pixels just past each edge guard against being one off.
TEST(DrawingTest, FillRectCoversTheInclusiveRectangle)
{
    Canvas canvas(30, 30);
    canvas.View()->SetHighColor(kRed);
    canvas.View()->FillRect(BRect(5, 5, 24, 24));
    EXPECT_EQ(canvas.Count(kRed), 20 * 20);
    EXPECT_COLOR(canvas, 5, 5, kRed);
    EXPECT_COLOR(canvas, 24, 24, kRed);
    EXPECT_COLOR(canvas, 4, 5, kWhite);
    EXPECT_COLOR(canvas, 25, 24, kWhite);
    EXPECT_COLOR(canvas, 5, 25, kWhite);
}

TEST(DrawingTest, StrokeRectLightsExactlyTheEdgePixels)
{
    Canvas canvas(30, 30);
    canvas.View()->SetHighColor(kRed);
    canvas.View()->StrokeRect(BRect(5, 5, 24, 24));
    // Four sides of 20 pixels share their 4 corners, which leaves 76. As the loop below finds all
    // of those pixels red, the count also proves that nothing inside or outside the outline was
    // touched.
    EXPECT_EQ(canvas.Count(kRed), 4 * 20 - 4);
    for (int32 i = 5; i <= 24; i++) {
        EXPECT_COLOR(canvas, i, 5, kRed);
        EXPECT_COLOR(canvas, i, 24, kRed);
        EXPECT_COLOR(canvas, 5, i, kRed);
        EXPECT_COLOR(canvas, 24, i, kRed);
    }
    EXPECT_COLOR(canvas, 6, 6, kWhite);
    EXPECT_COLOR(canvas, 4, 4, kWhite);
}

TEST(DrawingTest, StrokeLineLightsTheColumnOrRowBetweenItsEnds)
{
    struct Case
    {
        BPoint start;
        BPoint end;
        int32 expectedCount;
        // An end pixel that must be lit, to show that the end belongs to the line.
        BPoint inside;
        // The neighbour one step past an end, which must stay white.
        BPoint outside;
    };
    // A line lights both of its ends, so rows 2 to 12 give 12 - 2 + 1 = 11 pixels, columns 2 to 15
    // give 14, and a line whose ends coincide still lights 1.
    const Case cases[] = {
        {BPoint(3, 12), BPoint(3, 2), 11, BPoint(3, 2), BPoint(3, 13)},  // bottom to top
        {BPoint(2, 7), BPoint(15, 7), 14, BPoint(15, 7), BPoint(16, 7)}, // left to right
        {BPoint(9, 9), BPoint(9, 9), 1, BPoint(9, 9), BPoint(10, 9)},    // a point
    };
    for (const Case& c : cases) {
        // A new canvas for each case keeps the counts from adding up.
        Canvas canvas(20, 20);
        canvas.View()->SetHighColor(kBlack);
        canvas.View()->StrokeLine(c.start, c.end);
        EXPECT_EQ(canvas.Count(kBlack), c.expectedCount);
        EXPECT_COLOR(canvas, int32(c.inside.x), int32(c.inside.y), kBlack);
        EXPECT_COLOR(canvas, int32(c.outside.x), int32(c.outside.y), kWhite);
        // The pen is left at the second point given, even when the line ran upward.
        EXPECT_EQ(canvas.View()->PenLocation(), c.end);
    }
}

TEST(DrawingTest, StrokeLineFromThePenAndThickPens)
{
    Canvas canvas(20, 20);
    canvas.View()->SetHighColor(kBlack);
    canvas.View()->MovePenTo(2, 4);
    // With one point given, the line starts at the pen: columns 2 to 10 of row 4, which are 9
    // pixels.
    canvas.View()->StrokeLine(BPoint(10, 4));
    EXPECT_EQ(canvas.Count(kBlack), 9);
    canvas.View()->SetPenSize(3);
    // The pen of 3 widens the line to columns 9 to 11 but does not lengthen it: rows 10 to 14 stay
    // five. The earlier line in row 4 does not overlap it, so the two counts simply add.
    canvas.View()->StrokeLine(BPoint(10, 10), BPoint(10, 14));
    // Three columns wide, five rows high.
    EXPECT_EQ(canvas.Count(kBlack), 9 + 15);
    EXPECT_COLOR(canvas, 9, 12, kBlack);
    EXPECT_COLOR(canvas, 11, 12, kBlack);
    EXPECT_COLOR(canvas, 12, 12, kWhite);
}

TEST(DrawingTest, LineArrayDrawsEachLineInItsColor)
{
    // The sunken bevel of a 51 x 51 well.
    Canvas canvas(51, 51);
    rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
    rgb_color dark = tint_color(base, B_DARKEN_1_TINT);
    rgb_color light = tint_color(base, B_LIGHTEN_MAX_TINT);
    BView* view = canvas.View();
    BRect r = view->Bounds();
    // The four lines go round the border without drawing a corner twice: 51 pixels on the left, 50
    // at the top, 50 on the right and 49 at the bottom make 200, which is 51 * 51 - 49 * 49. The
    // left line owns both left corners and the top line owns the upper right one, so those come
    // out dark.
    view->BeginLineArray(4);
    view->AddLine(BPoint(r.left, r.bottom), BPoint(r.left, r.top), dark);
    view->AddLine(BPoint(r.left + 1, r.top), BPoint(r.right, r.top), dark);
    view->AddLine(BPoint(r.right, r.top + 1), BPoint(r.right, r.bottom), light);
    view->AddLine(BPoint(r.right - 1, r.bottom), BPoint(r.left + 1, r.bottom), light);
    view->EndLineArray();
    view->SetHighColor(kRed);
    // Inset by one pixel on each side, the fill covers 1 to 49 and has to leave the border lines
    // as they are.
    view->FillRect(r.InsetByCopy(1, 1));

    EXPECT_COLOR(canvas, 0, 0, dark);
    EXPECT_COLOR(canvas, 0, 50, dark);
    EXPECT_COLOR(canvas, 50, 0, dark);
    EXPECT_COLOR(canvas, 25, 0, dark);
    EXPECT_COLOR(canvas, 50, 1, light);
    EXPECT_COLOR(canvas, 50, 50, light);
    EXPECT_COLOR(canvas, 1, 50, light);
    EXPECT_COLOR(canvas, 1, 1, kRed);
    EXPECT_COLOR(canvas, 49, 49, kRed);
    EXPECT_EQ(canvas.Count(kRed), 49 * 49);
}

TEST(DrawingTest, TintsMoveTowardBlackAndWhite)
{
    rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    EXPECT_EQ(panel, make_color(216, 216, 216));
    // Darkening scales each channel toward 0: 184 is about 0.85 of 216, and the 128 of the next
    // check about 0.59 of it.
    EXPECT_EQ(tint_color(panel, B_DARKEN_1_TINT), make_color(184, 184, 184));
    EXPECT_EQ(tint_color(panel, B_DARKEN_3_TINT), make_color(128, 128, 128));
    EXPECT_EQ(tint_color(panel, B_LIGHTEN_MAX_TINT), make_color(255, 255, 255));
    EXPECT_EQ(tint_color(panel, B_NO_TINT), panel);
    EXPECT_EQ(tint_color(panel, B_DARKEN_MAX_TINT), make_color(0, 0, 0));
    // Lightening shrinks the distance to 255 instead. Here it falls to about 0.59 of what it was:
    // 100 is 155 short of white and ends 91 short, 50 goes from 205 short to 121, and 0 from 255
    // short to 150. The alpha of 7 passes through unchanged.
    EXPECT_EQ(tint_color(make_color(100, 50, 0, 7), B_LIGHTEN_1_TINT),
              make_color(164, 134, 105, 7));
}

TEST(DrawingTest, CopyModeIgnoresTheColorsAlpha)
{
    Canvas canvas(10, 10);
    // An alpha of 0 would leave the white background showing if the fill were blended. No drawing
    // mode is set, so this also pins down copy as the mode a view starts with.
    canvas.View()->SetHighColor(184, 184, 184, 0);
    canvas.View()->FillRect(BRect(0, 0, 4, 4));
    EXPECT_COLOR(canvas, 2, 2, make_color(184, 184, 184));
    // The alpha is stored as given, so that a drag image keeps it.
    EXPECT_EQ(canvas.At(2, 2).alpha, 0);
}

TEST(DrawingTest, OverModeSkipsTransparentPixelsOfAColorMappedBitmap)
{
    BBitmap source(BRect(0, 0, 3, 0), B_CMAP8);
    // Drawn and transparent pixels alternate, so one row of four shows both kinds twice.
    const uint8 indices[4] = {0, B_TRANSPARENT_MAGIC_CMAP8, 16, B_TRANSPARENT_MAGIC_CMAP8};
    source.SetBits(indices, 4, 0, B_CMAP8);
    const rgb_color grey = make_color(128, 128, 128); // index 16, the middle grey

    // The background is blue because none of the drawn source pixels is: blue afterwards means
    // that the pixel was skipped.
    Canvas over(4, 1, kBlue);
    over.View()->SetDrawingMode(B_OP_OVER);
    over.View()->DrawBitmap(&source, BPoint(0, 0));
    EXPECT_COLOR(over, 0, 0, kBlack);
    EXPECT_COLOR(over, 1, 0, kBlue);
    EXPECT_COLOR(over, 2, 0, grey);
    EXPECT_COLOR(over, 3, 0, kBlue);

    // Copy draws every pixel, the transparent ones in the transparent color.
    Canvas copy(4, 1, kBlue);
    copy.View()->DrawBitmap(&source, BPoint(0, 0));
    EXPECT_COLOR(copy, 1, 0, B_TRANSPARENT_COLOR);
    EXPECT_COLOR(copy, 2, 0, grey);
}

TEST(DrawingTest, InvertModeInvertsEveryPixelOnce)
{
    Canvas canvas(20, 20, make_color(10, 20, 30));
    // InvertRect inverts while the view is still in copy mode. Each channel becomes 255 minus
    // itself, so 10, 20, 30 turns into 245, 235, 225.
    canvas.View()->InvertRect(BRect(0, 0, 4, 4));
    EXPECT_COLOR(canvas, 4, 4, make_color(245, 235, 225));
    EXPECT_COLOR(canvas, 5, 5, make_color(10, 20, 30));

    // The corners of an inverted outline are inverted once, not twice.
    canvas.View()->SetDrawingMode(B_OP_INVERT);
    // Sides drawn one after another would invert a shared corner twice and leave it at 10, 20, 30,
    // which is why two corners are checked as well as a pixel in the middle of a side.
    canvas.View()->StrokeRect(BRect(8, 8, 15, 15));
    EXPECT_COLOR(canvas, 8, 8, make_color(245, 235, 225));
    EXPECT_COLOR(canvas, 15, 15, make_color(245, 235, 225));
    EXPECT_COLOR(canvas, 11, 8, make_color(245, 235, 225));
    EXPECT_COLOR(canvas, 11, 11, make_color(10, 20, 30));
    // Inverting again brings it back.
    canvas.View()->StrokeRect(BRect(8, 8, 15, 15));
    EXPECT_COLOR(canvas, 8, 8, make_color(10, 20, 30));
}

TEST(DrawingTest, AlphaModeCompositesWithTheSourceAlpha)
{
    struct Case
    {
        source_alpha source;
        rgb_color color;
        rgb_color expected;
    };
    // Over the white canvas each channel becomes (color * alpha + 255 * (255 - alpha)) / 255.
    // Black at alpha 128 leaves 127 and at alpha 64 leaves 191; alpha 255 replaces the background
    // and alpha 0 leaves it alone. In the constant case too the alpha is that of the high color.
    const Case cases[] = {
        {B_PIXEL_ALPHA, make_color(0, 0, 0, 128), make_color(127, 127, 127)},
        {B_PIXEL_ALPHA, make_color(255, 0, 0, 255), make_color(255, 0, 0)},
        {B_PIXEL_ALPHA, make_color(0, 0, 255, 0), make_color(255, 255, 255)},
        {B_CONSTANT_ALPHA, make_color(0, 0, 0, 64), make_color(191, 191, 191)},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4);
        canvas.View()->SetDrawingMode(B_OP_ALPHA);
        canvas.View()->SetBlendingMode(c.source, B_ALPHA_OVERLAY);
        canvas.View()->SetHighColor(c.color);
        canvas.View()->FillRect(canvas.View()->Bounds());
        EXPECT_COLOR(canvas, 1, 1, c.expected) << "color " << c.color;
    }

    // A bitmap's own alpha, pixel by pixel.
    BBitmap source(BRect(0, 0, 1, 0), B_RGBA32);
    const uint8 pixels[8] = {0, 0, 0, 255, 0, 0, 0, 64}; // blue, green, red, alpha
    source.SetBits(pixels, 8, 0, B_RGBA32);
    Canvas canvas(2, 1);
    // Only the drawing mode is set here, so the result depends on the blending mode a view starts
    // with. The second pixel, black at alpha 64, must give the same 191 as the fill did.
    canvas.View()->SetDrawingMode(B_OP_ALPHA);
    canvas.View()->DrawBitmap(&source, BPoint(0, 0));
    EXPECT_COLOR(canvas, 0, 0, kBlack);
    EXPECT_COLOR(canvas, 1, 0, make_color(191, 191, 191));
}

TEST(DrawingTest, ScaledBitmapUsesNearestPixelsWithoutSmoothing)
{
    BBitmap source(BRect(0, 0, 1, 1), B_RGB32);
    const uint8 pixels[16] = {0,   0, 255, 255, 0,   255, 0,   255,  // red, green
                              255, 0, 0,   255, 255, 255, 255, 255}; // blue, white
    source.SetBits(pixels, 16, 0, B_RGB32);
    Canvas canvas(12, 12, kBlack);
    // Two source pixels are stretched over ten, 1 to 10, so each covers a block of 5 x 5. The
    // centre of column 5 maps to (5 - 1 + 0.5) * 2 / 10 = 0.9, still source column 0, and that of
    // column 6 to 1.1, which is column 1.
    canvas.View()->DrawBitmap(&source, source.Bounds(), BRect(1, 1, 10, 10));
    EXPECT_COLOR(canvas, 1, 1, kRed);
    EXPECT_COLOR(canvas, 5, 5, kRed);
    EXPECT_COLOR(canvas, 6, 5, make_color(0, 255, 0));
    EXPECT_COLOR(canvas, 5, 6, kBlue);
    EXPECT_COLOR(canvas, 10, 10, kWhite);
    EXPECT_COLOR(canvas, 11, 11, kBlack);
    EXPECT_EQ(canvas.Count(kRed), 25);
    // Smoothing would mix neighbours along the block edges. Collecting the distinct colors of the
    // whole canvas finds such a mix wherever it lies, without checking each seam.
    std::set<uint32> colors;
    for (int32 y = 0; y < 12; y++) {
        for (int32 x = 0; x < 12; x++) {
            rgb_color c = canvas.At(x, y);
            colors.insert((uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue);
        }
    }
    EXPECT_EQ(colors.size(), 5u) << "only the four source colors and the background";

    // A part of the source magnified: 2 pixels of a column into 6.
    Canvas part(6, 6, kBlack);
    // The source rectangle is the right column alone, green above white. It becomes six pixels
    // wide, with rows 0 to 2 green and rows 3 to 5 white.
    part.View()->DrawBitmap(&source, BRect(1, 0, 1, 1), BRect(0, 0, 5, 5));
    EXPECT_COLOR(part, 0, 0, make_color(0, 255, 0));
    EXPECT_COLOR(part, 5, 2, make_color(0, 255, 0));
    EXPECT_COLOR(part, 0, 3, kWhite);
}

TEST(DrawingTest, ClippingRegionLimitsDrawingUntilReset)
{
    Canvas canvas(20, 20);
    BView* view = canvas.View();
    BRegion region(BRect(0, 0, 4, 4));
    // The second rectangle does not touch the first, so clipping to the region's frame instead of
    // its parts would show. It is 5 columns by 10 rows, the 50 in the count below.
    region.Include(BRect(10, 10, 14, 19));
    view->ConstrainClippingRegion(&region);
    view->SetHighColor(kRed);
    view->FillRect(view->Bounds());
    EXPECT_EQ(canvas.Count(kRed), 25 + 50);
    EXPECT_COLOR(canvas, 4, 4, kRed);
    EXPECT_COLOR(canvas, 5, 4, kWhite);
    EXPECT_COLOR(canvas, 12, 19, kRed);

    BRegion reported;
    view->GetClippingRegion(&reported);
    EXPECT_EQ(reported, region);

    // A null region lifts the limit, and the same fill then reaches all 20 * 20 pixels.
    view->ConstrainClippingRegion(nullptr);
    view->FillRect(view->Bounds());
    EXPECT_EQ(canvas.Count(kRed), 400);
}

TEST(DrawingTest, PushStateAndPopStateRestoreTheDrawingState)
{
    Canvas canvas(20, 20);
    BView* view = canvas.View();
    view->SetHighColor(kRed);
    view->SetLowColor(kBlue);
    view->SetPenSize(3);
    view->SetDrawingMode(B_OP_OVER);
    // The outer clipping keeps columns 0 to 9. The thick line at the end relies on it to show that
    // PopState brought the clipping back.
    BRegion clip(BRect(0, 0, 9, 19));
    view->ConstrainClippingRegion(&clip);

    view->PushState();
    view->SetHighColor(kBlack);
    view->SetLowColor(kWhite);
    view->SetPenSize(1);
    view->SetDrawingMode(B_OP_INVERT);
    view->SetOrigin(5, 5);
    BRegion inner(BRect(0, 0, 1, 1));
    // This region is read relative to the new origin, so it admits pixels 5 and 6 in both
    // directions. They lie inside the outer clipping as well, and white inverts to the black
    // counted below.
    view->ConstrainClippingRegion(&inner);
    view->FillRect(BRect(0, 0, 9, 9)); // inverts the 2 x 2 pixels at (5, 5)
    EXPECT_EQ(canvas.Count(kBlack), 4);
    view->PopState();

    EXPECT_EQ(view->HighColor(), kRed);
    EXPECT_EQ(view->LowColor(), kBlue);
    EXPECT_EQ(view->PenSize(), 3);
    EXPECT_EQ(view->DrawingMode(), B_OP_OVER);
    EXPECT_EQ(view->Origin(), BPoint(0, 0));
    // The pen and the outer clipping are back: a thick line, cut at column 9.
    view->StrokeLine(BPoint(0, 15), BPoint(19, 15));
    EXPECT_COLOR(canvas, 9, 14, kRed);
    EXPECT_COLOR(canvas, 9, 16, kRed);
    EXPECT_COLOR(canvas, 10, 15, kWhite);
    // Rows 14 to 16 by columns 0 to 9. The four pixels inverted earlier are in rows 5 and 6, clear
    // of the line.
    EXPECT_EQ(canvas.Count(kRed), 3 * 10);
}

// Views that never set a font share one; a change reaches only the view and the level it was
// made in, and never the system font.
TEST(DrawingTest, AFontChangeStaysInItsViewAndItsLevel)
{
    // Two views have to live side by side in one bitmap, so the test builds its own and holds the
    // lock from attaching them until the last font call.
    BBitmap bitmap(BRect(0, 0, 39, 39), B_RGB32, true);
    BView* first = new BView(bitmap.Bounds(), "first", B_FOLLOW_ALL, B_WILL_DRAW);
    BView* second = new BView(bitmap.Bounds(), "second", B_FOLLOW_ALL, B_WILL_DRAW);
    bitmap.Lock();
    bitmap.AddChild(first);
    bitmap.AddChild(second);
    const float plainSize = be_plain_font->Size();
    BFont font;

    // The change starts from the shared font. The second view must go on reporting the plain font,
    // in its measurements too.
    first->SetFontSize(plainSize + 8);
    first->GetFont(&font);
    EXPECT_EQ(font.Size(), plainSize + 8);
    second->GetFont(&font);
    EXPECT_EQ(font, *be_plain_font);
    EXPECT_GT(first->StringWidth("Wide"), second->StringWidth("Wide"));

    first->PushState();
    // The mask takes only the face from the bold font. Size and face both differ at this level
    // now, so the checks after PopState show that each of them went back.
    first->SetFont(be_bold_font, B_FONT_FACE);
    first->SetFontSize(plainSize + 20);
    first->GetFont(&font);
    EXPECT_EQ(font.Size(), plainSize + 20);
    EXPECT_EQ(font.Face(), be_bold_font->Face());
    first->PopState();
    first->GetFont(&font);
    EXPECT_EQ(font.Size(), plainSize + 8);
    EXPECT_EQ(font.Face(), be_plain_font->Face());

    second->SetFont(be_bold_font);
    second->GetFont(&font);
    EXPECT_EQ(font, *be_bold_font);
    first->GetFont(&font);
    EXPECT_EQ(font.Face(), be_plain_font->Face());
    second->SetFont(be_plain_font);
    second->GetFont(&font);
    EXPECT_EQ(font, *be_plain_font);
    EXPECT_EQ(be_plain_font->Size(), plainSize);
    // If the plain and bold fonts had the same face, the face checks above would pass without
    // proving anything.
    EXPECT_NE(be_plain_font->Face(), be_bold_font->Face());
    bitmap.Unlock();
}

TEST(DrawingTest, OriginsOfPushedStatesAddUp)
{
    Canvas canvas(20, 20);
    BView* view = canvas.View();
    view->SetHighColor(kRed);
    view->SetOrigin(4, 2);
    view->PushState();
    view->SetOrigin(3, 3);
    view->FillRect(BRect(0, 0, 1, 1));
    view->PopState();
    // The origins add to (4 + 3, 2 + 3) = (7, 5), and the 2 x 2 fill ends at (8, 6). Had the
    // second origin replaced the first, the square would start at (3, 3).
    EXPECT_COLOR(canvas, 7, 5, kRed);
    EXPECT_COLOR(canvas, 8, 6, kRed);
    EXPECT_EQ(canvas.Count(kRed), 4);
}

TEST(DrawingTest, PatternsPickHighAndLowColors)
{
    Canvas canvas(8, 8);
    BView* view = canvas.View();
    view->SetHighColor(kRed);
    view->SetLowColor(kBlue);
    view->FillRect(view->Bounds(), B_MIXED_COLORS);
    // The pattern splits the 64 pixels evenly between the two colors. The neighbour checks below
    // rule out other even splits, such as stripes or halves.
    EXPECT_EQ(canvas.Count(kRed), 32);
    EXPECT_EQ(canvas.Count(kBlue), 32);
    EXPECT_NE(canvas.At(0, 0), canvas.At(1, 0));
    EXPECT_NE(canvas.At(0, 0), canvas.At(0, 1));
    view->FillRect(BRect(0, 0, 1, 1), B_SOLID_LOW);
    EXPECT_COLOR(canvas, 0, 0, kBlue);
    EXPECT_COLOR(canvas, 1, 1, kBlue);
    // In B_OP_OVER the low half of a pattern is transparent.
    view->SetDrawingMode(B_OP_OVER);
    view->SetHighColor(kBlack);
    view->FillRect(view->Bounds(), B_MIXED_COLORS);
    EXPECT_EQ(canvas.Count(kBlack), 32);
}

// Curved and slanted edges are anti-aliased: a pixel counts as covered when it is more than
// half of the way from the white background to the color.
bool Covered(const Canvas& canvas, int32 x, int32 y)
{
    rgb_color c = canvas.At(x, y);
    // Adds up how far each channel has fallen from white and compares the sum with 191, as 255 * 3
    // / 2 / 2 comes to in whole numbers. White gives 0, solid red or blue 510 and black 765. A red
    // or blue edge pixel therefore counts once its two falling channels have each dropped by 96.
    return (255 - c.red) + (255 - c.green) + (255 - c.blue) > 255 * 3 / 2 / 2;
}

// Mirrored pixels agree, within the rounding of anti-aliasing.
void ExpectPointSymmetric(const Canvas& canvas, int32 width, int32 height)
{
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++) {
            rgb_color a = canvas.At(x, y);
            // The partner lies half a turn around the centre: in a canvas of 19 x 22, (0, 0) is
            // compared with (18, 21). Only red and green are compared, which suits blue shapes on
            // white, where the blue channel stays at 255.
            rgb_color b = canvas.At(width - 1 - x, height - 1 - y);
            EXPECT_NEAR(a.red, b.red, 24) << x << ", " << y;
            EXPECT_NEAR(a.green, b.green, 24) << x << ", " << y;
        }
    }
}

TEST(DrawingTest, FillEllipseIsInscribedInTheInclusiveRectangle)
{
    Canvas canvas(41, 41);
    canvas.View()->SetHighColor(kBlue);
    canvas.View()->FillEllipse(canvas.View()->Bounds());
    EXPECT_COLOR(canvas, 20, 20, kBlue);
    // The middle of each side, where the ellipse touches the rectangle and the edge pixels may be
    // only partly covered; hence Covered and not an exact color.
    for (BPoint p : {BPoint(0, 20), BPoint(40, 20), BPoint(20, 0), BPoint(20, 40)})
        EXPECT_TRUE(Covered(canvas, int32(p.x), int32(p.y))) << p.x << ", " << p.y;
    EXPECT_COLOR(canvas, 0, 0, kWhite);
    EXPECT_COLOR(canvas, 40, 40, kWhite);
    // The circle has radius 20.5 around (20.5, 20.5). The corner of this pixel nearest to the
    // centre, (6, 6), is about 20.51 away, so the pixel is just outside.
    EXPECT_COLOR(canvas, 5, 5, kWhite);
    ExpectPointSymmetric(canvas, 41, 41);
}

TEST(DrawingTest, FilledTrianglesPolygonsAndShapesUseEdgeCoordinates)
{
    Canvas triangle(41, 41);
    triangle.View()->SetHighColor(kRed);
    // Points name the lines between pixels here, not the pixels themselves. The base at y = 40 is
    // the lower edge of row 39, and the left side crosses y = 20 at x = 10, which leaves pixel (5,
    // 20) outside.
    triangle.View()->FillTriangle(BPoint(20, 0), BPoint(0, 40), BPoint(40, 40));
    EXPECT_COLOR(triangle, 20, 20, kRed);
    EXPECT_TRUE(Covered(triangle, 1, 39));
    EXPECT_TRUE(Covered(triangle, 38, 39));
    EXPECT_COLOR(triangle, 20, 39, kRed);
    EXPECT_COLOR(triangle, 20, 40, kWhite) << "the base runs along the edge above row 40";
    EXPECT_COLOR(triangle, 0, 0, kWhite);
    EXPECT_COLOR(triangle, 40, 0, kWhite);
    EXPECT_COLOR(triangle, 5, 20, kWhite);

    // A hexagon through the edges of a 19 x 22 cell fills it to its edges.
    Canvas hexagon(19, 22);
    BShape shape;
    // The tip at x = 9.5 falls in the middle of column 9, so that pixel is only partly covered.
    // The sides at x = 0 and x = 19 run along pixel edges, and columns 0 and 18 get the full color
    // there.
    shape.MoveTo(BPoint(9.5, 0));
    shape.LineTo(BPoint(19, 6));
    shape.LineTo(BPoint(19, 16));
    shape.LineTo(BPoint(9.5, 22));
    shape.LineTo(BPoint(0, 16));
    shape.LineTo(BPoint(0, 6));
    shape.Close();
    hexagon.View()->SetHighColor(kBlue);
    hexagon.View()->FillShape(&shape);
    EXPECT_COLOR(hexagon, 9, 11, kBlue);
    EXPECT_COLOR(hexagon, 0, 11, kBlue);
    EXPECT_COLOR(hexagon, 18, 11, kBlue);
    EXPECT_TRUE(Covered(hexagon, 9, 0));
    EXPECT_TRUE(Covered(hexagon, 9, 21));
    EXPECT_COLOR(hexagon, 0, 0, kWhite);
    EXPECT_COLOR(hexagon, 18, 21, kWhite);
    ExpectPointSymmetric(hexagon, 19, 22);

    // A square polygon covers exactly the pixels it encloses.
    Canvas square(10, 10);
    const BPoint corners[4] = {BPoint(2, 2), BPoint(8, 2), BPoint(8, 8), BPoint(2, 8)};
    square.View()->SetHighColor(kBlack);
    // From edge 2 to edge 8 is 6 pixels, hence 36 in all. FillRect with the same corners would
    // include both ends and fill 7 * 7 = 49.
    square.View()->FillPolygon(corners, 4);
    EXPECT_EQ(square.Count(kBlack), 36);
}

// A shape filled again at a whole-pixel offset looks exactly the same there; at a half-pixel
// offset it is rendered anew (the edges' coverage differs).
TEST(DrawingTest, ARepeatedShapeLooksTheSameWhereverItLiesAlike)
{
    auto fill = [](BView* view, float dx) {
        // The fractional coordinates leave partly covered pixels along the slanted sides, which is
        // where a half-pixel shift shows. At offset 0 the triangle ends at x = 17.5, so each copy
        // stays within its own 30 columns.
        const BPoint points[3] = {BPoint(2 + dx, 1.25f), BPoint(12 + dx, 18),
                                  BPoint(17.5f + dx, 3)};
        view->FillPolygon(points, 3);
    };
    Canvas halfShifted(30, 20);
    halfShifted.View()->SetHighColor(kRed);
    // The reference for the third copy, drawn on a canvas of its own: 60.5 less the 60 columns of
    // its strip leaves this same offset of 0.5.
    fill(halfShifted.View(), 0.5f);

    Canvas canvas(90, 20);
    canvas.View()->SetHighColor(kRed);
    fill(canvas.View(), 0);
    fill(canvas.View(), 30);
    fill(canvas.View(), 60.5f);
    int32 sameAsShifted = 0;
    int32 differFromWhole = 0;
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 30; x++) {
            EXPECT_TRUE(SameRgb(canvas.At(x + 30, y), canvas.At(x, y))) << x << ", " << y;
            sameAsShifted += SameRgb(canvas.At(x + 60, y), halfShifted.At(x, y)) ? 1 : 0;
            differFromWhole += SameRgb(canvas.At(x + 60, y), canvas.At(x, y)) ? 0 : 1;
        }
    }
    // Every pixel of the third strip must match the reference. Against the first strip one
    // difference is enough, since the white surroundings and the solid inside agree anyway.
    EXPECT_EQ(sameAsShifted, 30 * 20);
    EXPECT_GT(differFromWhole, 0);
}

TEST(DrawingTest, StrokedShapeStaysInsideItsOutline)
{
    Canvas canvas(30, 30);
    BShape shape;
    shape.MoveTo(BPoint(5, 5));
    shape.LineTo(BPoint(25, 5));
    shape.LineTo(BPoint(25, 25));
    shape.LineTo(BPoint(5, 25));
    // Close draws the left side, from (5, 25) back to (5, 5). The pixels checked in row 15 lie on
    // that side, so the test also fails if the outline is left open.
    shape.Close();
    canvas.View()->SetHighColor(kBlack);
    canvas.View()->SetPenSize(2);
    canvas.View()->StrokeShape(&shape);
    // Two pixels wide, centred on the edge between pixels 4 and 5.
    EXPECT_COLOR(canvas, 4, 15, kBlack);
    EXPECT_COLOR(canvas, 5, 15, kBlack);
    EXPECT_COLOR(canvas, 3, 15, kWhite);
    EXPECT_COLOR(canvas, 6, 15, kWhite);
    EXPECT_COLOR(canvas, 15, 15, kWhite);
}

TEST(DrawingTest, TextIsDrawnOnItsBaselineInTheHighColor)
{
    Canvas canvas(120, 30);
    BView* view = canvas.View();
    font_height height;
    view->GetFontHeight(&height);
    // The metrics are given as ranges because the exact values depend on the font that is
    // installed.
    EXPECT_GT(height.ascent, 6);
    EXPECT_LT(height.ascent, 20);
    EXPECT_GT(height.descent, 1);
    EXPECT_LT(height.descent, height.ascent);
    EXPECT_EQ(be_plain_font->Size(), 12);
    EXPECT_GT(view->StringWidth("WWWW"), view->StringWidth("iiii"));
    EXPECT_EQ(view->StringWidth("abc"), be_plain_font->StringWidth("abc"));

    float width = view->StringWidth("Hello");
    view->SetHighColor(kBlack);
    view->DrawString("Hello", BPoint(10, 20));
    // The pen moves on by exactly the width StringWidth gives, unrounded, so text drawn next from
    // the pen joins up.
    EXPECT_EQ(view->PenLocation(), BPoint(10 + width, 20));
    // The bounds start reversed, so the first dark pixel sets all four. Only pixels more than half
    // dark count, which keeps faint anti-aliased fringes from widening the box.
    int32 inkLeft = 1000, inkRight = -1, inkTop = 1000, inkBottom = -1;
    for (int32 y = 0; y < 30; y++) {
        for (int32 x = 0; x < 120; x++) {
            rgb_color c = canvas.At(x, y);
            if (c.red < 128) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    }
    // Stops here when nothing was drawn: the starting values would pass some of the checks below,
    // such as 1000 for the left edge.
    ASSERT_GE(inkRight, 0) << "the text drew nothing";
    EXPECT_GE(inkLeft, 10);
    EXPECT_LE(inkRight, 10 + width);
    EXPECT_LE(inkBottom, 19) << "no descenders in Hello: nothing below the baseline";
    // The ascent is measured up from the baseline at 20, with one more row allowed for rounding.
    EXPECT_GE(inkTop, 20 - height.ascent - 1);
}

} // namespace

namespace {

// A parent draws around its children, never over them, wherever they have just been moved,
// resized, hidden or shown, and however often its origin was asked for in between (as a
// layout placing many children does).
TEST(DrawingTest, AParentsDrawingKeepsOffItsChildrenWhereverTheyAreNow)
{
    Canvas canvas(60, 20);
    BView* parent = canvas.View();
    std::vector<BView*> children;
    for (int32 i = 0; i < 5; i++) {
        children.push_back(
            new BView(BRect(i * 10, 0, i * 10 + 4, 4), "child", B_FOLLOW_NONE, B_WILL_DRAW));
        parent->AddChild(children.back());
    }
    // Each fill uses a new color and only the parent draws, so the color of a pixel tells which
    // fill last reached it.
    auto fill = [&](rgb_color color) {
        parent->SetHighColor(color);
        parent->FillRect(parent->Bounds());
    };
    fill(kRed);
    EXPECT_COLOR(canvas, 2, 2, kWhite) << "a child keeps what was there";
    EXPECT_COLOR(canvas, 7, 2, kRed);

    // Moved one by one, each move followed by a look at the parent's origin.
    for (int32 i = 0; i < 5; i++) {
        children[size_t(i)]->MoveTo(i * 10 + 5, 10);
        // The result is not needed. Asking between the moves makes sure that a position worked out
        // for one child's place is not used again after the next child has moved.
        parent->ConvertToScreen(BPoint(0, 0));
    }
    // A width of 2 spans three pixels, so the last child now covers columns 45 to 47 and rows 10
    // to 12.
    children[4]->ResizeTo(2, 2);
    children[0]->Hide();
    fill(kBlue);
    EXPECT_COLOR(canvas, 2, 2, kBlue) << "where the first child was";
    EXPECT_COLOR(canvas, 5, 10, kBlue) << "the hidden child";
    // Red from the first fill, made while this spot was still free. The child has since moved onto
    // it and kept the blue fill off.
    EXPECT_COLOR(canvas, 17, 12, kRed) << "where the second child is now";
    EXPECT_COLOR(canvas, 46, 12, kRed) << "the resized child";
    EXPECT_COLOR(canvas, 48, 13, kBlue) << "beside the resized child";
    children[0]->Show();
    fill(kBlack);
    // The blue came from the fill made while the child was hidden. Shown again, the child shields
    // it from the black one.
    EXPECT_COLOR(canvas, 5, 10, kBlue) << "shown again";
    EXPECT_COLOR(canvas, 2, 2, kBlack);
}

} // namespace
