// The inner state of a BView: its stack of drawing states, its line array and its cached
// clipping, and the access the window and the bitmap need to its private parts.
#ifndef VELMOOR_INTERFACE_VIEW_PRIVATE_H
#define VELMOOR_INTERFACE_VIEW_PRIVATE_H

#include <Font.h>
#include <Region.h>
#include <View.h>

#include "interface/ViewHost.h"
#include "interface/drawing/Painter.h"

#include <memory>
#include <vector>

namespace velmoor {

// A drawing level's font, shared with other levels and views until one changes it: most views
// never set a font of their own, and a font is 160 bytes.
class SharedFont
{
public:
    SharedFont();
    const BFont& Get() const { return *fFont; }
    // This level's own font, to change.
    BFont& Edit();
    void Set(const BFont& font);

private:
    std::shared_ptr<BFont> fFont;
};

struct DrawState
{
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
    float penSize = 1;
    drawing_mode mode = B_OP_COPY;
    source_alpha srcAlpha = B_PIXEL_ALPHA;
    alpha_function alphaFunc = B_ALPHA_OVERLAY;
    BPoint origin; // relative to the level below
    BPoint pen;    // in the level's drawing coordinates
    SharedFont font;
    bool hasClip = false;
    BRegion clip; // view coordinates, without origins (so it follows the view)
};

// The levels of a view's drawing state, its own level first. That one lives here, with the
// view's other state; the pushed ones, rarer and mostly gone again by the end of a Draw, on the
// heap, and only while there are some (a view of a few hundred bytes would otherwise have one
// allocation more each, and a view that pushes in every Draw keep room for two levels).
class DrawStateStack
{
public:
    class Iterator
    {
    public:
        Iterator(const DrawStateStack* stack, size_t index) : fStack(stack), fIndex(index) {}
        const DrawState& operator*() const { return fStack->_At(fIndex); }
        Iterator& operator++()
        {
            fIndex++;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return fIndex != other.fIndex; }

    private:
        const DrawStateStack* fStack;
        size_t fIndex;
    };

    size_t size() const { return 1 + fPushed.size(); }
    DrawState& back() { return fPushed.empty() ? fOwn : fPushed.back(); }
    const DrawState& back() const { return fPushed.empty() ? fOwn : fPushed.back(); }
    void push_back(DrawState&& state) { fPushed.push_back(std::move(state)); }
    // The view's own level is never popped.
    void pop_back()
    {
        if (fPushed.empty())
            return;
        fPushed.pop_back();
        if (fPushed.empty())
            fPushed.shrink_to_fit();
    }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

private:
    const DrawState& _At(size_t index) const { return index == 0 ? fOwn : fPushed[index - 1]; }

    DrawState fOwn;
    std::vector<DrawState> fPushed;
};

struct LineArrayEntry
{
    BPoint start;
    BPoint end;
    rgb_color color;
};

using InputShape = std::vector<std::vector<BPoint>>;

// What a view keeps for drawing: the levels of its drawing state, an open line array and the
// clip of drawing calls. Most views change nothing of their state outside Draw() (or undo what
// they change before it ends), so theirs is made as they draw and given up once Draw() returns
// (a window of a few hundred such views would otherwise keep a few hundred bytes for each).
struct ViewDrawingState
{
    DrawStateStack stack;
    // The lines of an open line array; null when none is open (most views never open one).
    std::unique_ptr<std::vector<LineArrayEntry>> lines;

    // The clip of drawing calls (host coordinates), valid while the three serials match.
    BRegion drawClip;
    uint32 drawClipGeneration = 0;
    uint32 drawClipUpdate = 0;
    uint32 drawClipState = 0;
};

struct ViewState
{
    // Null while the view's drawing state is the default one.
    std::unique_ptr<ViewDrawingState> drawing;

    // Cached by Validate(): the frame's pixels within the ancestors, and where the view's
    // (0, 0) lies in host coordinates, as is and in whole pixels. The visible pixels in host
    // coordinates (that frame less the visible children) are cached apart, by Visible(), as
    // only drawing needs them: a layout moving many children asks each one's parent for its
    // origin, and would otherwise subtract every child from the parent again each time.
    uint32 clipGeneration = 0;
    uint32 visibleGeneration = 0;
    std::unique_ptr<BRegion> visible; // only for a view with children, once asked for

    clipping_rect clipRect = {0, 0, -1, -1};
    float originX = 0;
    float originY = 0;
    int32 hostX = 0;
    int32 hostY = 0;

    uint32 stateSerial = 1;    // bumped by clipping, origin and state stack changes
    bool overChildren = false; // in DrawAfterChildren(): the children's area is drawable too
    bool shown = false;        // cached by Validate() with the frame; beside the other flag

    // Where the view takes the pointer (view coordinates), as closed polygons, when set;
    // views given the same shape share it (a honeycomb's cells are alike).
    std::shared_ptr<const InputShape> inputShape;

    // The levels of the drawing state, the view's own first.
    const DrawStateStack& Levels() const;
    const DrawState& Current() const { return Levels().back(); }
    // The current level, to change; the view's drawing state is made first if need be.
    DrawState& Edit() { return Drawing().stack.back(); }
    ViewDrawingState& Drawing();
    // Once a Draw() has returned: a drawing state that holds nothing but the defaults goes.
    void ReleaseAfterDrawing();
};

struct ViewAccess
{
    static ViewState& State(BView* view) { return *view->fState; }
    static BView* Parent(BView* view) { return view->fParent; }
    static const std::vector<BView*>& Children(BView* view) { return view->fChildren; }
    static ViewHost* Host(BView* view) { return view->fHost; }
    static bool IsVisible(BView* view) { return view->fShowLevel <= 0; }
    static rgb_color ViewColor(BView* view) { return view->fViewColor; }
    static uint32 Flags(BView* view) { return view->fFlags; }
    static uint32 EventMask(BView* view) { return view->fEventMask; }
    static const std::shared_ptr<const CursorData>& Cursor(BView* view) { return view->fCursor; }
    static void Attach(BView* view, ViewHost* host) { view->_Attach(host); }
    static void SetFrame(BView* view, BRect frame) { view->_SetFrame(frame); }
    static ViewLayoutData*& LayoutData(BView* view) { return view->fLayoutData; }

    // Brings the cached clipping and host origin up to date.
    static void Validate(BView* view);
    // The visible pixels (host coordinates), brought up to date; kept, for a view with children.
    static const BRegion& Visible(BView* view);
    // The visible pixels within the region (all of them without one): for a view without
    // children its frame's, found each time rather than kept (a window of a few hundred such
    // views would otherwise keep a region for each).
    static BRegion VisibleArea(BView* view, const BRegion* within = nullptr);
    static BPoint HostOrigin(BView* view);
    // The view's coordinates of a point in host coordinates.
    static BPoint FromHost(BView* view, BPoint point);
    // Whether the view takes the pointer at the host pixel: inside its input shape, if any
    // (its frame is checked by the caller).
    static bool TakesPointerAt(BView* view, int32 hostX, int32 hostY);
    // Fills the view color of the view (in region, host coordinates), as an update does.
    static void FillViewColor(BView* view, PixelBuffer* canvas, const BRegion& region);
    // Calls Draw() for the part of region (host coordinates) that the view shows.
    static void DrawForUpdate(BView* view, const BRegion& region);
    // Draw() for the view and its descendants in drawing order, and DrawAfterChildren() of
    // the views that draw on their children once those have drawn.
    static void DrawTreeForUpdate(BView* view, const BRegion& region);
};

// The views of a tree in drawing order: a parent before its children, siblings in order.
template <typename Function>
void ForEachView(BView* view, Function function)
{
    if (view == nullptr || !ViewAccess::IsVisible(view))
        return;
    function(view);
    for (BView* child : ViewAccess::Children(view))
        ForEachView(child, function);
}

} // namespace velmoor

#endif // VELMOOR_INTERFACE_VIEW_PRIVATE_H
