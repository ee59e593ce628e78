#include "ApiaryApp.h"

int main()
{
    ApiaryApp* app = new ApiaryApp;
    app->Run();
    delete app;
    return 0;
}
