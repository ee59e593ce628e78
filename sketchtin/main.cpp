#include "SketchtinApp.h"

int main()
{
    SketchtinApp* app = new SketchtinApp;
    app->Run();
    delete app;
    return 0;
}
