// The drawing engine under BView: puts pixels into a 32-bit image for every drawing mode.
//
// Rectangles and rectilinear lines are filled pixel by pixel, exactly; curved and slanted
// outlines (paths, ellipses, text) become an 8-bit coverage mask drawn by cairo, which is then
// composited with the same pixel rules. Coordinates here and the clip are logical pixels; the
// image's scale turns each into a square of device pixels, paths and text being rendered at
// device resolution and bitmaps scaled by whole pixels. A Painter lives for one drawing call
// or one update.
#ifndef VELMOOR_INTERFACE_DRAWING_PAINTER_H
#define VELMOOR_INTERFACE_DRAWING_PAINTER_H

#include <GraphicsDefs.h>
#include <Point.h>
#include <Region.h>
#include <View.h>

#include "interface/Backend.h"

#include <vector>

class BBitmap;

namespace velmoor {

class FontFace;

struct PaintStyle
{
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
    pattern pat = B_SOLID_HIGH;
    drawing_mode mode = B_OP_COPY;
    source_alpha srcAlpha = B_PIXEL_ALPHA;
    alpha_function alphaFunc = B_ALPHA_OVERLAY;
};

// An outline in logical coordinates (pixel edges: the pixel (x, y) spans x to x + 1).
class Path
{
public:
    enum class Op : uint8
    {
        kMove,
        kLine,
        kCurve,
        kClose
    };

    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    void Close();
    // An ellipse through the box's edges, or an arc of it (degrees, counterclockwise from
    // 3 o'clock); a pie slice when toCenter.
    void AddEllipse(float left, float top, float right, float bottom);
    void AddArc(float left, float top, float right, float bottom, float start, float sweep,
                bool toCenter);
    void AddRoundRect(float left, float top, float right, float bottom, float rx, float ry);
    bool IsEmpty() const { return fOps.empty(); }
    // Integer box holding every point, grown by margin.
    clipping_rect Bounds(float margin) const;
    // The same outline with every coordinate multiplied.
    Path ScaledBy(float factor) const;

    const std::vector<Op>& Ops() const { return fOps; }
    const std::vector<BPoint>& Points() const { return fPoints; }

private:
    std::vector<Op> fOps;
    std::vector<BPoint> fPoints;
};

class Painter
{
public:
    // The clip must lie inside the image.
    Painter(PixelBuffer* target, const BRegion* clip);

    // Whole pixels from (left, top) to (right, bottom), inclusive.
    void FillRect(int32 left, int32 top, int32 right, int32 bottom, const PaintStyle& style);
    void FillRegion(const BRegion& region, const PaintStyle& style);
    void FillPath(const Path& path, const PaintStyle& style, bool antialias = true);
    void StrokePath(const Path& path, float width, bool squareCaps, const PaintStyle& style,
                    bool antialias = true);
    // Nearest-neighbour scaling of the inclusive source rectangle into the destination one.
    void DrawBitmap(const BBitmap* bitmap, clipping_rect source, clipping_rect destination,
                    const PaintStyle& style);
    // Draws text with its baseline at y; returns the advance.
    float DrawString(FontFace* face, const char* text, int32 length, float x, float y,
                     const PaintStyle& style);

    // The logical pixels changed so far (empty when nothing was).
    clipping_rect Touched() const;

private:
    void _CompositeMask(const uint8* mask, int32 stride, clipping_rect area,
                        const PaintStyle& style);
    void _Touch(clipping_rect area);
    // Text in the face's own units at device coordinates; returns the face's advance.
    float _DrawText(FontFace* face, const char* text, int32 length, float x, float y,
                    const PaintStyle& style);
    clipping_rect _ToDevice(clipping_rect r) const;
    // The logical pixel a device column or row lies in, for patterns.
    int32 _Logical(int32 device) const { return fScale == 1 ? device : device / fScale; }

    PixelBuffer* fTarget;
    const BRegion* fClip; // device pixels
    int32 fScale = 1;
    BRegion fDeviceClip;                     // the clip given, scaled, when the scale is not 1
    clipping_rect fTouched = {0, 0, -1, -1}; // device pixels
};

// Fills with a color in B_OP_COPY, ignoring nothing: what the window does for view colors.
// The region is logical.
void FillWithColor(PixelBuffer* target, const BRegion& region, rgb_color color);

} // namespace velmoor

#endif // VELMOOR_INTERFACE_DRAWING_PAINTER_H
