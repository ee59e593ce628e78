// ApiaryApp: the hexagon-cell picker program, the picker shell around an Apiary view.
#ifndef APIARY_APP_H
#define APIARY_APP_H

#include "Apiary.h"
#include "PickerApplication.h"

constexpr const char* kApiarySig = "application/x-vnd.Velmoor-Apiary";

class ApiaryApp : public PickerApp<Apiary>
{
public:
    ApiaryApp();
};

#endif // APIARY_APP_H
