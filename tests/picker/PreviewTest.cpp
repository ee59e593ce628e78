// The preview well on its own: its drawing, pixel by pixel in a bitmap, its color, and where
// a drop on it goes.
#include "ColorPreview.h"
#include "DraggedColor.h"

#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include "TestSupport.h"
#include "app/MessagePrivate.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

using velmoor::test::PixelAt;
using velmoor::test::SameRgb;
using velmoor::test::WaitFor;

namespace {

// Alpha is left out, so colors that differ only in alpha print alike.
std::string Text(rgb_color c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ")";
}

// The frame's edges are inclusive: 0 to 50 makes 51 pixels a side. The caller owns the view until
// it adds it to a bitmap or window, which then deletes it.
ColorPreview* NewPreview()
{
    return new ColorPreview(BRect(0, 0, 50, 50), "ColorPreview", "", new BMessage('ColP'),
                            B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
}

TEST(ColorPreview, DrawsASunkenBevelAroundTheColor)
{
    // The last argument lets the bitmap take child views, so the preview draws without a window on
    // the screen.
    BBitmap bitmap(BRect(0, 0, 50, 50), B_RGB32, true);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    ColorPreview* preview = NewPreview();
    bitmap.AddChild(preview);
    ASSERT_TRUE(bitmap.Lock());
    preview->SetColor(make_color(10, 200, 30, 0));
    preview->Draw(preview->Bounds());
    // Drawing calls are only queued; the pixels can be read once Sync has waited for them to be
    // carried out.
    preview->Sync();

    // Tints of the panel grey 216: darken 1 and 3, lighten to the maximum.
    const rgb_color base = make_color(216, 216, 216);
    // A darkening tint t scales a channel by 2 - t: 216 * (2 - 1.147) gives 184, and 216 * (2 -
    // 1.407) gives 128.
    const rgb_color dark1 = make_color(184, 184, 184);
    const rgb_color dark3 = make_color(128, 128, 128);
    const rgb_color light = make_color(255, 255, 255);
    rgb_color fill = make_color(10, 200, 30);
    // Every pixel of the well: the outer ring, the inner ring, the field.
    auto expected = [&](int32 x, int32 y) {
        // The order settles the corners: top and left are tested first, so (50, 0) and (0, 50) are
        // dark1, not light. Likewise (49, 1) is dark3, not base.
        if (x == 0 || y == 0)
            return dark1;
        if (x == 50 || y == 50)
            return light;
        if (x == 1 || y == 1)
            return dark3;
        if (x == 49 || y == 49)
            return base;
        return fill;
    };
    int mismatches = 0;
    for (int32 y = 0; y <= 50; y++) {
        for (int32 x = 0; x <= 50; x++) {
            rgb_color got = PixelAt(bitmap, x, y);
            // The counter moves only on a mismatch. The first ten are printed, but all are counted
            // for the check after the loops.
            if (!SameRgb(got, expected(x, y)) && mismatches++ < 10) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Text(got) << ", not "
                              << Text(expected(x, y));
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The field is 47 x 47 pixels, from (2, 2) to (48, 48).
    EXPECT_TRUE(SameRgb(PixelAt(bitmap, 2, 2), fill));
    EXPECT_TRUE(SameRgb(PixelAt(bitmap, 48, 48), fill));
    bitmap.Unlock();
}

TEST(ColorPreview, ColorStartsRedAndIsAlwaysOpaque)
{
    // No window ever adopts this preview, so the test must delete it.
    std::unique_ptr<ColorPreview> preview(NewPreview());
    rgb_color color = preview->Color();
    EXPECT_EQ(color.red, 255);
    EXPECT_EQ(color.green, 0);
    EXPECT_EQ(color.blue, 0);
    EXPECT_EQ(color.alpha, 255);
    // Detached, it only stores.
    preview->SetColor(make_color(10, 20, 30, 0));
    color = preview->Color();
    EXPECT_EQ(color.red, 10);
    EXPECT_EQ(color.green, 20);
    EXPECT_EQ(color.blue, 30);
    EXPECT_EQ(color.alpha, 255);
}

// The target of the preview: keeps what it is sent.
class Target : public BHandler
{
public:
    Target() : BHandler("target") {}
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // Stored as a copy, because the looper deletes the original after dispatching it.
        fMessages.push_back(*message);
    }
    std::vector<BMessage> Messages()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fMessages;
    }

private:
    std::mutex fMutex;
    std::vector<BMessage> fMessages;
};

// A window that notes what reaches it past its views.
class NotingWindow : public BWindow
{
public:
    NotingWindow() : BWindow(BRect(100, 100, 199, 199), "preview", B_TITLED_WINDOW, 0) {}
    void MessageReceived(BMessage* message) override
    {
        // A view hands a message it does not handle up to its parent and in the end to the window,
        // so a drop counted here got past the preview.
        if (message->WasDropped())
            fDropsReached++;
        BWindow::MessageReceived(message);
    }
    std::atomic<int> fDropsReached{0};
};

TEST(ColorPreview, DropGoesToTheTargetAndNoFurther)
{
    auto* window = new NotingWindow;
    ColorPreview* preview = NewPreview();
    window->AddChild(preview);
    auto* target = new Target;
    // A handler can receive messages only once it belongs to a looper, so it joins the window
    // before it becomes the target.
    window->AddHandler(target);
    preview->SetTarget(target);
    preview->SetColor(make_color(1, 2, 3));
    window->Show();

    BMessage drop = MakeDraggedColorMessage(make_color(200, 100, 50));
    // The mark makes a posted message count as a drop, with no mouse involved. The post names the
    // preview as receiver, so the point does not choose the view.
    velmoor::MessageAccess::MarkDropped(drop, BPoint(120, 120));
    window->PostMessage(&drop, preview);
    ASSERT_TRUE(WaitFor([&] { return target->Messages().size() == 1; }));
    BMessage sent = target->Messages()[0];
    EXPECT_EQ(sent.what, B_PASTE) << "the dropped message itself";
    EXPECT_TRUE(sent.WasDropped());
    EXPECT_TRUE(sent.HasData("RGBColor", B_RGB_COLOR_TYPE));
    EXPECT_TRUE(sent.HasData("text/plain", B_MIME_TYPE));
    // The target may have its copy while the window is still busy with the drop; a count of zero
    // means something only after that.
    ASSERT_TRUE(velmoor::test::WaitUntilHandled(window));
    EXPECT_EQ(window->fDropsReached.load(), 0) << "not passed on to the parent";
    ASSERT_TRUE(window->Lock());
    rgb_color shown = preview->Color();
    EXPECT_TRUE(SameRgb(shown, make_color(1, 2, 3))) << "the preview does not take it itself";
    // Done under the window's lock, and before the delete, so that the looper keeps no pointer to
    // a freed handler.
    window->RemoveHandler(target);
    delete target;
    // Quit needs the lock held and deletes the window together with the preview, so neither may be
    // used afterwards.
    window->Quit();
}

} // namespace
