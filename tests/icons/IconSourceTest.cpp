// The readable icon source: what it builds, and the errors it names with their line.
#include "IconSource.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmoor::icons;
using velmoor::iconc::IconSource;

namespace {

// Runs small icon texts through IconSource::Parse and checks either the Icon it fills or the error
// string it leaves. The tests of good sources go through this helper, which reports a failed parse
// together with its message but still returns the icon, so a broken source also shows up in the
// checks that follow. The error test calls IconSource::Parse itself, because there B_BAD_DATA is
// the wanted result.
Icon Parse(const std::string& source)
{
    Icon icon;
    std::string error;
    EXPECT_EQ(IconSource::Parse(source, "test.icon", icon, error), B_OK) << error;
    return icon;
}

// Multiplies the point as a column, so x0 and y0 are added last: translate 10 0 takes (32, 0) to
// (42, 0).
Point Apply(const Transform& t, Point p)
{
    return Point{static_cast<float>(t.xx * p.x + t.xy * p.y + t.x0),
                 static_cast<float>(t.yx * p.x + t.yy * p.y + t.y0)};
}

} // namespace

TEST(IconSource, StylesTakeColorsAndGradients)
{
    // Only the styles are checked, but the path and the shape have to stay: a source without
    // shapes is refused.
    Icon icon = Parse(R"(
        # a comment, then #123456 in it is no color
        style plain   #11223344
        style opaque  #abcdef
        style ramp    linear 0 0 64 0  0 #000000  0.5 #808080  1 #ffffff80
        style glow    radial 32 32 16  focus 30 28  0 #ffffff  1 #000000
        style round   radial 10 20 5  0 #ffffff  1 #000000
        path p { M 0 0 L 1 1 }
        shape fill plain p
    )");
    ASSERT_EQ(icon.styles.size(), 5u);
    // Eight digits carry their own alpha in the last pair; six digits, as in the next style, give
    // alpha 0xff.
    EXPECT_EQ(icon.styles[0].color, make_color(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(icon.styles[1].color, make_color(0xab, 0xcd, 0xef, 0xff));
    const Style& ramp = icon.styles[2];
    EXPECT_EQ(ramp.kind, StyleKind::kLinearGradient);
    EXPECT_EQ(ramp.end.x, 64);
    ASSERT_EQ(ramp.stops.size(), 3u);
    // Offsets from 0 to 1 are stored as 0 to 255, so 0.5 falls on 127.5 and is expected rounded
    // up.
    EXPECT_EQ(ramp.stops[1].offset, 128);
    EXPECT_EQ(ramp.stops[2].offset, 255);
    EXPECT_EQ(ramp.stops[2].color.alpha, 0x80);
    // Giving a focus is what makes the gradient focal. Without one, as in the last style, the kind
    // is plain radial and the focus falls on the center, here x = 10.
    EXPECT_EQ(icon.styles[3].kind, StyleKind::kFocalRadialGradient);
    EXPECT_EQ(icon.styles[3].focus.y, 28);
    EXPECT_EQ(icon.styles[4].kind, StyleKind::kRadialGradient);
    EXPECT_EQ(icon.styles[4].focus.x, 10);
}

TEST(IconSource, PathCommandsAndFiguresBecomePoints)
{
    Icon icon = Parse(R"(
        path box { M 10 10  l 5 0  v 5  h -5  z }
        path lines { M 0 0  L 1 1 2 2  Q 4 2 4 4 }
        path relative { M 10 10  c 0 1 1 2 2 2  m 5 5  l 1 0 }
        path disc { circle 32 32 10 }
        path card { rect 8 8 48 32 4 }
        style s #000000
        shape fill s box
    )");
    const Path& box = icon.paths[0];
    // The h and v commands have no kind of their own and are stored as lines. Close adds a command
    // but no point, hence five commands and four points.
    std::vector<PathCommand> boxCommands = {PathCommand::kMove, PathCommand::kLine,
                                            PathCommand::kLine, PathCommand::kLine,
                                            PathCommand::kClose};
    EXPECT_EQ(box.commands, boxCommands);
    // Each relative step starts where the last ended: l 5 0 gives (15, 10), v 5 gives (15, 15), h
    // -5 gives (10, 15). Whole numbers this small are exact in a float, so no tolerance is needed.
    const float expected[][2] = {{10, 10}, {15, 10}, {15, 15}, {10, 15}};
    ASSERT_EQ(box.points.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(box.points[i].x, expected[i][0]) << i;
        EXPECT_EQ(box.points[i].y, expected[i][1]) << i;
    }

    const Path& lines = icon.paths[1];
    ASSERT_EQ(lines.commands.size(), 4u); // a repeated L draws two lines
    EXPECT_EQ(lines.commands[3], PathCommand::kCubic);
    // The quadratic's controls lie two thirds of the way towards its control point.
    EXPECT_NEAR(lines.points[3].x, 2 + 2 * 2.0 / 3, 1e-5);
    // The second control is measured back from the end point: from y = 4 two thirds of the way to
    // the control's y = 2, about 2.667.
    EXPECT_NEAR(lines.points[4].y, 4 - 2 * 2.0 / 3, 1e-5);

    const Path& relative = icon.paths[2];
    // One point for each move and line, three for the cubic: 1 + 3 + 1 + 1.
    ASSERT_EQ(relative.points.size(), 6u);
    // All three pairs of a relative cubic count from its start (10, 10), not from one another, so
    // 2 2 ends at (12, 12).
    EXPECT_EQ(relative.points[3].x, 12); // end of the relative cubic
    EXPECT_EQ(relative.points[4].x, 17); // the relative move starts from there
    EXPECT_EQ(relative.points[5].x, 18);

    const Path& disc = icon.paths[3];
    ASSERT_EQ(disc.commands.size(), 6u); // move, four quarter arcs, close
    EXPECT_EQ(disc.commands.back(), PathCommand::kClose);
    // The circle starts at its rightmost point, 32 + 10.
    EXPECT_EQ(disc.points[0].x, 42);
    // The points include the arcs' controls, which lie outside the circle. With the usual control
    // length of 0.5523 radii they are about 11.4 from the center, below the limit of 13.5; the
    // lower limit leaves room for float rounding.
    for (const Point& point : disc.points) {
        double distance = std::hypot(point.x - 32, point.y - 32);
        EXPECT_LE(distance, 10 * 1.35); // control points stand out a little
        EXPECT_GE(distance, 9.99);
    }

    const Path& card = icon.paths[4];
    EXPECT_EQ(card.commands.front(), PathCommand::kMove);
    EXPECT_EQ(card.commands.back(), PathCommand::kClose);
    EXPECT_EQ(card.points[0].x, 12); // starts after the top left corner's radius
    EXPECT_EQ(card.points[0].y, 8);
}

TEST(IconSource, ShapeOptionsAndTransformsApplyInTheOrderWritten)
{
    Icon icon = Parse(R"(
        style s #000000
        path p { M 0 0 L 1 1 }
        path q { M 0 0 L 2 2 }
        shape stroke s p q width 2.5 join bevel cap square minsize 8 maxsize 30
        shape fill s p evenodd rotate 90 32 32 translate 10 0
        shape fill s p translate 10 0 rotate 90 32 32
        shape fill s p scale 2 matrix 1 0 0 1 3 4
    )");
    ASSERT_EQ(icon.shapes.size(), 4u);
    const Shape& stroke = icon.shapes[0];
    EXPECT_EQ(stroke.kind, ShapeKind::kStroke);
    // A shape refers to its paths by their index in the icon, in the order it lists them.
    EXPECT_EQ(stroke.paths, (std::vector<uint8>{0, 1}));
    EXPECT_EQ(stroke.strokeWidth, 2.5f);
    EXPECT_EQ(stroke.join, LineJoin::kBevel);
    EXPECT_EQ(stroke.cap, LineCap::kSquare);
    EXPECT_EQ(stroke.minSize, 8);
    EXPECT_EQ(stroke.maxSize, 30);
    EXPECT_FALSE(stroke.hasTransform);

    EXPECT_EQ(icon.shapes[1].fillRule, FillRule::kEvenOdd);
    ASSERT_TRUE(icon.shapes[1].hasTransform);
    // Rotation first: (32, 0) turns about (32, 32) to (64, 32), then moves to (74, 32).
    Point rotatedFirst = Apply(icon.shapes[1].transform, Point{32, 0});
    EXPECT_NEAR(rotatedFirst.x, 74, 1e-4);
    EXPECT_NEAR(rotatedFirst.y, 32, 1e-4);
    // Translation first: (42, 0) is 10 right of and 32 above the center, and turns to 32 right and
    // 10 below, which is (64, 42).
    Point movedFirst = Apply(icon.shapes[2].transform, Point{32, 0});
    EXPECT_NEAR(movedFirst.x, 64, 1e-4);
    EXPECT_NEAR(movedFirst.y, 42, 1e-4);
    // Doubled to (2, 2), then moved by (3, 4). The other order would give (8, 10).
    Point scaled = Apply(icon.shapes[3].transform, Point{1, 1});
    EXPECT_NEAR(scaled.x, 5, 1e-6);
    EXPECT_NEAR(scaled.y, 6, 1e-6);
}

TEST(IconSource, ErrorsNameTheLine)
{
    struct Case
    {
        const char* source;
        int32 line;
        const char* says;
    };
    const Case cases[] = {
        {"style s #000000\n\nshape fill s nothing\n", 3, "no path named 'nothing'"},
        {"path p { M 0 0 L 1 1 }\nshape fill missing p\n", 2, "no style named 'missing'"},
        {"style s #000000\nstyle s #ffffff\n", 2, "exists"},
        {"style s #00000\n", 1, "bad color '#00000'"},
        {"style s\n  #12345g\n", 2, "bad color"},
        {"style s linear 0 0 1 1 0 red 1 #000000\n", 1, "expected a color"},
        {"style s linear 0 0 64 0  0 #000000\n", 1, "2 to 16 stops"},
        {"style s linear 0 0 64 0  0.8 #000000  0.2 #ffffff\n", 1, "must not go down"},
        {"style s linear 0 0 64 0  0 #000000  1.5 #ffffff\n", 1, "from 0 to 1"},
        {"style s radial 32 32 0  0 #000000  1 #ffffff\n", 1, "radius above 0"},
        {"style s #000000\npath p {\n  M 0 0\n  L 500 0\n}\n", 4, "out of range"},
        {"path p {\n  M 0 0\n  C 1 1 2\n}\n", 4, "expected y, found '}'"},
        {"path p { H 5 }\n", 1, "needs a current point"},
        {"path p { M 0 0 X 1 }\n", 1, "unknown path command 'X'"},
        {"path p { }\n", 1, "is empty"},
        {"path p M 0 0\n", 1, "expected '{'"},
        {"path style { M 0 0 }\n", 1, "is a keyword"},
        {"style s #000000\npath p { M 0 0 L 1 1 }\nshape fill s p width 2\n", 3, "is for strokes"},
        {"style s #000000\npath p { M 0 0 L 1 1 }\nshape stroke s p width 0\n", 3, "above 0"},
        {"style s #000000\npath p { M 0 0 L 1 1 }\nshape fill s p minsize 30 maxsize 20\n", 3,
         "minsize is above maxsize"},
        {"style s #000000\npath p { M 0 0 L 1 1 }\nshape fill s p maxsize 255\n", 3, "below 255"},
        {"style s #000000\npath p { M 0 0 L 1 1 }\nshape fill s p join round\n", 3,
         "is for strokes"},
        {"style s #000000\npath p { M 0 0 L 1 1 }\nshape fill s\n", 3, "1 to 64 paths"},
        {"style s #000000\npath p { M 0 0 L 1 1 }\nshape paint s p\n", 3, "fill or stroke"},
        {"style s #000000\npath p { M 0 0 L 1 1 }\n", 3, "no shapes"},
        {"banner\n", 1, "expected style, path or shape"},
        {"style s #000000 $\n", 1, "unexpected character '$'"},
        {"path p { M 1.2.3 0 }\n", 1, "bad number"},
    };
    for (const Case& c : cases) {
        Icon icon;
        std::string error;
        EXPECT_EQ(IconSource::Parse(c.source, "art.icon", icon, error), B_BAD_DATA) << c.source;
        std::string prefix = "art.icon:" + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error << " (wanted line " << c.line << ")";
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}
