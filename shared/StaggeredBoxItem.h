// What a crayon of the crayon box and a pencil of the pencil case share: a control of one
// color that sends that color to its target when pressed (B_VALUE_CHANGED with "be:value" and
// "when"), and the 8-bit color-mapped bitmap its picture is drawn through. Each kind draws
// itself.
//
// Everything runs in the thread of the window that holds the item.
#ifndef STAGGERED_BOX_ITEM_H
#define STAGGERED_BOX_ITEM_H

#include "RunTablePicture.h"

#include <Control.h>

#include <mutex>

class BBitmap;

// A B_CMAP8 picture, kept as a table of its rows, whose bitmap is made when an item first
// shows it and shared by every item of the process that shows it, in any window, until the
// last lets it go: the pixels are the same for every color, so 48 items need one bitmap, not
// 48. Defined once per picture, at namespace scope (constinit).
class StaggeredBoxPicture
{
public:
    // The table is kept by the caller for the picture's life.
    template <int32 Width, int32 Height, int32 RowCount>
    constexpr explicit StaggeredBoxPicture(const RowTablePicture<Width, Height, RowCount>& table)
        : fWidth(Width), fHeight(Height), fRows(table.rows.data()), fRowOf(table.rowOf.data())
    {
    }
    StaggeredBoxPicture(const StaggeredBoxPicture&) = delete;
    StaggeredBoxPicture& operator=(const StaggeredBoxPicture&) = delete;

    // The bitmap, made now when no item holds it; null when it cannot be made. Each bitmap
    // given is given back with Release. Any thread.
    const BBitmap* Take();
    void Release();

private:
    int32 fWidth;
    int32 fHeight;
    const uint8* fRows;
    const uint8* fRowOf;
    std::mutex fLock;
    BBitmap* fBitmap = nullptr;
    int32 fUsers = 0;
};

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

    // The picture is the one drawn from now on, its size the bounds'.
    void ShowPicture(StaggeredBoxPicture* picture);
    const BBitmap* Bitmap() const { return fBitmap; } // null until a picture is shown

private:
    rgb_color fColor;
    StaggeredBoxPicture* fPicture;
    const BBitmap* fBitmap;
};

#endif // STAGGERED_BOX_ITEM_H
