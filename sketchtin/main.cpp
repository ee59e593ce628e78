#include "SketchtinApp.h"

#include <InterfaceDefs.h>

int main()
{
    if (!velmoor::OpenDisplay("Sketchtin"))
        return 1;
    SketchtinApp* app = new SketchtinApp;
    app->Run();
    delete app;
    return 0;
}
