#include "WaxboxApp.h"

int main()
{
    WaxboxApp* app = new WaxboxApp;
    app->Run();
    delete app;
    return 0;
}
