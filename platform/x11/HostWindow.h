// One top-level X window of a BWindow: its hints to the window manager, its pixel buffer
// (a shared-memory segment when the server can use one, else plain memory sent in bands) and
// the events the event thread hands to it. It turns the window's logical units into the
// server's device pixels and back.
//
// Threads: the BackendWindow calls come from the window's thread (or a thread holding the
// window's lock; Map, Unmap and Activate from any thread). The Handle* calls come from the
// event thread. fMutex guards what both touch.
#ifndef VELMOOR_X11_HOST_WINDOW_H
#define VELMOOR_X11_HOST_WINDOW_H

#include "interface/Backend.h"
#include "x11/ShmSegment.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>
#include <xcb/xcb.h>

namespace velmoor::x11 {

class Connection;

class HostWindow : public BackendWindow
{
public:
    HostWindow(Connection* connection, const WindowSetup& setup, WindowEventSink* sink);
    ~HostWindow() override;

    bool IsValid() const { return fWindow != 0; }
    xcb_window_t Id() const { return fWindow; }
    WindowEventSink* Sink() const { return fSink; }

    // BackendWindow
    void SetTitle(const std::string& title) override;
    void SetIcon(const std::vector<uint32>& icon) override;
    void SetStyle(window_look look, window_feel feel, uint32 flags) override;
    void SetSizeLimits(int32 minWidth, int32 maxWidth, int32 minHeight, int32 maxHeight) override;
    void SetWorkspaces(uint32 workspaces) override;
    uint32 Workspaces() override;
    void Map() override;
    void Unmap() override;
    void Activate() override;
    void Minimize(Minimizing minimizing) override;
    void MoveTo(int32 x, int32 y) override;
    void ResizeTo(int32 width, int32 height) override;
    void UpdateNoticedFrame(int64 notice, BRect* frame) override;
    PixelBuffer* Buffer() override;
    status_t ResizeBuffer(int32 width, int32 height) override;
    void WaitForPresent() override;
    void Present(const BRegion& region) override;
    void Sync() override;
    void SetCursor(const std::shared_ptr<const CursorData>& cursor, CursorSync sync) override;

    // Event thread
    void HandleConfigure(const xcb_configure_notify_event_t* event);
    void HandleReparent(const xcb_reparent_notify_event_t* event);
    void HandleMapped(bool mapped);
    void HandleStateChanged();
    // Whether a put of the whole image that the server handled after the request of that
    // sequence number holds the device rectangle: an exposure the server made then needs
    // nothing drawn (its map's exposure, with no window manager, comes right before the put).
    bool PresentedSince(uint32 sequence, const clipping_rect& area);

private:
    // A borderless window above all others that covers the whole screen (the screen
    // sampler's): no window manager would stretch it over every monitor.
    static bool _IsScreenOverlay(const WindowSetup& setup, const BRect& screen);
    // No window manager gives it the keyboard, and it is not a pop-up or told to avoid it.
    bool _TakesFocusOnItsOwn();
    void _WaitUntilOffScreen();
    void _SetStyleHints();
    void _SetNormalHints();
    void _SetNetState();
    // Returns the sequence number of its last request.
    unsigned int _PresentPlain(const clipping_rect& r);
    void _FreeBuffer();
    void _MakeBuffer(size_t allocation);
    void _SetBufferSize(int32 width, int32 height);
    // Keeps a pair of logical values (position or size) in device pixels under fMutex, in the
    // fields given, and asks the server for them: mask names the pair.
    void _Configure(uint16 mask, int32 first, int32 second, int32* keptFirst, int32* keptSecond);

    Connection* fConnection;
    WindowEventSink* fSink;
    // Device pixels per logical one. The calls above take logical units; what is kept here
    // and sent to the server is in device pixels.
    int32 fScale = 1;
    xcb_window_t fWindow = 0;
    xcb_gcontext_t fGC = 0;

    std::mutex fMutex;
    WindowSetup fSetup;
    int32 fMinWidth = 1;
    int32 fMaxWidth = 32767;
    int32 fMinHeight = 1;
    int32 fMaxHeight = 32767;
    int32 fX = 0;
    int32 fY = 0;
    int32 fWidth = 1;
    int32 fHeight = 1;
    bool fMapRequested = false;
    bool fHoldsInput = false; // left alone by the window manager, holds pointer and keyboard
    std::condition_variable fReparentedChanged;
    bool fMinimized = false;
    std::atomic<bool> fReparented{false};
    // The latest move and resize asked for, under fMutex: notices older than them are stale.
    bool fMoveSent = false;
    uint32 fMoveSequence = 0;
    bool fResizeSent = false;
    uint32 fResizeSequence = 0;
    // The latest put of the whole image, under fMutex: its last request and the image's size.
    bool fWholePresented = false;
    uint32 fWholePresentSequence = 0;
    int32 fWholePresentWidth = 0;
    int32 fWholePresentHeight = 0;

    PixelBuffer fBuffer;
    // The size of the first image, made when it is first drawn into: a window resized by its
    // layout before it is shown makes its image once, at the size it shows with.
    int32 fFirstWidth = 1;
    int32 fFirstHeight = 1;
    ShmSegment fSegment;
    std::vector<uint8> fPlainMemory;
    bool fPresentPending = false;
    uint32 fPresentSequence = 0; // of the latest put from the shared image
    std::shared_ptr<const CursorData> fCursor;
};

} // namespace velmoor::x11

#endif // VELMOOR_X11_HOST_WINDOW_H
