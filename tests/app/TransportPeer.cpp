// The other process of the transport tests; TransportPeer.h describes its modes.
#include <Application.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>

#include "TransportPeer.h"
#include "app/TransportFrame.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace velmoor::test;

namespace {

// Tells the parent its own messenger, then obeys the parent's runner commands and echoes other
// messages. The runners target the parent, so their ticks cross from this process to the other.
class PeerApplication : public BApplication
{
public:
    explicit PeerApplication(const BMessenger& parent)
        : BApplication("application/x-vnd.Velmoor-TransportPeer"), fParent(parent)
    {
    }

    void ReadyToRun() override
    {
        BMessage hello(kMsgHello);
        hello.AddMessenger("peer", be_app_messenger);
        fParent.SendMessage(&hello);
    }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case kMsgStartRunner: {
            BMessage tick(kMsgTick);
            // Without fields in the command this is a single tick after 10000 microseconds. The
            // assignment deletes a runner left from an earlier command.
            fRunner = std::make_unique<BMessageRunner>(fParent, &tick,
                                                       message->GetInt64("interval", 10000),
                                                       message->GetInt32("count", 1));
            bigtime_t lastAfter = message->GetInt64("lastAfter", 0);
            if (lastAfter > 0)
                _SendLastAfter(lastAfter);
            break;
        }
        // The runner is gone before the parent is told, so the parent can check for ticks after
        // kMsgDeleted. kMsgLast follows 100000 microseconds later and ends that watch.
        case kMsgDeleteRunner:
            fRunner.reset();
            fParent.SendMessage(kMsgDeleted);
            _SendLastAfter(100000);
            break;
        default: {
            // Echoed to the messenger it names in "to", else to the parent.
            BMessenger to = fParent;
            message->FindMessenger("to", &to);
            to.SendMessage(message);
            break;
        }
        }
    }

private:
    // Sends kMsgLast once. A new call replaces a runner still pending from an earlier one.
    void _SendLastAfter(bigtime_t delay)
    {
        BMessage last(kMsgLast);
        fLast = std::make_unique<BMessageRunner>(fParent, &last, delay, 1);
    }

    BMessenger fParent;
    std::unique_ptr<BMessageRunner> fRunner;
    // Kept apart from fRunner, so that deleting the ticking runner leaves the closing message
    // alone.
    std::unique_ptr<BMessageRunner> fLast;
};

int RunApplication(const BMessenger& parent)
{
    PeerApplication application(parent);
    if (application.InitCheck() != B_OK)
        return kPeerSetupFailed;
    application.Run();
    return 0;
}

// Numbers run from 0 to count - 1, so a gap or a swap shows at the receiver. The first failed send
// ends the run with 1.
int SendNumbered(const BMessenger& parent, int32 count)
{
    for (int32 i = 0; i < count; i++) {
        BMessage message(kMsgNumbered);
        message.AddInt32("i", i);
        if (parent.SendMessage(&message) != B_OK)
            return 1;
    }
    return 0;
}

// Groups go first, because after the user id changes the process may no longer change them. An
// unknown mode fails with the groups already dropped, so the caller must not carry on.
bool DropUser(const char* mode)
{
    constexpr uid_t kNobody = 65534;
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0)
        return false;
    if (strcmp(mode, "drop") == 0)
        return setresuid(kNobody, kNobody, kNobody) == 0 && geteuid() == kNobody;
    // Keeping root as the saved id keeps the capabilities that file access (fsuid 0) brings
    // back, while the socket sees effective uid 65534.
    if (strcmp(mode, "files") == 0) {
        if (setresuid(kNobody, kNobody, 0) != 0)
            return false;
        // setfsuid returns the previous id and reports no error. The second call passes an invalid
        // id, which changes nothing, and so reads back whether 0 took effect.
        setfsuid(0);
        return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == 0;
    }
    return false;
}

// The user is dropped before connecting because the kernel records a Unix socket peer's
// credentials at connect. The result is an exit code for the parent process.
int ConnectAsForeignUser(const char* path, uint64 incarnation, int32 looper, const char* mode)
{
    if (!DropUser(mode))
        return kPeerSetupFailed;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too, since strcpy also writes the terminating null.
    if (strlen(path) >= sizeof(address.sun_path))
        return kPeerSetupFailed;
    strcpy(address.sun_path, path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kPeerSetupFailed;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return kPeerConnectRefused;
    std::vector<char> frame;
    BMessage message(kMsgForeign);
    message.AddString("from", "another user");
    if (velmoor::EncodeFrame(incarnation, looper, -1, message, &frame) != B_OK)
        return kPeerSetupFailed;
    // The write may fail already if the receiver was quick to drop us.
    send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    pollfd entry{fd, POLLIN, 0};
    // A hangup wakes poll even though only POLLIN is asked for. Ten seconds without any event
    // count as still connected.
    if (poll(&entry, 1, 10000) <= 0)
        return kPeerStillConnected;
    char byte;
    ssize_t got = recv(fd, &byte, 1, 0);
    // Zero is an orderly close and a negative result a reset or other error; both count as closed.
    // A received byte means the receiver answered.
    return got <= 0 ? kPeerClosedByReceiver : kPeerStillConnected;
}

} // namespace

// The mode word and the exact argument count choose the branch. A messenger text that does not
// parse falls through to the usage message.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    BMessenger parent;
    if (args.size() == 2 && args[0] == "app" && MessengerFromText(args[1], &parent))
        return RunApplication(parent);
    if (args.size() == 3 && args[0] == "send" && MessengerFromText(args[1], &parent))
        return SendNumbered(parent, static_cast<int32>(strtol(args[2].c_str(), nullptr, 10)));
    if (args.size() == 5 && args[0] == "foreign") {
        // The incarnation is read as hexadecimal, so "1f" is 31, while the looper is decimal.
        int code = ConnectAsForeignUser(args[1].c_str(), strtoull(args[2].c_str(), nullptr, 16),
                                        static_cast<int32>(strtol(args[3].c_str(), nullptr, 10)),
                                        args[4].c_str());
        // Without exit handlers: a leak checker at exit cannot inspect a process that changed
        // its user.
        _exit(code);
    }
    fprintf(stderr, "usage: transport_peer app|send|foreign ...\n");
    return kPeerSetupFailed;
}
