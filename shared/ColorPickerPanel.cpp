#include "ColorPickerPanel.h"

#include "BackgroundView.h"
#include "ColorContainersView.h"
#include "ColorPickerProtocol.h"
#include "EyeDropper.h"

#include <AppDefs.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <LayoutBuilder.h>
#include <Message.h>
#include <OS.h>
#include <Screen.h>
#include <TypeConstants.h>

#include <new>
#include <string>

namespace {

// Not resizable, not zoomable, size limits from the layout, closed by Escape.
constexpr uint32 kPanelFlags =
    B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_AUTO_UPDATE_SIZE_LIMITS | B_CLOSE_ON_ESCAPE;

void QuitApplication()
{
    if (be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
}

} // namespace

ColorPickerPanel::ColorPickerPanel(BView* picker, BMessage* message, color_control_layout layout,
                                   window_look look, window_feel feel, uint32 flags,
                                   uint32 workspaces)
    : ColorPickerPanel(message, layout, look, feel, flags, workspaces)
{
    AddPicker(picker);
}

ColorPickerPanel::ColorPickerPanel(BMessage* message, color_control_layout layout, window_look look,
                                   window_feel feel, uint32 flags, uint32 workspaces)
    : BWindow(BRect(100, 100, 100, 100), "Pick a color", look, feel, flags | kPanelFlags,
              workspaces),
      fLayout(nullptr), fInitMessage(message), fPicker(nullptr), fInitialColor(),
      fHasInitialColor(false), fColorContainersView(nullptr)
{
    fColorContainersView = new (std::nothrow) ColorContainersView(layout);

    // A thin rule across the panel between the picker view and the palette.
    BBox* separator = new (std::nothrow)
        BBox(BRect(0, 0, 0, 0), "", B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS, B_FANCY_BORDER);
    if (separator != nullptr)
        separator->SetExplicitMaxSize(BSize(B_SIZE_UNLIMITED, 1));

    EyeDropper* eyeDropper = new (std::nothrow) EyeDropper(new BMessage(kMsgEyeDropper));

    BButton* okButton =
        new (std::nothrow) BButton("ok button", "OK", new BMessage(kApplyValue),
                                   B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE);
    if (okButton != nullptr) {
        SetDefaultButton(okButton);
        okButton->SetExplicitAlignment(BAlignment(B_ALIGN_RIGHT, B_ALIGN_VERTICAL_CENTER));
    }
    BButton* cancelButton =
        new (std::nothrow) BButton("cancel button", "Cancel", new BMessage(kMsgCancel),
                                   B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE);

    // A view that could not be allocated is left out (the layout ignores null views). The
    // picker view comes first, above the separator. The eyedropper is at the left of the
    // bottom row, centred between its glues.
    // clang-format off
    BLayoutBuilder::Group<>(this, B_VERTICAL, B_USE_SMALL_SPACING)
        .GetLayout(&fLayout)
        .SetInsets(B_USE_DEFAULT_SPACING)
        .Add(separator)
        .Add(fColorContainersView)
        .AddGroup(B_HORIZONTAL, B_USE_DEFAULT_SPACING, 1.0f)
            .AddGroup(B_VERTICAL, 0.0f, 1.0f)
                .AddGlue(1.0f)
                .Add(eyeDropper)
                .AddGlue(1.0f)
            .End()
            .AddGlue(1.0f)
            .Add(cancelButton)
            .Add(okButton)
        .End();
    // clang-format on

    if (eyeDropper != nullptr)
        eyeDropper->SetTarget(this);
}

void ColorPickerPanel::AddPicker(BView* picker)
{
    fPicker = picker;
    if (fPicker != nullptr) {
        // The first of the panel's views, as in its layout: keyboard navigation follows the
        // views' order. The layout takes a new child last, and moves it first.
        TopView()->AddChild(fPicker, TopView()->ChildAt(0));
        fLayout->AddItem(0, fLayout->RemoveItem(fLayout->CountItems() - 1));
    }
    BMessage* message = fInitMessage;
    fInitMessage = nullptr;
    if (message != nullptr)
        _ReadInitMessage(message);
}

ColorPickerPanel::~ColorPickerPanel()
{
    // Saved before the client hears 'quit': a panel it opens next must find the new swatches.
    // The palette's own save when the window destroys it then finds nothing left to write.
    if (fColorContainersView != nullptr)
        fColorContainersView->SaveSettings();
    fClient.SendMessage(kServerQuitting);
}

void ColorPickerPanel::_ReadInitMessage(BMessage* message)
{
    const char* name;
    if (message->FindString(kTargetNameField, &name) == B_OK)
        SetTitle((std::string("Select \"") + name + "\" color").c_str());

    BPoint where;
    if (message->FindPoint(kInvokePointField, &where) == B_OK)
        MoveOnMonitor(where + BPoint(30.0f, 0.0f), where);

    if (FindColor(message, kValueField, &fInitialColor)) {
        fHasInitialColor = true;
        // The picker view gets the client's message itself, every field kept; it waits in
        // the queue until the panel is shown.
        message->what = B_VALUE_CHANGED;
        message->AddBool(kInitialValueField, true);
        if (fPicker != nullptr)
            PostMessage(message, fPicker);
    }

    if (message->FindMessenger(kClientAddressField, &fClient) == B_OK) {
        BMessage open(kOpenConnection);
        open.AddMessenger(kServerAddressField, BMessenger(this));
        open.AddInt32(kProvidedValuesField, static_cast<int32>(B_RGB_COLOR_TYPE));
        fClient.SendMessage(&open);
    } else {
        fClient = BMessenger();
    }
}

void ColorPickerPanel::MessageReceived(BMessage* message)
{
    // Whatever reached the window itself by drag and drop belongs to the client.
    if (message->WasDropped()) {
        fClient.SendMessage(message);
        return;
    }

    switch (message->what) {
    case kActivateWindow:
        Activate(true);
        break;
    case kMsgEyeDropper:
        GrabColor();
        break;
    case kPickedColor:
        message->what = B_VALUE_CHANGED;
        if (fPicker != nullptr)
            PostMessage(message, fPicker);
        break;
    case B_VALUE_CHANGED:
        fClient.SendMessage(message);
        break;
    case kMsgCancel:
        Cancel();
        break;
    case kCloseConnection:
        QuitApplication();
        break;
    case kApplyValue:
        Done();
        break;
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

bool ColorPickerPanel::QuitRequested()
{
    QuitApplication();
    return true;
}

void ColorPickerPanel::Done()
{
    fClient.SendMessage(kApplyValue);
    QuitApplication();
}

void ColorPickerPanel::Cancel()
{
    if (fHasInitialColor) {
        BMessage restore = MakeColorChange(fInitialColor);
        fClient.SendMessage(&restore);
    }
    fClient.SendMessage(B_CANCEL);
    QuitApplication();
}

void ColorPickerPanel::GrabColor()
{
    BRect frame = BScreen(this).Frame();
    BWindow* window = new (std::nothrow) BWindow(
        frame, "", B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    if (window == nullptr)
        return;
    BackgroundView* view = new (std::nothrow) BackgroundView(frame.OffsetToCopy(0, 0));
    if (view == nullptr) {
        window->Quit();
        return;
    }
    window->AddChild(view);
    view->MakeFocus(true);
    window->Show();
}
