// BApplication's start-up: it prepares the user's folders, starts the transport and, when its
// loop begins, takes the launch message, completes this program's entry among the running
// programs and lets SIGTERM and SIGINT quit it the orderly way. The rest of the class is
// messaging alone (app/Application.cpp).
#include <Application.h>

#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>

#include <AppDefs.h>

#include "app/ApplicationWindows.h"
#include "app/Transport.h"
#include "roster/LaunchHandoff.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

int sQuitSignalPipe[2] = {-1, -1};
std::atomic<int> sQuitSignals{0};

// Only async-signal-safe calls here: the byte wakes the thread that asks the application to
// quit. A second signal while that quit is under way ends the process the usual way.
void HandleQuitSignal(int signal)
{
    if (sQuitSignals.fetch_add(1) > 0) {
        ::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    char byte = 1;
    ssize_t ignored = write(sQuitSignalPipe[1], &byte, 1);
    (void)ignored;
}

// Once the signal's byte is there: the application is asked to quit, once.
void AskToQuitOnSignal()
{
    char byte;
    ssize_t count;
    do {
        count = read(sQuitSignalPipe[0], &byte, 1);
    } while (count < 0 && errno == EINTR);
    if (count == 1)
        velmoor::CurrentApplicationMessenger().SendMessage(B_QUIT_REQUESTED);
}

// SIGTERM (as a session's end or kill sends it) and SIGINT (Ctrl-C) quit as if the user had
// asked: windows are asked to close, and a panel says 'quit' and saves its swatches.
void WatchQuitSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (pipe2(sQuitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        // The transport's thread watches the pipe; a thread of its own only when it cannot.
        if (!velmoor::WatchReadable(sQuitSignalPipe[0], AskToQuitOnSignal)) {
            std::thread([] {
                pollfd readable = {sQuitSignalPipe[0], POLLIN, 0};
                while (poll(&readable, 1, -1) < 0 && errno == EINTR) {
                }
                AskToQuitOnSignal();
            }).detach();
        }
        struct sigaction action = {};
        action.sa_handler = HandleQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    });
}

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
    if (be_app == this)
        velmoor::SetCurrentApplicationMessenger(be_app_messenger);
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
    WatchQuitSignals();
    _RunInCallingThread();
    fRunning = false;
    return Thread();
}
