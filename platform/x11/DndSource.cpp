// The source end of a drag: see Dnd.h.
#include "x11/Dnd.h"

#include <InterfaceDefs.h>
#include <OS.h>

#include "app/MessagePrivate.h"
#include "x11/Connection.h"
#include "x11/Xcb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmoor::x11 {

namespace {

constexpr uint32 kEscapeKeysym = 0xff1b;
// Larger answers go in INCR steps of this size.
constexpr size_t kIncrChunk = 256 * 1024;

} // namespace

// Carries a drag from the button press to its first motion, with fMutex held throughout. Returns
// B_BUSY while another drag still follows the pointer, B_BAD_VALUE when the message cannot be
// flattened, and B_ERROR when the selection or the pointer cannot be had. The new state is
// gathered in locals and put into fSource last, so a failed start leaves fSource idle.
status_t Dnd::StartDrag(xcb_window_t origin, const BMessage& message, DragImage image)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fSource.phase == SourcePhase::kDragging)
        return B_BUSY;
    if (fSource.phase != SourcePhase::kIdle) {
        // The last drag still waits on its target; a new press ends that wait.
        if (fSource.phase == SourcePhase::kReleased)
            _SourceLeaveTarget();
        // Also reached from kDropped, where no Leave goes out because the target already has its
        // Drop.
        _SourceFinish();
    }
    dnd::Offer offer;
    // Comes before anything is asked of the X server, so a message that cannot be offered leaves
    // nothing to undo.
    if (dnd::MakeOffer(message, &offer) != B_OK)
        return B_BAD_VALUE;
    const Atoms& a = *fAtoms;
    xcb_window_t root = fConnection->Root();

    // The selection is ours from the press on, never from "now": a request made with an
    // older timestamp belongs to an older drag.
    xcb_timestamp_t time = fLastPressTime;
    xcb_set_selection_owner(fXcb, fWindow, a.selection, time);
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(fXcb, xcb_get_selection_owner(fXcb, a.selection), nullptr));
    // Setting an owner has no reply, and the server ignores it when the time is older than the
    // selection's last change. Asking for the owner is how a refusal shows.
    if (!owner || owner->owner != fWindow)
        return B_ERROR;

    // The order matters: _SourceSendEnter puts the first three types into the Enter message
    // itself. A message with a color and text offers six types, one with neither offers a single
    // type.
    std::vector<xcb_atom_t> types = {a.message};
    if (offer.hasColor)
        types.push_back(a.color);
    if (offer.hasText) {
        for (xcb_atom_t text : {a.utf8, a.textUtf8, a.textPlain, xcb_atom_t(XCB_ATOM_STRING)})
            types.push_back(text);
    }
    // Must be in place before the first Enter, since a target that is told of more than three
    // types reads the full list from this property.
    xcb_change_property(fXcb, XCB_PROP_MODE_REPLACE, fWindow, a.typeList, XCB_ATOM_ATOM, 32,
                        static_cast<uint32>(types.size()), types.data());

    // The whole pointer and the keyboard, for the drop anywhere and for Escape.
    auto grabPointer = [&] {
        Reply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
            fXcb,
            xcb_grab_pointer(fXcb, 0, root,
                             XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION,
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                             XCB_CURRENT_TIME),
            nullptr));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    };
    bool pointerGrabbed = grabPointer();
    // Another client may hold the pointer for a moment. Ten more tries, 10 ms apart, wait about
    // 100 ms at most, with fMutex held.
    for (int attempt = 0; !pointerGrabbed && attempt < 10; attempt++) {
        snooze(10000);
        pointerGrabbed = grabPointer();
    }
    // Asked after the grab on purpose: a button released before the grab took hold sends no
    // release event to it, and the drag would then hang on the pointer with nothing to end it.
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(fXcb, xcb_query_pointer(fXcb, root), nullptr));
    uint32 buttons = pointer ? ButtonsFromState(pointer->mask) : 0;
    if (!pointerGrabbed || buttons == 0) {
        // Released already (or the pointer is someone else's): no drag.
        if (pointerGrabbed)
            xcb_ungrab_pointer(fXcb, XCB_CURRENT_TIME);
        // Given back with the time it was taken with, so that the server ignores this if someone
        // else has become the owner since.
        xcb_set_selection_owner(fXcb, XCB_NONE, a.selection, time);
        xcb_flush(fXcb);
        return B_ERROR;
    }
    // A refused keyboard grab does not stop the drag; it is recorded in keyboardGrabbed and the
    // drag goes on with the pointer alone.
    Reply<xcb_grab_keyboard_reply_t> keyboard(
        xcb_grab_keyboard_reply(fXcb,
                                xcb_grab_keyboard(fXcb, 0, root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr));

    std::vector<xcb_keycode_t> escapeKeys;
    const xcb_setup_t* setup = xcb_get_setup(fXcb);
    // Fits a uint8 because X keycodes start at 8 or above: 8 to 255 gives 248.
    uint8 count = static_cast<uint8>(setup->max_keycode - setup->min_keycode + 1);
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        fXcb, xcb_get_keyboard_mapping(fXcb, setup->min_keycode, count), nullptr));
    if (mapping) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        int perKey = mapping->keysyms_per_keycode;
        // The table holds perKey keysyms for one keycode after another. With min_keycode 8 and
        // perKey 7, key 1 covers entries 7 to 13 and stands for keycode 9. A keycode counts if
        // Escape is on one of its levels, and the break keeps it from being listed twice.
        for (int key = 0; key < count; key++) {
            for (int level = 0; level < perKey; level++) {
                if (syms[key * perKey + level] == kEscapeKeysym) {
                    escapeKeys.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + key));
                    break;
                }
            }
        }
    }

    Reply<xcb_get_selection_owner_reply_t> compositor(
        xcb_get_selection_owner_reply(fXcb, xcb_get_selection_owner(fXcb, a.compositor), nullptr));
    // The selection having an owner is the sign that a compositor runs; the drag image is told, as
    // it is built for one case or the other.
    bool composited = compositor && compositor->owner != XCB_NONE;

    fSource = Source();
    fSource.phase = SourcePhase::kDragging;
    fSource.origin = origin;
    fSource.message = message;
    message.DropPoint(&fSource.offset);
    fSource.offer = std::move(offer);
    fSource.types = std::move(types);
    fSource.ownedSince = time;
    fSource.pointerGrabbed = true;
    fSource.keyboardGrabbed = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    fSource.escapeKeys = std::move(escapeKeys);
    // The origin is listed from the start, so it hears of the drag's end even if the pointer is
    // never over it again.
    fSource.visited.push_back(origin);
    if (image.width > 0 && image.height > 0) {
        fSource.image = std::make_unique<DndImage>(fConnection, image, a.windowType,
                                                   a.windowTypeDnd, composited);
    }
    // The window under the pointer learns of the drag now, without waiting for a move. The pointer
    // reply is not null here: without it, buttons would be 0 and the drag given up above.
    _SourceMotion(pointer->root_x, pointer->root_y, time, buttons);
    return B_OK;
}

// Moves the image, changes the target if the pointer is over another window, then tells the target
// the position: by a posted motion for our own windows, by a Position message for others.
// StartDrag and _SourceRelease call it too, for the first and last points.
void Dnd::_SourceMotion(int32 x, int32 y, xcb_timestamp_t time, uint32 buttons)
{
    if (fSource.phase != SourcePhase::kDragging)
        return;
    fSource.x = x;
    fSource.y = y;
    fSource.buttons = buttons;
    if (fSource.image)
        fSource.image->MoveTo(x, y);

    Target target = _FindTarget(x, y);
    // The old target gets its Leave before the new one gets its Enter. The flags are cleared
    // because they describe answers of the old target; _SourceStatus drops a late one by its
    // window.
    if (target.window != fSource.target.window) {
        _SourceLeaveTarget();
        fSource.target = target;
        fSource.accepted = false;
        fSource.positionOutstanding = false;
        fSource.positionPending = false;
        if (target.window != 0 && !target.own)
            _SourceSendEnter();
    }
    if (fSource.target.window == 0)
        return;
    if (fSource.target.own) {
        xcb_window_t window = fSource.target.window;
        // Keeps a window in the list once however often the pointer comes back, so that
        // _SourceFinish posts one end to it.
        if (std::find(fSource.visited.begin(), fSource.visited.end(), window) ==
            fSource.visited.end())
            fSource.visited.push_back(window);
        _PostDragMotion(window, fSource.message, x, y, buttons, false);
        return;
    }
    if (fSource.positionOutstanding) {
        // One position at a time: the newest waits for the answer to the last.
        fSource.positionPending = true;
        fSource.pendingX = x;
        fSource.pendingY = y;
        fSource.pendingTime = time;
        return;
    }
    _SourceSendPosition(x, y, time);
}

// Tells the current target that the drag has gone and forgets it. A second call finds no target
// and does nothing, so callers need not check first. The target is cleared last, since the
// reference above points into fSource.
void Dnd::_SourceLeaveTarget()
{
    const Target& target = fSource.target;
    if (target.window == 0)
        return;
    if (target.own) {
        _PostDragMotion(target.window, fSource.message, fSource.x, fSource.y, fSource.buttons,
                        true);
    } else if (fSource.entered) {
        uint32 data[5] = {fWindow, 0, 0, 0, 0};
        _SendClientMessage(target.sendTo, target.window, fAtoms->leave, data);
    }
    fSource.entered = false;
    fSource.target = Target();
}

void Dnd::_SourceSendEnter()
{
    const Target& target = fSource.target;
    const std::vector<xcb_atom_t>& types = fSource.types;
    // The version goes in the top byte, and bit 0 says that there are more than three types:
    // version 5 with six types gives 0x05000001. Unused slots stay 0, which is no atom.
    uint32 data[5] = {fWindow, (target.version << 24) | (types.size() > 3 ? 1u : 0u), 0, 0, 0};
    for (size_t i = 0; i < 3 && i < types.size(); i++)
        data[2 + i] = types[i];
    _SendClientMessage(target.sendTo, target.window, fAtoms->enter, data);
    fSource.entered = true;
}

void Dnd::_SourceSendPosition(int32 x, int32 y, xcb_timestamp_t time)
{
    const Target& target = fSource.target;
    // Both coordinates share one word, x in the upper half: 300, 200 becomes 0x012C00C8. The step
    // through uint16 keeps the sign bits of a negative y from spilling into x.
    uint32 data[5] = {fWindow, 0, (uint32(uint16(x)) << 16) | uint16(y), time, fAtoms->actionCopy};
    _SendClientMessage(target.sendTo, target.window, fAtoms->position, data);
    fSource.positionOutstanding = true;
    fSource.positionPending = false;
}

// Takes the target's answer to the last position. It still counts in kReleased, where the drop
// waits for it, but not after the Drop is sent, nor from a window the drag has left.
void Dnd::_SourceStatus(const xcb_client_message_event_t* event)
{
    if (fSource.phase == SourcePhase::kIdle || fSource.phase == SourcePhase::kDropped ||
        fSource.target.own || event->data.data32[0] != fSource.target.window)
        return;
    // Acceptance needs both the flag and an action; a target that sets the bit but names no action
    // counts as refusing.
    fSource.accepted = (event->data.data32[1] & 1) != 0 && event->data.data32[4] != XCB_NONE;
    fSource.positionOutstanding = false;
    // A newer position makes this answer outdated, so that one goes out first. After a release
    // this puts off the decision until the target has answered for the point of the drop.
    if (fSource.positionPending) {
        _SourceSendPosition(fSource.pendingX, fSource.pendingY, fSource.pendingTime);
        return;
    }
    if (fSource.phase == SourcePhase::kReleased)
        _SourceDecideDrop();
}

// Ends the user's part of the drag. One of our own windows gets the drop at once; another
// program's window must first answer the release position, so the rest happens in _SourceStatus,
// or in _SourceExpire if no answer comes.
void Dnd::_SourceRelease(int32 x, int32 y, xcb_timestamp_t time)
{
    // The pointer may have moved since the last motion: the drop is where the button rose.
    _SourceMotion(x, y, time, 0);
    fSource.releaseTime = time;
    // Pointer and keyboard are freed before the wait for the target, so that a slow program cannot
    // hold up the user's input.
    _SourceEndInteraction();
    const Target target = fSource.target;
    if (target.window == 0) {
        _SourceFinish();
        return;
    }
    if (target.own) {
        _PostDrop(target.window, fSource.message, x, y, fSource.offset);
        _SourceFinish();
        return;
    }
    fSource.phase = SourcePhase::kReleased;
    fSource.deadline = system_time() + kAnswerTimeout;
    _WakeTimer();
    if (!fSource.positionOutstanding)
        _SourceDecideDrop();
}

void Dnd::_SourceDecideDrop()
{
    // Refused: the target gets a Leave in place of the Drop, and the drag is over.
    if (!fSource.accepted) {
        _SourceLeaveTarget();
        _SourceFinish();
        return;
    }
    const Target& target = fSource.target;
    uint32 data[5] = {fWindow, 0, fSource.releaseTime, 0, 0};
    _SendClientMessage(target.sendTo, target.window, fAtoms->drop, data);
    // The selection stays ours and the offer stays in fSource, because the target may fetch the
    // data only now. Its Finished message or the new deadline ends this phase.
    fSource.phase = SourcePhase::kDropped;
    fSource.deadline = system_time() + kAnswerTimeout;
    _WakeTimer();
}

// Whether the target reports success is not looked at: either answer ends the drag.
void Dnd::_SourceFinished(const xcb_client_message_event_t* event)
{
    if (fSource.phase != SourcePhase::kDropped || event->data.data32[0] != fSource.target.window)
        return;
    _SourceFinish();
}

// The Leave has to come first, since _SourceFinish wipes the target it is sent to.
void Dnd::_SourceCancel()
{
    _SourceLeaveTarget();
    _SourceEndInteraction();
    _SourceFinish();
}

// Clears what it gives back, so that the second call, made by _SourceFinish after a release,
// ungrabs nothing twice.
void Dnd::_SourceEndInteraction()
{
    if (fSource.pointerGrabbed)
        xcb_ungrab_pointer(fXcb, XCB_CURRENT_TIME);
    if (fSource.keyboardGrabbed)
        xcb_ungrab_keyboard(fXcb, XCB_CURRENT_TIME);
    fSource.pointerGrabbed = false;
    fSource.keyboardGrabbed = false;
    fSource.image.reset();
    xcb_flush(fXcb);
}

// Returns the source to idle from whatever phase it is in. The visited windows and ownedSince are
// used before fSource is replaced. Transfers under way are kept in fTransfers with their own bytes
// and go on without it.
void Dnd::_SourceFinish()
{
    _SourceEndInteraction();
    for (xcb_window_t window : fSource.visited)
        _PostDragEnded(window);
    // Only the ownership this drag took: a later owner's stays.
    xcb_set_selection_owner(fXcb, XCB_NONE, fAtoms->selection, fSource.ownedSince);
    xcb_flush(fXcb);
    fSource = Source();
}

void Dnd::_SourceExpire(bigtime_t now)
{
    // Transfers have deadlines of their own and may outlive their drag, so they are swept before
    // the phase check below returns.
    for (auto it = fTransfers.begin(); it != fTransfers.end();) {
        if ((*it)->deadline <= now)
            it = fTransfers.erase(it);
        else
            ++it;
    }
    if ((fSource.phase != SourcePhase::kReleased && fSource.phase != SourcePhase::kDropped) ||
        now < fSource.deadline)
        return;
    // The target never answered: it gets a Leave if it never got the drop.
    if (fSource.phase == SourcePhase::kReleased)
        _SourceLeaveTarget();
    _SourceFinish();
}

// #pragma mark - serving the selection

void Dnd::_ServeRequest(const xcb_selection_request_event_t* request)
{
    const Atoms& a = *fAtoms;
    // A property is named in the answer by the branches that write one; the other paths leave the
    // answer as it was made, and it is sent in either case.
    xcb_selection_notify_event_t notify = SelectionNotifyFor(request);
    // Clients of the old conventions leave the property out: the target names it then.
    xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
    bool ours = fSource.phase != SourcePhase::kIdle && request->selection == a.selection;
    // Timestamps are 32-bit milliseconds and wrap after about 49.7 days, so the signed difference
    // is compared. Owned since 0xFFFFFFF0 and asked at 0x00000010, the difference is 32 and the
    // request is in time.
    bool inTime = request->time == XCB_CURRENT_TIME ||
                  static_cast<int32>(request->time - fSource.ownedSince) >= 0;
    dnd::DataKind kind;
    std::vector<uint8> bytes;
    int format = 8;
    if (!ours || !inTime) {
        // refused
    } else if (request->target == a.targets) {
        std::vector<xcb_atom_t> targets = fSource.types;
        targets.push_back(a.targets);
        targets.push_back(a.text);
        xcb_change_property(fXcb, XCB_PROP_MODE_REPLACE, request->requestor, property,
                            XCB_ATOM_ATOM, 32, static_cast<uint32>(targets.size()), targets.data());
        notify.property = property;
    } else if (request->target == a.timestamp) {
        uint32 since = fSource.ownedSince;
        xcb_change_property(fXcb, XCB_PROP_MODE_REPLACE, request->requestor, property,
                            XCB_ATOM_INTEGER, 32, 1, &since);
        notify.property = property;
    } else if (_IsDataAtom(request->target, &kind) &&
               dnd::DataFor(fSource.offer, kind, &bytes, &format)) {
        xcb_atom_t type = request->target == a.text ? a.utf8 : request->target;
        // The server counts items, not bytes: eight bytes of format 16 are written as four items.
        size_t unit = static_cast<size_t>(format / 8);
        if (bytes.size() > kIncrChunk) {
            // Too large for one request: the requestor deletes the property for every step.
            auto transfer = std::make_unique<Transfer>();
            transfer->requestor = request->requestor;
            transfer->property = property;
            transfer->type = type;
            transfer->format = static_cast<uint8>(format);
            transfer->data = std::move(bytes);
            transfer->deadline = system_time() + kAnswerTimeout;
            uint32 events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
            // Selected before the INCR property is written, so that the deletion asking for the
            // first step cannot be missed.
            xcb_change_window_attributes(fXcb, request->requestor, XCB_CW_EVENT_MASK, events);
            // The INCR property holds the total size, not data; the data follows in
            // _ServeIncrStep.
            uint32 size = static_cast<uint32>(transfer->data.size());
            xcb_change_property(fXcb, XCB_PROP_MODE_REPLACE, request->requestor, property, a.incr,
                                32, 1, &size);
            fTransfers.push_back(std::move(transfer));
            _WakeTimer();
        } else {
            xcb_change_property(fXcb, XCB_PROP_MODE_REPLACE, request->requestor, property, type,
                                static_cast<uint8>(format),
                                static_cast<uint32>(bytes.size() / unit), bytes.data());
        }
        notify.property = property;
    }
    // Sent after the property is written, since the requestor reads it as soon as this event
    // arrives.
    xcb_send_event(fXcb, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(fXcb);
}

// Sends the next piece when the requestor has deleted the last. Returns false if the event belongs
// to no transfer here, true if it was ours, even when nothing had to be done.
bool Dnd::_ServeIncrStep(const xcb_property_notify_event_t* event)
{
    auto found = std::find_if(fTransfers.begin(), fTransfers.end(), [&](const auto& transfer) {
        return transfer->requestor == event->window && transfer->property == event->atom;
    });
    if (found == fTransfers.end())
        return false;
    Transfer& transfer = **found;
    // Our own writes raise this event as well, as a new value; a deletion is what asks for more.
    if (event->state != XCB_PROPERTY_DELETE)
        return true;
    // The requestor has taken the empty step, so the transfer is complete and its window needs no
    // more watching.
    if (transfer.finished) {
        uint32 none[] = {0};
        xcb_change_window_attributes(fXcb, transfer.requestor, XCB_CW_EVENT_MASK, none);
        xcb_flush(fXcb);
        fTransfers.erase(found);
        return true;
    }
    // 300000 bytes go out as 262144, then 37856, then 0. The step of no bytes is how the requestor
    // learns that the data is complete.
    size_t length = std::min(kIncrChunk, transfer.data.size() - transfer.sent);
    size_t unit = transfer.format / 8;
    xcb_change_property(fXcb, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                        transfer.type, transfer.format, static_cast<uint32>(length / unit),
                        transfer.data.data() + transfer.sent);
    transfer.sent += length;
    // The empty step that ends the transfer is written after the last one with data.
    transfer.finished = length == 0;
    transfer.deadline = system_time() + kAnswerTimeout;
    xcb_flush(fXcb);
    return true;
}

} // namespace velmoor::x11
