// BackgroundView: the screen color sampler. It fills a borderless window that covers the whole
// screen (every monitor), hides the program's first window (the panel) and shows a still copy
// of the screen taken once the panel is gone, so the screen looks as it was. A magnifier with
// a "#RRGGBB" readout follows the pointer; a press of the primary button alone, Return or Space
// posts the color under the pointer to the panel as kPickedColor. Any press, Escape or a switch
// of workspace ends the pick; the arrow keys move the pointer by a pixel (with Shift, ten).
//
// The constructor runs in the panel's thread; every hook and Close() in the covering window's
// thread. The only exchange with the panel is the posted color and its hiding and showing.
#ifndef BACKGROUND_VIEW_H
#define BACKGROUND_VIEW_H

#include <View.h>

class BBitmap;

class BackgroundView : public BView
{
public:
    // frame is the covering window's bounds (the screen's frame at the origin).
    explicit BackgroundView(BRect frame);
    ~BackgroundView() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;

    // Shows the panel again and closes the covering window, which destroys this view.
    void Close();
    // The color of the screen copy under the point of the view; opaque black outside it.
    rgb_color ColorAt(BPoint point) const;
    // The same for any bitmap, in each of the platform's color spaces.
    static rgb_color ColorAt(const BBitmap* bitmap, BPoint point);

private:
    void _Pick(BPoint where);
    // Where the readout of a magnifier centred on the point goes.
    BRect _ReadoutFrame(BPoint center) const;
    void _DrawReadout(BPoint center);
    // The pixel of the copy at a point of the view, and the copy's pixels under an area.
    BPoint _PixelAt(BPoint point) const;
    BRect _InCopy(BRect area) const;

    BBitmap* fScreenBitmap; // null when the screen could not be copied
    float fScale = 1;       // pixels of the copy per pixel of the view, each way
    BPoint fLastPixel;      // of the copy, under the magnifier's middle
    uint32 fWorkspaces;
    BWindow* fTargetWindow; // the panel, not owned
    float fReadoutWidth;
};

#endif // BACKGROUND_VIEW_H
