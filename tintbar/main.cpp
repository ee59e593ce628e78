#include "TintbarApp.h"

#include <InterfaceDefs.h>

int main()
{
    if (!velmoor::OpenDisplay("Tintbar"))
        return 1;
    TintbarApp* app = new TintbarApp;
    app->Run();
    delete app;
    return 0;
}
