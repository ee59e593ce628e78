// Drag and drop between the real Tintbar panel and small GTK 3 and Qt 5 programs
// (tests/peers): a GtkColorButton and a Qt color swatch, a GtkEntry and a QLineEdit, as sources
// and as targets, so that the toolkits' own XDND code is what our windows answer. Under openbox
// and under no window manager.
#include "PickerSession.h"

#include "DisplayHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace picker_test;
using velmoor::test::CursorImage;
using velmoor::test::Pause;
using velmoor::test::Rgb;
using velmoor::test::TestProgram;
using velmoor::test::WindowGeometry;

namespace {

enum class Toolkit
{
    kGtk,
    kQt
};

struct Param
{
    Toolkit toolkit;
    bool windowManager;
};

void PrintTo(const Param& param, std::ostream* out)
{
    *out << (param.toolkit == Toolkit::kGtk ? "GTK" : "Qt")
         << (param.windowManager ? " under openbox" : " without a window manager");
}

struct Point
{
    int32 x = 0;
    int32 y = 0;
};

// A peer program on the screen: the middles of its color swatch (GtkColorButton or the Qt
// swatch) and its text field, and a point on the field's text, which starts at its left.
struct Peer
{
    std::unique_ptr<TestProgram> program;
    Point swatch;
    Point field;
    Point text;
    xcb_window_t window = 0;
};

// The color of the panels here.
const rgb_color kPanelColor = make_color(10, 20, 30, 200);

class ToolkitDndTest : public PickerDisplayTest, public ::testing::WithParamInterface<Param>
{
public:
    // Starts the peer right of the panel and waits until it shows; false when it did not.
    bool StartPeer(const std::string& color, const std::string& text, Peer* peer,
                   const std::string& primary = "")
    {
        bool gtk = GetParam().toolkit == Toolkit::kGtk;
        std::string title = gtk ? "GTK Peer" : "Qt Peer";
        std::vector<std::string> argv = {
            gtk ? GTK_PEER_PATH : QT_PEER_PATH, title, "850", "100", "--color", color};
        if (!text.empty()) {
            argv.push_back("--text");
            argv.push_back(text);
        }
        if (!primary.empty()) {
            argv.push_back("--primary");
            argv.push_back(primary);
        }
        peer->program = std::make_unique<TestProgram>(
            *fServer, argv, std::map<std::string, std::string>{{"NO_AT_BRIDGE", "1"}});
        std::string swatchLine, fieldLine;
        if (!peer->program->WaitForLine(gtk ? "button " : "swatch ", &swatchLine) ||
            !peer->program->WaitForLine(gtk ? "entry " : "edit ", &fieldLine) ||
            !peer->program->WaitForLine("ready"))
            return false;
        xcb_window_t window = fServer->WaitForWindow(title);
        if (window == 0 ||
            !fServer->WaitForGeometry(window, [](const WindowGeometry& g) { return g.viewable; }))
            return false;
        peer->window = window;
        WindowGeometry g = fServer->Geometry(window);
        auto center = [&](const std::string& line, Point* point) {
            std::istringstream in(line.substr(line.find(' ') + 1));
            int32 x, y, w, h;
            in >> x >> y >> w >> h;
            *point = Point{g.x + x + w / 2, g.y + y + h / 2};
            return !in.fail();
        };
        if (!center(swatchLine, &peer->swatch) || !center(fieldLine, &peer->field))
            return false;
        int32 fieldLeft = 0;
        std::istringstream(fieldLine.substr(fieldLine.find(' ') + 1)) >> fieldLeft;
        peer->text = Point{g.x + fieldLeft + 20, peer->field.y};
        return true;
    }

    // A drag that a toolkit program starts: the button is let go only once the source shows,
    // by its drag cursor, that our window has accepted, as a user would wait for it. Over the
    // bare desktop it shows its cursor for a refused drop, which the wait compares with.
    void ToolkitDrag(Point from, Point to)
    {
        const Point bare = {1200, 760};
        EXPECT_TRUE(fServer->WaitForPointerFree()) << "an earlier drag still holds the pointer";
        fServer->MoveTo(from.x, from.y);
        Pause(20000);
        fServer->Press(1);
        MoveInSteps(from, bare);
        CursorImage refused;
        EXPECT_TRUE(velmoor::test::WaitFor([&] {
            CursorImage now = fServer->Cursor();
            bool settled = now.pixels == refused.pixels && !now.pixels.empty();
            refused = now;
            return settled;
        })) << "no drag cursor over the desktop";
        MoveInSteps(bare, to);
        EXPECT_TRUE(velmoor::test::WaitFor([&] {
            // A move now and then, for a source that waits for one before it asks again.
            fServer->MoveTo(to.x + 1, to.y);
            fServer->MoveTo(to.x, to.y);
            return fServer->Cursor().pixels != refused.pixels;
        })) << "the source never showed an accepted drop";
        fServer->Release(1);
        fServer->Sync();
    }

    void MoveInSteps(Point from, Point to, int steps = 8)
    {
        for (int i = 1; i <= steps; i++) {
            fServer->MoveTo(from.x + (to.x - from.x) * i / steps,
                            from.y + (to.y - from.y) * i / steps);
            Pause(20000);
        }
    }

    xcb_window_t PrimaryOwner()
    {
        xcb_connection_t* c = fServer->Connection();
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
        xcb_window_t owner = reply != nullptr ? reply->owner : 0;
        free(reply);
        return owner;
    }

    bool SwatchShows(const BPoint& where, Rgb color)
    {
        return fServer->WaitForPixel(static_cast<int32>(where.x), static_cast<int32>(where.y),
                                     [&](Rgb pixel) { return pixel == color; });
    }
};

TEST_P(ToolkitDndTest, ColorsAndTextDraggedFromTheToolkitSetTheWellAndASwatch)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().windowManager));
    Panel panel = Open("well", "point=300,200 color=10,20,30,200");
    ASSERT_TRUE(PreviewShows(panel, kPanelColor));
    BPoint swatch;
    ASSERT_TRUE(FindFirstSwatch(panel, &swatch));
    Peer peer;
    ASSERT_TRUE(StartPeer("51,102,204", "#00ff80", &peer));
    BPoint preview = Center(fLayout.preview);
    Point well = {panel.X(preview.x), panel.Y(preview.y)};

    // The toolkit's color swatch onto the panel's well, then onto a swatch of the palette.
    ToolkitDrag(peer.swatch, well);
    EXPECT_TRUE(PreviewShows(panel, make_color(51, 102, 204))) << "the well took no color";
    ToolkitDrag(peer.swatch, Point{static_cast<int32>(swatch.x), static_cast<int32>(swatch.y)});
    EXPECT_TRUE(SwatchShows(swatch, Rgb{51, 102, 204})) << "the swatch took no color";

    // The text "#00ff80" out of the toolkit's field onto the well.
    ToolkitDrag(peer.text, well);
    EXPECT_TRUE(PreviewShows(panel, make_color(0, 255, 128))) << "the well took no text";
    EXPECT_TRUE(fServer->WaitForPointerFree());
}

TEST_P(ToolkitDndTest, OurWellAndSwatchDragIntoTheToolkitsSwatchAndField)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().windowManager));
    Panel panel = Open("well", "point=300,200 color=10,20,30,200");
    ASSERT_TRUE(PreviewShows(panel, kPanelColor));
    BPoint swatch;
    ASSERT_TRUE(FindFirstSwatch(panel, &swatch));
    Peer peer;
    ASSERT_TRUE(StartPeer("255,255,255", "", &peer));
    BPoint preview = Center(fLayout.preview);
    int32 wellX = panel.X(preview.x), wellY = panel.Y(preview.y);

    // The well's color onto the toolkit's color swatch.
    fServer->Drag(wellX, wellY, peer.swatch.x, peer.swatch.y);
    EXPECT_TRUE(peer.program->WaitForLine("color 10 20 30")) << "the toolkit took no color";
    ASSERT_TRUE(fServer->WaitForPointerFree());

    // A swatch given the well's color, then dragged into the toolkit's empty field.
    fServer->Drag(wellX, wellY, static_cast<int32>(swatch.x), static_cast<int32>(swatch.y));
    ASSERT_TRUE(SwatchShows(swatch, Rgb{10, 20, 30}));
    // That drag is over only once it lets go of the pointer.
    ASSERT_TRUE(fServer->WaitForPointerFree());
    fServer->Drag(static_cast<int32>(swatch.x), static_cast<int32>(swatch.y), peer.field.x,
                  peer.field.y);
    std::string line;
    EXPECT_TRUE(peer.program->WaitForLine("text ", &line)) << "the field took no text";
    EXPECT_EQ(line, "text #0A141E");
    EXPECT_TRUE(fServer->WaitForPointerFree());
}

// Selected text is the primary selection, which the middle button pastes: from the toolkit's
// field into the panel's red field, and from that field into the toolkit's.
TEST_P(ToolkitDndTest, TheMiddleButtonPastesTextSelectedInTheOtherProgram)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().windowManager));
    Panel panel = Open("well", "point=300,200 color=10,20,30,200");
    ASSERT_TRUE(PreviewShows(panel, kPanelColor));
    Peer peer;
    ASSERT_TRUE(StartPeer("255,255,255", "5", &peer, "5"));
    // The toolkit offers "5" as its primary selection (--primary).
    ASSERT_TRUE(velmoor::test::WaitFor([&] { return PrimaryOwner() != 0; }))
        << "the toolkit never took the primary selection";

    // Pasted after the red field's "10": red 105.
    BRect field = fLayout.redField;
    fServer->Click(panel.X(field.right - 2), panel.Y(Center(field).y), 2);
    EXPECT_TRUE(PreviewShows(panel, make_color(105, 20, 30)))
        << "the toolkit's selection was not pasted";

    // The red field's text selected with a drag over it, and pasted into the toolkit's field
    // once the selection is ours, as a user would see it highlighted first.
    xcb_window_t toolkitOwner = PrimaryOwner();
    fServer->Drag(panel.X(field.left + 3), panel.Y(Center(field).y), panel.X(field.right - 2),
                  panel.Y(Center(field).y));
    EXPECT_TRUE(velmoor::test::WaitFor([&] { return PrimaryOwner() != toolkitOwner; }))
        << "the panel never took the primary selection from " << toolkitOwner;
    fServer->Click(peer.field.x + 60, peer.field.y, 2);
    std::string said;
    bool pasted = peer.program->WaitForLine("text 5105");
    for (const std::string& line : peer.program->Lines())
        said += " [" + line + "]";
    EXPECT_TRUE(pasted) << "the toolkit said" << said;
}

// A selection made with the keyboard (Shift and an arrow, Control+A) is the primary selection
// too.
TEST_P(ToolkitDndTest, TextSelectedWithTheKeyboardIsPastedByTheMiddleButton)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().windowManager));
    Panel panel = Open("well", "point=300,200 color=10,20,30,200");
    ASSERT_TRUE(PreviewShows(panel, kPanelColor));
    Peer peer;
    ASSERT_TRUE(StartPeer("255,255,255", "5", &peer, "5"));
    ASSERT_TRUE(velmoor::test::WaitFor([&] { return PrimaryOwner() != 0; }))
        << "the toolkit never took the primary selection";
    xcb_window_t toolkitOwner = PrimaryOwner();

    // The caret at the end of the red field's "10", then Shift+Home selects it.
    BRect field = fLayout.redField;
    fServer->Click(panel.X(field.right - 2), panel.Y(Center(field).y));
    ASSERT_TRUE(velmoor::test::WaitFor([&] { return fServer->InputFocus() == panel.window; }))
        << "the panel never took the keyboard focus";
    // A window manager that focuses on a click gives the focus while it still holds the
    // press; keys typed then reach the panel before the click that puts the caret in the field.
    ASSERT_TRUE(fServer->WaitForPointerFree()) << "the click never reached the panel";
    fServer->KeyDown("Shift_L");
    fServer->TypeKey("Home");
    fServer->KeyUp("Shift_L");
    EXPECT_TRUE(velmoor::test::WaitFor([&] { return PrimaryOwner() != toolkitOwner; }))
        << "a selection made with the keyboard did not become the primary selection";
    fServer->Click(peer.field.x + 60, peer.field.y, 2);
    EXPECT_TRUE(peer.program->WaitForLine("text 510")) << "the toolkit did not paste \"10\"";
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ToolkitDndTest,
                         ::testing::Values(Param{Toolkit::kGtk, true}, Param{Toolkit::kGtk, false},
                                           Param{Toolkit::kQt, true}, Param{Toolkit::kQt, false}),
                         [](const ::testing::TestParamInfo<Param>& param) {
                             return std::string(param.param.toolkit == Toolkit::kGtk ? "Gtk"
                                                                                     : "Qt") +
                                    (param.param.windowManager ? "Openbox" : "Bare");
                         });

} // namespace
