#include "ApiaryApp.h"

#include <InterfaceDefs.h>

int main()
{
    if (!velmoor::OpenDisplay("Apiary"))
        return 1;
    ApiaryApp* app = new ApiaryApp;
    app->Run();
    delete app;
    return 0;
}
