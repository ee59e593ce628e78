/*
 * Draws rectangles, paths, bitmaps and text into a buffer of 32-bit pixels, limited to a clip
 * region and following the style's drawing mode and 8 x 8 pattern. Paths and text first become an
 * 8-bit coverage mask, which _CompositeMask uses to mix in the colors; rectangles and bitmaps go
 * straight to the pixels. Callers pass logical coordinates, which are scaled to device pixels, and
 * rectangles include their right and bottom edges. Fresh masks share one buffer per thread, so
 * each must be used or copied before the next is made.
 */
#include "interface/drawing/Painter.h"

#include <Bitmap.h>

#include "interface/BitmapPrivate.h"
#include "interface/ColorSpaces.h"
#include "interface/PixelGeometry.h"
#include "interface/RegionAccess.h"
#include "interface/drawing/DrawingLibrary.h"
#include "interface/drawing/FontEngine.h"
#include "interface/drawing/GlyphImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmoor {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Frees through the Drawing() table, so the library must be loaded before such a pointer holds
// anything. ZeroedMask does that before RenderMask creates its surface.
struct CairoSurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { Drawing().cairo_surface_destroy(surface); }
};
struct CairoDeleter
{
    void operator()(cairo_t* cr) const { Drawing().cairo_destroy(cr); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// (a * b + 127) / 255 without a division.
inline uint32 Mul255(uint32 a, uint32 b)
{
    // Adding t >> 8 makes the shift by 8 act as a rounded division by 255 for byte operands: 200 *
    // 128 gives t = 25728, and (25728 + 100) >> 8 is 100, where the exact quotient is 100.4.
    uint32 t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Moves d toward s by a / 255. With d = 100, s = 200 and a = 128 this is 100 + 100 - 50 = 150. For
// byte values the result stays within 0 to 255, so the unsigned subtraction cannot wrap.
inline uint32 Lerp(uint32 d, uint32 s, uint32 a)
{
    return d + Mul255(s, a) - Mul255(d, a);
}

inline uint32 Channel(uint32 pixel, int shift)
{
    return (pixel >> shift) & 0xff;
}

// The parts must already fit in a byte, since a larger one would spill into the channel above it.
// This is why the functions given to PerChannel limit their own results.
inline uint32 Compose(uint32 a, uint32 r, uint32 g, uint32 b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// All four bytes moved toward the source by the coverage.
inline uint32 LerpPixel(uint32 d, uint32 s, uint32 coverage)
{
    // Full coverage gives back the source exactly, without the arithmetic; the inside of a shape
    // takes this way.
    if (coverage >= 255)
        return s;
    return Compose(Lerp(Channel(d, 24), Channel(s, 24), coverage),
                   Lerp(Channel(d, 16), Channel(s, 16), coverage),
                   Lerp(Channel(d, 8), Channel(s, 8), coverage),
                   Lerp(Channel(d, 0), Channel(s, 0), coverage));
}

// The colors only, alpha kept.
inline uint32 LerpColor(uint32 d, uint32 s, uint32 coverage)
{
    return (d & 0xff000000u) | (LerpPixel(d, s, coverage) & 0x00ffffffu);
}

// Combines red, green and blue one by one and keeps the destination's alpha, so the arithmetic
// modes never change how opaque a pixel is.
template <typename Function>
inline uint32 PerChannel(uint32 d, uint32 s, Function function)
{
    return Compose(Channel(d, 24), function(Channel(d, 16), Channel(s, 16)),
                   function(Channel(d, 8), Channel(s, 8)), function(Channel(d, 0), Channel(s, 0)));
}

// B_OP_ALPHA: the source at alpha a over the destination.
inline uint32 AlphaBlend(uint32 d, uint32 s, uint32 a, alpha_function function)
{
    if (a == 0)
        return d;
    // Overlay treats the destination as a backdrop whose alpha must survive, so only its colors
    // move.
    if (function == B_ALPHA_OVERLAY)
        return LerpColor(d, s, a);
    uint32 da = Channel(d, 24);
    // The alpha left after laying the source over the destination. With a = 128 over an opaque
    // pixel it is 128 + 127 = 255; over a fully clear one it is 128.
    uint32 outA = a + Mul255(da, 255 - a);
    if (outA == 0)
        return 0;
    auto mix = [&](int shift) {
        // The colors are not premultiplied, so each side is weighted by its alpha and the sum
        // divided by the resulting one. Over a clear destination the second term vanishes and s *
        // a / a returns the source color unchanged.
        uint32 value = (Channel(s, shift) * a + Mul255(Channel(d, shift), da) * (255 - a)) / outA;
        return std::min<uint32>(value, 255);
    };
    return Compose(outA, mix(16), mix(8), mix(0));
}

// What the pixel functions need, worked out once per drawing call. It refers to the caller's style
// without copying it, so it must not outlive that style.
struct ModeContext
{
    const PaintStyle& style;
    uint32 high;
    uint32 low;
    bool solid;    // the pattern is all high
    bool solidLow; // the pattern is all low
};

inline bool PatternIsHigh(const pattern& pat, int32 x, int32 y)
{
    // The leftmost pixel is the highest bit. A row of 0x0f is low for x = 0 to 3 and high for 4 to
    // 7. Masking with 7 repeats the pattern every eight pixels, at negative coordinates too.
    return (pat.data[y & 7] & (0x80 >> (x & 7))) != 0;
}

// One pixel of a color fill in the style's mode.
inline void PaintPixel(uint32* dst, bool isHigh, uint32 coverage, const ModeContext& m)
{
    uint32 d = *dst;
    uint32 s = isHigh ? m.high : m.low;
    // Modes that paint only where the pattern is high leave low pixels alone; the others use the
    // low color there. Coverage is applied last, as a step from the old pixel toward the mode's
    // full result, so a half covered edge gets about half the effect.
    switch (m.style.mode) {
    case B_OP_COPY:
        *dst = LerpPixel(d, s, coverage);
        return;
    case B_OP_OVER:
        if (isHigh)
            *dst = LerpPixel(d, m.high, coverage);
        return;
    case B_OP_ERASE:
        // Erasing paints the low color through the high bits of the pattern, the reverse of
        // B_OP_OVER.
        if (isHigh)
            *dst = LerpPixel(d, m.low, coverage);
        return;
    case B_OP_INVERT:
        if (isHigh)
            *dst = LerpColor(d, ~d, coverage);
        return;
    case B_OP_SELECT: {
        if (!isHigh)
            return;
        // Swaps the two colors: high becomes low and low becomes high, while any other color
        // stays. The comparison ignores alpha, and the pixel's own alpha is kept.
        uint32 rgb = d & 0x00ffffffu;
        if (rgb == (m.high & 0x00ffffffu))
            *dst = LerpColor(d, m.low, coverage);
        else if (rgb == (m.low & 0x00ffffffu))
            *dst = LerpColor(d, m.high, coverage);
        return;
    }
    case B_OP_ADD:
        *dst =
            LerpColor(d, PerChannel(d, s, [](uint32 a, uint32 b) { return std::min(a + b, 255u); }),
                      coverage);
        return;
    case B_OP_SUBTRACT:
        *dst = LerpColor(d, PerChannel(d, s, [](uint32 a, uint32 b) { return a > b ? a - b : 0; }),
                         coverage);
        return;
    case B_OP_BLEND:
        *dst = LerpColor(d, PerChannel(d, s, [](uint32 a, uint32 b) { return (a + b) / 2; }),
                         coverage);
        return;
    case B_OP_MIN:
        *dst = LerpColor(d, PerChannel(d, s, [](uint32 a, uint32 b) { return std::min(a, b); }),
                         coverage);
        return;
    case B_OP_MAX:
        *dst = LerpColor(d, PerChannel(d, s, [](uint32 a, uint32 b) { return std::max(a, b); }),
                         coverage);
        return;
    case B_OP_ALPHA: {
        // A constant alpha comes from the high color even for low pixels; otherwise each pattern
        // color brings its own. The coverage scales that alpha, so an edge at coverage 128 with
        // alpha 128 blends at 64.
        uint32 alpha = m.style.srcAlpha == B_CONSTANT_ALPHA ? Channel(m.high, 24) : Channel(s, 24);
        *dst = AlphaBlend(d, s, Mul255(alpha, coverage), m.style.alphaFunc);
        return;
    }
    }
}

// One pixel of a bitmap in the style's mode.
inline void PaintBitmapPixel(uint32* dst, uint32 s, bool transparent, const ModeContext& m)
{
    uint32 d = *dst;
    // There is no coverage or pattern here: a pixel is either painted in full or skipped as
    // transparent. Copy and alpha do not look at the transparent flag: copy takes over the source
    // pixel with its alpha, and alpha blending leaves the matter to the alpha value.
    switch (m.style.mode) {
    case B_OP_COPY:
        *dst = s;
        return;
    case B_OP_OVER:
    case B_OP_SELECT:
        // What is painted becomes opaque, whatever alpha the bitmap's pixel carried.
        if (!transparent)
            *dst = s | 0xff000000u;
        return;
    case B_OP_ERASE:
        if (!transparent)
            *dst = m.low;
        return;
    case B_OP_INVERT:
        if (!transparent)
            *dst = (d & 0xff000000u) | (~d & 0x00ffffffu);
        return;
    case B_OP_ADD:
        if (!transparent)
            *dst = PerChannel(d, s, [](uint32 a, uint32 b) { return std::min(a + b, 255u); });
        return;
    case B_OP_SUBTRACT:
        if (!transparent)
            *dst = PerChannel(d, s, [](uint32 a, uint32 b) { return a > b ? a - b : 0; });
        return;
    case B_OP_BLEND:
        if (!transparent)
            *dst = PerChannel(d, s, [](uint32 a, uint32 b) { return (a + b) / 2; });
        return;
    case B_OP_MIN:
        if (!transparent)
            *dst = PerChannel(d, s, [](uint32 a, uint32 b) { return std::min(a, b); });
        return;
    case B_OP_MAX:
        if (!transparent)
            *dst = PerChannel(d, s, [](uint32 a, uint32 b) { return std::max(a, b); });
        return;
    case B_OP_ALPHA: {
        // With a constant alpha the bitmap's own alpha is ignored and the high color's counts for
        // the whole picture.
        uint32 alpha = m.style.srcAlpha == B_CONSTANT_ALPHA ? Channel(m.high, 24) : Channel(s, 24);
        *dst = AlphaBlend(d, s, alpha, m.style.alphaFunc);
        return;
    }
    }
}

ModeContext MakeContext(const PaintStyle& style)
{
    // The pattern's eight bytes are compared as one number. All ones and all zeros look the same
    // in either byte order, so this works on any processor.
    uint64 bits;
    std::memcpy(&bits, style.pat.data, sizeof(bits));
    return {style, PackPixel(style.high), PackPixel(style.low), bits == ~uint64(0), bits == 0};
}

inline uint32* PixelAt(PixelBuffer* target, int32 x, int32 y)
{
    // The row offset is counted in bytes and widened to 64 bits before multiplying; x then counts
    // whole pixels. Nothing is checked against the buffer's size, so callers clip first.
    return reinterpret_cast<uint32*>(target->bits + int64(y) * target->bytesPerRow) + x;
}

// A run of one pixel value, four at a time where the processor has the registers for it.
inline void FillPixels(uint32* p, int32 count, uint32 value)
{
#if defined(__SSE2__)
    // The stores are the unaligned kind because a run may start at any pixel. A run of 23 goes as
    // one block of 16, one of 4 and 3 single pixels; without SSE2 the last loop does everything.
    __m128i four = _mm_set1_epi32(static_cast<int>(value));
    for (; count >= 16; count -= 16, p += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), four);
    }
    for (; count >= 4; count -= 4, p += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
#endif
    for (; count > 0; count--)
        *p++ = value;
}

// A reusable mask buffer per thread, so that drawing a shape allocates nothing after warm-up.
std::vector<uint8>& MaskScratch()
{
    // Every mask made on this thread uses this buffer. A pointer into it is good only until the
    // next mask, which overwrites the contents and may move them by growing the vector.
    thread_local std::vector<uint8> scratch;
    return scratch;
}

// The coverage of the last filled path, with the path's points relative to its area.
struct FillMaskCache
{
    bool Matches(const Path& path, clipping_rect area, bool withAntialias) const
    {
        // An empty mask means nothing has been stored yet. The cheap comparisons come first, and
        // the points are compared only when the number of them agrees.
        if (mask.empty() || withAntialias != antialias || path.Ops() != ops ||
            area.right - area.left != width || area.bottom - area.top != height ||
            path.Points().size() != points.size())
            return false;
        for (size_t i = 0; i < points.size(); i++) {
            // Exact comparison is meant: the fraction of a pixel must agree, or the edges would be
            // shaded differently. A point at 10.25 in an area starting at 9 matches one at 20.25
            // in an area starting at 19, both being 1.25 in.
            if (path.Points()[i].x - area.left != points[i].x ||
                path.Points()[i].y - area.top != points[i].y)
                return false;
        }
        return true;
    }

    // Copies the coverage, since it lies in the scratch buffer that the next mask reuses. The
    // points are made relative by the same subtraction as in Matches, so an equal placement
    // compares equal.
    void Store(const Path& path, clipping_rect area, bool withAntialias, const uint8* coverage,
               int32 coverageStride)
    {
        ops = path.Ops();
        points.clear();
        for (const BPoint& point : path.Points())
            points.emplace_back(point.x - area.left, point.y - area.top);
        width = area.right - area.left;
        height = area.bottom - area.top;
        antialias = withAntialias;
        stride = coverageStride;
        // The height is kept less one, so the number of rows is height + 1.
        mask.assign(coverage, coverage + size_t(stride) * size_t(height + 1));
    }

    std::vector<Path::Op> ops;
    std::vector<BPoint> points;
    int32 width = 0;  // the area's, less one
    int32 height = 0; // likewise
    bool antialias = false;
    int32 stride = 0;
    std::vector<uint8> mask;
};

// Points are used up in the order of the operations: one for a move or a line, three for a curve,
// none for a close. The Path methods append both lists together, which keeps them in step.
void AddPathToCairo(cairo_t* cr, const Path& path)
{
    const std::vector<BPoint>& points = path.Points();
    size_t point = 0;
    for (Path::Op op : path.Ops()) {
        switch (op) {
        case Path::Op::kMove:
            Drawing().cairo_move_to(cr, points[point].x, points[point].y);
            point += 1;
            break;
        case Path::Op::kLine:
            Drawing().cairo_line_to(cr, points[point].x, points[point].y);
            point += 1;
            break;
        case Path::Op::kCurve:
            Drawing().cairo_curve_to(cr, points[point].x, points[point].y, points[point + 1].x,
                                     points[point + 1].y, points[point + 2].x, points[point + 2].y);
            point += 3;
            break;
        case Path::Op::kClose:
            Drawing().cairo_close_path(cr);
            break;
        }
    }
}

// A zeroed A8 mask over area that add(bits, stride) fills; null when it could not.
template <typename Add>
const uint8* ZeroedMask(clipping_rect area, int32* strideOut, Add add)
{
    if (LoadDrawing() == nullptr)
        return nullptr;
    int32 width = area.right - area.left + 1;
    int32 height = area.bottom - area.top + 1;
    // cairo demands its own row alignment for memory it is given, so a row may be longer than the
    // width. Readers of the mask must step by this stride.
    int32 stride = Drawing().cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    std::vector<uint8>& scratch = MaskScratch();
    size_t needed = size_t(stride) * size_t(height);
    // The buffer only grows. Just the part needed for this area is cleared, which has to happen
    // each time because the previous mask is still in it.
    if (scratch.size() < needed)
        scratch.resize(needed);
    std::memset(scratch.data(), 0, needed);
    // On failure the buffer may hold part of a drawing. Whoever tries again gets it cleared by a
    // new call.
    if (!add(scratch.data(), stride))
        return nullptr;
    *strideOut = stride;
    return scratch.data();
}

// The path in device pixels: the logical one itself at scale 1, else scaled into *scaled.
const Path& DevicePath(const Path& logical, int32 scale, Path* scaled)
{
    if (scale <= 1)
        return logical;
    *scaled = logical.ScaledBy(static_cast<float>(scale));
    return *scaled;
}

// Renders into an A8 mask over area; calls draw(cr) with the context translated so that
// device coordinates can be used. Returns the mask and its stride, or null on failure.
template <typename Draw>
const uint8* RenderMask(clipping_rect area, int32* strideOut, Draw draw)
{
    return ZeroedMask(area, strideOut, [&](uint8* bits, int32 stride) {
        // The surface draws straight into the scratch buffer and does not own it, so releasing the
        // surface at the end leaves the mask in place.
        SurfacePtr surface(Drawing().cairo_image_surface_create_for_data(
            bits, CAIRO_FORMAT_A8, area.right - area.left + 1, area.bottom - area.top + 1, stride));
        if (Drawing().cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            return false;
        {
            ContextPtr cr(Drawing().cairo_create(surface.get()));
            // Moves the area's top left corner to the mask's first pixel: with area.left at 40, a
            // point at x = 42.5 lands at 2.5.
            Drawing().cairo_translate(cr.get(), -area.left, -area.top);
            draw(cr.get());
        }
        // The context is gone by now, and flushing makes sure that pending drawing is in the
        // buffer before it is read.
        Drawing().cairo_surface_flush(surface.get());
        return true;
    });
}

} // namespace

// #pragma mark - Path

void Path::MoveTo(float x, float y)
{
    fOps.push_back(Op::kMove);
    fPoints.emplace_back(x, y);
}

void Path::LineTo(float x, float y)
{
    // A line needs a point to start from, so on an empty path it only sets that point and draws
    // nothing.
    if (fOps.empty())
        return MoveTo(x, y);
    fOps.push_back(Op::kLine);
    fPoints.emplace_back(x, y);
}

void Path::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
    // Without a starting point the curve begins at its first control point, as it would in cairo.
    if (fOps.empty())
        MoveTo(x1, y1);
    fOps.push_back(Op::kCurve);
    fPoints.emplace_back(x1, y1);
    fPoints.emplace_back(x2, y2);
    fPoints.emplace_back(x3, y3);
}

void Path::Close()
{
    // Nothing to close on an empty path, and closing twice in a row adds no second operation.
    if (!fOps.empty() && fOps.back() != Op::kClose)
        fOps.push_back(Op::kClose);
}

void Path::AddEllipse(float left, float top, float right, float bottom)
{
    // A full sweep starting at the right end, which AddArc splits into four curves of 90 degrees.
    AddArc(left, top, right, bottom, 0, 360, false);
    Close();
}

// Angles are in degrees, 0 pointing right and positive going counterclockwise. With toCenter the
// outline starts at the center and is closed, making a pie slice; otherwise it is an open arc. A
// box without width or height adds nothing.
void Path::AddArc(float left, float top, float right, float bottom, float start, float sweep,
                  bool toCenter)
{
    float cx = (left + right) / 2;
    float cy = (top + bottom) / 2;
    float rx = (right - left) / 2;
    float ry = (bottom - top) / 2;
    if (rx <= 0 || ry <= 0)
        return;
    // More than one turn would only retrace the ellipse. A sweep of 200 degrees then takes
    // ceil(2.2) = 3 curves of about 67 degrees each, and a sweep of 0 still takes one.
    sweep = std::clamp(sweep, -360.0f, 360.0f);
    // Counterclockwise on screen is toward negative y; curves of at most 90 degrees each.
    int32 segments = std::max(1, static_cast<int32>(std::ceil(std::fabs(sweep) / 90.0f)));
    double step = sweep / segments * kPi / 180.0;
    double angle = start * kPi / 180.0;
    auto at = [&](double a, double* x, double* y) {
        *x = cx + rx * std::cos(a);
        *y = cy - ry * std::sin(a);
    };
    double x0, y0;
    at(angle, &x0, &y0);
    if (toCenter) {
        MoveTo(cx, cy);
        LineTo(static_cast<float>(x0), static_cast<float>(y0));
    } else {
        MoveTo(static_cast<float>(x0), static_cast<float>(y0));
    }
    // The usual distance of the control points for a cubic that follows a circular arc, as a
    // fraction of the radius: about 0.552 for 90 degrees. It turns negative with a clockwise
    // sweep, which points the control points the right way without a separate case.
    double k = 4.0 / 3.0 * std::tan(step / 4.0);
    for (int32 i = 0; i < segments; i++) {
        double a1 = angle + step;
        double x1, y1;
        at(a1, &x1, &y1);
        // The first control point lies ahead of the start along the tangent there, the second one
        // behind the end along its tangent, so neighbouring curves join smoothly.
        double c1x = x0 - k * rx * std::sin(angle);
        double c1y = y0 - k * ry * std::cos(angle);
        double c2x = x1 + k * rx * std::sin(a1);
        double c2y = y1 + k * ry * std::cos(a1);
        CurveTo(static_cast<float>(c1x), static_cast<float>(c1y), static_cast<float>(c2x),
                static_cast<float>(c2y), static_cast<float>(x1), static_cast<float>(y1));
        // Each curve starts exactly where the last one ended, carried over in double precision.
        angle = a1;
        x0 = x1;
        y0 = y1;
    }
    if (toCenter)
        Close();
}

void Path::AddRoundRect(float left, float top, float right, float bottom, float rx, float ry)
{
    // A radius larger than half the side is cut down, so opposite corners meet at most in the
    // middle: a radius of 30 on a side of 40 becomes 20.
    rx = std::clamp(rx, 0.0f, (right - left) / 2);
    ry = std::clamp(ry, 0.0f, (bottom - top) / 2);
    if (rx == 0 || ry == 0) {
        MoveTo(left, top);
        LineTo(right, top);
        LineTo(right, bottom);
        LineTo(left, bottom);
        Close();
        return;
    }
    // The 90 degree value of the factor AddArc computes: control points placed this share of the
    // radius from a corner curve's ends follow a quarter ellipse.
    const float k = 0.5522847f;
    MoveTo(left + rx, top);
    LineTo(right - rx, top);
    CurveTo(right - rx + k * rx, top, right, top + ry - k * ry, right, top + ry);
    LineTo(right, bottom - ry);
    CurveTo(right, bottom - ry + k * ry, right - rx + k * rx, bottom, right - rx, bottom);
    LineTo(left + rx, bottom);
    CurveTo(left + rx - k * rx, bottom, left, bottom - ry + k * ry, left, bottom - ry);
    LineTo(left, top + ry);
    CurveTo(left, top + ry - k * ry, left + rx - k * rx, top, left + rx, top);
    Close();
}

clipping_rect Path::Bounds(float margin) const
{
    // A rectangle whose right is less than its left counts as empty, so callers can hand this on
    // to Intersect and IsEmpty.
    if (fPoints.empty())
        return {0, 0, -1, -1};
    // Control points count like any others. A curve stays within the hull of its points, so the
    // box may be larger than the shape but never cuts it.
    float l = fPoints[0].x, t = fPoints[0].y, r = l, b = t;
    for (const BPoint& p : fPoints) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    // Pixels from floor(l - margin) to the last one touched by r + margin.
    return {static_cast<int32>(std::floor(l - margin)), static_cast<int32>(std::floor(t - margin)),
            static_cast<int32>(std::ceil(r + margin)) - 1,
            static_cast<int32>(std::ceil(b + margin)) - 1};
}

// The scaled copy keeps the same operations; only the points are multiplied.
Path Path::ScaledBy(float factor) const
{
    Path scaled;
    scaled.fOps = fOps;
    scaled.fPoints.reserve(fPoints.size());
    for (const BPoint& point : fPoints)
        scaled.fPoints.emplace_back(point.x * factor, point.y * factor);
    return scaled;
}

// #pragma mark - Painter

Painter::Painter(PixelBuffer* target, const BRegion* clip)
    : fTarget(target), fClip(clip), fScale(target != nullptr ? std::max(target->scale, 1) : 1)
{
    // The clip is scaled in a copy of its own, to which fClip then points. At scale 1 fClip
    // remains the caller's region, which must stay alive as long as the painter. The clip alone
    // bounds most drawing, so it has to lie within the target.
    if (fScale > 1 && clip != nullptr) {
        fDeviceClip = *clip;
        RegionAccess::ScaleBy(&fDeviceClip, fScale);
        fClip = &fDeviceClip;
    }
}

// Edges are inclusive, so the far side is scaled from the start of the next pixel: at scale 2,
// columns 3 to 5 become 6 to 11, six device pixels for three logical ones. An empty rectangle is
// returned as it is, since scaling it could give it an extent.
clipping_rect Painter::_ToDevice(clipping_rect r) const
{
    if (fScale == 1 || IsEmpty(r))
        return r;
    return {r.left * fScale, r.top * fScale, (r.right + 1) * fScale - 1,
            (r.bottom + 1) * fScale - 1};
}

clipping_rect Painter::Touched() const
{
    if (fScale == 1 || IsEmpty(fTouched))
        return fTouched;
    // Rounds toward negative infinity, which plain division does not do below zero: at scale 2, -1
    // gives -1 and -3 gives -2. The result thus covers every logical pixel that was touched even
    // in part.
    auto down = [this](int32 v) { return v >= 0 ? v / fScale : -((-v + fScale - 1) / fScale); };
    return {down(fTouched.left), down(fTouched.top), down(fTouched.right), down(fTouched.bottom)};
}

// Grows one bounding box, so two distant marks also report the space between them. The first area
// has to replace the empty box, whose corners would otherwise be drawn into the union.
void Painter::_Touch(clipping_rect area)
{
    if (IsEmpty(area))
        return;
    if (IsEmpty(fTouched)) {
        fTouched = area;
        return;
    }
    fTouched = {std::min(fTouched.left, area.left), std::min(fTouched.top, area.top),
                std::max(fTouched.right, area.right), std::max(fTouched.bottom, area.bottom)};
}

void Painter::FillRect(int32 left, int32 top, int32 right, int32 bottom, const PaintStyle& style)
{
    clipping_rect area = _ToDevice({left, top, right, bottom});
    if (IsEmpty(area) || fTarget == nullptr || fClip == nullptr)
        return;
    ModeContext m = MakeContext(style);
    // Over paints only high pixels and this pattern has none, so nothing is drawn and nothing is
    // reported as touched.
    if (style.mode == B_OP_OVER && m.solidLow)
        return;
    // One color throughout and no need for the old pixel: these cases go to FillPixels row by row.
    // Everything else is decided pixel by pixel.
    bool plainCopy = (style.mode == B_OP_COPY && (m.solid || m.solidLow)) ||
                     (style.mode == B_OP_OVER && m.solid);
    uint32 plainColor = (style.mode == B_OP_COPY && m.solidLow) ? m.low : m.high;
    const clipping_rect* rects = RegionAccess::Rects(*fClip);
    int32 count = RegionAccess::Count(*fClip);
    for (int32 i = 0; i < count; i++) {
        clipping_rect r = Intersect(area, rects[i]);
        if (IsEmpty(r))
            continue;
        // The whole clipped piece is reported, even if the mode or pattern leaves some of its
        // pixels unchanged.
        _Touch(r);
        int32 width = r.right - r.left + 1;
        if (plainCopy) {
            uint8* row = reinterpret_cast<uint8*>(PixelAt(fTarget, r.left, r.top));
            for (int32 y = r.top; y <= r.bottom; y++, row += fTarget->bytesPerRow)
                FillPixels(reinterpret_cast<uint32*>(row), width, plainColor);
            continue;
        }
        for (int32 y = r.top; y <= r.bottom; y++) {
            uint32* row = PixelAt(fTarget, r.left, y);
            for (int32 x = 0; x < width; x++) {
                bool isHigh =
                    m.solid ||
                    (!m.solidLow && PatternIsHigh(style.pat, _Logical(r.left + x), _Logical(y)));
                PaintPixel(row + x, isHigh, 255, m);
            }
        }
    }
}

// Each rectangle goes through FillRect in logical coordinates, so scaling, clipping and the
// touched area are handled there.
void Painter::FillRegion(const BRegion& region, const PaintStyle& style)
{
    for (int32 i = 0; i < region.CountRects(); i++) {
        clipping_rect r = region.RectAtInt(i);
        FillRect(r.left, r.top, r.right, r.bottom, style);
    }
}

// The mask's first byte belongs to the pixel at area's top left, so area must be the one the mask
// was made for. The clip is walked rectangle by rectangle, because area was cut only to the clip's
// frame and the region inside may have holes.
void Painter::_CompositeMask(const uint8* mask, int32 stride, clipping_rect area,
                             const PaintStyle& style)
{
    ModeContext m = MakeContext(style);
    // Most shapes are one color copied: that needs no mode switch per pixel.
    bool plainCopy = m.solid && (style.mode == B_OP_COPY || style.mode == B_OP_OVER);
    for (int32 i = 0; i < fClip->CountRects(); i++) {
        clipping_rect r = Intersect(area, fClip->RectAtInt(i));
        if (IsEmpty(r))
            continue;
        bool touched = false;
        for (int32 y = r.top; y <= r.bottom; y++) {
            const uint8* coverage = mask + int64(y - area.top) * stride + (r.left - area.left);
            uint32* row = PixelAt(fTarget, r.left, y);
            if (plainCopy) {
                for (int32 x = 0; x <= r.right - r.left; x++) {
                    uint32 c = coverage[x];
                    // Uncovered pixels must be left out entirely: they are no part of the shape,
                    // and a piece where nothing is covered is not reported as touched.
                    if (c == 0)
                        continue;
                    touched = true;
                    row[x] = LerpPixel(row[x], m.high, c);
                }
                continue;
            }
            for (int32 x = 0; x <= r.right - r.left; x++) {
                uint32 c = coverage[x];
                if (c == 0)
                    continue;
                touched = true;
                bool isHigh =
                    m.solid ||
                    (!m.solidLow && PatternIsHigh(style.pat, _Logical(r.left + x), _Logical(y)));
                PaintPixel(row + x, isHigh, c, m);
            }
        }
        if (touched)
            _Touch(r);
    }
}

void Painter::FillPath(const Path& logicalPath, const PaintStyle& style, bool antialias)
{
    if (logicalPath.IsEmpty() || fTarget == nullptr || fClip == nullptr)
        return;
    Path scaled;
    const Path& path = DevicePath(logicalPath, fScale, &scaled);
    // The extra pixel on each side leaves room for partly covered edges. Cutting to the clip's
    // frame keeps the mask small when most of a large shape is out of view.
    clipping_rect area = Intersect(path.Bounds(1), fClip->FrameInt());
    if (IsEmpty(area))
        return;
    // Rows of equal cells fill the same shape at whole-pixel offsets one after another: the
    // last mask serves again when the path lies the same way in an area of the same size.
    thread_local FillMaskCache cache;
    if (cache.Matches(path, area, antialias)) {
        _CompositeMask(cache.mask.data(), cache.stride, area, style);
        return;
    }
    int32 stride = 0;
    const uint8* mask = RenderMask(area, &stride, [&](cairo_t* cr) {
        Drawing().cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        Drawing().cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        AddPathToCairo(cr, path);
        Drawing().cairo_fill(cr);
    });
    if (mask == nullptr)
        return;
    // Stored before compositing only because the mask is complete here; the cache keeps its own
    // copy, and _CompositeMask merely reads.
    cache.Store(path, area, antialias, mask, stride);
    _CompositeMask(mask, stride, area, style);
}

void Painter::StrokePath(const Path& logicalPath, float width, bool squareCaps,
                         const PaintStyle& style, bool antialias)
{
    if (logicalPath.IsEmpty() || fTarget == nullptr || fClip == nullptr)
        return;
    Path scaled;
    const Path& path = DevicePath(logicalPath, fScale, &scaled);
    // The least width applies before scaling: a width of 0 at scale 2 is drawn 0.2 device pixels
    // wide, faint but not lost.
    width = std::max(width, 0.1f) * static_cast<float>(fScale);
    float margin = width * 2 + 2; // miter joins reach out
    clipping_rect area = Intersect(path.Bounds(margin), fClip->FrameInt());
    if (IsEmpty(area))
        return;
    // Strokes are rendered anew each time; the fill cache does not record a width or caps and so
    // could not tell them apart.
    int32 stride = 0;
    const uint8* mask = RenderMask(area, &stride, [&](cairo_t* cr) {
        Drawing().cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        Drawing().cairo_set_line_width(cr, width);
        Drawing().cairo_set_line_cap(cr, squareCaps ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
        Drawing().cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        Drawing().cairo_set_miter_limit(cr, 10.0);
        AddPathToCairo(cr, path);
        Drawing().cairo_stroke(cr);
    });
    if (mask != nullptr)
        _CompositeMask(mask, stride, area, style);
}

void Painter::DrawBitmap(const BBitmap* bitmap, clipping_rect source, clipping_rect destination,
                         const PaintStyle& style)
{
    if (bitmap == nullptr || bitmap->Bits() == nullptr || fTarget == nullptr || fClip == nullptr)
        return;
    BRect wholeBitmap = bitmap->Bounds();
    // Only a whole bitmap drawn at its own size qualifies. Since source starts at 0 0, its right
    // and bottom equal its width and height less one and can be compared with the destination's
    // extent.
    if (fScale > 1 && source.left == 0 && source.top == 0 &&
        source.right == wholeBitmap.IntegerWidth() &&
        source.bottom == wholeBitmap.IntegerHeight() &&
        destination.right - destination.left == source.right &&
        destination.bottom - destination.top == source.bottom) {
        // A vector icon at its own size: drawn from the icon rendered at device size.
        if (const BBitmap* rendered = BitmapAccess::AtScale(bitmap, fScale)) {
            bitmap = rendered;
            // Source now counts in device pixels, just as destination will below. A 16 x 16 icon
            // at scale 2 gets a source of 0 to 31 and is copied one to one. Without a rendered
            // version the original is enlarged instead.
            source = {0, 0, (source.right + 1) * fScale - 1, (source.bottom + 1) * fScale - 1};
        }
    }
    // Whole device pixels per bitmap pixel, without smoothing: a picture stays crisp.
    destination = _ToDevice(destination);
    BRect bounds = bitmap->Bounds();
    int32 bitmapWidth = bounds.IntegerWidth() + 1;
    int32 bitmapHeight = bounds.IntegerHeight() + 1;
    int32 srcWidth = source.right - source.left + 1;
    int32 srcHeight = source.bottom - source.top + 1;
    int32 dstWidth = destination.right - destination.left + 1;
    int32 dstHeight = destination.bottom - destination.top + 1;
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;

    color_space space = bitmap->ColorSpace();
    bool hasAlpha = HasAlphaChannel(space);
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    int32 bitmapRowLength = bitmap->BytesPerRow();
    ModeContext m = MakeContext(style);
    bool unscaled = srcWidth == dstWidth && srcHeight == dstHeight;
    // Rows copied whole wherever the columns map one to one, stretched in height or not.
    bool directCopy =
        srcWidth == dstWidth && style.mode == B_OP_COPY && (space == B_RGB32 || space == B_RGBA32);

    // Source column (or row) of each destination one, nearest neighbour: pixel centres map
    // onto pixel centres.
    auto sourceIndex = [](int32 d, int32 dstCount, int32 srcCount) {
        // For 4 destination pixels from 2 source ones, d = 0 to 3 gives 0, 0, 1, 1; for 2 from 4
        // it gives 1 and 3. With equal counts the result is d itself.
        return static_cast<int32>((int64(d) * 2 + 1) * srcCount / (int64(dstCount) * 2));
    };

    std::vector<uint32> rowPixels;
    std::vector<int32> columns;
    for (int32 i = 0; i < fClip->CountRects(); i++) {
        clipping_rect r = Intersect(destination, fClip->RectAtInt(i));
        if (IsEmpty(r))
            continue;
        int32 width = r.right - r.left + 1;
        columns.resize(size_t(width));
        bool anyColumn = false;
        for (int32 x = 0; x < width; x++) {
            int32 sx = source.left + sourceIndex(r.left + x - destination.left, dstWidth, srcWidth);
            // The source rectangle may reach beyond the bitmap. Such columns are marked -1 and
            // leave the target as it is, as do rows outside it.
            columns[size_t(x)] = (sx >= 0 && sx < bitmapWidth) ? sx : -1;
            anyColumn = anyColumn || columns[size_t(x)] >= 0;
        }
        if (!anyColumn)
            continue;
        bool touched = false;
        for (int32 y = r.top; y <= r.bottom; y++) {
            int32 sy = source.top + sourceIndex(y - destination.top, dstHeight, srcHeight);
            if (sy < 0 || sy >= bitmapHeight)
                continue;
            const uint8* sourceRow = bits + int64(sy) * bitmapRowLength;
            uint32* row = PixelAt(fTarget, r.left, y);
            touched = true;
            int32 firstColumn = columns[0];
            // With equal widths the columns rise by one each, so when the first and the last lie
            // in the bitmap, all between them do too, and the row can be taken in one piece.
            if (directCopy && firstColumn >= 0 && columns[size_t(width - 1)] >= 0) {
                std::memcpy(row, sourceRow + 4 * firstColumn, 4 * size_t(width));
                continue;
            }
            if (unscaled && firstColumn >= 0 && columns[size_t(width - 1)] >= 0) {
                rowPixels.resize(size_t(width));
                // Converts the whole run in one call, which is possible only because the columns
                // are consecutive.
                ReadPixels(space, sourceRow, firstColumn, width, rowPixels.data());
                for (int32 x = 0; x < width; x++) {
                    uint32 s = rowPixels[size_t(x)];
                    PaintBitmapPixel(row + x, s, IsTransparent(s, hasAlpha), m);
                }
                continue;
            }
            // The general case reads one source pixel at a time, since stretched columns repeat or
            // skip and some may lie outside the bitmap.
            for (int32 x = 0; x < width; x++) {
                int32 sx = columns[size_t(x)];
                if (sx < 0)
                    continue;
                uint32 s;
                ReadPixels(space, sourceRow, sx, 1, &s);
                PaintBitmapPixel(row + x, s, IsTransparent(s, hasAlpha), m);
            }
        }
        if (touched)
            _Touch(r);
    }
}

// Returns how far the text advances, in logical units, so that the caller can place what comes
// next.
float Painter::DrawString(FontFace* face, const char* text, int32 length, float x, float y,
                          const PaintStyle& style)
{
    if (face == nullptr || text == nullptr || length <= 0)
        return 0;
    if (fScale > 1) {
        // The glyphs of the face at device size, hinted and placed there; the advance is the
        // logical face's, so that what follows lines up with what was measured.
        FontFace* device = face->AtScale(fScale);
        if (device != nullptr && device != face) {
            float scale = static_cast<float>(fScale);
            _DrawText(device, text, length, x * scale, y * scale, style);
            return face->StringWidth(text, length);
        }
    }
    return _DrawText(face, text, length, x, y, style);
}

// Works in device coordinates and in three steps: place the glyphs in runs of one font each, find
// the area they ink within the clip, then make a single mask for all the runs and composite it
// once.
float Painter::_DrawText(FontFace* face, const char* text, int32 length, float x, float y,
                         const PaintStyle& style)
{
    cairo_scaled_font_t* font = face->ScaledFont();
    if (font == nullptr)
        return 0;
    struct Run
    {
        cairo_scaled_font_t* font;
        std::vector<cairo_glyph_t> glyphs;
    };
    std::vector<Run> runs;
    float advance = 0;
    if (!face->NeedsShaping(text, length)) {
        cairo_glyph_t* glyphs = nullptr;
        int glyphCount = 0;
        if (Drawing().cairo_scaled_font_text_to_glyphs(font, x, y, text, length, &glyphs,
                                                       &glyphCount, nullptr, nullptr,
                                                       nullptr) != CAIRO_STATUS_SUCCESS)
            return 0;
        // cairo allocated the glyph array, so it is copied into the run and then given back with
        // cairo_glyph_free.
        runs.push_back({font, std::vector<cairo_glyph_t>(glyphs, glyphs + glyphCount)});
        Drawing().cairo_glyph_free(glyphs);
        cairo_text_extents_t extents;
        Drawing().cairo_scaled_font_glyph_extents(font, runs[0].glyphs.data(), glyphCount,
                                                  &extents);
        advance = static_cast<float>(extents.x_advance);
    } else {
        // Layout places its glyphs from 0 0, so the text's position is added to each. Every run
        // brings its own font, which may be null; the loops below pass over such runs.
        TextLayout layout = face->Layout(text, length);
        for (const GlyphRun& shaped : layout.runs) {
            Run run{shaped.face->ScaledFont(), {}};
            for (const PlacedGlyph& glyph : shaped.glyphs)
                run.glyphs.push_back({glyph.index, x + glyph.x, y + glyph.y});
            runs.push_back(std::move(run));
        }
        advance = layout.advance;
    }
    // The advance is known by now, so it is returned even where there is nothing to draw on.
    if (fTarget == nullptr || fClip == nullptr)
        return advance;
    clipping_rect ink = {0, 0, -1, -1};
    for (const Run& run : runs) {
        if (run.glyphs.empty() || run.font == nullptr)
            continue;
        cairo_text_extents_t extents;
        Drawing().cairo_scaled_font_glyph_extents(run.font, run.glyphs.data(),
                                                  static_cast<int>(run.glyphs.size()), &extents);
        // Runs without ink, such as spaces, add nothing to the area. Written this way the test
        // also rejects a width that is not a number.
        if (!(extents.width > 0))
            continue;
        // Extents are from the first glyph's origin.
        double originX = run.glyphs[0].x;
        double originY = run.glyphs[0].y;
        // One more pixel on each side allows for glyphs being moved to whole pixels. Ink from 10.9
        // to 16.9 gives a box from 9 to 18.
        clipping_rect box = {
            static_cast<int32>(std::floor(originX + extents.x_bearing)) - 1,
            static_cast<int32>(std::floor(originY + extents.y_bearing)) - 1,
            static_cast<int32>(std::ceil(originX + extents.x_bearing + extents.width)) + 1,
            static_cast<int32>(std::ceil(originY + extents.y_bearing + extents.height)) + 1};
        ink = IsEmpty(ink)
                  ? box
                  : clipping_rect{std::min(ink.left, box.left), std::min(ink.top, box.top),
                                  std::max(ink.right, box.right), std::max(ink.bottom, box.bottom)};
    }
    // An empty ink box is still tested by itself, so text that is only spaces ends here without a
    // mask being made.
    clipping_rect area = Intersect(ink, fClip->FrameInt());
    if (IsEmpty(ink) || IsEmpty(area))
        return advance;
    int32 stride = 0;
    const uint8* mask = ZeroedMask(area, &stride, [&](uint8* bits, int32 bitsStride) {
        std::vector<PlacedGlyphIndex> placed;
        for (const Run& run : runs) {
            if (run.glyphs.empty() || run.font == nullptr)
                continue;
            placed.clear();
            for (const cairo_glyph_t& glyph : run.glyphs)
                placed.push_back({glyph.index, glyph.x, glyph.y});
            if (!AddGlyphsToMask(run.font, placed.data(), static_cast<int32>(placed.size()), bits,
                                 bitsStride, area))
                return false;
        }
        return true;
    });
    // If a single run could not be composed from glyph images, cairo draws the whole text.
    // RenderMask clears the buffer first, so runs already added do not count twice.
    if (mask == nullptr) {
        mask = RenderMask(area, &stride, [&](cairo_t* cr) {
            for (const Run& run : runs) {
                if (run.glyphs.empty() || run.font == nullptr)
                    continue;
                Drawing().cairo_set_scaled_font(cr, run.font);
                Drawing().cairo_show_glyphs(cr, run.glyphs.data(),
                                            static_cast<int>(run.glyphs.size()));
            }
        });
    }
    if (mask != nullptr) {
        // Text ignores the pattern and is solid high. The drawing mode still applies, so
        // B_OP_ERASE, for one, draws the letters in the low color.
        PaintStyle textStyle = style;
        textStyle.pat = B_SOLID_HIGH;
        _CompositeMask(mask, stride, area, textStyle);
    }
    return advance;
}

// Writes the color as it is, alpha included, without a mode, a clip or a record of the touched
// area. The region is logical and is scaled like in _ToDevice.
void FillWithColor(PixelBuffer* target, const BRegion& region, rgb_color color)
{
    if (target == nullptr)
        return;
    uint32 pixel = PackPixel(color);
    int32 scale = std::max(target->scale, 1);
    for (int32 i = 0; i < region.CountRects(); i++) {
        clipping_rect r = region.RectAtInt(i);
        if (scale > 1) {
            r = {r.left * scale, r.top * scale, (r.right + 1) * scale - 1,
                 (r.bottom + 1) * scale - 1};
        }
        // No clip has limited the rectangles here, so they are cut to the target itself before any
        // pixel is addressed.
        r = Intersect(r, {0, 0, target->width - 1, target->height - 1});
        if (IsEmpty(r))
            continue;
        for (int32 y = r.top; y <= r.bottom; y++)
            FillPixels(PixelAt(target, r.left, y), r.right - r.left + 1, pixel);
    }
}

} // namespace velmoor
