// A program that drags a color as a palette's swatch does, for Shapeshow's drop tests: one
// window titled "Color Source" filled with the color; a press in it starts the drag of the
// dragged-color message ("text/plain" #RRGGBB and "RGBColor").
//
//   color_drag_source R G B LEFT TOP
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <TypeConstants.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <cstdlib>

namespace {

class SourceView : public BView
{
public:
    SourceView(BRect frame, rgb_color color)
        : BView(frame, "source", B_FOLLOW_ALL, B_WILL_DRAW), fColor(color)
    {
        SetViewColor(color);
    }

    void MouseDown(BPoint where) override
    {
        char text[8];
        snprintf(text, sizeof(text), "#%.2X%.2X%.2X", fColor.red, fColor.green, fColor.blue);
        BMessage drag(B_PASTE);
        drag.AddData("text/plain", B_MIME_DATA, text, 7);
        drag.AddData("RGBColor", B_RGB_COLOR_TYPE, &fColor, sizeof(fColor));
        DragMessage(&drag, BRect(where.x - 8, where.y - 8, where.x + 8, where.y + 8));
    }

private:
    rgb_color fColor;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    rgb_color color = make_color(atoi(argv[1]), atoi(argv[2]), atoi(argv[3]), 255);
    float left = atof(argv[4]);
    float top = atof(argv[5]);
    BApplication application("application/x-vnd.Velmoor-ColorDragSource");
    BWindow* window = new BWindow(BRect(left, top, left + 79, top + 79), "Color Source",
                                  B_TITLED_WINDOW, B_NOT_RESIZABLE | B_QUIT_ON_WINDOW_CLOSE);
    window->AddChild(new SourceView(window->Bounds(), color));
    window->Show();
    application.Run();
    return 0;
}
