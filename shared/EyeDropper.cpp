/*
 * A push button drawn entirely from two icons. MouseDown starts tracking, MouseMoved switches the
 * pressed look as the pointer crosses the bounds, and MouseUp clears both flags and decides
 * whether to invoke. Draw picks the icon from fPressed alone, so each change of that flag is
 * followed by an Invalidate.
 */
#include "EyeDropper.h"

#include "EyeDropperIcons.h"

#include <Bitmap.h>
#include <IconUtils.h>
#include <Window.h>

#include <cstring>
#include <new>

EyeDropper::EyeDropper(BMessage* message)
    : BControl("eye dropper", "", message, B_WILL_DRAW), fIcon(nullptr), fColorIcon(nullptr),
      fMouseDown(false), fPressed(false)
{
    // A BSize counts the distance between edge pixels, so 16 covers the 17 pixels of the icons' 0
    // to 16 bounds.
    SetExplicitSize(BSize(16, 16));
    SetExplicitAlignment(BAlignment(B_ALIGN_HORIZONTAL_CENTER, B_ALIGN_VERTICAL_CENTER));
    // The icons' alpha blends them with the panel behind.
    SetDrawingMode(B_OP_ALPHA);
}

EyeDropper::~EyeDropper()
{
    delete fIcon;
    delete fColorIcon;
}

// The caller owns the returned bitmap; an unknown name, a failed allocation or a failed rendering
// all give null.
BBitmap* EyeDropper::_FetchIcon(const char* name)
{
    const uint8* data = nullptr;
    size_t size = 0;
    const uint8* drawn = nullptr;
    int32 drawnSide = 0;
    if (std::strcmp(name, "eyedropper") == 0) {
        data = kEyeDropper;
        size = kEyeDropperSize;
        drawn = kEyeDropperPixels;
        drawnSide = kEyeDropperPixelsSide;
    } else if (std::strcmp(name, "eyedropper_color") == 0) {
        data = kEyeDropperColor;
        size = kEyeDropperColorSize;
        drawn = kEyeDropperColorPixels;
        drawnSide = kEyeDropperColorPixelsSide;
    } else {
        return nullptr;
    }
    BBitmap* icon = new (std::nothrow) BBitmap(BRect(0, 0, 16, 16), B_RGBA32);
    if (icon == nullptr)
        return nullptr;
    if (icon->InitCheck() != B_OK ||
        BIconUtils::GetVectorIcon(data, size, drawn, drawnSide, icon) != B_OK) {
        delete icon;
        return nullptr;
    }
    return icon;
}

void EyeDropper::Draw(BRect)
{
    // The reference makes the fetched bitmap land in the member itself, where later draws reuse it
    // and the destructor frees it. After a failure the member stays null, so the next draw tries
    // again.
    BBitmap*& icon = fPressed ? fColorIcon : fIcon;
    if (icon == nullptr)
        icon = _FetchIcon(fPressed ? "eyedropper_color" : "eyedropper");
    if (icon != nullptr)
        DrawBitmap(icon, BPoint(0, 0));
}

void EyeDropper::MouseDown(BPoint)
{
    if (Window() != nullptr)
        Window()->Activate(true);
    fMouseDown = true;
    fPressed = true;
    Invalidate();
    // Without the pointer events, a move or release outside the button would not arrive and the
    // press could not end there.
    SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_SUSPEND_VIEW_FOCUS);
}

void EyeDropper::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fMouseDown)
        return;
    // The pressed look follows the pointer in and out, dragging or not.
    bool inside = Bounds().Contains(where);
    if (inside != fPressed) {
        fPressed = inside;
        Invalidate();
    }
}

void EyeDropper::MouseUp(BPoint where)
{
    // The release's own position counts: the last move before it may not have come yet.
    bool invoke = fMouseDown && fPressed && Bounds().Contains(where);
    // The flags are cleared before Invoke, so the button is already at rest when its message goes
    // out.
    fMouseDown = false;
    fPressed = false;
    Invalidate();
    if (invoke)
        Invoke();
}
