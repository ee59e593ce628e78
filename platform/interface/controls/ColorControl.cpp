/*
 * A color picker made of horizontal ramps, one for grey and one per color component, beside three
 * number fields. The color is kept in BControl's int32 value, packed by Pack and read back by
 * Unpack. Ramp drags, typed numbers and SetValue all end in _SetColor, which stores the color,
 * marks the ramps stale, refreshes the fields and sends the message as its flags ask. Draw renders
 * the ramps into a small bitmap only when fRampsValid is false, so whatever changes their look
 * must clear that flag. _Init has to create the fields before any geometry method runs, since
 * those measure them.
 */
#include <ColorControl.h>

#include <Bitmap.h>
#include <ControlLook.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The fields send this both when invoked and at each modification; "_component" in it tells which
// field it was.
constexpr uint32 kMsgFieldChanged = '_CCF';
const char* const kFieldLabels[3] = {"Red", "Green", "Blue"};
const char* const kFieldNames[3] = {"_red", "_green", "_blue"};

// Red goes in the top byte, then green, then blue, and the low byte stays 0: {255, 128, 0} becomes
// 0xFF800000. The components are widened to uint32 first because 255 << 24 does not fit a signed
// int. Alpha is not kept.
int32 Pack(rgb_color color)
{
    return static_cast<int32>((uint32(color.red) << 24) | (uint32(color.green) << 16) |
                              (uint32(color.blue) << 8));
}

// The low byte is ignored and alpha is always 255.
rgb_color Unpack(int32 value)
{
    uint32 bits = static_cast<uint32>(value);
    return {static_cast<uint8>(bits >> 24), static_cast<uint8>(bits >> 16),
            static_cast<uint8>(bits >> 8), 255};
}

// Returns a reference, so callers can assign through it. Any index other than 0 or 1 means blue;
// callers have to check the range.
uint8& Component(rgb_color& color, int32 index)
{
    return index == 0 ? color.red : index == 1 ? color.green : color.blue;
}

} // namespace

// The frame starts as a mere point at start; _Init resizes it once the fields can be measured.
BColorControl::BColorControl(BPoint start, color_control_layout layout, float cellSize,
                             const char* name, BMessage* message, bool)
    : BControl(BRect(start, start), name, nullptr, message, B_FOLLOW_LEFT_TOP,
               B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP)
{
    _Init(layout, cellSize);
}

BColorControl::BColorControl(BMessage* archive) : BControl(archive)
{
    int32 layout = B_CELLS_32x8;
    float cellSize = 8;
    if (archive != nullptr) {
        archive->FindInt32("_layout", &layout);
        archive->FindFloat("_csize", &cellSize);
    }
    // BControl's constructor has already restored the value. Setting it again sends it through
    // Unpack and Pack, which clears the low byte, and puts the numbers in the fields.
    int32 value = Value();
    _Init(static_cast<color_control_layout>(layout), cellSize);
    SetValue(value);
}

BColorControl::~BColorControl() = default;

BArchivable* BColorControl::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BColorControl"))
        return nullptr;
    return new (std::nothrow) BColorControl(archive);
}

status_t BColorControl::Archive(BMessage* archive, bool deep) const
{
    // The color itself is saved by BControl as its value. The first error stops the rest and is
    // returned.
    status_t status = BControl::Archive(archive, deep);
    if (status == B_OK)
        status = archive->AddInt32("_layout", fLayout);
    if (status == B_OK)
        status = archive->AddFloat("_csize", fCellSize);
    return status;
}

void BColorControl::_Init(color_control_layout layout, float cellSize)
{
    fLayout = layout;
    // A cell of at least one pixel keeps the ramps from having no width or a negative one.
    fCellSize = std::max(cellSize, 1.0f);
    for (int32 i = 0; i < 3; i++) {
        BMessage* message = new BMessage(kMsgFieldChanged);
        message->AddInt32("_component", i);
        fFields[i] =
            new BTextControl(BRect(0, 0, 10, 10), kFieldNames[i], kFieldLabels[i], "0", message);
        // The field owns its invocation message and its modification message separately, so each
        // needs an object of its own.
        fFields[i]->SetModificationMessage(new BMessage(*message));
        BTextView* text = fFields[i]->TextView();
        text->SetMaxBytes(3);
        // Only digits can be typed. Codes below 32 stay allowed because editing keys such as
        // Backspace arrive as control characters.
        for (uint32 c = 32; c < 255; c++) {
            if (c < '0' || c > '9')
                text->DisallowChar(c);
        }
        AddChild(fFields[i]);
    }
    // The order matters: the size is worked out from the fields made above, and _LayoutFields
    // places them within the resulting bounds.
    ResizeToPreferred();
    _LayoutFields();
    _UpdateFields();
}

// #pragma mark - geometry

BRect BColorControl::_RampsFrame() const
{
    // The layout's value is its number of columns. For B_CELLS_32x8 with cells of 8 that is 32
    // columns and 256 / 32 = 8 rows, so 256 by 64 pixels, or 258 by 66 with the one-pixel border.
    // The lower limits avoid a division by zero and an empty area.
    int32 columns = std::max(static_cast<int32>(fLayout), int32(1));
    int32 rows = std::max(256 / columns, int32(1));
    float width = columns * fCellSize;
    float height = rows * fCellSize;
    // Centred against the fields when they are taller.
    float top = std::floor((Bounds().Height() + 1 - (height + 2)) / 2);
    return BRect(0, std::max(top, 0.0f), width + 1, std::max(top, 0.0f) + height + 1);
}

BRect BColorControl::_RampFrame(int32 ramp) const
{
    // Each strip ends one pixel above the rounded top of the next, so neighbours neither overlap
    // nor leave a gap even when the height does not divide evenly.
    BRect inside = _RampsFrame().InsetByCopy(1, 1);
    float height = (inside.Height() + 1) / kRampCount;
    float top = inside.top + std::round(ramp * height);
    float bottom = inside.top + std::round((ramp + 1) * height) - 1;
    return BRect(inside.left, top, inside.right, bottom);
}

int32 BColorControl::_RampAt(BPoint where) const
{
    // The outer strips are widened by the border's pixel, so a click on the border still hits a
    // ramp. Returns -1 when no ramp is hit.
    for (int32 ramp = 0; ramp < kRampCount; ramp++) {
        BRect frame = _RampFrame(ramp);
        frame.left -= 1;
        frame.right += 1;
        if (ramp == 0)
            frame.top -= 1;
        if (ramp == kRampCount - 1)
            frame.bottom += 1;
        if (frame.Contains(where))
            return ramp;
    }
    return -1;
}

uint8 BColorControl::_ComponentAt(float x) const
{
    // All ramps share their left edge and width, so the first stands for any of them. With left 1
    // and Width() 255, x = 129 gives 128; an x beyond either end gives 0 or 255, which lets a drag
    // run past the ramp.
    BRect ramp = _RampFrame(0);
    float t = (x - ramp.left) / std::max(ramp.Width(), 1.0f);
    return static_cast<uint8>(std::lround(std::clamp(t, 0.0f, 1.0f) * 255));
}

void BColorControl::GetPreferredSize(float* width, float* height)
{
    // This repeats the size arithmetic of _RampsFrame instead of calling it, because that one
    // centres within the current bounds. Heights are pixels less one: fields reporting 20 with a
    // gap of 4 need 3 * 21 + 2 * 4 = 71 pixels, more than ramps of 66, so the result is 70.
    int32 columns = std::max(static_cast<int32>(fLayout), int32(1));
    int32 rows = std::max(256 / columns, int32(1));
    float rampsWidth = columns * fCellSize + 2;
    float rampsHeight = rows * fCellSize + 2;
    float fieldWidth, fieldHeight;
    fFields[0]->GetPreferredSize(&fieldWidth, &fieldHeight);
    float gap = std::ceil(be_control_look->DefaultItemSpacing() / 3);
    float fieldsHeight = 3 * (fieldHeight + 1) + 2 * gap;
    float labelWidth = 0;
    for (BTextControl* field : fFields)
        labelWidth = std::max(labelWidth, std::ceil(StringWidth(field->Label())));
    float fieldsWidth =
        labelWidth + be_control_look->DefaultLabelSpacing() + std::ceil(StringWidth("0000")) + 10;
    if (width != nullptr)
        *width = rampsWidth + be_control_look->DefaultItemSpacing() + fieldsWidth - 1;
    if (height != nullptr)
        *height = std::max(rampsHeight, fieldsHeight) - 1;
}

void BColorControl::_LayoutFields()
{
    float fieldWidth, fieldHeight;
    fFields[0]->GetPreferredSize(&fieldWidth, &fieldHeight);
    float labelWidth = 0;
    for (BTextControl* field : fFields)
        labelWidth = std::max(labelWidth, std::ceil(StringWidth(field->Label())));
    // One divider, from the widest label, lines up the text boxes of all three fields.
    float divider = labelWidth + be_control_look->DefaultLabelSpacing();
    float gap = std::ceil(be_control_look->DefaultItemSpacing() / 3);
    float left = _RampsFrame().right + 1 + be_control_look->DefaultItemSpacing();
    float fieldsHeight = 3 * (fieldHeight + 1) + 2 * gap;
    float top = std::floor((Bounds().Height() + 1 - fieldsHeight) / 2);
    for (int32 i = 0; i < 3; i++) {
        fFields[i]->SetDivider(divider);
        fFields[i]->MoveTo(left, std::max(top, 0.0f) + i * (fieldHeight + 1 + gap));
        // The lower limit leaves some room for the number when the view is too narrow for the
        // fields.
        fFields[i]->ResizeTo(std::max(Bounds().right - left, divider + 20), fieldHeight);
    }
}

void BColorControl::FrameResized(float width, float height)
{
    // The ramps and the fields are centred on the view's height, so a new size moves both.
    _LayoutFields();
    fRampsValid = false;
    BControl::FrameResized(width, height);
}

void BColorControl::DoLayout()
{
    _LayoutFields();
    fRampsValid = false;
    Invalidate();
}

// #pragma mark - value

void BColorControl::SetValue(int32 value)
{
    // A value set from code refreshes the fields but sends no message.
    _SetColor(Unpack(value), true, false);
}

void BColorControl::SetValue(rgb_color color)
{
    _SetColor(color, true, false);
}

rgb_color BColorControl::ValueAsColor()
{
    return Unpack(Value());
}

void BColorControl::_SetColor(rgb_color color, bool updateFields, bool invoke)
{
    color.alpha = 255;
    int32 value = Pack(color);
    // Compare before storing; afterwards the two would always be equal.
    bool changed = value != Value();
    // The qualified call matters: this class's own SetValue would come straight back here.
    BControl::SetValue(value);
    if (changed) {
        fRampsValid = false;
        if (Window() != nullptr)
            Invalidate(_RampsFrame());
    }
    if (updateFields)
        _UpdateFields();
    // Invoke comes last because BControl::Invoke reads the stored value for be:value.
    if (invoke && changed)
        Invoke();
}

void BColorControl::_UpdateFields()
{
    rgb_color color = ValueAsColor();
    for (int32 i = 0; i < 3; i++) {
        char text[8];
        snprintf(text, sizeof(text), "%u", static_cast<unsigned>(Component(color, i)));
        // Text that is already right is left alone, so the field is not reset while someone works
        // in it.
        if (strcmp(fFields[i]->Text(), text) != 0)
            fFields[i]->SetText(text);
    }
}

void BColorControl::SetEnabled(bool enabled)
{
    BControl::SetEnabled(enabled);
    for (BTextControl* field : fFields)
        field->SetEnabled(enabled);
    // Disabled ramps are rendered in lighter colors, so the bitmap has to be made again.
    fRampsValid = false;
}

void BColorControl::SetLayout(color_control_layout layout)
{
    fLayout = layout;
    fRampsValid = false;
    _LayoutFields();
    InvalidateLayout();
    if (Window() != nullptr)
        Invalidate();
}

void BColorControl::SetCellSize(float size)
{
    // The ramps' width follows the cell size, so the bitmap, the fields' positions and the
    // preferred size all go stale together.
    fCellSize = std::max(size, 1.0f);
    fRampsValid = false;
    _LayoutFields();
    InvalidateLayout();
    if (Window() != nullptr)
        Invalidate();
}

// #pragma mark - hooks

void BColorControl::AttachedToWindow()
{
    BControl::AttachedToWindow();
    // A handler can be a target only once it belongs to a looper, so this waits for the window.
    // Otherwise BControl would aim the fields at the window and their changes would not arrive
    // here.
    for (BTextControl* field : fFields)
        field->SetTarget(this);
    _LayoutFields();
}

void BColorControl::MessageReceived(BMessage* message)
{
    if (message->what != kMsgFieldChanged) {
        BControl::MessageReceived(message);
        return;
    }
    int32 index = message->GetInt32("_component", -1);
    if (index < 0 || index > 2)
        return;
    BTextControl* field = fFields[index];
    // An emptied field reads as 0, but its text is left empty so that typing can go on.
    long typed = strtol(field->Text(), nullptr, 10);
    rgb_color color = ValueAsColor();
    uint8 component = static_cast<uint8>(std::clamp(typed, 0L, 255L));
    // A number above 255 stands as 255 at once.
    if (typed > 255)
        field->SetText("255");
    // Nothing more to do when the number is the same, as when "7" becomes "07" or when
    // _UpdateFields itself wrote the text.
    if (Component(color, index) == component)
        return;
    Component(color, index) = component;
    // The fields are not refreshed, since that would rewrite the text being typed, turning "07"
    // into "7" under the caret.
    _SetColor(color, false, true);
}

void BColorControl::_SetFromRamp(int32 ramp, float x)
{
    uint8 component = _ComponentAt(x);
    rgb_color color = ValueAsColor();
    // The grey ramp sets all three components alike; any other ramp changes its own and keeps the
    // other two. Each change is sent at once, so a drag sends messages all along and not just at
    // the end.
    if (ramp == kGreyRamp)
        color.red = color.green = color.blue = component;
    else
        Component(color, ramp - kRedRamp) = component;
    _SetColor(color, true, true);
}

void BColorControl::MouseDown(BPoint where)
{
    if (!IsEnabled()) {
        BControl::MouseDown(where);
        return;
    }
    int32 ramp = _RampAt(where);
    if (ramp < 0) {
        BControl::MouseDown(where);
        return;
    }
    // The drag stays with the ramp it began on. From here only x counts, even when the pointer
    // passes over another ramp.
    fTrackedRamp = ramp;
    SetTracking(true);
    SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_NO_POINTER_HISTORY);
    _SetFromRamp(ramp, where.x);
}

void BColorControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    if (IsTracking() && fTrackedRamp >= 0) {
        _SetFromRamp(fTrackedRamp, where.x);
        return;
    }
    BControl::MouseMoved(where, transit, dragMessage);
}

void BColorControl::MouseUp(BPoint where)
{
    if (IsTracking()) {
        // The release may come before the last motion: it has the last word on the value.
        if (fTrackedRamp >= 0)
            _SetFromRamp(fTrackedRamp, where.x);
        SetTracking(false);
        fTrackedRamp = -1;
        return;
    }
    BControl::MouseUp(where);
}

// #pragma mark - drawing

void BColorControl::_RenderRamps()
{
    BRect inside = _RampsFrame().InsetByCopy(1, 1);
    int32 width = static_cast<int32>(inside.Width()) + 1;
    // One row per ramp, stretched over the ramp's height when drawn: the rows of a ramp are
    // all alike, and a bitmap of the whole area would keep 64 KiB for them.
    if (fRamps == nullptr || fRamps->Bounds().Width() + 1 != width) {
        fRamps = std::make_unique<BBitmap>(BRect(0, 0, width - 1, kRampCount - 1), B_RGB32);
    }
    // fRampsValid stays false here, so the next Draw tries again.
    if (fRamps->InitCheck() != B_OK)
        return;

    rgb_color color = ValueAsColor();
    uint8* bits = static_cast<uint8*>(fRamps->Bits());
    int32 bytesPerRow = fRamps->BytesPerRow();
    for (int32 ramp = 0; ramp < kRampCount; ramp++) {
        auto* row = reinterpret_cast<uint32*>(bits + ramp * bytesPerRow);
        for (int32 x = 0; x < width; x++) {
            // Spreads 0 to 255 over the width, both ends included: at 128 pixels, x = 64 gives 255
            // * 64 / 127, rounded to 129. The lower limit of 1 avoids dividing by zero for a
            // single column.
            uint8 level = static_cast<uint8>(std::lround(255.0 * x / std::max(width - 1, 1)));
            // Each color ramp shows what the present color would become, so a change of one
            // component alters the other ramps too.
            rgb_color shown = color;
            if (ramp == kGreyRamp)
                shown = {level, level, level, 255};
            else
                Component(shown, ramp - kRedRamp) = level;
            if (!IsEnabled())
                shown = tint_color(shown, 0.45f);
            row[x] = 0xff000000u | uint32(shown.red) << 16 | uint32(shown.green) << 8 | shown.blue;
        }
    }
    fRampsValid = true;
}

void BColorControl::Draw(BRect updateRect)
{
    BRect frame = _RampsFrame();
    // The fields are child views that draw themselves, so outside the ramps there is nothing to
    // do.
    if (!updateRect.Intersects(frame))
        return;
    if (!fRampsValid)
        _RenderRamps();

    rgb_color base = ViewColor();
    // DrawBorder shrinks the rectangle it is given, so it gets a copy. The ramps are then shifted
    // by the difference from a plain one-pixel inset, which is 0 for a one-pixel border.
    BRect border = frame;
    be_control_look->DrawBorder(this, border, updateRect, base, B_PLAIN_BORDER);
    if (fRamps != nullptr && fRamps->InitCheck() == B_OK) {
        BRect inside = frame.InsetByCopy(1, 1);
        float width = fRamps->Bounds().Width();
        for (int32 ramp = 0; ramp < kRampCount; ramp++) {
            BRect rampFrame =
                _RampFrame(ramp).OffsetByCopy(border.left - inside.left, border.top - inside.top);
            DrawBitmap(fRamps.get(), BRect(0, ramp, width, ramp), rampFrame);
        }
    }

    // A marker per ramp: a light line between two dark ones, visible on any color.
    rgb_color color = ValueAsColor();
    BeginLineArray(3 * kRampCount);
    for (int32 ramp = 0; ramp < kRampCount; ramp++) {
        uint8 level;
        if (ramp == kGreyRamp) {
            // A color that is not grey has no place on the grey ramp, so that ramp gets no marker.
            if (color.red != color.green || color.green != color.blue)
                continue;
            level = color.red;
        } else {
            level = Component(color, ramp - kRedRamp);
        }
        BRect rampFrame = _RampFrame(ramp);
        // The reverse of _ComponentAt: with left 1 and Width() 255, level 128 lies at x = 129.
        float x = rampFrame.left + std::round(level * rampFrame.Width() / 255.0f);
        rgb_color dark = {40, 40, 40, 255};
        rgb_color light = {255, 255, 255, 255};
        AddLine(BPoint(x, rampFrame.top), BPoint(x, rampFrame.bottom), light);
        // At either end of the ramp the outer dark line is dropped, as it would fall on the
        // border.
        if (x > rampFrame.left)
            AddLine(BPoint(x - 1, rampFrame.top), BPoint(x - 1, rampFrame.bottom), dark);
        if (x < rampFrame.right)
            AddLine(BPoint(x + 1, rampFrame.top), BPoint(x + 1, rampFrame.bottom), dark);
    }
    EndLineArray();
}
