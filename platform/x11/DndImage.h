// The window that shows a drag image under the pointer.
//
// Where a compositor runs (it owns _NET_WM_CM_S<screen>) the window has a 32-bit visual and
// premultiplied pixels, so the compositor blends the image with what lies under it. Where none
// runs, the window has the screen's own depth and a bounding shape made from the alpha: opaque
// pixels are shown, fully transparent ones cut away, and partly transparent ones (a drop
// shadow) kept in an ordered dither as dense as their alpha, so a shadow of alpha 100 shows
// about six pixels in sixteen in its own color and the background between them. Either way
// the window takes no input (its input shape is empty) and the picture is its background
// pixmap, so the server repaints it by itself.
//
// Threads: made, moved and destroyed under the drag's lock.
#ifndef VELMOOR_X11_DND_IMAGE_H
#define VELMOOR_X11_DND_IMAGE_H

#include "interface/Backend.h"

#include <xcb/xcb.h>

namespace velmoor::x11 {

class Connection;

class DndImage
{
public:
    DndImage(Connection* connection, const DragImage& image, xcb_atom_t windowType,
             xcb_atom_t dndType, bool composited);
    ~DndImage();
    DndImage(const DndImage&) = delete;
    DndImage& operator=(const DndImage&) = delete;

    // 0 when the image is empty or could not be made.
    xcb_window_t Id() const { return fWindow; }

    // Puts the hot spot at the point (root coordinates); the first call maps the window.
    void MoveTo(int32 x, int32 y);

    // The pixels of the window without a compositor, for an image pixel (tests): whether it
    // is shown.
    static bool ShowsPixel(uint32 pixel, int32 x, int32 y);

private:
    void _Upload(xcb_drawable_t drawable, uint8 depth, const std::vector<uint32>& pixels);
    void _SetShapes(const DragImage& image);

    Connection* fConnection;
    xcb_window_t fWindow = 0;
    xcb_pixmap_t fPixmap = 0;
    xcb_colormap_t fColormap = 0;
    int32 fWidth = 0;
    int32 fHeight = 0;
    int32 fHotX = 0;
    int32 fHotY = 0;
    bool fComposited = false;
    bool fMapped = false;
};

} // namespace velmoor::x11

#endif // VELMOOR_X11_DND_IMAGE_H
