// BCursor: a pointer shape, from the platform's one-bit cursor data or a standard cursor.
//
// One-bit data is 68 bytes: the size (16), the depth (1), the hot spot's row, the hot spot's
// column, then 32 bytes of image and 32 bytes of mask, 16 rows of two bytes each from the top,
// the leftmost pixel in the most significant bit. A pixel with its image bit set is black; with
// only its mask bit set, white; with its mask bit clear, transparent.
//
// A BCursor is a small value; the X cursor is made on first use and freed with the last copy.
#ifndef _CURSOR_H
#define _CURSOR_H

#include <Archivable.h>
#include <Point.h>

#include <memory>

class BBitmap;

namespace velmoor {
struct CursorData;
}

enum BCursorID
{
    B_CURSOR_ID_SYSTEM_DEFAULT = 1,
    B_CURSOR_ID_CONTEXT_MENU = 3,
    B_CURSOR_ID_COPY = 4,
    B_CURSOR_ID_CREATE_LINK = 29,
    B_CURSOR_ID_CROSS_HAIR = 5,
    B_CURSOR_ID_FOLLOW_LINK = 6,
    B_CURSOR_ID_GRAB = 7,
    B_CURSOR_ID_GRABBING = 8,
    B_CURSOR_ID_HELP = 9,
    B_CURSOR_ID_I_BEAM = 2,
    B_CURSOR_ID_I_BEAM_HORIZONTAL = 10,
    B_CURSOR_ID_MOVE = 11,
    B_CURSOR_ID_NO_CURSOR = 12,
    B_CURSOR_ID_NOT_ALLOWED = 13,
    B_CURSOR_ID_PROGRESS = 14,
    B_CURSOR_ID_RESIZE_NORTH = 15,
    B_CURSOR_ID_RESIZE_EAST = 16,
    B_CURSOR_ID_RESIZE_SOUTH = 17,
    B_CURSOR_ID_RESIZE_WEST = 18,
    B_CURSOR_ID_RESIZE_NORTH_EAST = 19,
    B_CURSOR_ID_RESIZE_NORTH_WEST = 20,
    B_CURSOR_ID_RESIZE_SOUTH_EAST = 21,
    B_CURSOR_ID_RESIZE_SOUTH_WEST = 22,
    B_CURSOR_ID_RESIZE_NORTH_SOUTH = 23,
    B_CURSOR_ID_RESIZE_EAST_WEST = 24,
    B_CURSOR_ID_RESIZE_NORTH_EAST_SOUTH_WEST = 25,
    B_CURSOR_ID_RESIZE_NORTH_WEST_SOUTH_EAST = 26,
    B_CURSOR_ID_ZOOM_IN = 27,
    B_CURSOR_ID_ZOOM_OUT = 28,
};

class VELMOOR_EXPORT BCursor : public BArchivable
{
public:
    // From 68 bytes of one-bit data; InitCheck() fails for any other size or depth.
    explicit BCursor(const void* cursorData);
    explicit BCursor(BCursorID id);
    // From a B_RGBA32 or B_RGB32 bitmap (alpha used) and its hot spot.
    BCursor(const BBitmap* bitmap, const BPoint& hotspot);
    BCursor(const BCursor& other);
    explicit BCursor(BMessage* archive);
    ~BCursor() override;
    BCursor& operator=(const BCursor& other);
    bool operator==(const BCursor& other) const;
    bool operator!=(const BCursor& other) const { return !(*this == other); }

    status_t InitCheck() const;
    BCursorID ID() const;
    status_t Archive(BMessage* into, bool deep = true) const override;
    static BArchivable* Instantiate(BMessage* archive);

    // The shape, for the display backend.
    std::shared_ptr<const velmoor::CursorData> _Data() const;

private:
    std::shared_ptr<const velmoor::CursorData> fData;
};

extern VELMOOR_EXPORT const BCursor* B_CURSOR_SYSTEM_DEFAULT;
extern VELMOOR_EXPORT const BCursor* B_CURSOR_I_BEAM;

#endif // _CURSOR_H
