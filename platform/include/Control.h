// BControl: a view the user works (a button, a text field, a slider) that reports what the
// user did by sending its model message to its target.
//
// A control is a view and an invoker: it owns its model message, and Invoke() sends a copy of
// it, with the time, the control and its value added, to the target. Attached to a window, a
// control without a target targets the window. Its hooks run in the window's thread.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

#include <string>

enum
{
    B_CONTROL_OFF = 0,
    B_CONTROL_ON = 1,
};

class VELMOOR_EXPORT BControl : public BView, public BInvoker
{
public:
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
             uint32 resizingMode, uint32 flags);
    BControl(const char* name, const char* label, BMessage* message, uint32 flags);
    // Takes the label, value, enabled state and model message an archive holds.
    explicit BControl(BMessage* archive);
    ~BControl() override;

    static BArchivable* Instantiate(BMessage* archive);
    // The view's archive plus "_label", "_val", "_disable" and the model message as "_msg".
    status_t Archive(BMessage* archive, bool deep = true) const override;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void AllAttached() override;
    void AllDetached() override;
    void WindowActivated(bool active) override;
    void MessageReceived(BMessage* message) override;
    void MakeFocus(bool focus = true) override;
    // Space and Return toggle the value and invoke, when the control is enabled.
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

    virtual void SetLabel(const char* label);
    // Null when the control has no label.
    const char* Label() const;
    virtual void SetValue(int32 value);
    int32 Value() const { return fValue; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    void GetPreferredSize(float* width, float* height) override;
    void ResizeToPreferred() override;

    // Sends a copy of the message (or of the model message) with "when" (int64, now) unless it
    // has one, "source" (pointer, this control) and "be:value" (int32, Value()); a "be:value"
    // of another type that the message already holds is left as it is.
    status_t Invoke(BMessage* message = nullptr) override;

    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

protected:
    // True while MakeFocus() changes the focus, for a Draw() that follows it.
    bool IsFocusChanging() const { return fFocusChanging; }
    bool IsTracking() const { return fTracking; }
    void SetTracking(bool tracking) { fTracking = tracking; }
    // Sets the value without redrawing.
    void SetValueNoUpdate(int32 value) { fValue = value; }

private:
    std::string fLabel;
    bool fHasLabel = false;
    int32 fValue = B_CONTROL_OFF;
    bool fEnabled = true;
    bool fFocusChanging = false;
    bool fTracking = false;
    // Whether the control was navigable before it was disabled: a disabled one is no stop
    // for Tab.
    bool fNavigable = false;
};

#endif // _CONTROL_H
