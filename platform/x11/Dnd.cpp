/*
 * Carries drag and drop over the XDND protocol, with this program as the source of a drag, as its
 * target, or both. One Dnd object is made on first use; it owns an unmapped window and hangs a
 * filter on the connection, which sorts X events into steps of the source side and the target
 * side. A timer thread ends waits that run too long, and it shares fMutex with the filter, so the
 * drag state changes under that lock. The helpers at the end find the window under the pointer and
 * turn drag steps into messages for our own windows.
 */
#include "x11/Dnd.h"

#include <AppDefs.h>
#include <OS.h>

#include "app/MessagePrivate.h"
#include "x11/Connection.h"
#include "x11/HostWindow.h"
#include "x11/Xcb.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace velmoor::x11 {

namespace {

// Deep enough for any stack of frames and toolkit windows.
constexpr int kMaxSearchDepth = 16;

} // namespace

// #pragma mark - the backend's entry

status_t Connection::StartDrag(BackendWindow* source, const BMessage& message, DragImage image)
{
    auto* window = static_cast<HostWindow*>(source);
    if (window == nullptr || IsLost())
        return B_ERROR;
    // Null when the atoms or the window could not be set up; each drag then fails with B_ERROR.
    Dnd* dnd = Dnd::Get(this);
    if (dnd == nullptr)
        return B_ERROR;
    return dnd->StartDrag(window->Id(), message, std::move(image));
}

// #pragma mark - setting up

Dnd* Dnd::Get(Connection* connection)
{
    // A thread that asks while another makes it waits for it; never destroyed.
    static Dnd* made = [connection]() -> Dnd* {
        auto* dnd = new Dnd(connection);
        if (!dnd->_Init()) {
            delete dnd;
            // The static keeps this null, so setup is not tried a second time.
            return nullptr;
        }
        // The filter goes in only after _Init, since it compares events with the atoms and the
        // window made there. It captures the bare pointer, which holds because a Dnd that gets
        // this far is not deleted.
        connection->AddEventFilter(
            [dnd](const xcb_generic_event_t* event) { return dnd->_Filter(event); });
        return dnd;
    }();
    return made;
}

Dnd::Dnd(Connection* connection)
    : fConnection(connection), fXcb(connection->Xcb()), fAtoms(std::make_unique<Atoms>())
{
}

bool Dnd::_Init()
{
    // Counts the roots up to ours to get the screen's number, because the compositor's selection
    // is named per screen: _NET_WM_CM_S0 for the first.
    int screenNumber = 0;
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(fXcb));
         screens.rem > 0; xcb_screen_next(&screens), screenNumber++) {
        if (screens.data->root == fConnection->Root())
            break;
    }
    std::string compositor = "_NET_WM_CM_S" + std::to_string(screenNumber);
    Atoms& a = *fAtoms;
    // The table points into fAtoms and into the buffer of compositor, so both must stay alive
    // until InternAtoms returns.
    const AtomName atoms[] = {{&a.aware, "XdndAware"},
                              {&a.proxy, "XdndProxy"},
                              {&a.selection, "XdndSelection"},
                              {&a.typeList, "XdndTypeList"},
                              {&a.enter, "XdndEnter"},
                              {&a.position, "XdndPosition"},
                              {&a.status, "XdndStatus"},
                              {&a.leave, "XdndLeave"},
                              {&a.drop, "XdndDrop"},
                              {&a.finished, "XdndFinished"},
                              {&a.actionCopy, "XdndActionCopy"},
                              {&a.targets, "TARGETS"},
                              {&a.timestamp, "TIMESTAMP"},
                              {&a.incr, "INCR"},
                              {&a.utf8, "UTF8_STRING"},
                              {&a.text, "TEXT"},
                              {&a.textUtf8, "text/plain;charset=utf-8"},
                              {&a.textPlain, "text/plain"},
                              {&a.color, dnd::kColorMimeType},
                              {&a.message, dnd::kMessageMimeType},
                              {&a.property, "_VELMOOR_DND_DATA"},
                              {&a.windowType, "_NET_WM_WINDOW_TYPE"},
                              {&a.windowTypeDnd, "_NET_WM_WINDOW_TYPE_DND"},
                              {&a.compositor, compositor.c_str()}};
    if (!InternAtoms(fXcb, atoms))
        return false;

    // A window of our own, never mapped: it owns the selection, names the source in XDND
    // messages, holds the type list and receives the data we ask for.
    fWindow = xcb_generate_id(fXcb);
    // The values must follow the order of the mask bits, override-redirect before the event mask.
    // Without property changes selected, the filter would not see the pieces of an INCR transfer
    // arrive on this window.
    uint32 values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(fXcb, 0, fWindow, fConnection->Root(), -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_flush(fXcb);
    return !xcb_connection_has_error(fXcb);
}

// #pragma mark - events

bool Dnd::_Filter(const xcb_generic_event_t* event)
{
    // The top bit marks events sent by a client, as XDND messages are. It is cleared so that they
    // match the plain types.
    uint8 type = event->response_type & 0x7f;
    // Held through the steps called below, so none of them may lock fMutex again.
    std::lock_guard<std::mutex> lock(fMutex);
    xcb_window_t root = fConnection->Root();
    bool dragging = fSource.phase == SourcePhase::kDragging;
    switch (type) {
    case XCB_BUTTON_PRESS: {
        auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        // A further button pressed during a drag must not replace the time of the press that came
        // before it.
        if (!dragging)
            fLastPressTime = press->time;
        return false;
    }
    case XCB_MOTION_NOTIFY: {
        // Under our grab the events name the root; the connection only notes the position.
        auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        if (dragging && motion->event == root) {
            uint32 buttons = ButtonsFromState(motion->state);
            // No button left in the state means the release was not seen, so this motion is
            // handled as the release.
            if (buttons == 0)
                _SourceRelease(motion->root_x, motion->root_y, motion->time);
            else
                _SourceMotion(motion->root_x, motion->root_y, motion->time, buttons);
        }
        return false;
    }
    case XCB_BUTTON_RELEASE: {
        auto* release = reinterpret_cast<const xcb_button_release_event_t*>(event);
        if (dragging && release->event == root && release->detail >= 1 && release->detail <= 3) {
            // The state is from before the release: the drop comes with the last button.
            uint16 released = static_cast<uint16>(XCB_BUTTON_MASK_1 << (release->detail - 1));
            if (ButtonsFromState(release->state & ~released) == 0)
                _SourceRelease(release->root_x, release->root_y, release->time);
        }
        return false;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // During a drag, keys that come to the root are consumed here, and only a press of one of
        // the escape keycodes cancels.
        if (!dragging || key->event != root)
            return false;
        if (type == XCB_KEY_PRESS && std::find(fSource.escapeKeys.begin(), fSource.escapeKeys.end(),
                                               key->detail) != fSource.escapeKeys.end())
            _SourceCancel();
        return true;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->format != 32)
            return false;
        const Atoms& a = *fAtoms;
        if (client->type == a.status)
            _SourceStatus(client);
        else if (client->type == a.finished)
            _SourceFinished(client);
        else if (client->type == a.enter)
            _TargetEnter(client);
        else if (client->type == a.position)
            _TargetPosition(client);
        else if (client->type == a.leave)
            _TargetLeave(client);
        else if (client->type == a.drop)
            _TargetDrop(client);
        else
            return false;
        return true;
    }
    case XCB_SELECTION_REQUEST: {
        auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        // Requests for a selection that another window owns pass on to the other handlers.
        if (request->owner != fWindow)
            return false;
        _ServeRequest(request);
        return true;
    }
    case XCB_SELECTION_CLEAR: {
        auto* clear = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
        return clear->owner == fWindow;
    }
    case XCB_SELECTION_NOTIFY: {
        auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor != fWindow)
            return false;
        _TargetSelectionNotify(notify);
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // A change on our own window can be a piece of data coming in. On another window it can be
        // a receiver deleting the piece it has read, which asks for the next one.
        if (property->window == fWindow)
            return _TargetIncrStep(property);
        return _ServeIncrStep(property);
    }
    case XCB_DESTROY_NOTIFY: {
        auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        // A source that dies sends neither leave nor drop, so the end of its window has to end the
        // target side. The event still passes on.
        if (fTarget.active && destroy->window == fTarget.source)
            _TargetSourceGone();
        return false;
    }
    default:
        return false;
    }
}

// #pragma mark - time limits

void Dnd::_WakeTimer()
{
    // The timer thread starts with the first drag that needs a time limit, not with the
    // program: most never drag. Like the connection, it lives as long as the process.
    std::call_once(fTimerStarted, [this] { std::thread([this] { _TimerLoop(); }).detach(); });
    // Needed after a deadline is set or moved forward: a sleeping loop knows only the deadlines it
    // read before it slept.
    fTimerWake.notify_one();
}

void Dnd::_TimerLoop()
{
    std::unique_lock<std::mutex> lock(fMutex);
    for (;;) {
        bigtime_t next = 0;
        auto consider = [&](bigtime_t deadline) {
            // A deadline of 0 means none, and the earliest of the others wins: 0, 500 and 300 give
            // 300.
            if (deadline > 0 && (next == 0 || deadline < next))
                next = deadline;
        };
        // The source side is timed only after the release; while the user is still dragging there
        // is no limit.
        if (fSource.phase == SourcePhase::kReleased || fSource.phase == SourcePhase::kDropped)
            consider(fSource.deadline);
        if (fTarget.active)
            consider(fTarget.deadline);
        for (const auto& transfer : fTransfers)
            consider(transfer->deadline);
        if (next == 0) {
            fTimerWake.wait(lock);
        } else {
            bigtime_t now = system_time();
            if (now < next)
                fTimerWake.wait_for(lock, std::chrono::microseconds(next - now));
        }
        // The time is read again because the wait may have been long or cut short. A deadline
        // already past skips the wait, so the two calls must clear or move it, or the loop would
        // spin with the lock held.
        bigtime_t now = system_time();
        _SourceExpire(now);
        _TargetExpire(now);
    }
}

// #pragma mark - helpers

void Dnd::_SendClientMessage(xcb_window_t to, xcb_window_t window, xcb_atom_t type,
                             const uint32 data[5])
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // This is the window the message is about. It differs from the one it is sent to when a proxy
    // receives for it.
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data, sizeof(uint32) * 5);
    // No event mask: a mask would let the window manager's redirect swallow it.
    xcb_send_event(fXcb, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(fXcb);
}

std::vector<xcb_atom_t> Dnd::_ReadAtoms(xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    // The length counts 4-byte units, so at most 256 atoms are read. A missing property comes back
    // with type 0 and gives an empty list.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        fXcb, xcb_get_property(fXcb, 0, window, property, XCB_ATOM_ATOM, 0, 256), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return atoms;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    int length = xcb_get_property_value_length(reply.get()) / 4;
    atoms.assign(values, values + length);
    return atoms;
}

bool Dnd::_IsDataAtom(xcb_atom_t atom, dnd::DataKind* kind) const
{
    const Atoms& a = *fAtoms;
    // Unused slots in an XDND type list are 0 and must not match anything.
    if (atom == XCB_ATOM_NONE)
        return false;
    // TEXT is read as UTF-8, while bare text/plain and STRING are read as Latin-1. When nothing
    // matches, *kind keeps its old value.
    if (atom == a.message)
        *kind = dnd::DataKind::kMessage;
    else if (atom == a.color)
        *kind = dnd::DataKind::kColor;
    else if (atom == a.utf8 || atom == a.textUtf8 || atom == a.text)
        *kind = dnd::DataKind::kUtf8Text;
    else if (atom == a.textPlain || atom == XCB_ATOM_STRING)
        *kind = dnd::DataKind::kLatin1Text;
    else
        return false;
    return true;
}

// Returns the XDND version to speak with this window, or 0 when it is not aware, and sets *sendTo
// to the window that must receive the messages: a valid proxy if there is one, else the window
// itself.
uint32 Dnd::_AwareVersion(xcb_window_t window, xcb_window_t* sendTo)
{
    const Atoms& a = *fAtoms;
    auto cardinal = [&](xcb_get_property_cookie_t cookie, xcb_atom_t type, uint32* value) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(fXcb, cookie, nullptr));
        if (!reply || reply->type != type || reply->format != 32 ||
            xcb_get_property_value_length(reply.get()) < 4)
            return false;
        *value = *static_cast<const uint32*>(xcb_get_property_value(reply.get()));
        return true;
    };
    // Both requests go out before either reply is read, so the pair costs one round trip. The
    // proxy's two questions below work the same way.
    xcb_get_property_cookie_t awareCookie =
        xcb_get_property(fXcb, 0, window, a.aware, XCB_ATOM_ATOM, 0, 1);
    xcb_get_property_cookie_t proxyCookie =
        xcb_get_property(fXcb, 0, window, a.proxy, XCB_ATOM_WINDOW, 0, 1);
    uint32 version = 0;
    bool aware = cardinal(awareCookie, XCB_ATOM_ATOM, &version);
    uint32 proxy = 0;
    if (cardinal(proxyCookie, XCB_ATOM_WINDOW, &proxy) && proxy != 0) {
        // A proxy counts only when it names itself as its own proxy and is aware.
        uint32 self = 0;
        uint32 proxyVersion = 0;
        xcb_get_property_cookie_t selfCookie =
            xcb_get_property(fXcb, 0, proxy, a.proxy, XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_cookie_t versionCookie =
            xcb_get_property(fXcb, 0, proxy, a.aware, XCB_ATOM_ATOM, 0, 1);
        // A proxy that has died can leave its id behind on the window, and the id may since belong
        // to something else; naming itself proves that it is still a proxy.
        bool selfOk = cardinal(selfCookie, XCB_ATOM_WINDOW, &self) && self == proxy;
        bool versionOk = cardinal(versionCookie, XCB_ATOM_ATOM, &proxyVersion);
        if (selfOk && versionOk && proxyVersion >= 3) {
            *sendTo = proxy;
            return proxyVersion;
        }
    }
    *sendTo = window;
    return aware ? version : 0;
}

xcb_window_t Dnd::_TopLevelAt(int32 x, int32 y)
{
    xcb_window_t root = fConnection->Root();
    xcb_window_t image = fSource.image ? fSource.image->Id() : 0;
    // Translating from the root to the root leaves the point as it is and yields the root's child
    // under it.
    Reply<xcb_translate_coordinates_reply_t> translated(xcb_translate_coordinates_reply(
        fXcb,
        xcb_translate_coordinates(fXcb, root, root, static_cast<int16>(x), static_cast<int16>(y)),
        nullptr));
    if (!translated)
        return 0;
    if (translated->child != image || image == 0)
        return translated->child;

    // The image is what the server sees under the pointer: look below it, from the top.
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(fXcb, xcb_query_tree(fXcb, root), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> attributes(static_cast<size_t>(count));
    std::vector<xcb_get_geometry_cookie_t> geometries(static_cast<size_t>(count));
    // All the questions are sent first, so the wait does not grow by a round trip for each window.
    for (int i = 0; i < count; i++) {
        attributes[size_t(i)] = xcb_get_window_attributes(fXcb, children[i]);
        geometries[size_t(i)] = xcb_get_geometry(fXcb, children[i]);
    }
    xcb_window_t found = 0;
    // The tree lists children from bottom to top, so going backwards meets the topmost first.
    for (int i = count - 1; i >= 0; i--) {
        Reply<xcb_get_window_attributes_reply_t> attribute(
            xcb_get_window_attributes_reply(fXcb, attributes[size_t(i)], nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(fXcb, geometries[size_t(i)], nullptr));
        // The loop runs on after a hit, because the replies still due must be collected and freed.
        if (found != 0 || children[i] == image || !attribute || !geometry)
            continue;
        if (attribute->map_state != XCB_MAP_STATE_VIEWABLE ||
            attribute->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        int32 border = geometry->border_width;
        // The position is the outer corner of the border, so the border counts twice: x = 100,
        // width 200 and border 2 cover 100 to 303.
        if (x >= geometry->x && y >= geometry->y &&
            x < geometry->x + geometry->width + 2 * border &&
            y < geometry->y + geometry->height + 2 * border)
            found = children[i];
    }
    return found;
}

Dnd::Target Dnd::_FindTarget(int32 x, int32 y)
{
    xcb_window_t root = fConnection->Root();
    xcb_window_t window = _TopLevelAt(x, y);
    // Walks down from the top level, often a window manager's frame, to the first window that is
    // ours or speaks XDND. A point with no child under it gives 0 and ends the walk with an empty
    // target.
    for (int depth = 0; depth < kMaxSearchDepth && window != 0 && window != root; depth++) {
        if (fConnection->IsOwnWindow(window))
            return Target{window, window, 5, true};
        xcb_window_t sendTo = window;
        uint32 version = _AwareVersion(window, &sendTo);
        // Below version 3 the search goes on into the child under the point. Above 5 the version
        // is capped, so a window that offers 6 is spoken to as 5.
        if (version >= 3)
            return Target{window, sendTo, std::min<uint32>(version, 5), false};
        Reply<xcb_translate_coordinates_reply_t> translated(xcb_translate_coordinates_reply(
            fXcb,
            xcb_translate_coordinates(fXcb, root, window, static_cast<int16>(x),
                                      static_cast<int16>(y)),
            nullptr));
        if (!translated)
            break;
        window = translated->child;
    }
    return Target();
}

void Dnd::_PostDragMotion(xcb_window_t window, const BMessage& message, int32 x, int32 y,
                          uint32 buttons, bool outside)
{
    BMessage motion(B_MOUSE_MOVED);
    motion.AddInt64("when", system_time());
    motion.AddPoint("screen_where", fConnection->ToLogical(x, y));
    motion.AddInt32("buttons", static_cast<int32>(buttons));
    motion.AddInt32("modifiers", static_cast<int32>(fConnection->Modifiers()));
    motion.AddMessage("be:drag_message", &message);
    // The field is added only when true, so a receiver must take its absence as inside.
    if (outside)
        motion.AddBool("be:outside", true);
    fConnection->PostToWindow(window, &motion);
}

bool Dnd::_PostDrop(xcb_window_t window, BMessage message, int32 x, int32 y, BPoint offset)
{
    // The drop point and offset are marked on our own copy before it is wrapped, so the window
    // gets them with the message and the caller's message stays as it was.
    MessageAccess::MarkDropped(message, fConnection->ToLogical(x, y), offset);
    BMessage deliver(kMsgDeliverDrop);
    deliver.AddMessage("message", &message);
    return fConnection->PostToWindow(window, &deliver);
}

void Dnd::_PostDragEnded(xcb_window_t window)
{
    BMessage ended(kMsgDragEnded);
    fConnection->PostToWindow(window, &ended);
}

} // namespace velmoor::x11
