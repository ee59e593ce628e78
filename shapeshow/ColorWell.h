// BColorWell: a control that shows one color in a small framed box with its label to the right,
// and lets the user change it with a picker program.
//
// A click starts the user's preferred picker through the roster (by the picker type unless
// SetPreferredApp names another program), at most once a second, and hands it the color, the
// well's name, the click point and the well's address. The picker answers with its own
// address; from then on every color it reports becomes the well's color, and each change
// notifies the well's target. A click while a picker is connected brings its panel to the
// front. A color dropped on the well (any dropped message with an 'RGBC' field) becomes its
// color too.
//
// Notification appends: Invoke() adds "be:value" ('RGBC') and "when" to the model message
// itself, so a target that reads the first "be:value" gives the well a fresh model message
// after each notification.
//
// Every hook and protocol message runs in the thread of the well's window; other threads lock
// the window first.
#ifndef _COLOR_WELL_H
#define _COLOR_WELL_H

#include <ColorPickerProtocol.h>
#include <Control.h>
#include <GraphicsDefs.h>
#include <Messenger.h>
#include <Size.h>

class VELMOOR_EXPORT BColorWell : public BControl
{
public:
    // If the frame is lower than the font needs (6 plus ascent and descent, rounded up), the
    // well grows to that height.
    BColorWell(BRect frame, const char* name, const char* label, rgb_color color, BMessage* message,
               uint32 resizingMode = B_FOLLOW_LEFT_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    // For layouts; the flags always include B_WILL_DRAW and B_NAVIGABLE.
    BColorWell(const char* name, const char* label, rgb_color color, BMessage* message,
               uint32 flags = 0);
    BColorWell(const char* label, rgb_color color, BMessage* message);
    // Neither the color nor the launch target is archived.
    explicit BColorWell(BMessage* archive);
    // Tells a connected picker to close.
    ~BColorWell() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    void MessageReceived(BMessage* message) override;
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

    void AttachedToWindow() override;
    void AllAttached() override;
    void DetachedFromWindow() override;
    void AllDetached() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void WindowActivated(bool active) override;
    // Space and Return press the well as a click does.
    void KeyDown(const char* bytes, int32 numBytes) override;
    void FrameMoved(BPoint newPosition) override;
    void FrameResized(float newWidth, float newHeight) override;
    void MakeFocus(bool focus = true) override;

    void GetPreferredSize(float* width, float* height) override;
    void ResizeToPreferred() override;
    // Without explicit sizes all three are the preferred size: the well neither grows nor
    // shrinks in a layout.
    BSize MinSize() override;
    BSize MaxSize() override;
    BSize PreferredSize() override;
    BAlignment LayoutAlignment() override;
    void LayoutInvalidated(bool descendants) override;

    // A packed 0x00RRGGBB color; the top byte is ignored.
    void SetValue(int32 value) override;
    // Adds the color and the time to the message (the model message when null) and sends it
    // to the target. B_BAD_VALUE when there is no message.
    status_t Invoke(BMessage* message = nullptr) override;

    virtual rgb_color Color() const;
    // Makes the color opaque, redraws and notifies the target, also when nothing changed.
    virtual void SetColor(rgb_color color);
    // The color packed as 0x00RRGGBB.
    virtual int32 Value() const;
    virtual const char* PreferredApp() const;
    // The well keeps the pointer: the string must outlive the well or the next call. Null
    // launches by kColorPickerType.
    virtual void SetPreferredApp(const char* signature);

private:
    virtual void _ReservedBColorWell1();
    virtual void _ReservedBColorWell2();
    virtual void _ReservedBColorWell3();
    virtual void _ReservedBColorWell4();
    virtual void _ReservedBColorWell5();
    virtual void _ReservedBColorWell6();
    virtual void _ReservedBColorWell7();
    virtual void _ReservedBColorWell8();
    virtual void _ReservedBColorWell9();
    virtual void _ReservedBColorWell10();
    virtual void _ReservedBColorWell11();
    virtual void _ReservedBColorWell12();
    virtual void _ReservedBColorWell13();
    virtual void _ReservedBColorWell14();
    virtual void _ReservedBColorWell15();
    virtual void _ReservedBColorWell16();
    virtual void _ReservedBColorWell17();
    virtual void _ReservedBColorWell18();
    virtual void _ReservedBColorWell19();
    virtual void _ReservedBColorWell20();

    // Wells are not copied.
    BColorWell& operator=(const BColorWell& other);

    // The color box, from the font alone.
    BRect _ColorWellFrame();
    BSize _ValidatePreferredSize();
    // A press by the keyboard at a point in view coordinates, or by the pointer (at null).
    bool _Press(const BPoint* at, BPoint* pointer);

    rgb_color fColor;
    const char* fPreferredApp;
    BSize fPreferredSize;
    bool fConnected;
    bigtime_t fLastLaunchTime;
    BMessenger fPickerMessenger;
    // The process of the picker connected last: only it ends the connection.
    team_id fPickerTeam;
};

#endif // _COLOR_WELL_H
