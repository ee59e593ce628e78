// The control model without a display: what Invoke sends, archiving, values, menus' marks,
// and the text view's editing rules.
#include <Box.h>
#include <Button.h>
#include <ColorControl.h>
#include <Control.h>
#include <Errors.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <TextControl.h>
#include <TextView.h>

#include "../support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using velmoor::test::RecordingLooper;

namespace {

// Gives every test a fresh looper running in its own thread. Messages arrive asynchronously, so a
// test has to wait for a count before it looks at what was recorded.
struct Recorder : testing::Test
{
    void SetUp() override
    {
        looper = new RecordingLooper;
        looper->Run();
    }
    void TearDown() override
    {
        // Quit must be called with the looper locked, and it deletes the looper. That is why the
        // fixture holds a plain pointer and has no delete.
        looper->Lock();
        looper->Quit();
    }
    // Waits for the first message and returns the latest one recorded. If none arrives, the
    // expectation fails but the test goes on with an empty message, so the caller's own checks
    // fail too instead of reading from an empty vector.
    BMessage Only()
    {
        EXPECT_TRUE(looper->WaitForCount(1));
        std::vector<BMessage> messages = looper->Messages();
        return messages.empty() ? BMessage() : messages.back();
    }
    RecordingLooper* looper = nullptr;
};

using ControlInvoke = Recorder;

TEST_F(ControlInvoke, AddsWhenSourceAndValue)
{
    BControl control(BRect(0, 0, 9, 9), "control", "Label", new BMessage('ctrl'), B_FOLLOW_NONE, 0);
    control.SetTarget(looper);
    control.SetValue(7);
    ASSERT_EQ(control.Invoke(), B_OK);
    BMessage sent = Only();
    EXPECT_EQ(sent.what, uint32('ctrl'));
    // The fallback of -1 differs from the value set, so a missing field can't pass for a match.
    EXPECT_EQ(sent.GetInt32("be:value", -1), 7);
    EXPECT_TRUE(sent.HasData("when", B_INT64_TYPE));
    void* source = nullptr;
    EXPECT_EQ(sent.FindPointer("source", &source), B_OK);
    EXPECT_EQ(source, &control);
    // The model message is not changed by the invocation.
    EXPECT_FALSE(control.Message()->HasData("when"));
}

// Sends one message per combination of preset fields through the same control. The looper keeps
// earlier messages, so the awaited count grows across the cases: 1 to 4 in the loop, then 5 for
// the stale message.
TEST_F(ControlInvoke, KeepsFieldsTheMessageAlreadyHas)
{
    struct Case
    {
        const char* name;
        bool colorValue; // "be:value" of type 'RGBC' set by the caller
        bool when;       // "when" set by the caller
    };
    const Case cases[] = {{"plain", false, false},
                          {"color value", true, false},
                          {"own time", false, true},
                          {"both", true, true}};
    BControl control(BRect(0, 0, 9, 9), "control", nullptr, nullptr, B_FOLLOW_NONE, 0);
    control.SetTarget(looper);
    control.SetValue(3);
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BMessage given('gvn ');
        const uint8 color[4] = {255, 128, 0, 255};
        if (c.colorValue)
            given.AddData("be:value", 'RGBC', color, 4);
        if (c.when)
            given.AddInt64("when", 42);
        ASSERT_EQ(control.Invoke(&given), B_OK);
        ASSERT_TRUE(looper->WaitForCount(++count));
        BMessage sent = looper->Messages().back();
        type_code type = 0;
        int32 items = 0;
        ASSERT_EQ(sent.GetInfo("be:value", &type, &items), B_OK);
        // One item means the control did not append its int32 next to the caller's color under the
        // same name.
        EXPECT_EQ(items, 1);
        if (c.colorValue) {
            EXPECT_EQ(type, type_code('RGBC'));
        } else {
            EXPECT_EQ(type, B_INT32_TYPE);
            EXPECT_EQ(sent.GetInt32("be:value", -1), 3);
        }
        ASSERT_EQ(sent.GetInfo("when", &type, &items), B_OK);
        EXPECT_EQ(items, 1);
        // Without a preset time the value depends on the clock, so just its presence and count are
        // checked.
        if (c.when) {
            EXPECT_EQ(sent.GetInt64("when", 0), 42);
        }
    }
    // An int32 "be:value" of the caller's gives way to the control's value.
    BMessage stale('stal');
    // The type decides here: the color above survived, while this int32 99 is replaced by the
    // control's 3.
    stale.AddInt32("be:value", 99);
    ASSERT_EQ(control.Invoke(&stale), B_OK);
    ASSERT_TRUE(looper->WaitForCount(++count));
    EXPECT_EQ(looper->Messages().back().GetInt32("be:value", -1), 3);
}

TEST_F(ControlInvoke, FailsWithoutMessage)
{
    BControl control(BRect(0, 0, 9, 9), "control", nullptr, nullptr, B_FOLLOW_NONE, 0);
    control.SetTarget(looper);
    // There is neither a model message nor an argument, so Invoke has nothing to send even though
    // the target is valid.
    EXPECT_EQ(control.Invoke(), B_BAD_VALUE);
}

TEST(ControlArchive, KeepsLabelValueStateAndMessage)
{
    BControl control(BRect(0, 0, 19, 9), "control", "Label", new BMessage('ctrl'), B_FOLLOW_NONE,
                     B_WILL_DRAW);
    control.SetValue(5);
    control.SetEnabled(false);
    // An added field shows that the archive holds the whole message and not just its what code.
    control.Message()->AddString("extra", "kept");
    BMessage archive;
    ASSERT_EQ(control.Archive(&archive), B_OK);
    EXPECT_TRUE(validate_instantiation(&archive, "BControl"));

    // The caller owns the instantiated object. The unique_ptr frees it, and copy below is just a
    // typed view of the same object.
    std::unique_ptr<BArchivable> made(BControl::Instantiate(&archive));
    auto* copy = dynamic_cast<BControl*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Label(), "Label");
    EXPECT_EQ(copy->Value(), 5);
    EXPECT_FALSE(copy->IsEnabled());
    ASSERT_NE(copy->Message(), nullptr);
    EXPECT_EQ(copy->Message()->what, uint32('ctrl'));
    EXPECT_STREQ(copy->Message()->GetString("extra"), "kept");

    // An archive naming another class must yield null, not a control filled with defaults.
    BMessage other;
    other.AddString("class", "BSomethingElse");
    EXPECT_EQ(BControl::Instantiate(&other), nullptr);
}

TEST(ColorControl, PacksRedInTheTopByte)
{
    BColorControl control(B_ORIGIN, B_CELLS_32x8, 8, "ColorPicker", new BMessage('clch'));
    control.SetValue(rgb_color{0x12, 0x34, 0x56, 0});
    // 0x12 goes to bits 24-31, 0x34 to 16-23 and 0x56 to 8-15. The alpha of 0 passed in is not
    // kept: reading the color back gives 255.
    EXPECT_EQ(static_cast<uint32>(control.Value()), 0x12345600u);
    rgb_color color = control.ValueAsColor();
    EXPECT_EQ(color.red, 0x12);
    EXPECT_EQ(color.green, 0x34);
    EXPECT_EQ(color.blue, 0x56);
    EXPECT_EQ(color.alpha, 255);
    // The low byte of a packed value is not part of the color.
    control.SetValue(static_cast<int32>(0x80FF00AAu));
    // Red of 0x80 or more sets the sign bit of the int32 value, so the comparison is made
    // unsigned. The 0xAA is cleared from the stored value itself, not just masked when the color
    // is read.
    EXPECT_EQ(static_cast<uint32>(control.Value()), 0x80FF0000u);

    // The fields show the components.
    const char* names[] = {"_red", "_green", "_blue"};
    const char* expected[] = {"128", "255", "0"};
    for (int i = 0; i < 3; i++) {
        auto* field = dynamic_cast<BTextControl*>(control.FindView(names[i]));
        ASSERT_NE(field, nullptr) << names[i];
        EXPECT_STREQ(field->Text(), expected[i]);
    }
    // The control is as large as its ramps (32 x 8 cells of 8 pixels) and fields need.
    float width, height;
    control.GetPreferredSize(&width, &height);
    // Sizes are one less than the pixel count, hence the + 1. The 2 is a one-pixel frame on both
    // sides of the ramps.
    EXPECT_GE(width + 1, 256 + 2);
    EXPECT_GE(height + 1, 64 + 2);
    EXPECT_EQ(control.MinSize(), control.MaxSize());
}

TEST(Menu, RadioModeKeepsOneMark)
{
    // The two true arguments are radio mode and label-from-marked, as the next two checks confirm.
    BPopUpMenu menu("pickerMenu", true, true, B_ITEMS_IN_COLUMN);
    EXPECT_TRUE(menu.IsRadioMode());
    EXPECT_TRUE(menu.IsLabelFromMarked());
    BMenuItem* first = new BMenuItem("Default", new BMessage('spcp'));
    BMenuItem* second = new BMenuItem("Tintbar", new BMessage('spcp'));
    menu.AddItem(first);
    EXPECT_TRUE(menu.AddSeparatorItem());
    menu.AddItem(second);
    EXPECT_EQ(menu.CountItems(), 3);
    // Radio mode does not mark an item by itself; there is no mark until one is set.
    EXPECT_EQ(menu.FindMarked(), nullptr);
    first->SetMarked(true);
    EXPECT_EQ(menu.FindMarked(), first);
    second->SetMarked(true);
    EXPECT_FALSE(first->IsMarked());
    EXPECT_EQ(menu.FindMarked(), second);
    // The separator counts as an item and takes index 1, so the second choice is at 2.
    EXPECT_EQ(menu.FindMarkedIndex(), 2);
    EXPECT_EQ(menu.FindItem("Default"), first);
    // Both items carry 'spcp'; a search by command returns the first match.
    EXPECT_EQ(menu.FindItem(uint32('spcp')), first);
    EXPECT_FALSE(menu.ItemAt(1)->IsEnabled());
    EXPECT_EQ(menu.IndexOf(second), 2);
    EXPECT_EQ(first->Menu(), &menu);

    // Without radio mode marks are independent.
    BMenu plain("plain");
    BMenuItem* a = new BMenuItem("a", nullptr);
    BMenuItem* b = new BMenuItem("b", nullptr);
    plain.AddItem(a);
    plain.AddItem(b);
    a->SetMarked(true);
    b->SetMarked(true);
    EXPECT_TRUE(a->IsMarked());
    // Removing an item hands it back.
    EXPECT_TRUE(plain.RemoveItem(a));
    EXPECT_EQ(a->Menu(), nullptr);
    // Once removed, the item is no longer the menu's to free, so the test deletes it. The other
    // item stays with the menu.
    delete a;
}

TEST_F(Recorder, MenuItemInvokeAddsItsIndex)
{
    BMenu menu("menu");
    menu.AddItem(new BMenuItem("one", new BMessage('one ')));
    BMenuItem* two = new BMenuItem("two", new BMessage('two '));
    menu.AddItem(two);
    menu.SetTargetForItems(BMessenger(looper));
    ASSERT_EQ(two->Invoke(), B_OK);
    BMessage sent = Only();
    EXPECT_EQ(sent.what, uint32('two '));
    // The index is the item's position in its menu, counted from 0.
    EXPECT_EQ(sent.GetInt32("index", -1), 1);
    EXPECT_TRUE(sent.HasData("when", B_INT64_TYPE));
}

// The text view's editing rules, driven by its key hook without a display.
class TextViewEditing : public testing::Test
{
protected:
    // Sends one KeyDown per character, as a keyboard would, taking the byte count from the UTF-8
    // lead byte: 0xE2 starts three bytes, 0xC3 two, and anything below 0xC0 counts as one. The
    // string must hold whole characters, since the length is not checked against its end.
    void Type(const std::string& keys)
    {
        for (size_t i = 0; i < keys.size();) {
            size_t length = 1;
            uint8 first = static_cast<uint8>(keys[i]);
            if (first >= 0xC0)
                length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
            view.KeyDown(keys.c_str() + i, static_cast<int32>(length));
            i += length;
        }
    }
    // Passes a single byte with no terminator, so the view has to go by the count.
    void Key(char key) { view.KeyDown(&key, 1); }

    BTextView view{BRect(0, 0, 199, 19), "text", BRect(0, 0, 199, 19), B_FOLLOW_NONE};
};

TEST_F(TextViewEditing, HexFieldTakesSixDigitsAndRefusesOthers)
{
    view.SetMaxBytes(6);
    // Starts at 32, which leaves control codes such as Backspace out of the refused set.
    for (uint32 c = 32; c <= 254; c++) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex)
            view.DisallowChar(c);
    }
    // The g, the # and the space are dropped one by one; the rest of the typing still goes in.
    Type("1g# 2aF");
    EXPECT_STREQ(view.Text(), "12aF");
    // Its two bytes would fit exactly, 4 + 2 = 6, so it is the refusal and not the limit that
    // keeps it out.
    Type("\xC3\xA9"); // 'é' is code 233, within the refused range
    EXPECT_STREQ(view.Text(), "12aF");
    // Four bytes are taken, so 3 and 4 fit and 5 and 6 are dropped.
    Type("3456");
    EXPECT_STREQ(view.Text(), "12aF34");
    EXPECT_EQ(view.TextLength(), 6);
    // Backspace makes room again.
    Key(B_BACKSPACE);
    Type("9");
    EXPECT_STREQ(view.Text(), "12aF39");
    // A code outside the refused range is taken.
    view.SetMaxBytes(10);
    Type("\xE2\x82\xAC"); // the euro sign, 0x20AC
    EXPECT_STREQ(view.Text(), "12aF39\xE2\x82\xAC");
}

TEST_F(TextViewEditing, CaretMovesByCharactersAndDeletes)
{
    // Offsets are in bytes: a is at 0, é at 1 and 2, z at 3. SetText leaves the caret at the end,
    // 4.
    view.SetText("a\xC3\xA9z"); // a, é, z
    int32 start, end;
    view.GetSelection(&start, &end);
    EXPECT_EQ(start, 4);
    Key(B_LEFT_ARROW);
    view.GetSelection(&start, &end);
    EXPECT_EQ(start, 3);
    Key(B_LEFT_ARROW); // over the two bytes of é
    view.GetSelection(&start, &end);
    EXPECT_EQ(start, 1);
    Key(B_DELETE);
    EXPECT_STREQ(view.Text(), "az");
    Key(B_HOME);
    Type("[");
    Key(B_END);
    Type("]");
    EXPECT_STREQ(view.Text(), "[az]");
    // The caret goes from 4 to 3, before the bracket, so Backspace removes the z.
    Key(B_LEFT_ARROW);
    Key(B_BACKSPACE);
    EXPECT_STREQ(view.Text(), "[a]");
    // Typing replaces the selection.
    view.Select(1, 2);
    // The b replaces the selected a, and the c must then follow it instead of replacing it in
    // turn.
    Type("bc");
    EXPECT_STREQ(view.Text(), "[bc]");
    // Selections snap to character boundaries.
    view.SetText("\xC3\xA9\xC3\xA9");
    // Characters start at 0 and 2, so both offsets fall inside one and each moves back to its
    // start: 1 to 0 and 3 to 2.
    view.Select(1, 3);
    view.GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
}

TEST_F(TextViewEditing, SetTextAndMaxBytesCutAtCharacterBoundaries)
{
    view.SetMaxBytes(3);
    // Five bytes against a limit of three: a and the first é fit exactly.
    view.SetText("a\xC3\xA9\xC3\xA9");
    EXPECT_STREQ(view.Text(), "a\xC3\xA9");
    // Lowering the limit also cuts text already there. The é would end at byte 3, so it goes
    // entirely rather than leaving half a character.
    view.SetMaxBytes(2);
    EXPECT_STREQ(view.Text(), "a");
    view.SetMaxBytes(100);
    // Inserted after the a: the line break becomes a space and the control character 0x07 is
    // dropped.
    view.Insert("one\ntwo\x07");
    EXPECT_STREQ(view.Text(), "aone two");
}

TEST_F(TextViewEditing, CaretMovesOverACharacterAndItsCombiningAccentAtOnce)
{
    // The accent is a code point of its own, in bytes 2 and 3 after the e at 1, so stepping by
    // code points would wrongly stop at 2.
    view.SetText("ae\xCC\x81z"); // a, e + combining acute, z
    int32 start, end;
    Key(B_LEFT_ARROW);
    view.GetSelection(&start, &end);
    EXPECT_EQ(start, 4);
    Key(B_LEFT_ARROW); // over e and its accent together
    view.GetSelection(&start, &end);
    EXPECT_EQ(start, 1);
    Key(B_RIGHT_ARROW);
    view.GetSelection(&start, &end);
    EXPECT_EQ(start, 4);
    // Deleting takes the whole cluster too and leaves no stray accent.
    view.Select(1, 1);
    Key(B_DELETE);
    EXPECT_STREQ(view.Text(), "az");
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // after \x81 would become part of it.
    view.SetText("e\xCC\x81"
                 "e\xCC\x81");
    Key(B_BACKSPACE);
    EXPECT_STREQ(view.Text(), "e\xCC\x81");
    // The caret after the cluster stands where the accented letter ends.
    view.SetText("e\xCC\x81x");
    // Offset 3 is the end of the cluster, one byte of e and two of accent.
    EXPECT_EQ(view.PointAt(3).x - view.PointAt(0).x, std::round(view.StringWidth("e\xCC\x81")));
    // Rules out the check above passing because both sides are zero.
    EXPECT_GT(view.PointAt(3).x, view.PointAt(0).x);
}

TEST(BoxSizes, SeparatorKeepsOnePixel)
{
    BBox separator(BRect(0, 0, 0, 0), "", B_FOLLOW_ALL, B_FRAME_EVENTS, B_FANCY_BORDER);
    separator.SetExplicitMaxSize(BSize(B_SIZE_UNLIMITED, 1));
    // A size of 0 means one pixel. The explicit maximum changes MaxSize and leaves the minimum and
    // preferred sizes alone.
    EXPECT_EQ(separator.MinSize(), BSize(0, 0));
    EXPECT_EQ(separator.PreferredSize(), BSize(0, 0));
    EXPECT_EQ(separator.MaxSize(), BSize(B_SIZE_UNLIMITED, 1));
    // Boxes always draw, whatever flags they were given.
    EXPECT_TRUE(separator.Flags() & B_WILL_DRAW);
}

TEST(ButtonSizes, FitTheLabel)
{
    BButton shortLabel("ok", "OK", nullptr);
    BButton longLabel("long", "A much longer label than OK", nullptr);
    EXPECT_GT(longLabel.PreferredSize().width, shortLabel.PreferredSize().width);
    // The label's length affects the width alone, so buttons in a row line up.
    EXPECT_EQ(longLabel.PreferredSize().height, shortLabel.PreferredSize().height);
    // A button keeps its size in a layout.
    EXPECT_EQ(shortLabel.MaxSize(), shortLabel.PreferredSize());
    EXPECT_EQ(shortLabel.MinSize(), shortLabel.PreferredSize());
}

} // namespace
