// What holds a tree of views: a window, or a bitmap that accepts views. The views ask their
// host where to draw, report what they drew and what must be redrawn, and learn when their
// clipping has to be computed anew. "Host coordinates" are the pixels of the host's image:
// a window's content area or the bitmap's bounds, (0, 0) at the top left.
#ifndef VELMOOR_INTERFACE_VIEW_HOST_H
#define VELMOOR_INTERFACE_VIEW_HOST_H

#include <Point.h>
#include <Region.h>

#include "interface/Backend.h"

class BView;
class BWindow;

namespace velmoor {

class ViewHost
{
public:
    virtual ~ViewHost() = default;

    // The window, or null for a bitmap.
    virtual BWindow* HostWindow() = 0;
    virtual BView* TopView() = 0;

    // The image to draw into, or null when there is none (a window without a display).
    // Call before drawing: it waits until a presentation no longer reads the image.
    virtual PixelBuffer* BeginDrawing() = 0;
    // Host pixels that drawing outside an update changed, so that they get presented.
    virtual void Drew(clipping_rect area) = 0;
    // The region being redrawn by an update (host coordinates), or null outside of one.
    virtual const BRegion* CurrentUpdate() = 0;
    virtual void Invalidate(const BRegion& area) = 0;

    // Bumped whenever a view is added, removed, moved, resized, shown or hidden.
    uint32 ClipGeneration() const { return fClipGeneration; }
    void TreeChanged() { fClipGeneration++; }
    // Bumped when an update begins and when it ends.
    uint32 UpdateSerial() const { return fUpdateSerial; }
    void UpdateChanged() { fUpdateSerial++; }

    // Host coordinates plus this are screen coordinates.
    virtual BPoint ScreenOffset() = 0;

    // A view leaves the tree: forget it as focus, mouse target, ...
    virtual void ViewRemoved(BView* view) = 0;

private:
    uint32 fClipGeneration = 1;
    uint32 fUpdateSerial = 1;
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_VIEW_HOST_H
