// BView: a rectangle of a window (or of a bitmap) that draws itself and takes input.
//
// Views form a tree under a window's top view. Every hook (AttachedToWindow, Draw, MouseDown,
// KeyDown, MessageReceived, ...) runs in the thread of the window that holds the view, with the
// window locked; other threads lock the window before calling into its views.
//
// Coordinates follow the inclusive pixel rule: a view whose frame is (0, 0)-(19, 19) is 20 x 20
// pixels. Drawing is exact on that rule: FillRect() of (0, 0)-(19, 19) fills those 20 x 20
// pixels, StrokeRect() lights exactly its edge pixels, and StrokeLine() from (x, b) to (x, t)
// lights that column from t to b. Rectangles, lines and ellipses name pixels; the points of a
// BShape, a BPolygon and a triangle name pixel edges (a shape through (0, 0) and (19, 22) spans
// 19 x 22 pixels). Curved and slanted edges are anti-aliased.
//
// Updates: Invalidate() collects what must be redrawn and the window redraws it soon after,
// once: for each view that intersects it, the view color is filled first (unless it is
// B_TRANSPARENT_COLOR), then Draw() is called, clipped to what needs it. A view's drawing never
// covers its children, which draw after it; siblings that overlap draw in their order, the
// later one on top, and all view colors are filled before any Draw().
#ifndef _VIEW_H
#define _VIEW_H

#include <Alignment.h>
#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>
#include <Size.h>

#include <memory>
#include <vector>

class BBitmap;
class BCursor;
class BLayout;
class BMessage;
class BPolygon;
class BRegion;
class BShape;
class BWindow;

namespace velmoor {
class ViewHost;
struct CursorData;
struct ViewState;
struct ViewAccess;
struct ViewLayoutData;
} // namespace velmoor

// Resizing modes: how a view follows its parent's resizing, one rule per side.
#define _VIEW_RULE_(left, top, right, bottom)                                                      \
    (((left) << 12) | ((top) << 8) | ((right) << 4) | (bottom))
enum
{
    B_FOLLOW_NONE = 0,
    B_FOLLOW_ALL_SIDES = _VIEW_RULE_(1, 2, 3, 4),
    B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
    B_FOLLOW_LEFT = _VIEW_RULE_(1, 0, 1, 0),
    B_FOLLOW_RIGHT = _VIEW_RULE_(3, 0, 3, 0),
    B_FOLLOW_LEFT_RIGHT = _VIEW_RULE_(1, 0, 3, 0),
    B_FOLLOW_H_CENTER = _VIEW_RULE_(5, 0, 5, 0),
    B_FOLLOW_TOP = _VIEW_RULE_(0, 2, 0, 2),
    B_FOLLOW_BOTTOM = _VIEW_RULE_(0, 4, 0, 4),
    B_FOLLOW_TOP_BOTTOM = _VIEW_RULE_(0, 2, 0, 4),
    B_FOLLOW_V_CENTER = _VIEW_RULE_(0, 5, 0, 5),
    B_FOLLOW_LEFT_TOP = B_FOLLOW_LEFT | B_FOLLOW_TOP,
};

// View flags.
enum
{
    B_FULL_UPDATE_ON_RESIZE = 0x80000000u,
    B_WILL_DRAW = 0x20000000,
    B_PULSE_NEEDED = 0x10000000,
    B_NAVIGABLE_JUMP = 0x08000000,
    B_FRAME_EVENTS = 0x04000000,
    B_NAVIGABLE = 0x02000000,
    B_SUBPIXEL_PRECISE = 0x01000000,
    B_DRAW_ON_CHILDREN = 0x00800000,
    B_INPUT_METHOD_AWARE = 0x00400000,
    B_SUPPORTS_LAYOUT = 0x00100000,
    B_INVALIDATE_AFTER_LAYOUT = 0x00080000,
};

// The transit argument of MouseMoved().
enum
{
    B_ENTERED_VIEW = 0,
    B_INSIDE_VIEW = 1,
    B_EXITED_VIEW = 2,
    B_OUTSIDE_VIEW = 3,
};

// Event masks and their options (SetEventMask, SetMouseEventMask).
enum
{
    B_POINTER_EVENTS = 0x00000001,
    B_KEYBOARD_EVENTS = 0x00000002,
};
enum
{
    B_LOCK_WINDOW_FOCUS = 0x00000001,
    B_SUSPEND_VIEW_FOCUS = 0x00000002,
    B_NO_POINTER_HISTORY = 0x00000004,
    B_FULL_POINTER_HISTORY = 0x00000008,
};

// What B_OP_ALPHA takes as the source's alpha, and how it treats the destination's.
enum source_alpha
{
    B_PIXEL_ALPHA = 0,
    B_CONSTANT_ALPHA = 1,
};
enum alpha_function
{
    B_ALPHA_OVERLAY = 0,
    B_ALPHA_COMPOSITE = 1,
};

// DrawBitmap() options. Scaling is always nearest-neighbour unless filtering is asked for.
enum
{
    B_FILTER_BITMAP_BILINEAR = 0x00000100,
    B_WAIT_FOR_RETRACE = 0x00000800,
};

class VELMOOR_EXPORT BView : public BHandler
{
public:
    // For views placed by a layout: the frame is set by the layout.
    BView(const char* name, uint32 flags, BLayout* layout = nullptr);
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    explicit BView(BMessage* archive);
    ~BView() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* into, bool deep = true) const override;

    // Hooks
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void AllDetached();
    virtual void Draw(BRect updateRect);
    virtual void DrawAfterChildren(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    // dragMessage is the message being dragged over the view, or null.
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    virtual void MakeFocus(bool focus = true);
    virtual void WindowActivated(bool active);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void Pulse();
    virtual void TargetedByScrollView(BView* scrollView);
    // What a view does not take goes to its parent, and from the top view to the window.
    void MessageReceived(BMessage* message) override;

    // Hierarchy
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* NextSibling() const;
    BView* PreviousSibling() const;
    BView* Parent() const;
    // Moves a child among its siblings: just before `before` (another child), or last when
    // before is null. Siblings that overlap draw in this order, the last on top, and the
    // topmost one under the pointer takes it; a layout's order of its items does not change.
    bool ReorderChild(BView* child, BView* before = nullptr);
    BWindow* Window() const;
    // This view or the first descendant with that name, depth first.
    BView* FindView(const char* name) const;

    // Visibility (nested: as many Show() as Hide() calls make it visible again)
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    bool IsHidden(const BView* lookingFrom) const;

    // Geometry. Frame() is in the parent's coordinates, Bounds() in the view's own.
    BRect Bounds() const;
    BRect Frame() const;
    void MoveBy(float dx, float dy);
    void MoveTo(BPoint where);
    void MoveTo(float x, float y);
    void ResizeBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeTo(BSize size);
    void ScrollBy(float dx, float dy);
    void ScrollTo(float x, float y);
    virtual void ScrollTo(BPoint where);
    void SetResizingMode(uint32 mode);
    uint32 ResizingMode() const;
    virtual void SetFlags(uint32 flags);
    uint32 Flags() const;

    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;
    void ConvertToParent(BPoint* point) const;
    BPoint ConvertToParent(BPoint point) const;
    void ConvertFromParent(BPoint* point) const;
    BPoint ConvertFromParent(BPoint point) const;
    void ConvertToParent(BRect* rect) const;
    BRect ConvertToParent(BRect rect) const;
    void ConvertFromParent(BRect* rect) const;
    BRect ConvertFromParent(BRect rect) const;

    // Input
    // The pointer's position in this view's coordinates and the buttons held. With
    // checkMessageQueue the answer includes pointer events the window has not handled yet.
    void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
    // Every pointer event (B_POINTER_EVENTS) of the current press comes to this view, wherever
    // the pointer goes, until the last button is released. Only valid during a press.
    status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
    // The same for good, until changed.
    status_t SetEventMask(uint32 mask, uint32 options = 0);
    uint32 EventMask();
    void SetViewCursor(const BCursor* cursor, bool sync = true);
    bool IsFocus() const;
    // The view takes the pointer only where the shape (in its own coordinates, naming pixel
    // edges) covers a pixel's centre; elsewhere in its frame a press goes to what lies below,
    // such as an overlapped sibling. Null: the whole frame again.
    void SetInputShape(const BShape* shape);

    // Drag and drop: the platform takes the bitmap and frees it; the drop goes to the view
    // under the pointer on release, with WasDropped() true.
    void DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode dragMode, BPoint offset,
                     BHandler* replyTo = nullptr);
    void DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset,
                     BHandler* replyTo = nullptr);
    void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);

    // Updates
    void Invalidate(BRect invalRect);
    void Invalidate(const BRegion* invalRegion);
    void Invalidate();
    // Sends what has been drawn to the screen; Sync() also waits until it is there.
    void Flush() const;
    void Sync() const;

    // Drawing state. A new view draws in black on white with pen size 1 in B_OP_COPY, its view
    // color is the panel background and its font the system font.
    virtual void SetViewColor(rgb_color color);
    void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color ViewColor() const;
    virtual void SetHighColor(rgb_color color);
    void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color HighColor() const;
    virtual void SetLowColor(rgb_color color);
    void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color LowColor() const;
    void SetPenSize(float size);
    float PenSize() const;
    virtual void SetDrawingMode(drawing_mode mode);
    drawing_mode DrawingMode() const;
    void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
    void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
    // The origin of the drawing coordinates, relative to the origin of the state below it.
    void SetOrigin(BPoint origin);
    void SetOrigin(float x, float y);
    BPoint Origin() const;
    // Saves colors, pen, origin, drawing mode, font and clipping; PopState() brings them back.
    void PushState();
    void PopState();
    void MovePenTo(BPoint point);
    void MovePenTo(float x, float y);
    void MovePenBy(float x, float y);
    BPoint PenLocation() const;
    virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const;
    void SetFontSize(float size);
    void GetFontHeight(font_height* height) const;
    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;
    // Drawing is clipped to the region too (in the view's coordinates) until the call with
    // null; it is combined with the clipping of pushed states.
    void ConstrainClippingRegion(BRegion* region);
    void GetClippingRegion(BRegion* region) const;

    // Drawing
    void StrokeLine(BPoint toPoint, ::pattern pattern = B_SOLID_HIGH);
    void StrokeLine(BPoint start, BPoint end, ::pattern pattern = B_SOLID_HIGH);
    void BeginLineArray(int32 count);
    void AddLine(BPoint start, BPoint end, rgb_color color);
    void EndLineArray();
    void StrokeRect(BRect rect, ::pattern pattern = B_SOLID_HIGH);
    void FillRect(BRect rect, ::pattern pattern = B_SOLID_HIGH);
    void FillRegion(BRegion* region, ::pattern pattern = B_SOLID_HIGH);
    void InvertRect(BRect rect);
    void StrokeRoundRect(BRect rect, float xRadius, float yRadius,
                         ::pattern pattern = B_SOLID_HIGH);
    void FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern pattern = B_SOLID_HIGH);
    void StrokeEllipse(BPoint center, float xRadius, float yRadius,
                       ::pattern pattern = B_SOLID_HIGH);
    void StrokeEllipse(BRect rect, ::pattern pattern = B_SOLID_HIGH);
    void FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern pattern = B_SOLID_HIGH);
    void FillEllipse(BRect rect, ::pattern pattern = B_SOLID_HIGH);
    // Arcs of the ellipse inscribed in rect, angles in degrees counterclockwise from 3 o'clock.
    void StrokeArc(BRect rect, float startAngle, float arcAngle, ::pattern pattern = B_SOLID_HIGH);
    void FillArc(BRect rect, float startAngle, float arcAngle, ::pattern pattern = B_SOLID_HIGH);
    void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern pattern = B_SOLID_HIGH);
    void FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern pattern = B_SOLID_HIGH);
    void StrokePolygon(const BPolygon* polygon, bool closed = true,
                       ::pattern pattern = B_SOLID_HIGH);
    void StrokePolygon(const BPoint* points, int32 count, bool closed = true,
                       ::pattern pattern = B_SOLID_HIGH);
    void FillPolygon(const BPolygon* polygon, ::pattern pattern = B_SOLID_HIGH);
    void FillPolygon(const BPoint* points, int32 count, ::pattern pattern = B_SOLID_HIGH);
    void StrokeShape(BShape* shape, ::pattern pattern = B_SOLID_HIGH);
    void FillShape(BShape* shape, ::pattern pattern = B_SOLID_HIGH);

    // Bitmaps: the source rectangle of the bitmap scaled into the destination rectangle, both
    // inclusive. The Async forms do not wait for the drawing to reach the screen.
    void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32 options = 0);
    void DrawBitmap(const BBitmap* bitmap, BRect dstRect);
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    void DrawBitmap(const BBitmap* bitmap);
    void DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32 options = 0);
    void DrawBitmapAsync(const BBitmap* bitmap, BRect dstRect);
    void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
    void DrawBitmapAsync(const BBitmap* bitmap);

    // Text in the high color with its baseline at the point's y (or at the pen, which then
    // moves to the end of the text).
    void DrawString(const char* string);
    void DrawString(const char* string, BPoint location);
    void DrawString(const char* string, int32 length);
    void DrawString(const char* string, int32 length, BPoint location);

    // Layout (the layout system's part of the view)
    virtual BSize MinSize();
    virtual BSize MaxSize();
    virtual BSize PreferredSize();
    virtual BAlignment LayoutAlignment();
    void SetExplicitMinSize(BSize size);
    void SetExplicitMaxSize(BSize size);
    void SetExplicitPreferredSize(BSize size);
    void SetExplicitSize(BSize size);
    void SetExplicitAlignment(BAlignment alignment);
    BSize ExplicitMinSize() const;
    BSize ExplicitMaxSize() const;
    BSize ExplicitPreferredSize() const;
    BAlignment ExplicitAlignment() const;
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();
    virtual void SetLayout(BLayout* layout);
    BLayout* GetLayout() const;
    void InvalidateLayout(bool descendants = false);
    virtual void LayoutInvalidated(bool descendants);
    void ResetLayoutInvalidation();
    bool IsLayoutValid() const;
    virtual void DoLayout();
    void Layout(bool force);

private:
    friend class BWindow;
    friend class BBitmap;
    friend struct velmoor::ViewAccess;

    void _Init(BRect frame, uint32 resizingMode, uint32 flags);
    void _Attach(velmoor::ViewHost* host);
    void _Detach();
    void _CallAllAttached();
    void _CallAllDetached();
    void _SetFrame(BRect frame);
    void _ParentResized(float dx, float dy);
    // True when something was drawn.
    bool _DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect);
    void _DrawText(const char* string, int32 length, BPoint location);

    // The layout system's seams, defined in ViewLayout.cpp.
    void _InitLayout(BLayout* layout);
    void _DestroyLayout();
    void _LayoutChildAdded(BView* child);
    void _LayoutChildRemoved(BView* child);
    void _LayoutResized();
    void _LayoutAttached();

    BRect fFrame;
    BPoint fBoundsOrigin;
    uint32 fResizingMode = 0;
    uint32 fFlags = 0;
    int32 fShowLevel = 0;
    BView* fParent = nullptr;
    std::vector<BView*> fChildren;
    velmoor::ViewHost* fHost = nullptr;
    rgb_color fViewColor;
    std::unique_ptr<velmoor::ViewState> fState;
    std::shared_ptr<const velmoor::CursorData> fCursor;
    uint32 fEventMask = 0;
    uint32 fEventOptions = 0;
    velmoor::ViewLayoutData* fLayoutData = nullptr;
};

#endif // _VIEW_H
