// BWindow: a top-level window on the desktop, and the looper that runs its views.
//
// A window is a BLooper: its thread starts at the first Show(), and messages posted before that
// wait in its queue. Every hook of the window and of its views runs in that thread with the
// window locked; other threads Lock() the window before touching it or its views (Show(),
// Hide() and IsHidden() may be called without the lock).
//
// Frame() is the content area in screen coordinates, window decorations excluded, with the
// inclusive pixel rule: a frame of (100, 100)-(399, 299) is 300 x 200 pixels at (100, 100).
// Quit() hides the window and deletes it and its views in the window's thread. The close box
// and, with B_CLOSE_ON_ESCAPE, the Escape key ask QuitRequested() and quit when it agrees.
#ifndef _WINDOW_H
#define _WINDOW_H

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

#include <memory>

class BButton;
class BLayout;
class BMessage;
class BView;

namespace velmoor {
class WindowPrivate;
struct WindowAccess;
} // namespace velmoor

enum window_type
{
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21,
};

enum window_look
{
    B_BORDERED_WINDOW_LOOK = 20,
    B_NO_BORDER_WINDOW_LOOK = 19,
    B_TITLED_WINDOW_LOOK = 1,
    B_DOCUMENT_WINDOW_LOOK = 11,
    B_MODAL_WINDOW_LOOK = 3,
    B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel
{
    B_NORMAL_WINDOW_FEEL = 0,
    B_MODAL_SUBSET_WINDOW_FEEL = 2,
    B_MODAL_APP_WINDOW_FEEL = 1,
    B_MODAL_ALL_WINDOW_FEEL = 3,
    B_FLOATING_SUBSET_WINDOW_FEEL = 5,
    B_FLOATING_APP_WINDOW_FEEL = 4,
    B_FLOATING_ALL_WINDOW_FEEL = 6,
};

// Window flags.
enum
{
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_NOT_MINIMIZABLE = 0x00004000,
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_H_RESIZABLE = 0x00000004,
    B_NOT_V_RESIZABLE = 0x00000008,
    B_AVOID_FRONT = 0x00000080,
    B_AVOID_FOCUS = 0x00002000,
    B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
    B_OUTLINE_RESIZE = 0x00001000,
    B_NO_WORKSPACE_ACTIVATION = 0x00000100,
    B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
    B_SAME_POSITION_IN_ALL_WORKSPACES = 0x00200000,
    B_AUTO_UPDATE_SIZE_LIMITS = 0x00400000,
    B_CLOSE_ON_ESCAPE = 0x00800000,
    B_NO_SERVER_SIDE_WINDOW_MODIFIERS = 0x00000200,
};

// Workspaces are bits: workspace n (from 0) is 1 << n.
constexpr uint32 B_CURRENT_WORKSPACE = 0;
constexpr uint32 B_ALL_WORKSPACES = 0xffffffff;

class VELMOOR_EXPORT BWindow : public BLooper
{
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;

    // Hides the window and deletes it: in its own thread, after the current message, when
    // called from there; otherwise (holding the lock) it waits until that is done. A window
    // that was never shown is deleted at once.
    void Quit() override;
    void Close() { Quit(); }

    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;

    // Hooks
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void WindowActivated(bool active);
    virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
    virtual void WorkspaceActivated(int32 workspace, bool active);
    virtual void Minimize(bool minimize);
    virtual void Zoom();

    // Views
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    // The deepest visible view under the point (window coordinates).
    BView* FindView(BPoint point) const;
    BView* CurrentFocus() const;
    // The view that holds every other view, as large as the window.
    BView* TopView() const;

    // Visibility and placement
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    bool IsMinimized() const;
    virtual void Activate(bool active = true);
    bool IsActive() const;
    bool IsFront() const;
    void SetTitle(const char* title);
    const char* Title() const;
    void MoveBy(float dx, float dy);
    void MoveTo(BPoint point);
    void MoveTo(float x, float y);
    void ResizeBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void CenterOnScreen();
    // Moves the window's top left to where and keeps it on the monitor that holds anchor:
    // moved left or up just enough to fit, never past the monitor's top left. A window not
    // shown yet is fitted again once its layout has given it its size.
    void MoveOnMonitor(BPoint where, BPoint anchor);
    BRect Frame() const;
    BRect Bounds() const;
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;

    window_look Look() const;
    status_t SetLook(window_look look);
    window_feel Feel() const;
    status_t SetFeel(window_feel feel);
    window_type Type() const;
    uint32 Flags() const;
    status_t SetFlags(uint32 flags);
    uint32 Workspaces() const;
    void SetWorkspaces(uint32 workspaces);

    // Drawing
    void UpdateIfNeeded();
    void DisableUpdates();
    void EnableUpdates();
    void Flush() const;
    void Sync() const;
    bool NeedsUpdate() const;

    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;

    // The button that Return presses (see WindowDefaultButton.cpp).
    void SetDefaultButton(BButton* button);
    BButton* DefaultButton() const;

    // Layout (the layout system's part of the window)
    void SetLayout(BLayout* layout);
    BLayout* GetLayout() const;
    void InvalidateLayout(bool descendants = false);
    void Layout(bool force);

private:
    friend class BView;
    friend class velmoor::WindowPrivate;
    friend struct velmoor::WindowAccess;

    void _Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
               uint32 workspace, window_type type);
    void _LoopEnded() override;

    // The layout system's seams, defined in WindowLayout.cpp: called in the window's thread
    // when the window is about to be shown (showing) and before updates after the layout was
    // invalidated; with B_AUTO_UPDATE_SIZE_LIMITS it fixes the size limits from the layout.
    void _UpdateLayout(bool showing);
    // Return for the default button; true when it took the key (WindowDefaultButton.cpp).
    bool _HandleDefaultButtonKey(BMessage* keyMessage);

    std::unique_ptr<velmoor::WindowPrivate> fPrivate;
    BButton* fDefaultButton = nullptr;
};

#endif // _WINDOW_H
