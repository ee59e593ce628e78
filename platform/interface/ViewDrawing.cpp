// BView's drawing state and drawing calls. Every call turns the view's coordinates into device
// pixels of its host's image and hands the work to a Painter clipped to what the view may
// touch now: its visible pixels, the update being drawn (if any) and its own clipping.
#include <View.h>

#include <Bitmap.h>
#include <Polygon.h>
#include <Region.h>
#include <Shape.h>

#include "interface/PixelGeometry.h"
#include "interface/ViewPrivate.h"
#include "interface/drawing/FontEngine.h"
#include "interface/drawing/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using velmoor::DrawState;
using velmoor::Painter;
using velmoor::PaintStyle;
using velmoor::Path;
using velmoor::PixelBuffer;
using velmoor::RoundToPixel;
using velmoor::ViewAccess;
using velmoor::ViewState;

namespace {

// Everything a drawing call needs, gathered once per call.
class DrawingContext
{
public:
    // Every early return leaves fValid false, so a caller must test IsValid() before it uses the
    // canvas, the clip or the offsets. A view without a host, a host that gives no canvas and an
    // empty clip all end that way.
    explicit DrawingContext(BView* view) : fView(view)
    {
        velmoor::ViewHost* host = ViewAccess::Host(view);
        if (host == nullptr)
            return;
        fCanvas = host->BeginDrawing();
        if (fCanvas == nullptr)
            return;
        fHost = host;
        ViewState& state = ViewAccess::State(view);
        ViewAccess::Validate(view);
        velmoor::ViewDrawingState& drawing = state.Drawing();
        const BRegion* update = host->CurrentUpdate();
        // The clip is cached in the view and rebuilt only when the host's clip generation, the
        // update serial or the view's stateSerial has changed. Code that changes an input of the
        // clip must move one of these, as ConstrainClippingRegion and PopState do, or drawing goes
        // on with the old clip.
        if (drawing.drawClipGeneration != host->ClipGeneration() ||
            drawing.drawClipUpdate != host->UpdateSerial() ||
            drawing.drawClipState != state.stateSerial) {
            // With overChildren set, the view may draw anywhere in its clipRect, so the update has
            // to be intersected here. Otherwise the update is handed to VisibleArea.
            if (state.overChildren) {
                drawing.drawClip.Set(state.clipRect);
                if (update != nullptr)
                    drawing.drawClip.IntersectWith(update);
            } else {
                drawing.drawClip = ViewAccess::VisibleArea(view, update);
            }
            // Each level can only narrow the clip, so a pushed level cannot draw outside the
            // clipping of the levels below it. Level clips already include the origin of the time
            // they were set, which is why only the host offset is added here.
            for (const DrawState& level : drawing.stack) {
                if (!level.hasClip)
                    continue;
                BRegion clip(level.clip);
                clip.OffsetBy(state.hostX, state.hostY);
                drawing.drawClip.IntersectWith(&clip);
            }
            // Width and height are divided by the scale because the clip is kept in unscaled
            // units, and BRect edges are inclusive: a width of 200 at scale 2 gives columns 0 to
            // 99. The lower limit of 1 keeps a scale of 0 from dividing by zero.
            int32 scale = std::max(fCanvas->scale, 1);
            BRegion canvasBounds(
                BRect(0, 0, fCanvas->width / scale - 1, fCanvas->height / scale - 1));
            drawing.drawClip.IntersectWith(&canvasBounds);
            drawing.drawClipGeneration = host->ClipGeneration();
            drawing.drawClipUpdate = host->UpdateSerial();
            drawing.drawClipState = state.stateSerial;
        }
        // The clip is borrowed from the view's drawing state, not copied, so that state must
        // outlive this context. With nothing left to draw on, the context stays invalid and
        // callers skip their work.
        fClip = &drawing.drawClip;
        if (fClip->CountRects() == 0)
            return;
        // Origins add up over the levels: 10 on the bottom level and 5 on the one above shift
        // drawing by 15.
        BPoint origin;
        for (const DrawState& level : drawing.stack)
            origin += level.origin;
        fOffsetX = state.hostX + origin.x;
        fOffsetY = state.hostY + origin.y;
        fValid = true;
    }

    // Outside an update, the end of the drawing call is the moment the host learns which area was
    // painted. During an update nothing is reported from here. A Painter's area counts only if
    // Record() was called before this point.
    ~DrawingContext()
    {
        if (fValid && fHost->CurrentUpdate() == nullptr)
            fHost->Drew(fPainterTouched);
    }

    bool IsValid() const { return fValid; }
    PixelBuffer* Canvas() const { return fCanvas; }
    const BRegion* Clip() const { return fClip; }
    // X and Y keep fractions and serve paths and text; PixelX and PixelY serve whole-pixel
    // rectangles. Those round once, after the offset is added, so a fractional origin still
    // counts.
    float X(float x) const { return x + fOffsetX; }
    float Y(float y) const { return y + fOffsetY; }
    int32 PixelX(float x) const { return RoundToPixel(x + fOffsetX); }
    int32 PixelY(float y) const { return RoundToPixel(y + fOffsetY); }

    // The style is a copy of the current level's settings, so a caller may alter it without
    // changing the view, as EndLineArray does with the colour.
    PaintStyle Style(pattern pat) const
    {
        const DrawState& state = ViewAccess::State(fView).Current();
        PaintStyle style;
        style.high = state.high;
        style.low = state.low;
        style.pat = pat;
        style.mode = state.mode;
        style.srcAlpha = state.srcAlpha;
        style.alphaFunc = state.alphaFunc;
        return style;
    }

    // Grows the touched area to the bounding box of what it held and what the painter touched. For
    // example, {10, 10, 20, 20} joined with {15, 5, 30, 12} becomes {10, 5, 30, 20}.
    void Record(const Painter& painter)
    {
        clipping_rect t = painter.Touched();
        // A left edge beyond the right one means that nothing was touched. Merging such a
        // rectangle would wrongly stretch the area towards its placeholder corners.
        if (t.left > t.right)
            return;
        if (fPainterTouched.left > fPainterTouched.right) {
            fPainterTouched = t;
            return;
        }
        fPainterTouched = {
            std::min(fPainterTouched.left, t.left), std::min(fPainterTouched.top, t.top),
            std::max(fPainterTouched.right, t.right), std::max(fPainterTouched.bottom, t.bottom)};
    }

private:
    BView* fView;
    velmoor::ViewHost* fHost = nullptr;
    PixelBuffer* fCanvas = nullptr;
    const BRegion* fClip = nullptr;
    float fOffsetX = 0;
    float fOffsetY = 0;
    bool fValid = false;
    // Starts out empty, with right below left, which is the form Record() tests for.
    clipping_rect fPainterTouched = {0, 0, -1, -1};
};

// Pens thinner than one unit, including size 0, still draw one unit wide.
float EffectivePen(float penSize)
{
    return penSize < 1 ? 1 : penSize;
}

// A line in the view's pen; rectilinear lines are filled as exact pixel runs.
void StrokeLineIn(DrawingContext& context, Painter& painter, BPoint start, BPoint end,
                  float penSize, const PaintStyle& style)
{
    float pen = EffectivePen(penSize);
    int32 thickness = std::max(1, RoundToPixel(pen));
    // An even thickness puts the extra pixel after the line: thickness 4 gives before = 1, so a
    // horizontal line at row 10 covers rows 9 to 12. Thickness 3 covers rows 9 to 11.
    int32 before = (thickness - 1) / 2;
    // The minimum and maximum make the result independent of the line's direction. A line whose
    // two ends are equal takes the horizontal branch and becomes one column wide and as tall as
    // the pen.
    if (start.x == end.x || start.y == end.y) {
        int32 x0 = context.PixelX(std::min(start.x, end.x));
        int32 x1 = context.PixelX(std::max(start.x, end.x));
        int32 y0 = context.PixelY(std::min(start.y, end.y));
        int32 y1 = context.PixelY(std::max(start.y, end.y));
        if (start.y == end.y) {
            y0 -= before;
            y1 = y0 + thickness - 1;
        } else {
            x0 -= before;
            x1 = x0 + thickness - 1;
        }
        painter.FillRect(x0, y0, x1, y1, style);
        return;
    }
    Path path;
    // A coordinate names a whole pixel, so half a unit is added to run the path through pixel
    // centres.
    path.MoveTo(context.X(start.x) + 0.5f, context.Y(start.y) + 0.5f);
    path.LineTo(context.X(end.x) + 0.5f, context.Y(end.y) + 0.5f);
    painter.StrokePath(path, pen, true, style);
}

// Iterate() walks the shape and calls the Builder once for each piece, which adds it to the path
// with the context's offset applied. The shape itself keeps its own coordinates.
void AddShapeToPath(const DrawingContext& context, const BShape* shape, Path* path)
{
    class Builder : public BShapeIterator
    {
    public:
        Builder(const DrawingContext& context, Path* path) : fContext(context), fPath(path) {}
        status_t IterateMoveTo(BPoint* point) override
        {
            fPath->MoveTo(fContext.X(point->x), fContext.Y(point->y));
            return B_OK;
        }
        status_t IterateLineTo(int32 count, BPoint* points) override
        {
            for (int32 i = 0; i < count; i++)
                fPath->LineTo(fContext.X(points[i].x), fContext.Y(points[i].y));
            return B_OK;
        }
        // Here count is the number of curves, not of points. Each curve takes three points, two
        // control points and then its end, so curve 1 reads points 3 to 5.
        status_t IterateBezierTo(int32 count, BPoint* points) override
        {
            for (int32 i = 0; i < count; i++) {
                BPoint* p = points + 3 * i;
                fPath->CurveTo(fContext.X(p[0].x), fContext.Y(p[0].y), fContext.X(p[1].x),
                               fContext.Y(p[1].y), fContext.X(p[2].x), fContext.Y(p[2].y));
            }
            return B_OK;
        }
        status_t IterateClose() override
        {
            fPath->Close();
            return B_OK;
        }

    private:
        const DrawingContext& fContext;
        Path* fPath;
    };
    Builder builder(context, path);
    builder.Iterate(shape);
}

// The first point starts the outline and the others extend it. The callers reject counts that are
// too small, so a closed path here has at least two points.
void AddPolygonToPath(const DrawingContext& context, const BPoint* points, int32 count, bool closed,
                      Path* path)
{
    for (int32 i = 0; i < count; i++) {
        if (i == 0)
            path->MoveTo(context.X(points[i].x), context.Y(points[i].y));
        else
            path->LineTo(context.X(points[i].x), context.Y(points[i].y));
    }
    if (closed)
        path->Close();
}

enum class Paint
{
    kStroke,
    kFill
};

// Builds a path in the view's drawing context and strokes it with the view's pen or fills it.
template <typename AddToPath>
void PaintPath(BView* view, Paint paint, ::pattern pattern, AddToPath addToPath)
{
    // The context comes first because addToPath needs its offsets. If it is invalid, addToPath is
    // not called at all.
    DrawingContext context(view);
    if (!context.IsValid())
        return;
    Path path;
    addToPath(context, &path);
    Painter painter(context.Canvas(), context.Clip());
    if (paint == Paint::kFill)
        painter.FillPath(path, context.Style(pattern));
    else
        painter.StrokePath(path, EffectivePen(view->PenSize()), false, context.Style(pattern));
    context.Record(painter);
}

} // namespace

// #pragma mark - state

void BView::SetViewColor(rgb_color color)
{
    // Setting the same colour again returns early and so avoids a needless redraw. The view colour
    // belongs to the view and not to a state level, so PushState and PopState leave it alone.
    if (fViewColor == color)
        return;
    fViewColor = color;
    Invalidate();
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color BView::ViewColor() const
{
    return fViewColor;
}

// Changes the current level only, so PopState brings back the colour of the level below. The
// stateSerial stays as it is because colours have no part in the cached clip.
void BView::SetHighColor(rgb_color color)
{
    fState->Edit().high = color;
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetHighColor(make_color(red, green, blue, alpha));
}

rgb_color BView::HighColor() const
{
    return fState->Current().high;
}

void BView::SetLowColor(rgb_color color)
{
    fState->Edit().low = color;
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetLowColor(make_color(red, green, blue, alpha));
}

rgb_color BView::LowColor() const
{
    return fState->Current().low;
}

void BView::SetPenSize(float size)
{
    // Negative sizes are stored as 0, which EffectivePen later draws as one unit wide. PenSize()
    // still reports 0.
    fState->Edit().penSize = size < 0 ? 0 : size;
}

float BView::PenSize() const
{
    return fState->Current().penSize;
}

void BView::SetDrawingMode(drawing_mode mode)
{
    fState->Edit().mode = mode;
}

drawing_mode BView::DrawingMode() const
{
    return fState->Current().mode;
}

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
    fState->Edit().srcAlpha = srcAlpha;
    fState->Edit().alphaFunc = alphaFunc;
}

void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
    // Either pointer may be null when the caller wants just one of the two values.
    if (srcAlpha != nullptr)
        *srcAlpha = fState->Current().srcAlpha;
    if (alphaFunc != nullptr)
        *alphaFunc = fState->Current().alphaFunc;
}

// Replaces this level's own origin, which is relative to the levels below: with 10 below, setting
// 5 here shifts drawing by 15. Clipping set earlier does not move along, since
// ConstrainClippingRegion has already added the origins of its time.
void BView::SetOrigin(BPoint origin)
{
    fState->Edit().origin = origin;
    fState->stateSerial++;
}

void BView::SetOrigin(float x, float y)
{
    SetOrigin(BPoint(x, y));
}

// Returns the current level's part alone, not the sum over all levels that drawing uses.
BPoint BView::Origin() const
{
    return fState->Current().origin;
}

void BView::PushState()
{
    // The copy carries colours, pen, font and modes over to the new level, so drawing goes on
    // unchanged until something is set.
    DrawState next = fState->Current();
    // The new level starts at the old origin and with no clipping of its own.
    next.origin = BPoint(0, 0);
    // Clearing the clip here does not widen the drawing area, because the clips of the lower
    // levels still apply.
    next.hasClip = false;
    next.clip.MakeEmpty();
    fState->Drawing().stack.push_back(std::move(next));
    fState->stateSerial++;
}

void BView::PopState()
{
    // The bottom level always stays, so a PopState without a matching PushState does nothing.
    if (fState->drawing == nullptr || fState->drawing->stack.size() <= 1)
        return;
    fState->drawing->stack.pop_back();
    // The dropped level may have had a clip, so the cached one must be rebuilt.
    fState->stateSerial++;
}

void BView::MovePenTo(BPoint point)
{
    fState->Edit().pen = point;
}

void BView::MovePenTo(float x, float y)
{
    MovePenTo(BPoint(x, y));
}

void BView::MovePenBy(float x, float y)
{
    fState->Edit().pen += BPoint(x, y);
}

BPoint BView::PenLocation() const
{
    return fState->Current().pen;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
    if (font == nullptr)
        return;
    // A full mask replaces the whole font. Any other mask copies just the chosen attributes into
    // the view's font and leaves the rest as they were.
    if (mask == B_FONT_ALL) {
        fState->Edit().font.Set(*font);
        return;
    }
    BFont& current = fState->Edit().font.Edit();
    if (mask & B_FONT_FAMILY_AND_STYLE) {
        font_family family;
        font_style style;
        font->GetFamilyAndStyle(&family, &style);
        current.SetFamilyAndStyle(family, style);
    }
    if (mask & B_FONT_SIZE)
        current.SetSize(font->Size());
    if (mask & B_FONT_FACE)
        current.SetFace(font->Face());
    if (mask & B_FONT_SHEAR)
        current.SetShear(font->Shear());
    if (mask & B_FONT_ROTATION)
        current.SetRotation(font->Rotation());
}

void BView::GetFont(BFont* font) const
{
    if (font != nullptr)
        *font = fState->Current().font.Get();
}

void BView::SetFontSize(float size)
{
    // An unchanged size returns without asking for an editable font.
    if (size != fState->Current().font.Get().Size())
        fState->Edit().font.Edit().SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
    fState->Current().font.Get().GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
    return fState->Current().font.Get().StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
    return fState->Current().font.Get().StringWidth(string, length);
}

// Null removes this level's clipping, while an empty region is kept as a clip that lets nothing
// through. The region is copied, so the caller keeps its own.
void BView::ConstrainClippingRegion(BRegion* region)
{
    DrawState& state = fState->Edit();
    if (region == nullptr) {
        state.hasClip = false;
        state.clip.MakeEmpty();
    } else {
        // The region arrives in the coordinates the view draws in, so the origins of all levels
        // are added before it is stored. A region starting at 20 under a total origin of 10 is
        // stored from 30, and a later SetOrigin does not move it.
        BPoint origin;
        for (const DrawState& level : fState->Levels())
            origin += level.origin;
        state.clip = *region;
        state.clip.OffsetBy(origin);
        state.hasClip = true;
    }
    fState->stateSerial++;
}

void BView::GetClippingRegion(BRegion* region) const
{
    if (region == nullptr)
        return;
    // The result is emptied first, so a view without a host reports an empty region.
    region->MakeEmpty();
    if (fHost == nullptr)
        return;
    ViewState& state = *fState;
    BRegion clip = ViewAccess::VisibleArea(const_cast<BView*>(this));
    for (const DrawState& level : state.Levels()) {
        if (!level.hasClip)
            continue;
        BRegion own(level.clip);
        own.OffsetBy(state.hostX, state.hostY);
        clip.IntersectWith(&own);
    }
    BPoint origin;
    for (const DrawState& level : state.Levels())
        origin += level.origin;
    // Takes the host offset and the summed origins off again, so that the answer is in drawing
    // coordinates. With hostX 100 and an origin of 10, host column 130 comes back as 20.
    clip.OffsetBy(-state.hostX - RoundToPixel(origin.x), -state.hostY - RoundToPixel(origin.y));
    *region = clip;
}

// #pragma mark - lines and rectangles

void BView::StrokeLine(BPoint toPoint, ::pattern pattern)
{
    StrokeLine(PenLocation(), toPoint, pattern);
}

void BView::StrokeLine(BPoint start, BPoint end, ::pattern pattern)
{
    // The pen moves before the validity check, so a chain of StrokeLine calls keeps its position
    // even when nothing can be drawn.
    fState->Edit().pen = end;
    DrawingContext context(this);
    if (!context.IsValid())
        return;
    Painter painter(context.Canvas(), context.Clip());
    StrokeLineIn(context, painter, start, end, PenSize(), context.Style(pattern));
    context.Record(painter);
}

void BView::BeginLineArray(int32 count)
{
    velmoor::ViewDrawingState& drawing = fState->Drawing();
    if (drawing.lines == nullptr)
        drawing.lines = std::make_unique<std::vector<velmoor::LineArrayEntry>>();
    // Starting again drops any lines still waiting. The count is just a hint for the memory to
    // reserve; AddLine may go beyond it, and zero or less reserves nothing.
    drawing.lines->clear();
    if (count > 0)
        drawing.lines->reserve(static_cast<size_t>(count));
}

void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
    // Without a preceding BeginLineArray the line is ignored.
    if (fState->drawing == nullptr || fState->drawing->lines == nullptr)
        return;
    // The line is stored in view coordinates and drawn later, so the origin, pen size and drawing
    // mode in force at EndLineArray apply to it.
    fState->drawing->lines->push_back({start, end, color});
}

void BView::EndLineArray()
{
    if (fState->drawing == nullptr || fState->drawing->lines == nullptr)
        return;
    // Taking the list out closes the array and frees its memory on every path, even when the
    // context turns out to be invalid.
    std::unique_ptr<std::vector<velmoor::LineArrayEntry>> taken = std::move(fState->drawing->lines);
    const std::vector<velmoor::LineArrayEntry>& lines = *taken;
    DrawingContext context(this);
    if (!context.IsValid())
        return;
    Painter painter(context.Canvas(), context.Clip());
    PaintStyle style = context.Style(B_SOLID_HIGH);
    for (const velmoor::LineArrayEntry& line : lines) {
        // Each line's colour stands in for the high colour in the local style, so the view's own
        // high colour stays as it was. The pen location does not move either.
        style.high = line.color;
        StrokeLineIn(context, painter, line.start, line.end, PenSize(), style);
    }
    context.Record(painter);
}

void BView::StrokeRect(BRect rect, ::pattern pattern)
{
    if (!rect.IsValid())
        return;
    DrawingContext context(this);
    if (!context.IsValid())
        return;
    Painter painter(context.Canvas(), context.Clip());
    PaintStyle style = context.Style(pattern);
    int32 l = context.PixelX(rect.left), t = context.PixelY(rect.top);
    int32 r = context.PixelX(rect.right), b = context.PixelY(rect.bottom);
    int32 thickness = std::max(1, RoundToPixel(EffectivePen(PenSize())));
    // The pen is split around the edge pixel, with any extra pixel going inwards: thickness 4
    // gives one pixel outside, the edge itself and two inside.
    int32 outside = (thickness - 1) / 2;
    int32 inside = thickness - 1 - outside;
    // Four bands that never overlap, so that inverting strokes every pixel once.
    int32 ol = l - outside, ot = t - outside, orr = r + outside, ob = b + outside;
    // When opposite bands would meet or overlap, the whole outer rectangle is filled once. With
    // thickness 3, edges at columns 10 and 12 give 11 >= 11 and a solid fill, while 10 and 14 give
    // 11 < 13 and leave column 12 open.
    if (t + inside >= b - inside || l + inside >= r - inside) {
        painter.FillRect(ol, ot, orr, ob, style);
    } else {
        // The top and bottom bands take the corners, and the side bands fill just the rows between
        // them.
        painter.FillRect(ol, ot, orr, t + inside, style);
        painter.FillRect(ol, b - inside, orr, ob, style);
        painter.FillRect(ol, t + inside + 1, l + inside, b - inside - 1, style);
        painter.FillRect(r - inside, t + inside + 1, orr, b - inside - 1, style);
    }
    context.Record(painter);
}

void BView::FillRect(BRect rect, ::pattern pattern)
{
    if (!rect.IsValid())
        return;
    DrawingContext context(this);
    if (!context.IsValid())
        return;
    Painter painter(context.Canvas(), context.Clip());
    // Both edges are inclusive, so a rectangle from 0 to 9 fills ten pixels across.
    painter.FillRect(context.PixelX(rect.left), context.PixelY(rect.top),
                     context.PixelX(rect.right), context.PixelY(rect.bottom),
                     context.Style(pattern));
    context.Record(painter);
}

void BView::FillRegion(BRegion* region, ::pattern pattern)
{
    if (region == nullptr)
        return;
    DrawingContext context(this);
    if (!context.IsValid())
        return;
    Painter painter(context.Canvas(), context.Clip());
    PaintStyle style = context.Style(pattern);
    // The rectangles of a BRegion do not overlap, so an inverting mode changes each pixel once.
    // One painter serves them all, and its touched area is recorded once at the end.
    for (int32 i = 0; i < region->CountRects(); i++) {
        BRect rect = region->RectAt(i);
        painter.FillRect(context.PixelX(rect.left), context.PixelY(rect.top),
                         context.PixelX(rect.right), context.PixelY(rect.bottom), style);
    }
    context.Record(painter);
}

void BView::InvertRect(BRect rect)
{
    // The mode is changed on the current level and put back afterwards, also when FillRect finds
    // nothing to draw.
    drawing_mode mode = DrawingMode();
    SetDrawingMode(B_OP_INVERT);
    FillRect(rect);
    SetDrawingMode(mode);
}

// #pragma mark - curves and outlines

namespace {

enum class Figure
{
    kEllipse,
    kRoundRect,
    kArc,
    kPie
};

// Fills cover whole pixels of the inclusive rectangle; strokes run through the centres of its
// edge pixels.
void DrawFigure(BView* view, BRect rect, Paint paint, Figure figure, float a, float b,
                ::pattern pattern)
{
    if (!rect.IsValid())
        return;
    // The lambda captures by reference, which works because PaintPath runs it before returning.
    PaintPath(view, paint, pattern, [&](const DrawingContext& context, Path* path) {
        float l = context.X(rect.left), t = context.Y(rect.top);
        float r = context.X(rect.right), bottom = context.Y(rect.bottom);
        // For a rectangle from 0 to 9, a fill spans 0 to 10 and so covers ten whole pixels, while
        // a stroke runs from 0.5 to 9.5.
        if (paint == Paint::kFill) {
            r += 1;
            bottom += 1;
        } else {
            l += 0.5f;
            t += 0.5f;
            r += 0.5f;
            bottom += 0.5f;
        }
        // The meaning of a and b depends on the figure: corner radii for a round rectangle, start
        // and sweep angles for arcs and pies, and unused for an ellipse.
        switch (figure) {
        case Figure::kEllipse:
            path->AddEllipse(l, t, r, bottom);
            break;
        case Figure::kRoundRect:
            path->AddRoundRect(l, t, r, bottom, a, b);
            break;
        case Figure::kArc:
            path->AddArc(l, t, r, bottom, a, b, false);
            break;
        case Figure::kPie:
            path->AddArc(l, t, r, bottom, a, b, true);
            break;
        }
    });
}

} // namespace

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, ::pattern pattern)
{
    DrawFigure(this, rect, Paint::kStroke, Figure::kRoundRect, xRadius, yRadius, pattern);
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern pattern)
{
    DrawFigure(this, rect, Paint::kFill, Figure::kRoundRect, xRadius, yRadius, pattern);
}

// Turns centre and radii into a rectangle: centre 50 with radius 20 spans 30 to 70. A negative
// radius gives an invalid rectangle, which DrawFigure ignores.
void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, ::pattern pattern)
{
    StrokeEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius),
        pattern);
}

void BView::StrokeEllipse(BRect rect, ::pattern pattern)
{
    DrawFigure(this, rect, Paint::kStroke, Figure::kEllipse, 0, 0, pattern);
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern pattern)
{
    FillEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius),
        pattern);
}

void BView::FillEllipse(BRect rect, ::pattern pattern)
{
    DrawFigure(this, rect, Paint::kFill, Figure::kEllipse, 0, 0, pattern);
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle, ::pattern pattern)
{
    DrawFigure(this, rect, Paint::kStroke, Figure::kArc, startAngle, arcAngle, pattern);
}

// Filling uses the pie figure, whereas StrokeArc uses the arc figure; the two differ in the last
// argument given to AddArc.
void BView::FillArc(BRect rect, float startAngle, float arcAngle, ::pattern pattern)
{
    DrawFigure(this, rect, Paint::kFill, Figure::kPie, startAngle, arcAngle, pattern);
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern pattern)
{
    BPoint points[3] = {p1, p2, p3};
    // Passing true closes the outline, which adds the side from p3 back to p1.
    StrokePolygon(points, 3, true, pattern);
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern pattern)
{
    BPoint points[3] = {p1, p2, p3};
    FillPolygon(points, 3, pattern);
}

void BView::StrokePolygon(const BPolygon* polygon, bool closed, ::pattern pattern)
{
    if (polygon != nullptr)
        StrokePolygon(polygon->Points(), polygon->CountPoints(), closed, pattern);
}

void BView::StrokePolygon(const BPoint* points, int32 count, bool closed, ::pattern pattern)
{
    if (points == nullptr || count < 2)
        return;
    PaintPath(this, Paint::kStroke, pattern, [&](const DrawingContext& context, Path* path) {
        AddPolygonToPath(context, points, count, closed, path);
    });
}

void BView::FillPolygon(const BPolygon* polygon, ::pattern pattern)
{
    if (polygon != nullptr)
        FillPolygon(polygon->Points(), polygon->CountPoints(), pattern);
}

void BView::FillPolygon(const BPoint* points, int32 count, ::pattern pattern)
{
    // Fewer than three points enclose no area. The outline is always closed for a fill, so callers
    // need not repeat the first point.
    if (points == nullptr || count < 3)
        return;
    PaintPath(this, Paint::kFill, pattern, [&](const DrawingContext& context, Path* path) {
        AddPolygonToPath(context, points, count, true, path);
    });
}

void BView::StrokeShape(BShape* shape, ::pattern pattern)
{
    if (shape == nullptr)
        return;
    PaintPath(this, Paint::kStroke, pattern, [&](const DrawingContext& context, Path* path) {
        AddShapeToPath(context, shape, path);
    });
}

void BView::FillShape(BShape* shape, ::pattern pattern)
{
    if (shape == nullptr)
        return;
    PaintPath(this, Paint::kFill, pattern, [&](const DrawingContext& context, Path* path) {
        AddShapeToPath(context, shape, path);
    });
}

// #pragma mark - bitmaps

bool BView::_DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
{
    if (bitmap == nullptr || bitmap->InitCheck() != B_OK || !srcRect.IsValid() ||
        !dstRect.IsValid())
        return false;
    DrawingContext context(this);
    if (!context.IsValid())
        return false;
    BRect bounds = bitmap->Bounds();
    // The source is made relative to the bitmap's top left corner, since its bounds need not start
    // at 0: a source left of 15 in bounds starting at 10 becomes 5.
    clipping_rect source = {
        RoundToPixel(srcRect.left - bounds.left), RoundToPixel(srcRect.top - bounds.top),
        RoundToPixel(srcRect.right - bounds.left), RoundToPixel(srcRect.bottom - bounds.top)};
    clipping_rect destination = {context.PixelX(dstRect.left), context.PixelY(dstRect.top),
                                 context.PixelX(dstRect.right), context.PixelY(dstRect.bottom)};
    Painter painter(context.Canvas(), context.Clip());
    painter.DrawBitmap(bitmap, source, destination, context.Style(B_SOLID_HIGH));
    context.Record(painter);
    // True means that the bitmap was handed to the painter; DrawBitmap uses this to decide whether
    // to call Sync.
    return true;
}

// The context inside _DrawBitmap is gone by the time Sync is called, so the host has already been
// told about the painted area. The last argument is not used.
void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32)
{
    // Outside an update the picture is on its way when the call returns.
    if (_DrawBitmap(bitmap, srcRect, dstRect) && fHost != nullptr &&
        fHost->CurrentUpdate() == nullptr)
        Sync();
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dstRect)
{
    if (bitmap != nullptr)
        DrawBitmap(bitmap, bitmap->Bounds(), dstRect, 0);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    // The destination is the bitmap's own bounds moved to the given point, so source and
    // destination have the same size.
    if (bitmap != nullptr)
        DrawBitmap(bitmap, bitmap->Bounds().OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
    DrawBitmap(bitmap, PenLocation());
}

// Does the same work as DrawBitmap but leaves out the Sync, which suits callers that draw many
// bitmaps in a row.
void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32)
{
    _DrawBitmap(bitmap, srcRect, dstRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect dstRect)
{
    if (bitmap != nullptr)
        DrawBitmapAsync(bitmap, bitmap->Bounds(), dstRect, 0);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
    if (bitmap != nullptr)
        DrawBitmapAsync(bitmap, bitmap->Bounds().OffsetToCopy(where));
}

void BView::DrawBitmapAsync(const BBitmap* bitmap)
{
    DrawBitmapAsync(bitmap, PenLocation());
}

// #pragma mark - text

void BView::_DrawText(const char* string, int32 length, BPoint location)
{
    if (string == nullptr || length <= 0)
        return;
    // The length counts bytes and is cut at the first null byte, so "abc" with length 10 is drawn
    // as 3 bytes. A buffer without a terminator also works, as no more than length bytes are read.
    length = static_cast<int32>(strnlen(string, static_cast<size_t>(length)));
    const BFont& font = fState->Current().font.Get();
    // The shared pointer keeps the font face alive for the whole call. It may be null, in which
    // case the text is measured but not drawn.
    std::shared_ptr<velmoor::FontFace> face = font._Face();
    float advance = 0;
    DrawingContext context(this);
    if (context.IsValid() && face) {
        Painter painter(context.Canvas(), context.Clip());
        advance = painter.DrawString(face.get(), string, length, context.X(location.x),
                                     context.Y(location.y), context.Style(B_SOLID_HIGH));
        context.Record(painter);
    } else {
        // Measuring the text lets the pen advance even when the view is hidden or has no host, so
        // later strings start in the same place as if this one had been drawn.
        advance = font.StringWidth(string, length);
    }
    // The pen ends behind the text on the same baseline: a start at 10 with an advance of 42.5
    // leaves it at 52.5. This comes last because font refers into the state being edited.
    fState->Edit().pen = BPoint(location.x + advance, location.y);
}

void BView::DrawString(const char* string)
{
    // The null test must come before strlen, which cannot take a null pointer. The overloads with
    // a length leave that test to _DrawText.
    if (string != nullptr)
        _DrawText(string, static_cast<int32>(std::strlen(string)), PenLocation());
}

void BView::DrawString(const char* string, BPoint location)
{
    if (string != nullptr)
        _DrawText(string, static_cast<int32>(std::strlen(string)), location);
}

void BView::DrawString(const char* string, int32 length)
{
    _DrawText(string, length, PenLocation());
}

void BView::DrawString(const char* string, int32 length, BPoint location)
{
    _DrawText(string, length, location);
}
