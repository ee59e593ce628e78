// What a crayon of the crayon box and a pencil of the pencil case share: a control of one
// color that sends that color to its target when pressed (B_VALUE_CHANGED with "be:value" and
// "when"), and the 8-bit color-mapped bitmap its picture is drawn through. Each kind draws
// itself.
//
// Everything runs in the thread of the window that holds the item.
#ifndef STAGGERED_BOX_ITEM_H
#define STAGGERED_BOX_ITEM_H

#include <Control.h>

class BBitmap;

class StaggeredBoxItem : public BControl
{
public:
    ~StaggeredBoxItem() override;

    void MouseDown(BPoint where) override;
    // Null sends the control's own message, whose "be:value" and "when" are replaced.
    status_t Invoke(BMessage* message = nullptr) override;

    rgb_color Color() const;
    // Alpha becomes 255; redrawn when attached.
    void SetColor(rgb_color color);

protected:
    // The color as given, alpha included.
    StaggeredBoxItem(BRect frame, const char* name, rgb_color color);

    // Makes the bitmap anew, the size of the bounds.
    void MakeBitmap();
    BBitmap* Bitmap() const { return fBitmap; } // null until made

private:
    rgb_color fColor;
    BBitmap* fBitmap;
};

#endif // STAGGERED_BOX_ITEM_H
