// A stand-in picker for the well tests (see TestPicker.h); TEST_SIGNATURE and TEST_ANSWERS are
// set per build.
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <TypeConstants.h>

#include "TestApp.h"
#include "TestPicker.h"

#include <cstdlib>
#include <unistd.h>

using namespace velmoor::test;

namespace {

constexpr uint32 kInitiateConnection = 'init';
constexpr uint32 kOpenConnection = 'open';
constexpr uint32 kCloseConnection = 'clse';
constexpr uint32 kServerQuitting = 'quit';

// Stays silent until messages come in: each one is first reported to the observer and then acted
// on, with replies going to whichever client the last connection request named.
class TestPicker : public BApplication
{
public:
    TestPicker() : BApplication(TEST_SIGNATURE)
    {
        // Without the variable the messenger stays as default-constructed, and the result of
        // sending to it is not checked, so the picker still serves its client.
        const char* observer = getenv(kObserverVariable);
        if (observer != nullptr)
            MessengerFromText(observer, &fObserver);
    }

    void MessageReceived(BMessage* message) override
    {
        // Reporting comes before the switch, so the observer is also sent the messages that make
        // the picker quit.
        BMessage event(kEventReceived);
        event.AddInt32("pid", getpid());
        event.AddString("signature", TEST_SIGNATURE);
        event.AddMessenger("picker", BMessenger(this));
        event.AddMessage("message", message);
        fObserver.SendMessage(&event);

        switch (message->what) {
        case kInitiateConnection: {
            // A later request replaces the client, and the colors and codes sent afterwards go to
            // the new one.
            message->FindMessenger("be:clientAddress", &fClient);
            if (TEST_ANSWERS) {
                BMessage open(kOpenConnection);
                open.AddMessenger("be:serverAddress", BMessenger(this));
                open.AddInt32("be:providedValues", B_RGB_COLOR_TYPE);
                fClient.SendMessage(&open);
                fClient.SendMessage(kMsgSynced);
            }
            return;
        }
        // The client asked for this close, so unlike kMsgQuitPicker it sends no notice back.
        case kCloseConnection:
            Quit();
            return;
        case kMsgQuitPicker:
            fClient.SendMessage(kServerQuitting);
            Quit();
            return;
        case kMsgSendColor: {
            const void* data = nullptr;
            ssize_t size = 0;
            // The found data still belongs to the incoming message. If the field is missing or has
            // another type, the client is sent nothing.
            if (message->FindData("be:value", B_RGB_COLOR_TYPE, &data, &size) == B_OK) {
                BMessage changed(B_VALUE_CHANGED);
                changed.AddData("be:value", B_RGB_COLOR_TYPE, data, size);
                changed.AddInt64("when", system_time());
                fClient.SendMessage(&changed);
            }
            return;
        }
        case kMsgSendCode:
            // A request without "code" sends a message whose what is 0.
            fClient.SendMessage(static_cast<uint32>(message->GetInt32("code", 0)));
            return;
        default:
            BApplication::MessageReceived(message);
        }
    }

private:
    BMessenger fObserver;
    BMessenger fClient;
};

} // namespace

int main()
{
    // Set before the application object exists, so the limit also covers a constructor that hangs.
    // SIGALRM's default action ends the process without running destructors.
    alarm(60);
    TestPicker picker;
    picker.Run();
    return 0;
}
