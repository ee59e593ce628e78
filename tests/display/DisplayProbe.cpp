// A small program for the display tests: one window with one view, whose hooks print what
// they see on standard output, one line each, and which takes commands on standard input.
//
//   display_probe [--title T] [--frame l,t,r,b] [--look N --feel N] [--flags HEX]
//                 [--color r,g,b] [--mask] [--cursor | --standard-cursor ID] [--focus]
//                 [--picture] [--reference FILE] [--place l,t,r,b]
//
// --place moves and then resizes the window to that frame before it is first shown, as a
// panel placed at a point and sized by its layout is.
// --picture draws an 8-bit picture of kPictureWidth x kPictureHeight pixels, each another
// system color, at kPictureLeft, kPictureTop, and kText in black with its baseline at
// kTextLeft, kTextBaseline. --reference FILE then writes what that text looks like drawn
// directly at twice the size and place into a white bitmap of twice the view's size: width and
// height (4 bytes each, little-endian) and 0xAARRGGBB pixels.
//
// Lines out: "drawn N", "frame l t r b", "down x y buttons B clicks C", "up x y",
// "moved x y transit T", "key <hex bytes>", "activated 0|1", "quit requested",
// "clickspeed N", "pixel x y r g b", "captured w h", "hidden 0|1".
// Commands in: hide, show, activate, move x y, invalidate, frame, clickspeed,
// capture [cursor] x y [x y ...] (screen points), quit.
#include <AppDefs.h>
#include <Application.h>
#include <Bitmap.h>
#include <Cursor.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr uint32 kMsgCommand = 'CMND';

constexpr int32 kPictureLeft = 20;
constexpr int32 kPictureTop = 20;
constexpr int32 kPictureWidth = 6;
constexpr int32 kPictureHeight = 4;
constexpr float kTextLeft = 20.5f;
constexpr float kTextBaseline = 60;
constexpr char kText[] = "Sharp edges";

// The one-bit cursor of the tests: an outlined 8 x 8 square, hot spot at row 3, column 5.
const uint8 kSquareCursor[68] = {
    16, 1, 3, 5,
    // image: a black ring
    0xff, 0x00, 0x81, 0x00, 0x81, 0x00, 0x81, 0x00, 0x81, 0x00, 0x81, 0x00, 0x81, 0x00, 0xff, 0x00,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // mask: the whole square
    0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Point(BPoint p)
{
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
}

struct Options
{
    std::string title = "Probe";
    BRect frame = BRect(100, 100, 299, 199);
    int32 look = B_TITLED_WINDOW_LOOK;
    int32 feel = B_NORMAL_WINDOW_FEEL;
    uint32 flags = 0;
    rgb_color color = {40, 120, 200, 255};
    bool mask = false;
    bool cursor = false;
    int32 standardCursor = 0; // a BCursorID, 0 for none
    bool focus = false;
    bool picture = false;
    std::string reference;
    BRect place; // invalid: none
};

// Every pixel another index, none of them transparent.
BBitmap* MakePicture()
{
    auto* picture = new BBitmap(BRect(0, 0, kPictureWidth - 1, kPictureHeight - 1), B_CMAP8);
    auto* bits = static_cast<uint8*>(picture->Bits());
    for (int32 y = 0; y < kPictureHeight; y++) {
        for (int32 x = 0; x < kPictureWidth; x++)
            bits[y * picture->BytesPerRow() + x] = uint8(35 + 9 * (y * kPictureWidth + x));
    }
    return picture;
}

void DrawText(BView* view, float scale)
{
    BFont font(be_plain_font);
    font.SetSize(font.Size() * scale);
    view->SetFont(&font);
    view->SetHighColor(0, 0, 0);
    view->SetLowColor(255, 255, 255);
    view->DrawString(kText, BPoint(kTextLeft * scale, kTextBaseline * scale));
}

bool WriteReference(const std::string& path, BRect viewBounds)
{
    int32 width = 2 * (viewBounds.IntegerWidth() + 1);
    int32 height = 2 * (viewBounds.IntegerHeight() + 1);
    BBitmap bitmap(BRect(0, 0, width - 1, height - 1), B_RGB32, true);
    BView* view = new BView(bitmap.Bounds(), "reference", B_FOLLOW_NONE, B_WILL_DRAW);
    bitmap.Lock();
    bitmap.AddChild(view);
    view->SetHighColor(255, 255, 255);
    view->FillRect(view->Bounds());
    DrawText(view, 2);
    view->Sync();
    bitmap.Unlock();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    uint32 size[2] = {uint32(width), uint32(height)};
    bool ok = std::fwrite(size, sizeof(size), 1, file) == 1;
    for (int32 y = 0; y < height && ok; y++) {
        const auto* row = reinterpret_cast<const uint32*>(static_cast<const uint8*>(bitmap.Bits()) +
                                                          y * bitmap.BytesPerRow());
        for (int32 x = 0; x < width && ok; x++) {
            uint32 pixel = row[x] | 0xff000000u;
            ok = std::fwrite(&pixel, 4, 1, file) == 1;
        }
    }
    return std::fclose(file) == 0 && ok;
}

class ProbeView : public BView
{
public:
    explicit ProbeView(const Options& options)
        : BView(BRect(0, 0, options.frame.Width(), options.frame.Height()), "probe",
                B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE),
          fOptions(options)
    {
        SetViewColor(options.picture ? make_color(255, 255, 255) : options.color);
        if (options.picture)
            fPicture = MakePicture();
    }

    ~ProbeView() override { delete fPicture; }

    void AttachedToWindow() override
    {
        if (fOptions.cursor) {
            BCursor cursor(kSquareCursor);
            SetViewCursor(&cursor);
        } else if (fOptions.standardCursor != 0) {
            BCursor cursor(static_cast<BCursorID>(fOptions.standardCursor));
            SetViewCursor(&cursor);
        }
        if (fOptions.focus)
            MakeFocus(true);
        if (!fOptions.reference.empty())
            Say(WriteReference(fOptions.reference, Bounds()) ? "reference written"
                                                             : "reference failed");
    }

    void Draw(BRect) override
    {
        // A black mark in the top left corner, 10 x 10 pixels.
        SetHighColor(0, 0, 0);
        FillRect(BRect(0, 0, 9, 9));
        if (fPicture != nullptr) {
            DrawBitmap(fPicture, BPoint(kPictureLeft, kPictureTop));
            DrawText(this, 1);
        }
        Say("drawn " + std::to_string(++fDraws));
    }

    void MouseDown(BPoint where) override
    {
        BMessage* message = Window()->CurrentMessage();
        Say("down " + Point(where) + " buttons " +
            std::to_string(message->GetInt32("buttons", -1)) + " clicks " +
            std::to_string(message->GetInt32("clicks", -1)));
        if (fOptions.mask)
            SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_NO_POINTER_HISTORY);
    }

    void MouseUp(BPoint where) override { Say("up " + Point(where)); }

    void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
    {
        Say("moved " + Point(where) + " transit " + std::to_string(transit));
    }

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        std::string hex;
        char buffer[4];
        for (int32 i = 0; i < numBytes; i++) {
            std::snprintf(buffer, sizeof(buffer), "%02x", static_cast<unsigned char>(bytes[i]));
            hex += buffer;
        }
        Say("key " + hex);
    }

private:
    Options fOptions;
    int32 fDraws = 0;
    BBitmap* fPicture = nullptr;
};

class ProbeWindow : public BWindow
{
public:
    explicit ProbeWindow(const Options& options)
        : BWindow(options.frame, options.title.c_str(), window_look(options.look),
                  window_feel(options.feel), options.flags | B_QUIT_ON_WINDOW_CLOSE)
    {
        fView = new ProbeView(options);
        AddChild(fView);
    }

    bool QuitRequested() override
    {
        Say("quit requested");
        return true;
    }

    void WindowActivated(bool active) override
    {
        Say(std::string("activated ") + (active ? "1" : "0"));
    }

    void FrameMoved(BPoint) override { _SayFrame(); }
    void FrameResized(float, float) override { _SayFrame(); }

    void MessageReceived(BMessage* message) override
    {
        if (message->what != kMsgCommand) {
            BWindow::MessageReceived(message);
            return;
        }
        std::istringstream command(message->GetString("line", ""));
        std::string verb;
        command >> verb;
        if (verb == "hide") {
            Hide();
            Say(std::string("hidden ") + (IsHidden() ? "1" : "0"));
        } else if (verb == "show") {
            Show();
            Say(std::string("hidden ") + (IsHidden() ? "1" : "0"));
        } else if (verb == "activate") {
            Activate(true);
        } else if (verb == "move") {
            float x = 0, y = 0;
            command >> x >> y;
            MoveTo(x, y);
        } else if (verb == "invalidate") {
            // Three requests before the window gets back to its queue.
            fView->Invalidate(BRect(0, 0, 9, 9));
            fView->Invalidate(BRect(20, 20, 29, 29));
            fView->Invalidate();
        } else if (verb == "frame") {
            _SayFrame();
        } else if (verb == "clickspeed") {
            bigtime_t speed = 0;
            get_click_speed(&speed);
            Say("clickspeed " + std::to_string(speed));
        } else if (verb == "capture") {
            _Capture(command);
        } else if (verb == "quit") {
            PostMessage(B_QUIT_REQUESTED);
        }
    }

private:
    void _SayFrame()
    {
        BRect f = Frame();
        Say("frame " + std::to_string(int(f.left)) + " " + std::to_string(int(f.top)) + " " +
            std::to_string(int(f.right)) + " " + std::to_string(int(f.bottom)));
    }

    void _Capture(std::istringstream& command)
    {
        std::string first;
        command >> first;
        bool withCursor = first == "cursor";
        BScreen screen(this);
        BBitmap* bitmap = nullptr;
        if (screen.GetBitmap(&bitmap, withCursor) != B_OK) {
            Say("captured failed");
            return;
        }
        BRect bounds = bitmap->Bounds();
        Say("captured " + std::to_string(bounds.IntegerWidth() + 1) + " " +
            std::to_string(bounds.IntegerHeight() + 1));
        std::string rest = withCursor ? "" : first + " ";
        std::string remaining;
        std::getline(command, remaining);
        std::istringstream points(rest + remaining);
        int x = 0, y = 0;
        while (points >> x >> y) {
            const uint8* p =
                static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + 4 * x;
            Say("pixel " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]));
        }
        delete bitmap;
    }

    ProbeView* fView;
};

class ProbeApp : public BApplication
{
public:
    explicit ProbeApp(const Options& options)
        : BApplication("application/x-vnd.Velmoor-DisplayProbe"), fOptions(options)
    {
    }

    void ReadyToRun() override
    {
        fWindow = new ProbeWindow(fOptions);
        if (fOptions.place.IsValid()) {
            fWindow->MoveTo(fOptions.place.LeftTop());
            fWindow->ResizeTo(fOptions.place.Width(), fOptions.place.Height());
        }
        fWindow->Show();
        BMessenger target(fWindow);
        std::thread([target] {
            std::string line;
            while (std::getline(std::cin, line)) {
                BMessage command(kMsgCommand);
                command.AddString("line", line);
                target.SendMessage(&command);
            }
        }).detach();
    }

private:
    Options fOptions;
    ProbeWindow* fWindow = nullptr;
};

bool ParseRect(const char* text, BRect* rect)
{
    return std::sscanf(text, "%f,%f,%f,%f", &rect->left, &rect->top, &rect->right, &rect->bottom) ==
           4;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--title") {
            options.title = value;
            i++;
        } else if (arg == "--frame") {
            ParseRect(value, &options.frame);
            i++;
        } else if (arg == "--place") {
            ParseRect(value, &options.place);
            i++;
        } else if (arg == "--look") {
            options.look = std::atoi(value);
            i++;
        } else if (arg == "--feel") {
            options.feel = std::atoi(value);
            i++;
        } else if (arg == "--flags") {
            options.flags = static_cast<uint32>(std::strtoul(value, nullptr, 16));
            i++;
        } else if (arg == "--color") {
            int r = 0, g = 0, b = 0;
            std::sscanf(value, "%d,%d,%d", &r, &g, &b);
            options.color = make_color(uint8(r), uint8(g), uint8(b));
            i++;
        } else if (arg == "--mask") {
            options.mask = true;
        } else if (arg == "--cursor") {
            options.cursor = true;
        } else if (arg == "--standard-cursor") {
            options.standardCursor = std::atoi(value);
            i++;
        } else if (arg == "--focus") {
            options.focus = true;
        } else if (arg == "--picture") {
            options.picture = true;
        } else if (arg == "--reference") {
            options.reference = value;
            i++;
        } else if (arg == "--click-speed-first") {
            // What a fresh process's very first call answers.
            bigtime_t speed = 0;
            get_click_speed(&speed);
            Say("firstclickspeed " + std::to_string(speed));
        }
    }
    ProbeApp app(options);
    app.Run();
    Say("ended");
    return 0;
}
