// The controls on a real X server, worked with real clicks and keys (XTest), and looked at
// through their pixels.
#include <Box.h>
#include <Button.h>
#include <ColorControl.h>
#include <ControlLook.h>
#include <LayoutBuilder.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include "DisplayFixture.h"
#include "Gallery.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

using namespace velmoor::test;
using velmoor::test::SameRgb;

namespace {

const rgb_color kPanel = {216, 216, 216, 255};

// Runs function with the window locked.
template <typename Function>
auto Locked(BWindow* window, Function function)
{
    EXPECT_TRUE(window->Lock());
    auto result = function();
    window->Unlock();
    return result;
}

BPoint Center(BWindow* window, BView* view)
{
    return Locked(window, [&] {
        BRect bounds = view->Bounds();
        return view->ConvertToScreen(BPoint(std::floor((bounds.left + bounds.right) / 2),
                                            std::floor((bounds.top + bounds.bottom) / 2)));
    });
}

BRect ScreenFrame(BWindow* window, BView* view)
{
    return Locked(window, [&] { return view->ConvertToScreen(view->Bounds()); });
}

// Shows the window and waits until its picture is on the screen.
void ShowAndWait(BWindow* window, BView* probe)
{
    window->Show();
    ASSERT_TRUE(WaitFor([&] {
        BRect frame = Locked(window, [&] { return window->Frame(); });
        if (frame.Width() < 10)
            return false;
        Pixels corner =
            Capture(BRect(frame.left + 1, frame.top + 1, frame.left + 1, frame.top + 1));
        return !corner.colors.empty() && SameRgb(corner.colors[0], kPanel);
    }));
    // And until the probe view drew (it is not panel-colored in its middle).
    ASSERT_TRUE(WaitFor([&] {
        BPoint center = Center(window, probe);
        Pixels pixel = Capture(BRect(center, center));
        return !pixel.colors.empty() && !SameRgb(pixel.colors[0], rgb_color{0, 0, 0, 255});
    }));
}

// A window that counts the keys it is given.
class KeyCountingWindow : public BWindow
{
public:
    explicit KeyCountingWindow(const char* title)
        : BWindow(BRect(100, 100, 200, 200), title, B_TITLED_WINDOW,
                  B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_AUTO_UPDATE_SIZE_LIMITS)
    {
    }
    void DispatchMessage(BMessage* message, BHandler* handler) override
    {
        if (message->what == B_KEY_DOWN)
            keys++;
        BWindow::DispatchMessage(message, handler);
    }
    std::atomic<int> keys{0};
};

BWindow* NewWindow(const char* title)
{
    return new KeyCountingWindow(title);
}

// The first keys after a window appears can go astray while the server and the window settle
// who has the keyboard: press a key that does nothing here until one arrives.
void WaitForKeys(BWindow* window)
{
    auto* counting = dynamic_cast<KeyCountingWindow*>(window);
    ASSERT_NE(counting, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        int before = counting->keys;
        PressKey("Right");
        return WaitFor([&] { return counting->keys > before; }, 200000);
    }));
}

// Closes the window when the test ends, also when it ends early.
class Closer
{
public:
    explicit Closer(BWindow* window) : fWindow(window) {}
    ~Closer()
    {
        if (fWindow->Lock())
            fWindow->Quit();
    }

private:
    BWindow* fWindow;
};

class ControlsDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HaveDisplay()) << "the private X server (Xvfb) did not start";
        target = new RecordingLooper("target");
        target->Run();
    }
    void TearDown() override
    {
        if (target != nullptr) {
            target->Lock();
            target->Quit();
        }
    }
    size_t CountOf(uint32 what)
    {
        size_t count = 0;
        for (const BMessage& message : target->Messages())
            count += message.what == what ? 1 : 0;
        return count;
    }
    bool WaitForCount(uint32 what, size_t count)
    {
        return WaitFor([&] { return CountOf(what) >= count; });
    }
    RecordingLooper* target = nullptr;
};

TEST_F(ControlsDisplay, ButtonInvokesOncePerClickAndOnReturnWhenDefault)
{
    BWindow* window = NewWindow("Buttons");
    Closer closer(window);
    BButton* plain = new BButton("plain", "Plain", new BMessage('plan'));
    BButton* ok = new BButton("ok button", "OK", new BMessage('done'));
    BLayoutBuilder::Group<>(window, B_HORIZONTAL)
        .SetInsets(B_USE_DEFAULT_SPACING)
        .Add(plain)
        .Add(ok);
    plain->SetTarget(target);
    ok->SetTarget(target);
    window->SetDefaultButton(ok);
    ShowAndWait(window, ok);
    WaitForKeys(window);

    // The default button is drawn in the accent color.
    BPoint okCenter = Center(window, ok);
    Pixels face = Capture(BRect(okCenter.x - 20, okCenter.y - 2, okCenter.x - 20, okCenter.y - 2));
    rgb_color accent = ui_color(B_CONTROL_HIGHLIGHT_COLOR);
    EXPECT_LT(std::abs(face.colors[0].blue - accent.blue), 40);
    EXPECT_GT(face.colors[0].blue, face.colors[0].red + 60);

    BPoint center = Center(window, plain);
    Click(center);
    ASSERT_TRUE(WaitForCount('plan', 1));
    Click(center);
    ASSERT_TRUE(WaitForCount('plan', 2));

    // Pressed, moved away and released outside: no invocation. The next click on the other
    // button shows that the cancelled one sent nothing in between.
    MovePointer(center);
    PressButton();
    MovePointer(center + BPoint(0, 200));
    ReleaseButton();
    Click(okCenter);
    ASSERT_TRUE(WaitForCount('done', 1));
    EXPECT_EQ(CountOf('plan'), 2u);

    // Return presses the default button, once per key.
    PressKey("Return");
    ASSERT_TRUE(WaitForCount('done', 2));
    PressKey("Return");
    ASSERT_TRUE(WaitForCount('done', 3));
    EXPECT_EQ(CountOf('plan'), 2u);

    // Tab brings the focus to the first button; Space presses it, and so does Return while
    // the focus is on a button other than the default one.
    PressKey("Tab");
    ASSERT_TRUE(WaitFor([&] { return Locked(window, [&] { return plain->IsFocus(); }); }));
    PressKey("space");
    ASSERT_TRUE(WaitForCount('plan', 3));
    PressKey("Return");
    ASSERT_TRUE(WaitForCount('plan', 4));
    EXPECT_EQ(CountOf('done'), 3u);

    // The invocation carries the control's fields.
    BMessage last = target->Messages().back();
    EXPECT_TRUE(last.HasData("when", B_INT64_TYPE));
    EXPECT_TRUE(last.HasData("source", B_POINTER_TYPE));
}

TEST_F(ControlsDisplay, TextControlTakesHexDigitsUpToItsLimit)
{
    BWindow* window = NewWindow("Hex");
    Closer closer(window);
    BTextControl* hex = new BTextControl(nullptr, "#", nullptr, new BMessage('entr'), 0x22000000);
    BTextControl* other = new BTextControl("other", "Other:", "", nullptr);
    BLayoutBuilder::Group<>(window, B_VERTICAL)
        .SetInsets(B_USE_DEFAULT_SPACING)
        .Add(hex)
        .Add(other);
    Locked(window, [&] {
        hex->SetDivider(12);
        hex->SetTarget(target);
        hex->SetModificationMessage(new BMessage('modi'));
        hex->TextView()->SetMaxBytes(6);
        for (uint32 c = 32; c <= 254; c++) {
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
                hex->TextView()->DisallowChar(c);
        }
        return 0;
    });
    ShowAndWait(window, hex);
    WaitForKeys(window);

    Click(Center(window, hex->TextView()));
    ASSERT_TRUE(
        WaitFor([&] { return Locked(window, [&] { return hex->TextView()->IsFocus(); }); }));
    // Refused characters are dropped, and nothing goes in beyond six bytes.
    Type("1g# 2aF3x4567");
    ASSERT_TRUE(WaitFor([&] {
        return Locked(window, [&] { return std::string(hex->Text()); }) == "12aF34";
    })) << "the field holds \""
        << Locked(window, [&] { return std::string(hex->Text()); }) << "\"";
    EXPECT_TRUE(WaitForCount('modi', 1));

    // Backspace, and a new digit at the end.
    PressKey("BackSpace");
    Type("9");
    ASSERT_TRUE(WaitFor(
        [&] { return Locked(window, [&] { return std::string(hex->Text()); }) == "12aF39"; }));

    // Return sends the control's message.
    PressKey("Return");
    ASSERT_TRUE(WaitForCount('entr', 1));

    // Copy goes to the desktop's clipboard, where another program finds it, and pastes.
    PressKey("a", KeyModifier::kControl);
    PressKey("c", KeyModifier::kControl);
    std::string clipboard;
    ASSERT_TRUE(WaitFor([&] { return ReadClipboard(&clipboard) && clipboard == "12aF39"; }))
        << "clipboard holds \"" << clipboard << "\"";
    Click(Center(window, other->TextView()));
    ASSERT_TRUE(
        WaitFor([&] { return Locked(window, [&] { return other->TextView()->IsFocus(); }); }));
    PressKey("v", KeyModifier::kControl);
    ASSERT_TRUE(WaitFor(
        [&] { return Locked(window, [&] { return std::string(other->Text()); }) == "12aF39"; }));

    // Selecting with Shift and the arrows, then typing over the selection.
    PressKey("End");
    PressKey("Left", KeyModifier::kShift);
    PressKey("Left", KeyModifier::kShift);
    Type("zz");
    ASSERT_TRUE(WaitFor(
        [&] { return Locked(window, [&] { return std::string(other->Text()); }) == "12aFzz"; }));
}

// An accented letter written as a letter and a combining accent is one step for the caret and
// for Shift and the arrows; text in other scripts is shown shaped in the field.
TEST_F(ControlsDisplay, TextFieldStepsOverALetterWithItsCombiningAccent)
{
    BWindow* window = NewWindow("Accents");
    Closer closer(window);
    BTextControl* accented = new BTextControl("accented", "Word:", "ae\xCC\x81z", nullptr);
    BTextControl* mixed =
        new BTextControl("mixed", "Name:", "Red \xD9\x84\xD9\x88\xD9\x86 255", nullptr);
    BLayoutBuilder::Group<>(window, B_VERTICAL)
        .SetInsets(B_USE_DEFAULT_SPACING)
        .Add(accented)
        .Add(mixed);
    ShowAndWait(window, accented);
    WaitForKeys(window);

    Click(Center(window, accented->TextView()));
    ASSERT_TRUE(
        WaitFor([&] { return Locked(window, [&] { return accented->TextView()->IsFocus(); }); }));
    PressKey("End");
    PressKey("Left", KeyModifier::kShift);
    PressKey("Left", KeyModifier::kShift);
    Type("x");
    ASSERT_TRUE(WaitFor([&] {
        return Locked(window, [&] { return std::string(accented->Text()); }) == "ax";
    })) << "the field holds \""
        << Locked(window, [&] { return std::string(accented->Text()); }) << "\"";

    BRect frame = Locked(window, [&] { return window->Frame(); });
    Pixels shot = Capture(frame);
    ASSERT_GT(shot.width, 0);
    std::string path = std::string(VELMOOR_GALLERY_PNG);
    path = path.substr(0, path.rfind('/') + 1) + "text-fields.png";
    EXPECT_TRUE(WritePng(shot, path)) << path;
}

TEST_F(ControlsDisplay, ColorControlSendsOnClickAndDragAndFollows)
{
    BWindow* window = NewWindow("Color");
    Closer closer(window);
    BColorControl* color =
        new BColorControl(B_ORIGIN, B_CELLS_32x8, 8, "ColorPicker", new BMessage('clch'));
    BLayoutBuilder::Group<>(window, B_HORIZONTAL).SetInsets(B_USE_DEFAULT_SPACING).Add(color);
    Locked(window, [&] {
        color->SetTarget(target);
        color->SetValue(rgb_color{0, 0, 0, 255});
        return 0;
    });
    ShowAndWait(window, color);
    WaitForKeys(window);

    // The ramps are 256 pixels wide inside a one-pixel frame; the red ramp is the second of
    // four 16-pixel ramps.
    BRect frame = ScreenFrame(window, color);
    float rampsTop = frame.top + std::floor((frame.Height() + 1 - 66) / 2) + 1;
    float left = frame.left + 1;
    float redY = rampsTop + 16 + 8;
    float greenY = rampsTop + 32 + 8;

    Click(BPoint(left + 128, redY));
    ASSERT_TRUE(WaitForCount('clch', 1));
    BMessage clicked = target->Messages().back();
    int32 packed = clicked.GetInt32("be:value", 0);
    EXPECT_NEAR(static_cast<int>((static_cast<uint32>(packed) >> 24) & 0xff), 128, 1);
    EXPECT_EQ((static_cast<uint32>(packed) >> 16) & 0xff, 0u);
    // One click is one change and one message, however the press and release fall: a second
    // click elsewhere tells when the first has been handled in full.
    Click(BPoint(left + 64, redY));
    ASSERT_TRUE(WaitFor([&] {
        return ((static_cast<uint32>(target->Messages().back().GetInt32("be:value", 0)) >> 24) &
                0xff) == 64;
    }));
    Click(BPoint(left + 128, redY));
    ASSERT_TRUE(WaitFor([&] {
        return ((static_cast<uint32>(target->Messages().back().GetInt32("be:value", 0)) >> 24) &
                0xff) == 128;
    }));
    EXPECT_EQ(CountOf('clch'), 3u);

    // A drag along the green ramp sends as it goes, and the value follows the pointer while
    // the button is still down.
    size_t before = CountOf('clch');
    MovePointer(BPoint(left + 10, greenY));
    PressButton();
    ASSERT_TRUE(
        WaitFor([&] { return Locked(window, [&] { return color->ValueAsColor().green; }) == 10; }));
    int steps = 0;
    for (float x = 20; x <= 200; x += 30) {
        MovePointer(BPoint(left + x, greenY));
        ASSERT_TRUE(WaitFor([&] {
            rgb_color now = Locked(window, [&] { return color->ValueAsColor(); });
            return std::abs(now.green - x) <= 1;
        })) << "at "
            << x;
        steps++;
    }
    ReleaseButton();
    EXPECT_TRUE(WaitForCount('clch', before + steps));
    rgb_color final = Locked(window, [&] { return color->ValueAsColor(); });
    EXPECT_NEAR(final.red, 128, 1);
    ASSERT_TRUE(WaitFor([&] {
        BMessage last = target->Messages().back();
        return ((static_cast<uint32>(last.GetInt32("be:value", 0)) >> 16) & 0xff) == final.green;
    }));

    // Dragged past the end, the value stays at the end.
    MovePointer(BPoint(left + 100, greenY));
    PressButton();
    MovePointer(BPoint(left + 400, greenY));
    ReleaseButton();
    ASSERT_TRUE(WaitFor(
        [&] { return Locked(window, [&] { return color->ValueAsColor().green; }) == 255; }));

    // The marker stands on the red ramp at the red value: a light line between dark ones.
    Pixels ramp = Capture(BRect(left, redY, left + 255, redY));
    int32 marker = -1;
    for (int32 x = 1; x < 255; x++) {
        rgb_color c = ramp.At(x, 0);
        if (c.red == 255 && c.green == 255 && c.blue == 255 && ramp.At(x - 1, 0).red < 60)
            marker = x;
    }
    EXPECT_NEAR(marker, 128, 1);

    // Typing a component changes the color and sends the message.
    BTextControl* blue =
        dynamic_cast<BTextControl*>(Locked(window, [&] { return color->FindView("_blue"); }));
    ASSERT_NE(blue, nullptr);
    before = CountOf('clch');
    Click(Center(window, blue->TextView()));
    ASSERT_TRUE(
        WaitFor([&] { return Locked(window, [&] { return blue->TextView()->IsFocus(); }); }));
    PressKey("a", KeyModifier::kControl);
    ASSERT_TRUE(WaitFor([&] {
        return Locked(window, [&] {
            int32 start, end;
            blue->TextView()->GetSelection(&start, &end);
            return start == 0 && end == blue->TextView()->TextLength();
        });
    }));
    Type("77");
    ASSERT_TRUE(
        WaitFor([&] { return Locked(window, [&] { return color->ValueAsColor().blue; }) == 77; }));
    // The messages reach the target in its own thread, a little later.
    EXPECT_TRUE(WaitForCount('clch', before + 1));
}

TEST_F(ControlsDisplay, MenuFieldOpensChoosesAndCloses)
{
    BWindow* window = NewWindow("Menu");
    Closer closer(window);
    BPopUpMenu* menu = new BPopUpMenu("pickerMenu", true, true, B_ITEMS_IN_COLUMN);
    const char* labels[] = {"Default", "Apiary", "Waxbox", "Tintbar"};
    for (const char* label : labels) {
        BMessage* message = new BMessage('spcp');
        message->AddString("signature", label);
        menu->AddItem(new BMenuItem(label, message));
    }
    menu->ItemAt(0)->SetMarked(true);
    BMenuField* field = new BMenuField("pickerField", "Color picker: ", menu);
    BLayoutBuilder::Group<>(window, B_VERTICAL).SetInsets(B_USE_DEFAULT_SPACING).Add(field);
    Locked(window, [&] { return menu->SetTargetForItems(BMessenger(target)); });
    ShowAndWait(window, field);
    WaitForKeys(window);

    auto isOpen = [&] { return Locked(window, [&] { return field->IsMenuOpen(); }); };
    // Open, and ready for keys and clicks: the menu holds the keyboard and the pointer.
    auto isReady = [&] { return isOpen() && InputIsGrabbed(); };
    auto marked = [&] {
        return Locked(window, [&] { return std::string(menu->FindMarked()->Label()); });
    };
    BRect button = ScreenFrame(window, field);
    BPoint fieldPoint(button.right - 20, std::floor((button.top + button.bottom) / 2));

    // A click opens the menu in a window of its own under the field.
    Click(fieldPoint);
    ASSERT_TRUE(WaitFor(isReady));
    BRect itemFrame = Locked(window, [&] { return menu->ItemAt(2)->Frame(); });
    BPoint waxbox(button.right - 30,
                  button.bottom + 1 + std::floor((itemFrame.top + itemFrame.bottom) / 2));
    // The menu shows below the field: its background is there.
    ASSERT_TRUE(WaitFor([&] {
        Pixels below = Capture(BRect(waxbox.x, button.bottom + 3, waxbox.x, button.bottom + 3));
        return !below.colors.empty() && !SameRgb(below.colors[0], kPanel);
    }));

    // Choosing an item sends its message, marks it and shows its label.
    Click(waxbox);
    ASSERT_TRUE(WaitForCount('spcp', 1));
    EXPECT_STREQ(target->Messages().back().GetString("signature"), "Waxbox");
    EXPECT_EQ(target->Messages().back().GetInt32("index", -1), 2);
    ASSERT_TRUE(WaitFor([&] { return !isOpen() && !InputIsGrabbed(); }));
    EXPECT_EQ(marked(), "Waxbox");

    // Escape closes it without a choice.
    Click(fieldPoint);
    ASSERT_TRUE(WaitFor(isReady));
    PressKey("Escape");
    ASSERT_TRUE(WaitFor([&] { return !isOpen() && !InputIsGrabbed(); }));
    EXPECT_EQ(marked(), "Waxbox");

    // The keyboard moves through the items; Return chooses.
    Click(fieldPoint);
    ASSERT_TRUE(WaitFor(isReady));
    PressKey("Down");
    PressKey("Return");
    ASSERT_TRUE(WaitForCount('spcp', 2));
    EXPECT_STREQ(target->Messages().back().GetString("signature"), "Tintbar");
    ASSERT_TRUE(WaitFor([&] { return !isOpen() && !InputIsGrabbed(); }));
    EXPECT_EQ(marked(), "Tintbar");

    // A click outside closes it too.
    Click(fieldPoint);
    ASSERT_TRUE(WaitFor(isReady));
    Click(BPoint(button.right + 300, button.top));
    ASSERT_TRUE(WaitFor([&] { return !isOpen() && !InputIsGrabbed(); }));
    EXPECT_EQ(CountOf('spcp'), 2u);
}

// A field that notes, as it hears of a choice, whether the menu still sits in its pop-up
// window: it marks the chosen item then, so the menu must be out of the window whose thread
// draws it (a choice handled while the pop-up still drew the menu corrupted the heap).
class ChoiceWatchingField : public BMenuField
{
public:
    using BMenuField::BMenuField;

    void MessageReceived(BMessage* message) override
    {
        if (message->what == kMenuChosen) {
            fChoices++;
            if (Menu()->Window() != nullptr)
                fChoicesWhileShown++;
        }
        BMenuField::MessageReceived(message);
    }

    static constexpr uint32 kMenuChosen = '_MCH';
    std::atomic<int> fChoices{0};
    std::atomic<int> fChoicesWhileShown{0};
};

TEST_F(ControlsDisplay, AChoiceReachesTheFieldOnlyOnceTheMenuIsOutOfItsWindow)
{
    BWindow* window = NewWindow("Menu");
    Closer closer(window);
    BPopUpMenu* menu = new BPopUpMenu("pickerMenu", true, true, B_ITEMS_IN_COLUMN);
    for (const char* label : {"Default", "Apiary", "Waxbox"})
        menu->AddItem(new BMenuItem(label, new BMessage('spcp')));
    menu->ItemAt(0)->SetMarked(true);
    auto* field = new ChoiceWatchingField("pickerField", "Color picker: ", menu);
    BLayoutBuilder::Group<>(window, B_VERTICAL).SetInsets(B_USE_DEFAULT_SPACING).Add(field);
    Locked(window, [&] { return menu->SetTargetForItems(BMessenger(target)); });
    ShowAndWait(window, field);
    WaitForKeys(window);

    auto isOpen = [&] { return Locked(window, [&] { return field->IsMenuOpen(); }); };
    BRect button = ScreenFrame(window, field);
    BPoint fieldPoint(button.right - 20, std::floor((button.top + button.bottom) / 2));
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; round++) {
        SCOPED_TRACE(round);
        Click(fieldPoint);
        ASSERT_TRUE(WaitFor([&] { return isOpen() && InputIsGrabbed(); }));
        PressKey("Down");
        PressKey("Return");
        ASSERT_TRUE(WaitForCount('spcp', static_cast<size_t>(round + 1)));
        ASSERT_TRUE(WaitFor([&] { return !isOpen() && !InputIsGrabbed(); }));
    }
    EXPECT_EQ(field->fChoices.load(), kRounds);
    EXPECT_EQ(field->fChoicesWhileShown.load(), 0);
}

TEST_F(ControlsDisplay, ClosingTheWindowClosesItsOpenMenu)
{
    BWindow* window = NewWindow("Menu closing");
    BPopUpMenu* menu = new BPopUpMenu("menu");
    menu->AddItem(new BMenuItem("One", new BMessage('one ')));
    menu->AddItem(new BMenuItem("Two", new BMessage('two ')));
    menu->ItemAt(0)->SetMarked(true);
    BMenuField* field = new BMenuField("field", "Choice:", menu);
    BLayoutBuilder::Group<>(window, B_VERTICAL).SetInsets(B_USE_DEFAULT_SPACING).Add(field);
    ShowAndWait(window, field);
    BRect button = ScreenFrame(window, field);
    Click(BPoint(button.right - 20, std::floor((button.top + button.bottom) / 2)));
    ASSERT_TRUE(WaitFor(
        [&] { return Locked(window, [&] { return field->IsMenuOpen(); }) && InputIsGrabbed(); }));
    // The window goes with its field and menu; the menu's window lets the input go.
    ASSERT_TRUE(window->Lock());
    window->Quit();
    EXPECT_TRUE(WaitFor([&] { return !InputIsGrabbed(); }));
}

TEST_F(ControlsDisplay, BoxSeparatorDrawsOneLine)
{
    BWindow* window = NewWindow("Separator");
    Closer closer(window);
    BView* above = new BView(BRect(0, 0, 199, 29), "above", B_FOLLOW_NONE, B_WILL_DRAW);
    BView* below = new BView(BRect(0, 0, 199, 29), "below", B_FOLLOW_NONE, B_WILL_DRAW);
    BBox* separator = new BBox(BRect(0, 0, 0, 0), "", B_FOLLOW_ALL, B_FRAME_EVENTS, B_FANCY_BORDER);
    separator->SetExplicitMaxSize(BSize(B_SIZE_UNLIMITED, 1));
    BLayoutBuilder::Group<>(window, B_VERTICAL, B_USE_SMALL_SPACING)
        .SetInsets(B_USE_DEFAULT_SPACING)
        .Add(above)
        .Add(separator)
        .Add(below);
    ShowAndWait(window, above);

    BRect line = ScreenFrame(window, separator);
    EXPECT_EQ(line.Height(), 0);
    EXPECT_EQ(line.Width(), 199);
    // From the bottom of the view above to the top of the view below, only the separator's
    // row differs from the panel, all along it.
    Pixels around = Capture(BRect(line.left, line.top - 4, line.right, line.top + 4));
    for (int32 y = 0; y < around.height; y++) {
        int32 differing = 0;
        for (int32 x = 0; x < around.width; x++)
            differing += SameRgb(around.At(x, y), kPanel) ? 0 : 1;
        if (y == 4)
            EXPECT_EQ(differing, around.width) << "the line covers the whole width";
        else
            EXPECT_EQ(differing, 0) << "row " << y - 4 << " from the line";
    }
}

TEST_F(ControlsDisplay, WindowWithAutoSizeLimitsHasFixedSizeHints)
{
    BWindow* window = NewWindow("Fixed size");
    Closer closer(window);
    BView* content = new BView(BRect(0, 0, 149, 79), "content", B_FOLLOW_NONE, B_WILL_DRAW);
    BLayoutBuilder::Group<>(window, B_VERTICAL).SetInsets(B_USE_DEFAULT_SPACING).Add(content);
    ShowAndWait(window, content);
    float inset = be_control_look->DefaultItemSpacing();
    int32 width = static_cast<int32>(150 + 2 * inset);
    int32 height = static_cast<int32>(80 + 2 * inset);
    BRect frame = Locked(window, [&] { return window->Frame(); });
    EXPECT_EQ(frame.IntegerWidth() + 1, width);
    EXPECT_EQ(frame.IntegerHeight() + 1, height);
    SizeHints hints;
    ASSERT_TRUE(WaitFor([&] {
        hints = WindowSizeHints("Fixed size");
        return hints.found && hints.minWidth == width;
    }));
    EXPECT_EQ(hints.maxWidth, width);
    EXPECT_EQ(hints.minHeight, height);
    EXPECT_EQ(hints.maxHeight, height);
}

TEST_F(ControlsDisplay, GalleryScreenshot)
{
    BWindow* window = CreateGalleryWindow();
    Closer closer(window);
    BButton* ok = dynamic_cast<BButton*>(window->FindView("ok button"));
    ASSERT_NE(ok, nullptr);
    ShowAndWait(window, ok);
    BRect frame = Locked(window, [&] { return window->Frame(); });
    Pixels shot = Capture(frame);
    ASSERT_GT(shot.width, 0);
    std::string path = std::string(VELMOOR_GALLERY_PNG);
    EXPECT_TRUE(WritePng(shot, path)) << path;
    // Every part drew: the default button's accent and the white fields are there.
    BPoint okCenter = Center(window, ok);
    Pixels face = Capture(BRect(okCenter.x - 15, okCenter.y, okCenter.x - 15, okCenter.y));
    EXPECT_GT(face.colors[0].blue, face.colors[0].red + 60);
    BView* name = window->FindView("name");
    ASSERT_NE(name, nullptr);
    BTextControl* field = dynamic_cast<BTextControl*>(name);
    BRect fieldFrame = ScreenFrame(window, field->TextView());
    Pixels inside = Capture(
        BRect(fieldFrame.right - 3, fieldFrame.top + 2, fieldFrame.right - 3, fieldFrame.top + 2));
    EXPECT_TRUE(SameRgb(inside.colors[0], rgb_color{255, 255, 255, 255}));
}

} // namespace
