// The crayon box and the pencil case in a window of this process, without a display: for each
// kind of message they are given, what they report to their window (where a panel would
// forward it to the client) and the color the selected item then shows. Both views follow the
// same rules, so every case runs on both.
#include "ColorPickerProtocol.h"
#include "ColoredPencil.h"
#include "Crayon.h"
#include "SelectedColoredPencil.h"
#include "SelectedCrayon.h"
#include "Sketchtin.h"
#include "StaggeredBox.h"
#include "Waxbox.h"

#include <AppDefs.h>
#include <Message.h>
#include <TypeConstants.h>
#include <Window.h>

#include "ReportWindow.h"
#include "TestSupport.h"
#include "app/MessagePrivate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using velmoor::test::WaitFor;

namespace {

// Alpha counts here, since the cases tell (10, 20, 30, 0) from its opaque form (10, 20, 30, 255).
bool SameColor(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

std::string Text(rgb_color c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ", " + std::to_string(c.alpha) + ")";
}

// The message is taken by value, so the mark goes on a copy and the caller's message stays
// undropped.
BMessage Dropped(BMessage message)
{
    velmoor::MessageAccess::MarkDropped(message, BPoint(120, 130));
    return message;
}

// A size other than 4 makes a malformed color: size 3 stores the first three bytes under the color
// type, added as an item of variable size.
BMessage WithColor(uint32 what, const char* name, rgb_color color, ssize_t size = 4)
{
    BMessage message(what);
    message.AddData(name, B_RGB_COLOR_TYPE, &color, size, size == 4);
    return message;
}

// The same message: code, dropped mark and every field with its bytes, in order.
::testing::AssertionResult SameMessage(const BMessage& a, const BMessage& b)
{
    if (a.what != b.what || a.WasDropped() != b.WasDropped())
        return ::testing::AssertionFailure() << "code or dropped mark differ";
    // The loop below walks the fields of a, so without this count an extra field in b would go
    // unnoticed.
    if (a.CountNames(B_ANY_TYPE) != b.CountNames(B_ANY_TYPE))
        return ::testing::AssertionFailure() << "other fields";
    char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; a.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        char* otherName;
        type_code otherType;
        int32 otherCount;
        if (b.GetInfo(B_ANY_TYPE, i, &otherName, &otherType, &otherCount) != B_OK ||
            strcmp(name, otherName) != 0 || type != otherType || count != otherCount)
            return ::testing::AssertionFailure() << "field " << i << " differs";
        for (int32 item = 0; item < count; item++) {
            const void* x;
            const void* y;
            ssize_t xSize, ySize;
            a.FindData(name, type, item, &x, &xSize);
            b.FindData(name, type, item, &y, &ySize);
            // The sizes are compared first, so that memcmp doesn't read past the shorter item.
            if (xSize != ySize || memcmp(x, y, size_t(xSize)) != 0)
                return ::testing::AssertionFailure() << name << " holds other bytes";
        }
    }
    return ::testing::AssertionSuccess();
}

// The crayon box and its crayons, or the pencil case and its pencils.
struct CrayonBox
{
    using View = Waxbox;
    using Selected = SelectedCrayon;
    using Item = Crayon;
};
struct PencilCase
{
    using View = Sketchtin;
    using Selected = SelectedColoredPencil;
    using Item = ColoredPencil;
};

template <typename Box>
class BoxMessageTest : public ::testing::Test
{
protected:
    using View = typename Box::View;
    using Selected = typename Box::Selected;
    using Item = typename Box::Item;

    void SetUp() override
    {
        // The views are added before Show starts the window's thread, so no lock is needed yet.
        // The window owns them from then on.
        fWindow = new ReportWindow;
        fView = new View(make_color(255, 0, 0, 255));
        fWindow->AddChild(fView);
        for (int32 i = 0; i < fView->CountChildren(); i++) {
            BView* child = fView->ChildAt(i);
            // Selected must be tried before Item: it derives from Item (Press takes either), so in
            // the other order the selected one would land in fItems and make 49 of them.
            if (auto* selected = dynamic_cast<Selected*>(child))
                fSelected = selected;
            else if (auto* item = dynamic_cast<Item*>(child))
                fItems.push_back(item);
        }
        fWindow->Show();
        Settle();
    }
    void TearDown() override
    {
        // Quit must be called with the window locked. It deletes the window together with its
        // views, so fView, fSelected and fItems are not freed here.
        if (fWindow->Lock())
            fWindow->Quit();
    }

    // ASSERT_TRUE can stand only in a function returning void, hence this wrapper for Give and
    // Press, which return values. A failure is recorded, but the caller goes on.
    void Settle() { ASSERT_TRUE(fWindow->Settle()); }

    // Posts the message to the handler, or to the box itself when that is null, and returns what
    // the window got in response. Settling before Clear keeps late reports of earlier steps out of
    // the result; settling after the post lets the window's thread handle the message first.
    std::vector<BMessage> Give(BMessage message, BHandler* handler = nullptr)
    {
        Settle();
        fWindow->Clear();
        fWindow->PostMessage(&message, handler != nullptr ? handler : fView);
        Settle();
        return fWindow->Reports();
    }

    // The box's current color and the one its selected item shows.
    std::pair<rgb_color, rgb_color> Shown()
    {
        EXPECT_TRUE(fWindow->Lock());
        // Both colors are read under one lock, so that they belong to the same moment.
        std::pair<rgb_color, rgb_color> colors(fView->Color(), fSelected->Color());
        fWindow->Unlock();
        return colors;
    }

    std::vector<BMessage> Press(Item* item)
    {
        Settle();
        fWindow->Clear();
        EXPECT_TRUE(fWindow->Lock());
        // MouseDown is called directly in the test's thread, so the window must be locked around
        // it. The lock has to go before Settle, or the window's thread could not dispatch what the
        // press sent.
        item->MouseDown(BPoint(10, 10));
        fWindow->Unlock();
        Settle();
        return fWindow->Reports();
    }

    ReportWindow* fWindow = nullptr;
    View* fView = nullptr;
    Selected* fSelected = nullptr;
    // In child order, which the tests rely on: fItems[i] is compared with entry i of
    // kStaggeredBoxColors.
    std::vector<Item*> fItems;
};

using Boxes = ::testing::Types<CrayonBox, PencilCase>;
TYPED_TEST_SUITE(BoxMessageTest, Boxes);

TYPED_TEST(BoxMessageTest, AttachedItGivesTheTableColorsAndShowsTheFirstColorOpaque)
{
    ASSERT_EQ(this->fItems.size(), 48u);
    ASSERT_NE(this->fSelected, nullptr);
    ASSERT_TRUE(this->fWindow->Lock());
    for (int32 i = 0; i < 48; i++)
        EXPECT_TRUE(SameColor(this->fItems[size_t(i)]->Color(), kStaggeredBoxColors[i])) << i;
    // Two entries are checked against literal colors as well, so that a change to the table itself
    // shows up.
    EXPECT_TRUE(SameColor(this->fItems[24]->Color(), make_color(255, 128, 0)));
    EXPECT_TRUE(SameColor(this->fItems[46]->Color(), make_color(0, 0, 0)));
    this->fWindow->Unlock();
    EXPECT_TRUE(this->fWindow->Reports().empty()) << "showing the first color reports nothing";

    // The box keeps the alpha it was constructed with, here 4. This window is never shown, so it
    // is still locked by the thread that made it and can Quit without a Lock.
    auto* window = new ReportWindow;
    auto* view = new typename TestFixture::View(make_color(1, 2, 3, 4));
    window->AddChild(view);
    EXPECT_TRUE(SameColor(view->Color(), make_color(1, 2, 3, 4)));
    window->Quit();
}

TYPED_TEST(BoxMessageTest, APressReportsTheItemsColorEachTime)
{
    // The second press finds the color already current and must still report. If a press added its
    // color to a message kept from the last one, the count below would be 2.
    for (int press = 0; press < 2; press++) {
        std::vector<BMessage> reports = this->Press(this->fItems[24]);
        ASSERT_EQ(reports.size(), 1u) << "press " << press;
        const BMessage& report = reports[0];
        EXPECT_EQ(report.what, B_VALUE_CHANGED);
        EXPECT_FALSE(report.WasDropped());
        type_code type;
        int32 count = 0;
        ASSERT_EQ(report.GetInfo(kValueField, &type, &count), B_OK);
        EXPECT_EQ(type, B_RGB_COLOR_TYPE);
        EXPECT_EQ(count, 1) << "one be:value however often it is pressed";
        rgb_color color;
        ASSERT_TRUE(FindColor(&report, kValueField, &color));
        EXPECT_TRUE(SameColor(color, make_color(255, 128, 0, 255))) << Text(color);
        ASSERT_EQ(report.GetInfo(kWhenField, &type, &count), B_OK);
        EXPECT_EQ(count, 1);
        auto [current, selected] = this->Shown();
        EXPECT_TRUE(SameColor(current, make_color(255, 128, 0, 255)));
        EXPECT_TRUE(SameColor(selected, make_color(255, 128, 0, 255)));
    }
    // The selected item sends the current color again.
    std::vector<BMessage> reports = this->Press(this->fItems[20]);
    ASSERT_EQ(reports.size(), 1u);
    // Item 20 was pressed just before, so the color expected here is its blue and not the orange
    // that item 24 left behind.
    reports = this->Press(this->fSelected);
    ASSERT_EQ(reports.size(), 1u);
    rgb_color color;
    ASSERT_TRUE(FindColor(&reports[0], kValueField, &color));
    EXPECT_TRUE(SameColor(color, make_color(0, 0, 255, 255))) << Text(color);
}

TYPED_TEST(BoxMessageTest, WhatItIsGivenGoesToTheWindowAsItCameOrNotAtAll)
{
    rgb_color red = make_color(255, 0, 0, 255);
    BMessage initial = WithColor(B_VALUE_CHANGED, kValueField, make_color(10, 20, 30, 0));
    // These extra fields have no part in the color; they must still reach the window, as
    // SameMessage checks.
    initial.AddString(kTargetNameField, "well");
    initial.AddBool(kInitialValueField, true);
    // The color lies under another name than kValueField, so the box has to find it by its type.
    // The text spells the same color: C8, 64 and 32 are 200, 100 and 50.
    BMessage swatch = Dropped(WithColor(B_PASTE, "RGBColor", make_color(200, 100, 50, 255)));
    swatch.AddData("text/plain", B_MIME_TYPE, "#C86432", 7);
    BMessage twoColors = WithColor(B_VALUE_CHANGED, "second", make_color(1, 2, 3, 255));
    // Added after "second", so (1, 2, 3) is expected to win although this field has the usual
    // name.
    AddColor(&twoColors, kValueField, make_color(4, 5, 6, 255));
    BMessage textOnly = Dropped(BMessage(B_MIME_DATA));
    textOnly.AddData("text/plain", B_MIME_TYPE, "hello", 5);
    BMessage noColor(B_VALUE_CHANGED);
    noColor.AddInt64(kWhenField, 1);
    // A message counts by the color it holds, not by its code: 'abcd' with a color is reported,
    // while B_VALUE_CHANGED without one is ignored.
    struct Case
    {
        const char* what;
        BMessage message;
        bool reported;
        rgb_color current; // the box's color afterwards
    } cases[] = {
        {"the client's first color", initial, true, make_color(10, 20, 30, 0)},
        {"a dropped swatch", swatch, true, make_color(200, 100, 50, 255)},
        {"two colors: the first field", twoColors, true, make_color(1, 2, 3, 255)},
        {"a drop of text alone", textOnly, false, red},
        {"a change without a color", noColor, false, red},
        {"a color too short", WithColor(B_VALUE_CHANGED, kValueField, red, 3), false, red},
        {"dropped with the value name", Dropped(WithColor('abcd', kValueField, red)), true, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start from red each time, so that an ignored message shows as no change.
        ASSERT_TRUE(this->fWindow->Lock());
        this->fView->SetColor(red);
        this->fWindow->Unlock();
        // Give clears the reports first, so nothing that SetColor may have caused is counted.
        std::vector<BMessage> reports = this->Give(c.message);
        if (c.reported) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_TRUE(SameMessage(reports[0], c.message)) << "unchanged";
        } else {
            EXPECT_TRUE(reports.empty());
        }
        auto [current, selected] = this->Shown();
        EXPECT_TRUE(SameColor(current, c.current)) << Text(current);
        // The selected item shows the color opaque while the box keeps the alpha: (10, 20, 30, 0)
        // stays so in current and becomes (10, 20, 30, 255) in selected.
        rgb_color opaque = c.current;
        opaque.alpha = 255;
        EXPECT_TRUE(SameColor(selected, opaque)) << Text(selected);
    }
}

TYPED_TEST(BoxMessageTest, ADropOnAnItemGoesUpToTheBox)
{
    BMessage swatch = Dropped(WithColor(B_PASTE, "RGBColor", make_color(7, 8, 9, 255)));
    for (BHandler* target :
         {static_cast<BHandler*>(this->fItems[3]), static_cast<BHandler*>(this->fSelected)}) {
        std::vector<BMessage> reports = this->Give(swatch, target);
        // Exactly one report: the item the swatch fell on must not send its own besides the box's.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(SameMessage(reports[0], swatch));
        EXPECT_TRUE(SameColor(this->Shown().second, make_color(7, 8, 9, 255)));
        ASSERT_TRUE(this->fWindow->Lock());
        EXPECT_TRUE(SameColor(this->fItems[3]->Color(), kStaggeredBoxColors[3]))
            << "the item keeps its own color";
        // Back to red, so that the second target's drop has to bring (7, 8, 9) itself rather than
        // find it left from the first.
        this->fView->SetColor(make_color(255, 0, 0));
        this->fWindow->Unlock();
    }
}

} // namespace
