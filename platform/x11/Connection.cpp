/*
 * Opens the process's one connection to the X server and turns the events that arrive on it into
 * messages for the program's windows. Get opens it once: atoms, extensions, monitors and desktop
 * settings are read first, then the event thread starts. That thread passes an event to the
 * filters, then to handlers for the screen and the keyboard, and at last to the window it names,
 * found in a table under fWindowsMutex. Other threads read what the event thread leaves behind in
 * atomics or under small mutexes. A window has to leave the table before it is destroyed, as the
 * table holds plain pointers.
 */
#include "x11/Connection.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>

#include "app/StartupThreads.h"
#include "interface/CursorData.h"
#include "x11/Clipboard.h"
#include "x11/Dnd.h"
#include "x11/ExtensionRequests.h"
#include "x11/HostWindow.h"
#include "x11/Settings.h"
#include "x11/Xcb.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/bigreq.h>

namespace velmoor {

// Opens the display on the first call, so that call may block for the round trips of _Open. The
// result is null when there is no display.
Backend* Backend::Default()
{
    return x11::Connection::Get();
}

// Looks without opening: null before the first Default, and also after one that failed.
Backend* Backend::IfConnected()
{
    return x11::Connection::IfOpen();
}

} // namespace velmoor

namespace velmoor::x11 {

namespace {

// _Open indexes this array by the values of Atom up to Atom::kCount, so the names have to stand in
// the order of the enumeration. A name added to the list in one place alone would shift the atoms
// after it.
constexpr const char* kAtomNames[] = {
#define VELMOOR_X11_ATOM_NAME(name) #name,
    VELMOOR_X11_ATOMS(VELMOOR_X11_ATOM_NAME)
#undef VELMOOR_X11_ATOM_NAME
};

// In microseconds, as bigtime_t is: 0.4 seconds. _ReadSettings falls back to it when the desktop
// gives no positive double-click time.
constexpr bigtime_t kDefaultClickSpeed = 400000;

// Set in Get once the connection is fully read, so a thread that finds it non-null also sees the
// scale, the atoms and the cursor theme that were stored before it.
std::atomic<Connection*> sConnection{nullptr};

// X numbers the middle button 2 and the right one 3, while the middle one is the tertiary button
// here, hence the crossed order. Zero covers the wheel's 4 to 7 and any further button; _Dispatch
// tells those apart by the number itself.
uint32 ButtonBit(uint8 detail)
{
    switch (detail) {
    case 1:
        return B_PRIMARY_MOUSE_BUTTON;
    case 2:
        return B_TERTIARY_MOUSE_BUTTON;
    case 3:
        return B_SECONDARY_MOUSE_BUTTON;
    default:
        return 0;
    }
}

} // namespace

// The state of an X event tells the buttons held just before it, so a press is not yet in its own
// state and a release still is. _Dispatch corrects for that; a pointer query needs no correction.
uint32 ButtonsFromState(uint16 state)
{
    uint32 buttons = 0;
    if (state & XCB_BUTTON_MASK_1)
        buttons |= B_PRIMARY_MOUSE_BUTTON;
    if (state & XCB_BUTTON_MASK_2)
        buttons |= B_TERTIARY_MOUSE_BUTTON;
    if (state & XCB_BUTTON_MASK_3)
        buttons |= B_SECONDARY_MOUSE_BUTTON;
    return buttons;
}

// Reads a comma-separated list and gives inclusive frames in device pixels.
// "1920x1080+0+0,1280x1024+-1280+0" gives (0, 0, 1919, 1079) and (-1280, 0, -1, 1023). It is all
// or nothing: a fault in a later monitor also drops the ones before it, so false leaves the list
// empty. Null and empty text give false too.
bool ParseMonitorLayout(const char* text, std::vector<BRect>* monitors)
{
    monitors->clear();
    if (text == nullptr || *text == '\0')
        return false;
    // Each monitor is four numbers, each preceded by its separator: WIDTH "x" HEIGHT "+" X "+" Y.
    const char separators[] = {'\0', 'x', '+', '+'};
    const char* at = text;
    for (;;) {
        long values[4];
        for (int i = 0; i < 4; i++) {
            // A text that ends early stops here as well: its terminating zero matches no
            // separator, so the parse fails before reading past the end.
            if (i > 0 && *at++ != separators[i]) {
                monitors->clear();
                return false;
            }
            // A minus sign is taken for the position only, as a monitor may lie left of or above
            // the origin. In a width or height it fails the digit test that follows.
            bool negative = i >= 2 && *at == '-';
            if (negative)
                at++;
            // strtol would skip blanks and accept a sign of its own, so "+ 5" or "+-+5" would pass
            // without this test. It also refuses the empty entry after a trailing comma.
            if (*at < '0' || *at > '9') {
                monitors->clear();
                return false;
            }
            char* end = nullptr;
            values[i] = std::strtol(at, &end, 10);
            at = end;
            // 32767 is the largest coordinate of the X protocol's signed 16 bits. A number too
            // long for a long comes back from strtol as LONG_MAX and is refused here too. A zero
            // size would make a frame whose right edge lies left of its left one.
            if (values[i] > 32767 || (i < 2 && values[i] == 0)) {
                monitors->clear();
                return false;
            }
            if (negative)
                values[i] = -values[i];
        }
        monitors->emplace_back(values[2], values[3], values[2] + values[0] - 1,
                               values[3] + values[1] - 1);
        if (*at == '\0')
            return true;
        if (*at++ != ',') {
            monitors->clear();
            return false;
        }
    }
}

// The first caller opens the display while others that arrive meanwhile wait in call_once. A
// failure is final: sConnection stays null and later calls return null without another try. The
// resources are needed for the scale and the cursor theme alone and are dropped after both. The
// pointer is stored before the event thread starts, so code run by that thread already finds the
// connection through IfOpen.
Connection* Connection::Get()
{
    static std::once_flag opened;
    std::call_once(opened, [] {
        auto* connection = new Connection;
        // Read before anything can ask: the first get_click_speed of a process answers the
        // desktop's value, not the default.
        XSettings settings;
        if (connection->_Open(&settings)) {
            // Chosen once, before any window is made, and kept for the life of the process.
            ScaleSources sources;
            sources.environment = std::getenv("VELMOOR_SCALE");
            sources.settings = &settings;
            sources.resources = connection->fResources.c_str();
            connection->fScale = ChooseDeviceScale(sources);
            connection->_ChooseCursorTheme();
            connection->fResources.clear();
            connection->fResources.shrink_to_fit();
            sConnection.store(connection);
            connection->_StartEventThread();
        } else {
            delete connection;
        }
    });
    return sConnection.load();
}

// Does not wait for an opening in progress on another thread: until that one has stored its
// pointer, the answer is null.
Connection* Connection::IfOpen()
{
    return sConnection.load();
}

// Runs before the event thread exists, so the plain fields it sets need no lock. Requests are sent
// in groups and their replies read later, which is why the cookies live so long; reading a reply
// right after its request would add a round trip for each. False means that no usable connection
// came about, and Get then deletes the object.
bool Connection::_Open(XSettings* settings)
{
    int screenNumber = 0;
    fConnection = ConnectToDisplay(&screenNumber);
    if (fConnection == nullptr)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(fConnection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // The display name may select a screen other than the first. Running out of screens leaves rem
    // at zero, which is a failure.
    for (int i = 0; i < screenNumber && screens.rem > 0; i++)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return false;
    fScreen = screens.data;
    fImageByteOrder = setup->image_byte_order;
    fBitmapBitOrder = setup->bitmap_format_bit_order;
    fBitmapPad = setup->bitmap_format_scanline_pad;

    // Pixels are blue, green, red, unused: a 24-bit TrueColor visual with those masks.
    fVisual = fScreen->root_visual;
    fDepth = fScreen->root_depth;
    fColormap = fScreen->default_colormap;
    // The root may have another depth, 30 or 16 for example, while a 24-bit visual is still on
    // offer. If none fits, the root's visual, depth and colormap stay as set above.
    if (fDepth != 24) {
        for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(fScreen);
             depths.rem > 0; xcb_depth_next(&depths)) {
            if (depths.data->depth != 24)
                continue;
            for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
                 visuals.rem > 0; xcb_visualtype_next(&visuals)) {
                if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                    visuals.data->red_mask == 0xff0000) {
                    fVisual = visuals.data->visual_id;
                    fDepth = 24;
                    // A window can't use a colormap made for another visual, so the screen's
                    // default one will not do here.
                    fColormap = xcb_generate_id(fConnection);
                    xcb_create_colormap(fConnection, XCB_COLORMAP_ALLOC_NONE, fColormap,
                                        fScreen->root, fVisual);
                    break;
                }
            }
            if (fDepth == 24)
                break;
        }
    }

    // Three round trips: the extensions with the atoms and the resources; the extensions' versions
    // with the root window's properties and the settings' owner; the monitors with the window
    // manager's check window (and the settings, when a manager owns them).
    xcb_prefetch_extension_data(fConnection, &xcb_shm_id);
    xcb_prefetch_extension_data(fConnection, XFixesExtension());
    xcb_prefetch_extension_data(fConnection, RandrExtension());
    xcb_prefetch_extension_data(fConnection, &xcb_big_requests_id);
    // The resources may hold Xft.dpi, which the device scale can come from.
    xcb_get_property_cookie_t resourcesCookie = xcb_get_property(
        fConnection, 0, fScreen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    std::string selection = "_XSETTINGS_S" + std::to_string(screenNumber);
    std::vector<AtomName> atoms;
    for (int i = 0; i < static_cast<int>(Atom::kCount); i++)
        atoms.push_back({&fAtoms[i], kAtomNames[i]});
    atoms.push_back({&fSettingsSelection, selection.c_str()});
    // The atoms are asked for together and written into their fields by Finish below. AtomOf and
    // fSettingsSelection are of no use before that, so requests that name such an atom come after
    // it.
    AtomRequests atomRequests(fConnection, atoms);

    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(fConnection, &xcb_shm_id);
    // BIG-REQUESTS has answered with the others: enabling it does not wait.
    xcb_prefetch_maximum_request_length(fConnection);
    // A zero sequence number marks a request that was not sent, here and for the two cookies
    // below. The reading code tests it, as waiting for a reply to no request makes no sense.
    xcb_shm_query_version_cookie_t shmCookie = {0};
    if (shm != nullptr && shm->present)
        shmCookie = xcb_shm_query_version(fConnection);
    const xcb_query_extension_reply_t* xfixes =
        xcb_get_extension_data(fConnection, XFixesExtension());
    xcb_xfixes_query_version_cookie_t xfixesCookie = {0};
    if (xfixes != nullptr && xfixes->present)
        xfixesCookie = XFixesQueryVersion(fConnection, 4, 0);
    const xcb_query_extension_reply_t* randr =
        xcb_get_extension_data(fConnection, RandrExtension());
    xcb_randr_query_version_cookie_t randrCookie = {0};
    if (randr != nullptr && randr->present) {
        randrCookie = RandrQueryVersion(fConnection, 1, 5);
        fRandrEvent = randr->first_event;
    }
    atomRequests.Finish();
    // Structure notices bring the settings manager's MANAGER announcement.
    uint32 rootEvents[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    // Selected before the root's properties are asked for: a change made after the read then
    // brings a notice, and none can slip in between unseen.
    xcb_change_window_attributes(fConnection, fScreen->root, XCB_CW_EVENT_MASK, rootEvents);
    RootRequests rootRequests = _RequestRootProperties();
    // This grabs the server, and _WatchSettingsOwner below releases it. Other programs stand still
    // in between, so no return may be put between the two calls.
    xcb_get_selection_owner_cookie_t ownerCookie = _RequestSettingsOwner();

    {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(fConnection, resourcesCookie, nullptr));
        if (reply && reply->format == 8) {
            fResources.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                              size_t(xcb_get_property_value_length(reply.get())));
        }
    }
    if (shmCookie.sequence != 0) {
        Reply<xcb_shm_query_version_reply_t> reply(
            xcb_shm_query_version_reply(fConnection, shmCookie, nullptr));
        fHasShm = reply != nullptr;
    }
    if (xfixesCookie.sequence != 0) {
        Reply<xcb_xfixes_query_version_reply_t> reply =
            XFixesQueryVersionReply(fConnection, xfixesCookie);
        fHasXFixes = reply != nullptr && reply->major_version >= 1;
    }
    if (randrCookie.sequence != 0) {
        Reply<xcb_randr_query_version_reply_t> reply =
            RandrQueryVersionReply(fConnection, randrCookie);
        // The monitor list came with version 1.5: 1.4 is refused, while 2.0 passes through the
        // first half of the test. Without it the whole screen counts as one monitor.
        fHasRandr = reply != nullptr && (reply->major_version > 1 ||
                                         (reply->major_version == 1 && reply->minor_version >= 5));
    }
    uint32 check = 0;
    xcb_get_property_cookie_t checkCookie = _ReadRootProperties(rootRequests, &check);
    _WatchSettingsOwner(ownerCookie);

    {
        std::lock_guard<std::mutex> lock(fMonitorsMutex);
        fScreenFrame = BRect(0, 0, fScreen->width_in_pixels - 1, fScreen->height_in_pixels - 1);
    }
    if (!ParseMonitorLayout(std::getenv("VELMOOR_MONITORS"), &fGivenMonitors))
        fGivenMonitors.clear();
    unsigned int monitorsSequence = 0;
    if (fHasRandr) {
        RandrSelectInput(fConnection, fScreen->root,
                         XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                             XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        // With a layout given in the environment no request is sent and the sequence stays zero.
        // _ReadMonitors then takes the given list and does not look at the number.
        if (fGivenMonitors.empty())
            monitorsSequence = RandrGetMonitors(fConnection, fScreen->root, 1).sequence;
    }
    _ReadManagerCheck(checkCookie, check);
    _ReadMonitors(monitorsSequence);
    _ReadSettings(settings);
    xcb_flush(fConnection);
    // Replies missing along the way were each replaced by a default, so a connection that broke in
    // the middle is noticed here.
    return !xcb_connection_has_error(fConnection);
}

namespace {

// Reads the one 32-bit value of a property. False covers a failed request, a missing property,
// another format and an empty value; *value is then left alone, so callers set their own default.
// This waits for the reply.
bool CardinalOf(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, uint32* value)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    *value = *static_cast<uint32*>(xcb_get_property_value(reply.get()));
    return true;
}

} // namespace

// Sends three requests without waiting, each for a single 32-bit unit. A caller can send more
// before it reads them with _ReadRootProperties, which has to take each cookie exactly once.
Connection::RootRequests Connection::_RequestRootProperties()
{
    auto request = [this](Atom atom) {
        return xcb_get_property(fConnection, 0, fScreen->root, AtomOf(atom),
                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    };
    return {request(Atom::_NET_SUPPORTING_WM_CHECK), request(Atom::_NET_CURRENT_DESKTOP),
            request(Atom::_NET_NUMBER_OF_DESKTOPS)};
}

// Takes in the replies and sends the follow-up question about the check window, whose cookie goes
// to _ReadManagerCheck. A zero cookie says that the root names no check window. A missing desktop
// counts as 0 and a missing or zero count as 1, so CountWorkspaces is not zero under a simple
// window manager.
xcb_get_property_cookie_t Connection::_ReadRootProperties(const RootRequests& requests,
                                                          uint32* check)
{
    *check = 0;
    xcb_get_property_cookie_t checkCookie = {0};
    if (CardinalOf(fConnection, requests.check, check) && *check != 0) {
        // The check window must name itself, or it is a leftover of a window manager gone.
        checkCookie =
            xcb_get_property(fConnection, 0, *check, AtomOf(Atom::_NET_SUPPORTING_WM_CHECK),
                             XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    }
    uint32 desktop = 0;
    if (!CardinalOf(fConnection, requests.desktop, &desktop))
        desktop = 0;
    fCurrentDesktop.store(static_cast<int32>(desktop));
    uint32 desktops = 1;
    if (!CardinalOf(fConnection, requests.desktops, &desktops) || desktops == 0)
        desktops = 1;
    fDesktopCount.store(static_cast<int32>(desktops));
    return checkCookie;
}

// If the root names window 0x400003, that window must hold 0x400003 in the same property. A window
// that is gone gives an error in place of a reply, which CardinalOf reports as false. The zero
// cookie is tested first so that nothing is waited for.
void Connection::_ReadManagerCheck(xcb_get_property_cookie_t cookie, uint32 check)
{
    uint32 again = 0;
    fWindowManager.store(cookie.sequence != 0 && CardinalOf(fConnection, cookie, &again) &&
                         again == check);
}

// The same steps with nothing in between, for changes after the opening. It costs two round trips,
// so it must not run with the window table locked.
void Connection::_ReadRootProperties()
{
    uint32 check = 0;
    xcb_get_property_cookie_t cookie = _ReadRootProperties(_RequestRootProperties(), &check);
    _ReadManagerCheck(cookie, check);
}

void Connection::_StartEventThread()
{
    StartThread([this] { _EventLoop(); }, ThreadPlacement::kAnyProcessor);
}

// The focus itself is of no interest. The server handles requests in order, so once this reply is
// here it has dealt with what was sent before on this connection.
void Connection::Sync()
{
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr));
}

// Filters are asked in the order they were added. _Dispatch holds this mutex while it runs them,
// so a filter that added another from within itself would lock up.
void Connection::AddEventFilter(EventFilter filter)
{
    std::lock_guard<std::mutex> lock(fFiltersMutex);
    fFilters.push_back(std::move(filter));
}

// The table does not own the window. The pointer has to stay good until RemoveWindow has returned.
void Connection::AddWindow(xcb_window_t id, HostWindow* window)
{
    std::lock_guard<std::mutex> lock(fWindowsMutex);
    fWindows[id] = window;
}

void Connection::RemoveWindow(xcb_window_t id)
{
    // Deliveries happen with the mutex held or the window in use, so none is in progress once
    // the mutex is ours and the window not in use.
    std::unique_lock<std::mutex> lock(fWindowsMutex);
    // Must not be reached from a handler that _HandledOutsideTable is running for the same window:
    // the event thread would wait for a release that only it can give.
    fWindowReleased.wait(lock, [&] { return fWindowInUse != id; });
    fWindows.erase(id);
}

// Marks the window so that RemoveWindow waits, then lets go of the mutex, and the caller can work
// on the window without blocking posters. There is one mark, not a count, so uses can't be nested.
// A null result sets no mark and needs no _ReleaseWindow.
HostWindow* Connection::_UseWindow(xcb_window_t id)
{
    std::lock_guard<std::mutex> lock(fWindowsMutex);
    HostWindow* window = _WindowLocked(id);
    if (window != nullptr)
        fWindowInUse = id;
    return window;
}

void Connection::_ReleaseWindow()
{
    {
        std::lock_guard<std::mutex> lock(fWindowsMutex);
        fWindowInUse = 0;
    }
    // Several threads may be waiting to remove different windows, so all are woken and each checks
    // its own id again.
    fWindowReleased.notify_all();
}

bool Connection::IsOwnWindow(xcb_window_t id)
{
    std::lock_guard<std::mutex> lock(fWindowsMutex);
    return _WindowLocked(id) != nullptr;
}

// Posts with the table locked, which keeps the window from being removed halfway. The sink
// therefore must not call back into anything that takes fWindowsMutex. False means that no such
// window is in the table and nothing was posted.
bool Connection::PostToWindow(xcb_window_t id, BMessage* message)
{
    std::lock_guard<std::mutex> lock(fWindowsMutex);
    HostWindow* window = _WindowLocked(id);
    if (window == nullptr)
        return false;
    window->Sink()->PostEvent(message);
    return true;
}

// The caller holds fWindowsMutex. The pointer is good while it is held, or for as long as the
// window is marked as in use.
HostWindow* Connection::_WindowLocked(xcb_window_t id)
{
    auto found = fWindows.find(id);
    return found == fWindows.end() ? nullptr : found->second;
}

// Null when the display is lost or the server side of the window could not be made; a half-made
// window is destroyed on the way out. The connection keeps no ownership of the result.
std::unique_ptr<BackendWindow> Connection::CreateWindow(const WindowSetup& setup,
                                                        WindowEventSink* sink)
{
    if (IsLost())
        return nullptr;
    auto window = std::make_unique<HostWindow>(this, setup, sink);
    if (!window->IsValid())
        return nullptr;
    return window;
}

status_t Connection::SetClipboardText(const std::string& text, ClipboardSelection selection)
{
    return SetSelectionText(text, selection);
}

status_t Connection::GetClipboardText(std::string* text, bigtime_t timeout,
                                      ClipboardSelection selection)
{
    return GetSelectionText(text, timeout, selection);
}

// Keeps fractions: at scale 2, device 301 becomes 150.5, so slow pointer moves are not lost in
// rounding.
BPoint Connection::ToLogical(int32 x, int32 y) const
{
    if (fScale == 1)
        return BPoint(x, y);
    return BPoint(static_cast<float>(x) / fScale, static_cast<float>(y) / fScale);
}

// Frames include their right and bottom pixels, hence the added and subtracted ones. At scale 2,
// device pixels 1 to 10 give a left of ceil(0.5) = 1 and a right of floor(11 / 2) - 1 = 4; logical
// 1 to 4 cover device 2 to 9, and the half-covered pixels at both ends fall away.
BRect Connection::ToLogical(const BRect& device) const
{
    if (fScale == 1)
        return device;
    // The logical pixels that lie wholly on the device ones.
    auto down = [this](float v) { return std::floor(v / fScale); };
    return BRect(std::ceil(device.left / fScale), std::ceil(device.top / fScale),
                 down(device.right + 1) - 1, down(device.bottom + 1) - 1);
}

BRect Connection::ScreenFrame()
{
    std::lock_guard<std::mutex> lock(fMonitorsMutex);
    return ToLogical(fScreenFrame);
}

BRect Connection::DeviceScreenFrame()
{
    std::lock_guard<std::mutex> lock(fMonitorsMutex);
    return fScreenFrame;
}

std::vector<BRect> Connection::Monitors()
{
    std::lock_guard<std::mutex> lock(fMonitorsMutex);
    std::vector<BRect> monitors;
    for (const BRect& monitor : fMonitors)
        monitors.push_back(ToLogical(monitor));
    return monitors;
}

// #pragma mark - monitors

void Connection::_ReadMonitors(unsigned int sequence)
{
    // A layout from the environment wins over the server's answer and stays in force when the
    // screen changes. The sequence belongs to a request that _Open has already sent; zero makes a
    // new one. The reply is awaited without the mutex, and the finished list replaces the old one
    // in one step, so Monitors sees no half-built list.
    std::vector<BRect> monitors = fGivenMonitors;
    if (monitors.empty() && fHasRandr) {
        xcb_randr_get_monitors_cookie_t cookie = {sequence};
        if (sequence == 0)
            cookie = RandrGetMonitors(fConnection, fScreen->root, 1);
        Reply<xcb_randr_get_monitors_reply_t> reply = RandrGetMonitorsReply(fConnection, cookie);
        if (reply) {
            for (const xcb_randr_monitor_info_t* info : RandrMonitors(reply.get())) {
                if (info->width == 0 || info->height == 0)
                    continue;
                BRect frame(info->x, info->y, info->x + info->width - 1,
                            info->y + info->height - 1);
                // The primary monitor first, so that a caller wanting one finds it there.
                if (info->primary)
                    monitors.insert(monitors.begin(), frame);
                else
                    monitors.push_back(frame);
            }
        }
    }
    std::lock_guard<std::mutex> lock(fMonitorsMutex);
    // With no monitor known, the screen itself serves as one, so callers of Monitors find at least
    // one frame.
    if (monitors.empty())
        monitors.push_back(fScreenFrame);
    fMonitors = std::move(monitors);
}

// The environment goes before the resources, and with neither the fields keep the values they had.
// Runs before Get clears fResources.
void Connection::_ChooseCursorTheme()
{
    const char* theme = std::getenv("XCURSOR_THEME");
    std::string fromResources = ResourceValue(fResources.c_str(), "Xcursor.theme");
    if (theme != nullptr && *theme != '\0')
        fCursorTheme = theme;
    else if (!fromResources.empty())
        fCursorTheme = fromResources;
    const char* size = std::getenv("XCURSOR_SIZE");
    std::string sizeResource = ResourceValue(fResources.c_str(), "Xcursor.size");
    int32 value = size != nullptr ? std::atoi(size) : 0;
    // Text that is no number counts as 0, so XCURSOR_SIZE=abc falls through to the resource. A
    // size of 512 does not: it is positive, hides the resource and then fails the limit of 256,
    // which leaves fCursorSize as it was.
    if (value <= 0)
        value = std::atoi(sizeResource.c_str());
    if (value > 0 && value <= 256)
        fCursorSize = value;
}

int32 Connection::Scale()
{
    return fScale;
}

bigtime_t Connection::ClickSpeed()
{
    return fClickSpeed.load();
}

uint32 Connection::Modifiers()
{
    return fModifiers.load();
}

// Answers from the latest pointer event when there was one, without asking the server. Before that
// it makes a round trip, with the mutex released so that the event thread can go on storing
// positions. If the query fails the pointer is reported at the origin with no button held.
void Connection::PointerState(BPoint* screenWhere, uint32* buttons)
{
    {
        std::lock_guard<std::mutex> lock(fPointerMutex);
        if (fPointerKnown) {
            *screenWhere =
                ToLogical(static_cast<int32>(fPointer.x), static_cast<int32>(fPointer.y));
            *buttons = fButtons;
            return;
        }
    }
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
        fConnection, xcb_query_pointer(fConnection, fScreen->root), nullptr));
    if (!reply) {
        *screenWhere = BPoint(0, 0);
        *buttons = 0;
        return;
    }
    *screenWhere = ToLogical(reply->root_x, reply->root_y);
    *buttons = ButtonsFromState(reply->mask);
}

// The request carries 16-bit offsets. At scale 2 a move by 20000 is 40000 device pixels, which is
// held at 32767; a bare cast would turn it into -25536 and send the pointer the other way.
void Connection::MovePointerBy(int32 dx, int32 dy)
{
    // No destination window: the server moves the pointer from where it is now.
    xcb_warp_pointer(fConnection, XCB_NONE, XCB_NONE, 0, 0, 0, 0,
                     static_cast<int16>(std::clamp(dx * fScale, -32768, 32767)),
                     static_cast<int16>(std::clamp(dy * fScale, -32768, 32767)));
    xcb_flush(fConnection);
}

int32 Connection::CurrentWorkspace()
{
    return fCurrentDesktop.load();
}

int32 Connection::CountWorkspaces()
{
    return fDesktopCount.load();
}

// #pragma mark - settings

void Connection::_WatchSettings(XSettings* read)
{
    _WatchSettingsOwner(_RequestSettingsOwner());
    _ReadSettings(read);
}

// Each call has to be followed by _WatchSettingsOwner, which takes the cookie and lets the server
// go.
xcb_get_selection_owner_cookie_t Connection::_RequestSettingsOwner()
{
    // The owner may change between the look-up and the watch: hold the server meanwhile.
    xcb_grab_server(fConnection);
    return xcb_get_selection_owner(fConnection, fSettingsSelection);
}

// Under the grab the owner's window can't vanish before its events are selected. Its property
// changes then bring new settings and its destruction tells that the manager has gone. The ungrab
// comes after either outcome, and is flushed at once because other programs are waiting for it.
void Connection::_WatchSettingsOwner(xcb_get_selection_owner_cookie_t cookie)
{
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(fConnection, cookie, nullptr));
    fSettingsOwner = reply ? reply->owner : 0;
    if (fSettingsOwner != 0) {
        uint32 events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(fConnection, fSettingsOwner, XCB_CW_EVENT_MASK, events);
    }
    xcb_ungrab_server(fConnection);
    xcb_flush(fConnection);
}

// Reads the manager's settings and replaces the click values, with defaults for those that are
// missing. With no owner the settings stay empty, so this is also how the defaults come back after
// a manager has gone. A null read means that the caller wants the click values alone.
void Connection::_ReadSettings(XSettings* read)
{
    XSettings settings;
    if (fSettingsOwner != 0) {
        std::vector<uint8> data;
        uint32 offset = 0;
        for (;;) {
            Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                fConnection,
                xcb_get_property(fConnection, 0, fSettingsOwner, AtomOf(Atom::_XSETTINGS_SETTINGS),
                                 AtomOf(Atom::_XSETTINGS_SETTINGS), offset, 1024),
                nullptr));
            if (!reply || reply->format != 8)
                break;
            const uint8* value = static_cast<const uint8*>(xcb_get_property_value(reply.get()));
            int length = xcb_get_property_value_length(reply.get());
            data.insert(data.end(), value, value + length);
            if (reply->bytes_after == 0 || data.size() > (1u << 22))
                break;
            // Lengths are in bytes but offsets in units of four. A property of 10000 bytes comes
            // as 4096, 4096 and 1808 bytes, from offsets 0, 1024 and 2048.
            offset += static_cast<uint32>(length) / 4;
        }
        ParseXSettings(data.data(), data.size(), &settings);
    }
    // The desktop gives milliseconds and ClickSpeed answers in microseconds: 250 is stored as
    // 250000. Zero or less counts as not set.
    auto time = settings.integers.find("Net/DoubleClickTime");
    fClickSpeed.store(time != settings.integers.end() && time->second > 0
                          ? bigtime_t(time->second) * 1000
                          : kDefaultClickSpeed);
    auto distance = settings.integers.find("Net/DoubleClickDistance");
    fClickDistance.store(
        distance != settings.integers.end() && distance->second > 0 ? distance->second : 4);
    if (read != nullptr)
        *read = std::move(settings);
}

// Also runs when the number of desktops or the window manager changes; the new values are stored
// then, but with the same desktop no window is told. The root is read before the table is locked,
// since that waits for replies. Each window hears first that the old workspace has gone and then
// that the new one is active.
void Connection::_WorkspaceChanged()
{
    int32 old = fCurrentDesktop.load();
    _ReadRootProperties();
    int32 now = fCurrentDesktop.load();
    if (old == now)
        return;
    std::lock_guard<std::mutex> lock(fWindowsMutex);
    for (auto& [id, window] : fWindows) {
        BMessage off(B_WORKSPACE_ACTIVATED);
        off.AddInt32("workspace", old);
        off.AddBool("active", false);
        window->Sink()->PostEvent(&off);
        BMessage on(B_WORKSPACE_ACTIVATED);
        on.AddInt32("workspace", now);
        on.AddBool("active", true);
        window->Sink()->PostEvent(&on);
    }
}

// #pragma mark - events

void Connection::_SetUserTime(xcb_window_t window, xcb_timestamp_t time)
{
    // The time of the user's latest press in the window, by which a window manager judges
    // whether a new window of the program may take the focus.
    xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window, AtomOf(Atom::_NET_WM_USER_TIME),
                        XCB_ATOM_CARDINAL, 32, 1, &time);
    xcb_flush(fConnection);
}

uint32 Connection::_PointerModifiers(uint16 state)
{
    // Once the keyboard is ready its own notices keep fModifiers up to date, so the pointer's
    // state must no longer overwrite it.
    if (fKeyboardReady)
        return fKeyboard.Modifiers();
    // modifiers() follows the pointer's events until the keyboard is there.
    uint32 modifiers = Keyboard::ModifiersFromState(state);
    fModifiers.store(modifiers);
    return modifiers;
}

// Counts 1, 2, 3 and on while presses follow each other closely. With the defaults, a press at
// 1000 ms on (100, 100) and one at 1300 ms on (103, 98) give 2: 300000 is within 400000, and 3 and
// 2 are within 4. Distances are in device pixels and are measured from the press before, not from
// the first. The times are unsigned 32-bit milliseconds, so their difference stays right across a
// wrap: 100 after 4294967290 is 106.
int32 Connection::_CountClicks(uint8 button, xcb_timestamp_t time, int32 x, int32 y)
{
    int32 distance = fClickDistance.load();
    bigtime_t interval = fClickSpeed.load();
    bool again = fClicks > 0 && button == fLastButton &&
                 bigtime_t(time - fLastPressTime) * 1000 <= interval &&
                 std::abs(x - fLastPressX) <= distance && std::abs(y - fLastPressY) <= distance;
    fClicks = again ? fClicks + 1 : 1;
    fLastButton = button;
    fLastPressTime = time;
    fLastPressX = x;
    fLastPressY = y;
    return fClicks;
}

namespace {

// The events before which drag and drop must be there: the press a drag of ours starts from
// (its time names the drag) and the messages of another program's.
bool BeginsDrag(uint8 type)
{
    return type == XCB_BUTTON_PRESS || type == XCB_CLIENT_MESSAGE;
}

// The events that carry keys. Presses, moves and crossings take their modifiers from the
// state they carry until the keyboard is there.
bool NeedsKeyboard(uint8 type)
{
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        return true;
    default:
        return false;
    }
}

} // namespace

void Connection::_EventLoop()
{
    // The keyboard libraries are loaded and the keymap built here, at the first key, rather
    // than when the display opens: they would only compete with the first picture, in this
    // process and in the server, and a program used with the pointer alone never needs them
    // (three libraries and the keymap, about a tenth of a picker's own memory). The first key
    // waits for them.
    bool keyboardLoaded = false;
    // Drag and drop's atoms and window, likewise, at the first event it may take (or the
    // first drag), before its filter sees it: no drag, ours or another program's, begins
    // without one.
    bool dndMade = false;
    for (;;) {
        // Blocks until an event comes. Null means that the connection has broken, after which no
        // further event can arrive, so the thread ends.
        Reply<xcb_generic_event_t> event(xcb_wait_for_event(fConnection));
        if (event == nullptr) {
            _ConnectionLost();
            return;
        }
        // The top bit of the type marks an event sent by another program; masking it off lets sent
        // and real events compare alike.
        if (!keyboardLoaded && NeedsKeyboard(event->response_type & 0x7f)) {
            // Set whatever Init answers, so a failed load is not tried again at each key.
            // fKeyboardReady then stays false, and keys yield no messages.
            keyboardLoaded = true;
            fKeyboardReady = fKeyboard.Init(fConnection) && fKeyboard.LoadKeymap();
        }
        if (!dndMade && BeginsDrag(event->response_type & 0x7f)) {
            dndMade = true;
            Dnd::Get(this);
        }
        // Stored before the event is handled, so code called from _Dispatch already sees this
        // event's number.
        fHandledSequence.store(event->full_sequence);
        _Dispatch(event.get());
    }
}

void Connection::_ConnectionLost()
{
    // Set before the notice goes out, so whoever reacts to it finds the connection marked as lost.
    fLost.store(true);
    NotifyDisplayLost();
}

// Called without fWindowsMutex, which _WorkspaceChanged and _UseWindow take themselves. True means
// that the event is done with, even when its window is unknown or the property is of no interest;
// false leaves it to the switch in _Dispatch.
bool Connection::_HandledOutsideTable(xcb_generic_event_t* event)
{
    // These wait for replies: with the table locked, every poster to a window would wait too.
    // The window stays meanwhile, as RemoveWindow waits while it is in use.
    xcb_window_t id = 0;
    std::function<void(HostWindow*)> handle;
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        id = configure->window;
        // Keeps a pointer into the event, which is good because the handler runs before this
        // method returns and the event loop frees the event later.
        handle = [configure](HostWindow* window) { window->HandleConfigure(configure); };
        break;
    }
    case XCB_MAP_NOTIFY:
        id = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        handle = [](HostWindow* window) { window->HandleMapped(true); };
        break;
    case XCB_PROPERTY_NOTIFY: {
        auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (property->window == fScreen->root) {
            if (property->atom == AtomOf(Atom::_NET_CURRENT_DESKTOP) ||
                property->atom == AtomOf(Atom::_NET_NUMBER_OF_DESKTOPS) ||
                property->atom == AtomOf(Atom::_NET_SUPPORTING_WM_CHECK))
                _WorkspaceChanged();
            return true;
        }
        if (property->window == fSettingsOwner &&
            property->atom == AtomOf(Atom::_XSETTINGS_SETTINGS)) {
            _ReadSettings();
            return true;
        }
        if (property->atom != AtomOf(Atom::WM_STATE))
            return true;
        id = property->window;
        handle = [](HostWindow* window) { window->HandleStateChanged(); };
        break;
    }
    default:
        return false;
    }
    if (HostWindow* window = _UseWindow(id)) {
        handle(window);
        _ReleaseWindow();
    }
    return true;
}

// The order matters. Filters come first and may take an event away from the rest. The screen and
// keyboard notices have numbers that the server assigns at run time, so they are compared before
// the switch on fixed types. Events whose handling waits for replies follow, and the table is
// locked for what is left.
void Connection::_Dispatch(xcb_generic_event_t* event)
{
    {
        std::lock_guard<std::mutex> lock(fFiltersMutex);
        for (const EventFilter& filter : fFilters) {
            if (filter(event))
                return;
        }
    }
    uint8 type = event->response_type & 0x7f;
    if (fHasRandr && type == fRandrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
        auto* change = reinterpret_cast<xcb_randr_screen_change_notify_event_t*>(event);
        {
            std::lock_guard<std::mutex> lock(fMonitorsMutex);
            // The notice gives the size as if the screen were not turned. A 1920 by 1080 screen
            // turned by 90 degrees becomes the frame (0, 0, 1079, 1919).
            bool rotated =
                change->rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270);
            int32 width = rotated ? change->height : change->width;
            int32 height = rotated ? change->width : change->height;
            fScreenFrame = BRect(0, 0, width - 1, height - 1);
        }
        // Outside the block above, because _ReadMonitors takes fMonitorsMutex itself. The new
        // screen frame must be stored by then, as it is the fallback for an empty monitor list.
        _ReadMonitors();
        return;
    }
    if (fHasRandr && type == fRandrEvent + XCB_RANDR_NOTIFY) {
        _ReadMonitors();
        return;
    }
    if (fKeyboardReady && type == fKeyboard.FirstEvent()) {
        fKeyboard.HandleEvent(event);
        fModifiers.store(fKeyboard.Modifiers());
        return;
    }
    if (_HandledOutsideTable(event))
        return;
    // Read before the wait for the table, so that a thread holding it does not make the event look
    // later than it was.
    bigtime_t now = system_time();
    std::lock_guard<std::mutex> lock(fWindowsMutex);
    switch (type) {
    case XCB_EXPOSE: {
        auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
        // An exposure may come as several rectangles, with count telling how many are still to
        // follow. They gather here, and the last one sends them together in one message and
        // removes the entry. The reference points into that entry and is dead after the erase.
        std::vector<BRect>& rects = fExposures[expose->window];
        HostWindow* window = _WindowLocked(expose->window);
        clipping_rect area = {expose->x, expose->y, expose->x + expose->width - 1,
                              expose->y + expose->height - 1};
        // Every logical pixel the exposed device pixels touch. An exposure that needs nothing
        // drawn is still told: the window's first one says that it is on the screen.
        if (window == nullptr || !window->PresentedSince(event->full_sequence, area)) {
            // Whole-number division rounds outwards here, unlike ToLogical: at scale 2, device
            // pixels 3 to 6 become logical 1 to 3, so a pixel that is exposed by half is drawn
            // again.
            rects.emplace_back(area.left / fScale, area.top / fScale, area.right / fScale,
                               area.bottom / fScale);
        }
        if (expose->count != 0)
            break;
        if (window != nullptr) {
            BMessage message(kMsgExpose);
            for (const BRect& rect : rects)
                message.AddRect("frame", rect);
            window->Sink()->PostEvent(&message);
        }
        fExposures.erase(expose->window);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (HostWindow* window = _WindowLocked(reparent->window))
            window->HandleReparent(reparent);
        break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
        bool press = type == XCB_BUTTON_PRESS;
        fLastInputTime.store(button->time);
        uint32 held = ButtonsFromState(button->state);
        uint32 bit = ButtonBit(button->detail);
        // Turns the state before the event into the state after it. With the left button held,
        // pressing the right one gives both; releasing the left one takes it out. A wheel step has
        // no bit and changes nothing.
        held = press ? (held | bit) : (held & ~bit);
        {
            // Taken inside fWindowsMutex. Code that needs both has to take them in this order. The
            // position is stored even if the window turns out to be unknown.
            std::lock_guard<std::mutex> pointer(fPointerMutex);
            fPointer = BPoint(button->root_x, button->root_y);
            fButtons = held;
            fPointerKnown = true;
        }
        HostWindow* window = _WindowLocked(button->event);
        if (window == nullptr)
            break;
        if (press)
            _SetUserTime(button->event, button->time);
        uint32 mods = _PointerModifiers(button->state);
        if (button->detail >= 4 && button->detail <= 7) {
            // A wheel step arrives as a press and a release; counting both would scroll twice.
            if (!press)
                break;
            BMessage wheel(B_MOUSE_WHEEL_CHANGED);
            wheel.AddInt64("when", now);
            wheel.AddPoint("screen_where", ToLogical(button->root_x, button->root_y));
            float dx = button->detail == 6 ? -1.0f : (button->detail == 7 ? 1.0f : 0.0f);
            float dy = button->detail == 4 ? -1.0f : (button->detail == 5 ? 1.0f : 0.0f);
            wheel.AddFloat("be:wheel_delta_x", dx);
            wheel.AddFloat("be:wheel_delta_y", dy);
            wheel.AddInt32("modifiers", static_cast<int32>(mods));
            window->Sink()->PostEvent(&wheel);
            break;
        }
        // Buttons beyond the wheel's have moved the pointer record above but make no message.
        if (bit == 0)
            break;
        BMessage message(press ? B_MOUSE_DOWN : B_MOUSE_UP);
        message.AddInt64("when", now);
        message.AddPoint("screen_where", ToLogical(button->root_x, button->root_y));
        message.AddInt32("buttons", static_cast<int32>(held));
        message.AddInt32("modifiers", static_cast<int32>(mods));
        if (press) {
            // Counted on presses alone, and from device coordinates, which is what the click
            // distance is compared with.
            message.AddInt32("clicks", _CountClicks(button->detail, button->time, button->root_x,
                                                    button->root_y));
        }
        window->Sink()->PostEvent(&message);
        break;
    }
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        // Enter and leave notices have the motion notice's layout for what is read here.
        auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
        if (type != XCB_MOTION_NOTIFY) {
            auto* crossing = reinterpret_cast<xcb_enter_notify_event_t*>(event);
            // Crossings caused by the start or end of a grab are skipped, as the pointer has not
            // moved over a border then.
            if (crossing->mode != XCB_NOTIFY_MODE_NORMAL)
                break;
        }
        uint32 held = ButtonsFromState(motion->state);
        {
            std::lock_guard<std::mutex> pointer(fPointerMutex);
            fPointer = BPoint(motion->root_x, motion->root_y);
            fButtons = held;
            fPointerKnown = true;
        }
        HostWindow* window = _WindowLocked(motion->event);
        if (window == nullptr)
            break;
        PointerMotion data;
        data.screenWhere = ToLogical(motion->root_x, motion->root_y);
        data.buttons = held;
        data.modifiers = _PointerModifiers(motion->state);
        data.when = now;
        // While a button is down the window goes on receiving the pointer's moves, even from
        // outside, so leaving in the middle of a drag is not reported as leaving. False is left
        // for a leave with no button held.
        data.inside = type != XCB_LEAVE_NOTIFY || held != 0;
        window->Sink()->PostMotion(data);
        break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        fLastInputTime.store(key->time);
        HostWindow* window = _WindowLocked(key->event);
        if (window == nullptr)
            break;
        if (type == XCB_KEY_PRESS)
            _SetUserTime(key->event, key->time);
        KeyInfo info;
        if (fKeyboardReady)
            info = fKeyboard.Translate(key->detail, key->state, event->full_sequence);
        else
            info.modifiers = Keyboard::ModifiersFromState(key->state);
        // A key that gives no bytes sends no message, though its time has been recorded above. A
        // keyboard that failed to load ends here too.
        if (info.bytes.empty())
            break;
        BMessage message(type == XCB_KEY_PRESS ? B_KEY_DOWN : B_KEY_UP);
        message.AddInt64("when", now);
        message.AddInt32("key", key->detail);
        message.AddInt32("modifiers", static_cast<int32>(info.modifiers));
        message.AddInt32("raw_char", info.rawChar);
        // The bytes go out twice, one by one and as a whole: a character of two bytes adds two
        // "byte" entries and one "bytes" string.
        for (char byte : info.bytes)
            message.AddInt8("byte", static_cast<int8>(byte));
        message.AddString("bytes", info.bytes.c_str());
        window->Sink()->PostEvent(&message);
        break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
        // A grab borrows the keyboard for a while, and the other two details concern a child
        // window or the place of the pointer. The window itself is neither gaining nor losing the
        // focus, and telling it so would make its active state flicker.
        if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB ||
            focus->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            break;
        if (HostWindow* window = _WindowLocked(focus->event)) {
            BMessage message(B_WINDOW_ACTIVATED);
            message.AddBool("active", type == XCB_FOCUS_IN);
            message.AddInt64("when", now);
            window->Sink()->PostEvent(&message);
        }
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        // A ping that names the root is an answer already, so it is not answered again.
        if (client->type == AtomOf(Atom::WM_PROTOCOLS) && client->format == 32 &&
            client->data.data32[0] == AtomOf(Atom::_NET_WM_PING) &&
            client->window != fScreen->root) {
            // Answered from the event thread, which is what the window manager asks after:
            // back to the root, naming it.
            xcb_client_message_event_t pong = *client;
            pong.response_type = XCB_CLIENT_MESSAGE;
            pong.window = fScreen->root;
            xcb_send_event(fConnection, 0, fScreen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&pong));
            xcb_flush(fConnection);
        } else if (client->type == AtomOf(Atom::WM_PROTOCOLS) && client->format == 32 &&
                   client->data.data32[0] == AtomOf(Atom::WM_DELETE_WINDOW)) {
            if (HostWindow* window = _WindowLocked(client->window)) {
                BMessage quit(B_QUIT_REQUESTED);
                // The window is only asked. Nothing is closed here; what follows is up to the
                // receiver of the message.
                window->Sink()->PostEvent(&quit);
            }
        } else if (client->type == AtomOf(Atom::MANAGER) && client->format == 32 &&
                   client->data.data32[1] == fSettingsSelection) {
            // A new settings manager announces itself with its selection in the second value. Its
            // window is looked up and watched afresh, and its settings are read at once.
            _WatchSettings();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* destroy = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (destroy->window == fSettingsOwner && fSettingsOwner != 0) {
            // Cleared before the read, which then finds no owner and restores the defaults: 400000
            // microseconds and 4 pixels. A later manager is picked up through its announcement.
            fSettingsOwner = 0;
            _ReadSettings();
        }
        break;
    }
    default:
        break;
    }
}

} // namespace velmoor::x11
