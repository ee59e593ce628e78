// The application's window list. The interface layer, above this one, keeps it in creation
// order and installs the closer that the application's quit asks.
#ifndef VELMOOR_APP_APPLICATION_WINDOWS_H
#define VELMOOR_APP_APPLICATION_WINDOWS_H

#include <Messenger.h>

class BWindow;

namespace velmoor {

// A messenger to the application while it exists, from any thread: the display's thread asks
// it to quit when the server goes, maybe while the application is being destroyed.
BMessenger CurrentApplicationMessenger();
void SetCurrentApplicationMessenger(const BMessenger& messenger);

void RegisterWindow(BWindow* window);
void UnregisterWindow(BWindow* window);

// Asks every window once whether it may close and closes those that agree; returns false
// when one refuses. Without it the application has no windows.
using WindowCloser = bool (*)();
void SetWindowCloser(WindowCloser closer);

} // namespace velmoor

#endif // VELMOOR_APP_APPLICATION_WINDOWS_H
