#include "PickerApplication.h"

#include "ColorPickerPanel.h"
#include "ColorPickerProtocol.h"

#include <LayoutBuilder.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

namespace {

// Not resizable, not zoomable, the program quits with it, size limits from the layout.
constexpr uint32 kStandaloneFlags =
    B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_QUIT_ON_WINDOW_CLOSE | B_AUTO_UPDATE_SIZE_LIMITS;

} // namespace

PickerApplication::PickerApplication(const char* signature, const char* title,
                                     color_control_layout layout)
    : BApplication(signature), fPanel(nullptr), fColor(make_color(255, 0, 0, 255)), fTitle(title),
      fLayout(layout), fConnectionAsked(false), fReady(false)
{
}

PickerApplication::~PickerApplication() = default;

void PickerApplication::MessageReceived(BMessage* message)
{
    if (message->what == kInitiateConnection && !fConnectionAsked && !fReady) {
        fConnectionAsked = true;
        // The panel first: the picker view may have to wait for the system font.
        fPanel = new (std::nothrow) ColorPickerPanel(message, fLayout, B_FLOATING_WINDOW_LOOK,
                                                     B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
        if (fPanel != nullptr)
            fPanel->AddPicker(NewPickerView(fColor));
    }
    BApplication::MessageReceived(message);
}

void PickerApplication::ReadyToRun()
{
    fReady = true;
    if (fPanel != nullptr) {
        fPanel->Show();
        return;
    }
    _ShowStandaloneWindow();
}

void PickerApplication::_ShowStandaloneWindow()
{
    BWindow* window =
        new (std::nothrow) BWindow(BRect(100, 100, 100, 100), fTitle.c_str(), B_TITLED_WINDOW,
                                   kStandaloneFlags, B_CURRENT_WORKSPACE);
    if (window == nullptr) {
        // Nothing to show: the program has no reason to stay.
        PostMessage(B_QUIT_REQUESTED);
        return;
    }
    BLayoutBuilder::Group<>(window, B_VERTICAL, 0.0f).Add(NewPickerView(fColor));
    window->Show();
}
