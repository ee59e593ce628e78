// The slider picker view in a window of this process, without a display: for each kind of
// message it is given, what it reports to its window (where a panel would forward it to the
// client) and what its preview and color control then show.
#include "Tintbar.h"
#include "ColorPickerProtocol.h"
#include "ColorPreview.h"
#include "DraggedColor.h"

#include <AppDefs.h>
#include <ColorControl.h>
#include <Message.h>
#include <TypeConstants.h>
#include <Window.h>

#include "ReportWindow.h"
#include "TestSupport.h"
#include "app/MessagePrivate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

using velmoor::test::SameColor;
using velmoor::test::WaitFor;

namespace {

// Spells a color out for failure messages, alpha included, because some colors here differ from
// what is shown in alpha alone, as (10, 20, 30, 200) does from (10, 20, 30, 255).
std::string Text(rgb_color c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ", " + std::to_string(c.alpha) + ")";
}

// The message is taken by value, so the caller's own copy stays unmarked. The drop point is fixed
// because the drop test compares the report's DropPoint() with it.
BMessage Dropped(BMessage message)
{
    velmoor::MessageAccess::MarkDropped(message, BPoint(120, 130));
    return message;
}

// With the default size the whole rgb_color goes in. A size of 3 leaves the alpha byte out and
// makes a field of the right type that is too short to be a color; such a field is also added as
// not of fixed size.
BMessage WithColor(uint32 what, const char* name, rgb_color color, ssize_t size = 4)
{
    BMessage message(what);
    message.AddData(name, B_RGB_COLOR_TYPE, &color, size, size == 4);
    return message;
}

// A window that keeps every message that reaches it and stops there.
class TintbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preview and the color control are the view's own children, so they are looked up by
        // name once the view is in the window. Settling at the end keeps anything sent while
        // showing out of a test's first step.
        fWindow = new ReportWindow;
        fTintbar = new Tintbar(make_color(255, 0, 0, 255));
        fWindow->AddChild(fTintbar);
        fPreview = dynamic_cast<ColorPreview*>(fWindow->FindView("ColorPreview"));
        fControl = dynamic_cast<BColorControl*>(fWindow->FindView("ColorPicker"));
        fWindow->Show();
        Settle();
    }
    void TearDown() override
    {
        // Quit() needs the window's lock and deletes the window along with its views, so nothing
        // else is deleted here.
        if (fWindow->Lock())
            fWindow->Quit();
    }

    // A failed assertion leaves only this method; the calling test runs on with the failure
    // recorded.
    void Settle() { ASSERT_TRUE(fWindow->Settle()); }

    // Hands one message straight to the view and returns what reached the window because of it.
    // Settling before Clear() lets reports of earlier steps arrive and be thrown away; settling
    // after the post waits until the view has handled the message.
    std::vector<BMessage> Give(BMessage message)
    {
        Settle();
        fWindow->Clear();
        fWindow->PostMessage(&message, fTintbar);
        Settle();
        return fWindow->Reports();
    }

    // The window's own thread changes the preview, so its color is read under the window's lock
    // and returned as a copy.
    rgb_color Shown()
    {
        EXPECT_TRUE(fWindow->Lock());
        rgb_color color = fPreview->Color();
        fWindow->Unlock();
        return color;
    }
    rgb_color ControlColor()
    {
        EXPECT_TRUE(fWindow->Lock());
        rgb_color color = fControl->ValueAsColor();
        fWindow->Unlock();
        return color;
    }

    // The window owns the views from AddChild on, so these pointers are good only until TearDown
    // quits it.
    ReportWindow* fWindow = nullptr;
    Tintbar* fTintbar = nullptr;
    ColorPreview* fPreview = nullptr;
    BColorControl* fControl = nullptr;
};

// A report built from the control: its color, opaque, and the time, nothing else.
::testing::AssertionResult IsControlReport(const BMessage& report, rgb_color expected)
{
    rgb_color color;
    // The drop mark is checked as well, because a relabelled drop has the same code but is not
    // built from the control.
    if (report.what != B_VALUE_CHANGED || report.WasDropped())
        return ::testing::AssertionFailure() << "not a plain B_VALUE_CHANGED";
    if (!FindColor(&report, kValueField, &color))
        return ::testing::AssertionFailure() << "no color";
    if (!SameColor(color, expected))
        return ::testing::AssertionFailure() << Text(color) << " instead of " << Text(expected);
    // Exactly two names, the color and the time. A relabelled message from these tests cannot pass
    // for a control report, since none of them carries the time.
    if (!report.HasData(kWhenField, B_INT64_TYPE) || report.CountNames(B_ANY_TYPE) != 2)
        return ::testing::AssertionFailure() << "fields other than be:value and when";
    return ::testing::AssertionSuccess();
}

TEST_F(TintbarTest, FirstColorShowsWhenAttached)
{
    EXPECT_TRUE(SameColor(Shown(), make_color(255, 0, 0, 255)));
    EXPECT_TRUE(SameColor(ControlColor(), make_color(255, 0, 0, 255)));
    EXPECT_TRUE(fWindow->Reports().empty()) << "showing the first color reports nothing";

    // A view built with another color, in another window.
    auto* window = new ReportWindow;
    auto* tintbar = new Tintbar(make_color(1, 2, 3, 4));
    window->AddChild(tintbar);
    auto* preview = dynamic_cast<ColorPreview*>(window->FindView("ColorPreview"));
    // This window is not shown, so the color can only come from attaching the view. The alpha of 4
    // given to the constructor is shown as 255.
    EXPECT_TRUE(SameColor(preview->Color(), make_color(1, 2, 3, 255)));
    window->Quit();
}

// Laying the color control out again, with nothing changed, must not ask for another pass:
// a window that did would lay out and redraw for ever.
TEST_F(TintbarTest, AnotherLayoutPassChangingNothingAsksForNoMore)
{
    // Any layout still pending is finished first. The lock is then held to the end, so the
    // window's thread cannot run a pass of its own between the forced layout and the checks.
    Settle();
    ASSERT_TRUE(fWindow->Lock());
    fWindow->Layout(true);
    ASSERT_TRUE(fTintbar->IsLayoutValid());
    // Only the control is laid out here. If it invalidated its parents while doing so, the view or
    // the window's top view would no longer be valid below.
    static_cast<BView*>(fControl)->Layout(true);
    EXPECT_TRUE(fTintbar->IsLayoutValid());
    EXPECT_TRUE(fWindow->TopView()->IsLayoutValid());
    fWindow->Unlock();
}

TEST_F(TintbarTest, ControlChangeGivesOneReportOfTheControlsColor)
{
    // The control at red 128, as after the user set it.
    ASSERT_TRUE(fWindow->Lock());
    // Sets the control without going through the view. Whatever this might send is cleared by
    // Give() before it posts, so the one report counted below belongs to kColorControlChanged.
    // That message has no fields, so the red of 128 must be read from the control.
    fControl->SetValue(make_color(128, 0, 0));
    fWindow->Unlock();
    std::vector<BMessage> reports = Give(BMessage(kColorControlChanged));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(IsControlReport(reports[0], make_color(128, 0, 0, 255)));
    EXPECT_TRUE(SameColor(Shown(), make_color(128, 0, 0, 255)));
}

// The cases run in order on one view, and a refused message is expected to leave the color of the
// case before it: (40, 50, 60) stays through four refusals until (70, 80, 90) is taken. Moving a
// case changes what the later ones must show.
TEST_F(TintbarTest, ValueChangesAreReportedThenFollowedByTheControlsView)
{
    // Three fields besides the code, so the echo can be checked for keeping more than the color.
    // The alpha of 200 must survive in the echo, while the control's report that follows says 255.
    BMessage initial = WithColor(B_VALUE_CHANGED, kValueField, make_color(10, 20, 30, 200));
    initial.AddString(kTargetNameField, "well");
    initial.AddBool(kInitialValueField, true);

    struct Case
    {
        const char* what;
        BMessage message;
        bool echoed;     // the message itself is reported, relabelled B_VALUE_CHANGED
        rgb_color shown; // what the preview and the control then show
    } cases[] = {
        {"the client's first color", initial, true, make_color(10, 20, 30, 255)},
        {"a color from the screen",
         WithColor(B_VALUE_CHANGED, kValueField, make_color(5, 6, 7, 255)), true,
         make_color(5, 6, 7, 255)},
        {"a transparent color", WithColor(B_VALUE_CHANGED, kValueField, make_color(40, 50, 60, 0)),
         true, make_color(40, 50, 60, 255)},
        {"no color", BMessage(B_VALUE_CHANGED), false, make_color(40, 50, 60, 255)},
        {"a color of three bytes", WithColor(B_VALUE_CHANGED, kValueField, make_color(9, 9, 9), 3),
         false, make_color(40, 50, 60, 255)},
        {"a color under another name", WithColor(B_VALUE_CHANGED, "RGBColor", make_color(9, 9, 9)),
         false, make_color(40, 50, 60, 255)},
        {"the preview's own message", BMessage(kColorPreviewChanged), false,
         make_color(40, 50, 60, 255)},
        {"the preview's message with a color",
         WithColor(kColorPreviewChanged, kValueField, make_color(70, 80, 90, 255)), true,
         make_color(70, 80, 90, 255)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BMessage> reports = Give(c.message);
        // A message with a usable color gives its echo and then the control's report. One without
        // gives the control's report alone, with the color unchanged.
        ASSERT_EQ(reports.size(), c.echoed ? 2u : 1u);
        if (c.echoed) {
            const BMessage& echo = reports[0];
            EXPECT_EQ(echo.what, B_VALUE_CHANGED);
            EXPECT_EQ(echo.CountNames(B_ANY_TYPE), c.message.CountNames(B_ANY_TYPE))
                << "every field kept, none added";
            rgb_color given, reported;
            ASSERT_TRUE(FindColor(&c.message, kValueField, &given));
            ASSERT_TRUE(FindColor(&echo, kValueField, &reported));
            EXPECT_TRUE(SameColor(given, reported)) << "alpha as given";
            EXPECT_EQ(echo.GetBool(kInitialValueField, false),
                      c.message.GetBool(kInitialValueField, false));
            EXPECT_STREQ(echo.GetString(kTargetNameField, ""),
                         c.message.GetString(kTargetNameField, ""));
        }
        // The control's report comes last in both kinds of case: at index 1 after an echo, at
        // index 0 without one.
        EXPECT_TRUE(IsControlReport(reports.back(), c.shown));
        EXPECT_TRUE(SameColor(Shown(), c.shown)) << Text(Shown());
        EXPECT_TRUE(SameColor(ControlColor(), c.shown)) << Text(ControlColor());
    }
}

TEST_F(TintbarTest, DroppedColorsAreTakenAndReportedAsDropped)
{
    rgb_color first = make_color(200, 100, 50, 255);
    BMessage twoColors(B_PASTE);
    // The text spells the same color as the first field, C8 64 32 being 200, 100, 50. Only the
    // later (1, 1, 1) would show that the wrong field had been taken.
    twoColors.AddString("text/plain", "#C86432");
    twoColors.AddData("be:value", B_RGB_COLOR_TYPE, &first, 4);
    rgb_color second = make_color(1, 1, 1, 255);
    twoColors.AddData("RGBColor", B_RGB_COLOR_TYPE, &second, 4);

    struct Case
    {
        const char* what;
        BMessage dropped;
        rgb_color shown;
    } cases[] = {
        {"a swatch's drag", Dropped(MakeDraggedColorMessage(make_color(255, 128, 0))),
         make_color(255, 128, 0, 255)},
        {"the first of two colors", Dropped(twoColors), first},
        {"a transparent color", Dropped(WithColor('abcd', "c", make_color(3, 4, 5, 0))),
         make_color(3, 4, 5, 255)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BMessage> reports = Give(c.dropped);
        // One report: the dropped message itself, relabelled, still dropped, nothing added.
        ASSERT_EQ(reports.size(), 1u);
        const BMessage& report = reports[0];
        EXPECT_EQ(report.what, B_VALUE_CHANGED);
        EXPECT_TRUE(report.WasDropped());
        EXPECT_EQ(report.DropPoint(), BPoint(120, 130));
        // Unlike a plain value change, a drop is not followed by a control report, and the count
        // shows that no time was added to it either.
        EXPECT_EQ(report.CountNames(B_ANY_TYPE), c.dropped.CountNames(B_ANY_TYPE));
        EXPECT_TRUE(SameColor(Shown(), c.shown)) << Text(Shown());
        EXPECT_TRUE(SameColor(ControlColor(), c.shown)) << Text(ControlColor());
    }
}

TEST_F(TintbarTest, DropsWithoutAColorGoUpOrNowhere)
{
    BMessage text(B_MIME_DATA);
    text.AddData("text/plain", B_MIME_TYPE, "hello", 5);
    // Not a color: it goes up to the window as it came.
    std::vector<BMessage> reports = Give(Dropped(text));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].what, B_MIME_DATA);
    EXPECT_TRUE(reports[0].WasDropped());
    EXPECT_TRUE(SameColor(Shown(), make_color(255, 0, 0, 255)));

    // A color field too short to hold a color: the drop goes nowhere and changes nothing.
    reports = Give(Dropped(WithColor(B_PASTE, "RGBColor", make_color(9, 9, 9), 3)));
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(SameColor(Shown(), make_color(255, 0, 0, 255)));
}

TEST_F(TintbarTest, DropOnThePreviewReachesTheViewThroughThePreview)
{
    // The preview does not take the color itself; its target, the view, does.
    std::vector<BMessage> reports = Give(Dropped(MakeDraggedColorMessage(make_color(0, 128, 255))));
    ASSERT_EQ(reports.size(), 1u);
    Settle();
    // Give() always posts to the view, so its steps are repeated here by hand with the preview as
    // the receiver. Without the clearing, the first drop's report would be counted again.
    fWindow->Clear();
    BMessage drop = Dropped(MakeDraggedColorMessage(make_color(12, 34, 56)));
    fWindow->PostMessage(&drop, fPreview);
    Settle();
    reports = fWindow->Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].what, B_VALUE_CHANGED);
    EXPECT_TRUE(reports[0].WasDropped());
    const void* data;
    ssize_t size;
    ASSERT_EQ(reports[0].FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size), B_OK);
    // The bytes are red, green, blue and alpha: 0c is 12, 22 is 34, 38 is 56, and ff is the opaque
    // alpha.
    EXPECT_EQ(memcmp(data, "\x0c\x22\x38\xff", 4), 0);
    EXPECT_TRUE(SameColor(Shown(), make_color(12, 34, 56, 255)));
}

} // namespace
