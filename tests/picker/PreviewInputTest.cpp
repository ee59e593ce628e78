// The preview well of the real Tintbar under a real mouse: when a press turns into a drag of
// its color, what that drag carries, and where colors dropped on the well go. The drops are
// watched from the recording client, to which the panel forwards what lands on its bare
// background and what the picker view reports.
#include "PickerSession.h"

#include "ColorPickerProtocol.h"

#include <AppDefs.h>
#include <TypeConstants.h>

#include "DisplayHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace picker_test;
using velmoor::test::Rgb;

namespace {

// The color of the panels here, and its light edge in the drag image (x * 1.2 + 40).
const rgb_color kColor = make_color(10, 20, 30, 200);
const Rgb kLightEdge = {52, 64, 76};

class PreviewInputTest : public PickerDisplayTest
{
public:
    // The dropped messages the client has received, in order.
    std::vector<Received> Drops(const std::string& id)
    {
        std::vector<Received> drops;
        for (const Received& received : fSession->Messages(id)) {
            if (received.message.WasDropped())
                drops.push_back(received);
        }
        return drops;
    }
    bool WaitForDrops(const std::string& id, size_t count)
    {
        return velmoor::test::WaitFor([&] { return Drops(id).size() >= count; });
    }
    // Whether the drag image has come up with its hot spot on the point.
    bool DragImageAt(int32 x, int32 y)
    {
        return fServer->WaitForPixel(x - 14, y - 14, [](Rgb pixel) { return pixel == kLightEdge; });
    }
};

::testing::AssertionResult IsPreviewDrag(const BMessage& message, bigtime_t notBefore,
                                         bigtime_t notAfter)
{
    if (message.what != B_PASTE || !message.WasDropped())
        return ::testing::AssertionFailure() << "not a dropped 'PSTE': " << Describe(message);
    // The fields in this order, and only these.
    const char* names[] = {"text/plain", "RGBColor", "when"};
    type_code types[] = {B_MIME_TYPE, B_RGB_COLOR_TYPE, B_INT64_TYPE};
    for (int32 i = 0; i < 3; i++) {
        char* name;
        type_code type;
        if (message.GetInfo(B_ANY_TYPE, i, &name, &type) != B_OK || strcmp(name, names[i]) != 0 ||
            type != types[i])
            return ::testing::AssertionFailure() << "field " << i << ": " << Describe(message);
    }
    if (message.CountNames(B_ANY_TYPE) != 3)
        return ::testing::AssertionFailure() << "more fields: " << Describe(message);
    const void* data;
    ssize_t size;
    message.FindData("text/plain", B_MIME_TYPE, &data, &size);
    if (std::string(static_cast<const char*>(data), size) != "#0A141E")
        return ::testing::AssertionFailure()
               << "text " << std::string(static_cast<const char*>(data), size);
    message.FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size);
    if (size != 4 || memcmp(data, "\x0a\x14\x1e\xff", 4) != 0)
        return ::testing::AssertionFailure() << "color bytes: " << Describe(message);
    int64 when = message.GetInt64("when", 0);
    if (when < notBefore || when > notAfter)
        return ::testing::AssertionFailure()
               << "when " << when << " outside " << notBefore << " to " << notAfter;
    return ::testing::AssertionSuccess();
}

TEST_F(PreviewInputTest, APressBecomesADragWhenHeldOrMovedButNotWhenLetGo)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    Panel panel = Open("well", "point=300,200 color=10,20,30,200");
    ASSERT_TRUE(PreviewShows(panel, kColor));
    BPoint center = Center(fLayout.preview);
    int32 x = panel.X(center.x), y = panel.Y(center.y);
    // The drops land on the panel's bare margin, which hands them to the client.
    int32 marginX = panel.X(3), marginY = panel.Y(3);

    // Let go at once, without moving: nothing.
    fServer->MoveTo(x, y);
    fServer->Press();
    fServer->Release();
    fServer->Sync();

    // Moved at once: a drag from the first move, one drop where it is let go.
    bigtime_t pressed = system_time();
    fServer->Drag(x, y, marginX, marginY);
    ASSERT_TRUE(WaitForDrops("well", 1)) << Describe(fSession->Messages("well"));
    std::vector<Received> drops = Drops("well");
    ASSERT_EQ(drops.size(), 1u) << "the quick press dragged too:" << Describe(drops);
    EXPECT_TRUE(IsPreviewDrag(drops[0].message, pressed, drops[0].time));
    BPoint offset;
    EXPECT_EQ(drops[0].message.DropPoint(&offset), BPoint(marginX, marginY));
    EXPECT_EQ(offset, BPoint(14, 14)) << "the pointer holds the image at its hot spot";

    // Held still: the drag starts where the pointer is when the delay is over.
    fServer->MoveTo(x, y);
    pressed = system_time();
    fServer->Press();
    ASSERT_TRUE(DragImageAt(x, y)) << "no drag image under the still pointer";
    fServer->MoveTo(marginX + 10, marginY + 10);
    fServer->MoveTo(marginX, marginY);
    fServer->Release();
    ASSERT_TRUE(WaitForDrops("well", 2));
    drops = Drops("well");
    ASSERT_EQ(drops.size(), 2u) << Describe(drops);
    EXPECT_TRUE(IsPreviewDrag(drops[1].message, pressed + 300000, drops[1].time));

    // Nothing of it changed the picker.
    EXPECT_TRUE(PreviewShows(panel, kColor));
}

TEST_F(PreviewInputTest, AColorDroppedOnTheWellGoesToThePickerView)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    Panel panel = Open("well", "point=300,200 color=10,20,30,200");
    size_t before = fSession->Messages("well").size();

    // The first swatch of the palette, white on a first run, is dragged onto the well.
    BPoint swatch;
    ASSERT_TRUE(FindFirstSwatch(panel, &swatch)) << "no white swatch in the palette";
    BPoint well = BPoint(panel.X(Center(fLayout.preview).x), panel.Y(Center(fLayout.preview).y));
    fServer->Drag(static_cast<int32>(swatch.x), static_cast<int32>(swatch.y),
                  static_cast<int32>(well.x), static_cast<int32>(well.y));

    ASSERT_TRUE(PreviewShows(panel, make_color(255, 255, 255))) << "the view took the color";
    ASSERT_TRUE(fSession->WaitForCount("well", before + 1));
    // A second report would be queued in the panel before the client's next message, whose
    // echo therefore comes after it.
    fSession->Command("vch well 1 2 3 255");
    ASSERT_TRUE(fSession->WaitForCount("well", before + 2));
    std::vector<Received> messages = fSession->Messages("well");
    ASSERT_EQ(messages.size(), before + 2) << "one report, the drop itself:" << Describe(messages);
    EXPECT_FALSE(messages.back().message.WasDropped()) << "the client's own change, last";
    const BMessage& report = messages[before].message;
    EXPECT_EQ(report.what, B_VALUE_CHANGED);
    EXPECT_TRUE(report.WasDropped());
    rgb_color color;
    ASSERT_TRUE(FindColor(&report, "RGBColor", &color)) << Describe(report);
    EXPECT_TRUE(SameColor(color, make_color(255, 255, 255, 255)));
    const void* data;
    ssize_t size;
    ASSERT_EQ(report.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "#FFFFFF");
    EXPECT_FALSE(FindColor(&report, kValueField, &color))
        << "the drag's own fields, no be:value color";
}

// A double click on a swatch hands its color to the picker view, as a color from the screen
// would come: the view takes it and reports it, then its control's view of it.
TEST_F(PreviewInputTest, ASwatchDoubleClickedGivesThePickerItsColor)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    Panel panel = Open("well", "point=300,200 color=10,20,30,200");
    size_t before = fSession->Messages("well").size();
    BPoint swatch;
    ASSERT_TRUE(FindFirstSwatch(panel, &swatch)) << "no white swatch in the palette";
    fServer->DoubleClick(static_cast<int32>(swatch.x), static_cast<int32>(swatch.y));
    ASSERT_TRUE(PreviewShows(panel, make_color(255, 255, 255)));
    ASSERT_TRUE(fSession->WaitForCount("well", before + 2));
    std::vector<Received> messages = fSession->Messages("well");
    for (size_t i = before; i < before + 2; i++) {
        const BMessage& report = messages[i].message;
        EXPECT_EQ(report.what, B_VALUE_CHANGED);
        EXPECT_FALSE(report.WasDropped());
        rgb_color color;
        ASSERT_TRUE(FindColor(&report, kValueField, &color)) << Describe(report);
        EXPECT_TRUE(SameColor(color, make_color(255, 255, 255, 255))) << Describe(report);
    }
    EXPECT_EQ(Drops("well").size(), 0u) << "no drag came of it";
}

} // namespace
