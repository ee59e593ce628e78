// The controls gallery on the current display: every control in one window.
#include <Application.h>

#include "Gallery.h"

int main()
{
    BApplication application("application/x-vnd.Velmoor-ControlsGallery");
    velmoor::test::CreateGalleryWindow()->Show();
    application.Run();
    return 0;
}
