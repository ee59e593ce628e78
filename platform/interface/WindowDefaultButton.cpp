// The default button of a window: the button that Return presses, drawn in the accent color.
//
// Return goes to the default button unless the focus is on a button (which presses itself)
// or in a text view (which has its own use for it). A text control's field applies itself
// (the control is invoked) and then presses the default button once that has taken effect.
#include <Window.h>

#include <Button.h>
#include <TextView.h>

void BWindow::SetDefaultButton(BButton* button)
{
    if (button == fDefaultButton)
        return;
    BButton* old = fDefaultButton;
    fDefaultButton = button;
    if (old != nullptr)
        old->MakeDefault(false);
    if (button != nullptr)
        button->MakeDefault(true);
}

BButton* BWindow::DefaultButton() const
{
    return fDefaultButton;
}

bool BWindow::_HandleDefaultButtonKey(BMessage*)
{
    BButton* button = fDefaultButton;
    if (button == nullptr || !button->IsEnabled() || button->IsHidden())
        return false;
    BView* focus = CurrentFocus();
    if (focus != nullptr && focus != button &&
        (dynamic_cast<BButton*>(focus) != nullptr || dynamic_cast<BTextView*>(focus) != nullptr))
        return false;
    char key = B_RETURN;
    button->KeyDown(&key, 1);
    return true;
}
