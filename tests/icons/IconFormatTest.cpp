// The binary form: what the encoder writes the decoder reads back, and damaged bytes are refused.
#include "interface/icons/IconFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace velmoor::icons;

namespace {

// Every kind of style, command, shape option.
Icon FullIcon()
{
    // The numbers are chosen to survive encoding exactly, because ExpectSameIcon compares without
    // tolerance. Coordinates are multiples of 1/64, such as 60.25 and 10.015625, and transform
    // entries are multiples of 1/65536. A value like 10.3 would come back changed and fail the
    // round trip.
    Icon icon;
    Style solid;
    solid.color = make_color(10, 20, 30, 40);
    Style linear;
    linear.kind = StyleKind::kLinearGradient;
    linear.start = {1, 2};
    linear.end = {60.25f, -3};
    linear.stops = {{0, make_color(255, 0, 0, 255)},
                    {128, make_color(0, 255, 0, 128)},
                    {255, make_color(0, 0, 255, 0)}};
    Style radial;
    radial.kind = StyleKind::kRadialGradient;
    radial.center = radial.focus = {32, 32};
    radial.radius = 20;
    radial.stops = {{0, make_color(1, 2, 3, 4)}, {255, make_color(5, 6, 7, 8)}};
    Style focal = radial;
    focal.kind = StyleKind::kFocalRadialGradient;
    // The focus lies well outside the circle of radius 20 about (32, 32); the format accepts that.
    focal.focus = {28.5f, 100};
    icon.styles = {solid, linear, radial, focal};

    Path path;
    // The points must match the commands: one for a move or a line, three for a cubic, none for a
    // close. Here that is 1 + 1 + 3 + 0 + 1 + 1 = 7.
    path.commands = {PathCommand::kMove,  PathCommand::kLine, PathCommand::kCubic,
                     PathCommand::kClose, PathCommand::kMove, PathCommand::kLine};
    path.points = {{0, 0},          {63.5f, 0.5f}, {64, -1}, {-128, 383.984375f},
                   {10.015625f, 7}, {1, 1},        {2, 2}};
    Path triangle;
    triangle.commands = {PathCommand::kMove, PathCommand::kLine, PathCommand::kLine,
                         PathCommand::kClose};
    triangle.points = {{8, 8}, {56, 8}, {32, 56}};
    icon.paths = {path, triangle};

    Shape fill;
    fill.style = 3;
    // The same path may be listed twice in a shape, and the order is kept.
    fill.paths = {0, 1, 1};
    fill.fillRule = FillRule::kEvenOdd;
    fill.minSize = 25;
    Shape stroke;
    stroke.style = 1;
    stroke.paths = {1};
    stroke.kind = ShapeKind::kStroke;
    stroke.strokeWidth = 2.5f;
    stroke.join = LineJoin::kBevel;
    stroke.cap = LineCap::kSquare;
    stroke.hasTransform = true;
    // Close to the accepted limits, which are 64 for the scale entries and 1024 for the offsets,
    // and not singular: the determinant is 0.5 * -64 + 0.25 * 2 = -31.5.
    stroke.transform = {0.5, -0.25, 2, -64, 1023.5, -1024};
    stroke.maxSize = 24;
    icon.shapes = {fill, stroke};
    return icon;
}

// Compares only the fields that the kind of style or shape uses, as the others need not survive
// encoding. A failed ASSERT leaves this function but not the test that called it.
void ExpectSameIcon(const Icon& a, const Icon& b)
{
    // The sizes have to be fatal checks, because the loops index both icons with the same counter.
    ASSERT_EQ(a.styles.size(), b.styles.size());
    for (size_t i = 0; i < a.styles.size(); i++) {
        const Style &x = a.styles[i], &y = b.styles[i];
        EXPECT_EQ(x.kind, y.kind) << "style " << i;
        if (x.kind == StyleKind::kSolid) {
            EXPECT_EQ(x.color, y.color);
        }
        if (x.kind == StyleKind::kLinearGradient) {
            EXPECT_EQ(x.start.x, y.start.x);
            EXPECT_EQ(x.end.y, y.end.y);
        }
        if (x.kind == StyleKind::kRadialGradient || x.kind == StyleKind::kFocalRadialGradient) {
            EXPECT_EQ(x.center.x, y.center.x);
            EXPECT_EQ(x.radius, y.radius);
            EXPECT_EQ(x.focus.y, y.focus.y);
        }
        ASSERT_EQ(x.stops.size(), y.stops.size());
        for (size_t s = 0; s < x.stops.size(); s++) {
            EXPECT_EQ(x.stops[s].offset, y.stops[s].offset);
            EXPECT_EQ(x.stops[s].color, y.stops[s].color);
        }
    }
    ASSERT_EQ(a.paths.size(), b.paths.size());
    for (size_t i = 0; i < a.paths.size(); i++) {
        EXPECT_EQ(a.paths[i].commands, b.paths[i].commands);
        ASSERT_EQ(a.paths[i].points.size(), b.paths[i].points.size());
        for (size_t p = 0; p < a.paths[i].points.size(); p++) {
            EXPECT_EQ(a.paths[i].points[p].x, b.paths[i].points[p].x) << i << "/" << p;
            EXPECT_EQ(a.paths[i].points[p].y, b.paths[i].points[p].y) << i << "/" << p;
        }
    }
    ASSERT_EQ(a.shapes.size(), b.shapes.size());
    for (size_t i = 0; i < a.shapes.size(); i++) {
        const Shape &x = a.shapes[i], &y = b.shapes[i];
        EXPECT_EQ(x.style, y.style);
        EXPECT_EQ(x.paths, y.paths);
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.fillRule, y.fillRule);
        EXPECT_EQ(x.minSize, y.minSize);
        EXPECT_EQ(x.maxSize, y.maxSize);
        EXPECT_EQ(x.hasTransform, y.hasTransform);
        // A fill's width, join and cap are not compared.
        if (x.kind == ShapeKind::kStroke) {
            EXPECT_EQ(x.strokeWidth, y.strokeWidth);
            EXPECT_EQ(x.join, y.join);
            EXPECT_EQ(x.cap, y.cap);
        }
        if (x.hasTransform) {
            EXPECT_EQ(x.transform.xx, y.transform.xx);
            EXPECT_EQ(x.transform.yx, y.transform.yx);
            EXPECT_EQ(x.transform.xy, y.transform.xy);
            EXPECT_EQ(x.transform.yy, y.transform.yy);
            EXPECT_EQ(x.transform.x0, y.transform.x0);
            EXPECT_EQ(x.transform.y0, y.transform.y0);
        }
    }
}

// The smallest useful icon, written out by hand: one red line.
std::vector<uint8> Minimal()
{
    // Counts of commands are two bytes, low byte first. Coordinates and widths are in half units
    // here: 0x10 is 16 halves, so 8, and 0x60 is 96 halves, so 48. The whole icon is 26 bytes, and
    // the offsets below depend on this exact layout.
    return {
        'n',  'c',  'i',  'f',  1,    // magic, version
        1,                            // styles
        1,    0xff, 0,    0,    0xff, // solid red
        1,                            // paths
        2,    0,                      // two commands
        0x04,                         // move, line
        0x10, 0x10, 0x60, 0x60,       // (8, 8) (48, 48)
        1,                            // shapes
        0,    0x01, 1,    0,          // style 0, stroke, one path: 0
        0x08, 0x11,                   // width 4, round join and cap
    };
}

// These offsets index the bytes of Minimal() and must change with it. They hold only until
// something is inserted or erased in front of them, so a case that changes the length has to do
// its other edits with that in mind.
constexpr size_t kStyleKind = 6;
constexpr size_t kCommandCount = 12;
// Two bits per command, the first command in the lowest bits, with 0 for a move and 1 for a line.
// 0x04 is a move and a line, 0x05 is two lines, and 0x34 also sets the third slot, which a count
// of two leaves unused.
constexpr size_t kPackedCommands = 14;
constexpr size_t kFirstPoint = 15;
constexpr size_t kShapeStyle = 20;
// Bit 0x01 marks a stroke. The cases below add 0x04 for a transform and 0x08 for a size range;
// 0x10 is refused as unknown.
constexpr size_t kShapeFlags = 21;
constexpr size_t kShapePathCount = 22;
constexpr size_t kShapePath = 23;
constexpr size_t kStrokeWidth = 24;
// The low half of the byte is the join and the high half the cap, so 0x11 is round for both, 0x03
// is a bad join and 0x30 a bad cap.
constexpr size_t kLineStyle = 25;

// Applies one edit to a fresh copy, so the cases cannot affect one another.
std::vector<uint8> Changed(std::function<void(std::vector<uint8>&)> change)
{
    std::vector<uint8> bytes = Minimal();
    change(bytes);
    return bytes;
}

// The minimal icon with its solid style swapped for these style bytes.
std::vector<uint8> WithStyle(std::vector<uint8> style)
{
    // Five bytes go out, the kind and four color bytes. The replacement may have another length,
    // after which the offsets behind the style no longer apply.
    std::vector<uint8> bytes = Minimal();
    bytes.erase(bytes.begin() + kStyleKind, bytes.begin() + kStyleKind + 5);
    bytes.insert(bytes.begin() + kStyleKind, style.begin(), style.end());
    return bytes;
}

// The minimal icon with these bytes after its shape's stroke settings and the given flags.
std::vector<uint8> WithShapeExtras(uint8 flags, std::vector<uint8> extras)
{
    // Appending is enough because the only shape ends the data. The transforms tried with this
    // include {1, 2, 2, 4} with determinant 0, but also flat ones with determinants 0.01 and
    // -0.0003, which must be refused although they are not exactly zero.
    std::vector<uint8> bytes = Minimal();
    bytes[kShapeFlags] = flags;
    bytes.insert(bytes.end(), extras.begin(), extras.end());
    return bytes;
}

// Writes signed 16.16 fixed point numbers, low byte first. 0.5 becomes 32768, so 00 80 00 00; -11
// becomes 0xfff50000, so 00 00 f5 ff. Going through int32 first keeps the two's complement bits of
// negative values.
std::vector<uint8> Fixed(std::vector<double> values)
{
    std::vector<uint8> bytes;
    for (double value : values) {
        uint32 bits = static_cast<uint32>(static_cast<int32>(std::lround(value * 65536)));
        for (int i = 0; i < 4; i++, bits >>= 8)
            bytes.push_back(static_cast<uint8>(bits));
    }
    return bytes;
}

// An icon whose one long path (a move and then closes) is drawn by `shapes` shapes.
std::vector<uint8> SharedPath(size_t commands, size_t shapes)
{
    // Written without the encoder, which refuses what the decoder refuses.
    std::vector<uint8> bytes = {'n', 'c', 'i', 'f', 1, 1, 1, 0, 0, 0, 255, 1};
    // The count goes low byte first: 4096 is 00 10.
    bytes.push_back(static_cast<uint8>(commands));
    bytes.push_back(static_cast<uint8>(commands >> 8));
    // Rounds up to whole bytes, so 5 commands take 2 bytes. The unused bits of the last one stay
    // zero, as the decoder demands.
    for (size_t i = 0; i < (commands + 3) / 4; i++) {
        size_t inByte = std::min<size_t>(4, commands - i * 4);
        uint8 packed = 0;
        // Skipping the first slot leaves it 0, a move; the others get 3, a close. A first byte
        // with four commands is 0xfc.
        for (size_t c = (i == 0 ? 1 : 0); c < inByte; c++)
            packed |= 3 << (c * 2);
        bytes.push_back(packed);
    }
    // The single point of the move, (1, 1) in half units. Closes have no points, so a long path
    // stays small.
    bytes.insert(bytes.end(), {2, 2});
    bytes.push_back(static_cast<uint8>(shapes));
    // Style 0, no flags, one path, path 0. Without the stroke flag no width or line style follows.
    for (size_t i = 0; i < shapes; i++)
        bytes.insert(bytes.end(), {0, 0, 1, 0});
    return bytes;
}

} // namespace

TEST(IconFormat, EncodeThenDecodeGivesTheSameIconAndTheSameBytes)
{
    Icon icon = FullIcon();
    std::vector<uint8> bytes;
    ASSERT_EQ(Encode(icon, bytes), B_OK);
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ncif");
    EXPECT_EQ(bytes[4], kFormatVersion);

    Icon decoded;
    ASSERT_EQ(Decode(bytes.data(), bytes.size(), decoded), B_OK);
    ExpectSameIcon(icon, decoded);

    std::vector<uint8> again;
    // Encoding the decoded icon again also shows that nothing in the bytes was lost in fields that
    // ExpectSameIcon does not compare.
    ASSERT_EQ(Encode(decoded, again), B_OK);
    EXPECT_EQ(bytes, again);
}

TEST(IconFormat, TheHandWrittenMinimalIconDecodes)
{
    std::vector<uint8> bytes = Minimal();
    Icon icon;
    ASSERT_EQ(Decode(bytes.data(), bytes.size(), icon), B_OK);
    ASSERT_EQ(icon.shapes.size(), 1u);
    EXPECT_EQ(icon.shapes[0].kind, ShapeKind::kStroke);
    // Width byte 0x08 read in half units.
    EXPECT_EQ(icon.shapes[0].strokeWidth, 4.0f);
    EXPECT_EQ(icon.shapes[0].join, LineJoin::kRound);
    EXPECT_EQ(icon.shapes[0].cap, LineCap::kRound);
    ASSERT_EQ(icon.paths.size(), 1u);
    ASSERT_EQ(icon.paths[0].points.size(), 2u);
    EXPECT_EQ(icon.paths[0].points[1].x, 48.0f);
    EXPECT_EQ(icon.styles[0].color, make_color(255, 0, 0, 255));
}

TEST(IconFormat, CoordinatesTakeOneByteOnTheHalfUnitGridAndTwoElsewhere)
{
    struct Case
    {
        float value;
        size_t bytes; // 0: refused
        float decoded;
    };
    // The short form holds 0 to 63.5 in steps of a half. The long form holds (value + 128) * 64 in
    // 15 bits, so its largest value is 32767 / 64 - 128 = 383.984375. For 10.3 that is 8851.2,
    // stored as 8851 and read back as 10.296875. For 20.499 it rounds to 9504, exactly 20.5, which
    // fits the short form again.
    const Case cases[] = {
        {0, 1, 0},
        {63.5f, 1, 63.5f},
        {17.5f, 1, 17.5f},
        {64, 2, 64},
        {-0.5f, 2, -0.5f},
        {10.25f, 2, 10.25f},
        {10.3f, 2, 10.296875f}, // to the nearest 1/64
        {20.499f, 1, 20.5f},    // rounding lands on the short form
        {-128, 2, -128},
        {383.984375f, 2, 383.984375f},
        {384, 0, 0},
        {-128.5f, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {std::numeric_limits<float>::infinity(), 0, 0},
    };
    // An icon with one path and no styles or shapes is enough for the encoder, so only the x
    // coordinate varies in size.
    auto encoded = [](float x, std::vector<uint8>& bytes) {
        Icon icon;
        Path path;
        path.commands = {PathCommand::kMove};
        path.points = {{x, 0}};
        icon.paths = {path};
        return Encode(icon, bytes);
    };
    std::vector<uint8> reference;
    ASSERT_EQ(encoded(0, reference), B_OK);
    for (const Case& c : cases) {
        std::vector<uint8> bytes;
        status_t status = encoded(c.value, bytes);
        if (c.bytes == 0) {
            EXPECT_EQ(status, B_BAD_VALUE) << c.value;
            // A refusal must leave the output as it was, which is empty here.
            EXPECT_TRUE(bytes.empty());
            continue;
        }
        ASSERT_EQ(status, B_OK) << c.value;
        // The reference was made with x = 0, which takes one byte. Taking that byte away and
        // adding the expected length gives the total.
        EXPECT_EQ(bytes.size(), reference.size() - 1 + c.bytes) << c.value;
        Icon icon;
        ASSERT_EQ(Decode(bytes.data(), bytes.size(), icon), B_OK);
        EXPECT_EQ(icon.paths[0].points[0].x, c.decoded) << c.value;
    }
}

TEST(IconFormat, DamagedDataIsRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8> bytes;
    };
    // The edits start from bytes that decode. As the result is B_BAD_DATA in all cases, a refusal
    // does not tell which check fired, so where an edit changes a count, several cases also add or
    // remove the matching bytes to keep the rest readable.
    const Case cases[] = {
        {"bad magic", Changed([](auto& b) { b[3] = 'g'; })},
        {"version 0", Changed([](auto& b) { b[4] = 0; })},
        {"version 2", Changed([](auto& b) { b[4] = 2; })},
        {"trailing byte", Changed([](auto& b) { b.push_back(0); })},
        {"255 styles announced", Changed([](auto& b) { b[5] = 255; })},
        {"no styles for the shape", Changed([](auto& b) {
             // The style bytes go as well, so the path still follows its count and the shape's
             // style 0 points at nothing.
             b[5] = 0;
             b.erase(b.begin() + kStyleKind, b.begin() + kStyleKind + 5);
         })},
        {"style kind 0", Changed([](auto& b) { b[kStyleKind] = 0; })},
        {"style kind 5", Changed([](auto& b) { b[kStyleKind] = 5; })},
        {"255 paths announced", Changed([](auto& b) { b[11] = 255; })},
        {"no commands", Changed([](auto& b) { b[kCommandCount] = 0; })},
        {"4097 commands", Changed([](auto& b) {
             // Low byte first, this is 0x1001.
             b[kCommandCount] = 0x01;
             b[kCommandCount + 1] = 0x10;
         })},
        {"65535 commands", Changed([](auto& b) {
             b[kCommandCount] = 0xff;
             b[kCommandCount + 1] = 0xff;
         })},
        {"first command not a move", Changed([](auto& b) { b[kPackedCommands] = 0x05; })},
        {"unused command bits set", Changed([](auto& b) { b[kPackedCommands] = 0x34; })},
        {"more points than bytes", Changed([](auto& b) { b[kPackedCommands] = 0x08; })},
        {"long form of a short coordinate", Changed([](auto& b) {
             // The top bit marks the long form, so 0x2200 is written a2 00. Since 8.0 also fits
             // one byte, accepting this would give one coordinate two encodings.
             b[kFirstPoint] = 0xa2; // 8.0 as 136 * 64 = 0x2200
             b.insert(b.begin() + kFirstPoint + 1, 0x00);
         })},
        {"255 shapes announced", Changed([](auto& b) { b[19] = 255; })},
        {"style index out of range", Changed([](auto& b) { b[kShapeStyle] = 1; })},
        {"path index out of range", Changed([](auto& b) { b[kShapePath] = 1; })},
        {"shape without paths", Changed([](auto& b) {
             // The index byte is removed too, otherwise it would be read as the stroke width.
             b[kShapePathCount] = 0;
             b.erase(b.begin() + kShapePath);
         })},
        {"65 paths in a shape", Changed([](auto& b) {
             // 64 further zeros join the existing index, so the 65 announced paths are really
             // there and valid.
             b[kShapePathCount] = 65;
             b.insert(b.begin() + kShapePath, 64, 0);
         })},
        {"unknown shape flag", Changed([](auto& b) { b[kShapeFlags] = 0x11; })},
        {"stroke width 0", Changed([](auto& b) { b[kStrokeWidth] = 0; })},
        {"negative stroke width", Changed([](auto& b) {
             // With the long form's top bit, 0x1fe0 is written 9f e0.
             b[kStrokeWidth] = 0x9f; // -0.5 as 127.5 * 64 = 0x1fe0
             b.insert(b.begin() + kStrokeWidth + 1, 0xe0);
         })},
        {"join 3", Changed([](auto& b) { b[kLineStyle] = 0x03; })},
        {"cap 3", Changed([](auto& b) { b[kLineStyle] = 0x30; })},
        {"gradient with one stop", WithStyle({2, 0, 0, 0x7f, 0, 1, 0, 1, 2, 3, 4})},
        {"gradient with 17 stops", [] {
             // The offsets rise from 0 to 16 and the stops are complete, so the number of stops is
             // what is wrong.
             std::vector<uint8> style = {2, 0, 0, 0x7f, 0, 17};
             for (int i = 0; i < 17; i++)
                 style.insert(style.end(), {static_cast<uint8>(i), 0, 0, 0, 255});
             return WithStyle(style);
         }()},
        {"stops going down", WithStyle({2, 0, 0, 0x7f, 0, 2, 200, 0, 0, 0, 255, 100, 0, 0, 0, 255})},
        {"radial radius 0", WithStyle({3, 64, 64, 0, 2, 0, 0, 0, 0, 255, 255, 0, 0, 0, 255})},
        {"singular transform", WithShapeExtras(0x05, Fixed({1, 2, 2, 4, 0, 0}))},
        {"flattened transform", WithShapeExtras(0x05, Fixed({1, 0, 0, 0.01, 0, 0}))},
        {"skewed nearly flat", WithShapeExtras(0x05, Fixed({0.866, 0.5, 0.0006, 0, 20, -11}))},
        {"transform scale over 64", WithShapeExtras(0x05, Fixed({65, 0, 0, 1, 0, 0}))},
        {"transform offset over 1024", WithShapeExtras(0x05, Fixed({1, 0, 0, 1, 1025, 0}))},
        {"transform cut short", WithShapeExtras(0x05, {1, 0, 1, 0})},
        {"minimum size above maximum", WithShapeExtras(0x09, {30, 20})},
        {"size range that is no range", WithShapeExtras(0x09, {0, 255})},
        {"more drawn commands than allowed", SharedPath(kMaxPathCommands, 17)},
        {"oversized data", [] {
             std::vector<uint8> b = Minimal();
             b.resize(kMaxIconSize + 1);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        Icon icon;
        // Seven styles serve as a mark: a decoder that filled the caller's icon before it had
        // checked everything would change this number.
        icon.styles.resize(7);
        EXPECT_EQ(Decode(c.bytes.data(), c.bytes.size(), icon), B_BAD_DATA) << c.what;
        EXPECT_EQ(icon.styles.size(), 7u) << c.what << ": the icon must stay as it was";
    }
    Icon icon;
    // No data at all is reported like damaged data, also with a null pointer.
    EXPECT_EQ(Decode(nullptr, 0, icon), B_BAD_DATA);
}

TEST(IconFormat, WorkLimitIsReachedExactlyAtItsBound)
{
    // A path's commands count once for every shape that draws it, so the limit is met by many
    // shapes sharing one long path. The table of damaged data holds the matching case with 17
    // shapes.
    std::vector<uint8> atLimit = SharedPath(kMaxPathCommands, kMaxDrawnCommands / 4096);
    Icon icon;
    EXPECT_EQ(Decode(atLimit.data(), atLimit.size(), icon), B_OK);
    EXPECT_EQ(icon.shapes.size(), kMaxDrawnCommands / 4096);
}

TEST(IconFormat, EveryTruncationIsRefused)
{
    std::vector<uint8> bytes;
    ASSERT_EQ(Encode(FullIcon(), bytes), B_OK);
    // Runs from no bytes to one byte short. FullIcon brings gradients, a transform and size limits
    // into the cuts, the hand-written icon the plain forms.
    for (size_t length = 0; length < bytes.size(); length++) {
        Icon icon;
        EXPECT_EQ(Decode(bytes.data(), length, icon), B_BAD_DATA) << "length " << length;
    }
    std::vector<uint8> minimal = Minimal();
    for (size_t length = 0; length < minimal.size(); length++) {
        Icon icon;
        EXPECT_EQ(Decode(minimal.data(), length, icon), B_BAD_DATA) << "length " << length;
    }
}

TEST(IconFormat, EncoderRefusesWhatTheFormatCannotHold)
{
    struct Case
    {
        const char* what;
        std::function<void(Icon&)> change;
    };
    // Each change breaks a fresh FullIcon, which the round trip test shows to be valid. The icon
    // has four styles and two paths, so 9 and 7 are out of range; 256 styles do not fit the one
    // byte count; a maximum size of 10 lies below the shape's minimum of 25.
    const Case cases[] = {
        {"style index out of range", [](Icon& i) { i.shapes[0].style = 9; }},
        {"path index out of range", [](Icon& i) { i.shapes[0].paths = {7}; }},
        {"shape without paths", [](Icon& i) { i.shapes[0].paths.clear(); }},
        {"points not matching the commands", [](Icon& i) { i.paths[1].points.pop_back(); }},
        {"path starting with a line", [](Icon& i) { i.paths[1].commands[0] = PathCommand::kLine; }},
        {"zero stroke width", [](Icon& i) { i.shapes[1].strokeWidth = 0; }},
        {"transform too large", [](Icon& i) { i.shapes[1].transform.xx = 100; }},
        {"flat transform", [](Icon& i) { i.shapes[1].transform = {1, 1, 1, 1, 0, 0}; }},
        {"one gradient stop", [](Icon& i) { i.styles[1].stops.resize(1); }},
        {"too many styles", [](Icon& i) { i.styles.resize(256); }},
        {"size range upside down", [](Icon& i) { i.shapes[0].maxSize = 10; }},
    };
    for (const Case& c : cases) {
        Icon icon = FullIcon();
        c.change(icon);
        // The 42 is a mark: a refused icon must neither clear the output nor append to it.
        std::vector<uint8> output = {42};
        EXPECT_EQ(Encode(icon, output), B_BAD_VALUE) << c.what;
        EXPECT_EQ(output, std::vector<uint8>{42}) << c.what;
    }
}
