// The target end of a drag from another process: see Dnd.h.
#include "x11/Dnd.h"

#include <InterfaceDefs.h>
#include <OS.h>

#include "x11/Connection.h"
#include "x11/Xcb.h"

#include <cstdlib>
#include <cstring>

namespace velmoor::x11 {

// Starts the state of a drag over one of our windows: picks the type to fetch and watches the
// source. No data is asked for yet, because an Enter has no timestamp; the first Position brings
// one.
void Dnd::_TargetEnter(const xcb_client_message_event_t* event)
{
    xcb_window_t source = event->data.data32[0];
    uint32 version = event->data.data32[1] >> 24;
    if (!fConnection->IsOwnWindow(event->window) || version < 3 || source == XCB_NONE)
        return;
    // The Finished has to go out before the reset, which forgets the source it is addressed to.
    if (fTarget.active) {
        // A new drag ends the last one; a drop of it that still waits for its data fails.
        if (fTarget.dropped)
            _TargetSendFinished(false);
        _TargetReset(true);
    }
    const Atoms& a = *fAtoms;
    std::vector<xcb_atom_t> types;
    // Bit 0 says that there are more than three types, and the full list is then a property of the
    // source's window. Otherwise the three slots of the message hold them, with empty ones as
    // XCB_NONE.
    if (event->data.data32[1] & 1) {
        types = _ReadAtoms(source, a.typeList);
    } else {
        for (int i = 2; i < 5; i++) {
            if (event->data.data32[i] != XCB_NONE)
                types.push_back(event->data.data32[i]);
        }
    }
    fTarget = TargetDrag();
    fTarget.active = true;
    fTarget.source = source;
    fTarget.window = event->window;
    fTarget.version = version;
    // Ours first, then a color over text (a color chooser offers both), UTF-8 over Latin-1.
    for (xcb_atom_t wanted :
         {a.message, a.color, a.utf8, a.textUtf8, xcb_atom_t(XCB_ATOM_STRING), a.textPlain}) {
        // The first match in our order wins, whatever the source's order. With no match haveKind
        // stays false: positions are then refused and a drop is answered as failed.
        if (std::find(types.begin(), types.end(), wanted) != types.end() &&
            _IsDataAtom(wanted, &fTarget.kind)) {
            fTarget.type = wanted;
            fTarget.haveKind = true;
            break;
        }
    }
    // The source's end counts as its Leave.
    uint32 events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(fXcb, source, XCB_CW_EVENT_MASK, events);
    xcb_flush(fXcb);
}

void Dnd::_TargetPosition(const xcb_client_message_event_t* event)
{
    if (!fTarget.active || event->data.data32[0] != fTarget.source || fTarget.dropped)
        return;
    // The drag went to another of our windows without a new Enter. The old window's views get
    // their exit, but the fetched message is kept, as the drag is the same.
    if (event->window != fTarget.window) {
        if (!fConnection->IsOwnWindow(event->window))
            return;
        if (fTarget.motionPosted) {
            _PostDragMotion(fTarget.window, fTarget.message, fTarget.x, fTarget.y, 0, true);
            _PostDragEnded(fTarget.window);
        }
        fTarget.window = event->window;
        fTarget.motionPosted = false;
    }
    uint32 position = event->data.data32[2];
    // The cast to int16 brings back the sign: 0xFFFB in the upper half is x = -5.
    fTarget.x = static_cast<int16>(position >> 16);
    fTarget.y = static_cast<int16>(position & 0xffff);
    fTarget.havePosition = true;
    if (!fTarget.haveKind) {
        _TargetSendStatus(false);
        return;
    }
    _TargetSendStatus(true);
    // Fetched as soon as there is a timestamp to fetch it with, so that the views see it.
    if (!fTarget.requested)
        _TargetRequest(event->data.data32[3]);
    // Until the data has arrived there is nothing to show; _TargetDataArrived then posts the first
    // motion from the stored position.
    if (fTarget.haveMessage) {
        _PostDragMotion(fTarget.window, fTarget.message, fTarget.x, fTarget.y,
                        B_PRIMARY_MOUSE_BUTTON, false);
        fTarget.motionPosted = true;
    }
}

// Ignored once dropped, because the drop then ends with a Finished message from us.
void Dnd::_TargetLeave(const xcb_client_message_event_t* event)
{
    if (!fTarget.active || event->data.data32[0] != fTarget.source || fTarget.dropped)
        return;
    _TargetReset(true);
}

// Delivers at once if the message is here, and otherwise makes sure that a fetch is under way. If
// one is already running nothing more is done: dropped is set, so _TargetDataArrived or
// _TargetFailed completes the drop.
void Dnd::_TargetDrop(const xcb_client_message_event_t* event)
{
    xcb_window_t source = event->data.data32[0];
    if (!fTarget.active || source != fTarget.source || fTarget.dropped) {
        // A drop we never agreed to still gets its answer.
        if (source != XCB_NONE && (!fTarget.active || source != fTarget.source)) {
            uint32 data[5] = {event->window, 0, XCB_NONE, 0, 0};
            _SendClientMessage(source, source, fAtoms->finished, data);
        }
        return;
    }
    fTarget.dropped = true;
    fTarget.dropTime = event->data.data32[2];
    // The first deadline this drag has; until here it is 0, which _TargetExpire takes as no limit.
    fTarget.deadline = system_time() + kAnswerTimeout;
    _WakeTimer();
    if (!fTarget.haveKind) {
        _TargetSendFinished(false);
        _TargetReset(true);
    } else if (fTarget.haveMessage) {
        _TargetDeliver();
    } else if (fTarget.failed) {
        // The early fetch failed: once more, with the drop's own timestamp.
        fTarget.failed = false;
        fTarget.retried = true;
        _TargetRequest(fTarget.dropTime);
    } else if (!fTarget.requested) {
        // This request already uses the drop's timestamp, so it counts as the second try and a
        // failure is final.
        fTarget.retried = true;
        _TargetRequest(fTarget.dropTime);
    }
}

void Dnd::_TargetRequest(xcb_timestamp_t time)
{
    const Atoms& a = *fAtoms;
    // Anything left from an earlier fetch must go first, or it could be read as this answer.
    xcb_delete_property(fXcb, fWindow, a.property);
    xcb_convert_selection(fXcb, fWindow, a.selection, fTarget.type, a.property, time);
    xcb_flush(fXcb);
    fTarget.requested = true;
    fTarget.incr = false;
    fTarget.incrData.clear();
}

void Dnd::_TargetSelectionNotify(const xcb_selection_notify_event_t* event)
{
    const Atoms& a = *fAtoms;
    // Filters out late answers: from a drag that is over, for another type, or after the message
    // is already complete.
    if (!fTarget.active || !fTarget.requested || fTarget.haveMessage ||
        event->selection != a.selection || event->target != fTarget.type)
        return;
    if (event->property == XCB_NONE) {
        _TargetFailed();
        return;
    }
    size_t limit = dnd::MaxBytes(fTarget.kind);
    // The length is in units of four bytes, and one more than the limit needs is asked for, so
    // that too much data shows up as too long. A limit of 8 asks for 3 units, 12 bytes.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        fXcb,
        xcb_get_property(fXcb, 1, fWindow, event->property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         static_cast<uint32>(limit / 4 + 1)),
        nullptr));
    if (!reply || reply->type == XCB_NONE) {
        _TargetFailed();
        return;
    }
    if (reply->type == a.incr) {
        // Reading it deleted it, which asks for the first step. (Deleting it again could
        // delete that step unread.)
        fTarget.incr = true;
        fTarget.incrData.clear();
        fTarget.incrType = 0;
        fTarget.incrFormat = 0;
        return;
    }
    auto length = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
    if (reply->bytes_after > 0 || length > limit) {
        // A read deletes the property only if it leaves no bytes behind, so a value cut short has
        // to be removed here.
        xcb_delete_property(fXcb, fWindow, event->property);
        xcb_flush(fXcb);
        _TargetFailed();
        return;
    }
    const auto* value = static_cast<const uint8*>(xcb_get_property_value(reply.get()));
    _TargetDataArrived(reply->type, reply->format, std::vector<uint8>(value, value + length));
}

// Collects one step of an INCR transfer. Reading the property deletes it, which asks the source
// for the next step; a step of no bytes ends the data.
bool Dnd::_TargetIncrStep(const xcb_property_notify_event_t* event)
{
    const Atoms& a = *fAtoms;
    if (!fTarget.active || !fTarget.incr || event->atom != a.property ||
        event->state != XCB_PROPERTY_NEW_VALUE)
        return true;
    size_t limit = dnd::MaxBytes(fTarget.kind);
    // What the limit still allows. With a limit of 1048576 and 786432 bytes collected, 262144 are
    // left. At 0 the request still asks for one unit, so the empty last step can be read and
    // further data is noticed.
    size_t room = limit - std::min(limit, fTarget.incrData.size());
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        fXcb,
        xcb_get_property(fXcb, 1, fWindow, a.property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         static_cast<uint32>(room / 4 + 1)),
        nullptr));
    if (!reply) {
        _TargetFailed();
        return true;
    }
    if (reply->type == XCB_NONE)
        return true; // gone already: not a step
    auto length = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
    if (reply->bytes_after > 0 || length > room) {
        xcb_delete_property(fXcb, fWindow, a.property);
        xcb_flush(fXcb);
        _TargetFailed();
        return true;
    }
    // After a drop each step renews the wait, so a long transfer fails when it stalls and not for
    // its total length.
    if (fTarget.dropped)
        fTarget.deadline = system_time() + kAnswerTimeout;
    if (length == 0) {
        fTarget.incr = false;
        std::vector<uint8> data = std::move(fTarget.incrData);
        // Type and format come from the last step that held data, as the empty step is not
        // recorded.
        _TargetDataArrived(fTarget.incrType, fTarget.incrFormat, data);
        return true;
    }
    const auto* value = static_cast<const uint8*>(xcb_get_property_value(reply.get()));
    fTarget.incrData.insert(fTarget.incrData.end(), value, value + length);
    fTarget.incrType = reply->type;
    fTarget.incrFormat = reply->format;
    return true;
}

void Dnd::_TargetDataArrived(xcb_atom_t type, uint8 format, const std::vector<uint8>& data)
{
    // Bytes are unflattened only if the source labels them with our own type. For the other kinds
    // the kind we asked for decides, and MessageFromData checks the content.
    if (fTarget.kind == dnd::DataKind::kMessage && type != fAtoms->message) {
        _TargetFailed();
        return;
    }
    BMessage message;
    if (dnd::MessageFromData(fTarget.kind, data.data(), data.size(), format, &message) != B_OK) {
        _TargetFailed();
        return;
    }
    // Only our own messages carry a drop offset; colors and text from elsewhere use none.
    fTarget.offset = BPoint(0, 0);
    if (fTarget.kind == dnd::DataKind::kMessage)
        message.DropPoint(&fTarget.offset);
    fTarget.message = std::move(message);
    fTarget.haveMessage = true;
    if (fTarget.dropped) {
        _TargetDeliver();
    } else if (fTarget.havePosition) {
        _PostDragMotion(fTarget.window, fTarget.message, fTarget.x, fTarget.y,
                        B_PRIMARY_MOUSE_BUTTON, false);
        fTarget.motionPosted = true;
    }
}

// Before a drop a failure is just noted, and _TargetDrop tries again. After a drop there is one
// more try with the drop's time; when that fails too, the source is told and the drag ends.
void Dnd::_TargetFailed()
{
    fTarget.incr = false;
    fTarget.incrData.clear();
    if (!fTarget.dropped) {
        fTarget.failed = true;
        return;
    }
    if (!fTarget.retried) {
        fTarget.retried = true;
        _TargetRequest(fTarget.dropTime);
        return;
    }
    _TargetSendFinished(false);
    _TargetReset(true);
}

void Dnd::_TargetDeliver()
{
    // A window that went in the meantime took nothing.
    bool delivered =
        _PostDrop(fTarget.window, fTarget.message, fTarget.x, fTarget.y, fTarget.offset);
    _TargetSendFinished(delivered);
    if (fTarget.motionPosted)
        _PostDragEnded(fTarget.window);
    // Cleared, and the reset called with false, so that the views get no exit motion after the
    // drop they have just received.
    fTarget.motionPosted = false;
    _TargetReset(false);
}

void Dnd::_TargetSendStatus(bool accept)
{
    // Bit 1: a position for every move, with no rectangle to spare them.
    uint32 data[5] = {fTarget.window, (accept ? 1u : 0u) | 2u, 0, 0,
                      accept ? fAtoms->actionCopy : xcb_atom_t(XCB_NONE)};
    _SendClientMessage(fTarget.source, fTarget.source, fAtoms->status, data);
}

void Dnd::_TargetSendFinished(bool accepted)
{
    uint32 data[5] = {fTarget.window, accepted ? 1u : 0u,
                      accepted ? fAtoms->actionCopy : xcb_atom_t(XCB_NONE), 0, 0};
    _SendClientMessage(fTarget.source, fTarget.source, fAtoms->finished, data);
}

void Dnd::_TargetSourceGone()
{
    // Nobody to answer: the views forget the drag, nothing is delivered.
    fTarget.source = XCB_NONE;
    _TargetReset(true);
}

// Ends the drag on our side from any state. The views' exit and the source's event mask need
// fTarget's values, so it is replaced last. The source is not answered here; callers that owe it a
// Finished send that first.
void Dnd::_TargetReset(bool exitViews)
{
    if (exitViews && fTarget.motionPosted) {
        _PostDragMotion(fTarget.window, fTarget.message, fTarget.x, fTarget.y, 0, true);
        _PostDragEnded(fTarget.window);
    }
    if (fTarget.source != XCB_NONE) {
        uint32 none[] = {0};
        xcb_change_window_attributes(fXcb, fTarget.source, XCB_CW_EVENT_MASK, none);
    }
    xcb_delete_property(fXcb, fWindow, fAtoms->property);
    xcb_flush(fXcb);
    fTarget = TargetDrag();
}

void Dnd::_TargetExpire(bigtime_t now)
{
    // The deadline is set by a drop, so a drag that merely hovers does not expire.
    if (!fTarget.active || fTarget.deadline == 0 || now < fTarget.deadline)
        return;
    _TargetSendFinished(false);
    _TargetReset(true);
}

} // namespace velmoor::x11
