/*
 * The default look of the controls: it draws frames, backgrounds, borders, arrows and labels, and
 * supplies the standard spacings. Control state comes in as flags, which Flags() derives from a
 * BControl and callers may extend. Several drawing methods take their rectangle by reference and
 * shrink it to what is left inside, so a caller draws the frame first, then the background, then
 * the content in the same rectangle. StrokeFrame, FillGradient and Mix do the painting underneath.
 * The update rectangle is mostly ignored; the label code uses it to skip costly text work.
 */
#include <ControlLook.h>

#include <Control.h>
#include <View.h>
#include <Window.h>

#include "interface/drawing/FontEngine.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The plain font's size, in pixels.
constexpr float kPlainFontSize = 12;
constexpr rgb_color kWhite = {255, 255, 255, 255};

BControlLook sDefaultLook;

// A t of 0 gives a and 1 gives b: from 200 towards 100 with t = 0.25 is 175. The difference is
// taken as int, so it may be negative. The result is always opaque.
rgb_color Mix(rgb_color a, rgb_color b, float t)
{
    auto channel = [t](uint8 x, uint8 y) {
        return static_cast<uint8>(std::lround(x + (y - x) * t));
    };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), 255};
}

rgb_color Grey(uint8 level)
{
    return {level, level, level, 255};
}

// Weighs the channels by how bright they look: full blue gives about 28 and counts as dark, full
// green gives about 150 and does not.
bool IsDark(rgb_color color)
{
    return color.red * 0.3f + color.green * 0.59f + color.blue * 0.11f < 128;
}

// One pixel.
void Dot(BView* view, float x, float y, rgb_color color)
{
    // Works only between BeginLineArray and EndLineArray, and uses up one of the lines reserved
    // there.
    view->AddLine(BPoint(x, y), BPoint(x, y), color);
}

// A one-pixel frame along rect's edge pixels with softly cut corners: the corner pixels take a
// mix of the frame and the outside color, the pixels diagonally inside them the frame color.
void StrokeFrame(BView* view, BRect rect, rgb_color color, rgb_color outside, bool rounded)
{
    float l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // The rounded case needs all 16 lines: four edges, four inner corner dots and eight soft dots.
    view->BeginLineArray(16);
    // Below five pixels either way, edges that start and end two pixels in would cross over, so
    // the corners stay square.
    if (!rounded || rect.Width() < 4 || rect.Height() < 4) {
        view->AddLine(BPoint(l, t), BPoint(r, t), color);
        view->AddLine(BPoint(l, b), BPoint(r, b), color);
        // The sides start one pixel in, as the top and bottom lines already cover the corners.
        view->AddLine(BPoint(l, t + 1), BPoint(l, b - 1), color);
        view->AddLine(BPoint(r, t + 1), BPoint(r, b - 1), color);
        view->EndLineArray();
        return;
    }
    // The very corner pixel is not painted; its two neighbours along the edges get this mix, which
    // makes the corner look round.
    rgb_color soft = Mix(color, outside, 0.55f);
    view->AddLine(BPoint(l + 2, t), BPoint(r - 2, t), color);
    view->AddLine(BPoint(l + 2, b), BPoint(r - 2, b), color);
    view->AddLine(BPoint(l, t + 2), BPoint(l, b - 2), color);
    view->AddLine(BPoint(r, t + 2), BPoint(r, b - 2), color);
    Dot(view, l + 1, t + 1, color);
    Dot(view, r - 1, t + 1, color);
    Dot(view, l + 1, b - 1, color);
    Dot(view, r - 1, b - 1, color);
    Dot(view, l + 1, t, soft);
    Dot(view, l, t + 1, soft);
    Dot(view, r - 1, t, soft);
    Dot(view, r, t + 1, soft);
    Dot(view, l + 1, b, soft);
    Dot(view, l, b - 1, soft);
    Dot(view, r - 1, b, soft);
    Dot(view, r, b - 1, soft);
    view->EndLineArray();
}

// Fills the inside of a rounded frame (rect is the inside, one pixel in from the frame) from
// top to bottom color, leaving the corner pixels that belong to the frame.
void FillGradient(BView* view, BRect rect, rgb_color top, rgb_color bottom, bool rounded)
{
    // Height() is the pixels less one, so 23 means 24 rows. An invalid rectangle draws nothing.
    int32 rows = static_cast<int32>(std::lround(rect.Height())) + 1;
    if (rows <= 0 || rect.Width() < 0)
        return;
    view->BeginLineArray(rows);
    for (int32 i = 0; i < rows; i++) {
        float y = rect.top + i;
        // The first and last rows stop a pixel short at both ends to spare the frame's inner
        // corner dots.
        float inset = rounded && rows > 2 && (i == 0 || i == rows - 1) ? 1 : 0;
        // With 24 rows, t runs from 0 / 23 to 23 / 23, so the last row has exactly the bottom
        // color. A single row would divide by zero and takes the top color.
        float t = rows > 1 ? static_cast<float>(i) / (rows - 1) : 0;
        view->AddLine(BPoint(rect.left + inset, y), BPoint(rect.right - inset, y),
                      Mix(top, bottom, t));
    }
    view->EndLineArray();
}

rgb_color Accent()
{
    return ui_color(B_CONTROL_HIGHLIGHT_COLOR);
}

// The frame color of buttons, fields and menus.
rgb_color FrameColor(uint32 flags)
{
    if (flags & BControlLook::B_DISABLED)
        return Grey(184);
    return Grey(156);
}

// Cuts the label to fit width pixels, ending it with an ellipsis.
std::string FitLabel(BView* view, const char* label, float width)
{
    // Takes characters off the end until the rest fits with the ellipsis: "Settings", "Setting…",
    // "Settin…". The last try is the ellipsis alone; if that is too wide as well, the result is
    // empty and nothing gets drawn.
    std::string text(label);
    if (view->StringWidth(text.c_str()) <= width)
        return text;
    const std::string ellipsis = B_UTF8_ELLIPSIS;
    // The ellipsis is measured only where it may fit: its glyph often lies in pages of the
    // font file that nothing else the program shows reads.
    BFont font;
    view->GetFont(&font);
    std::shared_ptr<velmoor::FontFace> face = font._Face();
    // A lower bound for the ellipsis's width; 0, as when there is no face, turns the shortcut in
    // the loop off.
    float ellipsisAtLeast =
        face != nullptr ? face->WidthAtLeast(ellipsis.c_str(), int32(ellipsis.size())) : 0;
    while (!text.empty()) {
        // Drop one whole UTF-8 character.
        size_t end = text.size() - 1;
        // Bytes of the form 10xxxxxx continue a character, so step back to its first byte. For
        // "é", C3 A9, both bytes go; cutting just one would leave broken UTF-8.
        while (end > 0 && (static_cast<uint8>(text[end]) & 0xC0) == 0x80)
            end--;
        text.erase(end);
        std::string candidate = text + ellipsis;
        // Unshaped, the two measure what each does alone.
        if (ellipsisAtLeast > 0 &&
            !face->NeedsShaping(candidate.c_str(), int32(candidate.size())) &&
            view->StringWidth(text.c_str()) + ellipsisAtLeast > width)
            continue;
        if (view->StringWidth(candidate.c_str()) <= width)
            return candidate;
    }
    return std::string();
}

} // namespace

// Starts out at the built-in look, which is a static object and must not be deleted.
BControlLook* be_control_look = &sDefaultLook;

BControlLook::BControlLook() = default;

BControlLook::~BControlLook() = default;

float BControlLook::DefaultItemSpacing() const
{
    // 12 * 5 / 6 = 10 pixels. The other spacings are fractions or multiples of this one, always
    // rounded up to whole pixels.
    return std::ceil(kPlainFontSize * 5 / 6);
}

float BControlLook::DefaultLabelSpacing() const
{
    return std::ceil(DefaultItemSpacing() / 2);
}

float BControlLook::SmallItemSpacing() const
{
    return std::ceil(DefaultItemSpacing() * 0.6f);
}

float BControlLook::BigItemSpacing() const
{
    // With the default spacing of 10 this gives 16.
    return std::ceil(DefaultItemSpacing() * 1.6f);
}

float BControlLook::ComposeSpacing(float spacing)
{
    // ComposeSpacing turns the B_USE_... codes into pixels and returns any other number unchanged,
    // so 7 stays 7. It works even while be_control_look is null.
    BControlLook* look = be_control_look != nullptr ? be_control_look : &sDefaultLook;
    // The codes are whole numbers far below any real spacing.
    if (spacing > static_cast<float>(B_USE_DEFAULT_SPACING) || spacing != std::floor(spacing))
        return spacing;
    // Only whole numbers get this far, so the cast cannot cut a fraction down to one of the codes.
    switch (static_cast<int32>(spacing)) {
    case B_USE_DEFAULT_SPACING:
    case B_USE_ITEM_SPACING:
    case B_USE_WINDOW_SPACING:
        return look->DefaultItemSpacing();
    case B_USE_HALF_ITEM_SPACING:
        return std::ceil(look->DefaultItemSpacing() / 2);
    case B_USE_SMALL_SPACING:
        return look->SmallItemSpacing();
    case B_USE_BIG_SPACING:
        return look->BigItemSpacing();
    default:
        return spacing;
    }
}

uint32 BControlLook::Flags(BControl* control) const
{
    // Hover and default are not known here; a button adds those itself. The focus counts only in
    // the active window, and any value other than 0 counts as activated.
    uint32 flags = B_IS_CONTROL;
    if (!control->IsEnabled())
        flags |= B_DISABLED;
    if (control->IsFocus() && control->Window() != nullptr && control->Window()->IsActive())
        flags |= B_FOCUSED;
    if (control->Value() != 0)
        flags |= B_ACTIVATED;
    return flags;
}

void BControlLook::DrawButtonFrame(BView* view, BRect& rect, const BRect&, const rgb_color&,
                                   const rgb_color& background, uint32 flags, uint32)
{
    rgb_color color = FrameColor(flags);
    // The default color wins over the pressed one, so a default button shows a press in its
    // background only. A disabled default button loses its accent.
    if ((flags & B_DEFAULT_BUTTON) && !(flags & B_DISABLED))
        color = Mix(Accent(), Grey(0), 0.25f);
    else if (flags & B_ACTIVATED)
        color = Grey(128);
    StrokeFrame(view, rect, color, background, true);
    // Leaves the caller the area inside the frame, which DrawButtonBackground expects.
    rect.InsetBy(1, 1);
}

void BControlLook::DrawButtonBackground(BView* view, BRect& rect, const BRect&, const rgb_color&,
                                        uint32 flags, uint32, orientation)
{
    rgb_color top, bottom;
    bool pressed = flags & B_ACTIVATED;
    // The order of the cases sets their rank: disabled, default, pressed, hover, plain. Pressed
    // gradients run from darker at the top to lighter at the bottom, the reverse of the raised
    // ones, so the button seems pushed in.
    if (flags & B_DISABLED) {
        top = bottom = Grey(228);
    } else if (flags & B_DEFAULT_BUTTON) {
        rgb_color accent = Accent();
        top = pressed ? Mix(accent, Grey(0), 0.2f) : Mix(accent, kWhite, 0.12f);
        bottom = pressed ? Mix(accent, Grey(0), 0.08f) : Mix(accent, Grey(0), 0.1f);
    } else if (pressed) {
        top = Grey(200);
        bottom = Grey(214);
    } else if (flags & B_HOVER) {
        top = Grey(255);
        bottom = Grey(240);
    } else {
        top = Grey(252);
        bottom = Grey(232);
    }
    FillGradient(view, rect, top, bottom, true);
    if ((flags & B_FOCUSED) && !(flags & B_DISABLED)) {
        // On a default button the background is the accent itself, so the ring is made lighter to
        // stand out. It lies over the outermost pixels of the background, and rect is not shrunk
        // for it.
        rgb_color ring = (flags & B_DEFAULT_BUTTON) ? Mix(Accent(), kWhite, 0.65f) : Accent();
        StrokeFrame(view, rect, ring, top, true);
    }
}

void BControlLook::DrawTextControlBorder(BView* view, BRect& rect, const BRect&,
                                         const rgb_color& base, uint32 flags, uint32)
{
    bool focused = (flags & B_FOCUSED) && !(flags & B_DISABLED);
    rgb_color frame = focused ? Accent() : FrameColor(flags);
    rgb_color fill = (flags & B_DISABLED) ? Grey(236) : ui_color(B_DOCUMENT_BACKGROUND_COLOR);
    StrokeFrame(view, rect, frame, base, true);
    rect.InsetBy(1, 1);
    // The same color twice makes a flat fill; the gradient code is used because it spares the
    // rounded corners.
    FillGradient(view, rect, fill, fill, true);
    if (focused)
        StrokeFrame(view, rect, Mix(Accent(), kWhite, 0.6f), fill, true);
    else if (!(flags & B_DISABLED)) {
        // A faint inner shadow along the top makes the field read as sunken.
        view->BeginLineArray(1);
        view->AddLine(BPoint(rect.left + 1, rect.top), BPoint(rect.right - 1, rect.top), Grey(236));
        view->EndLineArray();
    }
}

void BControlLook::DrawMenuFieldFrame(BView* view, BRect& rect, const BRect& updateRect,
                                      const rgb_color& base, const rgb_color& background,
                                      uint32 flags, uint32 borders)
{
    // A menu field shares the button's look but can never be a default button, so that flag is
    // masked out.
    DrawButtonFrame(view, rect, updateRect, base, background, flags & ~B_DEFAULT_BUTTON, borders);
}

void BControlLook::DrawMenuFieldBackground(BView* view, BRect& rect, const BRect& updateRect,
                                           const rgb_color& base, bool popupIndicator, uint32 flags)
{
    DrawButtonBackground(view, rect, updateRect, base, flags & ~B_DEFAULT_BUTTON);
    if (!popupIndicator)
        return;
    // The arrow takes 45 percent of the height but at least 9. With Height() 24 and a right edge
    // of 100, the width is 11, the arrow's box runs from 85 to 96, and rect ends at 84, which
    // keeps the label clear of it.
    float arrowWidth = std::max(9.0f, std::round(rect.Height() * 0.45f));
    BRect arrow(rect.right - arrowWidth - 4, rect.top, rect.right - 4, rect.bottom);
    DrawArrowShape(view, arrow, updateRect, base, B_DOWN_ARROW, flags);
    rect.right = arrow.left - 1;
}

void BControlLook::DrawMenuBackground(BView* view, BRect& rect, const BRect&, const rgb_color& base,
                                      uint32, uint32)
{
    // The state is saved because the fill changes the view's high color, which the caller's later
    // drawing may depend on.
    view->PushState();
    view->SetHighColor(base);
    view->FillRect(rect.InsetByCopy(1, 1));
    view->PopState();
    StrokeFrame(view, rect, Grey(150), base, false);
    rect.InsetBy(1, 1);
}

void BControlLook::DrawMenuItemBackground(BView* view, BRect& rect, const BRect&,
                                          const rgb_color& base, uint32 flags, uint32)
{
    view->PushState();
    // A disabled item is never highlighted, even when it is the activated one.
    bool highlighted = (flags & B_ACTIVATED) && !(flags & B_DISABLED);
    view->SetHighColor(highlighted ? ui_color(B_MENU_SELECTED_BACKGROUND_COLOR) : base);
    view->FillRect(rect);
    view->PopState();
}

void BControlLook::DrawBorder(BView* view, BRect& rect, const BRect&, const rgb_color& base,
                              border_style borderStyle, uint32, uint32 borders)
{
    // Without a border rect stays as it is, since nothing was taken from it.
    if (borderStyle == B_NO_BORDER)
        return;
    // Tints above 1 darken, so both borders come out darker than the base.
    rgb_color color =
        borderStyle == B_FANCY_BORDER ? tint_color(base, 1.24f) : tint_color(base, B_DARKEN_2_TINT);
    // Too thin for a frame: one line across, along the top (or the left for a tall box).
    if (rect.Height() < 3 || rect.Width() < 3) {
        view->BeginLineArray(1);
        if (rect.Width() >= rect.Height())
            view->AddLine(rect.LeftTop(), rect.RightTop(), color);
        else
            view->AddLine(rect.LeftTop(), rect.LeftBottom(), color);
        view->EndLineArray();
        // An empty BRect is invalid, which tells the caller that no room is left inside;
        // DrawLabel, for one, draws nothing in it.
        rect = BRect();
        return;
    }
    // Only a full border can have rounded corners. With some sides missing, each wanted side is a
    // plain line.
    if (borders == B_ALL_BORDERS) {
        StrokeFrame(view, rect, color, base, borderStyle == B_FANCY_BORDER);
    } else {
        view->BeginLineArray(4);
        if (borders & B_TOP_BORDER)
            view->AddLine(rect.LeftTop(), rect.RightTop(), color);
        if (borders & B_BOTTOM_BORDER)
            view->AddLine(rect.LeftBottom(), rect.RightBottom(), color);
        if (borders & B_LEFT_BORDER)
            view->AddLine(rect.LeftTop(), rect.LeftBottom(), color);
        if (borders & B_RIGHT_BORDER)
            view->AddLine(rect.RightTop(), rect.RightBottom(), color);
        view->EndLineArray();
    }
    // All four sides shrink, even those that got no line, so the inside does not depend on which
    // borders are drawn.
    rect.InsetBy(1, 1);
}

void BControlLook::DrawArrowShape(BView* view, BRect& rect, const BRect&, const rgb_color&,
                                  uint32 direction, uint32 flags, float)
{
    rgb_color color = (flags & B_DISABLED) ? Grey(170) : Grey(56);
    // A chevron two pixels thick, drawn in whole pixels so it stays crisp.
    float size = std::floor(std::min(rect.Width(), rect.Height()) / 2);
    // Keeps the arrow readable in small boxes and modest in large ones: a box with Width() 11 and
    // Height() 24 gives floor(5.5) = 5.
    size = std::clamp(size, 3.0f, 5.0f);
    float cx = std::floor((rect.left + rect.right) / 2);
    float cy = std::floor((rect.top + rect.bottom) / 2);
    view->BeginLineArray(static_cast<int32>(4 * size + 4));
    // Each step adds two short lines, one per arm, and d shrinks until the arms meet at the tip.
    // For a down arrow of size 5 with cx = 90, the first step covers 85 to 86 and 94 to 95, the
    // last 89 to 91. That makes at most 12 lines, well within the number reserved.
    for (int32 i = 0; i <= static_cast<int32>(size); i++) {
        float d = size - i;
        switch (direction) {
        case B_DOWN_ARROW:
            view->AddLine(BPoint(cx - d, cy - size / 2 + i), BPoint(cx - d + 1, cy - size / 2 + i),
                          color);
            view->AddLine(BPoint(cx + d - 1, cy - size / 2 + i), BPoint(cx + d, cy - size / 2 + i),
                          color);
            break;
        case B_UP_ARROW:
            view->AddLine(BPoint(cx - d, cy + size / 2 - i), BPoint(cx - d + 1, cy + size / 2 - i),
                          color);
            view->AddLine(BPoint(cx + d - 1, cy + size / 2 - i), BPoint(cx + d, cy + size / 2 - i),
                          color);
            break;
        case B_RIGHT_ARROW:
            view->AddLine(BPoint(cx - size / 2 + i, cy - d), BPoint(cx - size / 2 + i, cy - d + 1),
                          color);
            view->AddLine(BPoint(cx - size / 2 + i, cy + d - 1), BPoint(cx - size / 2 + i, cy + d),
                          color);
            break;
        // Any direction other than down, up or right is drawn as a left arrow.
        default:
            view->AddLine(BPoint(cx + size / 2 - i, cy - d), BPoint(cx + size / 2 - i, cy - d + 1),
                          color);
            view->AddLine(BPoint(cx + size / 2 - i, cy + d - 1), BPoint(cx + size / 2 - i, cy + d),
                          color);
            break;
        }
    }
    view->EndLineArray();
}

void BControlLook::DrawFocusRing(BView* view, BRect rect, const BRect&, uint32)
{
    // rect is passed by value here, so unlike the frame methods this leaves the caller's rectangle
    // unchanged.
    StrokeFrame(view, rect, ui_color(B_KEYBOARD_NAVIGATION_COLOR), view->ViewColor(), true);
}

rgb_color BControlLook::LabelColor(const rgb_color& base, uint32 flags) const
{
    // base is the color behind the text, so callers must pass the real one: a default button
    // passes its accent and gets white text when that is dark. Disabled text fades a little over
    // halfway into the base.
    rgb_color color = IsDark(base) ? kWhite : ui_color(B_CONTROL_TEXT_COLOR);
    if (flags & B_DISABLED)
        color = Mix(color, base, 0.55f);
    return color;
}

void BControlLook::DrawLabel(BView* view, const char* label, BRect rect, const BRect& updateRect,
                             const rgb_color& base, uint32 flags, const rgb_color* textColor)
{
    DrawLabel(view, label, rect, updateRect, base, flags, BAlignment(B_ALIGN_LEFT, B_ALIGN_MIDDLE),
              textColor);
}

void BControlLook::DrawLabel(BView* view, const char* label, BRect rect, const BRect& updateRect,
                             const rgb_color& base, uint32 flags, const BAlignment& alignment,
                             const rgb_color* textColor)
{
    if (label == nullptr || label[0] == '\0' || !rect.IsValid())
        return;
    // A label outside what is being redrawn costs its shaping for nothing (a text control's
    // field changes at every step of a drag, its label never); the margin holds what of its
    // glyphs may stand out of the rectangle.
    if (updateRect.IsValid() && !rect.InsetByCopy(-4, -4).Intersects(updateRect))
        return;
    // Width() is the pixels less one, hence the 1 added. From here on the shortened text is
    // measured, so alignment fits what is really drawn.
    std::string text = FitLabel(view, label, rect.Width() + 1);
    if (text.empty())
        return;
    float width = view->StringWidth(text.c_str());
    font_height height;
    view->GetFontHeight(&height);

    float x = rect.left;
    switch (alignment.horizontal) {
    case B_ALIGN_RIGHT:
        x = rect.right + 1 - width;
        break;
    case B_ALIGN_CENTER:
        // Centring 60 pixels of text in 92 starts it 16 in. Rounding down keeps the offset whole.
        x = rect.left + std::floor((rect.Width() + 1 - width) / 2);
        break;
    default:
        break;
    }
    // y is the baseline, not the top of the text. In the middle case, with 24 pixels of room,
    // ascent 11.2 and descent 2.9, the text is 15 high, starts at floor(9 / 2) = 4 and has its
    // baseline at 4 + 12 = 16 below rect.top.
    float textHeight = std::ceil(height.ascent + height.descent);
    float y;
    switch (alignment.vertical) {
    case B_ALIGN_TOP:
        y = rect.top + std::ceil(height.ascent);
        break;
    case B_ALIGN_BOTTOM:
        y = rect.bottom + 1 - std::ceil(height.descent);
        break;
    default:
        y = rect.top + std::floor((rect.Height() + 1 - textHeight) / 2) + std::ceil(height.ascent);
        break;
    }
    DrawLabel(view, text.c_str(), base, flags, BPoint(x, y), textColor);
}

void BControlLook::DrawLabel(BView* view, const char* label, const rgb_color& base, uint32 flags,
                             const BPoint& where, const rgb_color* textColor)
{
    if (label == nullptr)
        return;
    // Saving the state keeps the colors and the drawing mode set here from leaking into the
    // caller's drawing.
    view->PushState();
    // A given textColor is used as it stands, without the fading for disabled controls.
    view->SetHighColor(textColor != nullptr ? *textColor : LabelColor(base, flags));
    view->SetLowColor(base);
    view->SetDrawingMode(B_OP_OVER);
    view->DrawString(label, where);
    view->PopState();
}
