// Windows without a display: their thread, updates, the handler chain, input routing from
// the messages the backend would post, quitting and the application's closer.
#include <AppDefs.h>
#include <Application.h>
#include <LayoutBuilder.h>
#include <Message.h>
#include <Region.h>
#include <Shape.h>
#include <View.h>
#include <Window.h>

#include "DrawingTestSupport.h"
#include "TestSupport.h"
#include "app/MessagePrivate.h"
#include "interface/Backend.h"
#include "interface/WindowPrivate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using velmoor::test::WaitFor;
using velmoor::test::WaitUntilHandled;

namespace {

// Everything a view's hooks saw, readable from the test's thread.
struct Journal
{
    // Guards entries, which the window's thread appends to while the test's thread reads. It is
    // not recursive, so no method here may call another one while holding it.
    std::mutex mutex;
    std::vector<std::string> entries;

    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
    // Returns a copy, so the caller can search it with iterators while the hooks go on adding
    // entries.
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
    // Counts the entries that begin with the prefix; rfind with position 0 can match only at the
    // start. "draw left" therefore counts "draw left 1,1 12,12" whatever its coordinates are,
    // while "focus" does not count "unfocus first".
    size_t Count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        size_t count = 0;
        for (const std::string& entry : entries)
            count += entry.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // Succeeds once at least count matching entries exist, counting those added before the call.
    // To wait for a new one, take Count() first and ask for one more.
    bool WaitFor(const std::string& prefix, size_t count = 1)
    {
        // The qualified name is needed because this member hides the free function. The lock is
        // taken inside Count() for one check at a time, so the hooks can add entries between
        // checks.
        return velmoor::test::WaitFor([&] { return Count(prefix) >= count; });
    }
};

// Formats a point as "x,y" for journal entries. The casts drop fractions, so (12.7, 3) becomes
// "12,3".
std::string Point(BPoint p)
{
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

// A view that journals its hooks under its own name and can paint a fixed color or capture the
// pointer. The hooks run in the window's thread, and the destructor writes too, so the journal
// must outlive the view.
class Probe : public BView
{
public:
    Probe(BRect frame, const char* name, Journal* journal, uint32 flags = B_WILL_DRAW)
        : BView(frame, name, B_FOLLOW_NONE, flags), fJournal(journal)
    {
    }
    ~Probe() override
    {
        // Name() still works here because the BView part is destroyed after this body.
        // find_thread(nullptr) gives the calling thread, which shows who deleted the view.
        fJournal->Add(std::string("deleted ") + Name() + " in thread " +
                      std::to_string(find_thread(nullptr)));
    }

    void Draw(BRect update) override
    {
        // The entry is added before the painting below, so seeing it does not mean the pixels are
        // there. Tests take the window's lock before they read the image.
        fJournal->Add(std::string("draw ") + Name() + " " + Point(update.LeftTop()) + " " +
                      Point(update.RightBottom()));
        // An alpha of 0, the default, means no painting, which leaves the view color visible. An
        // invalid fFillRect, also the default, stands for the whole bounds.
        if (fFill.alpha != 0) {
            SetHighColor(fFill);
            FillRect(fFillRect.IsValid() ? fFillRect : Bounds());
        }
    }
    void MouseDown(BPoint where) override
    {
        // Clicks and buttons are not arguments of the hook, so they come from the message being
        // dispatched. A missing field reads as 0.
        int32 clicks = Window()->CurrentMessage()->GetInt32("clicks", 0);
        int32 buttons = Window()->CurrentMessage()->GetInt32("buttons", 0);
        fJournal->Add(std::string("down ") + Name() + " " + Point(where) + " clicks " +
                      std::to_string(clicks) + " buttons " + std::to_string(buttons));
        // Asks for pointer events outside the view too, until the button is released.
        // B_SUSPEND_VIEW_FOCUS keeps them from the other views meanwhile.
        if (fCapture)
            SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_SUSPEND_VIEW_FOCUS);
    }
    void MouseUp(BPoint where) override
    {
        fJournal->Add(std::string("up ") + Name() + " " + Point(where));
    }
    void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
    {
        // The transit code is written as a number: 0 entered, 1 inside, 2 exited, 3 outside.
        fJournal->Add(std::string("moved ") + Name() + " " + Point(where) + " transit " +
                      std::to_string(transit) + (drag != nullptr ? " drag" : ""));
    }
    void KeyDown(const char* bytes, int32 numBytes) override
    {
        // The string is built from the given length, not up to a terminator, so a character of
        // several UTF-8 bytes lands in one entry.
        fJournal->Add(std::string("key ") + Name() + " " + std::string(bytes, size_t(numBytes)));
        BView::KeyDown(bytes, numBytes);
    }
    void MakeFocus(bool focus) override
    {
        fJournal->Add(std::string(focus ? "focus " : "unfocus ") + Name());
        BView::MakeFocus(focus);
    }
    void MessageReceived(BMessage* message) override
    {
        // Journals just the tests' own message, then hands everything to BView, which passes what
        // it does not handle on to the next handler and so at last to the window.
        if (message->what == 'PROB')
            fJournal->Add(std::string("message ") + Name());
        BView::MessageReceived(message);
    }

    // Set these three before the window is shown, since Draw() and MouseDown() read them in the
    // window's thread without a lock of their own.
    rgb_color fFill = {0, 0, 0, 0};
    BRect fFillRect;
    bool fCapture = false;

private:
    Journal* fJournal;
};

// Builds the text that ~Probe() writes, so the two must change together. For "view" and thread 7
// it is "deleted view in thread 7".
std::string DeletedIn(const char* name, thread_id thread)
{
    return std::string("deleted ") + name + " in thread " + std::to_string(thread);
}

// Runs an application in a thread of its own and makes sure it has ended at the end.
class RunningApp
{
public:
    explicit RunningApp(BApplication* app) : fApp(app), fThread([app] { app->Run(); })
    {
        // The constructing thread holds a new looper's lock; the application's own takes it.
        app->Unlock();
    }
    ~RunningApp()
    {
        // After Join() the thread is no longer joinable, and the quit request is skipped.
        // Otherwise Run() has to return for the join to end, so no window may still be refusing to
        // quit at this point.
        if (fThread.joinable()) {
            fApp->PostMessage(B_QUIT_REQUESTED);
            fThread.join();
        }
        // Run() has returned by now, so no loop is using the application any more.
        delete fApp;
    }
    // Waits without asking for anything: the test must already have caused the application to
    // quit. The object itself stays alive until the destructor, so it can still be queried
    // afterwards.
    void Join() { fThread.join(); }
    BApplication* App() { return fApp; }

private:
    BApplication* fApp;
    std::thread fThread;
};

// A window of 100 by 50 pixels with its corner at (100, 100) on the screen. Pointer positions in
// the tests are therefore window coordinates plus 100: screen (112, 112) is (12, 12) in the
// window.
class ProbeWindow : public BWindow
{
public:
    ProbeWindow(Journal* journal, uint32 flags = 0, const char* title = "probe")
        : BWindow(BRect(100, 100, 199, 149), title, B_TITLED_WINDOW, flags), fJournal(journal)
    {
    }
    // Runs in the window's thread. The entry is written whether or not the answer is yes, so
    // refused requests count too.
    bool QuitRequested() override
    {
        fJournal->Add(std::string("quit requested ") + Title());
        return fAllowQuit.load();
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'PROB')
            fJournal->Add("message window");
        BWindow::MessageReceived(message);
    }
    // Atomic because the test's thread changes it while the window may be running, without taking
    // the window's lock.
    std::atomic<bool> fAllowQuit{true};

private:
    Journal* fJournal;
};

// The window's image, read while holding its lock.
rgb_color WindowPixel(BWindow* window, int32 x, int32 y)
{
    velmoor::PixelBuffer* canvas = velmoor::WindowAccess::Private(window)->BeginDrawing();
    // Pixels take 4 bytes, and rows are bytesPerRow apart, which need not equal 4 times the width.
    // The bytes are read as blue, green, red; the fourth is ignored and alpha set to 255, so that
    // the result compares equal to make_color().
    const uint8* p = canvas->bits + y * canvas->bytesPerRow + 4 * x;
    return rgb_color{p[2], p[1], p[0], 255};
}

// Builds a button message with the fields the window reads for routing. The position is in screen
// coordinates, and clicks is added just for presses.
BMessage Pointer(uint32 what, BPoint screen, uint32 buttons, int32 clicks = 1)
{
    BMessage message(what);
    message.AddPoint("screen_where", screen);
    message.AddInt32("buttons", static_cast<int32>(buttons));
    message.AddInt32("modifiers", 0);
    if (what == B_MOUSE_DOWN)
        message.AddInt32("clicks", clicks);
    return message;
}

// Motion goes through the sink, as from the backend's thread.
void Move(BWindow* window, BPoint screen, uint32 buttons, bool inside = true)
{
    // With inside set to false the position may lie outside the window, as when a drag leaves it.
    velmoor::PointerMotion motion;
    motion.screenWhere = screen;
    motion.buttons = buttons;
    motion.inside = inside;
    static_cast<velmoor::WindowEventSink*>(velmoor::WindowAccess::Private(window))
        ->PostMotion(motion);
}

BMessage Key(const char* bytes)
{
    BMessage message(B_KEY_DOWN);
    message.AddString("bytes", bytes);
    message.AddInt32("modifiers", 0);
    return message;
}

TEST(WindowTest, MessagesPostedBeforeShowWaitForTheWindowsThread)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    auto* view = new Probe(BRect(0, 0, 9, 9), "view", &journal);
    window->AddChild(view);
    BMessage message('PROB');
    window->PostMessage(&message, view);
    // 20 milliseconds, long enough for a message handled too early to show up in the journal.
    snooze(20000);
    EXPECT_EQ(journal.Count("message"), 0u) << "nothing runs before the first Show";
    EXPECT_EQ(window->Thread(), -1);
    window->Show();
    // The window's entry is the later of the two, so once it is there the view's entry is in the
    // copy taken next.
    ASSERT_TRUE(journal.WaitFor("message window"));
    // The view did not take it, so it went on to the window.
    const std::vector<std::string> entries = journal.Entries();
    auto viewAt = std::find(entries.begin(), entries.end(), "message view");
    auto windowAt = std::find(entries.begin(), entries.end(), "message window");
    // A missing "message view" fails this as well: std::find would return end(), which is not less
    // than windowAt.
    EXPECT_LT(viewAt, windowAt);
    // Has to be read before Quit(), which destroys the window.
    thread_id thread = window->Thread();
    EXPECT_NE(thread, find_thread(nullptr));
    // Quit() needs the lock. Called from another thread it returns after the window's thread has
    // ended, so the deletions are already journaled when the next line counts them, and the local
    // journal is no longer in use.
    ASSERT_TRUE(window->Lock());
    window->Quit();
    EXPECT_EQ(journal.Count(DeletedIn("view", thread)), 1u) << "deleted in the window's thread";
}

TEST(WindowTest, InvalidatesCoalesceIntoOneDrawOfWhatNeedsIt)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    auto* left = new Probe(BRect(0, 0, 49, 49), "left", &journal);
    auto* right = new Probe(BRect(50, 0, 99, 49), "right", &journal);
    window->AddChild(left);
    window->AddChild(right);
    window->Show();
    // The right view was added last and draws after the left one, so its entry ends the first
    // round. Taking the lock then waits for that update to finish, and the counts below are a firm
    // base.
    ASSERT_TRUE(journal.WaitFor("draw right"));
    ASSERT_TRUE(window->Lock());
    size_t leftDraws = journal.Count("draw left");
    size_t rightDraws = journal.Count("draw right");
    // All three calls happen under one lock, so no update can run between them.
    left->Invalidate(BRect(1, 1, 5, 5));
    left->Invalidate(BRect(10, 10, 12, 12));
    left->Invalidate(BRect(3, 3, 4, 4));
    window->Unlock();
    ASSERT_TRUE(journal.WaitFor("draw left", leftDraws + 1));
    // Gives an unwanted second Draw the time to reach the journal before the exact counts are
    // checked.
    ASSERT_TRUE(WaitUntilHandled(window));
    EXPECT_EQ(journal.Count("draw left"), leftDraws + 1) << "one Draw for three invalidations";
    EXPECT_EQ(journal.Count("draw right"), rightDraws) << "a view outside the update";
    // The update rectangle is the union of the three: (1,1)-(5,5) and (10,10)-(12,12) give
    // (1,1)-(12,12), and (3,3)-(4,4) already lies within the first.
    EXPECT_EQ(journal.Entries().back(), "draw left 1,1 12,12");
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

TEST(WindowTest, UpdatesFillViewColorsFirstAndClipToWhatEachViewShows)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    auto* parent = new Probe(BRect(0, 0, 59, 49), "parent", &journal);
    parent->SetViewColor(0, 0, 255);
    parent->fFill = make_color(255, 0, 0); // paints its whole bounds red
    auto* child = new Probe(BRect(10, 10, 19, 19), "child", &journal);
    child->SetViewColor(0, 255, 0);
    parent->AddChild(child);
    // Two siblings that overlap: each paints only part of its bounds, like a hexagon.
    auto* first = new Probe(BRect(30, 10, 49, 29), "first", &journal);
    first->fFill = make_color(255, 255, 0);
    first->fFillRect = BRect(0, 0, 19, 9);
    auto* second = new Probe(BRect(30, 20, 49, 39), "second", &journal);
    second->fFill = make_color(0, 255, 255);
    second->fFillRect = BRect(0, 10, 19, 19);
    parent->AddChild(first);
    parent->AddChild(second);
    window->AddChild(parent);
    window->Show();
    // The second sibling is the last view to draw, so the others are done. Its own fill comes
    // after the entry, which is why the lock is taken before the pixels are read.
    ASSERT_TRUE(journal.WaitFor("draw second"));
    ASSERT_TRUE(window->Lock());
    // The parent's drawing never covers its child; the child shows its view color.
    EXPECT_EQ(WindowPixel(window, 5, 5), make_color(255, 0, 0));
    EXPECT_EQ(WindowPixel(window, 15, 15), make_color(0, 255, 0));
    // Each sibling's own drawing survives the other's view color.
    EXPECT_EQ(WindowPixel(window, 40, 15), make_color(255, 255, 0));
    EXPECT_EQ(WindowPixel(window, 40, 35), make_color(0, 255, 255));
    window->Quit();
}

// A view that draws over its children once they have drawn.
class Overlay : public Probe
{
public:
    // B_DRAW_ON_CHILDREN is what makes the window call DrawAfterChildren(). The journal is kept a
    // second time because Probe's pointer is private.
    Overlay(BRect frame, Journal* journal)
        : Probe(frame, "overlay", journal, B_WILL_DRAW | B_DRAW_ON_CHILDREN), fJournal(journal)
    {
    }
    void DrawAfterChildren(BRect) override
    {
        fJournal->Add("after children overlay");
        SetHighColor(255, 0, 255);
        // A line across the full width at y 15, which crosses the child in the test at x 10-29.
        StrokeLine(BPoint(0, 15), BPoint(Bounds().right, 15));
    }

private:
    Journal* fJournal;
};

TEST(WindowTest, DrawAfterChildrenComesLastAndMayCoverThem)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    auto* overlay = new Overlay(BRect(0, 0, 59, 49), &journal);
    auto* child = new Probe(BRect(10, 10, 29, 29), "child", &journal);
    child->SetViewColor(0, 255, 0);
    overlay->AddChild(child);
    window->AddChild(overlay);
    window->Show();
    ASSERT_TRUE(journal.WaitFor("after children overlay"));
    ASSERT_TRUE(window->Lock());
    std::vector<std::string> entries = journal.Entries();
    // Searches by prefix because a draw entry goes on with its coordinates. If the child did not
    // draw, the result is end() and the comparison below fails.
    auto childDrawn = std::find_if(entries.begin(), entries.end(), [](const std::string& e) {
        return e.rfind("draw child", 0) == 0;
    });
    auto after = std::find(entries.begin(), entries.end(), "after children overlay");
    EXPECT_LT(childDrawn, after);
    EXPECT_EQ(WindowPixel(window, 20, 15), make_color(255, 0, 255)) << "over the child";
    // Five rows below the line the child's view color is still there, and the next check finds the
    // line beside the child as well.
    EXPECT_EQ(WindowPixel(window, 20, 20), make_color(0, 255, 0));
    EXPECT_EQ(WindowPixel(window, 40, 15), make_color(255, 0, 255));
    window->Quit();
}

// A view that reports its drawing state as each Draw() begins, then draws a square in its high
// color at its pen and may change its state, with or without a level of its own.
class StateProbe : public BView
{
public:
    StateProbe(BRect frame, const char* name, Journal* journal, bool changesInDraw,
               bool pushesInDraw)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fJournal(journal),
          fChangesInDraw(changesInDraw), fPushesInDraw(pushesInDraw)
    {
    }
    void Draw(BRect) override
    {
        // The whole state is read before anything is drawn or changed, so the entry shows what
        // this Draw() was given, not what it did.
        rgb_color high = HighColor();
        rgb_color low = LowColor();
        BFont font;
        GetFont(&font);
        BRegion clip;
        GetClippingRegion(&clip);
        fJournal->Add(std::string("state ") + Name() + " high " + std::to_string(high.red) +
                      " low " + std::to_string(low.red) + " pen size " +
                      std::to_string(int(PenSize())) + " mode " + std::to_string(DrawingMode()) +
                      " origin " + Point(Origin()) + " pen " + Point(PenLocation()) + " font " +
                      std::to_string(int(font.Size())) + " clip " +
                      std::to_string(clip.CountRects() > 0 ? clip.Frame().IntegerWidth() : -1));
        BPoint at = PenLocation();
        // A square of 4 by 4 pixels, which leaves the pen and high color found on entry visible in
        // the image.
        FillRect(BRect(at.x, at.y, at.x + 3, at.y + 3));
        if (fPushesInDraw)
            PushState();
        // Both kinds of probe make the same changes. They differ only in whether PopState() takes
        // them back, which is what the test compares.
        if (fChangesInDraw || fPushesInDraw) {
            SetHighColor(200, 0, 0);
            SetPenSize(5);
            MovePenTo(1, 1);
        }
        if (fPushesInDraw)
            PopState();
    }

private:
    Journal* fJournal;
    bool fChangesInDraw;
    bool fPushesInDraw;
};

// Each view's state as its two Draw()s found it: what was set before the first stays, and so
// does what a Draw() changed without a level of its own; what it changed within one is gone.
TEST(WindowTest, DrawingStateLastsAcrossUpdatesUnlessALevelOfItsOwnWasPopped)
{
    // One view's setup and the state its two Draw() calls should report. A null second means the
    // same text as first.
    struct Case
    {
        const char* name;
        std::function<void(BView*)> set;
        bool changesInDraw;
        bool pushesInDraw;
        const char* first;
        const char* second;
    };
    // The state of a view nobody has touched, 20 pixels wide. Each later text differs from it just
    // in what its setup changes.
    const char* plain = "high 0 low 255 pen size 1 mode 0 origin 0,0 pen 0,0 font 12 clip 19";
    const char* changed = "high 200 low 255 pen size 5 mode 0 origin 0,0 pen 1,1 font 12 clip 19";
    const Case cases[] = {
        {"untouched", [](BView*) {}, false, false, plain, plain},
        {"pushes", [](BView*) {}, false, true, plain, plain},
        {"changes in draw", [](BView*) {}, true, false, plain, changed},
        {"high", [](BView* v) { v->SetHighColor(90, 0, 0); }, false, true,
         "high 90 low 255 pen size 1 mode 0 origin 0,0 pen 0,0 font 12 clip 19", nullptr},
        {"low", [](BView* v) { v->SetLowColor(70, 0, 0); }, false, true,
         "high 0 low 70 pen size 1 mode 0 origin 0,0 pen 0,0 font 12 clip 19", nullptr},
        {"pen size", [](BView* v) { v->SetPenSize(3); }, false, true,
         "high 0 low 255 pen size 3 mode 0 origin 0,0 pen 0,0 font 12 clip 19", nullptr},
        {"mode", [](BView* v) { v->SetDrawingMode(B_OP_ALPHA); }, false, true,
         "high 0 low 255 pen size 1 mode 10 origin 0,0 pen 0,0 font 12 clip 19", nullptr},
        {"origin", [](BView* v) { v->SetOrigin(2, 3); }, false, true,
         "high 0 low 255 pen size 1 mode 0 origin 2,3 pen 0,0 font 12 clip 19", nullptr},
        {"pen", [](BView* v) { v->MovePenTo(4, 5); }, false, true,
         "high 0 low 255 pen size 1 mode 0 origin 0,0 pen 4,5 font 12 clip 19", nullptr},
        {"font", [](BView* v) { v->SetFontSize(20); }, false, true,
         "high 0 low 255 pen size 1 mode 0 origin 0,0 pen 0,0 font 20 clip 19", nullptr},
        {"clip",
         [](BView* v) {
             BRegion region(BRect(0, 0, 9, 9));
             v->ConstrainClippingRegion(&region);
         },
         false, true, "high 0 low 255 pen size 1 mode 0 origin 0,0 pen 0,0 font 12 clip 9",
         nullptr},
    };
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    // Each case gets 24 pixels, 20 for the view and 4 of gap. The 11 cases need 264 pixels, so the
    // width passed is 263 under the inclusive rule.
    window->ResizeTo(24 * std::size(cases) - 1, 19);
    std::vector<StateProbe*> probes;
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        auto* probe = new StateProbe(BRect(24 * i, 0, 24 * i + 19, 19), c.name, &journal,
                                     c.changesInDraw, c.pushesInDraw);
        window->AddChild(probe);
        // The state is set before the window is shown, so the first Draw() already has to find it.
        c.set(probe);
        probes.push_back(probe);
    }
    window->Show();
    // The view named "clip" was added last, so its entry means the others have drawn. The word
    // also appears in the other entries, but not right after "state".
    ASSERT_TRUE(journal.WaitFor("state clip"));
    ASSERT_TRUE(window->Lock());
    // Invalidated under one lock, so the views are due together and the last one's second entry
    // again closes the round.
    for (StateProbe* probe : probes)
        probe->Invalidate();
    window->Unlock();
    ASSERT_TRUE(journal.WaitFor("state clip", 2));
    ASSERT_TRUE(window->Lock());
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        std::vector<std::string> seen;
        for (const std::string& entry : journal.Entries()) {
            // The trailing " high", the first word of the reported state, separates the case "pen"
            // from "pen size", whose entries share the start "state pen".
            std::string prefix = std::string("state ") + c.name + " high";
            // Cuts off "state ", the name and a space. For "pen" that is 6 + 3 + 1 = 10
            // characters, and the rest starts with "high".
            if (entry.rfind(prefix, 0) == 0)
                seen.push_back(entry.substr(std::strlen("state ") + std::strlen(c.name) + 1));
        }
        ASSERT_EQ(seen.size(), 2u) << c.name;
        EXPECT_EQ(seen[0], c.first) << c.name;
        EXPECT_EQ(seen[1], c.second != nullptr ? c.second : c.first) << c.name;
    }
    // The squares in the high color at the pen: a popped level's pen and color are gone.
    EXPECT_EQ(WindowPixel(window, 24 * 1 + 2, 2), make_color(0, 0, 0)) << "pushes";
    EXPECT_EQ(WindowPixel(window, 24 * 2 + 2, 2), make_color(200, 0, 0)) << "changes in draw";
    EXPECT_EQ(WindowPixel(window, 24 * 3 + 2, 2), make_color(90, 0, 0)) << "high";
    window->Quit();
}

TEST(WindowTest, PointerEventsReachTheViewUnderThePointer)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    auto* target = new Probe(BRect(10, 10, 29, 29), "target", &journal);
    auto* other = new Probe(BRect(50, 10, 69, 29), "other", &journal);
    window->AddChild(target);
    window->AddChild(other);
    window->Show();

    // Moving in, across and out: entered, inside, exited.
    Move(window, BPoint(112, 112), 0);
    ASSERT_TRUE(journal.WaitFor("moved target 2,2 transit 0"));
    Move(window, BPoint(113, 112), 0);
    ASSERT_TRUE(journal.WaitFor("moved target 3,2 transit 1"));
    Move(window, BPoint(155, 115), 0);
    ASSERT_TRUE(journal.WaitFor("moved other 5,5 transit 0"));
    // Checked without waiting: the view the pointer leaves is told before the one it enters. Its
    // position is in its own coordinates, 55 - 10 = 45, beyond its right edge.
    EXPECT_EQ(journal.Count("moved target 45,5 transit 2"), 1u);

    BMessage down = Pointer(B_MOUSE_DOWN, BPoint(115, 112), B_SECONDARY_MOUSE_BUTTON, 2);
    window->PostMessage(&down);
    ASSERT_TRUE(journal.WaitFor("down"));
    // No motion was posted with the press, so it must be the last entry; a press does not bring a
    // move of its own.
    EXPECT_EQ(journal.Entries().back(), "down target 5,2 clicks 2 buttons 2");
    BMessage up = Pointer(B_MOUSE_UP, BPoint(115, 112), 0);
    window->PostMessage(&up);
    ASSERT_TRUE(journal.WaitFor("up target 5,2"));
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

// Two siblings that overlap in x 20-29: the later one takes presses only inside its input
// shape, a triangle over its left half, and reordering puts the earlier one on top, in
// drawing and for the pointer, without moving either in a layout.
TEST(WindowTest, InputShapesAndSiblingOrderDecideWhichOverlappingViewTakesThePointer)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    auto* parent = new Probe(BRect(0, 0, 99, 49), "parent", &journal);
    auto* lower = new Probe(BRect(0, 0, 29, 29), "lower", &journal);
    lower->fFill = make_color(255, 0, 0);
    auto* upper = new Probe(BRect(20, 0, 49, 29), "upper", &journal);
    upper->fFill = make_color(0, 0, 255);
    parent->AddChild(lower);
    parent->AddChild(upper);
    window->AddChild(parent);
    // In the upper view's coordinates the slanted side runs from (0, 0) to (15, 30), so at height
    // y the shape reaches x = y / 2.
    BShape triangle;
    triangle.MoveTo(BPoint(0, 0));
    triangle.LineTo(BPoint(15, 30));
    triangle.LineTo(BPoint(0, 30));
    triangle.Close();
    upper->SetInputShape(&triangle);
    window->Show();
    ASSERT_TRUE(journal.WaitFor("draw upper"));
    // Presses and releases at a window position and returns the name of the view that took the
    // press. The release ends the press, so that the next call starts afresh.
    auto pressAt = [&](int32 x, int32 y) {
        size_t before = journal.Count("down");
        BMessage down = Pointer(B_MOUSE_DOWN, BPoint(100 + x, 100 + y), B_PRIMARY_MOUSE_BUTTON);
        window->PostMessage(&down);
        BMessage up = Pointer(B_MOUSE_UP, BPoint(100 + x, 100 + y), 0);
        window->PostMessage(&up);
        EXPECT_TRUE(journal.WaitFor("down", before + 1));
        std::vector<std::string> entries = journal.Entries();
        // Searches from the end because the entry of the release may already follow that of the
        // press.
        auto last = std::find_if(entries.rbegin(), entries.rend(),
                                 [](const std::string& e) { return e.rfind("down", 0) == 0; });
        // Takes the word after "down ", up to the next space: "down upper 1,28 clicks 1" gives
        // "upper". The views' names must not contain spaces.
        return last == entries.rend() ? std::string() : last->substr(5, last->find(' ', 5) - 5);
    };
    // In the overlap: inside the triangle the upper view, beside it the lower one; outside
    // the shape but in no other view, the parent.
    EXPECT_EQ(pressAt(21, 28), "upper");
    EXPECT_EQ(pressAt(28, 2), "lower");
    EXPECT_EQ(pressAt(45, 2), "parent");
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(WindowPixel(window, 25, 10), make_color(0, 0, 255)) << "the later draws on top";
    // Without a second argument the child goes to the end of the list, which draws last and takes
    // the pointer first.
    EXPECT_TRUE(parent->ReorderChild(lower));
    EXPECT_EQ(parent->ChildAt(0), upper);
    EXPECT_EQ(parent->ChildAt(1), lower);
    // Two refusals that must change nothing: placing a child before itself, and moving a view that
    // is not a child of the one asked.
    EXPECT_FALSE(parent->ReorderChild(lower, lower));
    EXPECT_FALSE(window->ChildAt(0)->ReorderChild(window->ChildAt(0)));
    window->Unlock();
    // The redraw happens in the window's thread some time after the unlock. The lock is released
    // between tries, since an update could not run otherwise.
    ASSERT_TRUE(WaitFor([&] {
        if (!window->Lock())
            return false;
        bool redrawn = WindowPixel(window, 25, 10) == make_color(255, 0, 0);
        window->Unlock();
        return redrawn;
    })) << "the reordered view is redrawn on top";
    // The point is still inside the triangle, but the lower view now lies on top and covers x up
    // to 29.
    EXPECT_EQ(pressAt(21, 28), "lower");
    // Back in place, before the other: the first order again.
    ASSERT_TRUE(window->Lock());
    EXPECT_TRUE(parent->ReorderChild(lower, upper));
    EXPECT_EQ(parent->ChildAt(0), lower);
    window->Unlock();
    EXPECT_EQ(pressAt(21, 28), "upper");
    ASSERT_TRUE(window->Lock());
    // A null shape gives the view its whole bounds back, so (28, 2), which went to the lower view
    // before, now goes to the upper one.
    upper->SetInputShape(nullptr);
    window->Unlock();
    EXPECT_EQ(pressAt(28, 2), "upper");
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

TEST(WindowTest, ReorderingChildrenKeepsTheirPlacesInALayout)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    // Both views start with the same frame, so their places below can come only from the layout.
    auto* first = new Probe(BRect(0, 0, 9, 9), "first", &journal);
    auto* second = new Probe(BRect(0, 0, 9, 9), "second", &journal);
    auto* box = new BView("box", 0);
    BLayoutBuilder::Group<>(box, B_HORIZONTAL, 0).Add(first).Add(second);
    BLayoutBuilder::Group<>(window, B_VERTICAL, 0).Add(box);
    ASSERT_TRUE(window->Lock());
    window->Layout(true);
    BRect firstFrame = first->Frame(), secondFrame = second->Frame();
    // Without two distinct places, the comparison after reordering would prove nothing.
    ASSERT_LT(firstFrame.left, secondFrame.left);
    ASSERT_TRUE(box->ReorderChild(first));
    EXPECT_EQ(box->ChildAt(1), first);
    // Forces a real new layout. Otherwise the frames could match merely because nothing had been
    // computed again.
    box->InvalidateLayout(true);
    window->Layout(true);
    EXPECT_EQ(first->Frame(), firstFrame);
    EXPECT_EQ(second->Frame(), secondFrame);
    window->Quit();
}

TEST(WindowTest, MouseEventMaskKeepsEventsComingOutsideTheView)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    auto* target = new Probe(BRect(10, 10, 29, 29), "target", &journal);
    target->fCapture = true;
    auto* other = new Probe(BRect(50, 10, 69, 29), "other", &journal);
    window->AddChild(target);
    window->AddChild(other);
    window->Show();
    BMessage down = Pointer(B_MOUSE_DOWN, BPoint(115, 115), B_PRIMARY_MOUSE_BUTTON);
    window->PostMessage(&down);
    ASSERT_TRUE(journal.WaitFor("down target"));
    // This point is over the other view, at (5, 5) in it. The captured target gets the move
    // instead, as an exit at (45, 5).
    Move(window, BPoint(155, 115), B_PRIMARY_MOUSE_BUTTON);
    ASSERT_TRUE(journal.WaitFor("moved target 45,5 transit 2"));
    // Outside the window altogether: 400 - 100 - 10 = 290 in the target's coordinates, with the
    // transit for a pointer that was already outside.
    Move(window, BPoint(400, 400), B_PRIMARY_MOUSE_BUTTON, false);
    ASSERT_TRUE(journal.WaitFor("moved target 290,290 transit 3"));
    BMessage up = Pointer(B_MOUSE_UP, BPoint(400, 400), 0);
    window->PostMessage(&up);
    ASSERT_TRUE(journal.WaitFor("up target 290,290"));
    // Checked after the release has been seen, so a move wrongly sent to the other view would
    // already be in the journal.
    EXPECT_EQ(journal.Count("moved other"), 0u);
    // Released: the mask is gone and the view under the pointer gets the next move.
    Move(window, BPoint(156, 115), 0);
    ASSERT_TRUE(journal.WaitFor("moved other 6,5 transit 0"));
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

TEST(WindowTest, KeysGoToTheFocusAndTabMovesIt)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    auto* first = new Probe(BRect(0, 0, 9, 9), "first", &journal, B_WILL_DRAW | B_NAVIGABLE);
    auto* plain = new Probe(BRect(10, 0, 19, 9), "plain", &journal);
    auto* second = new Probe(BRect(20, 0, 29, 9), "second", &journal, B_WILL_DRAW | B_NAVIGABLE);
    window->AddChild(first);
    window->AddChild(plain);
    window->AddChild(second);
    // The focus can be set before the window runs; the two checks below read it back at once.
    first->MakeFocus(true);
    EXPECT_TRUE(first->IsFocus());
    EXPECT_EQ(window->CurrentFocus(), first);
    window->Show();
    BMessage a = Key("a");
    window->PostMessage(&a);
    ASSERT_TRUE(journal.WaitFor("key first a"));
    // The view between the two lacks B_NAVIGABLE, so Tab passes over it and lands on the second.
    BMessage tab = Key("\t");
    window->PostMessage(&tab);
    ASSERT_TRUE(journal.WaitFor("focus second"));
    EXPECT_EQ(journal.Count("unfocus first"), 1u);
    // A character of two UTF-8 bytes, which must arrive in a single KeyDown() call.
    BMessage utf8 = Key("é");
    window->PostMessage(&utf8);
    ASSERT_TRUE(journal.WaitFor("key second é"));
    // Escape without the close-on-Escape flag is an ordinary key.
    BMessage escape = Key("\x1b");
    window->PostMessage(&escape);
    ASSERT_TRUE(journal.WaitFor("key second \x1b"));
    EXPECT_EQ(journal.Count("quit requested"), 0u);
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

TEST(WindowTest, EscapeAndTheCloseBoxAskQuitRequested)
{
    // Runs the same sequence for both ways of closing, with a fresh journal and window, so the
    // counts start from zero.
    for (uint32 what : {uint32(B_KEY_DOWN), uint32(B_QUIT_REQUESTED)}) {
        Journal journal;
        auto* window = new ProbeWindow(&journal, B_CLOSE_ON_ESCAPE, "closing");
        auto* view = new Probe(BRect(0, 0, 9, 9), "view", &journal);
        window->AddChild(view);
        view->MakeFocus(true);
        window->fAllowQuit = false;
        window->Show();
        // Escape closes as it comes up in the window it went down in.
        BMessage request = what == B_KEY_DOWN ? Key("\x1b") : BMessage(B_QUIT_REQUESTED);
        BMessage release = Key("\x1b");
        release.what = B_KEY_UP;
        if (what == B_KEY_DOWN) {
            // A release whose press went to another window closes nothing.
            window->PostMessage(&release);
            ASSERT_TRUE(WaitUntilHandled(window));
            EXPECT_EQ(journal.Count("quit requested"), 0u);
        }
        // Asks once in the way under test. Escape takes a press and a release, and between them
        // nothing may have been asked yet; B_QUIT_REQUESTED is complete in one message.
        auto ask = [&] {
            window->PostMessage(&request);
            if (what == B_KEY_DOWN) {
                ASSERT_TRUE(WaitUntilHandled(window));
                EXPECT_EQ(journal.Count("quit requested"), 0u) << "closed while Escape is held";
                window->PostMessage(&release);
            }
        };
        ask();
        ASSERT_TRUE(journal.WaitFor("quit requested closing"));
        EXPECT_EQ(journal.Count("key"), 0u) << "Escape closes before the focus sees it";
        ASSERT_TRUE(WaitUntilHandled(window));
        EXPECT_EQ(journal.Count("deleted"), 0u) << "refused: the window stays";
        window->fAllowQuit = true;
        // Posted directly rather than through ask(), which expects no earlier quit request, while
        // the refused one is already in the journal.
        window->PostMessage(&request);
        if (what == B_KEY_DOWN)
            window->PostMessage(&release);
        // The window now quits by itself, so the test neither locks it nor calls Quit(), and must
        // not use the pointer from here on.
        ASSERT_TRUE(journal.WaitFor("deleted view"));
        EXPECT_EQ(journal.Count("quit requested"), 2u);
    }
}

TEST(WindowTest, LockFromAnotherThreadKeepsTheWindowStill)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    auto* view = new Probe(BRect(0, 0, 9, 9), "view", &journal);
    window->AddChild(view);
    window->Show();
    ASSERT_TRUE(window->Lock());
    BMessage message('PROB');
    window->PostMessage(&message, view);
    // 30 milliseconds in which the window's thread could wrongly handle the message although the
    // lock is held here.
    snooze(30000);
    EXPECT_EQ(journal.Count("message view"), 0u) << "handled only once the lock is free";
    // Changing the view from the test's thread is allowed because this thread holds the window's
    // lock.
    view->MoveTo(5, 5);
    window->Unlock();
    ASSERT_TRUE(journal.WaitFor("message view"));
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(view->Frame().LeftTop(), BPoint(5, 5));
    window->Quit();
}

TEST(WindowTest, FrameAndBoundsFollowTheInclusiveRule)
{
    Journal journal;
    auto* window = new ProbeWindow(&journal);
    EXPECT_EQ(window->Frame(), BRect(100, 100, 199, 149));
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 99, 49));
    window->MoveTo(530, 300);
    // Sizes are one less than the number of pixels: a width of 199 from x 530 ends at 530 + 199 =
    // 729.
    window->ResizeTo(199, 99);
    EXPECT_EQ(window->Frame(), BRect(530, 300, 729, 399));
    EXPECT_EQ(window->TopView()->Bounds(), BRect(0, 0, 199, 99));
    EXPECT_EQ(window->ConvertToScreen(BPoint(1, 2)), BPoint(531, 302));
    window->SetSizeLimits(50, 120, 20, 80);
    // Both values break the limits and are clamped one by one: the width 500 to the maximum 120,
    // the height 5 to the minimum 20.
    window->ResizeTo(500, 5);
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 120, 20));
    window->SetTitle("renamed");
    EXPECT_STREQ(window->Title(), "renamed");
    EXPECT_TRUE(window->IsHidden());
    window->Show();
    EXPECT_FALSE(window->IsHidden());
    // Hide calls are counted: after two of them the first Show leaves the count at one, and the
    // second brings the window back.
    window->Hide();
    window->Hide();
    window->Show();
    EXPECT_TRUE(window->IsHidden()) << "two Hide calls need two Show calls";
    window->Show();
    EXPECT_FALSE(window->IsHidden());
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

// Overrides nothing, so the quitting seen in the tests is BApplication's own.
class QuitApp : public BApplication
{
public:
    QuitApp() : BApplication("application/x-vnd.Velmoor-InterfaceTest") {}
};

TEST(WindowTest, ApplicationQuitAsksEveryWindowOnceAndWaitsForThem)
{
    Journal journal;
    // Declared after the journal and so destroyed before it, which keeps the journal valid while
    // the application ends.
    RunningApp running(new QuitApp);
    BApplication* app = running.App();
    auto* first = new ProbeWindow(&journal, 0, "first");
    auto* second = new ProbeWindow(&journal, 0, "second");
    auto* unshown = new ProbeWindow(&journal, 0, "unshown");
    unshown->AddChild(new Probe(BRect(0, 0, 9, 9), "unshown view", &journal));
    first->AddChild(new Probe(BRect(0, 0, 9, 9), "first view", &journal));
    second->AddChild(new Probe(BRect(0, 0, 9, 9), "second view", &journal));
    // Windows are listed from their construction on, in that order, whether shown or not.
    EXPECT_EQ(app->CountWindows(), 3);
    EXPECT_EQ(app->WindowAt(0), first);
    EXPECT_EQ(app->WindowAt(2), unshown);
    unshown->Unlock(); // let the application's thread take it
    first->Show();
    second->Show();
    second->fAllowQuit = false;

    // One refusal does not protect the others: the first and the unshown window close although the
    // second says no.
    app->PostMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(journal.WaitFor("quit requested second"));
    ASSERT_TRUE(journal.WaitFor("deleted first view"));
    ASSERT_TRUE(journal.WaitFor("deleted unshown view"));
    EXPECT_EQ(journal.Count("quit requested first"), 1u);
    EXPECT_EQ(journal.Count("quit requested second"), 1u);
    // The count is right only when the application has finished with the request, not as soon as
    // the views are deleted.
    ASSERT_TRUE(WaitUntilHandled(app));
    EXPECT_EQ(app->CountWindows(), 1) << "the window that refused stays, and so does the app";

    second->fAllowQuit = true;
    app->PostMessage(B_QUIT_REQUESTED);
    // Returns when Run() does, which now needs the second window to agree. The application object
    // still exists, so its windows can be counted below.
    running.Join();
    EXPECT_EQ(journal.Count("deleted second view"), 1u) << "gone before Run() returned";
    EXPECT_EQ(journal.Count("quit requested second"), 2u);
    EXPECT_EQ(app->CountWindows(), 0);
}

TEST(WindowTest, QuitOnWindowCloseQuitsTheApplication)
{
    Journal journal;
    RunningApp running(new QuitApp);
    auto* window = new ProbeWindow(&journal, B_QUIT_ON_WINDOW_CLOSE, "last");
    window->Show();
    // Only the window is asked. The flag makes its closing end the application, and without that
    // the join would not return.
    window->PostMessage(B_QUIT_REQUESTED);
    running.Join();
    EXPECT_EQ(journal.Count("quit requested last"), 1u) << "asked once, not again by the app";
}

// A view that takes a drop, relabels it and posts it on to its window, as picker views do.
class PassOnView : public BView
{
public:
    PassOnView(BRect frame, Journal* journal)
        : BView(frame, "pass on", B_FOLLOW_NONE, B_WILL_DRAW), fJournal(journal)
    {
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->WasDropped()) {
            fJournal->Add("drop view " + std::to_string(message->what));
            // Relabeled in place; the message keeps its drop mark and point, which is how the
            // window can still report it as dropped at 110,110.
            message->what = 'PASS';
            Window()->PostMessage(message);
            // Leaves out the base class, which would pass the original on to the window as well
            // and make it count this drop twice.
            return;
        }
        BView::MessageReceived(message);
    }

private:
    Journal* fJournal;
};

// Journals the dropped messages that reach the window itself, whether passed on by a view or
// dropped where no view lies. The points it reports are in screen coordinates.
class DropWindow : public BWindow
{
public:
    explicit DropWindow(Journal* journal)
        : BWindow(BRect(100, 100, 199, 149), "drops", B_TITLED_WINDOW, 0), fJournal(journal)
    {
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->WasDropped())
            fJournal->Add(std::string("drop window ") +
                          (message->what == 'PASS' ? "PASS" : "other") + " at " +
                          Point(message->DropPoint()));
        BWindow::MessageReceived(message);
    }

private:
    Journal* fJournal;
};

TEST(WindowTest, DropsGoToTheViewUnderThemAndWhatAViewPassesOnStaysWithTheWindow)
{
    Journal journal;
    auto* window = new DropWindow(&journal);
    window->AddChild(new PassOnView(BRect(0, 0, 49, 49), &journal));
    window->Show();

    // Delivers a drop as the backend would: the dropped message travels inside a kMsgDeliverDrop
    // message, which tells the window to look for the view under the point.
    auto deliver = [&](BPoint screen) {
        BMessage dropped('PSTE');
        velmoor::MessageAccess::MarkDropped(dropped, screen);
        BMessage delivery(velmoor::kMsgDeliverDrop);
        delivery.AddMessage("message", &dropped);
        window->PostMessage(&delivery);
    };
    deliver(BPoint(110, 110)); // on the view
    ASSERT_TRUE(journal.WaitFor("drop window PASS at 110,110"));
    deliver(BPoint(180, 140)); // on the bare window
    ASSERT_TRUE(journal.WaitFor("drop window other at 180,140"));

    // A dropped message posted to the window itself is not a new drop on the view under it.
    BMessage posted('PSTE');
    velmoor::MessageAccess::MarkDropped(posted, BPoint(110, 110));
    window->PostMessage(&posted);
    ASSERT_TRUE(journal.WaitFor("drop window other at 110,110"));
    // One for the first drop alone: neither the message the view passed on nor the one posted
    // directly went back to it. The window saw three, namely those two and the drop on its bare
    // part.
    EXPECT_EQ(journal.Count("drop view"), 1u);
    EXPECT_EQ(journal.Count("drop window"), 3u);
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

} // namespace
