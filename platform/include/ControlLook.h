// BControlLook: how the controls look and how far apart things stand.
//
// be_control_look is the one look of the process: a light look with crisp one-pixel frames,
// slightly rounded corners and a blue accent for focus, selection and the default button.
// Spacings scale with the plain font; the spacing codes of InterfaceDefs.h
// (B_USE_DEFAULT_SPACING, ...) resolve through ComposeSpacing. The drawing calls draw into the
// given view in its thread and leave its drawing state as they found it. Rectangles follow the
// inclusive pixel rule; a frame call insets rect past the frame it drew.
#ifndef _CONTROL_LOOK_H
#define _CONTROL_LOOK_H

#include <Alignment.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BControl;
class BView;

class VELMOOR_EXPORT BControlLook
{
public:
    // State flags of a drawn control.
    enum
    {
        B_DISABLED = 1 << 0,
        B_ACTIVATED = 1 << 1, // pressed, or on
        B_FOCUSED = 1 << 2,
        B_DEFAULT_BUTTON = 1 << 3,
        B_HOVER = 1 << 4,
        B_IS_CONTROL = 1 << 5,
    };

    // Which sides of a frame to draw.
    enum
    {
        B_LEFT_BORDER = 1 << 0,
        B_RIGHT_BORDER = 1 << 1,
        B_TOP_BORDER = 1 << 2,
        B_BOTTOM_BORDER = 1 << 3,
        B_ALL_BORDERS = B_LEFT_BORDER | B_RIGHT_BORDER | B_TOP_BORDER | B_BOTTOM_BORDER,
    };

    // Directions for DrawArrowShape.
    enum
    {
        B_LEFT_ARROW = 0,
        B_RIGHT_ARROW = 1,
        B_UP_ARROW = 2,
        B_DOWN_ARROW = 3,
    };

    BControlLook();
    virtual ~BControlLook();

    // Pixels between neighbouring items, and between a label and what it labels.
    virtual float DefaultItemSpacing() const;
    virtual float DefaultLabelSpacing() const;
    // The spacings for B_USE_SMALL_SPACING and B_USE_BIG_SPACING.
    virtual float SmallItemSpacing() const;
    virtual float BigItemSpacing() const;

    // Pixels for a spacing or inset: the codes become the look's spacings, anything else is
    // taken as pixels.
    static float ComposeSpacing(float spacing);

    // The flags for a control's state: disabled, focused in an active window, on.
    virtual uint32 Flags(BControl* control) const;

    // A push button: the frame, then the background inside it. background is the color
    // around the button.
    virtual void DrawButtonFrame(BView* view, BRect& rect, const BRect& updateRect,
                                 const rgb_color& base, const rgb_color& background,
                                 uint32 flags = 0, uint32 borders = B_ALL_BORDERS);
    virtual void DrawButtonBackground(BView* view, BRect& rect, const BRect& updateRect,
                                      const rgb_color& base, uint32 flags = 0,
                                      uint32 borders = B_ALL_BORDERS,
                                      orientation orientation = B_HORIZONTAL);

    // The field of a text control: its frame and white inside.
    virtual void DrawTextControlBorder(BView* view, BRect& rect, const BRect& updateRect,
                                       const rgb_color& base, uint32 flags = 0,
                                       uint32 borders = B_ALL_BORDERS);

    // The button of a menu field, with the pop-up arrow at its right end.
    virtual void DrawMenuFieldFrame(BView* view, BRect& rect, const BRect& updateRect,
                                    const rgb_color& base, const rgb_color& background,
                                    uint32 flags = 0, uint32 borders = B_ALL_BORDERS);
    virtual void DrawMenuFieldBackground(BView* view, BRect& rect, const BRect& updateRect,
                                         const rgb_color& base, bool popupIndicator,
                                         uint32 flags = 0);

    // A menu's window and one of its items (B_ACTIVATED: the highlighted one).
    virtual void DrawMenuBackground(BView* view, BRect& rect, const BRect& updateRect,
                                    const rgb_color& base, uint32 flags = 0,
                                    uint32 borders = B_ALL_BORDERS);
    virtual void DrawMenuItemBackground(BView* view, BRect& rect, const BRect& updateRect,
                                        const rgb_color& base, uint32 flags = 0,
                                        uint32 borders = B_ALL_BORDERS);

    // A box's border in its style; a box too thin for a frame becomes one line across it.
    virtual void DrawBorder(BView* view, BRect& rect, const BRect& updateRect,
                            const rgb_color& base, border_style borderStyle, uint32 flags = 0,
                            uint32 borders = B_ALL_BORDERS);

    // A small filled arrow centred in rect.
    virtual void DrawArrowShape(BView* view, BRect& rect, const BRect& updateRect,
                                const rgb_color& base, uint32 direction, uint32 flags = 0,
                                float tint = B_DARKEN_MAX_TINT);

    // A keyboard focus ring just inside rect.
    virtual void DrawFocusRing(BView* view, BRect rect, const BRect& updateRect, uint32 flags = 0);

    // A label in the view's font, vertically centred in rect and placed horizontally by the
    // alignment (left when none is given), cut short with an ellipsis when it does not fit.
    // Without a text color it is the control text color, or white on a dark base, and paler
    // when disabled.
    virtual void DrawLabel(BView* view, const char* label, BRect rect, const BRect& updateRect,
                           const rgb_color& base, uint32 flags,
                           const rgb_color* textColor = nullptr);
    virtual void DrawLabel(BView* view, const char* label, BRect rect, const BRect& updateRect,
                           const rgb_color& base, uint32 flags, const BAlignment& alignment,
                           const rgb_color* textColor = nullptr);
    // A label with its baseline starting at where.
    virtual void DrawLabel(BView* view, const char* label, const rgb_color& base, uint32 flags,
                           const BPoint& where, const rgb_color* textColor = nullptr);

    // The color a label takes on base.
    virtual rgb_color LabelColor(const rgb_color& base, uint32 flags) const;
};

extern VELMOOR_EXPORT BControlLook* be_control_look;

#endif // _CONTROL_LOOK_H
