// Drag and drop over XDND (version 5), both ends, on the process's one connection.
//
// Source: a drag that BView::DragMessage started owns XdndSelection (with the press's
// timestamp), grabs pointer and keyboard on the root, moves the drag image, and finds the
// window under the pointer (through window manager frames and XdndProxy, never its own image).
// A window of this process gets the motions and the drop posted straight to its queue; any
// other XdndAware window gets XDND messages, one XdndPosition outstanding at a time. The drag
// serves the selection (our own type with the whole flattened message, application/x-color,
// text) until the target says it has finished. Escape cancels.
//
// Target: a drag of another process over one of our windows is answered with XdndStatus; the
// data is fetched at the first XdndPosition (with its timestamp), so that the views' MouseMoved
// carries the dragged message, and delivered on XdndDrop to the view under the pointer. The
// source's DestroyNotify counts as XdndLeave. XdndFinished is always sent.
//
// Time limits keep a peer that never answers from holding anything: kAnswerTimeout for the
// XdndStatus awaited at the release, for XdndFinished after the drop, for the data after a
// drop and for each step of an incremental (INCR) transfer. The pointer and keyboard are given
// back at the release, before any of those waits.
//
// Threads: the event thread hands every event to _Filter() first; a timer thread of its own
// ends what waits too long; StartDrag() comes from a window's thread. fMutex guards all state;
// nothing blocks under it but short round trips to the server.
#ifndef VELMOOR_X11_DND_H
#define VELMOOR_X11_DND_H

#include "interface/Backend.h"
#include "x11/DndImage.h"
#include "x11/DndPayload.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>
#include <xcb/xcb.h>

namespace velmoor::x11 {

class Connection;

constexpr bigtime_t kAnswerTimeout = 5000000;

class Dnd
{
public:
    // Made on first use (with its atoms and window, a round trip) for the process's one
    // connection, which then hands it every event first; null when it cannot be made. The
    // event thread asks before the first press or client message it reads.
    static Dnd* Get(Connection* connection);

    status_t StartDrag(xcb_window_t source, const BMessage& message, DragImage image);

private:
    // Interned once, by name (_Init).
    struct Atoms
    {
        xcb_atom_t aware, proxy, selection, typeList, enter, position, status, leave, drop,
            finished, actionCopy, targets, timestamp, incr, utf8, text, textUtf8, textPlain, color,
            message, property, windowType, windowTypeDnd, compositor;
    };
    struct Target
    {
        xcb_window_t window = 0; // the XdndAware (or our own) top-level client window
        xcb_window_t sendTo = 0; // where XDND messages go: the window or its proxy
        uint32 version = 0;
        bool own = false; // a window of this process
    };
    // An INCR transfer we serve.
    struct Transfer
    {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        uint8 format = 8;
        std::vector<uint8> data;
        size_t sent = 0;
        bool finished = false; // the empty closing step has been written
        bigtime_t deadline = 0;
    };

    enum class SourcePhase
    {
        kIdle,
        kDragging, // the button is held
        kReleased, // waiting for the XdndStatus before dropping
        kDropped   // waiting for XdndFinished
    };

    explicit Dnd(Connection* connection);
    bool _Init();
    void _TimerLoop();
    void _WakeTimer();
    bool _Filter(const xcb_generic_event_t* event);

    // Helpers (Dnd.cpp)
    void _SendClientMessage(xcb_window_t to, xcb_window_t window, xcb_atom_t type,
                            const uint32 data[5]);
    std::vector<xcb_atom_t> _ReadAtoms(xcb_window_t window, xcb_atom_t property);
    Target _FindTarget(int32 x, int32 y);
    xcb_window_t _TopLevelAt(int32 x, int32 y);
    uint32 _AwareVersion(xcb_window_t window, xcb_window_t* sendTo);
    void _PostDragMotion(xcb_window_t window, const BMessage& message, int32 x, int32 y,
                         uint32 buttons, bool outside);
    // False when the window is gone.
    bool _PostDrop(xcb_window_t window, BMessage message, int32 x, int32 y, BPoint offset);
    void _PostDragEnded(xcb_window_t window);
    bool _IsDataAtom(xcb_atom_t atom, dnd::DataKind* kind) const;

    // Source (DndSource.cpp)
    void _SourceMotion(int32 x, int32 y, xcb_timestamp_t time, uint32 buttons);
    void _SourceRelease(int32 x, int32 y, xcb_timestamp_t time);
    void _SourceCancel();
    void _SourceLeaveTarget();
    void _SourceSendEnter();
    void _SourceSendPosition(int32 x, int32 y, xcb_timestamp_t time);
    void _SourceStatus(const xcb_client_message_event_t* event);
    void _SourceFinished(const xcb_client_message_event_t* event);
    void _SourceDecideDrop();
    void _SourceEndInteraction();
    void _SourceFinish();
    void _ServeRequest(const xcb_selection_request_event_t* request);
    bool _ServeIncrStep(const xcb_property_notify_event_t* event);
    void _SourceExpire(bigtime_t now);

    // Target (DndTarget.cpp)
    void _TargetEnter(const xcb_client_message_event_t* event);
    void _TargetPosition(const xcb_client_message_event_t* event);
    void _TargetLeave(const xcb_client_message_event_t* event);
    void _TargetDrop(const xcb_client_message_event_t* event);
    void _TargetSelectionNotify(const xcb_selection_notify_event_t* event);
    bool _TargetIncrStep(const xcb_property_notify_event_t* event);
    void _TargetSourceGone();
    void _TargetRequest(xcb_timestamp_t time);
    void _TargetDataArrived(xcb_atom_t type, uint8 format, const std::vector<uint8>& data);
    void _TargetFailed();
    void _TargetDeliver();
    void _TargetSendStatus(bool accept);
    void _TargetSendFinished(bool accepted);
    void _TargetReset(bool exitViews);
    void _TargetExpire(bigtime_t now);

    Connection* fConnection;
    xcb_connection_t* fXcb;
    std::unique_ptr<Atoms> fAtoms;
    xcb_window_t fWindow = 0; // ours: selection owner, source window, property holder
    xcb_timestamp_t fLastPressTime = XCB_CURRENT_TIME;

    std::mutex fMutex;
    std::condition_variable fTimerWake;
    std::once_flag fTimerStarted;

    struct Source
    {
        SourcePhase phase = SourcePhase::kIdle;
        xcb_window_t origin = 0; // our window the drag started from
        BMessage message;
        BPoint offset;
        dnd::Offer offer;
        std::vector<xcb_atom_t> types;
        xcb_timestamp_t ownedSince = XCB_CURRENT_TIME;
        std::unique_ptr<DndImage> image;
        bool pointerGrabbed = false;
        bool keyboardGrabbed = false;
        std::vector<xcb_keycode_t> escapeKeys;
        Target target;
        bool entered = false;
        bool accepted = false;
        bool positionOutstanding = false;
        bool positionPending = false;
        int32 pendingX = 0;
        int32 pendingY = 0;
        xcb_timestamp_t pendingTime = XCB_CURRENT_TIME;
        int32 x = 0;
        int32 y = 0;
        uint32 buttons = 0;
        xcb_timestamp_t releaseTime = XCB_CURRENT_TIME;
        bigtime_t deadline = 0;
        std::vector<xcb_window_t> visited; // our windows that saw the drag
    } fSource;
    std::vector<std::unique_ptr<Transfer>> fTransfers;

    struct TargetDrag
    {
        bool active = false;
        xcb_window_t source = 0;
        xcb_window_t window = 0; // ours
        uint32 version = 0;
        bool haveKind = false;
        dnd::DataKind kind = dnd::DataKind::kMessage;
        xcb_atom_t type = 0;
        bool requested = false;
        bool retried = false;
        bool haveMessage = false;
        bool failed = false;
        BMessage message;
        BPoint offset;
        bool havePosition = false;
        bool motionPosted = false;
        int32 x = 0;
        int32 y = 0;
        bool dropped = false;
        xcb_timestamp_t dropTime = XCB_CURRENT_TIME;
        bigtime_t deadline = 0;
        bool incr = false;
        std::vector<uint8> incrData;
        xcb_atom_t incrType = 0;
        uint8 incrFormat = 0;
    } fTarget;
};

} // namespace velmoor::x11

#endif // VELMOOR_X11_DND_H
