/*
 * Keeps the process's window list and the application's messenger, each behind its own mutex, and
 * runs the application object through ready-to-run, quit and teardown. The interface layer fills
 * the list through the velmoor functions, and WindowAt and CountWindows read it. A quit request
 * arrives in DispatchMessage, which asks QuitRequested and ends the loop only if that agrees.
 */
#include <Application.h>

#include <AppDefs.h>
#include <Message.h>

#include "app/ApplicationWindows.h"
#include "app/ProcessMemory.h"

#include <algorithm>
#include <mutex>
#include <vector>

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

// Window threads may still unregister while the process exits and destroys its statics, so the
// list is never destroyed.
std::mutex sWindowsMutex;
std::vector<BWindow*>& sWindows = *new std::vector<BWindow*>;
velmoor::WindowCloser sWindowCloser = nullptr;

std::mutex sApplicationMutex;
// Never destroyed either, so a thread that asks for the application during exit still finds a live
// object here.
BMessenger& sApplicationMessenger = *new BMessenger;

} // namespace

// Returns a copy made under the lock, so the caller's messenger is unaffected when the application
// replaces or clears the shared one.
BMessenger velmoor::CurrentApplicationMessenger()
{
    std::lock_guard<std::mutex> lock(sApplicationMutex);
    return sApplicationMessenger;
}

void velmoor::SetCurrentApplicationMessenger(const BMessenger& messenger)
{
    std::lock_guard<std::mutex> lock(sApplicationMutex);
    sApplicationMessenger = messenger;
}

void velmoor::RegisterWindow(BWindow* window)
{
    std::lock_guard<std::mutex> lock(sWindowsMutex);
    sWindows.push_back(window);
}

// Keeps the order of the remaining windows; a window that is not in the list changes nothing.
void velmoor::UnregisterWindow(BWindow* window)
{
    std::lock_guard<std::mutex> lock(sWindowsMutex);
    sWindows.erase(std::remove(sWindows.begin(), sWindows.end(), window), sWindows.end());
}

void velmoor::SetWindowCloser(WindowCloser closer)
{
    sWindowCloser = closer;
}

BApplication::~BApplication()
{
    // Only the current application clears the globals; destroying another instance leaves them
    // alone. From here on, other threads asking for the messenger get a default-constructed one.
    if (be_app == this) {
        velmoor::SetCurrentApplicationMessenger(BMessenger());
        be_app = nullptr;
        be_app_messenger = BMessenger();
    }
}

status_t BApplication::InitCheck() const
{
    return fInitStatus;
}

const char* BApplication::Signature() const
{
    return fSignature.c_str();
}

void BApplication::Quit()
{
    // Run() returns once the loop sees the request (at once when it has not started); the
    // application object is not deleted.
    _RequestLoopEnd();
}

bool BApplication::QuitRequested()
{
    return sWindowCloser == nullptr || sWindowCloser();
}

void BApplication::ReadyToRun() {}

void BApplication::ArgvReceived(int32, char**) {}

void BApplication::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (message != nullptr && handler == this) {
        switch (message->what) {
        case B_READY_TO_RUN:
            // The flag is set before the call, so a second B_READY_TO_RUN, even one dispatched
            // from inside ReadyToRun, does not run it again. IsLaunching is therefore already
            // false while ReadyToRun runs.
            if (!fReadyToRunCalled) {
                fReadyToRunCalled = true;
                ReadyToRun();
            }
            return;
        case B_QUIT_REQUESTED:
            if (QuitRequested())
                Quit();
            return;
        case velmoor::kMsgReleaseStartupMemory:
            velmoor::ReleaseThreadStartupMemory();
            return;
        default:
            break;
        }
    }
    BLooper::DispatchMessage(message, handler);
}

bool BApplication::IsLaunching() const
{
    return !fReadyToRunCalled;
}

// Any index outside the list, negative ones included, gives null, so a caller can count up from 0
// until null.
BWindow* BApplication::WindowAt(int32 index) const
{
    std::lock_guard<std::mutex> lock(sWindowsMutex);
    if (index < 0 || static_cast<size_t>(index) >= sWindows.size())
        return nullptr;
    return sWindows[static_cast<size_t>(index)];
}

int32 BApplication::CountWindows() const
{
    std::lock_guard<std::mutex> lock(sWindowsMutex);
    return static_cast<int32>(sWindows.size());
}
