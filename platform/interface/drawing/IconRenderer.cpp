/*
 * Turns a decoded icon, or encoded data that is decoded first, into pixels by way of a private
 * cairo image surface. Render checks the target and the icon's indices, loads the drawing library,
 * optionally copies the old pixels in, draws the shapes in order and then copies the finished
 * image out. DrawShape handles one shape: it makes a pattern from the style, appends the shape's
 * paths and fills or strokes them. It indexes without checks, so IsDrawable has to come first.
 * Since the caller's pixels are written only in the final copy, an earlier failure leaves them as
 * they were.
 */
#include "interface/drawing/IconRenderer.h"
#include "interface/drawing/DrawingLibrary.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmoor::icons {

namespace {

// Frees through the Drawing() table, as do the two deleters below, so the library must be loaded
// before one of these pointers holds anything. Render loads it before making its first object.
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { Drawing().cairo_surface_destroy(surface); }
};
struct ContextDeleter
{
    void operator()(cairo_t* context) const { Drawing().cairo_destroy(context); }
};
struct PatternDeleter
{
    void operator()(cairo_pattern_t* pattern) const { Drawing().cairo_pattern_destroy(pattern); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// Sharper corners than this allows are cut off as bevels: at 4, a miter becomes a bevel once the
// lines meet at less than about 29 degrees.
constexpr double kMiterLimit = 4.0;

// Colors and stop offsets are stored as bytes and cairo wants 0 to 1, hence the divisions by 255:
// an offset of 51 becomes 0.2. A kind that matches no case gives null, and DrawShape then leaves
// the shape out.
Pattern MakePattern(const Style& style)
{
    cairo_pattern_t* pattern = nullptr;
    switch (style.kind) {
    case StyleKind::kSolid:
        return Pattern(Drawing().cairo_pattern_create_rgba(
            style.color.red / 255.0, style.color.green / 255.0, style.color.blue / 255.0,
            style.color.alpha / 255.0));
    case StyleKind::kLinearGradient:
        pattern = Drawing().cairo_pattern_create_linear(style.start.x, style.start.y, style.end.x,
                                                        style.end.y);
        break;
    case StyleKind::kRadialGradient:
    case StyleKind::kFocalRadialGradient:
        // The gradient runs from a circle of radius 0 at the focus to the full circle around the
        // center, so the first stop's color sits at the focus.
        pattern = Drawing().cairo_pattern_create_radial(
            style.focus.x, style.focus.y, 0, style.center.x, style.center.y, style.radius);
        break;
    }
    if (pattern == nullptr)
        return nullptr;
    for (const GradientStop& stop : style.stops) {
        Drawing().cairo_pattern_add_color_stop_rgba(
            pattern, stop.offset / 255.0, stop.color.red / 255.0, stop.color.green / 255.0,
            stop.color.blue / 255.0, stop.color.alpha / 255.0);
    }
    // Past the first and last stops the end colors continue, so a shape larger than its gradient
    // is still painted all over.
    Drawing().cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return Pattern(pattern);
}

// Adds to the context's current path without clearing it, so that several paths can form one shape
// and the fill rule decides where they overlap. The point pointer is not checked here; IsDrawable
// has already matched the commands to the number of points.
void AppendPath(cairo_t* context, const Path& path)
{
    const Point* point = path.points.data();
    for (PathCommand command : path.commands) {
        switch (command) {
        case PathCommand::kMove:
            Drawing().cairo_move_to(context, point[0].x, point[0].y);
            break;
        case PathCommand::kLine:
            Drawing().cairo_line_to(context, point[0].x, point[0].y);
            break;
        case PathCommand::kCubic:
            Drawing().cairo_curve_to(context, point[0].x, point[0].y, point[1].x, point[1].y,
                                     point[2].x, point[2].y);
            break;
        case PathCommand::kClose:
            Drawing().cairo_close_path(context);
            break;
        }
        point += PointCount(command);
    }
}

// Miter is handled after the switch, so a value outside the enum also ends up as miter instead of
// leaving the function without a result. CairoCap does the same with butt.
cairo_line_join_t CairoJoin(LineJoin join)
{
    switch (join) {
    case LineJoin::kRound:
        return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::kBevel:
        return CAIRO_LINE_JOIN_BEVEL;
    case LineJoin::kMiter:
        break;
    }
    return CAIRO_LINE_JOIN_MITER;
}

cairo_line_cap_t CairoCap(LineCap cap)
{
    switch (cap) {
    case LineCap::kRound:
        return CAIRO_LINE_CAP_ROUND;
    case LineCap::kSquare:
        return CAIRO_LINE_CAP_SQUARE;
    case LineCap::kButt:
        break;
    }
    return CAIRO_LINE_CAP_BUTT;
}

// The renderer is handed icons built in code too, so it does not trust the indices.
bool IsDrawable(const Icon& icon)
{
    // The commands must use up exactly the points stored: too few points would make AppendPath
    // read past the end of the vector.
    for (const Path& path : icon.paths) {
        size_t points = 0;
        for (PathCommand command : path.commands)
            points += PointCount(command);
        if (points != path.points.size())
            return false;
    }
    // An index equal to the size is already out of range, so with three styles only 0 to 2 pass.
    // DrawShape relies on this for its unchecked lookups.
    for (const Shape& shape : icon.shapes) {
        if (shape.style >= icon.styles.size())
            return false;
        for (uint8 index : shape.paths) {
            if (index >= icon.paths.size())
                return false;
        }
    }
    return true;
}

void DrawShape(cairo_t* context, const Icon& icon, const Shape& shape)
{
    // Made before cairo_save, so the early return leaves no saved state behind.
    Pattern pattern = MakePattern(icon.styles[shape.style]);
    if (pattern == nullptr)
        return;
    // Save and restore keep this shape's transform, source and line settings from reaching the
    // next shape.
    Drawing().cairo_save(context);
    if (shape.hasTransform) {
        const Transform& t = shape.transform;
        cairo_matrix_t matrix;
        Drawing().cairo_matrix_init(&matrix, t.xx, t.yx, t.xy, t.yy, t.x0, t.y0);
        Drawing().cairo_transform(context, &matrix);
    }
    // The current path is not part of what cairo saves and restores, so it is cleared explicitly.
    Drawing().cairo_new_path(context);
    for (uint8 index : shape.paths)
        AppendPath(context, icon.paths[index]);
    // Set after the transform, so that gradients move with their shape.
    Drawing().cairo_set_source(context, pattern.get());
    if (shape.kind == ShapeKind::kFill) {
        Drawing().cairo_set_fill_rule(context, shape.fillRule == FillRule::kEvenOdd
                                                   ? CAIRO_FILL_RULE_EVEN_ODD
                                                   : CAIRO_FILL_RULE_WINDING);
        Drawing().cairo_fill(context);
    } else {
        // The width is in the shape's own units: cairo applies the current transform when
        // stroking, so the line grows and shrinks with the shape and the canvas scale.
        Drawing().cairo_set_line_width(context, shape.strokeWidth);
        Drawing().cairo_set_line_join(context, CairoJoin(shape.join));
        Drawing().cairo_set_line_cap(context, CairoCap(shape.cap));
        Drawing().cairo_set_miter_limit(context, kMiterLimit);
        Drawing().cairo_stroke(context);
    }
    Drawing().cairo_restore(context);
}

// Cairo keeps premultiplied alpha; the target wants straight alpha.
void CopyOutStraight(const uint8* source, int32 sourceStride, uint8* target, int32 targetStride,
                     int32 width, int32 height)
{
    for (int32 y = 0; y < height; y++) {
        const uint8* from = source + static_cast<size_t>(y) * sourceStride;
        uint8* to = target + static_cast<size_t>(y) * targetStride;
        for (int32 x = 0; x < width; x++, from += 4, to += 4) {
            // A pixel with no alpha has no color to recover, and dividing by it must be avoided,
            // so it becomes all zero.
            uint32 alpha = from[3];
            if (alpha == 0) {
                memset(to, 0, 4);
                continue;
            }
            for (int32 channel = 0; channel < 3; channel++) {
                // Half the alpha is added to round to nearest: a stored 64 at alpha 128 gives
                // (16320 + 64) / 128 = 128. The limit of 255 covers a channel larger than its
                // alpha.
                uint32 value = (from[channel] * 255u + alpha / 2) / alpha;
                to[channel] = static_cast<uint8>(std::min(value, 255u));
            }
            to[3] = static_cast<uint8>(alpha);
        }
    }
}

// Used in both directions for kOverOpaque. With alpha at 255 premultiplied and straight colors are
// the same, so the color bytes can be copied unchanged.
void CopyRows(const uint8* source, int32 sourceStride, uint8* target, int32 targetStride,
              int32 width, int32 height)
{
    for (int32 y = 0; y < height; y++) {
        const uint8* from = source + static_cast<size_t>(y) * sourceStride;
        uint8* to = target + static_cast<size_t>(y) * targetStride;
        for (int32 x = 0; x < width; x++, from += 4, to += 4) {
            memcpy(to, from, 3);
            to[3] = 255;
        }
    }
}

} // namespace

status_t Render(const Icon& icon, uint8* pixels, int32 width, int32 height, int32 bytesPerRow,
                Compositing compositing)
{
    // Dividing the row length, not multiplying the width, keeps the comparison free of overflow
    // for any width passed in.
    if (pixels == nullptr || width < 1 || height < 1 || width > kMaxRenderSize ||
        height > kMaxRenderSize || bytesPerRow / 4 < width)
        return B_BAD_VALUE;
    if (!IsDrawable(icon))
        return B_BAD_DATA;
    if (LoadDrawing() == nullptr)
        return B_ERROR;

    Surface surface(Drawing().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // cairo reports failure through the status of the object it returns, not through a null
    // pointer; the context below is checked the same way.
    if (Drawing().cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return B_NO_MEMORY;
    uint8* canvas = Drawing().cairo_image_surface_get_data(surface.get());
    int32 canvasStride = Drawing().cairo_image_surface_get_stride(surface.get());
    if (compositing == Compositing::kOverOpaque) {
        CopyRows(pixels, bytesPerRow, canvas, canvasStride, width, height);
        // The pixels were written behind cairo's back, and it has to be told before it draws on
        // them.
        Drawing().cairo_surface_mark_dirty(surface.get());
    }

    Context context(Drawing().cairo_create(surface.get()));
    if (Drawing().cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        return B_NO_MEMORY;
    Drawing().cairo_scale(context.get(), width / kCanvasSize, height / kCanvasSize);
    // The shorter side decides which shapes take part: a 32 x 16 target draws those meant for size
    // 16.
    int32 renderedSize = std::min(width, height);
    for (const Shape& shape : icon.shapes) {
        if (shape.DrawnAtSize(renderedSize))
            DrawShape(context.get(), icon, shape);
    }
    // Icons built in code may hold what the decoder refuses (a flat transform, say).
    cairo_status_t drawn = Drawing().cairo_status(context.get());
    // A cairo context keeps its first error and ignores further drawing, so one check after the
    // loop covers all the shapes.
    if (drawn == CAIRO_STATUS_NO_MEMORY)
        return B_NO_MEMORY;
    if (drawn != CAIRO_STATUS_SUCCESS)
        return B_BAD_DATA;
    // The context is released and the surface flushed before the canvas is read, so that all
    // drawing has reached its memory.
    context.reset();
    Drawing().cairo_surface_flush(surface.get());

    if (compositing == Compositing::kOverOpaque)
        CopyRows(canvas, canvasStride, pixels, bytesPerRow, width, height);
    else
        CopyOutStraight(canvas, canvasStride, pixels, bytesPerRow, width, height);
    return B_OK;
}

status_t Render(const uint8* data, size_t size, uint8* pixels, int32 width, int32 height,
                int32 bytesPerRow, Compositing compositing)
{
    Icon icon;
    status_t status = Decode(data, size, icon);
    if (status != B_OK)
        return status;
    return Render(icon, pixels, width, height, bytesPerRow, compositing);
}

} // namespace velmoor::icons
