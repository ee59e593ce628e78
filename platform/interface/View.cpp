/*
 * Keeps the tree of views and links it to a host: geometry, clipping, update drawing, attachment,
 * focus, coordinates and invalidation. Host positions and clip rectangles are worked out on
 * demand, parent before child, and reused while the host's clip generation stays the same, so code
 * that changes the tree calls TreeChanged before it relies on positions again. Changes send dirty
 * areas in host coordinates to the host, and DrawTreeForUpdate later draws parents before
 * children. Views with no drawing settings of their own read one shared default state.
 */
#include <View.h>

#include <Cursor.h>
#include <Message.h>
#include <Region.h>
#include <Shape.h>
#include <Window.h>

#include "interface/Backend.h"
#include "interface/PixelGeometry.h"
#include "interface/RegionAccess.h"
#include "interface/ViewPrivate.h"
#include "interface/WindowPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

using velmoor::Intersect;
using velmoor::IsEmpty;
using velmoor::RoundToPixel;
using velmoor::ViewAccess;
using velmoor::ViewState;

namespace {

// The pixels of a view's frame in host coordinates, its parent's origin being parentOrigin.
clipping_rect FrameInHost(BRect frame, BPoint parentOrigin)
{
    // Rounds the corner and the size separately, so a view has the same number of pixels wherever
    // its parent lies. The edges are inclusive: a frame from 10 to 19 has width 9 and covers ten
    // columns.
    int32 left = RoundToPixel(parentOrigin.x + frame.left);
    int32 top = RoundToPixel(parentOrigin.y + frame.top);
    return {left, top, left + RoundToPixel(frame.Width()), top + RoundToPixel(frame.Height())};
}

} // namespace

namespace velmoor {

SharedFont::SharedFont()
{
    // Never destroyed: window threads may still draw while the process exits.
    static auto* plain = new std::shared_ptr<BFont>(std::make_shared<BFont>());
    // The static pointer counts as a holder too, so the use count here is at least 2 and Edit
    // copies the plain font instead of changing it for everyone.
    fFont = *plain;
}

BFont& SharedFont::Edit()
{
    // Only the view's own thread copies its levels, so no other holder can appear meanwhile.
    if (fFont.use_count() > 1)
        fFont = std::make_shared<BFont>(*fFont);
    return *fFont;
}

void SharedFont::Set(const BFont& font)
{
    // An equal font changes nothing, so a shared object stays shared and no copy is made.
    if (font == *fFont)
        return;
    if (fFont.use_count() > 1)
        fFont = std::make_shared<BFont>(font);
    else
        *fFont = font;
}

namespace {

// The levels of a view that has no drawing state of its own. Never destroyed, as the plain
// font is not.
const DrawStateStack& DefaultLevels()
{
    static const auto* levels = new DrawStateStack;
    return *levels;
}

// Decides whether a state may be thrown away and replaced by the defaults. A new DrawState field
// has to be compared here too, or ReleaseAfterDrawing would silently drop its value.
bool IsDefault(const DrawState& state)
{
    const DrawState& plain = DefaultLevels().back();
    return state.high == plain.high && state.low == plain.low && state.penSize == plain.penSize &&
           state.mode == plain.mode && state.srcAlpha == plain.srcAlpha &&
           state.alphaFunc == plain.alphaFunc && state.origin == plain.origin &&
           state.pen == plain.pen && !state.hasClip && state.font.Get() == plain.font.Get();
}

} // namespace

// Reading allocates nothing: a view without a state of its own sees the shared defaults.
const DrawStateStack& ViewState::Levels() const
{
    return drawing != nullptr ? drawing->stack : DefaultLevels();
}

// Creates the view's own state at the first need. The reference ends when ReleaseAfterDrawing
// drops the state.
ViewDrawingState& ViewState::Drawing()
{
    if (drawing == nullptr)
        drawing = std::make_unique<ViewDrawingState>();
    return *drawing;
}

void ViewState::ReleaseAfterDrawing()
{
    // The state is kept while a level is pushed, while lines is set or while any value differs
    // from the defaults. Otherwise Levels gives the same values without it.
    if (drawing != nullptr && drawing->stack.size() == 1 && drawing->lines == nullptr &&
        IsDefault(drawing->stack.back()))
        drawing.reset();
}

} // namespace velmoor

// #pragma mark - clipping

namespace velmoor {

namespace {

// Per-view data that Validate() computes, kept beside ViewState.
struct Geometry
{
    // Right below left marks the rectangle as empty until it is computed.
    clipping_rect clipRect = {0, 0, -1, -1};
    BPoint origin; // unrounded host position of the view's (0, 0)
    bool shown = false;
};

// Derives a view's place from its parent's. A view without a parent has its frame in host
// coordinates already, which ends the recursion.
Geometry ComputeGeometry(BView* view, ViewHost* host)
{
    Geometry geometry;
    BView* parent = ViewAccess::Parent(view);
    BRect frame = view->Frame();
    BRect bounds = view->Bounds();
    if (parent == nullptr) {
        geometry.clipRect = FrameInHost(frame, BPoint(0, 0));
        // The origin is where the view's (0, 0) would lie, so scrolling moves it the other way: a
        // frame at 10 scrolled to 30 has its origin at -20.
        geometry.origin = BPoint(frame.left - bounds.left, frame.top - bounds.top);
        geometry.shown = ViewAccess::IsVisible(view);
        return geometry;
    }
    // The parent's cached values are read just below, so they have to be brought up to date first.
    // This climbs until it meets a valid ancestor or the top view.
    ViewAccess::Validate(parent);
    ViewState& parentState = ViewAccess::State(parent);
    BPoint parentOrigin(parentState.originX, parentState.originY);
    clipping_rect own = FrameInHost(frame, parentOrigin);
    // The parent's rectangle is already cut to its own parent's, so one intersection keeps the
    // view inside all its ancestors.
    geometry.clipRect = Intersect(own, parentState.clipRect);
    geometry.origin =
        BPoint(parentOrigin.x + frame.left - bounds.left, parentOrigin.y + frame.top - bounds.top);
    geometry.shown = parentState.shown && ViewAccess::IsVisible(view);
    (void)host;
    return geometry;
}

} // namespace

void ViewAccess::Validate(BView* view)
{
    ViewState& state = *view->fState;
    ViewHost* host = view->fHost;
    uint32 generation = host != nullptr ? host->ClipGeneration() : 0;
    // Only an attached view can reuse its values; a detached one has no generation to compare and
    // is computed on every call.
    if (host != nullptr && state.clipGeneration == generation)
        return;
    Geometry geometry = ComputeGeometry(view, host);
    state.clipRect = geometry.clipRect;
    state.originX = geometry.origin.x;
    state.originY = geometry.origin.y;
    state.shown = geometry.shown;
    BRect bounds = view->Bounds();
    // Whole-pixel offset for drawing. It is rounded at the visible corner, not at (0, 0), so that
    // the left edge of the bounds lands on the pixel where the frame begins: with origin 10.4 and
    // bounds from 20, round(30.4) - 20 = 10.
    state.hostX = RoundToPixel(geometry.origin.x + bounds.left) - RoundToPixel(bounds.left);
    state.hostY = RoundToPixel(geometry.origin.y + bounds.top) - RoundToPixel(bounds.top);
    state.clipGeneration = generation;
}

// The pixels that belong to the view itself: its clip rectangle less its visible children. The
// reference is to the view's cached region, which a later call may rebuild, so copy it to keep it.
const BRegion& ViewAccess::Visible(BView* view)
{
    Validate(view);
    ViewState& state = *view->fState;
    ViewHost* host = view->fHost;
    // Generation 0 means not computed since attaching or detaching and never counts as a match.
    if (host != nullptr && state.visible != nullptr &&
        state.visibleGeneration == state.clipGeneration && state.visibleGeneration != 0)
        return *state.visible;
    if (state.visible == nullptr)
        state.visible = std::make_unique<BRegion>();
    BRegion& visible = *state.visible;
    // A detached, hidden or fully clipped view leaves the region empty, and that result is cached
    // as well.
    visible.MakeEmpty();
    if (host != nullptr && state.shown && !IsEmpty(state.clipRect)) {
        visible.Set(state.clipRect);
        BPoint origin(state.originX, state.originY);
        std::vector<clipping_rect> children;
        for (BView* child : view->fChildren) {
            if (!ViewAccess::IsVisible(child))
                continue;
            // Children are cut out whatever their view color, a transparent one included. Those
            // that lie outside the clip rectangle are dropped here.
            clipping_rect childRect =
                Intersect(FrameInHost(child->Frame(), origin), state.clipRect);
            if (!IsEmpty(childRect))
                children.push_back(childRect);
        }
        RegionAccess::ExcludeEach(&visible, children.data(), static_cast<int32>(children.size()));
    }
    state.visibleGeneration = state.clipGeneration;
    return visible;
}

BPoint ViewAccess::HostOrigin(BView* view)
{
    Validate(view);
    return BPoint(view->fState->hostX, view->fState->hostY);
}

// Uses the unrounded origin, unlike HostOrigin, which gives the whole-pixel offset used to place
// areas.
BPoint ViewAccess::FromHost(BView* view, BPoint point)
{
    Validate(view);
    return BPoint(point.x - view->fState->originX, point.y - view->fState->originY);
}

bool ViewAccess::TakesPointerAt(BView* view, int32 hostX, int32 hostY)
{
    Validate(view);
    ViewState& state = *view->fState;
    // No shape means the whole view takes the pointer, while a shape without any polygon takes it
    // nowhere.
    if (state.inputShape == nullptr)
        return true;
    // The pixel's centre, in the coordinates the view draws its shapes in; even-odd rule.
    float x = hostX + 0.5f - state.hostX;
    float y = hostY + 0.5f - state.hostY;
    bool inside = false;
    for (const std::vector<BPoint>& polygon : *state.inputShape) {
        // j trails i and starts at the last point, so the edge from last to first is tested too
        // and polygons need no closing point.
        for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const BPoint& a = polygon[i];
            const BPoint& b = polygon[j];
            // An edge counts only if its ends lie on different sides of y, which also keeps b.y -
            // a.y from being zero. From (10, 0) to (20, 10) at y = 5 the crossing is at x = 15, so
            // a point at 12.5 flips inside and one at 16.5 does not.
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
    }
    return inside;
}

// Returns a region the caller may change, limited to within unless that is null. A view without
// children skips the cached region, as its clip rectangle is the whole answer.
BRegion ViewAccess::VisibleArea(BView* view, const BRegion* within)
{
    BRegion area;
    if (!view->fChildren.empty()) {
        const BRegion& visible = Visible(view);
        // A cheap test against the bounding frame avoids copying the region when nothing can
        // overlap.
        if (within != nullptr && !visible.Intersects(within->FrameInt()))
            return area;
        area = visible;
    } else {
        Validate(view);
        const ViewState& state = *view->fState;
        if (view->fHost == nullptr || !state.shown || IsEmpty(state.clipRect) ||
            (within != nullptr && IsEmpty(Intersect(state.clipRect, within->FrameInt()))))
            return area;
        area.Set(state.clipRect);
    }
    if (within != nullptr)
        area.IntersectWith(within);
    return area;
}

void ViewAccess::FillViewColor(BView* view, PixelBuffer* canvas, const BRegion& region)
{
    if (view->fViewColor == B_TRANSPARENT_COLOR)
        return;
    // Children are not part of this area, so a view's color never covers theirs.
    BRegion area = VisibleArea(view, &region);
    if (area.CountRects() > 0)
        FillWithColor(canvas, area, view->fViewColor);
}

// Calls Draw only if some pixel of the view is in the region. The update rectangle is the bounding
// box of those pixels in view coordinates, so it may include pixels outside the area: with the
// origin at -20, host columns 10 to 19 become 30 to 39.
void ViewAccess::DrawForUpdate(BView* view, const BRegion& region)
{
    BRegion area = VisibleArea(view, &region);
    if (area.CountRects() == 0)
        return;
    clipping_rect frame = area.FrameInt();
    ViewState& state = *view->fState;
    BRect update(frame.left - state.originX, frame.top - state.originY, frame.right - state.originX,
                 frame.bottom - state.originY);
    view->Draw(update);
    state.ReleaseAfterDrawing();
}

// Draws a view, then its children in list order, so a later sibling comes out on top. A hidden
// view ends the walk for its whole subtree.
void ViewAccess::DrawTreeForUpdate(BView* view, const BRegion& region)
{
    if (!IsVisible(view))
        return;
    // Without B_WILL_DRAW only the view's own Draw is skipped; its children are still visited.
    if (view->fFlags & B_WILL_DRAW)
        DrawForUpdate(view, region);
    for (BView* child : view->fChildren)
        DrawTreeForUpdate(child, region);
    // Drawing over the children needs both flags, so B_DRAW_ON_CHILDREN alone has no effect.
    if ((view->fFlags & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) != (B_WILL_DRAW | B_DRAW_ON_CHILDREN))
        return;
    // Over the children that have drawn: the whole frame, children included.
    Validate(view);
    ViewState& state = *view->fState;
    BRegion area;
    area.Set(state.clipRect);
    area.IntersectWith(&region);
    if (area.CountRects() == 0 || !state.shown)
        return;
    clipping_rect frame = area.FrameInt();
    BRect update(frame.left - state.originX, frame.top - state.originY, frame.right - state.originX,
                 frame.bottom - state.originY);
    // The flag holds only during DrawAfterChildren. Each change of it steps stateSerial, so a
    // comparison of serials notices both the start and the end.
    state.overChildren = true;
    state.stateSerial++;
    view->DrawAfterChildren(update);
    state.overChildren = false;
    state.stateSerial++;
    state.ReleaseAfterDrawing();
}

} // namespace velmoor

// #pragma mark - construction

BView::BView(const char* name, uint32 flags, BLayout* layout) : BHandler(name)
{
    _Init(BRect(0, 0, 0, 0), B_FOLLOW_NONE, flags);
    _InitLayout(layout);
}

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags) : BHandler(name)
{
    _Init(frame, resizingMode, flags);
    _InitLayout(nullptr);
}

BView::BView(BMessage* archive) : BHandler(archive)
{
    BRect frame(0, 0, 0, 0);
    int32 mode = B_FOLLOW_NONE;
    int32 flags = 0;
    if (archive != nullptr) {
        archive->FindRect("_frame", &frame);
        archive->FindInt32("_resize_mode", &mode);
        archive->FindInt32("_flags", &flags);
    }
    // _Init sets the defaults and creates fState, so it has to run before the archived colors are
    // applied. Fields missing from the archive keep the values set above.
    _Init(frame, static_cast<uint32>(mode), static_cast<uint32>(flags));
    _InitLayout(nullptr);
    if (archive == nullptr)
        return;
    rgb_color color;
    if (archive->FindColor("_view_color", &color) == B_OK)
        fViewColor = color;
    if (archive->FindColor("_high_color", &color) == B_OK)
        fState->Edit().high = color;
    if (archive->FindColor("_low_color", &color) == B_OK)
        fState->Edit().low = color;
    bool hidden = false;
    // One level of hiding is restored however many there were, as Archive stores only whether the
    // view was hidden.
    if (archive->FindBool("_hidden", &hidden) == B_OK && hidden)
        fShowLevel = 1;
}

void BView::_Init(BRect frame, uint32 resizingMode, uint32 flags)
{
    // Frames are kept in whole pixels so that a view always covers whole pixels.
    fFrame = BRect(std::round(frame.left), std::round(frame.top), std::round(frame.right),
                   std::round(frame.bottom));
    fResizingMode = resizingMode;
    fFlags = flags;
    fViewColor = ui_color(B_PANEL_BACKGROUND_COLOR);
    fState = std::make_unique<ViewState>();
}

// Leaves the parent or host first, then deletes the children, which the view owns. For this view
// the detach hooks reach only BView's own versions, because the derived part is already destroyed;
// the children still get their overrides.
BView::~BView()
{
    if (fParent != nullptr) {
        RemoveSelf();
    } else if (fHost != nullptr) {
        _CallAllDetached();
        _Detach();
    }
    while (!fChildren.empty()) {
        BView* child = fChildren.back();
        // Removing the child before deleting it clears its parent pointer, so its destructor does
        // not reach back into this list.
        RemoveChild(child);
        delete child;
    }
    _DestroyLayout();
}

BArchivable* BView::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BView"))
        return nullptr;
    return new (std::nothrow) BView(archive);
}

// Writes the view's own settings. The children are not added here, even when deep is true.
status_t BView::Archive(BMessage* into, bool deep) const
{
    status_t status = BHandler::Archive(into, deep);
    if (status != B_OK)
        return status;
    into->AddRect("_frame", fFrame);
    into->AddInt32("_resize_mode", static_cast<int32>(fResizingMode));
    into->AddInt32("_flags", static_cast<int32>(fFlags));
    into->AddColor("_view_color", fViewColor);
    into->AddColor("_high_color", fState->Current().high);
    into->AddColor("_low_color", fState->Current().low);
    if (fShowLevel > 0)
        into->AddBool("_hidden", true);
    return B_OK;
}

// #pragma mark - hooks

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
    // Tab moves the focus through the navigable views unless a view takes it for itself.
    if (numBytes == 1 && bytes != nullptr && bytes[0] == B_TAB) {
        if (BWindow* window = Window()) {
            bool backward = (modifiers() & B_SHIFT_KEY) != 0;
            // The modifiers recorded in the key message win over the current state, since Shift
            // may have been released by the time the message is handled.
            if (BMessage* message = window->CurrentMessage()) {
                int32 mods = 0;
                if (message->FindInt32("modifiers", &mods) == B_OK)
                    backward = (mods & B_SHIFT_KEY) != 0;
            }
            velmoor::WindowAccess::Private(window)->NavigateFocus(backward);
        }
    }
}

void BView::KeyUp(const char*, int32) {}

void BView::MakeFocus(bool focus)
{
    BWindow* window = Window();
    if (window == nullptr)
        return;
    velmoor::WindowPrivate* window_ = velmoor::WindowAccess::Private(window);
    BView* current = window_->Focus();
    if (focus) {
        if (current == this)
            return;
        // The old focus is told through its own MakeFocus, so an override hears of the loss before
        // the new view becomes the focus.
        if (current != nullptr)
            current->MakeFocus(false);
        window_->SetFocus(this);
    } else if (current == this) {
        window_->SetFocus(nullptr);
    }
}

void BView::WindowActivated(bool) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::Pulse() {}
void BView::TargetedByScrollView(BView*) {}

void BView::MessageReceived(BMessage* message)
{
    // BHandler passes it on along the chain: the parent view, then the window.
    BHandler::MessageReceived(message);
}

// #pragma mark - hierarchy

void BView::AddChild(BView* child, BView* before)
{
    // Refused calls do nothing and give no sign of it. A child that has a parent must be removed
    // from it first.
    if (child == nullptr || child->fParent != nullptr || child == this)
        return;
    if (child->fHost != nullptr)
        return; // the top view of a bitmap or window
    auto position = fChildren.end();
    if (before != nullptr) {
        position = std::find(fChildren.begin(), fChildren.end(), before);
        // A before that is not a child of this view cancels the call; the child is not appended
        // instead.
        if (position == fChildren.end())
            return;
    }
    fChildren.insert(position, child);
    child->fParent = this;
    child->SetNextHandler(this);
    _LayoutChildAdded(child);
    if (fHost != nullptr) {
        // Called ahead of the attach hooks so that positions they ask for take the new child into
        // account, and again after them because the hooks may change the tree.
        fHost->TreeChanged();
        child->_Attach(fHost);
        child->_CallAllAttached();
        fHost->TreeChanged();
        // The child's frame is in this view's coordinates, and the host origin turns it into host
        // pixels.
        BRegion area(child->Frame());
        area.OffsetBy(velmoor::ViewAccess::HostOrigin(this));
        fHost->Invalidate(area);
    }
}

// Unlinks the child without deleting it, so ownership goes back to the caller.
bool BView::RemoveChild(BView* child)
{
    if (child == nullptr || child->fParent != this)
        return false;
    if (fHost != nullptr) {
        // The area is marked and the hooks run while the child is still in the tree with its host,
        // so the hooks can still use Window() and their parent.
        BRegion area(child->Frame());
        area.OffsetBy(velmoor::ViewAccess::HostOrigin(this));
        fHost->Invalidate(area);
        child->_CallAllDetached();
        child->_Detach();
    }
    fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
    child->fParent = nullptr;
    child->SetNextHandler(nullptr);
    _LayoutChildRemoved(child);
    if (fHost != nullptr)
        fHost->TreeChanged();
    return true;
}

bool BView::RemoveSelf()
{
    return fParent != nullptr && fParent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
    return static_cast<int32>(fChildren.size());
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= fChildren.size())
        return nullptr;
    return fChildren[static_cast<size_t>(index)];
}

BView* BView::NextSibling() const
{
    if (fParent == nullptr)
        return nullptr;
    const std::vector<BView*>& siblings = fParent->fChildren;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
}

BView* BView::PreviousSibling() const
{
    if (fParent == nullptr)
        return nullptr;
    const std::vector<BView*>& siblings = fParent->fChildren;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
}

// Moves the child in front of before, or to the end of the list, which is drawn last, when before
// is null.
bool BView::ReorderChild(BView* child, BView* before)
{
    if (child == nullptr || child->fParent != this || before == child ||
        (before != nullptr && before->fParent != this))
        return false;
    auto at = std::find(fChildren.begin(), fChildren.end(), child);
    auto next = at + 1;
    // A child already in the right place counts as success and causes no redraw.
    if ((before == nullptr && next == fChildren.end()) ||
        (before != nullptr && next != fChildren.end() && *next == before))
        return true;
    // Erasing invalidates iterators, so the target position is looked up only afterwards.
    fChildren.erase(at);
    auto position =
        before != nullptr ? std::find(fChildren.begin(), fChildren.end(), before) : fChildren.end();
    fChildren.insert(position, child);
    if (fHost != nullptr) {
        fHost->TreeChanged();
        BRegion area(child->Frame());
        area.OffsetBy(velmoor::ViewAccess::HostOrigin(this));
        fHost->Invalidate(area);
    }
    return true;
}

BView* BView::Parent() const
{
    // The top view of a window is not a parent that programs see.
    if (fParent != nullptr && fParent->fParent == nullptr && fParent->fHost != nullptr &&
        fParent->fHost->TopView() == fParent)
        return nullptr;
    return fParent;
}

BWindow* BView::Window() const
{
    return fHost != nullptr ? fHost->HostWindow() : nullptr;
}

// Searches depth first, starting with this view, and returns the first match. A null name finds
// nothing.
BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (Name() != nullptr && std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : fChildren) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

// Links the subtree to the host from the top down, so a parent's AttachedToWindow runs before its
// children's. AllAttached comes in a separate pass from the bottom up.
void BView::_Attach(velmoor::ViewHost* host)
{
    fHost = host;
    if (BWindow* window = host->HostWindow()) {
        window->AddHandler(this);
        // Set after AddHandler so that the chain runs through the parent view; only a view without
        // a parent goes straight to the window.
        SetNextHandler(fParent != nullptr ? static_cast<BHandler*>(fParent)
                                          : static_cast<BHandler*>(window));
    }
    // Anything cached before belongs to another place in a tree, so both stamps are cleared before
    // the hooks can ask for positions.
    fState->clipGeneration = 0;
    fState->visibleGeneration = 0;
    _LayoutAttached();
    AttachedToWindow();
    for (BView* child : fChildren)
        child->_Attach(host);
}

void BView::_CallAllAttached()
{
    for (BView* child : fChildren)
        child->_CallAllAttached();
    AllAttached();
}

// Runs DetachedFromWindow from the top down and AllDetached from the bottom up. It has to come
// before _Detach, which takes away the host.
void BView::_CallAllDetached()
{
    DetachedFromWindow();
    for (BView* child : fChildren)
        child->_CallAllDetached();
    AllDetached();
}

void BView::_Detach()
{
    if (fHost == nullptr)
        return;
    // Children let go first, while this view is still attached.
    for (BView* child : fChildren)
        child->_Detach();
    fHost->ViewRemoved(this);
    if (BWindow* window = fHost->HostWindow()) {
        // The next handler is saved and put back around RemoveHandler, so a view inside a detached
        // subtree still points to its parent. A link to the window itself is cut.
        BHandler* next = NextHandler();
        window->RemoveHandler(this);
        SetNextHandler(next == window ? nullptr : next);
    }
    fHost = nullptr;
    fState->clipGeneration = 0;
    fState->visibleGeneration = 0;
}

// #pragma mark - visibility

void BView::Show()
{
    // Hide and Show count: two calls of Hide need two of Show. Only the step that reaches 0
    // repaints, and showing a visible view takes the level below 0, so one later Hide does not
    // hide it.
    fShowLevel--;
    if (fShowLevel == 0 && fHost != nullptr) {
        fHost->TreeChanged();
        Invalidate(Bounds());
        // The area is marked in the parent's coordinates too; a top view has only the call above.
        if (fParent != nullptr) {
            BRegion area(fFrame);
            area.OffsetBy(velmoor::ViewAccess::HostOrigin(fParent));
            fHost->Invalidate(area);
        }
    }
}

void BView::Hide()
{
    fShowLevel++;
    if (fShowLevel == 1 && fHost != nullptr) {
        // The parent has to repaint what the view covered. Only the step from 0 to 1 does any
        // work; deeper hiding just counts.
        if (fParent != nullptr) {
            BRegion area(fFrame);
            area.OffsetBy(velmoor::ViewAccess::HostOrigin(fParent));
            fHost->Invalidate(area);
        }
        fHost->TreeChanged();
        if (BWindow* window = Window())
            velmoor::WindowAccess::Private(window)->ViewHidden(this);
    }
}

bool BView::IsHidden() const
{
    return IsHidden(nullptr);
}

bool BView::IsHidden(const BView* lookingFrom) const
{
    // The view's own level counts even when lookingFrom is the view itself. Above that the walk
    // stops at lookingFrom, so hidden ancestors beyond it and the window are ignored.
    if (fShowLevel > 0)
        return true;
    if (lookingFrom == this)
        return false;
    if (fParent != nullptr)
        return fParent->IsHidden(lookingFrom);
    // A top view is as hidden as its window.
    if (BWindow* window = Window())
        return window->IsHidden();
    return false;
}

// #pragma mark - geometry

BRect BView::Bounds() const
{
    // The size comes from the frame and the corner from the scroll position, so a scrolled view of
    // width 99 can have bounds from 30 to 129.
    return BRect(fBoundsOrigin.x, fBoundsOrigin.y, fBoundsOrigin.x + fFrame.Width(),
                 fBoundsOrigin.y + fFrame.Height());
}

BRect BView::Frame() const
{
    return fFrame;
}

// All moves and resizes end here. The dirty area is marked while the old frame is still in force,
// then the new frame is stored and the children follow, and the hooks run last so that they see
// the finished geometry.
void BView::_SetFrame(BRect frame)
{
    BRect old = fFrame;
    if (old == frame)
        return;
    float dx = frame.Width() - old.Width();
    float dy = frame.Height() - old.Height();
    bool moved = old.left != frame.left || old.top != frame.top;
    bool resized = dx != 0 || dy != 0;
    if (fHost != nullptr && fParent != nullptr) {
        // Covers the old and the new place, since the parent shows through where the view was.
        BRegion area(old);
        area.Include(frame);
        area.OffsetBy(velmoor::ViewAccess::HostOrigin(fParent));
        fHost->Invalidate(area);
    } else if (fHost != nullptr && resized) {
        // A top view: what was outside the old size is new.
        BRegion area(BRect(0, 0, frame.Width(), frame.Height()));
        fHost->Invalidate(area);
    }
    fFrame = frame;
    if (fHost != nullptr)
        fHost->TreeChanged();
    if (resized) {
        // Children placed by a layout follow the layout, not their resizing modes.
        if (GetLayout() == nullptr) {
            for (BView* child : fChildren)
                child->_ParentResized(dx, dy);
        }
        if (fFlags & B_FULL_UPDATE_ON_RESIZE)
            Invalidate();
    }
    // FrameMoved and FrameResized are called only for views that ask for them with B_FRAME_EVENTS.
    if (moved && (fFlags & B_FRAME_EVENTS))
        FrameMoved(frame.LeftTop());
    if (resized) {
        if (fFlags & B_FRAME_EVENTS)
            FrameResized(frame.Width(), frame.Height());
        _LayoutResized();
    }
}

void BView::_ParentResized(float dx, float dy)
{
    BRect frame = fFrame;
    // Applies one rule to a pair of edges. With delta 10 and edges 5 to 24, codes 2 and 4 stretch
    // it to 5 to 34, and 4 and 4 move it to 15 to 34. Code 5 takes half, rounded down to a whole
    // pixel: 2 for a delta of 5.
    auto follow = [](uint32 rule, float delta, float* low, float* high) {
        uint32 lowRule = (rule >> 4) & 0xf;
        uint32 highRule = rule & 0xf;
        auto apply = [delta](uint32 code, float* value) {
            if (code == 3 || code == 4)
                *value += delta; // follows the right or bottom edge
            else if (code == 5)
                *value += std::floor(delta / 2); // follows the centre
        };
        apply(lowRule, low);
        apply(highRule, high);
    };
    // The horizontal rules are the codes for left (bits 12-15) and right (4-7), the vertical
    // ones top (8-11) and bottom (0-3).
    uint32 horizontal = (((fResizingMode >> 12) & 0xf) << 4) | ((fResizingMode >> 4) & 0xf);
    uint32 vertical = (((fResizingMode >> 8) & 0xf) << 4) | (fResizingMode & 0xf);
    follow(horizontal, dx, &frame.left, &frame.right);
    follow(vertical, dy, &frame.top, &frame.bottom);
    // If the parent shrinks further than a stretched view can follow, the edges meet instead of
    // crossing, which would make the frame invalid.
    if (frame.right < frame.left)
        frame.right = frame.left;
    if (frame.bottom < frame.top)
        frame.bottom = frame.top;
    _SetFrame(frame);
}

void BView::MoveBy(float dx, float dy)
{
    MoveTo(fFrame.left + dx, fFrame.top + dy);
}

void BView::MoveTo(BPoint where)
{
    MoveTo(where.x, where.y);
}

void BView::MoveTo(float x, float y)
{
    // The position is rounded and the size is carried over, so the frame stays in whole pixels.
    x = std::round(x);
    y = std::round(y);
    _SetFrame(BRect(x, y, x + fFrame.Width(), y + fFrame.Height()));
}

void BView::ResizeBy(float dx, float dy)
{
    ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BView::ResizeTo(float width, float height)
{
    // Negative sizes become 0. As edges are inclusive, width 0 still covers one column.
    width = std::max(0.0f, std::round(width));
    height = std::max(0.0f, std::round(height));
    _SetFrame(BRect(fFrame.left, fFrame.top, fFrame.left + width, fFrame.top + height));
}

void BView::ResizeTo(BSize size)
{
    ResizeTo(size.width, size.height);
}

void BView::ScrollBy(float dx, float dy)
{
    ScrollTo(BPoint(fBoundsOrigin.x + dx, fBoundsOrigin.y + dy));
}

void BView::ScrollTo(float x, float y)
{
    ScrollTo(BPoint(x, y));
}

void BView::ScrollTo(BPoint where)
{
    where.x = std::round(where.x);
    where.y = std::round(where.y);
    if (where == fBoundsOrigin)
        return;
    // Children keep their frames when the view scrolls; only the origin they are placed from
    // changes. It is stored before Invalidate, which clips to the new bounds.
    fBoundsOrigin = where;
    if (fHost != nullptr) {
        fHost->TreeChanged();
        Invalidate();
    }
}

void BView::SetResizingMode(uint32 mode)
{
    fResizingMode = mode;
}

uint32 BView::ResizingMode() const
{
    return fResizingMode;
}

// Stores the flags without a redraw; drawing and resizing read them the next time they run.
void BView::SetFlags(uint32 flags)
{
    fFlags = flags;
}

uint32 BView::Flags() const
{
    return fFlags;
}

// #pragma mark - coordinates

void BView::ConvertToParent(BPoint* point) const
{
    // With the frame at 10 and the view scrolled to 30, a point at 35 lies 5 inside and becomes 15
    // in the parent. The pointer must not be null.
    point->x += fFrame.left - fBoundsOrigin.x;
    point->y += fFrame.top - fBoundsOrigin.y;
}

BPoint BView::ConvertToParent(BPoint point) const
{
    ConvertToParent(&point);
    return point;
}

void BView::ConvertFromParent(BPoint* point) const
{
    point->x -= fFrame.left - fBoundsOrigin.x;
    point->y -= fFrame.top - fBoundsOrigin.y;
}

BPoint BView::ConvertFromParent(BPoint point) const
{
    ConvertFromParent(&point);
    return point;
}

void BView::ConvertToParent(BRect* rect) const
{
    rect->OffsetBy(fFrame.left - fBoundsOrigin.x, fFrame.top - fBoundsOrigin.y);
}

BRect BView::ConvertToParent(BRect rect) const
{
    ConvertToParent(&rect);
    return rect;
}

void BView::ConvertFromParent(BRect* rect) const
{
    rect->OffsetBy(fBoundsOrigin.x - fFrame.left, fBoundsOrigin.y - fFrame.top);
}

BRect BView::ConvertFromParent(BRect rect) const
{
    ConvertFromParent(&rect);
    return rect;
}

void BView::ConvertToScreen(BPoint* point) const
{
    // Follows fParent and not Parent(), so the window's top view, which Parent() hides, is
    // counted. Without a host the result is relative to the topmost ancestor's surroundings.
    for (const BView* view = this; view != nullptr; view = view->fParent)
        view->ConvertToParent(point);
    if (fHost != nullptr)
        *point += fHost->ScreenOffset();
}

BPoint BView::ConvertToScreen(BPoint point) const
{
    ConvertToScreen(&point);
    return point;
}

// Converting is a pure shift, so taking away the screen position of the view's (0, 0) undoes it.
void BView::ConvertFromScreen(BPoint* point) const
{
    *point -= ConvertToScreen(BPoint(0, 0));
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
    ConvertFromScreen(&point);
    return point;
}

void BView::ConvertToScreen(BRect* rect) const
{
    rect->OffsetBy(ConvertToScreen(BPoint(0, 0)));
}

BRect BView::ConvertToScreen(BRect rect) const
{
    ConvertToScreen(&rect);
    return rect;
}

void BView::ConvertFromScreen(BRect* rect) const
{
    BPoint origin = ConvertToScreen(BPoint(0, 0));
    rect->OffsetBy(-origin.x, -origin.y);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
    ConvertFromScreen(&rect);
    return rect;
}

// #pragma mark - input

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
    (void)checkMessageQueue; // the backend's state already counts every event it has read
    // Without a window or a backend the pointer is taken to be at screen (0, 0) with no buttons
    // held. Either output may be null.
    BPoint screen(0, 0);
    uint32 held = 0;
    if (Window() != nullptr) {
        if (velmoor::Backend* backend = velmoor::Backend::IfConnected())
            backend->PointerState(&screen, &held);
    }
    if (location != nullptr)
        *location = ConvertFromScreen(screen);
    if (buttons != nullptr)
        *buttons = held;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
    BWindow* window = Window();
    if (window == nullptr)
        return B_ERROR;
    return velmoor::WindowAccess::Private(window)->SetMouseEventMask(this, mask, options);
}

// Kept in the view, so it also works before the view is attached, whereas SetMouseEventMask needs
// a window.
status_t BView::SetEventMask(uint32 mask, uint32 options)
{
    fEventMask = mask;
    fEventOptions = options;
    return B_OK;
}

uint32 BView::EventMask()
{
    return fEventMask;
}

void BView::SetViewCursor(const BCursor* cursor, bool sync)
{
    // The cursor is stored even without a window; null clears it.
    fCursor = cursor != nullptr ? cursor->_Data() : nullptr;
    if (BWindow* window = Window())
        velmoor::WindowAccess::Private(window)->ViewCursorChanged(
            this, sync ? velmoor::CursorSync::kWaitForServer : velmoor::CursorSync::kFlush);
}

bool BView::IsFocus() const
{
    BWindow* window = Window();
    return window != nullptr && window->CurrentFocus() == this;
}

namespace {

// The outline of a shape as closed polygons, curves cut into short lines.
class PolygonCollector : public BShapeIterator
{
public:
    // Writes into the caller's list, which must outlive the collector.
    explicit PolygonCollector(std::vector<std::vector<BPoint>>* polygons) : fPolygons(polygons) {}

    status_t IterateMoveTo(BPoint* point) override
    {
        fPolygons->push_back({*point});
        fLast = *point;
        return B_OK;
    }
    status_t IterateLineTo(int32 count, BPoint* points) override
    {
        for (int32 i = 0; i < count; i++)
            _Add(points[i]);
        return B_OK;
    }
    status_t IterateBezierTo(int32 count, BPoint* points) override
    {
        constexpr int kSteps = 16;
        for (int32 i = 0; i < count; i++) {
            // p0 is copied because _Add moves fLast with every step. The start point is already in
            // the polygon, so the steps run from 1, and the last one, with t = 1, lands on p3,
            // where the next curve begins.
            BPoint p0 = fLast, p1 = points[3 * i], p2 = points[3 * i + 1], p3 = points[3 * i + 2];
            for (int step = 1; step <= kSteps; step++) {
                float t = float(step) / kSteps, u = 1 - t;
                _Add(BPoint(u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x +
                                t * t * t * p3.x,
                            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y +
                                t * t * t * p3.y));
            }
        }
        return B_OK;
    }
    // Nothing to add, as TakesPointerAt joins the last point to the first.
    status_t IterateClose() override { return B_OK; }

private:
    void _Add(BPoint point)
    {
        // A path that starts without a move begins at (0, 0).
        if (fPolygons->empty())
            fPolygons->push_back({BPoint(0, 0)});
        fPolygons->back().push_back(point);
        fLast = point;
    }

    std::vector<std::vector<BPoint>>* fPolygons;
    BPoint fLast;
};

// The input shapes in use, each once: a view given a shape equal to one of them shares it.
std::shared_ptr<const velmoor::InputShape> SharedInputShape(velmoor::InputShape&& shape)
{
    // The list is shared by all views, whose windows may run on different threads, hence the lock.
    // It holds weak pointers, so being listed does not keep a shape alive.
    static std::mutex sMutex;
    static std::vector<std::weak_ptr<const velmoor::InputShape>> sShapes;
    std::lock_guard<std::mutex> lock(sMutex);
    std::erase_if(sShapes, [](const auto& known) { return known.expired(); });
    for (const auto& known : sShapes) {
        // The last owner may let go of a shape after the sweep above, so the pointer has to be
        // tested again.
        std::shared_ptr<const velmoor::InputShape> live = known.lock();
        if (live != nullptr && *live == shape)
            return live;
    }
    auto made = std::make_shared<const velmoor::InputShape>(std::move(shape));
    sShapes.push_back(made);
    return made;
}

} // namespace

// The outline is copied into polygons, so the BShape may be changed or deleted afterwards. Null
// removes the shape, and the whole view takes the pointer again.
void BView::SetInputShape(const BShape* shape)
{
    ViewState& state = *fState;
    if (shape == nullptr) {
        state.inputShape.reset();
        return;
    }
    velmoor::InputShape polygons;
    PolygonCollector collector(&polygons);
    collector.Iterate(shape);
    state.inputShape = SharedInputShape(std::move(polygons));
}

// #pragma mark - updates

void BView::Invalidate(BRect invalRect)
{
    if (fHost == nullptr || !invalRect.IsValid())
        return;
    BRect bounds = Bounds();
    // Clips to the bounds, so a view cannot mark pixels outside its own frame. An empty result
    // ends the call.
    invalRect = invalRect & bounds;
    if (!invalRect.IsValid())
        return;
    BPoint origin = velmoor::ViewAccess::HostOrigin(this);
    BRegion area(invalRect);
    area.OffsetBy(origin);
    fHost->Invalidate(area);
}

void BView::Invalidate(const BRegion* invalRegion)
{
    if (fHost == nullptr || invalRegion == nullptr)
        return;
    // Works on a copy, since clipping and shifting would otherwise change the caller's region.
    BRegion area(*invalRegion);
    BRegion bounds(Bounds());
    area.IntersectWith(&bounds);
    area.OffsetBy(velmoor::ViewAccess::HostOrigin(this));
    fHost->Invalidate(area);
}

void BView::Invalidate()
{
    Invalidate(Bounds());
}

void BView::Flush() const
{
    // A view without a window, such as one in a bitmap, has nothing to flush here.
    if (BWindow* window = Window())
        window->Flush();
}

void BView::Sync() const
{
    if (BWindow* window = Window())
        window->Sync();
}
