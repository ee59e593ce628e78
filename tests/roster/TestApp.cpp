// A small program for the roster tests; TEST_SIGNATURE is set per build (see TestApp.h).
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>

#include "TestApp.h"

#include <AppDefs.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace velmoor::test;

namespace {

// Started directly (not by the roster) with --reply-to MESSENGER: told when ready.
BMessenger sStarter;

// Looked at before BApplication exists, so that the test sees what the platform left behind.
bool sLaunchVariableAtStart = false;

// Adds "pid" to the caller's event, but only once a report folder is known to be set. A failure at
// any step drops the record silently, so a missing record does not prove that the event never
// came.
void Record(BMessage& event)
{
    const char* folder = getenv(kReportDirVariable);
    if (folder == nullptr)
        return;
    event.AddInt32("pid", getpid());
    std::string flat(static_cast<size_t>(event.FlattenedSize()), '\0');
    if (event.Flatten(flat.data(), static_cast<ssize_t>(flat.size())) != B_OK)
        return;
    std::string path = std::string(folder) + "/" + std::to_string(getpid());
    // O_APPEND puts each record after the earlier ones of this process, and the single write()
    // below passes the flattened message as one piece.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t written = write(fd, flat.data(), flat.size());
    (void)written;
    close(fd);
}

// Resolves each entry of /proc/self/fd and searches its target for the name. The "." and ".."
// entries are directories, not links, so readlink() fails on them and they are passed over.
bool HasLaunchDescriptor()
{
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr)
        return false;
    bool found = false;
    while (struct dirent* entry = readdir(fds)) {
        char target[PATH_MAX] = {};
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink() adds no terminator; the zeroed buffer and the byte held back keep target a
        // valid string for strstr().
        if (readlink(link.c_str(), target, sizeof(target) - 1) > 0 &&
            strstr(target, "velmoor-launch") != nullptr)
            found = true;
    }
    closedir(fds);
    return found;
}

class TestApp : public BApplication
{
public:
    TestApp() : BApplication(TEST_SIGNATURE) {}

    // Records before it answers, so a sender that has kMsgBack can already look for the record. A
    // kMsgQuit with "reply_to" is therefore recorded, answered with "what" kMsgQuit, and only then
    // obeyed.
    void MessageReceived(BMessage* message) override
    {
        BMessage event(kEventMessage);
        event.AddMessage("message", message);
        Record(event);
        BMessenger replyTo;
        if (message->FindMessenger("reply_to", &replyTo) == B_OK) {
            BMessage back(kMsgBack);
            back.AddInt32("pid", getpid());
            back.AddInt32("what", static_cast<int32>(message->what));
            replyTo.SendMessage(&back);
        }
        if (message->what == kMsgQuit) {
            Quit();
            return;
        }
        BApplication::MessageReceived(message);
    }

    void ReadyToRun() override
    {
        BMessage event(kEventReady);
        app_info info;
        if (GetAppInfo(&info) == B_OK) {
            event.AddString("signature", info.signature);
            event.AddInt32("flags", static_cast<int32>(info.flags));
            event.AddString("path", info.ref.path() != nullptr ? info.ref.path() : "");
        }
        // True if the variable was set before BApplication was constructed or is still set now.
        event.AddBool("launch_env", sLaunchVariableAtStart || getenv("VELMOOR_LAUNCH") != nullptr);
        event.AddBool("launch_fd", HasLaunchDescriptor());
        Record(event);
        // Without --reply-to, sStarter stays default-constructed and names no team, so nothing is
        // sent.
        if (sStarter.Team() >= 0) {
            BMessage back(kMsgBack);
            back.AddInt32("pid", getpid());
            back.AddInt32("what", static_cast<int32>(B_READY_TO_RUN));
            sStarter.SendMessage(&back);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Set first, so the limit also covers a hang while BApplication is being constructed;
    // SIGALRM's default action ends the process.
    alarm(60);
    if (argc == 3 && strcmp(argv[1], "--reply-to") == 0 && !MessengerFromText(argv[2], &sStarter))
        return 2;
    sLaunchVariableAtStart = getenv("VELMOOR_LAUNCH") != nullptr;
    TestApp app;
    app.Run();
    return 0;
}
