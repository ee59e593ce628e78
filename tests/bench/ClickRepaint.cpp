// The baseline of shapeshow_bench: one window whose view changes color at every press and
// redraws, so a click's way to the screen within one program can be timed.
//
//     click_repaint LEFT TOP        window "Click Repaint", 120 x 80
#include <Application.h>
#include <View.h>
#include <Window.h>

#include <cstdlib>

namespace {

class ToggleView : public BView
{
public:
    explicit ToggleView(BRect frame) : BView(frame, "toggle", B_FOLLOW_ALL, B_WILL_DRAW) {}

    void Draw(BRect) override
    {
        SetHighColor(fShade, fShade, fShade);
        FillRect(Bounds());
    }

    void MouseDown(BPoint) override
    {
        fShade = fShade == 40 ? 200 : 40;
        Invalidate();
    }

private:
    uint8 fShade = 40;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    float left = atof(argv[1]);
    float top = atof(argv[2]);
    BApplication application("application/x-vnd.Velmoor-ClickRepaint");
    BWindow* window = new BWindow(BRect(left, top, left + 119, top + 79), "Click Repaint",
                                  B_TITLED_WINDOW, B_NOT_RESIZABLE | B_QUIT_ON_WINDOW_CLOSE);
    window->AddChild(new ToggleView(window->Bounds()));
    window->Show();
    application.Run();
    return 0;
}
