// The vector icon format "ncif": an in-memory icon and its binary form.
//
// An icon is drawn on a square canvas of 64 x 64 units that the renderer scales to the bitmap. It
// holds styles (solid colors and gradients), paths (move, line, cubic, close) and shapes; each
// shape fills or strokes a list of paths with one style, optionally through an affine transform
// and only within a range of rendered sizes. platform/interface/icons/README.md gives the bytes.
//
// Decode() accepts outside bytes: it checks every count and length against what remains, keeps
// to the limits below and answers B_BAD_DATA for anything it does not fully understand. Encode()
// writes what Decode() reads back and refuses what could not be decoded.
#ifndef VELMOOR_INTERFACE_ICONS_ICON_FORMAT_H
#define VELMOOR_INTERFACE_ICONS_ICON_FORMAT_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <vector>

namespace velmoor::icons {

constexpr uint8 kMagic[4] = {'n', 'c', 'i', 'f'};
constexpr uint8 kFormatVersion = 1;
constexpr float kCanvasSize = 64.0f;

constexpr size_t kMaxIconSize = 256 * 1024;
constexpr size_t kMaxStyles = 255;
constexpr size_t kMaxPaths = 255;
constexpr size_t kMaxShapes = 255;
constexpr size_t kMaxGradientStops = 16;
constexpr size_t kMaxPathCommands = 4096;
constexpr size_t kMaxShapePaths = 64;
// Paths are shared between shapes; this bounds the work one small icon can ask for.
constexpr size_t kMaxDrawnCommands = 65536;

// Coordinates: 0 to 63.5 in half units fit one byte, -128 to 384 in 1/64 units two.
constexpr float kMinCoordinate = -128.0f;
constexpr float kMaxCoordinate = 384.0f - 1.0f / 64;
// Linear part and translation of a shape transform, in 16.16 fixed point.
constexpr double kMaxTransformScale = 64.0;
constexpr double kMaxTransformOffset = 1024.0;
// A transform may shrink a shape at most this much in its thinnest direction (the smaller
// singular value of its linear part); flatter ones give the rasterizer nothing but trouble.
constexpr double kMinTransformScale = 1.0 / 64;
// A level-of-detail maximum of this many pixels means "and larger".
constexpr uint8 kUnboundedSize = 255;

struct Point
{
    float x = 0;
    float y = 0;
};

enum class StyleKind : uint8
{
    kSolid = 1,
    kLinearGradient = 2,
    kRadialGradient = 3,
    kFocalRadialGradient = 4,
};

struct GradientStop
{
    uint8 offset = 0; // 0 is the start of the gradient, 255 its end
    rgb_color color = {0, 0, 0, 255};
};

struct Style
{
    StyleKind kind = StyleKind::kSolid;
    rgb_color color = {0, 0, 0, 255}; // solid colors only
    Point start;                      // linear: from start to end
    Point end;
    Point center; // radial: circle around center; the gradient starts at focus
    Point focus;
    float radius = 0;
    std::vector<GradientStop> stops;
};

enum class PathCommand : uint8
{
    kMove = 0,
    kLine = 1,
    kCubic = 2, // two control points, then the end point
    kClose = 3,
};

struct Path
{
    std::vector<PathCommand> commands;
    std::vector<Point> points; // the points of all commands in order
};

enum class ShapeKind : uint8
{
    kFill,
    kStroke
};
enum class FillRule : uint8
{
    kNonZero,
    kEvenOdd
};
enum class LineJoin : uint8
{
    kMiter = 0,
    kRound = 1,
    kBevel = 2
};
enum class LineCap : uint8
{
    kButt = 0,
    kRound = 1,
    kSquare = 2
};

// Maps shape coordinates to canvas coordinates: x' = xx x + xy y + x0, y' = yx x + yy y + y0.
struct Transform
{
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

    // How much the transform shrinks lengths in the direction it shrinks them most.
    double SmallestScale() const;
};

struct Shape
{
    uint8 style = 0;
    std::vector<uint8> paths;
    ShapeKind kind = ShapeKind::kFill;
    FillRule fillRule = FillRule::kNonZero;
    float strokeWidth = 1; // strokes only
    LineJoin join = LineJoin::kMiter;
    LineCap cap = LineCap::kButt;
    bool hasTransform = false;
    Transform transform;
    // Drawn only when the rendered size (the smaller side, in pixels) lies in this range.
    uint8 minSize = 0;
    uint8 maxSize = kUnboundedSize;

    bool DrawnAtSize(int32 pixels) const
    {
        return pixels >= minSize && (maxSize == kUnboundedSize || pixels <= maxSize);
    }
};

struct Icon
{
    std::vector<Style> styles;
    std::vector<Path> paths;
    std::vector<Shape> shapes;
};

// The number of points a command takes.
int32 PointCount(PathCommand command);

// B_OK and the icon, or B_BAD_DATA (icon unchanged) for damaged, truncated or oversized data.
status_t Decode(const uint8* data, size_t size, Icon& icon);

// Appends the binary form to output. Coordinates are rounded to the format's steps; values the
// format cannot hold give B_BAD_VALUE and leave output unchanged.
status_t Encode(const Icon& icon, std::vector<uint8>& output);

} // namespace velmoor::icons

#endif // VELMOOR_INTERFACE_ICONS_ICON_FORMAT_H
