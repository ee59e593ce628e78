// BApplication's start-up: it prepares the user's folders, starts the transport and, when its
// loop begins, takes the launch message and completes this program's entry among the running
// programs. The rest of the class is messaging alone (app/Application.cpp).
#include <Application.h>

#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>

#include "app/Transport.h"
#include "roster/LaunchHandoff.h"

namespace {

// A first run on a fresh account must find its settings folder; a failure here is not fatal:
// saving the settings reports it later.
void PrepareUserDirectories()
{
    BPath settings;
    find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true);
}

} // namespace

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
    PrepareUserDirectories();
    status_t transport = velmoor::StartTransport();
    if (fInitStatus == B_OK)
        fInitStatus = transport;
    if (error != nullptr)
        *error = fInitStatus;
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
