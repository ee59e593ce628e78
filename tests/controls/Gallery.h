// A window that holds every control, for the screenshot test and the gallery program.
#ifndef VELMOOR_TESTS_CONTROLS_GALLERY_H
#define VELMOOR_TESTS_CONTROLS_GALLERY_H

#include <Window.h>

namespace velmoor::test {

// Not shown yet; closing it quits the application.
BWindow* CreateGalleryWindow();

} // namespace velmoor::test

#endif // VELMOOR_TESTS_CONTROLS_GALLERY_H
