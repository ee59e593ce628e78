// TintbarApp: the slider picker program, the picker shell around a Tintbar view.
#ifndef TINTBAR_APP_H
#define TINTBAR_APP_H

#include "PickerApplication.h"
#include "Tintbar.h"

constexpr const char* kTintbarSig = "application/x-vnd.Velmoor-Tintbar";

class TintbarApp : public PickerApp<Tintbar>
{
public:
    TintbarApp();
};

#endif // TINTBAR_APP_H
