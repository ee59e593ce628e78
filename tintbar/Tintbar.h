// Tintbar: the slider picker's view, the platform's color control beside a preview well. It
// takes the colors its panel posts to it (B_VALUE_CHANGED with "be:value") and colors dropped
// on it, and reports every change to its window as B_VALUE_CHANGED, which a picker panel
// forwards to its client. In a plain window the reports go nowhere.
//
// Everything runs in the thread of the window that holds the view.
#ifndef TINTBAR_H
#define TINTBAR_H

#include <View.h>

class BColorControl;
class ColorPreview;

// The color control's message: the user changed its color.
constexpr uint32 kColorControlChanged = 'clch';
// The preview's own message.
constexpr uint32 kColorPreviewChanged = 'ColP';

class Tintbar : public BView
{
public:
    explicit Tintbar(rgb_color color);
    ~Tintbar() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    // Shows the color in the preview and the control; reports nothing.
    virtual void SetColor(rgb_color color);

private:
    void _TakeDrop(BMessage* message);
    void _ReportControlColor();

    rgb_color fColor;
    ColorPreview* fColorPreview;
    BColorControl* fColorControl;
};

#endif // TINTBAR_H
