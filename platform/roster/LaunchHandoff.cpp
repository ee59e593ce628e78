// Both ends of handing a launch message to a new program (see roster/LaunchHandoff.h).
#include "roster/LaunchHandoff.h"

#include "app/FileDescriptor.h"
#include "app/MessagePrivate.h"
#include "roster/RosterRegistry.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmoor {

namespace {

constexpr char kLaunchFileName[] = "velmoor-launch";

// The launch message's bytes, taken while the library loads; empty when there is none.
std::string& PendingLaunchMessage()
{
    static std::string pending;
    return pending;
}

bool IsOurLaunchFile(int fd, ino_t inode)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_ino != inode)
        return false;
    char target[PATH_MAX] = {};
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
    std::string expected = std::string("/memfd:") + kLaunchFileName;
    return length > 0 && strncmp(target, expected.c_str(), expected.size()) == 0;
}

// Runs while the library loads, before main: the descriptor is closed and the variable gone
// before the program can start anything that would inherit them.
__attribute__((constructor)) void TakeLaunchHandoff()
{
    const char* value = getenv(kLaunchVariable);
    if (value == nullptr)
        return;
    std::string handoff(value);
    unsetenv(kLaunchVariable);

    char* end = nullptr;
    errno = 0;
    long fd = strtol(handoff.c_str(), &end, 10);
    if (errno != 0 || end == handoff.c_str() || *end != ':' || fd < 3 || fd > INT_MAX)
        return;
    const char* inodeText = end + 1;
    unsigned long long inode = strtoull(inodeText, &end, 10);
    if (errno != 0 || end == inodeText || *end != '\0')
        return;
    // A descriptor that is not the launcher's file belongs to someone else: leave it alone.
    if (!IsOurLaunchFile(static_cast<int>(fd), static_cast<ino_t>(inode)))
        return;
    FileDescriptor file(static_cast<int>(fd));
    struct stat info;
    if (fstat(file.Get(), &info) != 0 || info.st_size <= 0 ||
        static_cast<uint64>(info.st_size) > kMaxFlatMessageSize)
        return;
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got =
            pread(file.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        done += static_cast<size_t>(got);
    }
    PendingLaunchMessage() = std::move(bytes);
}

void* ReapChild(void* argument)
{
    pid_t child = static_cast<pid_t>(reinterpret_cast<intptr_t>(argument));
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

// The launched program is not this one's to wait for, but it must not stay a zombie.
void ReapWhenItEnds(pid_t child)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t thread;
    pthread_create(&thread, &attributes, ReapChild,
                   reinterpret_cast<void*>(static_cast<intptr_t>(child)));
    pthread_attr_destroy(&attributes);
}

status_t SpawnStatus(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return B_LAUNCH_FAILED_APP_NOT_FOUND;
    case EACCES:
    case ENOEXEC:
    case EPERM:
    case ETXTBSY:
    case EISDIR:
    case ELIBBAD:
        return B_LAUNCH_FAILED_EXECUTABLE;
    default:
        return StatusFromErrno(error);
    }
}

} // namespace

status_t SpawnProgram(const std::string& path, const BMessage* message, team_id* team)
{
    if (path.empty() || path[0] != '/')
        return B_LAUNCH_FAILED_EXECUTABLE;

    FileDescriptor launchFile;
    std::string launchVariable;
    if (message != nullptr) {
        launchFile.Reset(memfd_create(kLaunchFileName, MFD_CLOEXEC));
        if (!launchFile.IsValid())
            return StatusFromErrno(errno);
        ssize_t size = message->FlattenedSize();
        std::string flat(static_cast<size_t>(size), '\0');
        status_t status = message->Flatten(flat.data(), size);
        if (status != B_OK)
            return status;
        size_t done = 0;
        while (done < flat.size()) {
            ssize_t written = write(launchFile.Get(), flat.data() + done, flat.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return written < 0 ? StatusFromErrno(errno) : B_IO_ERROR;
            done += static_cast<size_t>(written);
        }
        struct stat info;
        if (fstat(launchFile.Get(), &info) != 0)
            return StatusFromErrno(errno);
        launchVariable = std::string(kLaunchVariable) + "=" + std::to_string(launchFile.Get()) +
                         ":" + std::to_string(info.st_ino);
    }

    // This process's environment, without a launch variable it may have been given itself.
    std::vector<char*> environment;
    std::string prefix = std::string(kLaunchVariable) + "=";
    for (char** variable = environ; variable != nullptr && *variable != nullptr; variable++) {
        if (strncmp(*variable, prefix.c_str(), prefix.size()) != 0)
            environment.push_back(*variable);
    }
    if (!launchVariable.empty())
        environment.push_back(launchVariable.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Duplicating a descriptor onto itself clears its close-on-exec mark for the child only.
    if (launchFile.IsValid())
        posix_spawn_file_actions_adddup2(&actions, launchFile.Get(), launchFile.Get());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The new program starts with every signal at its default and none blocked, whatever the
    // launching thread had, and in a group of its own, so a terminal's Ctrl-C that ends the
    // launcher does not end the programs it started.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETPGROUP);

    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = -1;
    int error = posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return SpawnStatus(error);
    ReapWhenItEnds(child);
    if (team != nullptr)
        *team = child;
    return B_OK;
}

} // namespace velmoor

std::unique_ptr<BMessage> velmoor::TakeLaunchMessage()
{
    // Run is where the application begins to take messages: from here on a launch of this
    // single-launch program can hand its message to this process.
    RegisterThisApp();
    std::string bytes = std::move(PendingLaunchMessage());
    PendingLaunchMessage().clear();
    if (bytes.empty())
        return nullptr;
    auto message = std::make_unique<BMessage>();
    if (message->Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())) != B_OK)
        return nullptr;
    return message;
}
