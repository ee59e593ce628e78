// ColorPickerPanel: the window a picker program shows to a client, and the picker's end of the
// connection. Built from the client's kInitiateConnection, it takes its title and place from
// it, hands the client's color to the picker view and announces itself with kOpenConnection;
// then it forwards every color change to the client and ends the connection on OK, Cancel or
// close. Around the picker view it holds a separator, the swatch palette, the eyedropper and
// the Cancel and OK buttons; the eyedropper starts a pick from the screen.
//
// The constructor runs in the application's thread, before the window's own thread exists; it
// only posts to the window and sends to the client. From Show() on everything runs in the
// panel's thread. The panel is the program's first window.
#ifndef COLOR_PICKER_PANEL_H
#define COLOR_PICKER_PANEL_H

#include <ColorControl.h>
#include <Messenger.h>
#include <Window.h>

class BGroupLayout;
class ColorContainersView;

// A color the user picked outside the picker view (from the screen, or by a swatch's double
// click), posted to the panel with "be:value"; the panel hands it to its picker view as a
// B_VALUE_CHANGED, and the view reports it like a drop.
constexpr uint32 kPickedColor = 'DROP';
// The Cancel button's message.
constexpr uint32 kMsgCancel = 'cncl';
// The eyedropper's message: start a pick from the screen.
constexpr uint32 kMsgEyeDropper = 'EyeD';

class ColorPickerPanel : public BWindow
{
public:
    // The picker view becomes the panel's (it may be null); message is the client's
    // kInitiateConnection or null, and is changed: when it holds a color it becomes the
    // B_VALUE_CHANGED queued for the picker view. The palette arranges its swatches by layout.
    // The panel adds its own flags to flags and does not show itself.
    ColorPickerPanel(BView* picker, BMessage* message, color_control_layout layout,
                     window_look look, window_feel feel, uint32 flags, uint32 workspaces);
    // The same in two steps, so that the rest of the panel is built while the picker view
    // cannot be yet (at start-up it may wait for the system font): this builds all but the
    // picker view and keeps message, which must live until AddPicker; AddPicker then does what
    // the constructor above does with them. Nothing reaches the client before AddPicker.
    ColorPickerPanel(BMessage* message, color_control_layout layout, window_look look,
                     window_feel feel, uint32 flags, uint32 workspaces);
    void AddPicker(BView* picker);
    // Tells the client that the connection is over.
    ~ColorPickerPanel() override;

    void MessageReceived(BMessage* message) override;
    // The close box and Escape: the program quits, sending neither kApplyValue nor B_CANCEL.
    bool QuitRequested() override;

    // OK: kApplyValue to the client, then the program quits.
    void Done();
    // The client's first color back as B_VALUE_CHANGED, then B_CANCEL, then the program quits.
    // Without a first color only B_CANCEL goes.
    void Cancel();
    // Covers the whole screen with the screen sampler, which hides the panel until the pick
    // is over and posts the picked color here as kPickedColor.
    void GrabColor();

private:
    void _ReadInitMessage(BMessage* message);

    BGroupLayout* fLayout;
    BMessage* fInitMessage; // until AddPicker
    BView* fPicker;
    BMessenger fClient; // invalid when the client gave no address: sends then fail silently
    rgb_color fInitialColor;
    bool fHasInitialColor;
    ColorContainersView* fColorContainersView;
};

#endif // COLOR_PICKER_PANEL_H
