// SketchtinApp: the pencil-case picker program, the picker shell around a Sketchtin view.
#ifndef SKETCHTIN_APP_H
#define SKETCHTIN_APP_H

#include "PickerApplication.h"
#include "Sketchtin.h"

constexpr const char* kSketchtinSig = "application/x-vnd.Velmoor-Sketchtin";

class SketchtinApp : public PickerApp<Sketchtin>
{
public:
    SketchtinApp();
};

#endif // SKETCHTIN_APP_H
