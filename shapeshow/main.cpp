/*
 * Runs the application until it quits; without a display, returns 1.
 */
#include "Shapeshow.h"

#include <InterfaceDefs.h>

int main()
{
    if (!velmoor::OpenDisplay("Shapeshow"))
        return 1;
    Shapeshow application;
    application.Run();
    return 0;
}
