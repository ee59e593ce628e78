#include <Application.h>

#include <AppDefs.h>
#include <Message.h>

#include "app/Process.h"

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

} // namespace

void velmoor::RegisterWindow(BWindow* window)
{
    std::lock_guard<std::mutex> lock(sWindowsMutex);
    sWindows.push_back(window);
}

void velmoor::UnregisterWindow(BWindow* window)
{
    std::lock_guard<std::mutex> lock(sWindowsMutex);
    sWindows.erase(std::remove(sWindows.begin(), sWindows.end(), window), sWindows.end());
}

void velmoor::SetWindowCloser(WindowCloser closer)
{
    sWindowCloser = closer;
}

BApplication::BApplication(const char* signature, status_t* error)
    : BLooper("application"), fSignature(signature != nullptr ? signature : ""), fInitStatus(B_OK)
{
    if (signature == nullptr || fSignature.find('/') == std::string::npos)
        fInitStatus = B_BAD_VALUE;
    if (be_app != nullptr)
        fInitStatus = B_ALREADY_RUNNING;
    else
        be_app = this;
    be_app_messenger = BMessenger(this);
    velmoor::PrepareUserDirectories();
    status_t transport = velmoor::StartTransport();
    if (fInitStatus == B_OK)
        fInitStatus = transport;
    if (error != nullptr)
        *error = fInitStatus;
}

BApplication::~BApplication()
{
    if (be_app == this) {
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

thread_id BApplication::Run()
{
    if (fRunning)
        return B_ERROR;
    fRunning = true;
    // The launch message is the first thing handled, before ReadyToRun and before anything
    // that other processes sent while the program was starting.
    BMessage ready(B_READY_TO_RUN);
    _PostFirst(&ready);
    if (std::unique_ptr<BMessage> launch = velmoor::TakeLaunchMessage())
        _PostFirst(launch.get());
    _RunInCallingThread();
    fRunning = false;
    return Thread();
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
            if (!fReadyToRunCalled) {
                fReadyToRunCalled = true;
                ReadyToRun();
            }
            return;
        case B_QUIT_REQUESTED:
            if (QuitRequested())
                Quit();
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
