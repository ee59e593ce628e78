/*
 * Draws a border with an optional label set into its top edge, and sizes itself around its first
 * child. Border width and label height become insets in _Insets, which the size methods use to ask
 * for room and DoLayout, through InnerFrame, uses to hand it out, so the two must stay in step.
 * With a layout set, sizing and placement go to BView instead, while the border and label are
 * still drawn here.
 */
#include <Box.h>

#include <ControlLook.h>
#include <LayoutUtils.h>

#include "interface/layout/Placement.h"

#include <algorithm>
#include <cmath>

namespace {

// The label starts this far from the box's left edge.
constexpr float kLabelIndent = 10;

} // namespace

// A box always draws, whatever flags it is given: its border is all it is.
BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS), fBorder(border)
{
}

// B_FRAME_EVENTS is forced on because the repaint in FrameResized depends on that hook being
// called.
BBox::BBox(const char* name, uint32 flags, border_style border, BView* child)
    : BView(name, flags | B_WILL_DRAW | B_FRAME_EVENTS), fBorder(border)
{
    if (child != nullptr)
        AddChild(child);
}

// B_NAVIGABLE_JUMP makes the box a stop for keyboard navigation between groups of views.
BBox::BBox(border_style border, BView* child)
    : BView(nullptr, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP), fBorder(border)
{
    if (child != nullptr)
        AddChild(child);
}

BBox::~BBox() = default;

void BBox::SetBorder(border_style border)
{
    if (border == fBorder)
        return;
    fBorder = border;
    // Going to or from B_NO_BORDER changes the insets by 1 on the sides, so the child may have to
    // move.
    InvalidateLayout();
    if (Window() != nullptr)
        Invalidate();
}

void BBox::SetLabel(const char* label)
{
    // Null removes the label. An empty string still counts as one: it keeps the label's height at
    // the top, though Draw paints no text.
    fHasLabel = label != nullptr;
    fLabel = fHasLabel ? label : "";
    InvalidateLayout();
    if (Window() != nullptr)
        Invalidate();
}

const char* BBox::Label() const
{
    return fHasLabel ? fLabel.c_str() : nullptr;
}

// Puts the top border line halfway down the label: ascent 9.3 and descent 2.6 round up to 10 + 3 =
// 13, giving an offset of 6.
float BBox::TopBorderOffset()
{
    if (!fHasLabel)
        return 0;
    font_height height;
    GetFontHeight(&height);
    return std::floor((std::ceil(height.ascent) + std::ceil(height.descent)) / 2);
}

// The top inset is the larger of border and label height, not their sum, since the line runs
// behind the text. With a 13 high label the child starts at 13, without one at 1.
void BBox::_Insets(float* left, float* top, float* right, float* bottom)
{
    float border = fBorder == B_NO_BORDER ? 0 : 1;
    *left = *right = *bottom = border;
    *top = border;
    if (fHasLabel) {
        font_height height;
        GetFontHeight(&height);
        *top = std::max(border, std::ceil(height.ascent) + std::ceil(height.descent));
    }
}

BRect BBox::InnerFrame()
{
    float left, top, right, bottom;
    _Insets(&left, &top, &right, &bottom);
    return velmoor::layout::InsetSides(Bounds(), left, top, right, bottom);
}

BView* BBox::_Child() const
{
    return CountChildren() > 0 ? ChildAt(0) : nullptr;
}

void BBox::Draw(BRect updateRect)
{
    rgb_color base = ViewColor();
    BRect frame = Bounds();
    frame.top += TopBorderOffset();
    be_control_look->DrawBorder(this, frame, updateRect, base, fBorder);

    if (fHasLabel && !fLabel.empty()) {
        font_height height;
        GetFontHeight(&height);
        float textHeight = std::ceil(height.ascent) + std::ceil(height.descent);
        float width = std::ceil(StringWidth(fLabel.c_str()));
        // The patch reaches 3 past the text on both sides, to leave a gap in the border: text 40
        // wide gives 7 to 52, and the inset below brings it back to 10 to 49.
        BRect labelRect(kLabelIndent - 3, 0, kLabelIndent + width + 2, textHeight - 1);
        labelRect.right = std::min(labelRect.right, Bounds().right - kLabelIndent);
        PushState();
        // The border is already drawn, so the patch in the background colour must come after it
        // and before the text.
        SetHighColor(base);
        FillRect(labelRect);
        PopState();
        be_control_look->DrawLabel(this, fLabel.c_str(), labelRect.InsetByCopy(3, 0), updateRect,
                                   base, 0);
    }
}

void BBox::FrameResized(float width, float height)
{
    // The border moves with the edges: redraw all of it.
    Invalidate();
    BView::FrameResized(width, height);
}

void BBox::AttachedToWindow()
{
    // Draw takes its base colour from ViewColor, so the parent's colour is adopted here, replacing
    // one set before attaching.
    if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
    BView::AttachedToWindow();
}

void BBox::GetPreferredSize(float* width, float* height)
{
    // An empty box asks for its frame's size, as any view does.
    if (GetLayout() != nullptr || (_Child() == nullptr && !fHasLabel)) {
        BView::GetPreferredSize(width, height);
        return;
    }
    BSize size = PreferredSize();
    if (width != nullptr)
        *width = size.width;
    if (height != nullptr)
        *height = size.height;
}

namespace {

// An unlimited size stays exactly B_SIZE_UNLIMITED instead of growing past it.
BSize Grow(BSize size, float horizontal, float vertical)
{
    auto grow = [](float value, float by) {
        return value >= B_SIZE_UNLIMITED ? B_SIZE_UNLIMITED : value + by;
    };
    return BSize(grow(size.width, horizontal), grow(size.height, vertical));
}

} // namespace

BSize BBox::MinSize()
{
    if (GetLayout() != nullptr || (_Child() == nullptr && !fHasLabel))
        return BView::MinSize();
    float left, top, right, bottom;
    _Insets(&left, &top, &right, &bottom);
    // A BSize is one less than the pixels covered, hence the -1: two borders of 1 give width 1,
    // which is two pixels.
    BSize base(left + right - 1, top + bottom - 1);
    if (BView* child = _Child())
        base = Grow(child->MinSize(), left + right, top + bottom);
    // Text 40 wide asks for at least 60, even around a narrower child.
    if (fHasLabel)
        base.width =
            std::max(base.width, std::ceil(StringWidth(fLabel.c_str())) + 2 * kLabelIndent);
    return BLayoutUtils::ComposeMinSize(ExplicitMinSize(), ExplicitMaxSize(), base);
}

BSize BBox::MaxSize()
{
    if (GetLayout() != nullptr || (_Child() == nullptr && !fHasLabel))
        return BView::MaxSize();
    float left, top, right, bottom;
    _Insets(&left, &top, &right, &bottom);
    BSize base(B_SIZE_UNLIMITED, B_SIZE_UNLIMITED);
    if (BView* child = _Child())
        base = Grow(child->MaxSize(), left + right, top + bottom);
    return BLayoutUtils::ComposeMaxSize(ExplicitMinSize(), ExplicitMaxSize(), base);
}

BSize BBox::PreferredSize()
{
    if (GetLayout() != nullptr || (_Child() == nullptr && !fHasLabel))
        return BView::PreferredSize();
    float left, top, right, bottom;
    _Insets(&left, &top, &right, &bottom);
    BSize base = MinSize();
    if (BView* child = _Child())
        base = Grow(child->PreferredSize(), left + right, top + bottom);
    // The child's size replaces the base, dropping the label's width; the clamp to the minimum
    // below restores it. A child 30 wide gives 32, raised to 60 by a 40 wide label.
    BSize preferred = BLayoutUtils::ComposeSize(ExplicitPreferredSize(), base);
    BSize min = MinSize();
    BSize max = MaxSize();
    BLayoutUtils::FixSizeConstraints(min, max, preferred);
    return preferred;
}

void BBox::DoLayout()
{
    if (GetLayout() != nullptr) {
        BView::DoLayout();
        return;
    }
    // Only the first child is placed; further children keep their frames.
    BView* child = _Child();
    if (child == nullptr)
        return;
    BRect inner = InnerFrame();
    child->MoveTo(inner.LeftTop());
    child->ResizeTo(inner.Width(), inner.Height());
}
