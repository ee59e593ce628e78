// A program for the drag and drop tests: windows of views that print what they see of drags
// and drops, and views that start drags the way a color swatch does.
//
//   dnd_probe --window TITLE X Y W H [--view NAME X Y W H [--in PARENT] [ROLE]]...
//             [--window ...]
//   ROLE: --swatch "#RRGGBB"  drags the dragged-color message with the 17 x 17 swatch image
//         --outline           drags the same message with the rectangle form of DragMessage
//         --consume           takes drops without passing them on
//   and after a drag role: --payload N  the message also holds N raw bytes under "payload"
//                          --mode copy|over  the swatch image's drawing mode (else alpha)
//
// Lines on standard output (views by name, windows by title):
//   ready
//   down VIEW X Y                      a press on a view that starts no drag
//   drag VIEW                          DragMessage was called
//   moved VIEW TRANSIT WHAT TEXT       MouseMoved with a dragged message
//   drop VIEW WHAT X Y OX OY FIELDS    MessageReceived of a dropped message; X Y the drop point
//   window-drop TITLE WHAT FIELDS      the same reaching the window
// FIELDS lists every field as name=value ('MIME' as text, 'RGBC' as r,g,b,a).
#include <AppDefs.h>
#include <Application.h>
#include <Bitmap.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Standard output that is not a terminal is buffered in blocks, so without the flush a test
// waiting for "ready" would see nothing in time.
void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Spells a four-character constant from its high byte down: 0x52474243 gives "RGBC". A byte
// outside printable ASCII becomes '?', so an odd code cannot break up the line.
std::string Code(uint32 what)
{
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((what >> shift) & 0xff);
        code += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return code;
}

// Walks the fields by index until GetInfo fails and shows only the first item of each. The type
// picks the text form; a type with no case of its own shows as its code and size.
std::string Fields(const BMessage* message)
{
    std::string text;
    char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    for (int32 i = 0; message->GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        const void* data = nullptr;
        ssize_t size = 0;
        message->FindData(name, type, 0, &data, &size);
        std::string value;
        if (type == B_MIME_TYPE || type == B_STRING_TYPE) {
            value.assign(static_cast<const char*>(data), static_cast<size_t>(size));
            // A string field counts its terminating zero in its size; it is cut here so that no
            // zero byte ends up in the printed line.
            if (!value.empty() && value.back() == '\0')
                value.pop_back();
        } else if (type == B_RGB_COLOR_TYPE && size >= 4) {
            const auto* c = static_cast<const uint8*>(data);
            value = std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) +
                    "," + std::to_string(c[3]);
        } else if (type == B_INT64_TYPE && size == 8) {
            int64 number = 0;
            std::memcpy(&number, data, 8);
            value = std::to_string(number);
        } else if (type == B_RAW_TYPE) {
            const auto* bytes = static_cast<const char*>(data);
            // A payload is shown by its length and whether it arrived intact: 5000 letters give
            // "<5000 Z>", one changed byte gives "<5000 mixed>". An empty field counts as all Z.
            bool sameLetter = std::all_of(bytes, bytes + size, [](char b) { return b == 'Z'; });
            value = "<" + std::to_string(size) + (sameLetter ? " Z>" : " mixed>");
        } else {
            value = "<" + Code(type) + ":" + std::to_string(size) + ">";
        }
        if (!text.empty())
            text += ' ';
        text += std::string(name) + "=" + value;
    }
    return text;
}

// Cuts the fraction off toward zero, so 14.7 prints as 14.
std::string Number(float value)
{
    return std::to_string(static_cast<int>(value));
}

// Parses "#RRGGBB".
rgb_color ParseColor(const char* text)
{
    // "#FF8000" reads as 0xFF8000, and the shifts by 16, 8 and 0 give 255, 128 and 0. Null, or
    // text without the '#', leaves 0, which is black.
    unsigned value = 0;
    if (text != nullptr && text[0] == '#')
        value = static_cast<unsigned>(std::strtoul(text + 1, nullptr, 16));
    return rgb_color{uint8(value >> 16), uint8(value >> 8), uint8(value), 255};
}

// The swatch's 17 x 17 image: bevel, drop shadow of alpha 100, transparent corners.
BBitmap* SwatchImage(rgb_color color)
{
    // Clamped before the cast: 200 comes to 280, which a uint8 cannot hold, and becomes 255. The
    // added 40 gives even black a lighter edge.
    auto light = [](uint8 x) { return static_cast<uint8>(std::min(255.0, x * 1.2 + 40)); };
    auto dark = [](uint8 x) { return static_cast<uint8>(x * 0.8); };
    rgb_color lightColor = {light(color.red), light(color.green), light(color.blue), 255};
    rgb_color darkColor = {dark(color.red), dark(color.green), dark(color.blue), 255};
    // The edges of a BRect are inclusive, so 0 to 16 makes 17 pixels. The last argument lets the
    // bitmap take a child view, which does the drawing below.
    BBitmap* bitmap = new BBitmap(BRect(0, 0, 16, 16), B_RGB32, true);
    if (bitmap->Lock()) {
        BView* view = new BView(bitmap->Bounds(), "", 0, B_WILL_DRAW);
        bitmap->AddChild(view);
        // Later shapes cover earlier ones, so their order matters. Clearing comes first, and of
        // the cleared pixels only the corners (16, 0) and (0, 16) are not painted over.
        view->SetHighColor(B_TRANSPARENT_COLOR);
        view->FillRect(bitmap->Bounds());
        view->SetHighColor(0, 0, 0, 100);
        // Only column 16 and row 16 of this shadow stay in sight, as the shapes that follow end at
        // 15.
        view->FillRect(BRect(1, 1, 16, 16));
        view->SetHighColor(lightColor);
        view->StrokeRect(BRect(0, 0, 15, 15));
        view->SetHighColor(darkColor);
        // Starts at 1 rather than 0, so the light line survives along the top and left while the
        // dark one takes the right and bottom. Its own top and left sides vanish under the fill.
        view->StrokeRect(BRect(1, 1, 15, 15));
        view->SetHighColor(color);
        view->FillRect(BRect(1, 1, 14, 14));
        // Waits until the queued drawing has reached the bitmap, before the view is taken out and
        // deleted.
        view->Sync();
        bitmap->RemoveChild(view);
        delete view;
        bitmap->Unlock();
    }
    // The caller owns the bitmap; _Drag() gives it on to DragMessage(), which frees it.
    return bitmap;
}

// A view has one role. Where several role options are given the last one wins, since each
// overwrites the one before.
enum class Role
{
    kPlain,
    kSwatch,
    kOutline,
    kConsume
};

// Reports the drags and drops that reach it and, as swatch or outline, starts its own. A press
// only arms the view; the first movement after it calls _Drag(), and a release in between disarms
// it.
class ProbeView : public BView
{
public:
    ProbeView(BRect frame, const char* name, Role role, rgb_color color, size_t payload,
              drawing_mode mode)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fRole(role), fColor(color),
          fPayload(payload), fMode(mode)
    {
        SetViewColor(role == Role::kSwatch || role == Role::kOutline
                         ? color
                         : rgb_color{255, 255, 255, 255});
    }

    void MouseDown(BPoint where) override
    {
        if (fRole == Role::kSwatch || fRole == Role::kOutline) {
            fPressed = true;
            // Keeps pointer events coming to this view until the button is up, even outside its
            // frame. Without it a quick move off a small view could start no drag, and a release
            // elsewhere would leave fPressed set.
            SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_SUSPEND_VIEW_FOCUS);
            return;
        }
        Say("down " + std::string(Name()) + " " + Number(where.x) + " " + Number(where.y));
    }

    void MouseUp(BPoint) override { fPressed = false; }

    void MouseMoved(BPoint, uint32 transit, const BMessage* dragMessage) override
    {
        if (fPressed) {
            // Cleared before the drag starts, so one press gives at most one drag however many
            // movements follow.
            fPressed = false;
            _Drag();
        }
        if (dragMessage == nullptr)
            return;
        const void* data = nullptr;
        ssize_t size = 0;
        std::string text;
        // Taken by size, since _Drag() stores the text without a terminating zero. Where the field
        // is missing the text stays empty and the line is still printed.
        if (dragMessage->FindData("text/plain", B_MIME_TYPE, 0, &data, &size) == B_OK)
            text.assign(static_cast<const char*>(data), static_cast<size_t>(size));
        Say("moved " + std::string(Name()) + " " + std::to_string(transit) + " " +
            Code(dragMessage->what) + " " + text);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->WasDropped()) {
            BPoint offset;
            BPoint point = message->DropPoint(&offset);
            Say("drop " + std::string(Name()) + " " + Code(message->what) + " " + Number(point.x) +
                " " + Number(point.y) + " " + Number(offset.x) + " " + Number(offset.y) + " " +
                Fields(message));
            if (fRole == Role::kConsume)
                return;
        }
        // The base class passes what it does not handle to the next handler, so one drop can be
        // reported again on its way up to "window-drop". The return for kConsume stops that.
        BView::MessageReceived(message);
    }

private:
    void _Drag()
    {
        BMessage message(B_PASTE);
        // Room for '#', six digits and the terminating zero; only the first 7 characters go into
        // the message.
        char text[8];
        std::snprintf(text, sizeof(text), "#%.2X%.2X%.2X", fColor.red, fColor.green, fColor.blue);
        message.AddData("text/plain", B_MIME_TYPE, text, 7);
        message.AddData("RGBColor", B_RGB_COLOR_TYPE, &fColor, sizeof(fColor));
        message.AddInt64("when", 1234567);
        message.AddString("label", "from the probe");
        if (fPayload > 0) {
            std::vector<char> payload(fPayload, 'Z');
            message.AddData("payload", B_RAW_TYPE, payload.data(),
                            static_cast<ssize_t>(payload.size()));
        }
        // Printed before the call, so this line comes ahead of any that the drag itself causes.
        Say("drag " + std::string(Name()));
        // The image form gives its bitmap away, so a new one is made for every drag and none is
        // kept in the view.
        if (fRole == Role::kOutline)
            DragMessage(&message, Bounds());
        else
            DragMessage(&message, SwatchImage(fColor), fMode, BPoint(14, 14));
    }

    Role fRole;
    rgb_color fColor;
    size_t fPayload;
    drawing_mode fMode;
    bool fPressed = false;
};

class ProbeWindow : public BWindow
{
public:
    ProbeWindow(BRect frame, const char* title)
        : BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_QUIT_ON_WINDOW_CLOSE)
    {
    }

    void MessageReceived(BMessage* message) override
    {
        // The chain ends here for a drop that no view consumed; it is reported and not passed to
        // the base class.
        if (message->WasDropped()) {
            Say("window-drop " + std::string(Title()) + " " + Code(message->what) + " " +
                Fields(message));
            return;
        }
        BWindow::MessageReceived(message);
    }
};

class ProbeApplication : public BApplication
{
public:
    ProbeApplication() : BApplication("application/x-vnd.Velmoor-DndProbe") {}

    // Called once the message loop runs, which main() starts after showing the windows.
    void ReadyToRun() override { Say("ready"); }
};

} // namespace

int main(int argc, char** argv)
{
    // A BApplication has to exist before the first window is made.
    ProbeApplication application;
    std::vector<ProbeWindow*> windows;
    std::vector<ProbeView*> views;
    auto number = [&](int i) { return i < argc ? std::strtof(argv[i], nullptr) : 0.0f; };
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        if (argument == "--window" && i + 5 < argc) {
            float x = number(i + 2), y = number(i + 3), w = number(i + 4), h = number(i + 5);
            // W and H count pixels while the edges are inclusive: "100 50 200 80" gives a frame of
            // 100, 50, 299, 129.
            windows.push_back(new ProbeWindow(BRect(x, y, x + w - 1, y + h - 1), argv[i + 1]));
            i += 5;
        } else if (argument == "--view" && i + 5 < argc && !windows.empty()) {
            float x = number(i + 2), y = number(i + 3), w = number(i + 4), h = number(i + 5);
            const char* name = argv[i + 1];
            i += 5;
            Role role = Role::kPlain;
            rgb_color color = {255, 255, 255, 255};
            const char* parent = nullptr;
            size_t payload = 0;
            drawing_mode mode = B_OP_ALPHA;
            // Options are read by looking one argument ahead. "--window" and "--view" also begin
            // with "--" but match no case, so the loop breaks with i still before them and the
            // outer loop takes them up.
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) == 0) {
                std::string option = argv[i + 1];
                if (option == "--swatch" && i + 2 < argc) {
                    role = Role::kSwatch;
                    color = ParseColor(argv[i + 2]);
                    i += 2;
                } else if (option == "--outline" && i + 2 < argc) {
                    role = Role::kOutline;
                    color = ParseColor(argv[i + 2]);
                    i += 2;
                } else if (option == "--consume") {
                    role = Role::kConsume;
                    i++;
                } else if (option == "--payload" && i + 2 < argc) {
                    payload = std::strtoul(argv[i + 2], nullptr, 10);
                    i += 2;
                } else if (option == "--mode" && i + 2 < argc) {
                    std::string modeName = argv[i + 2];
                    mode = modeName == "copy"   ? B_OP_COPY
                           : modeName == "over" ? B_OP_OVER
                                                : B_OP_ALPHA;
                    i += 2;
                } else if (option == "--in" && i + 2 < argc) {
                    parent = argv[i + 2];
                    i += 2;
                } else {
                    break;
                }
            }
            auto* view =
                new ProbeView(BRect(x, y, x + w - 1, y + h - 1), name, role, color, payload, mode);
            BView* holder = nullptr;
            // A parent must come earlier on the command line. Of two views with the same name the
            // later is taken, and an unknown name puts the view straight into the latest window.
            for (ProbeView* other : views) {
                if (parent != nullptr && std::strcmp(other->Name(), parent) == 0)
                    holder = other;
            }
            if (holder != nullptr)
                holder->AddChild(view);
            else
                windows.back()->AddChild(view);
            views.push_back(view);
        }
    }
    // Shown only now, so each window appears with its views already attached.
    for (ProbeWindow* window : windows)
        window->Show();
    application.Run();
    return 0;
}
