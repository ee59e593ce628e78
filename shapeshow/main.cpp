#include "Shapeshow.h"

int main()
{
    Shapeshow application;
    application.Run();
    return 0;
}
