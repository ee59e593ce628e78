#include "interface/Backend.h"

#include <AppDefs.h>
#include <Application.h>
#include <OS.h>

#include "app/ApplicationWindows.h"

#include <thread>
#include <unistd.h>

namespace velmoor {

namespace {

// How long an application gets to quit after the display went away.
constexpr bigtime_t kDisplayLostGrace = 3000000;

class QuitOnDisplayLoss : public BackendOwner
{
public:
    void DisplayLost() override
    {
        // The windows' hooks find a backend that answers every request with nothing. Through
        // a messenger: the application may be being destroyed in its own thread right now.
        CurrentApplicationMessenger().SendMessage(B_QUIT_REQUESTED);
        std::thread([] {
            snooze(kDisplayLostGrace);
            _exit(1);
        }).detach();
    }
};

QuitOnDisplayLoss sQuitOnDisplayLoss;

} // namespace

Backend::Backend() : fOwner(&sQuitOnDisplayLoss) {}

void Backend::SetOwner(BackendOwner* owner)
{
    fOwner.store(owner != nullptr ? owner : &sQuitOnDisplayLoss);
}

void Backend::NotifyDisplayLost()
{
    fOwner.load()->DisplayLost();
}

} // namespace velmoor
