#include "TintbarApp.h"

int main()
{
    TintbarApp* app = new TintbarApp;
    app->Run();
    delete app;
    return 0;
}
