// BColorControl: sets a color with four ramps (grey, red, green, blue) and a text field for
// each of red, green and blue.
//
// A click on a ramp sets that component (the grey ramp sets all three) and a drag follows the
// pointer; typing a number into a field sets its component. Each change sends the control's
// message with "be:value", the color packed as red << 24 | green << 16 | blue << 8. A marker
// on each ramp shows the current value; the ramps show the colors a click would give.
#ifndef _COLOR_CONTROL_H
#define _COLOR_CONTROL_H

#include <Control.h>

#include <memory>

class BBitmap;
class BTextControl;

// The ramps' cells: columns by rows.
enum color_control_layout
{
    B_CELLS_4x64 = 4,
    B_CELLS_8x32 = 8,
    B_CELLS_16x16 = 16,
    B_CELLS_32x8 = 32,
    B_CELLS_64x4 = 64,
};

class VELMOOR_EXPORT BColorControl : public BControl
{
public:
    // The ramps take columns x rows cells of cellSize pixels; the control sizes itself.
    BColorControl(BPoint start, color_control_layout layout, float cellSize, const char* name,
                  BMessage* message = nullptr, bool useOffscreen = false);
    explicit BColorControl(BMessage* archive);
    ~BColorControl() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    void SetValue(int32 value) override;
    void SetValue(rgb_color color);
    rgb_color ValueAsColor();
    void SetEnabled(bool enabled) override;

    using BView::SetLayout;
    virtual void SetLayout(color_control_layout layout);
    color_control_layout Layout() const { return fLayout; }
    virtual void SetCellSize(float size);
    float CellSize() const { return fCellSize; }

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void MessageReceived(BMessage* message) override;
    void FrameResized(float width, float height) override;
    void DoLayout() override;

    void GetPreferredSize(float* width, float* height) override;

private:
    static constexpr int32 kGreyRamp = 0;
    static constexpr int32 kRedRamp = 1;
    static constexpr int32 kRampCount = 4;

    void _Init(color_control_layout layout, float cellSize);
    BRect _RampsFrame() const;
    BRect _RampFrame(int32 ramp) const;
    int32 _RampAt(BPoint where) const;
    uint8 _ComponentAt(float x) const;
    void _SetFromRamp(int32 ramp, float x);
    void _SetColor(rgb_color color, bool updateFields, bool invoke);
    void _UpdateFields();
    void _LayoutFields();
    void _RenderRamps();

    color_control_layout fLayout = B_CELLS_32x8;
    float fCellSize = 8;
    BTextControl* fFields[3] = {};
    std::unique_ptr<BBitmap> fRamps;
    bool fRampsValid = false;
    int32 fTrackedRamp = -1;
};

#endif // _COLOR_CONTROL_H
