// The well on its own: its sizes from the font, its drawing, its color and value, the
// notification that appends, and archiving. Drawing goes into a bitmap; no display is needed.
#include <Bitmap.h>
#include <ControlLook.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Message.h>
#include <TypeConstants.h>

#include "ColorWell.h"
#include "ColorWellPrivate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using velmoor::test::PixelAt;
using velmoor::test::RecordingLooper;
using velmoor::test::SameRgb;

namespace {

const bool sHeadless = [] {
    unsetenv("DISPLAY");
    return true;
}();

bool SameRect(BRect a, BRect b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(BRect r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

std::vector<rgb_color> ColorsOf(const BMessage& message)
{
    std::vector<rgb_color> colors;
    const void* data = nullptr;
    ssize_t size = 0;
    for (int32 i = 0; message.FindData("be:value", B_RGB_COLOR_TYPE, i, &data, &size) == B_OK;
         i++) {
        rgb_color color;
        memcpy(&color, data, sizeof(color));
        colors.push_back(color);
    }
    return colors;
}

} // namespace

// The figures of the sizing rules for two sets of font metrics.
TEST(ColorWellSizing, FormulasForTwoFontMetrics)
{
    struct Case
    {
        float ascent, descent;
        float height, width, minimum;
        BRect box, fill;
    };
    const Case cases[] = {
        {10, 3, 23, 48, 19, BRect(4, 2, 32, 21), BRect(9, 7, 27, 16)},
        {9, 3, 22, 47, 18, BRect(4, 2, 31, 20), BRect(9, 7, 26, 15)},
        // Fractions round up, as a real font's metrics do.
        {11.2f, 2.6f, 24, 50, 20, BRect(4, 2, 34, 22), BRect(9, 7, 29, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ascent " << c.ascent << " descent " << c.descent);
        float height = velmoor::ColorWellPreferredHeight(c.ascent, c.descent);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(velmoor::ColorWellPreferredWidth(height, 0), c.width);
        EXPECT_EQ(velmoor::ColorWellPreferredWidth(height, 57.5f), c.width + 57.5f);
        EXPECT_EQ(velmoor::ColorWellMinimumHeight(c.ascent, c.descent), c.minimum);
        BRect box = velmoor::ColorWellBox(height);
        EXPECT_TRUE(SameRect(box, c.box)) << Text(box);
        BRect fill = box;
        fill.InsetBy(5, 5);
        EXPECT_TRUE(SameRect(fill, c.fill)) << Text(fill);
    }
}

// The well measures its own font: the system font at two sizes.
TEST(ColorWellSizing, PreferredAndLayoutSizesFollowTheViewsFont)
{
    // The system font (DejaVu Sans, which build.sh installs): 12 points have an ascent of 12 and
    // a descent of 3, 20 points 19 and 5; "triangle color" is 79 and 133 pixels wide.
    struct Case
    {
        float fontSize, height, width;
    };
    for (const Case& c : {Case{12, 25, 130}, Case{20, 34, 199}}) {
        SCOPED_TRACE(testing::Message() << "font size " << c.fontSize);
        BColorWell well("well", "triangle color", make_color(1, 2, 3), nullptr);
        well.SetFontSize(c.fontSize);
        well.InvalidateLayout();
        const float height = c.height;
        const float width = c.width;

        float gotWidth = -1, gotHeight = -1;
        well.GetPreferredSize(&gotWidth, &gotHeight);
        EXPECT_EQ(gotHeight, height);
        EXPECT_EQ(gotWidth, width);
        // Either pointer may be left out.
        float onlyHeight = -1;
        well.GetPreferredSize(nullptr, &onlyHeight);
        EXPECT_EQ(onlyHeight, height);

        for (BSize size : {well.MinSize(), well.MaxSize(), well.PreferredSize()}) {
            EXPECT_EQ(size.width, width);
            EXPECT_EQ(size.height, height);
        }
        // Explicit sizes win where they are set.
        well.SetExplicitMaxSize(BSize(B_SIZE_UNLIMITED, B_SIZE_UNSET));
        EXPECT_EQ(well.MaxSize().width, B_SIZE_UNLIMITED);
        EXPECT_EQ(well.MaxSize().height, height);
        EXPECT_EQ(well.MinSize().width, width);
    }
}

TEST(ColorWellSizing, CachedSizeHoldsUntilTheLayoutIsInvalidated)
{
    BColorWell well("well", nullptr, make_color(1, 2, 3), nullptr);
    EXPECT_EQ(well.PreferredSize().height, 25);
    well.SetFontSize(30);
    EXPECT_EQ(well.PreferredSize().height, 25);
    well.InvalidateLayout();
    // 30 points of the system font: 46 high. Without a label the width is the box (46 x the
    // golden ratio, 74 pixels) and its margins alone.
    EXPECT_EQ(well.PreferredSize().height, 46);
    EXPECT_EQ(well.PreferredSize().width, 85);
}

TEST(ColorWellSizing, AlignsLeftAndMiddleUnlessToldOtherwise)
{
    BColorWell well("well", "label", make_color(1, 2, 3), nullptr);
    BAlignment alignment = well.LayoutAlignment();
    EXPECT_EQ(alignment.horizontal, B_ALIGN_LEFT);
    EXPECT_EQ(alignment.vertical, B_ALIGN_MIDDLE);
    well.SetExplicitAlignment(BAlignment(B_ALIGN_RIGHT, B_ALIGN_VERTICAL_UNSET));
    alignment = well.LayoutAlignment();
    EXPECT_EQ(alignment.horizontal, B_ALIGN_RIGHT);
    EXPECT_EQ(alignment.vertical, B_ALIGN_MIDDLE);
}

TEST(ColorWellSizing, FrameConstructorGrowsALowFrameToTheFontsMinimum)
{
    // 6 and the system font's ascent and descent at 12 points.
    const float minimum = 21;

    struct Case
    {
        float height;
        float expected;
    };
    const Case cases[] = {
        {10, minimum}, {minimum - 1, minimum}, {minimum, minimum}, {minimum + 7, minimum + 7}};
    for (const Case& c : cases) {
        BColorWell well(BRect(5, 5, 105, 5 + c.height), "well", "label", make_color(0, 0, 0),
                        nullptr);
        EXPECT_EQ(well.Bounds().Height(), c.expected) << "frame height " << c.height;
        EXPECT_EQ(well.Bounds().Width(), 100) << "frame height " << c.height;
    }
}

// The drawing, pixel by pixel, for the system font at two sizes; enabled or not, the same.
TEST(ColorWellDrawing, BoxRingsAndColorFillLieWhereTheFontPutsThem)
{
    const rgb_color marker = make_color(10, 200, 30);
    const rgb_color color = make_color(200, 40, 90, 0);
    const rgb_color border = ui_color(B_CONTROL_BORDER_COLOR);
    const rgb_color background = ui_color(B_CONTROL_BACKGROUND_COLOR);
    ASSERT_FALSE(SameRgb(border, background));

    // The system font's preferred heights at 12 and 18 points, and the box widths they give.
    struct Size
    {
        float fontSize;
        int32 height, boxWidth;
    };
    for (const Size& size : {Size{12, 25, 40}, Size{18, 32, 52}}) {
        const float fontSize = size.fontSize;
        SCOPED_TRACE(testing::Message() << "font size " << fontSize);
        BBitmap bitmap(BRect(0, 0, 299, 59), B_RGB32, true);
        ASSERT_EQ(bitmap.InitCheck(), B_OK);
        ASSERT_TRUE(bitmap.Lock());
        BColorWell* well = new BColorWell("well", "Label", color, nullptr);
        well->SetFontSize(fontSize);
        well->ResizeToPreferred();
        bitmap.AddChild(well);

        auto paint = [&] {
            // A parent's drawing never covers its children: the well paints the marker itself.
            well->PushState();
            well->SetHighColor(marker);
            well->FillRect(well->Bounds());
            well->PopState();
            well->Draw(well->Bounds());
            well->Sync();
        };
        paint();

        float h = 0;
        well->GetPreferredSize(nullptr, &h);
        ASSERT_EQ(h, size.height);
        const int32 w = size.boxWidth;
        const int32 bottom = size.height;
        struct Ring
        {
            BRect rect;
            rgb_color color;
        };
        // Each outline's edge pixels, and the control background between the two outlines.
        const Ring outlines[] = {{BRect(4, 2, w - 5, bottom - 2), border},
                                 {BRect(8, 6, w - 9, bottom - 6), border}};
        for (const Ring& ring : outlines) {
            for (int32 x = ring.rect.left; x <= ring.rect.right; x++) {
                EXPECT_TRUE(SameRgb(PixelAt(bitmap, x, ring.rect.top), ring.color)) << x;
                EXPECT_TRUE(SameRgb(PixelAt(bitmap, x, ring.rect.bottom), ring.color)) << x;
            }
            for (int32 y = ring.rect.top; y <= ring.rect.bottom; y++) {
                EXPECT_TRUE(SameRgb(PixelAt(bitmap, ring.rect.left, y), ring.color)) << y;
                EXPECT_TRUE(SameRgb(PixelAt(bitmap, ring.rect.right, y), ring.color)) << y;
            }
        }
        for (int32 inset = 1; inset <= 3; inset++) {
            EXPECT_TRUE(SameRgb(PixelAt(bitmap, 4 + inset, 2 + inset), background)) << inset;
            EXPECT_TRUE(SameRgb(PixelAt(bitmap, w - 5 - inset, bottom - 2 - inset), background))
                << inset;
        }
        // The color, opaque although its alpha is 0, exactly on the fill rectangle.
        int32 colored = 0;
        for (int32 y = 0; y < 60; y++) {
            for (int32 x = 0; x < 300; x++) {
                bool inside = x >= 9 && x <= w - 10 && y >= 7 && y <= bottom - 7;
                if (SameRgb(PixelAt(bitmap, x, y), color)) {
                    colored++;
                    EXPECT_TRUE(inside) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(colored, (w - 10 - 9 + 1) * (bottom - 7 - 7 + 1));
        // Nothing drawn around the box; the label starts after the box and the spacing.
        for (BPoint p : {BPoint(3, 2), BPoint(4, 1), BPoint(w - 4, 2), BPoint(4, bottom - 1)})
            EXPECT_TRUE(SameRgb(PixelAt(bitmap, p.x, p.y), marker)) << p.x << "," << p.y;
        int32 labelLeft = static_cast<int32>(w - 10 + 2 * be_control_look->DefaultLabelSpacing());
        bool labelDrawn = false;
        for (int32 y = 0; y <= bottom; y++) {
            for (int32 x = w - 4; x < 300; x++) {
                bool changed = !SameRgb(PixelAt(bitmap, x, y), marker);
                if (x < labelLeft) {
                    EXPECT_FALSE(changed) << x << "," << y;
                }
                labelDrawn = labelDrawn || changed;
            }
        }
        EXPECT_TRUE(labelDrawn);

        std::vector<uint8> enabled(static_cast<const uint8*>(bitmap.Bits()),
                                   static_cast<const uint8*>(bitmap.Bits()) + bitmap.BitsLength());
        well->SetEnabled(false);
        paint();
        EXPECT_EQ(memcmp(enabled.data(), bitmap.Bits(), enabled.size()), 0);
        bitmap.Unlock();
    }
}

TEST(ColorWellValue, PackedValueAndColorAgree)
{
    struct Case
    {
        int32 value;
        rgb_color color;
        int32 packed;
    };
    const Case cases[] = {
        {0x12345678, make_color(0x34, 0x56, 0x78, 255), 0x00345678},
        {static_cast<int32>(0xff000000), make_color(0, 0, 0, 255), 0},
        {0x00ffffff, make_color(255, 255, 255, 255), 0x00ffffff},
    };
    for (const Case& c : cases) {
        BColorWell well("well", nullptr, make_color(9, 9, 9, 0), nullptr);
        well.SetValue(c.value);
        rgb_color got = well.Color();
        EXPECT_TRUE(SameRgb(got, c.color) && got.alpha == 255) << std::hex << c.value;
        EXPECT_EQ(well.Value(), c.packed);
        // The base control's stored value is never touched.
        EXPECT_EQ(static_cast<BControl&>(well).Value(), 0);
    }
}

TEST(ColorWellValue, AlphaIsKeptUntilTheFirstSetColor)
{
    BColorWell well("well", "label", make_color(255, 0, 0, 0), nullptr);
    EXPECT_EQ(well.Color().alpha, 0);
    EXPECT_EQ(well.Value(), 0x00ff0000);
    well.SetColor(make_color(1, 2, 3, 17));
    EXPECT_EQ(well.Color().alpha, 255);
}

TEST(ColorWellValue, EachSetColorAppendsToTheModelMessageAndNotifies)
{
    RecordingLooper* target = new RecordingLooper("target");
    target->Run();
    BColorWell well("well", "label", make_color(0, 0, 0), new BMessage('modl'));
    well.SetTarget(BMessenger(target));

    const rgb_color colors[] = {make_color(10, 20, 30, 0), make_color(40, 50, 60, 128),
                                make_color(40, 50, 60, 128)};
    for (rgb_color color : colors)
        well.SetColor(color);

    // The model message holds all three, the first color first, each made opaque.
    std::vector<rgb_color> held = ColorsOf(*well.Message());
    ASSERT_EQ(held.size(), 3u);
    for (size_t i = 0; i < 3; i++)
        EXPECT_TRUE(SameRgb(held[i], colors[i]) && held[i].alpha == 255) << i;
    int32 whens = 0;
    type_code type;
    ASSERT_EQ(well.Message()->GetInfo("when", &type, &whens), B_OK);
    EXPECT_EQ(type, B_INT64_TYPE);
    EXPECT_EQ(whens, 3);

    // Every notification, the unchanged third one too, reached the target with what the model
    // held at that moment.
    ASSERT_TRUE(target->WaitForCount(3));
    std::vector<BMessage> sent = target->Messages();
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(sent[i].what, 'modl');
        EXPECT_EQ(ColorsOf(sent[i]).size(), i + 1);
        EXPECT_TRUE(SameRgb(ColorsOf(sent[i]).front(), colors[0]));
    }
    target->Lock();
    target->Quit();
}

TEST(ColorWellValue, InvokeWithoutAnyMessageIsABadValue)
{
    BColorWell well("well", "label", make_color(0, 0, 0), nullptr);
    EXPECT_EQ(well.Invoke(), B_BAD_VALUE);
    // SetColor goes on regardless.
    well.SetColor(make_color(5, 6, 7));
    EXPECT_TRUE(SameRgb(well.Color(), make_color(5, 6, 7)));
    // A message given to Invoke is the one appended to.
    BMessage given('givn');
    well.Invoke(&given);
    EXPECT_EQ(ColorsOf(given).size(), 1u);
    EXPECT_TRUE(given.HasData("when", B_INT64_TYPE));
}

TEST(ColorWellArchive, ArchiveHoldsTheControlButNoColor)
{
    BColorWell well("Triangle", "triangle color", make_color(12, 34, 56), new BMessage('tria'));
    BMessage archive;
    ASSERT_EQ(well.Archive(&archive), B_OK);
    EXPECT_TRUE(validate_instantiation(&archive, "BColorWell"));

    // Field for field what a plain control of the same name, label, message and flags
    // archives: the well adds nothing, its color least of all.
    BControl control("Triangle", "triangle color", new BMessage('tria'), B_WILL_DRAW | B_NAVIGABLE);
    BMessage plain;
    ASSERT_EQ(control.Archive(&plain), B_OK);
    archive.RemoveName("class");
    plain.RemoveName("class");
    auto flat = [](const BMessage& message) {
        std::string bytes(static_cast<size_t>(message.FlattenedSize()), '\0');
        message.Flatten(bytes.data(), static_cast<ssize_t>(bytes.size()));
        return bytes;
    };
    EXPECT_EQ(flat(archive), flat(plain));
    const rgb_color color = make_color(12, 34, 56);
    EXPECT_EQ(flat(archive).find(std::string(reinterpret_cast<const char*>(&color), 3)),
              std::string::npos);

    archive.AddString("class", "BColorWell");
    std::unique_ptr<BArchivable> object(BColorWell::Instantiate(&archive));
    BColorWell* copy = dynamic_cast<BColorWell*>(object.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Name(), "Triangle");
    EXPECT_STREQ(copy->Label(), "triangle color");
    ASSERT_NE(copy->Message(), nullptr);
    EXPECT_EQ(copy->Message()->what, 'tria');
    EXPECT_STREQ(copy->PreferredApp(), kColorPickerType);

    // An archive of another class makes no well.
    BView view(BRect(0, 0, 9, 9), "view", B_FOLLOW_NONE, 0);
    BMessage other;
    ASSERT_EQ(view.Archive(&other), B_OK);
    EXPECT_EQ(BColorWell::Instantiate(&other), nullptr);
    EXPECT_EQ(BColorWell::Instantiate(nullptr), nullptr);
}

TEST(ColorWellArchive, PreferredAppIsThePointerGiven)
{
    static const char signature[] = "application/x-vnd.Velmoor-Tintbar";
    BColorWell well("well", nullptr, make_color(0, 0, 0), nullptr);
    EXPECT_EQ(well.PreferredApp(), kColorPickerType);
    EXPECT_STREQ(kColorPickerType, "application/x-vnd.Velmoor-ColorPicker");
    well.SetPreferredApp(signature);
    EXPECT_EQ(well.PreferredApp(), signature);
    well.SetPreferredApp(nullptr);
    EXPECT_EQ(well.PreferredApp(), nullptr);
}
