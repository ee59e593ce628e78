// DragMessage where no drag can run: the platform frees the image all the same, on every path.
#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// These tests run without a display, whatever DISPLAY says.
const bool sHeadless = [] {
    // Runs during static initialization, so the variable is gone before a test body creates its
    // first window.
    unsetenv("DISPLAY");
    return true;
}();

// Counts its own destruction in an int of the test, which must outlive the bitmap.
class CountedBitmap : public BBitmap
{
public:
    explicit CountedBitmap(int* freed) : BBitmap(BRect(0, 0, 16, 16), B_RGB32), fFreed(freed) {}
    ~CountedBitmap() override { (*fFreed)++; }

private:
    int* fFreed;
};

// One counter runs through all the cases: a leaked image leaves it behind the expected number, one
// freed twice puts it ahead.
TEST(DragMessageTest, TheImageIsFreedWhereNoDragCanStart)
{
    int freed = 0;
    BMessage message(B_PASTE);
    message.AddString("text/plain", "#FF8000");

    BView detached(BRect(0, 0, 19, 19), "detached", B_FOLLOW_NONE, 0);
    detached.DragMessage(&message, new CountedBitmap(&freed), B_OP_ALPHA, BPoint(14, 14));
    EXPECT_EQ(freed, 1) << "a view in no window";

    auto* window = new BWindow(BRect(0, 0, 99, 99), "no display", B_TITLED_WINDOW, 0);
    auto* view = new BView(BRect(0, 0, 49, 49), "view", B_FOLLOW_NONE, 0);
    window->AddChild(view);
    view->DragMessage(&message, new CountedBitmap(&freed), B_OP_ALPHA, BPoint(14, 14));
    EXPECT_EQ(freed, 2) << "a window without a display";
    view->DragMessage(nullptr, new CountedBitmap(&freed), B_OP_COPY, BPoint(0, 0));
    EXPECT_EQ(freed, 3) << "no message";
    view->DragMessage(&message, new CountedBitmap(&freed), BPoint(0, 0));
    EXPECT_EQ(freed, 4) << "the form without a drawing mode";
    // Neither call brings an image, so the counter is not checked again; they only have to return
    // and leave the message as it was.
    view->DragMessage(&message, nullptr, B_OP_ALPHA, BPoint(0, 0));
    view->DragMessage(&message, BRect(0, 0, 9, 9));
    EXPECT_EQ(message.what, B_PASTE) << "the caller's message is its own";
    EXPECT_FALSE(message.WasDropped());
    // A window is ended with Quit(), not delete, and takes its attached view along. The detached
    // view lives on the stack.
    window->Quit();
}

} // namespace
