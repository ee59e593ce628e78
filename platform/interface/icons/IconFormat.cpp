/*
 * Converts vector icons between the Icon structure and a compact binary form: magic, version, then
 * styles, paths and shapes, each list led by a one-byte count. Decode pulls the bytes through a
 * Reader and the Read functions, which check ranges, indices and total drawing work as they go.
 * Encode runs the matching Write functions into a private buffer and passes the result back
 * through Decode before handing it out. Each Read and Write pair must agree on field order and
 * width, so a change to one needs the same change in the other. Styles and paths come before
 * shapes because shapes refer to them by index.
 */
#include "interface/icons/IconFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmoor::icons {

namespace {

// Bits of a shape's flags byte. The stroke, transform and level of detail bits also say which
// optional fields follow the path indices, in that order.
constexpr uint8 kShapeStroke = 0x01;
constexpr uint8 kShapeEvenOdd = 0x02;
constexpr uint8 kShapeTransform = 0x04;
constexpr uint8 kShapeLevelOfDetail = 0x08;
// The four flags together (1 + 2 + 4 + 8 = 15). A new flag must be added to this mask too, or
// ReadShape refuses shapes that carry it.
constexpr uint8 kShapeKnownFlags = 0x0f;

// Marks the first byte of a two-byte coordinate. It is also the limit in FitsOneByte, since a
// one-byte coordinate must leave this bit clear.
constexpr uint8 kTwoByteCoordinate = 0x80;
// Transforms are stored as 16.16 fixed point: 1.5 is stored as 98304.
constexpr double kFixedOne = 65536.0;

// True for the multiples of one half from 0 to 63.5. 10.5 gives 21 halves and fits; 64 gives 128,
// which would set the marker bit, and 10.25 gives 20.5, which is not whole.
bool FitsOneByte(float value)
{
    float halves = value * 2;
    return halves >= 0 && halves < kTwoByteCoordinate && halves == std::floor(halves);
}

// Reads forward through outside bytes; every read checks what remains first.
class Reader
{
public:
    Reader(const uint8* data, size_t size) : fData(data), fSize(size) {}

    // Cannot wrap below zero, because fOffset moves only after a read has found enough bytes.
    size_t Remaining() const { return fSize - fOffset; }

    bool ReadByte(uint8& value)
    {
        if (Remaining() < 1)
            return false;
        value = fData[fOffset++];
        return true;
    }

    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    bool ReadUInt16(uint16& value)
    {
        if (Remaining() < 2)
            return false;
        value = static_cast<uint16>(fData[fOffset] | fData[fOffset + 1] << 8);
        fOffset += 2;
        return true;
    }

    bool ReadInt32(int32& value)
    {
        if (Remaining() < 4)
            return false;
        // Gathered in an unsigned value from the highest byte down, so that shifting into the top
        // bit is well defined; the cast then restores the sign.
        uint32 bits = 0;
        for (int32 i = 3; i >= 0; i--)
            bits = bits << 8 | fData[fOffset + i];
        fOffset += 4;
        value = static_cast<int32>(bits);
        return true;
    }

    // Copies all of the bytes or none: when too few remain, neither the target nor the offset
    // changes.
    bool ReadBytes(uint8* target, size_t count)
    {
        if (Remaining() < count)
            return false;
        memcpy(target, fData + fOffset, count);
        fOffset += count;
        return true;
    }

    bool ReadColor(rgb_color& color)
    {
        uint8 bytes[4];
        if (!ReadBytes(bytes, 4))
            return false;
        color = make_color(bytes[0], bytes[1], bytes[2], bytes[3]);
        return true;
    }

    // Reads one or two bytes, as the top bit of the first tells. The short form counts halves, so
    // 21 is 10.5. The long form holds 15 bits counting steps of 1/64 up from kMinCoordinate: 0x81
    // 0x40 is 320 steps, or 5 above the minimum. The high bits come first here, unlike in the
    // integers, because the marker has to be in the first byte read.
    bool ReadCoordinate(float& value)
    {
        uint8 first;
        if (!ReadByte(first))
            return false;
        if ((first & kTwoByteCoordinate) == 0) {
            value = first / 2.0f;
            return true;
        }
        uint8 second;
        if (!ReadByte(second))
            return false;
        value = ((first & 0x7f) << 8 | second) / 64.0f + kMinCoordinate;
        // A value the short form holds must use it, so each icon has one form.
        return !FitsOneByte(value);
    }

    bool ReadPoint(Point& point) { return ReadCoordinate(point.x) && ReadCoordinate(point.y); }

private:
    const uint8* fData;
    size_t fSize;
    size_t fOffset = 0;
};

// Collects the bytes of the binary form.
class Writer
{
public:
    // Keeps a reference to the vector, which must outlive the Writer.
    explicit Writer(std::vector<uint8>& output) : fOutput(output) {}

    void WriteByte(uint8 value) { fOutput.push_back(value); }

    void WriteUInt16(uint16 value)
    {
        fOutput.push_back(static_cast<uint8>(value));
        fOutput.push_back(static_cast<uint8>(value >> 8));
    }

    void WriteInt32(int32 value)
    {
        uint32 bits = static_cast<uint32>(value);
        for (int32 i = 0; i < 4; i++, bits >>= 8)
            fOutput.push_back(static_cast<uint8>(bits));
    }

    void WriteColor(const rgb_color& color)
    {
        WriteByte(color.red);
        WriteByte(color.green);
        WriteByte(color.blue);
        WriteByte(color.alpha);
    }

    // Rounds to the nearest 1/64 step and writes the shorter form whenever the rounded value
    // allows it, as ReadCoordinate demands. Fails for values that are not finite or are out of
    // range.
    bool WriteCoordinate(float value)
    {
        if (!std::isfinite(value))
            return false;
        // The range is checked while the number is still a double, before the cast to 16 bits. The
        // limit 0x7fff leaves the top bit free for the marker.
        double steps = std::round((value - kMinCoordinate) * 64.0);
        if (steps < 0 || steps > 0x7fff)
            return false;
        // Rounding may land on a value of the short form.
        float rounded = static_cast<float>(steps / 64.0 + kMinCoordinate);
        if (FitsOneByte(rounded)) {
            WriteByte(static_cast<uint8>(rounded * 2));
            return true;
        }
        uint16 bits = static_cast<uint16>(steps);
        WriteByte(static_cast<uint8>(kTwoByteCoordinate | bits >> 8));
        WriteByte(static_cast<uint8>(bits));
        return true;
    }

    // When y fails, x has already been written. Encode copes with such leftovers by dropping its
    // whole buffer on failure.
    bool WritePoint(const Point& point)
    {
        return WriteCoordinate(point.x) && WriteCoordinate(point.y);
    }

private:
    std::vector<uint8>& fOutput;
};

bool ReadStops(Reader& reader, std::vector<GradientStop>& stops)
{
    uint8 count;
    if (!reader.ReadByte(count) || count < 2 || count > kMaxGradientStops)
        return false;
    stops.resize(count);
    for (GradientStop& stop : stops) {
        if (!reader.ReadByte(stop.offset) || !reader.ReadColor(stop.color))
            return false;
    }
    // Offsets may repeat, which gives a sharp change of color, but may not go down.
    for (size_t i = 1; i < stops.size(); i++) {
        if (stops[i].offset < stops[i - 1].offset)
            return false;
    }
    return true;
}

bool ReadStyle(Reader& reader, Style& style)
{
    uint8 kind;
    if (!reader.ReadByte(kind))
        return false;
    // The byte may match no StyleKind; such a value passes every case and reaches the final return
    // false.
    style.kind = static_cast<StyleKind>(kind);
    switch (style.kind) {
    case StyleKind::kSolid:
        return reader.ReadColor(style.color);
    case StyleKind::kLinearGradient:
        return reader.ReadPoint(style.start) && reader.ReadPoint(style.end) &&
               ReadStops(reader, style.stops);
    case StyleKind::kRadialGradient:
        if (!reader.ReadPoint(style.center) || !reader.ReadCoordinate(style.radius))
            return false;
        // This form stores no focus, so the center is filled in and the field is set for both
        // radial kinds.
        style.focus = style.center;
        return style.radius > 0 && ReadStops(reader, style.stops);
    case StyleKind::kFocalRadialGradient:
        return reader.ReadPoint(style.center) && reader.ReadCoordinate(style.radius) &&
               reader.ReadPoint(style.focus) && style.radius > 0 && ReadStops(reader, style.stops);
    }
    return false;
}

bool ReadPath(Reader& reader, Path& path)
{
    uint16 count;
    if (!reader.ReadUInt16(count) || count == 0 || count > kMaxPathCommands)
        return false;
    // Each command is two bits; checking the packed bytes first bounds the allocation.
    size_t packedSize = (count + 3) / 4;
    if (reader.Remaining() < packedSize)
        return false;
    std::vector<uint8> packed(packedSize);
    // The result can be ignored, as the remaining size was checked just above.
    reader.ReadBytes(packed.data(), packedSize);

    path.commands.resize(count);
    size_t pointCount = 0;
    for (size_t i = 0; i < count; i++) {
        // The first command sits in the lowest two bits. Command 5 is in byte 1, shifted by 2.
        path.commands[i] = static_cast<PathCommand>(packed[i / 4] >> (i % 4 * 2) & 3);
        pointCount += PointCount(path.commands[i]);
    }
    // A path has to start with a move, so that later lines and curves have a point to start from.
    if (path.commands[0] != PathCommand::kMove)
        return false;
    // The unused bits of the last packed byte are zero, so each icon has one form.
    if (count % 4 != 0 && packed.back() >> (count % 4 * 2) != 0)
        return false;
    // A point takes at least two bytes.
    if (reader.Remaining() / 2 < pointCount)
        return false;
    path.points.resize(pointCount);
    for (Point& point : path.points) {
        if (!reader.ReadPoint(point))
            return false;
    }
    return true;
}

// Reads six fixed point numbers in the order xx, yx, xy, yy, x0, y0, the same order WriteShape
// uses. The first four are held to the scale limit, the last two to the offset limit.
bool ReadTransform(Reader& reader, Transform& transform)
{
    double* values[6] = {&transform.xx, &transform.yx, &transform.xy,
                         &transform.yy, &transform.x0, &transform.y0};
    for (int32 i = 0; i < 6; i++) {
        int32 fixed;
        if (!reader.ReadInt32(fixed))
            return false;
        *values[i] = fixed / kFixedOne;
        double limit = i < 4 ? kMaxTransformScale : kMaxTransformOffset;
        if (std::fabs(*values[i]) > limit)
            return false;
    }
    // Refuses matrices that flatten the shape, or nearly so, in some direction, even when each
    // number is within its limit.
    return transform.SmallestScale() >= kMinTransformScale;
}

// Needs the finished path list and the style count to check indices. drawnCommands runs on across
// all shapes of an icon.
bool ReadShape(Reader& reader, Shape& shape, size_t styleCount, const std::vector<Path>& paths,
               size_t& drawnCommands)
{
    uint8 flags, pathCount;
    if (!reader.ReadByte(shape.style) || !reader.ReadByte(flags) || !reader.ReadByte(pathCount))
        return false;
    if (shape.style >= styleCount || (flags & ~kShapeKnownFlags) != 0 || pathCount == 0 ||
        pathCount > kMaxShapePaths || reader.Remaining() < pathCount)
        return false;
    shape.paths.resize(pathCount);
    reader.ReadBytes(shape.paths.data(), pathCount);
    for (uint8 index : shape.paths) {
        if (index >= paths.size())
            return false;
        // A path counts each time it is used, so a small file cannot ask for huge work by naming
        // one long path again and again.
        drawnCommands += paths[index].commands.size();
    }
    if (drawnCommands > kMaxDrawnCommands)
        return false;

    shape.kind = (flags & kShapeStroke) != 0 ? ShapeKind::kStroke : ShapeKind::kFill;
    shape.fillRule = (flags & kShapeEvenOdd) != 0 ? FillRule::kEvenOdd : FillRule::kNonZero;
    if (shape.kind == ShapeKind::kStroke) {
        uint8 lineStyle;
        if (!reader.ReadCoordinate(shape.strokeWidth) || shape.strokeWidth <= 0 ||
            !reader.ReadByte(lineStyle))
            return false;
        // The join is in the low four bits and the cap in the high four: 0x12 is join 2, cap 1.
        uint8 join = lineStyle & 0x0f, cap = lineStyle >> 4;
        if (join > static_cast<uint8>(LineJoin::kBevel) ||
            cap > static_cast<uint8>(LineCap::kSquare))
            return false;
        shape.join = static_cast<LineJoin>(join);
        shape.cap = static_cast<LineCap>(cap);
    }
    shape.hasTransform = (flags & kShapeTransform) != 0;
    if (shape.hasTransform && !ReadTransform(reader, shape.transform))
        return false;
    // A range that covers every size must be given by leaving the flag out, so that each icon has
    // one form. Without the flag both sizes keep the values a new Shape has.
    if ((flags & kShapeLevelOfDetail) != 0) {
        if (!reader.ReadByte(shape.minSize) || !reader.ReadByte(shape.maxSize) ||
            shape.minSize > shape.maxSize ||
            (shape.minSize == 0 && shape.maxSize == kUnboundedSize))
            return false;
    }
    return true;
}

// Has no failure of its own; it returns true so that WriteStyle can chain it with &&. The order of
// the offsets is left to the check in Encode.
bool WriteStops(Writer& writer, const std::vector<GradientStop>& stops)
{
    writer.WriteByte(static_cast<uint8>(stops.size()));
    for (const GradientStop& stop : stops) {
        writer.WriteByte(stop.offset);
        writer.WriteColor(stop.color);
    }
    return true;
}

bool WriteStyle(Writer& writer, const Style& style)
{
    writer.WriteByte(static_cast<uint8>(style.kind));
    switch (style.kind) {
    case StyleKind::kSolid:
        writer.WriteColor(style.color);
        return true;
    case StyleKind::kLinearGradient:
        return writer.WritePoint(style.start) && writer.WritePoint(style.end) &&
               WriteStops(writer, style.stops);
    case StyleKind::kRadialGradient:
        return writer.WritePoint(style.center) && writer.WriteCoordinate(style.radius) &&
               WriteStops(writer, style.stops);
    case StyleKind::kFocalRadialGradient:
        return writer.WritePoint(style.center) && writer.WriteCoordinate(style.radius) &&
               writer.WritePoint(style.focus) && WriteStops(writer, style.stops);
    }
    return false;
}

bool WritePath(Writer& writer, const Path& path)
{
    if (path.commands.empty() || path.commands.size() > kMaxPathCommands)
        return false;
    writer.WriteUInt16(static_cast<uint16>(path.commands.size()));
    size_t pointCount = 0;
    uint8 packed = 0;
    for (size_t i = 0; i < path.commands.size(); i++) {
        packed |= static_cast<uint8>(path.commands[i]) << (i % 4 * 2);
        pointCount += PointCount(path.commands[i]);
        // Writes a byte after every fourth command and after the last one. Starting again from
        // zero keeps the unused bits clear, which ReadPath insists on.
        if (i % 4 == 3 || i + 1 == path.commands.size()) {
            writer.WriteByte(packed);
            packed = 0;
        }
    }
    // The points carry no count of their own: the reader derives it from the commands, so a
    // mismatch would shift everything after them.
    if (pointCount != path.points.size())
        return false;
    for (const Point& point : path.points) {
        if (!writer.WritePoint(point))
            return false;
    }
    return true;
}

bool WriteFixed(Writer& writer, double value, double limit)
{
    // The test for finite values is needed because a NaN compares false against the limit and
    // would get through.
    if (!std::isfinite(value) || std::fabs(value) > limit)
        return false;
    writer.WriteInt32(static_cast<int32>(std::lround(value * kFixedOne)));
    return true;
}

bool WriteShape(Writer& writer, const Shape& shape)
{
    if (shape.paths.empty() || shape.paths.size() > kMaxShapePaths)
        return false;
    uint8 flags = 0;
    if (shape.kind == ShapeKind::kStroke)
        flags |= kShapeStroke;
    if (shape.fillRule == FillRule::kEvenOdd)
        flags |= kShapeEvenOdd;
    if (shape.hasTransform)
        flags |= kShapeTransform;
    // Must stay the exact opposite of the range ReadShape refuses: only 0 to kUnboundedSize is
    // left out.
    bool levelOfDetail = shape.minSize != 0 || shape.maxSize != kUnboundedSize;
    if (levelOfDetail)
        flags |= kShapeLevelOfDetail;
    writer.WriteByte(shape.style);
    writer.WriteByte(flags);
    writer.WriteByte(static_cast<uint8>(shape.paths.size()));
    for (uint8 index : shape.paths)
        writer.WriteByte(index);
    if (shape.kind == ShapeKind::kStroke) {
        if (!writer.WriteCoordinate(shape.strokeWidth))
            return false;
        writer.WriteByte(static_cast<uint8>(static_cast<uint8>(shape.join) |
                                            static_cast<uint8>(shape.cap) << 4));
    }
    if (shape.hasTransform) {
        const Transform& t = shape.transform;
        if (!WriteFixed(writer, t.xx, kMaxTransformScale) ||
            !WriteFixed(writer, t.yx, kMaxTransformScale) ||
            !WriteFixed(writer, t.xy, kMaxTransformScale) ||
            !WriteFixed(writer, t.yy, kMaxTransformScale) ||
            !WriteFixed(writer, t.x0, kMaxTransformOffset) ||
            !WriteFixed(writer, t.y0, kMaxTransformOffset))
            return false;
    }
    if (levelOfDetail) {
        writer.WriteByte(shape.minSize);
        writer.WriteByte(shape.maxSize);
    }
    return true;
}

} // namespace

// Gives the smaller singular value of the 2x2 part, the least factor by which it stretches any
// direction; x0 and y0 play no part. With xx = 3, yy = 2 and the rest 0, squares is 13,
// determinant 6, root 5 and largest 3, so the result is 6 / 3 = 2.
double Transform::SmallestScale() const
{
    double squares = xx * xx + yx * yx + xy * xy + yy * yy;
    double determinant = xx * yy - xy * yx;
    // Rounding can push the difference slightly below zero when both scales are equal, as in a
    // plain rotation; the clamp keeps the square root from giving NaN.
    double root = std::sqrt(std::max(0.0, squares * squares - 4 * determinant * determinant));
    double largest = std::sqrt((squares + root) / 2);
    // A matrix of zeros would otherwise divide zero by zero.
    return largest == 0 ? 0 : std::fabs(determinant) / largest;
}

// ReadPath and WritePath both size their point lists by this, so the two sides agree.
int32 PointCount(PathCommand command)
{
    switch (command) {
    case PathCommand::kMove:
    case PathCommand::kLine:
        return 1;
    case PathCommand::kCubic:
        return 3;
    case PathCommand::kClose:
        return 0;
    }
    return 0;
}

// Builds the icon in a local and moves it out only at the end, so on failure the caller's icon is
// unchanged. The shortest accepted input is eight bytes: magic, version and three zero counts.
status_t Decode(const uint8* data, size_t size, Icon& icon)
{
    if (data == nullptr || size > kMaxIconSize)
        return B_BAD_DATA;
    Reader reader(data, size);
    uint8 magic[4], version;
    if (!reader.ReadBytes(magic, 4) || memcmp(magic, kMagic, 4) != 0 || !reader.ReadByte(version) ||
        version != kFormatVersion)
        return B_BAD_DATA;

    Icon decoded;
    uint8 count;
    if (!reader.ReadByte(count))
        return B_BAD_DATA;
    decoded.styles.resize(count);
    for (Style& style : decoded.styles) {
        if (!ReadStyle(reader, style))
            return B_BAD_DATA;
    }
    if (!reader.ReadByte(count))
        return B_BAD_DATA;
    decoded.paths.resize(count);
    for (Path& path : decoded.paths) {
        if (!ReadPath(reader, path))
            return B_BAD_DATA;
    }
    if (!reader.ReadByte(count))
        return B_BAD_DATA;
    decoded.shapes.resize(count);
    size_t drawnCommands = 0;
    for (Shape& shape : decoded.shapes) {
        if (!ReadShape(reader, shape, decoded.styles.size(), decoded.paths, drawnCommands))
            return B_BAD_DATA;
    }
    // Leftover bytes are an error, so nothing can be appended to an icon unnoticed.
    if (reader.Remaining() != 0)
        return B_BAD_DATA;
    icon = std::move(decoded);
    return B_OK;
}

// Appends to output and leaves what it already holds in place; on failure nothing is added.
status_t Encode(const Icon& icon, std::vector<uint8>& output)
{
    // Checked before writing because each count goes out as a single byte, where 256 would turn
    // into 0.
    if (icon.styles.size() > kMaxStyles || icon.paths.size() > kMaxPaths ||
        icon.shapes.size() > kMaxShapes)
        return B_BAD_VALUE;
    std::vector<uint8> bytes(kMagic, kMagic + 4);
    Writer writer(bytes);
    writer.WriteByte(kFormatVersion);
    writer.WriteByte(static_cast<uint8>(icon.styles.size()));
    for (const Style& style : icon.styles) {
        if (!WriteStyle(writer, style))
            return B_BAD_VALUE;
    }
    writer.WriteByte(static_cast<uint8>(icon.paths.size()));
    for (const Path& path : icon.paths) {
        if (!WritePath(writer, path))
            return B_BAD_VALUE;
    }
    writer.WriteByte(static_cast<uint8>(icon.shapes.size()));
    for (const Shape& shape : icon.shapes) {
        if (!WriteShape(writer, shape))
            return B_BAD_VALUE;
    }
    // Whatever the reader would refuse (bad indices, stops out of order, too much work) is
    // refused here too, by the reader itself.
    Icon check;
    // This sees the rounded values, so a positive stroke width that rounds to zero is refused as
    // well. The size limit of Decode applies here too.
    if (Decode(bytes.data(), bytes.size(), check) != B_OK)
        return B_BAD_VALUE;
    output.insert(output.end(), bytes.begin(), bytes.end());
    return B_OK;
}

} // namespace velmoor::icons
