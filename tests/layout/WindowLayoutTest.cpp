// A window's layout without a display: the window lays its views out before it draws, and
// with size limits that follow the layout it takes exactly the size the layout asks for.
#include <Button.h>
#include <ControlLook.h>
#include <LayoutBuilder.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <OS.h>
#include <PopUpMenu.h>
#include <View.h>
#include <Window.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using velmoor::test::WaitFor;

namespace {

// These tests need no display: windows draw into memory.
const bool sHeadless = [] {
    unsetenv("DISPLAY");
    return true;
}();

// Runs a function in the window's thread, holding its lock, and waits for the answer.
template <typename Function>
auto InWindow(BWindow* window, Function function)
{
    EXPECT_TRUE(window->Lock());
    auto result = function();
    window->Unlock();
    return result;
}

BView* Fixed(const char* name, float width, float height)
{
    return new BView(BRect(0, 0, width, height), name, B_FOLLOW_ALL, B_WILL_DRAW);
}

struct Sizes
{
    BRect bounds;
    float minWidth, maxWidth, minHeight, maxHeight;
    BSize preferred;
};

Sizes Measure(BWindow* window)
{
    return InWindow(window, [&] {
        Sizes sizes;
        sizes.bounds = window->Bounds();
        window->GetSizeLimits(&sizes.minWidth, &sizes.maxWidth, &sizes.minHeight, &sizes.maxHeight);
        sizes.preferred = window->TopView()->PreferredSize();
        return sizes;
    });
}

TEST(WindowLayout, AutoSizeLimitsGiveThePreferredSizeAndFixIt)
{
    auto* window = new BWindow(BRect(100, 100, 100, 100), "Pick a color", B_TITLED_WINDOW,
                               B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_AUTO_UPDATE_SIZE_LIMITS);
    BView* picker = Fixed("picker", 199, 99);
    BButton* ok = new BButton("ok button", "OK", new BMessage('done'));
    BLayoutBuilder::Group<>(window, B_VERTICAL, B_USE_SMALL_SPACING)
        .SetInsets(B_USE_DEFAULT_SPACING)
        .Add(picker)
        .AddGroup(B_HORIZONTAL)
        .AddGlue()
        .Add(ok)
        .End();
    window->Show();

    const float inset = be_control_look->DefaultItemSpacing();
    ASSERT_TRUE(WaitFor([&] { return Measure(window).bounds.Width() == 199 + 2 * inset; }));
    Sizes sizes = Measure(window);
    EXPECT_EQ(sizes.bounds.Size(), sizes.preferred);
    EXPECT_EQ(sizes.minWidth, sizes.preferred.width);
    EXPECT_EQ(sizes.maxWidth, sizes.preferred.width);
    EXPECT_EQ(sizes.minHeight, sizes.preferred.height);
    EXPECT_EQ(sizes.maxHeight, sizes.preferred.height);
    BRect okFrame = InWindow(window, [&] { return ok->Frame(); });
    EXPECT_EQ(okFrame.right, sizes.bounds.right - inset);
    EXPECT_EQ(okFrame.bottom, sizes.bounds.bottom - inset);

    // A layout that asks for more makes the window follow.
    InWindow(window, [&] {
        picker->SetExplicitMinSize(BSize(299, 99));
        picker->SetExplicitMaxSize(BSize(299, 99));
        return 0;
    });
    ASSERT_TRUE(WaitFor([&] { return Measure(window).bounds.Width() == 299 + 2 * inset; }));
    sizes = Measure(window);
    EXPECT_EQ(sizes.minWidth, 299 + 2 * inset);
    EXPECT_EQ(sizes.maxWidth, 299 + 2 * inset);
    EXPECT_EQ(InWindow(window, [&] { return picker->Frame().Width(); }), 299);

    ASSERT_TRUE(window->Lock());
    window->Quit();
}

TEST(WindowLayout, ResizableWindowLimitsFollowMinimumAndMaximum)
{
    auto* window = new BWindow(BRect(100, 100, 400, 400), "Resizable", B_TITLED_WINDOW,
                               B_AUTO_UPDATE_SIZE_LIMITS);
    BView* fixed = Fixed("fixed", 99, 49);
    BLayoutBuilder::Group<>(window, B_HORIZONTAL, 0).AddGlue().Add(fixed).AddGlue();
    window->Show();
    ASSERT_TRUE(WaitFor([&] { return Measure(window).bounds.Width() == 99; }));
    Sizes sizes = Measure(window);
    EXPECT_EQ(sizes.minWidth, 99);
    EXPECT_GE(sizes.maxWidth, 32767); // as wide as X allows
    // The view is fixed in height, so the window is too.
    EXPECT_EQ(sizes.minHeight, 49);
    EXPECT_EQ(sizes.maxHeight, 49);

    // Made wider, the window keeps the view centred by the glue.
    InWindow(window, [&] {
        window->ResizeTo(199, 49);
        return 0;
    });
    ASSERT_TRUE(
        WaitFor([&] { return InWindow(window, [&] { return fixed->Frame().left; }) == 50; }));
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

TEST(WindowLayout, AddChildGoesIntoTheWindowsLayout)
{
    auto* window = new BWindow(BRect(100, 100, 200, 200), "Picker Demo", B_TITLED_WINDOW,
                               B_NOT_RESIZABLE | B_AUTO_UPDATE_SIZE_LIMITS);
    window->SetLayout(new BGroupLayout(B_HORIZONTAL, 0));
    BView* first = Fixed("first", 39, 39);
    BView* second = Fixed("second", 19, 39);
    window->AddChild(first);
    window->GetLayout()->AddView(second);
    EXPECT_EQ(window->GetLayout()->CountItems(), 2);
    window->Show();
    ASSERT_TRUE(WaitFor([&] { return Measure(window).bounds.Width() == 59; }));
    EXPECT_EQ(InWindow(window, [&] { return second->Frame().left; }), 40);
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

} // namespace

// A window like the demo's: a menu field above a row of fixed-size views. The row's narrow
// maximum must not cut the menu field's label or its marked choice short.
TEST(WindowLayout, MenuFieldKeepsItsWholeChoiceBesideNarrowFixedViews)
{
    auto* window = new BWindow(BRect(200, 200, 300, 300), "Narrow", B_TITLED_WINDOW,
                               B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_AUTO_UPDATE_SIZE_LIMITS);
    auto* menu = new BPopUpMenu("pickerMenu");
    menu->SetRadioMode(true);
    menu->SetLabelFromMarked(true);
    auto* item = new BMenuItem("A rather long choice", new BMessage('spcp'));
    menu->AddItem(item);
    item->SetMarked(true);
    auto* field = new BMenuField("pickerField", "Color picker: ", menu);
    BLayoutBuilder::Group<>(window, B_VERTICAL, 0)
        .Add(field)
        .AddGroup(B_HORIZONTAL)
        .Add(Fixed("a", 40, 40))
        .Add(Fixed("b", 40, 40))
        .End();
    window->Show();
    float preferred = InWindow(window, [&] {
        float value;
        field->GetPreferredSize(&value, nullptr);
        return value;
    });
    ASSERT_TRUE(
        WaitFor([&] { return InWindow(window, [&] { return field->Frame().Width(); }) > 0; }));
    EXPECT_GE(InWindow(window, [&] { return field->Frame().Width(); }), preferred);
    EXPECT_GT(preferred, 2 * 41 + 10.0f);
    ASSERT_TRUE(window->Lock());
    window->Quit();
}
