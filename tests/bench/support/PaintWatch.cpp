/*
 * Times how long a new top-level window takes to be mapped and then completely drawn, by listening
 * to the X server from a connection of its own. The constructor subscribes to map events and
 * screen damage on the root window, and both public waits run one event loop, differing only in
 * the test that picks the window. Once a map is accepted, each damage rectangle is ticked off
 * against a per-pixel map of that window until none is left. Events queue up between calls, so the
 * watch must exist before the program it times maps its window.
 */
#include "PaintWatch.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <vector>

namespace velmoor::bench {

namespace {

// Replies and events from xcb are allocated with malloc, so they must go back through free, not
// delete.
template <typename T>
struct FreeDeleter
{
    void operator()(T* pointer) const { free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

} // namespace

struct PaintWatch::Impl
{
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    uint8 damageEvent = 0;
    xcb_atom_t netWmName = 0;
    xcb_atom_t utf8String = 0;

    // The window being tracked and which of its pixels have been drawn since its map.
    xcb_window_t target = 0;
    int32 x = 0, y = 0, width = 0, height = 0;
    // One byte per window pixel, row by row; missing is the number of bytes still 0 and must
    // change together with them.
    std::vector<uint8> covered;
    int64 missing = 0;

    std::string Title(xcb_window_t window)
    {
        // The first property with a non-empty value wins, so WM_NAME is only a fallback. The
        // length 1024 counts 32-bit units, so at most 4096 bytes of a title are read.
        for (xcb_atom_t property : {netWmName, static_cast<xcb_atom_t>(XCB_ATOM_WM_NAME)}) {
            Reply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(connection,
                                       xcb_get_property(connection, 0, window, property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                       nullptr));
            if (reply && xcb_get_property_value_length(reply.get()) > 0) {
                return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                   xcb_get_property_value_length(reply.get()));
            }
        }
        return std::string();
    }

    // Takes a rectangle in root coordinates and clips it to the window. With x = 600 and width =
    // 200, damage at left 590 and w 30 gives columns 0 to 19; a rectangle wholly outside gives an
    // empty range.
    void Cover(int32 left, int32 top, int32 w, int32 h)
    {
        int32 x0 = std::max(left - x, 0), y0 = std::max(top - y, 0);
        int32 x1 = std::min(left + w - x, width), y1 = std::min(top + h - y, height);
        for (int32 row = y0; row < y1; row++) {
            uint8* line = covered.data() + static_cast<size_t>(row) * width;
            for (int32 column = x0; column < x1; column++) {
                // Damage rectangles may overlap or repeat, so a pixel lowers missing only the
                // first time.
                if (!line[column]) {
                    line[column] = 1;
                    missing--;
                }
            }
        }
    }
};

PaintWatch::PaintWatch(const char* display) : fImpl(std::make_unique<Impl>())
{
    Impl& d = *fImpl;
    int screenNumber = 0;
    d.connection = xcb_connect(display, &screenNumber);
    // Both early returns leave damageEvent at 0, which makes IsValid() false and the waits end at
    // once.
    if (xcb_connection_has_error(d.connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(d.connection));
    for (int i = 0; i < screenNumber; i++)
        xcb_screen_next(&screens);
    d.root = screens.data->root;

    const xcb_query_extension_reply_t* damage =
        xcb_get_extension_data(d.connection, &xcb_damage_id);
    if (damage == nullptr || !damage->present)
        return;
    d.damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // The version exchange has to precede other DAMAGE requests on a connection.
    free(xcb_damage_query_version_reply(d.connection, xcb_damage_query_version(d.connection, 1, 1),
                                        nullptr));
    // Reports maps of the root's direct children only; a window reparented into a window manager's
    // frame would not be seen under its own id.
    uint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(d.connection, d.root, XCB_CW_EVENT_MASK, &mask);
    xcb_damage_create(d.connection, xcb_generate_id(d.connection), d.root,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    for (auto [name, atom] :
         {std::pair{"_NET_WM_NAME", &d.netWmName}, std::pair{"UTF8_STRING", &d.utf8String}}) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            d.connection, xcb_intern_atom(d.connection, 0, strlen(name), name), nullptr));
        *atom = reply ? reply->atom : 0;
    }
    xcb_flush(d.connection);
}

PaintWatch::~PaintWatch()
{
    // Even a connection in error has to be released with xcb_disconnect.
    if (fImpl->connection != nullptr)
        xcb_disconnect(fImpl->connection);
}

bool PaintWatch::IsValid() const
{
    return fImpl->connection != nullptr && !xcb_connection_has_error(fImpl->connection) &&
           fImpl->damageEvent != 0;
}

PaintTimes PaintWatch::WaitForPaint(const std::string& titlePart, bigtime_t timeout)
{
    return _WaitForPaint(
        [&](uint32 window, bool overrideRedirect) {
            // An empty titlePart is found in any title, so menus, tooltips and other
            // override-redirect windows are left out in that case.
            if (overrideRedirect && titlePart.empty())
                return false;
            return fImpl->Title(window).find(titlePart) != std::string::npos;
        },
        timeout);
}

PaintTimes PaintWatch::WaitForScreenCoverPaint(bigtime_t timeout)
{
    return _WaitForPaint(
        [&](uint32 window, bool overrideRedirect) {
            if (!overrideRedirect)
                return false;
            Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
                fImpl->connection, xcb_get_geometry(fImpl->connection, window), nullptr));
            Reply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(
                fImpl->connection, xcb_get_geometry(fImpl->connection, fImpl->root), nullptr));
            return geometry && root && geometry->x <= 0 && geometry->y <= 0 &&
                   geometry->width >= root->width && geometry->height >= root->height;
        },
        timeout);
}

PaintTimes PaintWatch::_WaitForPaint(const std::function<bool(uint32, bool)>& accept,
                                     bigtime_t timeout)
{
    Impl& d = *fImpl;
    PaintTimes times;
    d.target = 0;
    bigtime_t deadline = system_time() + timeout;
    while (IsValid()) {
        xcb_generic_event_t* event = xcb_poll_for_event(d.connection);
        if (event == nullptr) {
            // The deadline is looked at only once the queue is empty, so events already received
            // are still handled after it.
            bigtime_t left = deadline - system_time();
            if (left <= 0)
                break;
            pollfd fd{xcb_get_file_descriptor(d.connection), POLLIN, 0};
            // Rounding up keeps the last fraction of a millisecond from becoming a busy loop: 2500
            // us left gives 3 ms, 400 us gives 1 ms.
            poll(&fd, 1, static_cast<int>(std::min<bigtime_t>(left / 1000 + 1, 100)));
            continue;
        }
        std::unique_ptr<xcb_generic_event_t, FreeDeleter<xcb_generic_event_t>> owned(event);
        // This is when the event is read, not when the server sent it, so a caller that starts
        // waiting late gets late times.
        bigtime_t now = system_time();
        uint8 type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && d.target == 0) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (!accept(map->window, map->override_redirect != 0))
                continue;
            Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
                d.connection, xcb_get_geometry(d.connection, map->window), nullptr));
            // Damage on the root comes in root coordinates, so the window's origin is translated
            // to them too.
            Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
                d.connection, xcb_translate_coordinates(d.connection, map->window, d.root, 0, 0),
                nullptr));
            // The window may already be gone again; the wait then goes on to the next map.
            if (!geometry || !origin)
                continue;
            d.target = map->window;
            d.x = origin->dst_x;
            d.y = origin->dst_y;
            d.width = geometry->width;
            d.height = geometry->height;
            // Counting starts from nothing at the map: a 200 by 150 window has 30000 pixels
            // missing, and damage read earlier does not count.
            d.covered.assign(static_cast<size_t>(d.width) * d.height, 0);
            d.missing = static_cast<int64>(d.width) * d.height;
            times.mapped = now;
            times.width = d.width;
            times.height = d.height;
        } else if (type == d.damageEvent && d.target != 0) {
            auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            d.Cover(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
            if (d.missing == 0) {
                times.painted = now;
                return times;
            }
        }
    }
    // On timeout painted keeps its initial value, though mapped and the size are set if a window
    // was accepted.
    return times;
}

int64 PeakResidentBytes(const ::rusage& usage)
{
    // Linux gives ru_maxrss in kibibytes: 51200 becomes 52428800 bytes. The cast comes first so
    // the product is computed in 64 bits.
    return static_cast<int64>(usage.ru_maxrss) * 1024;
}

} // namespace velmoor::bench
