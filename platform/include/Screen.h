// BScreen: the whole X screen (every monitor together) and the system color map.
//
// Frame() covers the root window, so (0, 0) is the top left of the desktop. The monitors are
// parts of it: CountMonitors() is at least 1 (the whole screen when the server reports no
// RandR monitors), the primary monitor is index 0. A test hands the platform a layout of its
// own in the environment before the program starts, for example
// VELMOOR_MONITORS=640x800+0+0,640x800+640+0 (WIDTHxHEIGHT+X+Y, separated by commas). GetBitmap()
// copies what is on the screen now into a new B_RGB32 bitmap (alpha 255). Under XWayland the copy
// holds only what X11 programs show. Without a display, IsValid() is false, Frame() is empty and
// GetBitmap() fails with B_ERROR; the color map works anyway.
#ifndef _SCREEN_H
#define _SCREEN_H

#include <GraphicsDefs.h>
#include <Rect.h>

class BBitmap;
class BWindow;

struct screen_id
{
    int32 id;
};

constexpr screen_id B_MAIN_SCREEN_ID = {0};

// The system color map of B_CMAP8: color_list[i] is the color of index i, inversion_map[i] the
// index nearest the inverted color, index_map the nearest index of each 15-bit color
// (red << 10 | green << 5 | blue, five bits each).
struct color_map
{
    int32 id;
    rgb_color color_list[256];
    uint8 inversion_map[256];
    uint8 index_map[32768];
};

class VELMOOR_EXPORT BScreen
{
public:
    explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
    explicit BScreen(BWindow* window);
    ~BScreen();

    bool IsValid();
    status_t SetToNext();
    screen_id ID();

    BRect Frame();
    int32 CountMonitors();
    // The frame of monitor index in screen coordinates, invalid when there is no such monitor.
    BRect MonitorFrame(int32 index);
    // The monitor that holds the point, or the one nearest to it.
    BRect MonitorFrameAt(BPoint where);
    color_space ColorSpace();
    rgb_color DesktopColor();

    // Index 0 is black, 0 to 31 a grey ramp, 255 the transparent B_TRANSPARENT_COLOR.
    rgb_color ColorForIndex(uint8 index);
    uint8 IndexForColor(rgb_color color);
    uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    uint8 InvertIndex(uint8 index);
    const color_map* ColorMap();

    // A new bitmap holding the screen's pixels in frame (the whole screen when null), the
    // pointer drawn in when drawCursor is true. The caller deletes it. The bitmap holds every
    // pixel of the screen: on a display of device scale 2 it is twice the frame's width and
    // height.
    status_t GetBitmap(BBitmap** bitmap, bool drawCursor = true, BRect* frame = nullptr);
    // The same into an existing B_RGB32 or B_RGBA32 bitmap, at its top left.
    status_t ReadBitmap(BBitmap* bitmap, bool drawCursor = true, BRect* frame = nullptr);

    status_t WaitForRetrace();

private:
    screen_id fID;
};

#endif // _SCREEN_H
