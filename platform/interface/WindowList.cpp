// The live windows of the process and the application's closer: when the application quits,
// every window is asked once, in its own thread, whether it may close; those that agree quit,
// and the closer waits until they are gone, so that what their destructors save is saved
// before the program ends.
#include <Messenger.h>
#include <Window.h>

#include "app/ApplicationWindows.h"
#include "interface/WindowPrivate.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace velmoor {

namespace {

constexpr bigtime_t kPollInterval = 2000;
constexpr bigtime_t kGoneTimeout = 10000000;
constexpr bigtime_t kUnshownLockTimeout = 100000;

struct LiveWindow
{
    BWindow* window;
    BMessenger messenger;
    bool running;
};

std::mutex sMutex;
std::vector<LiveWindow>& Windows()
{
    static auto* windows = new std::vector<LiveWindow>;
    return *windows;
}

bool IsLive(BWindow* window)
{
    std::lock_guard<std::mutex> lock(sMutex);
    for (const LiveWindow& entry : Windows()) {
        if (entry.window == window)
            return true;
    }
    return false;
}

bool CloseAllWindows()
{
    std::vector<LiveWindow> snapshot;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        snapshot = Windows();
    }
    bool allAgreed = true;
    std::vector<BMessenger> closing;
    for (const LiveWindow& entry : snapshot) {
        if (!entry.running) {
            // Never shown: the window has no thread, so it is asked here.
            if (!IsLive(entry.window) || entry.window->LockWithTimeout(kUnshownLockTimeout) != B_OK)
                continue;
            if (entry.window->QuitRequested()) {
                entry.window->Quit();
            } else {
                entry.window->Unlock();
                allAgreed = false;
            }
            continue;
        }
        auto reply = std::make_shared<QuitReply>();
        BMessage ask(kMsgQuitAsked);
        ask.AddPointer("reply", reply.get());
        if (entry.messenger.SendMessage(&ask) != B_OK)
            continue;
        int32 answer = QuitReply::kWaiting;
        // A window that is already quitting never answers; it is done when it is gone.
        while ((answer = reply->answer.load()) == QuitReply::kWaiting && entry.messenger.IsValid())
            snooze(kPollInterval);
        if (answer == QuitReply::kRefused)
            allAgreed = false;
        else
            closing.push_back(entry.messenger);
    }
    bigtime_t deadline = system_time() + kGoneTimeout;
    for (const BMessenger& messenger : closing) {
        while (messenger.IsValid() && system_time() < deadline)
            snooze(kPollInterval);
    }
    return allAgreed;
}

} // namespace

void AddLiveWindow(BWindow* window)
{
    static std::once_flag installed;
    std::call_once(installed, [] { SetWindowCloser(CloseAllWindows); });
    std::lock_guard<std::mutex> lock(sMutex);
    Windows().push_back({window, BMessenger(window), false});
}

void MarkWindowRunning(BWindow* window)
{
    std::lock_guard<std::mutex> lock(sMutex);
    for (LiveWindow& entry : Windows()) {
        if (entry.window == window)
            entry.running = true;
    }
}

void RemoveLiveWindow(BWindow* window)
{
    std::lock_guard<std::mutex> lock(sMutex);
    std::vector<LiveWindow>& windows = Windows();
    windows.erase(
        std::remove_if(windows.begin(), windows.end(),
                       [window](const LiveWindow& entry) { return entry.window == window; }),
        windows.end());
}

} // namespace velmoor
