// WaxboxApp: the crayon-box picker program, the picker shell around a Waxbox view.
#ifndef WAXBOX_APP_H
#define WAXBOX_APP_H

#include "PickerApplication.h"
#include "Waxbox.h"

constexpr const char* kWaxboxSig = "application/x-vnd.Velmoor-Waxbox";

class WaxboxApp : public PickerApp<Waxbox>
{
public:
    WaxboxApp();
};

#endif // WAXBOX_APP_H
