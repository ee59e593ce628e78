#include "BackgroundView.h"

#include "ColorPickerPanel.h"
#include "ColorPickerProtocol.h"

#include <Application.h>
#include <Bitmap.h>
#include <Cursor.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Screen.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Sent by the view to itself when there is no screen copy: the pick ends before it begins.
constexpr uint32 kMsgNoScreenCopy = 'BGnc';

// The magnifier, relative to the pointer: the source square reaches 8 pixels to each side,
// the destination (the source scaled by 6 in rectangle coordinates) 48, the centre mark 2.
constexpr float kSourceReach = 8;
constexpr float kMagnifierReach = kSourceReach * 6;
constexpr float kMarkReach = 2;

// The readout beside the magnifier: a framed box with a chip of the color and its text.
constexpr float kReadoutGap = 4;
constexpr float kReadoutHeight = 19;
constexpr float kChipSize = 11;
constexpr float kReadoutPadding = 4;

// A 16 x 16 one-bit eyedropper, tip at the lower left: size, depth, the hot spot's row and
// column (the tip), then 16 rows of image and 16 of mask.
constexpr uint8 kEyeDropperCursor[] = {
    16, 1, 14, 1,
    // image
    0x00, 0x1c, 0x00, 0x3e, 0x00, 0x3e, 0x00, 0xfe, 0x00, 0xbc, 0x01, 0x10, 0x02, 0x30, 0x04, 0x40,
    0x08, 0x80, 0x11, 0x00, 0x22, 0x00, 0x44, 0x00, 0x48, 0x00, 0xb0, 0x00, 0x40, 0x00, 0x00, 0x00,
    // mask
    0x00, 0x1c, 0x00, 0x3e, 0x00, 0x3e, 0x00, 0xfe, 0x00, 0xfc, 0x01, 0xf0, 0x03, 0xf0, 0x07, 0xc0,
    0x0f, 0x80, 0x1f, 0x00, 0x3e, 0x00, 0x7c, 0x00, 0x78, 0x00, 0xf0, 0x00, 0x40, 0x00, 0x00, 0x00};

BRect Square(BPoint center, float reach)
{
    return BRect(center.x - reach, center.y - reach, center.x + reach, center.y + reach);
}

// The parts of rect outside cut: at most four rectangles into pieces, their count returned.
int SubtractRect(BRect rect, BRect cut, BRect* pieces)
{
    if (!rect.Intersects(cut)) {
        pieces[0] = rect;
        return 1;
    }
    int count = 0;
    if (rect.top < cut.top)
        pieces[count++] = BRect(rect.left, rect.top, rect.right, cut.top - 1);
    if (rect.bottom > cut.bottom)
        pieces[count++] = BRect(rect.left, cut.bottom + 1, rect.right, rect.bottom);
    float top = std::max(rect.top, cut.top), bottom = std::min(rect.bottom, cut.bottom);
    if (rect.left < cut.left)
        pieces[count++] = BRect(rect.left, top, cut.left - 1, bottom);
    if (rect.right > cut.right)
        pieces[count++] = BRect(cut.right + 1, top, rect.right, bottom);
    return count;
}

rgb_color Opaque(uint8 red, uint8 green, uint8 blue)
{
    return make_color(red, green, blue, 255);
}

} // namespace

BackgroundView::BackgroundView(BRect frame)
    : BView(frame, "", B_FOLLOW_NONE, B_WILL_DRAW), fScreenBitmap(nullptr), fWorkspaces(0),
      fTargetWindow(be_app != nullptr ? be_app->WindowAt(0) : nullptr), fReadoutWidth(0)
{
    // The copy is drawn over everything: no view color underneath.
    SetViewColor(B_TRANSPARENT_COLOR);
    // The panel goes first, so that it is not in the copy; hiding waits until it has left
    // the screen.
    if (fTargetWindow != nullptr)
        fTargetWindow->Hide();
    BScreen screen;
    if (screen.GetBitmap(&fScreenBitmap, false) != B_OK)
        fScreenBitmap = nullptr;
    // The copy holds every pixel of the screen, which on a high-resolution display are more
    // than the view's: so many to each of the view's in each direction.
    float width = screen.Frame().Width() + 1;
    if (fScreenBitmap != nullptr && width >= 1) {
        fScale = std::max(1.0f, std::round((fScreenBitmap->Bounds().Width() + 1) / width));
    }
}

BackgroundView::~BackgroundView()
{
    delete fScreenBitmap;
}

void BackgroundView::AttachedToWindow()
{
    fWorkspaces = Window()->Workspaces();
    fReadoutWidth =
        kReadoutPadding + kChipSize + kReadoutPadding + StringWidth("#DDDDDD") + kReadoutPadding;
    BView::AttachedToWindow();
    // Without a copy there is nothing to show or pick from: the panel comes back at once.
    if (fScreenBitmap == nullptr)
        Window()->PostMessage(kMsgNoScreenCopy, this);
}

void BackgroundView::MessageReceived(BMessage* message)
{
    if (message->what == kMsgNoScreenCopy) {
        Close();
        return;
    }
    BView::MessageReceived(message);
}

void BackgroundView::Draw(BRect updateRect)
{
    if (Window()->Workspaces() != fWorkspaces) {
        Close();
        return;
    }
    if (fScreenBitmap == nullptr)
        return;
    BCursor cursor(kEyeDropperCursor);
    SetViewCursor(&cursor, true);
    BRect area = updateRect & Bounds();
    if (area.IsValid())
        DrawBitmap(fScreenBitmap, _InCopy(area), area);
}

void BackgroundView::MouseDown(BPoint where)
{
    Window()->Activate(true);
    int32 buttons = 0;
    if (BMessage* current = Window()->CurrentMessage())
        buttons = current->GetInt32("buttons", 0);
    if (buttons == B_PRIMARY_MOUSE_BUTTON)
        _Pick(where);
    Close();
}

void BackgroundView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes < 1)
        return;
    BPoint step(0, 0);
    switch (bytes[0]) {
    case B_ESCAPE:
        Close();
        return;
    case B_ENTER:
    case B_SPACE: {
        BPoint where;
        uint32 buttons;
        GetMouse(&where, &buttons, false);
        _Pick(where);
        Close();
        return;
    }
    case B_LEFT_ARROW:
        step.x = -1;
        break;
    case B_RIGHT_ARROW:
        step.x = 1;
        break;
    case B_UP_ARROW:
        step.y = -1;
        break;
    case B_DOWN_ARROW:
        step.y = 1;
        break;
    default:
        // Every other key is ignored, and not passed on.
        return;
    }
    int32 modifiers = 0;
    if (BMessage* current = Window()->CurrentMessage())
        modifiers = current->GetInt32("modifiers", 0);
    float distance = (modifiers & B_SHIFT_KEY) ? 10 : 1;
    // The pointer moves as if the mouse had moved it, so the magnifier follows.
    move_mouse_by(static_cast<int32>(step.x * distance), static_cast<int32>(step.y * distance));
}

void BackgroundView::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fScreenBitmap == nullptr)
        return;
    // Shared by every sampler of the program: where the last magnifier was drawn.
    static BPoint lastPosition(-1, -1);

    BPoint center(static_cast<int32>(where.x), static_cast<int32>(where.y));
    // The screen pixel under the pointer, which the magnifier shows in its middle.
    BPoint pixel = _PixelAt(where);
    BRect magnifier = Square(center, kMagnifierReach);
    BRect readout = _ReadoutFrame(center);
    if (lastPosition != BPoint(-1, -1)) {
        // The previous magnifier and readout go back to the copy, except where the new ones
        // are about to be drawn.
        BRect old[2] = {Square(lastPosition, kMagnifierReach), _ReadoutFrame(lastPosition)};
        for (const BRect& rect : old) {
            BRect outside[4];
            int outsideCount = SubtractRect(rect, magnifier, outside);
            for (int i = 0; i < outsideCount; i++) {
                BRect pieces[4];
                int count = SubtractRect(outside[i], readout, pieces);
                for (int j = 0; j < count; j++) {
                    BRect piece = pieces[j] & Bounds();
                    if (piece.IsValid())
                        DrawBitmapAsync(fScreenBitmap, _InCopy(piece), piece);
                }
            }
        }
    }
    lastPosition = center;
    fLastPixel = pixel;

    // Not drawn synchronously: the square goes to the screen together with its outlines and
    // the readout, in one presentation after this move, so no half-drawn magnifier shows.
    DrawBitmapAsync(fScreenBitmap, Square(pixel, kSourceReach), magnifier);
    SetDrawingMode(B_OP_INVERT);
    StrokeRect(magnifier);
    StrokeRect(Square(center, kMarkReach + 1).InsetByCopy(1, 1));
    SetDrawingMode(B_OP_COPY);
    _DrawReadout(center);
}

BRect BackgroundView::_ReadoutFrame(BPoint center) const
{
    BRect bounds = Bounds();
    BRect magnifier = Square(center, kMagnifierReach);
    // Below the magnifier, or above it where the screen ends; never off the screen's sides.
    float top = magnifier.bottom + kReadoutGap + 1;
    if (top + kReadoutHeight - 1 > bounds.bottom)
        top = magnifier.top - kReadoutGap - kReadoutHeight;
    float width = std::max(fReadoutWidth, 1.0f);
    float left =
        std::clamp(magnifier.left, bounds.left, std::max(bounds.left, bounds.right - width + 1));
    return BRect(left, top, left + width - 1, top + kReadoutHeight - 1);
}

void BackgroundView::_DrawReadout(BPoint center)
{
    BRect frame = _ReadoutFrame(center);
    rgb_color color = ColorAt(fScreenBitmap, fLastPixel);
    SetHighColor(40, 40, 40);
    FillRect(frame);
    SetHighColor(255, 255, 255);
    StrokeRect(frame);
    BRect chip(frame.left + kReadoutPadding, frame.top + (kReadoutHeight - kChipSize) / 2,
               frame.left + kReadoutPadding + kChipSize - 1,
               frame.top + (kReadoutHeight - kChipSize) / 2 + kChipSize - 1);
    StrokeRect(chip);
    SetHighColor(color);
    FillRect(chip.InsetByCopy(1, 1));
    char text[8];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", color.red, color.green, color.blue);
    font_height height;
    GetFontHeight(&height);
    float baseline = frame.top + std::floor((kReadoutHeight + height.ascent - height.descent) / 2);
    SetHighColor(255, 255, 255);
    SetLowColor(40, 40, 40);
    DrawString(text, BPoint(chip.right + 1 + kReadoutPadding, baseline));
}

void BackgroundView::_Pick(BPoint where)
{
    BMessage picked = MakeColorChange(ColorAt(where));
    picked.what = kPickedColor;
    if (fTargetWindow != nullptr)
        fTargetWindow->PostMessage(&picked);
}

void BackgroundView::Close()
{
    // The covering window leaves the screen first, letting go of the pointer and the keyboard,
    // so that the panel comes back to a screen where a click reaches it at once.
    BWindow* window = Window();
    if (window != nullptr)
        window->Hide();
    if (fTargetWindow != nullptr)
        fTargetWindow->Show();
    if (window != nullptr && window->Lock())
        window->Quit();
}

rgb_color BackgroundView::ColorAt(BPoint point) const
{
    return ColorAt(fScreenBitmap, _PixelAt(point));
}

BPoint BackgroundView::_PixelAt(BPoint point) const
{
    return BPoint(std::floor(point.x * fScale), std::floor(point.y * fScale));
}

BRect BackgroundView::_InCopy(BRect area) const
{
    if (fScale == 1)
        return area;
    return BRect(area.left * fScale, area.top * fScale, (area.right + 1) * fScale - 1,
                 (area.bottom + 1) * fScale - 1);
}

rgb_color BackgroundView::ColorAt(const BBitmap* bitmap, BPoint point)
{
    rgb_color color = Opaque(0, 0, 0);
    if (bitmap == nullptr || !bitmap->Bounds().Contains(point) || point.x < 0 || point.y < 0)
        return color;
    uint32 x = static_cast<uint32>(point.x);
    uint32 y = static_cast<uint32>(point.y);
    size_t row = size_t(y) * size_t(bitmap->BytesPerRow());
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    if (bits == nullptr)
        return color;
    switch (bitmap->ColorSpace()) {
    case B_RGB32:
    case B_RGBA32: {
        const uint8* p = bits + row + 4 * size_t(x);
        return Opaque(p[2], p[1], p[0]);
    }
    case B_RGB24: {
        const uint8* p = bits + row + 3 * size_t(x);
        return Opaque(p[2], p[1], p[0]);
    }
    case B_RGB16: {
        const uint8* p = bits + row + 2 * size_t(x);
        uint8 low = p[0], high = p[1];
        return Opaque(high & 0xf8, ((high & 0x07) << 5) | ((low & 0xe0) >> 3), (low & 0x1f) << 3);
    }
    case B_RGB15:
    case B_RGBA15: {
        const uint8* p = bits + row + 2 * size_t(x);
        uint8 low = p[0], high = p[1];
        return Opaque((high & 0x7c) << 1, ((high & 0x03) << 6) | ((low & 0xe0) >> 2),
                      (low & 0x1f) << 3);
    }
    case B_CMAP8: {
        BScreen screen(B_MAIN_SCREEN_ID);
        return screen.ColorForIndex(bits[row + x]);
    }
    case B_GRAY8: {
        uint8 gray = bits[row + x];
        return Opaque(gray, gray, gray);
    }
    default:
        return color;
    }
}
