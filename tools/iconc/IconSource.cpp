/*
 * Turns the text of an icon source into an Icon made of styles, paths and shapes. Tokenize first
 * cuts the whole text into tokens that remember their line; Parser then walks them once, statement
 * by statement, and PathBuilder turns path commands into moves, lines, cubics and closes. Styles
 * and paths are kept under their names as one-byte indexes, and shapes store those indexes, so a
 * style or path must be defined above the shape that uses it. An error in either stage is thrown
 * as a SourceError, which the entry point at the end turns into a status and a message.
 */
#include "IconSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <set>

namespace velmoor::iconc {

using icons::FillRule;
using icons::GradientStop;
using icons::Icon;
using icons::LineCap;
using icons::LineJoin;
using icons::Path;
using icons::PathCommand;
using icons::Point;
using icons::Shape;
using icons::ShapeKind;
using icons::Style;
using icons::StyleKind;
using icons::Transform;

namespace {

enum class TokenKind
{
    kWord,
    kNumber,
    kColor,
    kOpenBrace,
    kCloseBrace,
    // Closes the token list, so the parser can look at the next token without a bounds check.
    kEnd
};

// The text is the source spelling, used for comparing words and in error messages, and is empty
// for kEnd. The number and color fields carry a value only for tokens of their own kind.
struct Token
{
    TokenKind kind = TokenKind::kEnd;
    std::string text;
    double number = 0;
    rgb_color color = {0, 0, 0, 255};
    int32 line = 0;
};

// Thrown by Tokenize and Parser::Fail and caught in IconSource::Parse, so the parsing methods in
// between return plain values and need no status checks.
struct SourceError
{
    int32 line;
    std::string message;
};

// These words end a shape's list of paths. NewName refuses them as names, as it does the statement
// words, because _ParseShape could not tell a path named "scale" from the option.
const std::set<std::string> kShapeOptions = {"width",   "join",   "cap",       "evenodd", "minsize",
                                             "maxsize", "rotate", "translate", "scale",   "matrix"};
const std::set<std::string> kStatements = {"style", "path", "shape"};

// Returns -1 for anything but a hex digit, which is how Tokenize notices a bad color before it
// combines any digits.
int32 HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Commas count as white space, so "1,2" and "1 2" read the same. A sign also ends the number
// before it: "10-5" gives 10 and -5. The list ends in a kEnd token even for empty text.
std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    int32 line = 1;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            line++;
            i++;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            i++;
            continue;
        }
        if (c == '#' && i + 1 < text.size() &&
            std::isalnum(static_cast<unsigned char>(text[i + 1]))) {
            // Touching letters or digits make a color; a comment starts with "# ".
            size_t end = i + 1;
            while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
                end++;
            std::string word = text.substr(i, end - i);
            size_t digits = word.size() - 1;
            bool hex = true;
            for (size_t d = 1; d < word.size(); d++)
                hex = hex && HexDigit(word[d]) >= 0;
            if (!hex || (digits != 6 && digits != 8))
                throw SourceError{line, "bad color '" + word + "': use #rrggbb or #rrggbbaa"};
            Token token{TokenKind::kColor, word};
            token.line = line;
            // Alpha starts at 255 and only a fourth pair of digits replaces it: "#ff8000" fills
            // three bytes with 255, 128 and 0 and stays opaque, while "#ff800080" sets alpha to
            // 128.
            uint8 bytes[4] = {0, 0, 0, 255};
            for (size_t b = 0; b < digits / 2; b++) {
                bytes[b] =
                    static_cast<uint8>(HexDigit(word[1 + 2 * b]) << 4 | HexDigit(word[2 + 2 * b]));
            }
            token.color = make_color(bytes[0], bytes[1], bytes[2], bytes[3]);
            tokens.push_back(token);
            i = end;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                i++;
            continue;
        }
        Token token;
        token.line = line;
        if (c == '{' || c == '}') {
            token.kind = c == '{' ? TokenKind::kOpenBrace : TokenKind::kCloseBrace;
            token.text = std::string(1, c);
            tokens.push_back(token);
            i++;
            continue;
        }
        // A sign starts a number only when a digit or a point follows directly. A sign on its own
        // falls through to the unexpected character error.
        bool number =
            std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
            ((c == '-' || c == '+') && i + 1 < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.'));
        size_t end = i + 1;
        if (number) {
            while (end < text.size() &&
                   (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
                end++;
            token.kind = TokenKind::kNumber;
            token.text = text.substr(i, end - i);
            char* parsedEnd = nullptr;
            token.number = std::strtod(token.text.c_str(), &parsedEnd);
            // The scan above accepts any run of digits and points, so strtod has to use up all of
            // it. For "1.2.3" it stops after "1.2" and the token is refused, and so is a lone ".".
            if (parsedEnd != token.text.c_str() + token.text.size())
                throw SourceError{line, "bad number '" + token.text + "'"};
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                         text[end] == '_' || text[end] == '-'))
                end++;
            token.kind = TokenKind::kWord;
            token.text = text.substr(i, end - i);
        } else {
            throw SourceError{line, std::string("unexpected character '") + c + "'"};
        }
        tokens.push_back(token);
        i = end;
    }
    // Carries the last line reached, so an error about text that breaks off too early points
    // there.
    Token end;
    end.line = line;
    tokens.push_back(end);
    return tokens;
}

// Combines two transforms into one that applies first and then second; swapping them changes the
// result. With a translation by 10 in x as first and a scale of 2 as second, xx is 2 and x0 is 2 *
// 10 = 20, so x = 1 lands on 22, the same as (1 + 10) * 2.
Transform Then(const Transform& first, const Transform& second)
{
    Transform result;
    result.xx = second.xx * first.xx + second.xy * first.yx;
    result.yx = second.yx * first.xx + second.yy * first.yx;
    result.xy = second.xx * first.xy + second.xy * first.yy;
    result.yy = second.yx * first.xy + second.yy * first.yy;
    result.x0 = second.xx * first.x0 + second.xy * first.y0 + second.x0;
    result.y0 = second.yx * first.x0 + second.yy * first.y0 + second.y0;
    return result;
}

// Builds one path, keeping the current point for relative commands and figures.
class PathBuilder
{
public:
    explicit PathBuilder(Path& path) : fPath(path) {}

    // The commands and the points are separate lists, matched only by order: a move or a line adds
    // one point, a cubic three and a close none. Each method here must add to both in step, or all
    // later points of the path would shift.
    void MoveTo(Point point)
    {
        fPath.commands.push_back(PathCommand::kMove);
        fPath.points.push_back(point);
        fCurrent = fStart = point;
        fHasCurrent = true;
    }

    void LineTo(Point point)
    {
        // Without a current point the line becomes a move. That is how L or an arc can open a
        // figure, and how Arc starts a circle without a stray line leading to it.
        if (!fHasCurrent) {
            MoveTo(point);
            return;
        }
        fPath.commands.push_back(PathCommand::kLine);
        fPath.points.push_back(point);
        fCurrent = point;
    }

    void CubicTo(Point first, Point second, Point end)
    {
        if (!fHasCurrent)
            MoveTo(first);
        fPath.commands.push_back(PathCommand::kCubic);
        fPath.points.insert(fPath.points.end(), {first, second, end});
        fCurrent = end;
    }

    // The current point returns to the start of the figure and stays valid, so a relative command
    // after Z counts from there. Only EndFigure clears it.
    void Close()
    {
        fPath.commands.push_back(PathCommand::kClose);
        fCurrent = fStart;
    }

    // Clockwise on the screen for a growing angle; a line joins it to the current point.
    void Arc(Point center, double radiusX, double radiusY, double from, double to)
    {
        auto at = [&](double angle) {
            return Point{static_cast<float>(center.x + radiusX * std::cos(angle)),
                         static_cast<float>(center.y + radiusY * std::sin(angle))};
        };
        LineTo(at(from));
        // One cubic covers at most a quarter turn. A full circle divides to 4, and the small
        // amount taken off keeps a rounding error from making that 5. Equal angles would give 0,
        // so the minimum of 1 also avoids a division by zero in the step.
        int32 segments = std::max(
            1, static_cast<int32>(std::ceil(std::fabs(to - from) / (std::numbers::pi / 2) - 1e-9)));
        double step = (to - from) / segments;
        // The length of the control arms for a radius of 1, about 0.5523 for a quarter turn. It
        // takes the sign of the step, so an arc with a falling angle gets its arms pointing the
        // right way without a separate case.
        double k = 4.0 / 3.0 * std::tan(step / 4);
        for (int32 i = 0; i < segments; i++) {
            double a0 = from + step * i, a1 = a0 + step;
            Point p0 = at(a0), p3 = at(a1);
            Point p1{static_cast<float>(p0.x - k * radiusX * std::sin(a0)),
                     static_cast<float>(p0.y + k * radiusY * std::cos(a0))};
            Point p2{static_cast<float>(p3.x + k * radiusX * std::sin(a1)),
                     static_cast<float>(p3.y - k * radiusY * std::cos(a1))};
            CubicTo(p1, p2, p3);
        }
    }

    Point Current() const { return fCurrent; }
    bool HasCurrent() const { return fHasCurrent; }
    // Writes nothing to the path. It makes the next LineTo start with a move, and makes the next
    // relative point count as absolute.
    void EndFigure() { fHasCurrent = false; }

private:
    Path& fPath;
    Point fCurrent;
    Point fStart;
    bool fHasCurrent = false;
};

// A recursive descent parser that looks one token ahead. Methods keep references to tokens while
// reading on, which works because fTokens does not change after construction. An object serves for
// one Parse call, since that call moves the icon out.
class Parser
{
public:
    explicit Parser(std::vector<Token> tokens) : fTokens(std::move(tokens)) {}

    Icon Parse()
    {
        while (Peek().kind != TokenKind::kEnd) {
            const Token& token = Next();
            if (token.kind != TokenKind::kWord || kStatements.count(token.text) == 0)
                Fail(token, "expected style, path or shape, found '" + token.text + "'");
            if (token.text == "style")
                _ParseStyle();
            else if (token.text == "path")
                _ParsePath();
            else
                _ParseShape();
        }
        if (fIcon.shapes.empty())
            Fail(Peek(), "the icon has no shapes");
        return std::move(fIcon);
    }

private:
    const Token& Peek() const { return fTokens[fPosition]; }
    const Token& Next()
    {
        const Token& token = fTokens[fPosition];
        // The end token is never passed, so repeated calls at the end keep returning it and
        // fPosition stays inside the list.
        if (token.kind != TokenKind::kEnd)
            fPosition++;
        return token;
    }

    [[noreturn]] static void Fail(const Token& token, const std::string& message)
    {
        throw SourceError{token.line, message};
    }

    bool PeekNumber() const { return Peek().kind == TokenKind::kNumber; }

    double Number(const char* what)
    {
        const Token& token = Next();
        if (token.kind != TokenKind::kNumber)
            Fail(token, std::string("expected ") + what + ", found '" + token.text + "'");
        return token.number;
    }

    float Coordinate(const char* what)
    {
        double value = Number(what);
        // Number has already moved on, so the token to blame is the one before fPosition. There is
        // one, because a number token always advances the position.
        if (value < icons::kMinCoordinate || value > icons::kMaxCoordinate)
            Fail(fTokens[fPosition - 1], std::string(what) + " out of range");
        return static_cast<float>(value);
    }

    // The braces matter: they fix the evaluation order from left to right, so x is read before y.
    // Function call arguments would not guarantee that.
    Point ReadPoint() { return Point{Coordinate("x"), Coordinate("y")}; }

    // Only checks the name. The caller enters it in the map after the definition has been read,
    // when the index is known.
    std::string NewName(std::map<std::string, uint8>& names, const char* kind)
    {
        const Token& token = Next();
        if (token.kind != TokenKind::kWord)
            Fail(token, std::string("expected a ") + kind + " name");
        if (kStatements.count(token.text) != 0 || kShapeOptions.count(token.text) != 0)
            Fail(token, "'" + token.text + "' is a keyword");
        if (names.count(token.text) != 0)
            Fail(token, std::string("a ") + kind + " named '" + token.text + "' exists");
        // Indexes are stored in a uint8; with at most 255 names they run from 0 to 254.
        if (names.size() >= 255)
            Fail(token, std::string("too many ") + kind + "s");
        return token.text;
    }

    rgb_color Color()
    {
        const Token& token = Next();
        if (token.kind != TokenKind::kColor)
            Fail(token, "expected a color #rrggbb or #rrggbbaa, found '" + token.text + "'");
        return token.color;
    }

    // Reads a name and then a plain color, "linear" with two points, or "radial" with a center, a
    // radius and an optional "focus" with a point. A gradient continues with pairs of offset and
    // color, for example "0 #ff0000 1 #0000ff", until something other than a number follows.
    void _ParseStyle()
    {
        std::string name = NewName(fStyleNames, "style");
        Style style;
        if (Peek().kind == TokenKind::kColor) {
            style.color = Color();
        } else {
            const Token& kind = Next();
            if (kind.text == "linear") {
                style.kind = StyleKind::kLinearGradient;
                style.start = ReadPoint();
                style.end = ReadPoint();
            } else if (kind.text == "radial") {
                style.kind = StyleKind::kRadialGradient;
                style.center = style.focus = ReadPoint();
                style.radius = Coordinate("radius");
                if (style.radius <= 0)
                    Fail(kind, "a radial gradient needs a radius above 0");
                if (Peek().text == "focus") {
                    Next();
                    style.kind = StyleKind::kFocalRadialGradient;
                    style.focus = ReadPoint();
                }
            } else {
                Fail(kind, "expected a color, linear or radial, found '" + kind.text + "'");
            }
            while (PeekNumber()) {
                const Token& offsetToken = Peek();
                double offset = Number("offset");
                if (offset < 0 || offset > 1)
                    Fail(offsetToken, "gradient offsets run from 0 to 1");
                // Offsets are stored in steps of 1/255, so 0.5 becomes 127.5 and rounds to 128.
                // The order is compared after rounding: 0.502 followed by 0.501 passes, since both
                // become 128. Equal offsets are allowed.
                uint8 step = static_cast<uint8>(std::lround(offset * 255));
                if (!style.stops.empty() && step < style.stops.back().offset)
                    Fail(offsetToken, "gradient offsets must not go down");
                style.stops.push_back(GradientStop{step, Color()});
            }
            if (style.stops.size() < 2 || style.stops.size() > icons::kMaxGradientStops)
                Fail(kind, "a gradient takes 2 to 16 stops");
        }
        // The index is the size before the push, so these two lines must keep their order.
        fStyleNames[name] = static_cast<uint8>(fIcon.styles.size());
        fIcon.styles.push_back(style);
    }

    void _ParsePath()
    {
        std::string name = NewName(fPathNames, "path");
        const Token& open = Next();
        if (open.kind != TokenKind::kOpenBrace)
            Fail(open, "expected '{' after the path name");
        Path path;
        PathBuilder builder(path);
        // A missing brace cannot loop forever: Next returns the end token, which is not a word,
        // and the check below fails.
        while (Peek().kind != TokenKind::kCloseBrace) {
            const Token& token = Next();
            if (token.kind != TokenKind::kWord)
                Fail(token, "expected a path command, found '" + token.text + "'");
            _PathCommand(token, builder);
        }
        Next();
        if (path.commands.empty())
            Fail(open, "the path '" + name + "' is empty");
        if (path.commands.size() > icons::kMaxPathCommands)
            Fail(open, "the path '" + name + "' is too long");
        fPathNames[name] = static_cast<uint8>(fIcon.paths.size());
        fIcon.paths.push_back(std::move(path));
    }

    // Reads the arguments of one command and passes them to the builder. The single letters follow
    // SVG path data, with lower case for relative coordinates; the words circle, ellipse, rect and
    // arc take absolute coordinates.
    void _PathCommand(const Token& token, PathBuilder& builder)
    {
        const std::string& command = token.text;
        // Looks up the current point on each call. The builder moves it only when a segment is
        // added, so all three points of a "c" count from the start of that curve, and the next
        // repeated curve counts from the end of this one.
        auto relative = [&](Point point) {
            if (!std::islower(static_cast<unsigned char>(command[0])) || !builder.HasCurrent())
                return point;
            Point current = builder.Current();
            return Point{current.x + point.x, current.y + point.y};
        };
        // Runs the step once before looking for more numbers, so a command without arguments is an
        // error, while "L 1 2 3 4" draws two lines.
        auto repeat = [&](auto step) {
            do
                step();
            while (PeekNumber());
        };
        if (command == "M" || command == "m") {
            builder.MoveTo(relative(ReadPoint()));
            // Further pairs draw lines, as after a move in other path syntaxes.
            while (PeekNumber())
                builder.LineTo(relative(ReadPoint()));
        } else if (command == "L" || command == "l") {
            repeat([&] { builder.LineTo(relative(ReadPoint())); });
        } else if (command == "H" || command == "h" || command == "V" || command == "v") {
            _NeedCurrent(token, builder);
            bool horizontal = command == "H" || command == "h";
            // Starts from the current point and changes one coordinate: at 10, 20 the command "h
            // 5" draws to 15, 20 and "V 5" draws to 10, 5.
            repeat([&] {
                float value = Coordinate(horizontal ? "x" : "y");
                Point point = builder.Current();
                bool isRelative = command == "h" || command == "v";
                float& target = horizontal ? point.x : point.y;
                target = isRelative ? target + value : value;
                builder.LineTo(point);
            });
        } else if (command == "C" || command == "c") {
            _NeedCurrent(token, builder);
            repeat([&] {
                Point first = relative(ReadPoint());
                Point second = relative(ReadPoint());
                Point end = relative(ReadPoint());
                builder.CubicTo(first, second, end);
            });
        } else if (command == "Q" || command == "q") {
            _NeedCurrent(token, builder);
            // The path format has only cubics, so the quadratic is raised to one that traces the
            // same curve, each control point lying two thirds of the way from an end to the
            // quadratic's control point. From 0, 0 over 30, 30 to 60, 0 they are 20, 20 and 40,
            // 20.
            repeat([&] {
                Point start = builder.Current();
                Point control = relative(ReadPoint());
                Point end = relative(ReadPoint());
                builder.CubicTo(
                    Point{start.x + (control.x - start.x) * 2 / 3,
                          start.y + (control.y - start.y) * 2 / 3},
                    Point{end.x + (control.x - end.x) * 2 / 3, end.y + (control.y - end.y) * 2 / 3},
                    end);
            });
        } else if (command == "Z" || command == "z") {
            _NeedCurrent(token, builder);
            builder.Close();
        } else if (command == "circle" || command == "ellipse") {
            Point center = ReadPoint();
            double radiusX = Coordinate("radius");
            double radiusY = command == "circle" ? radiusX : Coordinate("radius");
            if (radiusX <= 0 || radiusY <= 0)
                Fail(token, "a radius must be above 0");
            // Ending the figure first makes the arc begin with a move, not a line from the
            // previous figure. Ending it again after the close keeps later commands from
            // continuing at the rim of the circle.
            builder.EndFigure();
            builder.Arc(center, radiusX, radiusY, 0, 2 * std::numbers::pi);
            builder.Close();
            builder.EndFigure();
        } else if (command == "rect") {
            Point origin = ReadPoint();
            float width = Coordinate("width"), height = Coordinate("height");
            float radius = PeekNumber() ? Coordinate("radius") : 0;
            if (width <= 0 || height <= 0 || radius < 0)
                Fail(token, "a rectangle needs a size above 0");
            // Two corners must fit on each side, so a 20 by 10 rectangle with radius 8 gets 5.
            radius = std::min({radius, width / 2, height / 2});
            _RoundedRect(builder, origin, width, height, radius);
        } else if (command == "arc") {
            Point center = ReadPoint();
            double radius = Coordinate("radius");
            double from = Number("start angle") * std::numbers::pi / 180;
            double to = Number("end angle") * std::numbers::pi / 180;
            if (radius <= 0)
                Fail(token, "a radius must be above 0");
            // The figure is left open, so a following command continues from the end of the arc.
            builder.Arc(center, radius, radius, from, to);
        } else {
            Fail(token, "unknown path command '" + command + "'");
        }
    }

    void _NeedCurrent(const Token& token, const PathBuilder& builder)
    {
        if (!builder.HasCurrent())
            Fail(token, "'" + token.text + "' needs a current point: start with M");
    }

    // Goes clockwise from the top edge. In the rounded case no edge is drawn explicitly: each Arc
    // call first draws a line from the end of the previous corner to its own start. The figure is
    // separate from what comes before and after it.
    static void _RoundedRect(PathBuilder& builder, Point origin, float width, float height,
                             float radius)
    {
        builder.EndFigure();
        float left = origin.x, top = origin.y, right = left + width, bottom = top + height;
        if (radius == 0) {
            builder.MoveTo(Point{left, top});
            builder.LineTo(Point{right, top});
            builder.LineTo(Point{right, bottom});
            builder.LineTo(Point{left, bottom});
        } else {
            constexpr double kQuarter = std::numbers::pi / 2;
            builder.MoveTo(Point{left + radius, top});
            builder.Arc(Point{right - radius, top + radius}, radius, radius, -kQuarter, 0);
            builder.Arc(Point{right - radius, bottom - radius}, radius, radius, 0, kQuarter);
            builder.Arc(Point{left + radius, bottom - radius}, radius, radius, kQuarter,
                        2 * kQuarter);
            builder.Arc(Point{left + radius, top + radius}, radius, radius, 2 * kQuarter,
                        3 * kQuarter);
        }
        builder.Close();
        builder.EndFigure();
    }

    // The maps hold only what has been parsed so far, so a name defined further down is reported
    // as unknown.
    uint8 Lookup(const std::map<std::string, uint8>& names, const Token& token, const char* kind)
    {
        auto found = names.find(token.text);
        if (found == names.end())
            Fail(token, std::string("no ") + kind + " named '" + token.text + "'");
        return found->second;
    }

    // Accepts whole numbers from 0 to 254, which keeps the callers' casts to uint8 exact.
    int32 Size(const char* what)
    {
        const Token& token = Peek();
        double value = Number(what);
        if (value < 0 || value >= icons::kUnboundedSize || value != std::floor(value))
            Fail(token, std::string(what) + " takes a whole number of pixels below 255");
        return static_cast<int32>(value);
    }

    // Expects fill or stroke, a style name, one or more path names and then options in any order.
    // When an option is repeated the last one wins, except that transforms add up.
    void _ParseShape()
    {
        const Token& kind = Next();
        Shape shape;
        if (kind.text == "stroke")
            shape.kind = ShapeKind::kStroke;
        else if (kind.text != "fill")
            Fail(kind, "expected fill or stroke, found '" + kind.text + "'");
        shape.style = Lookup(fStyleNames, Next(), "style");
        // Path names have no closing mark; the list ends at the first keyword or at a token that
        // is not a word.
        while (Peek().kind == TokenKind::kWord && kStatements.count(Peek().text) == 0 &&
               kShapeOptions.count(Peek().text) == 0) {
            shape.paths.push_back(Lookup(fPathNames, Next(), "path"));
        }
        if (shape.paths.empty() || shape.paths.size() > icons::kMaxShapePaths)
            Fail(kind, "a shape takes 1 to 64 paths");
        bool hasMaxSize = false;
        while (Peek().kind == TokenKind::kWord && kShapeOptions.count(Peek().text) != 0) {
            const Token& option = Next();
            const std::string& name = option.text;
            if (shape.kind == ShapeKind::kFill &&
                (name == "width" || name == "join" || name == "cap"))
                Fail(option, "'" + name + "' is for strokes");
            if (name == "width") {
                shape.strokeWidth = Coordinate("width");
                if (shape.strokeWidth <= 0)
                    Fail(option, "a stroke width must be above 0");
            } else if (name == "join") {
                const Token& value = Next();
                if (value.text == "miter")
                    shape.join = LineJoin::kMiter;
                else if (value.text == "round")
                    shape.join = LineJoin::kRound;
                else if (value.text == "bevel")
                    shape.join = LineJoin::kBevel;
                else
                    Fail(value, "a join is miter, round or bevel");
            } else if (name == "cap") {
                const Token& value = Next();
                if (value.text == "butt")
                    shape.cap = LineCap::kButt;
                else if (value.text == "round")
                    shape.cap = LineCap::kRound;
                else if (value.text == "square")
                    shape.cap = LineCap::kSquare;
                else
                    Fail(value, "a cap is butt, round or square");
            } else if (name == "evenodd") {
                shape.fillRule = FillRule::kEvenOdd;
            } else if (name == "minsize") {
                shape.minSize = static_cast<uint8>(Size("minsize"));
            } else if (name == "maxsize") {
                shape.maxSize = static_cast<uint8>(Size("maxsize"));
                hasMaxSize = true;
            } else {
                // Whatever option is left is taken for a transform. A new option needs its own
                // branch above, or _ParseTransform would read it as a matrix. Transforms apply in
                // the order written: "translate 10 0 scale 2" moves first and then scales the
                // moved shape.
                shape.hasTransform = true;
                shape.transform = Then(shape.transform, _ParseTransform(name));
            }
        }
        // Checked after the loop because the two sizes may come in either order, and only when the
        // source gave a maxsize.
        if (hasMaxSize && shape.minSize > shape.maxSize)
            Fail(kind, "minsize is above maxsize");
        fIcon.shapes.push_back(std::move(shape));
        if (fIcon.shapes.size() > icons::kMaxShapes)
            Fail(kind, "too many shapes");
    }

    // Sets only the fields an option names, so translate and scale depend on a new Transform being
    // the identity.
    Transform _ParseTransform(const std::string& name)
    {
        Transform transform;
        if (name == "translate") {
            transform.x0 = Number("x offset");
            transform.y0 = Number("y offset");
        } else if (name == "scale") {
            transform.xx = Number("scale");
            // A single number scales both axes alike.
            transform.yy = PeekNumber() ? Number("scale") : transform.xx;
        } else if (name == "rotate") {
            double angle = Number("angle") * std::numbers::pi / 180;
            double cx = 0, cy = 0;
            if (PeekNumber()) {
                cx = Number("x");
                cy = Number("y");
            }
            double c = std::cos(angle), s = std::sin(angle);
            // Rotation about cx, cy, with the offsets chosen so that the center stays in place.
            // For 90 degrees about 10, 10 the offsets are 20 and 0, and the point 20, 10 moves to
            // 10, 20: clockwise on the screen, where y grows downward.
            transform = {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
        } else {
            // The six numbers go column by column, as in SVG's matrix: xx and yx come before xy
            // and yy, and the offsets are last.
            transform.xx = Number("xx");
            transform.yx = Number("yx");
            transform.xy = Number("xy");
            transform.yy = Number("yy");
            transform.x0 = Number("x0");
            transform.y0 = Number("y0");
        }
        return transform;
    }

    std::vector<Token> fTokens;
    size_t fPosition = 0;
    Icon fIcon;
    // Name to index in fIcon.styles; fPathNames does the same for fIcon.paths. Styles and paths
    // are separate, so one of each may share a name.
    std::map<std::string, uint8> fStyleNames;
    std::map<std::string, uint8> fPathNames;
};

} // namespace

// On failure icon keeps its old content, since it is assigned only after the whole text has been
// parsed, and error gets a line such as "app.icon:3: the icon has no shapes". On success error is
// left as it was. Only SourceError is caught; other exceptions reach the caller.
status_t IconSource::Parse(const std::string& text, const std::string& fileName, Icon& icon,
                           std::string& error)
{
    try {
        icon = Parser(Tokenize(text)).Parse();
        return B_OK;
    } catch (const SourceError& failure) {
        error = fileName + ":" + std::to_string(failure.line) + ": " + failure.message;
        return B_BAD_DATA;
    }
}

} // namespace velmoor::iconc
