// Views on their own: the tree, geometry, coordinates and resizing rules.
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks views as a tree: child order and lookup, coordinates, resizing, hiding, attachment and
// archiving. Tracker writes its attachment and frame hooks, with the view's name, into a log
// shared by the trackers of a test, so comparing the log with a list checks which hooks ran and in
// what order. Apart from the attachment test no window is involved, and the frame hooks run
// directly from the calls that change the frame. Views added to a parent are deleted with it; one
// that has been removed belongs to the test.
class Tracker : public BView
{
public:
    // The log is borrowed and must outlive the view. B_FRAME_EVENTS is set for every tracker;
    // without it FrameMoved() and FrameResized() would not be called.
    Tracker(BRect frame, const char* name, uint32 mode, std::vector<std::string>* log)
        : BView(frame, name, mode, B_FRAME_EVENTS), fLog(log)
    {
    }
    void AttachedToWindow() override { fLog->push_back(std::string("attached ") + Name()); }
    void AllAttached() override { fLog->push_back(std::string("all attached ") + Name()); }
    void DetachedFromWindow() override { fLog->push_back(std::string("detached ") + Name()); }
    void AllDetached() override { fLog->push_back(std::string("all detached ") + Name()); }
    void FrameResized(float width, float height) override
    {
        fLog->push_back(std::string("resized ") + Name() + " " + std::to_string(int(width)) + "x" +
                        std::to_string(int(height)));
    }
    void FrameMoved(BPoint where) override
    {
        fLog->push_back(std::string("moved ") + Name() + " " + std::to_string(int(where.x)) + "," +
                        std::to_string(int(where.y)));
    }

private:
    std::vector<std::string>* fLog;
};

TEST(ViewTest, ChildrenKeepTheirOrderAndCanBeFound)
{
    BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
    auto* a = new BView(BRect(0, 0, 9, 9), "a", B_FOLLOW_NONE, 0);
    auto* b = new BView(BRect(0, 0, 9, 9), "b", B_FOLLOW_NONE, 0);
    auto* c = new BView(BRect(0, 0, 9, 9), "c", B_FOLLOW_NONE, 0);
    auto* grandchild = new BView(BRect(0, 0, 1, 1), "deep", B_FOLLOW_NONE, 0);
    parent.AddChild(a);
    parent.AddChild(c);
    // The second argument names the sibling to insert before, which gives a, b, c rather than the
    // order of the calls.
    parent.AddChild(b, c);
    c->AddChild(grandchild);
    ASSERT_EQ(parent.CountChildren(), 3);
    EXPECT_EQ(parent.ChildAt(0), a);
    EXPECT_EQ(parent.ChildAt(1), b);
    EXPECT_EQ(parent.ChildAt(2), c);
    EXPECT_EQ(parent.ChildAt(3), nullptr);
    EXPECT_EQ(a->NextSibling(), b);
    EXPECT_EQ(c->NextSibling(), nullptr);
    EXPECT_EQ(c->PreviousSibling(), b);
    EXPECT_EQ(b->Parent(), &parent);
    EXPECT_EQ(parent.FindView("deep"), grandchild);
    EXPECT_EQ(parent.FindView("parent"), &parent);
    EXPECT_EQ(parent.FindView("nobody"), nullptr);

    parent.AddChild(a); // already a child: nothing happens
    EXPECT_EQ(parent.CountChildren(), 3);
    EXPECT_TRUE(b->RemoveSelf());
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(parent.CountChildren(), 2);
    EXPECT_FALSE(parent.RemoveChild(b));
    // It is no longer in the tree, so the parent's destructor will not free it.
    delete b;
}

TEST(ViewTest, CoordinatesConvertThroughTheTree)
{
    BView parent(BRect(10, 20, 109, 119), "parent", B_FOLLOW_NONE, 0);
    auto* child = new BView(BRect(5, 6, 24, 25), "child", B_FOLLOW_NONE, 0);
    parent.AddChild(child);
    EXPECT_EQ(child->Bounds(), BRect(0, 0, 19, 19));
    EXPECT_EQ(child->ConvertToParent(BPoint(1, 1)), BPoint(6, 7));
    EXPECT_EQ(child->ConvertFromParent(BPoint(6, 7)), BPoint(1, 1));
    EXPECT_EQ(child->ConvertToParent(BRect(0, 0, 1, 1)), BRect(5, 6, 6, 7));
    // Without a window, the top of the tree is the screen's origin.
    EXPECT_EQ(child->ConvertToScreen(BPoint(0, 0)), BPoint(15, 26));
    EXPECT_EQ(child->ConvertFromScreen(BPoint(15, 26)), BPoint(0, 0));

    // Scrolling moves the origin of the bounds and leaves the frame alone, so a point converts by
    // subtracting the scroll offset and adding the frame's corner: 3 - 3 + 5 = 5 and 4 - 4 + 6 =
    // 6.
    child->ScrollTo(BPoint(3, 4));
    EXPECT_EQ(child->Bounds(), BRect(3, 4, 22, 23));
    EXPECT_EQ(child->Frame(), BRect(5, 6, 24, 25));
    EXPECT_EQ(child->ConvertToParent(BPoint(3, 4)), BPoint(5, 6));
}

TEST(ViewTest, ResizingModesFollowTheParentsEdges)
{
    struct Case
    {
        uint32 mode;
        BRect expected; // after the parent grows by 20 x 10
    };
    // The parent's right edge moves by 20 and its bottom by 10. Following both left and right
    // stretches the child, 29 + 20 = 49; a centered child keeps its size and moves by half the
    // growth, from (10, 10) to (20, 15).
    const Case cases[] = {
        {B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
        {B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
        {B_FOLLOW_ALL_SIDES, BRect(10, 10, 49, 39)},
        {B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(30, 20, 49, 39)},
        {B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 49, 29)},
        {B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(20, 15, 39, 34)},
        {B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 29, 39)},
    };
    // There is one hex digit per edge, in the order top, left, bottom, right, naming the parent
    // side it follows. In 0x1212 the bottom edge follows the top and the right edge the left, so
    // the size stays; in 0x1234 each edge follows its own side.
    EXPECT_EQ(B_FOLLOW_LEFT | B_FOLLOW_TOP, 0x1212u);
    EXPECT_EQ(B_FOLLOW_ALL_SIDES, 0x1234u);
    for (const Case& c : cases) {
        BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
        auto* child = new BView(BRect(10, 10, 29, 29), "child", c.mode, 0);
        parent.AddChild(child);
        parent.ResizeBy(20, 10);
        EXPECT_EQ(child->Frame(), c.expected) << std::hex << c.mode;
    }
}

TEST(ViewTest, FrameHooksRunOnlyWithFrameEvents)
{
    std::vector<std::string> log;
    BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
    auto* child = new Tracker(BRect(0, 0, 9, 9), "child", B_FOLLOW_ALL_SIDES, &log);
    parent.AddChild(child);
    child->MoveTo(5, 5);
    child->ResizeTo(20, 20);
    // The child follows all sides, so its width grows from 20 to 30 while its corner stays at (5,
    // 5): a resize is logged and no move.
    parent.ResizeBy(10, 0);
    const std::vector<std::string> expected = {"moved child 5,5", "resized child 20x20",
                                               "resized child 30x20"};
    EXPECT_EQ(log, expected);
    auto* quiet = new BView(BRect(0, 0, 9, 9), "quiet", B_FOLLOW_NONE, 0);
    parent.AddChild(quiet);
    quiet->MoveTo(1, 1); // no hook, and no crash
    EXPECT_EQ(quiet->Frame().LeftTop(), BPoint(1, 1));
}

TEST(ViewTest, HiddenIsNestedAndInherited)
{
    BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
    auto* child = new BView(BRect(0, 0, 9, 9), "child", B_FOLLOW_NONE, 0);
    parent.AddChild(child);
    EXPECT_FALSE(child->IsHidden());
    parent.Hide();
    EXPECT_TRUE(child->IsHidden());
    // Asked from the child's own standpoint, the search stops there and the parent's Hide() is not
    // counted.
    EXPECT_FALSE(child->IsHidden(child));
    child->Hide();
    parent.Show();
    EXPECT_TRUE(child->IsHidden());
    child->Show();
    EXPECT_FALSE(child->IsHidden());
    child->Show(); // one Show too many: a Hide is then needed twice
    child->Hide();
    // Counted from 0, the extra Show() makes -1 and Hide() brings it back to 0, which is not
    // hidden.
    EXPECT_FALSE(child->IsHidden());
}

TEST(ViewTest, AttachHooksRunTopDownThenBottomUp)
{
    std::vector<std::string> log;
    auto* window = new BWindow(BRect(0, 0, 99, 99), "hooks", B_TITLED_WINDOW, 0);
    auto* outer = new Tracker(BRect(0, 0, 49, 49), "outer", B_FOLLOW_NONE, &log);
    // Added before outer has a window, so nothing is logged yet: both views attach together when
    // outer joins the window.
    outer->AddChild(new Tracker(BRect(0, 0, 9, 9), "inner", B_FOLLOW_NONE, &log));
    window->AddChild(outer);
    const std::vector<std::string> attached = {"attached outer", "attached inner",
                                               "all attached inner", "all attached outer"};
    EXPECT_EQ(log, attached);
    EXPECT_EQ(outer->Window(), window);
    EXPECT_EQ(outer->Parent(), nullptr) << "the window's own top view is nobody's parent";
    EXPECT_EQ(window->FindView("inner"), outer->ChildAt(0));
    log.clear();
    window->RemoveChild(outer);
    const std::vector<std::string> detached = {"detached outer", "detached inner",
                                               "all detached inner", "all detached outer"};
    EXPECT_EQ(log, detached);
    EXPECT_EQ(outer->Window(), nullptr);
    delete outer;
    // Quit() deletes the window, which is why it is made with new and not deleted here.
    window->Quit();
}

TEST(ViewTest, ArchiveKeepsFrameFlagsAndColors)
{
    BView view(BRect(1, 2, 30, 40), "archived", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE);
    view.SetViewColor(10, 20, 30);
    view.SetHighColor(40, 50, 60);
    BMessage archive;
    ASSERT_EQ(view.Archive(&archive), B_OK);
    std::unique_ptr<BArchivable> object(BView::Instantiate(&archive));
    auto* copy = dynamic_cast<BView*>(object.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Name(), "archived");
    EXPECT_EQ(copy->Frame(), view.Frame());
    EXPECT_EQ(copy->ResizingMode(), view.ResizingMode());
    EXPECT_EQ(copy->Flags(), view.Flags());
    EXPECT_EQ(copy->ViewColor(), make_color(10, 20, 30));
    EXPECT_EQ(copy->HighColor(), make_color(40, 50, 60));
    BMessage other;
    // Instantiate() goes by the class name in the archive and returns null for one that names
    // another class.
    other.AddString("class", "BButton");
    EXPECT_EQ(BView::Instantiate(&other), nullptr);
}

} // namespace
