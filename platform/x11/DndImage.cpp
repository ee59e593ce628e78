/*
 * Turns a drag image into an X window that follows the pointer. The constructor enlarges the image
 * to device pixels, chooses a visual, uploads the pixels into a pixmap, makes a window with that
 * background and cuts its shapes; the first MoveTo() maps it. Finding a 32-bit visual decides the
 * rest: premultiplied pixels and no bounding shape, or opaque pixels and a shape made from the
 * alpha. A refused image leaves the window id 0, which MoveTo() and the destructor check.
 */
#include "x11/DndImage.h"

#include "x11/Connection.h"
#include "x11/ExtensionRequests.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmoor::x11 {

namespace {

// A 4 x 4 ordered dither: a pixel of alpha a is shown where a * 16 exceeds its threshold.
constexpr uint8 kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Beyond this many shape rectangles a half-opaque threshold replaces the dither.
constexpr size_t kMaxShapeRectangles = 65536;

// The 127 rounds to the nearest value: for 0x80ff0000 alpha is 128, red becomes (255 * 128 + 127)
// / 255 = 128, and the result is 0x80800000.
uint32 Premultiplied(uint32 pixel)
{
    uint32 alpha = pixel >> 24;
    auto channel = [&](int shift) { return (((pixel >> shift) & 0xff) * alpha + 127) / 255; };
    return (alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Wants red in bits 16 to 23, the layout of the image's pixels, so that they upload without
// reordering. On 0 the constructor falls back to the shaped window.
xcb_visualid_t FindArgbVisual(const xcb_screen_t* screen)
{
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != 32)
            continue;
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
             visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                visuals.data->red_mask == 0xff0000)
                return visuals.data->visual_id;
        }
    }
    return 0;
}

} // namespace

bool DndImage::ShowsPixel(uint32 pixel, int32 x, int32 y)
{
    uint32 alpha = pixel >> 24;
    if (alpha == 255)
        return true;
    if (alpha == 0)
        return false;
    // Compares alpha / 255 with threshold / 16 in integers, plus half a step. Alpha 100 gives
    // 1600, above threshold 5 (1402) but not 6 (1657), so six pixels in sixteen show. Below alpha
    // 8 nothing shows; from 248 on everything does.
    return alpha * 16 > uint32(kBayer[y & 3][x & 3]) * 255 + 127;
}

namespace {

// The image in device pixels: each of its pixels a square of them, not smoothed.
DragImage ToDevice(const DragImage& image, int32 scale)
{
    DragImage device;
    device.width = image.width * scale;
    device.height = image.height * scale;
    device.hotSpot = BPoint(image.hotSpot.x * scale, image.hotSpot.y * scale);
    device.pixels.resize(size_t(device.width) * size_t(device.height));
    for (int32 y = 0; y < device.height; y++) {
        // At scale 2, device row 5 reads image row 2, so one image pixel fills a 2 x 2 square.
        const uint32* source = image.pixels.data() + size_t(y / scale) * size_t(image.width);
        uint32* row = device.pixels.data() + size_t(y) * size_t(device.width);
        for (int32 x = 0; x < device.width; x++)
            row[x] = source[x / scale];
    }
    return device;
}

} // namespace

DndImage::DndImage(Connection* connection, const DragImage& logical, xcb_atom_t windowType,
                   xcb_atom_t dndType, bool composited)
    : fConnection(connection)
{
    // The limit of 32767 is there because shape rectangles and upload offsets are signed 16-bit.
    // The products are 64-bit so that a huge side cannot wrap past the test.
    if (logical.width <= 0 || logical.height <= 0 ||
        logical.pixels.size() < size_t(logical.width) * size_t(logical.height) ||
        int64(logical.width) * connection->Scale() > 32767 ||
        int64(logical.height) * connection->Scale() > 32767)
        return;
    DragImage scaled;
    if (connection->Scale() > 1)
        scaled = ToDevice(logical, connection->Scale());
    const DragImage& image = connection->Scale() > 1 ? scaled : logical;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < size_t(image.width) * size_t(image.height))
        return;
    xcb_connection_t* c = connection->Xcb();
    fWidth = image.width;
    fHeight = image.height;
    fHotX = static_cast<int32>(image.hotSpot.x);
    fHotY = static_cast<int32>(image.hotSpot.y);

    xcb_visualid_t visual = connection->Visual();
    uint8 depth = connection->Depth();
    xcb_colormap_t colormap = connection->Colormap();
    if (composited) {
        // fComposited is set only along with a 32-bit visual, since _SetShapes() skips the
        // bounding shape because of it. Otherwise fColormap stays 0 and the destructor leaves the
        // connection's colormap alone.
        if (xcb_visualid_t argb = FindArgbVisual(connection->Screen())) {
            visual = argb;
            depth = 32;
            fColormap = xcb_generate_id(c);
            xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, fColormap, connection->Root(), argb);
            colormap = fColormap;
            fComposited = true;
        }
    }

    fPixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, fPixmap, connection->Root(), static_cast<uint16>(fWidth),
                      static_cast<uint16>(fHeight));
    // A copy, because the branch without a compositor overwrites the alpha that _SetShapes() still
    // reads from the image.
    std::vector<uint32> pixels(image.pixels.begin(),
                               image.pixels.begin() + ptrdiff_t(fWidth) * fHeight);
    if (fComposited) {
        for (uint32& pixel : pixels)
            pixel = Premultiplied(pixel);
    } else {
        for (uint32& pixel : pixels)
            pixel |= 0xff000000u;
    }
    _Upload(fPixmap, depth, pixels);

    fWindow = xcb_generate_id(c);
    // A border pixel and a colormap of the visual are required for a visual other than the
    // parent's; the pixmap is the picture.
    uint32 values[] = {fPixmap, 0, 1, 1, colormap};
    // The values must follow the mask bits from lowest to highest. Override-redirect keeps the
    // window manager from framing or placing the window.
    xcb_create_window(c, depth, fWindow, connection->Root(), 0, 0, static_cast<uint16>(fWidth),
                      static_cast<uint16>(fHeight), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                          XCB_CW_SAVE_UNDER | XCB_CW_COLORMAP,
                      values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, windowType, XCB_ATOM_ATOM, 32, 1,
                        &dndType);
    _SetShapes(image);
    xcb_flush(c);
}

DndImage::~DndImage()
{
    xcb_connection_t* c = fConnection->Xcb();
    if (fWindow != 0)
        xcb_destroy_window(c, fWindow);
    if (fPixmap != 0)
        xcb_free_pixmap(c, fPixmap);
    if (fColormap != 0)
        xcb_free_colormap(c, fColormap);
    xcb_flush(c);
}

void DndImage::_Upload(xcb_drawable_t drawable, uint8 depth, const std::vector<uint32>& pixels)
{
    xcb_connection_t* c = fConnection->Xcb();
    xcb_gcontext_t gc = xcb_generate_id(c);
    uint32 gcValues[] = {0};
    xcb_create_gc(c, gc, drawable, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    // Bands of rows, so that no request outgrows the server's limit.
    size_t limit = size_t(xcb_get_maximum_request_length(c)) * 4;
    size_t rowBytes = size_t(fWidth) * 4;
    // The limit came in four-byte units; 64 bytes are left for the request header. With 262140
    // bytes and a width of 100, a band holds (262140 - 64) / 400 = 655 rows. The minimum of one
    // keeps the loop advancing.
    int32 rowsPerBand = static_cast<int32>(std::max<size_t>(1, (limit - 64) / rowBytes));
    for (int32 top = 0; top < fHeight; top += rowsPerBand) {
        int32 rows = std::min(rowsPerBand, fHeight - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<uint16>(fWidth),
                      static_cast<uint16>(rows), 0, static_cast<int16>(top), 0, depth,
                      static_cast<uint32>(rowBytes * size_t(rows)),
                      reinterpret_cast<const uint8*>(pixels.data() + size_t(top) * size_t(fWidth)));
    }
    xcb_free_gc(c, gc);
}

void DndImage::_SetShapes(const DragImage& image)
{
    xcb_connection_t* c = fConnection->Xcb();
    // The pointer passes through the image: it is not the window under the pointer for
    // anyone, nor does it take a click.
    ShapeRectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, fWindow, 0,
                    0, 0, nullptr);
    if (fComposited)
        return;
    // Makes one rectangle per run of shown pixels, top to bottom and left to right, the order that
    // YX_BANDED promises the server. Shown columns 2 to 4 of row 3 become {2, 3, 3, 1}.
    auto runs = [&](bool dither) {
        std::vector<xcb_rectangle_t> rectangles;
        for (int32 y = 0; y < fHeight; y++) {
            const uint32* row = image.pixels.data() + size_t(y) * size_t(image.width);
            int32 x = 0;
            while (x < fWidth) {
                auto shown = [&](int32 at) {
                    return dither ? ShowsPixel(row[at], at, y) : (row[at] >> 24) >= 128;
                };
                if (!shown(x)) {
                    x++;
                    continue;
                }
                int32 start = x;
                while (x < fWidth && shown(x))
                    x++;
                rectangles.push_back({static_cast<int16>(start), static_cast<int16>(y),
                                      static_cast<uint16>(x - start), 1});
            }
            if (rectangles.size() > kMaxShapeRectangles)
                return std::vector<xcb_rectangle_t>();
        }
        return rectangles;
    };
    std::vector<xcb_rectangle_t> rectangles = runs(true);
    // Reached when the dither needs too many rectangles or shows no pixel. If this pass is empty
    // too, the bounding shape is empty and nothing is visible.
    if (rectangles.empty())
        rectangles = runs(false);
    ShapeRectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                    fWindow, 0, 0, static_cast<uint32>(rectangles.size()), rectangles.data());
}

void DndImage::MoveTo(int32 x, int32 y)
{
    if (fWindow == 0)
        return;
    xcb_connection_t* c = fConnection->Xcb();
    // With the hot spot at (10, 5), a pointer at (100, 50) puts the corner at (90, 45). Raising
    // the window on each move keeps it above windows raised meanwhile.
    uint32 values[] = {static_cast<uint32>(x - fHotX), static_cast<uint32>(y - fHotY),
                       XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, fWindow,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    // Mapped after the first placement, so that the image does not flash at the root's corner.
    if (!fMapped) {
        xcb_map_window(c, fWindow);
        fMapped = true;
    }
    xcb_flush(c);
}

} // namespace velmoor::x11
