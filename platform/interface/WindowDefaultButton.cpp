// The default button of a window: the button that Return presses. The controls take this file
// over with the button class; until then the window records the button and Return reaches the
// focus view like any other key.
#include <Window.h>

void BWindow::SetDefaultButton(BButton* button)
{
    fDefaultButton = button;
}

BButton* BWindow::DefaultButton() const
{
    return fDefaultButton;
}

bool BWindow::_HandleDefaultButtonKey(BMessage*)
{
    return false;
}
