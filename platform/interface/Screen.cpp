/*
 * Answers questions about the one screen that all monitors share, and copies its pixels. A BScreen
 * stores only its id; frames, monitor lists and images are asked of the default backend on each
 * call, and without a backend the frames are a default BRect and the monitor count is 0. Both
 * screenshot calls go through AreaToCopy first, then either wrap the backend's image in a new
 * bitmap or fill one the caller owns. Palette lookups use the shared system color table and need
 * no backend.
 */
#include <Screen.h>

#include <Bitmap.h>
#include <Window.h>

#include "interface/Backend.h"
#include "interface/BitmapPrivate.h"
#include "interface/Monitors.h"
#include "interface/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The backend and the area to copy: the frame asked for, clipped to the screen, in whole
// device pixels. B_ERROR without a display, B_BAD_VALUE when nothing of the frame is on the screen.
status_t AreaToCopy(const BRect* frame, velmoor::Backend** backend, clipping_rect* area)
{
    *backend = velmoor::Backend::Default();
    if (*backend == nullptr)
        return B_ERROR;
    BRect screen = (*backend)->ScreenFrame();
    // A frame wholly off the screen gives an invalid intersection, which the next test turns into
    // B_BAD_VALUE. Edges are inclusive, so the far edge is scaled as (edge + 1) * scale - 1: at
    // scale 2, columns 10 to 19 become device columns 20 to 39, twenty pixels for ten.
    BRect wanted = frame != nullptr ? (*frame & screen) : screen;
    if (!wanted.IsValid())
        return B_BAD_VALUE;
    // The copy holds the screen's own pixels, one per device pixel.
    int32 scale = std::max((*backend)->Scale(), 1);
    *area = {static_cast<int32>(std::floor(wanted.left)) * scale,
             static_cast<int32>(std::floor(wanted.top)) * scale,
             (static_cast<int32>(std::floor(wanted.right)) + 1) * scale - 1,
             (static_cast<int32>(std::floor(wanted.bottom)) + 1) * scale - 1};
    return B_OK;
}

} // namespace

namespace velmoor {

// Picks the monitor that holds the point, or else the nearest one. An empty list gives a default
// BRect.
BRect MonitorFor(const std::vector<BRect>& monitors, BPoint where)
{
    BRect nearest;
    float best = std::numeric_limits<float>::max();
    for (const BRect& monitor : monitors) {
        // Pixels are inclusive: a monitor's right column is still on it.
        float dx = where.x < monitor.left    ? monitor.left - where.x
                   : where.x > monitor.right ? where.x - monitor.right
                                             : 0.0f;
        float dy = where.y < monitor.top      ? monitor.top - where.y
                   : where.y > monitor.bottom ? where.y - monitor.bottom
                                              : 0.0f;
        // The squared distance ranks monitors as the true one would, without a root. A point 3
        // left of and 4 above a corner scores 9 + 16 = 25, and one on the monitor scores 0.
        float distance = dx * dx + dy * dy;
        // The strict comparison lets the earlier monitor win a tie.
        if (distance < best) {
            best = distance;
            nearest = monitor;
        }
    }
    return nearest;
}

// Shifts the frame without resizing it. Left and top are corrected last, so a frame too big for
// the monitor keeps its top left corner visible: on columns 0 to 99, a frame from 50 to 199 moves
// to -50 to 99 and then to 0 to 149.
BRect KeepOnMonitor(BRect frame, BRect monitor)
{
    if (!monitor.IsValid())
        return frame;
    if (frame.right > monitor.right)
        frame.OffsetBy(monitor.right - frame.right, 0.0f);
    if (frame.bottom > monitor.bottom)
        frame.OffsetBy(0.0f, monitor.bottom - frame.bottom);
    if (frame.left < monitor.left)
        frame.OffsetBy(monitor.left - frame.left, 0.0f);
    if (frame.top < monitor.top)
        frame.OffsetBy(0.0f, monitor.top - frame.top);
    return frame;
}

} // namespace velmoor

BScreen::BScreen(screen_id id) : fID(id) {}

// The window makes no difference, as there is only one screen to be on.
BScreen::BScreen(BWindow*) : fID(B_MAIN_SCREEN_ID) {}

BScreen::~BScreen() = default;

bool BScreen::IsValid()
{
    return fID.id == B_MAIN_SCREEN_ID.id && velmoor::Backend::Default() != nullptr;
}

status_t BScreen::SetToNext()
{
    return B_ERROR; // all monitors are one screen
}

screen_id BScreen::ID()
{
    return fID;
}

BRect BScreen::Frame()
{
    velmoor::Backend* backend = velmoor::Backend::Default();
    return backend != nullptr ? backend->ScreenFrame() : BRect();
}

int32 BScreen::CountMonitors()
{
    velmoor::Backend* backend = velmoor::Backend::Default();
    return backend != nullptr ? static_cast<int32>(backend->Monitors().size()) : 0;
}

BRect BScreen::MonitorFrame(int32 index)
{
    velmoor::Backend* backend = velmoor::Backend::Default();
    if (backend == nullptr || index < 0)
        return BRect();
    // One local list serves both the range check and the read, so the index is tested against the
    // very monitors it picks from.
    std::vector<BRect> monitors = backend->Monitors();
    return static_cast<size_t>(index) < monitors.size() ? monitors[index] : BRect();
}

BRect BScreen::MonitorFrameAt(BPoint where)
{
    velmoor::Backend* backend = velmoor::Backend::Default();
    return backend != nullptr ? velmoor::MonitorFor(backend->Monitors(), where) : BRect();
}

color_space BScreen::ColorSpace()
{
    return IsValid() ? B_RGB32 : B_NO_COLOR_SPACE;
}

rgb_color BScreen::DesktopColor()
{
    return ui_color(B_DESKTOP_COLOR);
}

rgb_color BScreen::ColorForIndex(uint8 index)
{
    return velmoor::SystemColors()[index];
}

uint8 BScreen::IndexForColor(rgb_color color)
{
    return IndexForColor(color.red, color.green, color.blue, color.alpha);
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    // Alpha is reduced to one bit: 127 and below is transparent, 128 and above is matched as
    // opaque. The transparent color is recognized by its red, green and blue even at full alpha.
    if (alpha < 128 || (red == B_TRANSPARENT_COLOR.red && green == B_TRANSPARENT_COLOR.green &&
                        blue == B_TRANSPARENT_COLOR.blue))
        return B_TRANSPARENT_MAGIC_CMAP8;
    return velmoor::IndexForColor(red, green, blue);
}

uint8 BScreen::InvertIndex(uint8 index)
{
    return velmoor::SystemColorMap().inversion_map[index];
}

const color_map* BScreen::ColorMap()
{
    return &velmoor::SystemColorMap();
}

// Once the pointer check has passed, a failure leaves *bitmap null. The new bitmap starts at (0,
// 0) whatever part of the screen it shows.
status_t BScreen::GetBitmap(BBitmap** bitmap, bool drawCursor, BRect* frame)
{
    if (bitmap == nullptr)
        return B_BAD_VALUE;
    *bitmap = nullptr;
    velmoor::Backend* backend;
    clipping_rect area;
    if (status_t status = AreaToCopy(frame, &backend, &area); status != B_OK)
        return status;
    // The bitmap takes the backend's copy as it is, with no second copy.
    velmoor::Backend::ScreenImage image;
    status_t status = backend->CaptureScreenImage(area, drawCursor, &image);
    if (status != B_OK)
        return status;
    BBitmap* copy = velmoor::BitmapAccess::Adopt(
        BRect(0, 0, area.right - area.left, area.bottom - area.top), B_RGB32, image.bits,
        image.bytesPerRow, image.release, image.cookie);
    if (copy == nullptr)
        return B_NO_MEMORY;
    *bitmap = copy;
    return B_OK;
}

status_t BScreen::ReadBitmap(BBitmap* bitmap, bool drawCursor, BRect* frame)
{
    if (bitmap == nullptr || bitmap->InitCheck() != B_OK ||
        (bitmap->ColorSpace() != B_RGB32 && bitmap->ColorSpace() != B_RGBA32))
        return B_BAD_VALUE;
    velmoor::Backend* backend;
    clipping_rect area;
    if (status_t status = AreaToCopy(frame, &backend, &area); status != B_OK)
        return status;
    BRect bounds = bitmap->Bounds();
    // Only what fits the bitmap is copied, from the area's top left corner. IntegerWidth is one
    // less than the number of columns: bounds from 0 to 9 give 9, so the area ends at left + 9 and
    // has ten columns.
    area.right = std::min(area.right, area.left + bounds.IntegerWidth());
    area.bottom = std::min(area.bottom, area.top + bounds.IntegerHeight());
    return backend->CaptureScreen(area, drawCursor, static_cast<uint8*>(bitmap->Bits()),
                                  bitmap->BytesPerRow());
}

status_t BScreen::WaitForRetrace()
{
    return B_OK;
}
