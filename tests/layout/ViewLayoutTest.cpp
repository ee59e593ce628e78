// Layouts of views, built with the layout builder as the programs build theirs, computed in a
// bitmap that hosts the views (no display needed).
#include <Bitmap.h>
#include <Box.h>
#include <Button.h>
#include <ControlLook.h>
#include <LayoutBuilder.h>
#include <Message.h>
#include <TextControl.h>
#include <View.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Hosts a view in a bitmap, sizes it to its preferred size and lays it out.
class Host
{
public:
    explicit Host(BView* view) : fBitmap(BRect(0, 0, 799, 599), B_RGB32, true), fView(view)
    {
        fBitmap.Lock();
        fBitmap.AddChild(view);
        Relayout();
    }
    ~Host() { fBitmap.Unlock(); }

    void Relayout()
    {
        BSize preferred = fView->PreferredSize();
        fView->ResizeTo(preferred.width, preferred.height);
        fView->Layout(false);
    }

private:
    BBitmap fBitmap;
    BView* fView;
};

BView* FixedView(const char* name, float width, float height)
{
    return new BView(BRect(0, 0, width, height), name, B_FOLLOW_NONE, B_WILL_DRAW);
}

// The picker panel: picker, separator, palette of 40 swatches, and the row with an icon
// button and Cancel and OK.
struct Panel
{
    BView* root;
    BView* picker;
    BBox* separator;
    BView* palette;
    BView* swatches[40];
    BView* eyeDropper;
    BButton* cancel;
    BButton* ok;

    Panel()
    {
        root = new BView("panel", 0);
        picker = FixedView("picker", 246, 239);
        separator = new BBox(BRect(0, 0, 0, 0), "", B_FOLLOW_ALL, B_FRAME_EVENTS, B_FANCY_BORDER);
        separator->SetExplicitMaxSize(BSize(B_SIZE_UNLIMITED, 1));
        palette = new BView("containers view", B_WILL_DRAW);
        for (BView*& swatch : swatches) {
            swatch = FixedView("swatch", 19, 19);
            swatch->SetExplicitMinSize(BSize(19, 19));
            swatch->SetExplicitMaxSize(BSize(19, 19));
        }
        eyeDropper = FixedView("eye dropper", 10, 10);
        eyeDropper->SetExplicitSize(BSize(16, 16));
        eyeDropper->SetExplicitAlignment(
            BAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_VERTICAL_CENTER));
        cancel = new BButton("cancel button", "Cancel", new BMessage('cncl'));
        ok = new BButton("ok button", "OK", new BMessage('done'));
        ok->SetExplicitAlignment(BAlignment(B_ALIGN_RIGHT, B_ALIGN_VERTICAL_CENTER));

        BLayoutBuilder::Group<>(root, B_VERTICAL, B_USE_SMALL_SPACING)
            .SetInsets(B_USE_DEFAULT_SPACING)
            .Add(picker)
            .Add(separator)
            .Add(palette)
            .AddGroup(B_HORIZONTAL, B_USE_DEFAULT_SPACING, 1.0f)
            .AddGroup(B_VERTICAL, 0, 1.0f)
            .AddGlue()
            .Add(eyeDropper)
            .AddGlue()
            .End()
            .AddGlue()
            .Add(cancel)
            .Add(ok)
            .End();
    }
};

// Builds the palette's layout as the swatch palette does: glue, a 4 x 10 grid, glue.
void BuildPalette(Panel& panel)
{
    BLayoutBuilder::Group<> outer(panel.palette, B_HORIZONTAL, B_USE_DEFAULT_SPACING);
    BLayoutBuilder::Group<BLayoutBuilder::Group<>> inner =
        outer.AddGroup(B_HORIZONTAL, 0, 1.0f).SetInsets(0, 0, 0, 0).AddGlue();
    BLayoutBuilder::Grid<BLayoutBuilder::Group<BLayoutBuilder::Group<>>> grid =
        inner.AddGrid(1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 40; i++) {
        int band = i / 20, k = i % 20;
        grid.Add(panel.swatches[i], k / 2, 2 * band + k % 2);
    }
    grid.End().AddGlue().End();
}

TEST(ViewLayout, PanelLayoutPlacesEveryPart)
{
    Panel panel;
    BuildPalette(panel);
    Host host(panel.root);

    const float inset = be_control_look->DefaultItemSpacing();
    const float small = be_control_look->SmallItemSpacing();
    BRect picker = panel.picker->Frame();
    EXPECT_EQ(picker.LeftTop(), BPoint(inset, inset));
    EXPECT_FLOAT_EQ(picker.Width(), 246);
    EXPECT_FLOAT_EQ(picker.Height(), 239);
    // The panel is as wide as its widest part plus the insets.
    EXPECT_FLOAT_EQ(panel.root->Bounds().Width(), 246 + 2 * inset);

    // The separator: one pixel high, across the whole width inside the insets.
    BRect separator = panel.separator->Frame();
    EXPECT_FLOAT_EQ(separator.Height(), 0);
    EXPECT_FLOAT_EQ(separator.left, inset);
    EXPECT_FLOAT_EQ(separator.Width(), 246);
    EXPECT_FLOAT_EQ(separator.top, picker.bottom + 1 + small);

    // The palette takes the width; its grid is centred in it with a pitch of 21 pixels.
    BRect palette = panel.palette->Frame();
    EXPECT_FLOAT_EQ(palette.top, separator.bottom + 1 + small);
    EXPECT_FLOAT_EQ(palette.Width(), 246);
    EXPECT_FLOAT_EQ(palette.Height(), 4 * 21 - 2);
    float gridLeft = panel.swatches[0]->Frame().left;
    float gridRight = panel.swatches[38]->Frame().right;
    EXPECT_FLOAT_EQ(gridRight - gridLeft, 10 * 21 - 2);
    EXPECT_LE(std::fabs(gridLeft - (palette.Width() - gridRight)), 1);
    for (int i = 0; i < 40; i++) {
        SCOPED_TRACE(i);
        int band = i / 20, k = i % 20;
        BRect swatch = panel.swatches[i]->Frame();
        EXPECT_FLOAT_EQ(swatch.left, gridLeft + 21 * (k / 2));
        EXPECT_FLOAT_EQ(swatch.top, 21 * (2 * band + k % 2));
        EXPECT_FLOAT_EQ(swatch.Width(), 19);
        EXPECT_FLOAT_EQ(swatch.Height(), 19);
    }

    // The bottom row: OK at the right edge, Cancel one default spacing left of it, the icon
    // at the left, centred vertically in the row.
    BRect ok = panel.ok->Frame();
    BRect cancel = panel.cancel->Frame();
    EXPECT_FLOAT_EQ(ok.right, panel.root->Bounds().right - inset);
    EXPECT_FLOAT_EQ(ok.left - cancel.right - 1, inset);
    EXPECT_FLOAT_EQ(ok.bottom, panel.root->Bounds().bottom - inset);
    EXPECT_FLOAT_EQ(ok.top, palette.bottom + 1 + small);
    BRect eye = panel.eyeDropper->Frame();
    EXPECT_FLOAT_EQ(eye.left, inset);
    EXPECT_FLOAT_EQ(eye.Width(), 16);
    EXPECT_LE(std::fabs((eye.top - ok.top) - (ok.bottom - eye.bottom)), 1);
}

TEST(ViewLayout, ViewsWithoutLayoutKeepTheirFrameSize)
{
    BView* plain = FixedView("plain", 50, 50);
    EXPECT_EQ(plain->MinSize(), BSize(50, 50));
    EXPECT_EQ(plain->MaxSize(), BSize(50, 50));
    EXPECT_EQ(plain->PreferredSize(), BSize(50, 50));
    plain->SetExplicitMaxSize(BSize(B_SIZE_UNLIMITED, B_SIZE_UNSET));
    EXPECT_EQ(plain->MaxSize(), BSize(B_SIZE_UNLIMITED, 50));
    plain->SetExplicitMinSize(BSize(B_SIZE_UNSET, 70));
    EXPECT_EQ(plain->MinSize(), BSize(50, 70));
    EXPECT_EQ(plain->MaxSize().height, 70);
    EXPECT_EQ(plain->ExplicitMinSize(), BSize(B_SIZE_UNSET, 70));
    delete plain;
}

TEST(ViewLayout, AlignmentPlacesASmallerViewInItsCell)
{
    BView* root = new BView("root", 0);
    BView* tall = FixedView("tall", 100, 80);
    BView* preview = FixedView("preview", 50, 50);
    preview->SetExplicitAlignment(BAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_BOTTOM));
    BLayoutBuilder::Group<>(root, B_HORIZONTAL, 0)
        .AddGlue()
        .Add(preview)
        .AddStrut(B_USE_SMALL_SPACING)
        .Add(tall)
        .AddGlue();
    Host host(root);
    EXPECT_FLOAT_EQ(preview->Frame().bottom, tall->Frame().bottom);
    EXPECT_FLOAT_EQ(preview->Frame().Height(), 50);
    EXPECT_FLOAT_EQ(tall->Frame().left - preview->Frame().right - 1,
                    be_control_look->SmallItemSpacing());
}

TEST(ViewLayout, ChildrenFollowTheLayout)
{
    BView* root = new BView("root", 0);
    BGroupLayout* group = new BGroupLayout(B_VERTICAL, 0);
    root->SetLayout(group);
    EXPECT_EQ(root->GetLayout(), group);
    EXPECT_EQ(group->Owner(), root);

    // AddChild on a view with a layout puts the child into the layout.
    BView* first = FixedView("first", 20, 10);
    root->AddChild(first);
    EXPECT_EQ(group->CountItems(), 1);
    EXPECT_EQ(group->IndexOfView(first), 0);
    // AddView makes the view a child.
    BView* second = FixedView("second", 30, 10);
    group->AddView(second);
    EXPECT_EQ(second->Parent(), root);
    EXPECT_EQ(group->CountItems(), 2);

    Host host(root);
    EXPECT_FLOAT_EQ(second->Frame().top, 11);
    EXPECT_FLOAT_EQ(root->Bounds().Width(), 30);

    // A removed or deleted child leaves the layout.
    root->RemoveChild(first);
    EXPECT_EQ(group->CountItems(), 1);
    delete first;
    delete second;
    EXPECT_EQ(group->CountItems(), 0);
}

// A view that counts the invalidations it is told about.
class CountingView : public BView
{
public:
    CountingView() : BView(BRect(0, 0, 9, 9), "counting", B_FOLLOW_NONE, 0) {}
    void LayoutInvalidated(bool) override { invalidations++; }
    int invalidations = 0;
};

TEST(ViewLayout, InvalidationTravelsUpAndBack)
{
    BView* root = new BView("root", 0);
    CountingView* leaf = new CountingView;
    CountingView* observer = new CountingView;
    BView* middle = new BView("middle", 0);
    BLayoutBuilder::Group<>(middle, B_HORIZONTAL, 0).Add(leaf);
    BLayoutBuilder::Group<>(root, B_VERTICAL, 0).Add(middle).Add(observer);
    Host host(root);
    EXPECT_TRUE(root->IsLayoutValid());
    EXPECT_FLOAT_EQ(root->Bounds().Width(), 9);

    // A size change deep down reaches the top and changes the layout there.
    leaf->SetExplicitMinSize(BSize(39, 9));
    leaf->SetExplicitMaxSize(BSize(39, 9));
    EXPECT_FALSE(root->IsLayoutValid());
    EXPECT_GT(leaf->invalidations, 0);
    host.Relayout();
    EXPECT_FLOAT_EQ(root->Bounds().Width(), 39);
    EXPECT_FLOAT_EQ(leaf->Frame().Width(), 39);
    EXPECT_TRUE(root->IsLayoutValid());

    // Invalidating with descendants reaches every view below.
    int before = observer->invalidations;
    root->InvalidateLayout(true);
    EXPECT_EQ(observer->invalidations, before + 1);
    // ResetLayoutInvalidation marks the sizes as taken into account.
    leaf->ResetLayoutInvalidation();
    EXPECT_TRUE(leaf->IsLayoutValid());
}

TEST(ViewLayout, TextControlGrowsInWidthAndHonoursAMaximum)
{
    BView* root = new BView("root", 0);
    BTextControl* field = new BTextControl(nullptr, "#", nullptr, nullptr, 0x22000000);
    float maxWidth = 8 * be_control_look->DefaultItemSpacing();
    field->SetExplicitMaxSize(BSize(maxWidth, B_SIZE_UNSET));
    BView* wide = FixedView("wide", 300, 10);
    BLayoutBuilder::Group<>(root, B_VERTICAL, B_USE_DEFAULT_SPACING)
        .Add(wide)
        .AddGroup(B_HORIZONTAL, 0)
        .AddGlue()
        .Add(field)
        .AddGlue()
        .End();
    Host host(root);
    BRect frame = field->Frame();
    EXPECT_FLOAT_EQ(frame.Width(), maxWidth);
    EXPECT_LE(std::fabs(frame.left - (300 - frame.right)), 1);
    // Its height is its own: the one of a line of text.
    EXPECT_EQ(field->MaxSize().height, field->PreferredSize().height);
}

} // namespace
