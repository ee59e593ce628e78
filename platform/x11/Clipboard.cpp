// The CLIPBOARD and PRIMARY selections for the text views, each on a connection of its own.
//
// Owning a selection means answering other programs' requests for it at any time, so a
// thread of ours keeps a small unmapped window and serves SelectionRequest events there,
// independent of the windows' event thread. Reading asks the owner to convert the selection
// into a property of that window and waits for the answer, large answers arriving in INCR
// chunks.
#include "x11/Clipboard.h"
#include "x11/Xcb.h"

#include <OS.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmoor::x11 {

namespace {

// One selection with its connection, window and event thread. _Run alone reads events; it records
// what arrives as a counter and the latest values under fLock, then wakes fChanged. SetText and
// GetText run on the callers' threads: they note a counter, send a request and wait for the
// counter to grow. Neither may be called from the event thread, which would then wait for itself.
class Owner
{
public:
    static Owner* Get(ClipboardSelection which);

    status_t SetText(const std::string& text);
    status_t GetText(std::string* text, bigtime_t timeout);

private:
    explicit Owner(const char* selection) : fSelectionName(selection) {}
    bool _Connect();
    void _Run();
    void _HandleRequest(const xcb_selection_request_event_t* request);
    // Reads and deletes the property of our window; false when it is missing.
    bool _TakeProperty(xcb_atom_t* type, std::string* data);
    template <typename Predicate>
    bool _WaitUntil(std::unique_lock<std::mutex>& lock, bigtime_t deadline, Predicate done);

    // The pointer is kept, not the text, so the name must live as long as the object; Get passes
    // string literals.
    const char* fSelectionName;
    xcb_connection_t* fConnection = nullptr;
    xcb_window_t fWindow = 0;
    xcb_atom_t fSelection = 0, fUtf8 = 0, fTargets = 0, fText = 0, fTimestamp = 0, fIncr = 0,
               fProperty = 0, fAtomType = 0, fInteger = 0;
    uint32 fMaxRequestBytes = 0;

    // Guards the text, ownership, counters and latest values below, shared by the callers and the
    // event thread. A read takes fReadLock first and then this one; keep that order.
    std::mutex fLock;
    std::condition_variable fChanged;
    std::mutex fReadLock; // one read at a time
    std::string fOwnedText;
    bool fOwned = false;
    xcb_timestamp_t fOwnedSince = XCB_CURRENT_TIME;
    // The latest PropertyNotify on our property, counted, and its time.
    uint64 fPropertyEvents = 0;
    // Tells a newly written value from a deletion, both of which are announced by the same event.
    uint8 fPropertyState = 0;
    xcb_timestamp_t fPropertyTime = XCB_CURRENT_TIME;
    // The latest SelectionNotify for our reads, counted.
    uint64 fNotifyEvents = 0;
    // XCB_NONE here means that the owner could not supply the target asked for.
    xcb_atom_t fNotifyProperty = XCB_NONE;
};

Owner* Owner::Get(ClipboardSelection which)
{
    // Each lives as long as the process: its thread may be serving another program at exit.
    auto make = [](const char* name) {
        auto* made = new Owner(name);
        if (!made->_Connect()) {
            delete made;
            return static_cast<Owner*>(nullptr);
        }
        return made;
    };
    // A function's static is set up once even when several threads arrive together, so a selection
    // gets one window and one thread. The result is kept as it is, null included.
    if (which == ClipboardSelection::kPrimary) {
        static Owner* primary = make("PRIMARY");
        return primary;
    }
    static Owner* clipboard = make("CLIPBOARD");
    return clipboard;
}

bool Owner::_Connect()
{
    int screenNumber = 0;
    fConnection = ConnectToDisplay(&screenNumber);
    if (fConnection == nullptr)
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(fConnection));
    // The iterator can only step forward, so the screen is reached by counting; rem drops to 0 if
    // there are fewer screens than its number.
    for (int i = 0; i < screenNumber && screens.rem > 0; i++)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(fConnection);
        fConnection = nullptr;
        return false;
    }
    xcb_screen_t* screen = screens.data;
    fWindow = xcb_generate_id(fConnection);
    // Property notices serve two purposes: they bring SetText a server time, and GetText the
    // arrival of chunks.
    uint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never mapped. It is there to own the selection, to hold the transfer property
    // and to receive events.
    xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, fWindow, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    std::string property = std::string("_VELMOOR_") + fSelectionName;
    const AtomName atoms[] = {{&fSelection, fSelectionName}, {&fUtf8, "UTF8_STRING"},
                              {&fTargets, "TARGETS"},        {&fText, "TEXT"},
                              {&fTimestamp, "TIMESTAMP"},    {&fIncr, "INCR"},
                              {&fProperty, property.c_str()}};
    InternAtoms(fConnection, atoms);
    // These two atoms are predefined by the protocol, so they needn't be looked up by name.
    fAtomType = XCB_ATOM_ATOM;
    fInteger = XCB_ATOM_INTEGER;
    // The protocol counts request lengths in units of four bytes.
    fMaxRequestBytes = xcb_get_maximum_request_length(fConnection) * 4;
    xcb_flush(fConnection);
    // Started last, because the thread reads the window, the atoms and the size limit without a
    // lock: they must be set by now and not change later.
    std::thread([this] { _Run(); }).detach();
    return true;
}

template <typename Predicate>
bool Owner::_WaitUntil(std::unique_lock<std::mutex>& lock, bigtime_t deadline, Predicate done)
{
    // The condition is tested with the lock held, before the first wait and after each wake-up, so
    // an earlier notice isn't missed and a stray wake-up does no harm. The time left is worked out
    // anew each round, so repeated wake-ups don't extend the deadline.
    while (!done()) {
        bigtime_t left = deadline - system_time();
        if (left <= 0)
            return false;
        fChanged.wait_for(lock, std::chrono::microseconds(left));
    }
    return true;
}

void Owner::_Run()
{
    // A null event means that the connection has failed, which ends the thread.
    while (xcb_generic_event_t* raw = xcb_wait_for_event(fConnection)) {
        auto event = TakeReply(raw);
        // The top bit marks events sent by another client. SelectionNotify arrives that way from
        // the owner, so the bit is masked off before comparing.
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            _HandleRequest(reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
            break;
        // Another program has taken the selection; from now on GetText asks that owner instead of
        // returning our text.
        case XCB_SELECTION_CLEAR: {
            std::lock_guard<std::mutex> lock(fLock);
            fOwned = false;
            fOwnedText.clear();
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
            std::lock_guard<std::mutex> lock(fLock);
            fNotifyProperty = notify->property;
            fNotifyEvents++;
            fChanged.notify_all();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
            // The window may have other properties; counting their changes would wake the waiting
            // callers for nothing.
            if (notify->window != fWindow || notify->atom != fProperty)
                break;
            std::lock_guard<std::mutex> lock(fLock);
            fPropertyState = notify->state;
            fPropertyTime = notify->time;
            fPropertyEvents++;
            fChanged.notify_all();
            break;
        }
        default:
            break;
        }
    }
}

void Owner::_HandleRequest(const xcb_selection_request_event_t* request)
{
    // The state is copied under the lock and the server is spoken to without it, so a large answer
    // doesn't hold up SetText or GetText.
    std::string text;
    bool owned;
    xcb_timestamp_t since;
    {
        std::lock_guard<std::mutex> lock(fLock);
        text = fOwnedText;
        owned = fOwned;
        since = fOwnedSince;
    }
    // Old clients name no property: the answer then goes into one named as the target.
    xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
    bool answered = false;
    if (owned && request->selection == fSelection) {
        if (request->target == fTargets) {
            // The count passed below is in 32-bit items and has to match this list, which in turn
            // has to match the targets handled further down.
            xcb_atom_t targets[] = {fTargets, fUtf8, fText, XCB_ATOM_STRING, fTimestamp};
            xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                fAtomType, 32, 5, targets);
            answered = true;
        } else if (request->target == fTimestamp) {
            xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                fInteger, 32, 1, &since);
            answered = true;
        } else if ((request->target == fUtf8 || request->target == fText ||
                    request->target == XCB_ATOM_STRING) &&
                   text.size() + 64 < fMaxRequestBytes) {
            // This side answers in one request; a text too long for that gets the same reply as an
            // unknown target.
            std::string data = text;
            // TEXT leaves the encoding to the owner, so it is answered as UTF-8 too, and the type
            // tells the requester which it got.
            xcb_atom_t type = fUtf8;
            if (request->target == XCB_ATOM_STRING) {
                // Latin-1 for the oldest clients: what does not fit becomes '?'.
                data.clear();
                for (size_t i = 0; i < text.size();) {
                    uint8 byte = static_cast<uint8>(text[i]);
                    if (byte < 0x80) {
                        data += text[i++];
                    } else if ((byte & 0xE0) == 0xC0 && i + 1 < text.size() && byte <= 0xC3) {
                        // The lead bytes C2 and C3 cover U+0080 to U+00FF. The bytes C3 A9 give (3
                        // << 6) | 0x29 = 0xE9, the Latin-1 e with an acute accent.
                        data += static_cast<char>(((byte & 0x03) << 6) |
                                                  (static_cast<uint8>(text[i + 1]) & 0x3F));
                        i += 2;
                    } else {
                        // The continuation bytes are skipped with their lead byte, so a character
                        // gives one mark: the euro sign, E2 82 AC, becomes a single '?'.
                        data += '?';
                        i++;
                        while (i < text.size() && (static_cast<uint8>(text[i]) & 0xC0) == 0x80)
                            i++;
                    }
                }
                type = XCB_ATOM_STRING;
            }
            xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                type, 8, static_cast<uint32>(data.size()), data.data());
            answered = true;
        }
    }

    // Sent for refused requests too, since the requester would otherwise wait in vain. It must
    // follow the property change, because the requester reads the property as soon as it gets this
    // notice.
    xcb_selection_notify_event_t notify = SelectionNotifyFor(request);
    if (answered)
        notify.property = property;
    xcb_send_event(fConnection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(fConnection);
}

status_t Owner::SetText(const std::string& text)
{
    std::unique_lock<std::mutex> lock(fLock);
    // A server time for the ownership: the time of a change to our own property.
    uint64 seen = fPropertyEvents;
    // Appending nothing leaves the value alone, yet the server still announces a change with its
    // time. The counter was read under the lock that the event thread needs to raise it, so the
    // notice can't slip by unseen.
    xcb_change_property(fConnection, XCB_PROP_MODE_APPEND, fWindow, fProperty, fUtf8, 8, 0,
                        nullptr);
    xcb_flush(fConnection);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    // Waits at most half a second; after that XCB_CURRENT_TIME is used.
    if (_WaitUntil(lock, system_time() + 500000, [&] { return fPropertyEvents > seen; }))
        time = fPropertyTime;
    // Set before the server is asked for ownership, so a request that comes in right afterwards
    // already finds the text.
    fOwnedText = text;
    fOwned = true;
    fOwnedSince = time;
    lock.unlock();

    xcb_set_selection_owner(fConnection, fWindow, fSelection, time);
    // The server ignores a claim older than the present owner's without reporting an error, so the
    // owner is read back to learn whether it worked.
    auto owner = TakeReply(xcb_get_selection_owner_reply(
        fConnection, xcb_get_selection_owner(fConnection, fSelection), nullptr));
    if (owner == nullptr || owner->owner != fWindow) {
        std::lock_guard<std::mutex> relock(fLock);
        fOwned = false;
        return B_ERROR;
    }
    return B_OK;
}

bool Owner::_TakeProperty(xcb_atom_t* type, std::string* data)
{
    auto reply =
        TakeReply(xcb_get_property_reply(fConnection,
                                         xcb_get_property(fConnection, 1, fWindow, fProperty,
                                                          XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff),
                                         nullptr));
    // A property that exists but is empty still counts as taken, with empty data; only a missing
    // one gives false.
    if (reply == nullptr || reply->type == XCB_NONE)
        return false;
    *type = reply->type;
    int length = xcb_get_property_value_length(reply.get());
    const char* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    data->assign(value, static_cast<size_t>(std::max(length, 0)));
    return true;
}

// The text is written only when the result is B_OK. The timeout is in microseconds and covers both
// targets and all chunks, but not the wait for another read to finish.
status_t Owner::GetText(std::string* text, bigtime_t timeout)
{
    // Reads share one property and one set of counters, so two at once would take each other's
    // answers.
    std::lock_guard<std::mutex> reading(fReadLock);
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Our own text is returned directly, without a trip through the server.
        if (fOwned) {
            *text = fOwnedText;
            return B_OK;
        }
    }
    bigtime_t deadline = system_time() + timeout;
    // UTF-8 is asked for first; Latin-1 is the second choice, for owners that refuse it.
    for (xcb_atom_t target : {fUtf8, static_cast<xcb_atom_t>(XCB_ATOM_STRING)}) {
        std::unique_lock<std::mutex> lock(fLock);
        uint64 seen = fNotifyEvents;
        // Removes what an earlier, abandoned read may have left, which could otherwise be taken
        // for this answer.
        xcb_delete_property(fConnection, fWindow, fProperty);
        xcb_convert_selection(fConnection, fWindow, fSelection, target, fProperty,
                              XCB_CURRENT_TIME);
        xcb_flush(fConnection);
        if (!_WaitUntil(lock, deadline, [&] { return fNotifyEvents > seen; }))
            return B_TIMED_OUT;
        // The owner refused this target, so the next one is tried within the same deadline.
        if (fNotifyProperty == XCB_NONE)
            continue;
        uint64 propertySeen = fPropertyEvents;
        lock.unlock();

        xcb_atom_t type;
        std::string data;
        if (!_TakeProperty(&type, &data))
            return B_NAME_NOT_FOUND;
        if (type == fIncr) {
            // The owner sends the text in chunks, each after we deleted the last one.
            data.clear();
            lock.lock();
            propertySeen = fPropertyEvents;
            while (true) {
                if (!_WaitUntil(lock, deadline, [&] {
                        return fPropertyEvents > propertySeen &&
                               fPropertyState == XCB_PROPERTY_NEW_VALUE;
                    }))
                    return B_TIMED_OUT;
                propertySeen = fPropertyEvents;
                lock.unlock();
                std::string chunk;
                xcb_atom_t chunkType;
                if (!_TakeProperty(&chunkType, &chunk))
                    chunk.clear();
                lock.lock();
                // By the INCR convention a value of length zero marks the end of the text.
                if (chunk.empty())
                    break;
                data += chunk;
                // Deleting the chunk made one more notice; the next value comes after it.
                propertySeen = fPropertyEvents;
            }
            type = fUtf8;
        }
        if (type == XCB_ATOM_STRING) {
            // Latin-1 to UTF-8.
            std::string converted;
            for (char c : data) {
                uint8 byte = static_cast<uint8>(c);
                if (byte < 0x80) {
                    converted += c;
                } else {
                    // The top two bits go into the lead byte and the lower six into the second:
                    // 0xE9 becomes C3 A9, the reverse of the step in _HandleRequest.
                    converted += static_cast<char>(0xC0 | (byte >> 6));
                    converted += static_cast<char>(0x80 | (byte & 0x3F));
                }
            }
            data = converted;
        }
        *text = data;
        return B_OK;
    }
    // Reached when the owner has refused both targets, or when nobody owns the selection.
    return B_NAME_NOT_FOUND;
}

} // namespace

status_t SetSelectionText(const std::string& text, ClipboardSelection selection)
{
    // The first use of a selection opens its connection and starts its thread; a null owner means
    // that this failed.
    Owner* owner = Owner::Get(selection);
    return owner != nullptr ? owner->SetText(text) : B_ERROR;
}

status_t GetSelectionText(std::string* text, bigtime_t timeout, ClipboardSelection selection)
{
    Owner* owner = Owner::Get(selection);
    return owner != nullptr ? owner->GetText(text, timeout) : B_ERROR;
}

} // namespace velmoor::x11
