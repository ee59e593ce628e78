#include "WaxboxApp.h"

#include <InterfaceDefs.h>

int main()
{
    if (!velmoor::OpenDisplay("Waxbox"))
        return 1;
    WaxboxApp* app = new WaxboxApp;
    app->Run();
    delete app;
    return 0;
}
