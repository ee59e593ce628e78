/*
 * Chooses the user's message directory and opens it after checking that it is private. The path
 * comes from the environment when that names a directory of this user, else from /tmp. Opening
 * creates it if needed, then checks the open descriptor, and hands that descriptor over only when
 * every check has passed.
 */
#include "app/RuntimeDirectory.h"

#include <Errors.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmoor {

std::string RuntimeDirectoryPath()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat info;
    // A runtime directory inherited from another user (after su or sudo) is not ours to use.
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 &&
        S_ISDIR(info.st_mode) && info.st_uid == geteuid()) {
        std::string path(runtime);
        // "/run/user/1000//" becomes "/run/user/1000" before the name is added. The size test
        // keeps a lone "/", which then falls through to /tmp.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path != "/")
            return path + "/velmoor";
    }
    return "/tmp/velmoor-" + std::to_string(geteuid());
}

status_t OpenRuntimeDirectory(const std::string& path, FileDescriptor* directory,
                              std::string* problem)
{
    auto say = [&](const std::string& text) {
        if (problem != nullptr)
            *problem = text;
    };
    if (directory == nullptr || path.empty())
        return B_BAD_VALUE;
    // Made without looking first, so two processes starting together both get on: the loser sees
    // EEXIST and goes on to check what is there.
    bool created = mkdir(path.c_str(), 0700) == 0;
    if (!created && errno != EEXIST) {
        say("it cannot be made (" + std::string(strerror(errno)) +
            "); set XDG_RUNTIME_DIR to a folder of your own");
        return StatusFromErrno(errno);
    }
    // O_NOFOLLOW: in a shared /tmp, a symlink planted in our name must not lead us elsewhere.
    FileDescriptor opened(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.IsValid()) {
        if (errno == ELOOP || errno == ENOTDIR) {
            say("it is a symbolic link or not a folder; remove it, and it is made anew");
            return B_PERMISSION_DENIED;
        }
        say(std::string(strerror(errno)) + "; set XDG_RUNTIME_DIR to a folder of your own");
        return StatusFromErrno(errno);
    }
    // The umask may have taken bits from mkdir's mode: 0277 would leave 0500. Only a directory
    // made here is corrected; an existing one keeps its mode and is judged below.
    if (created && fchmod(opened.Get(), 0700) != 0)
        return StatusFromErrno(errno);
    struct stat info;
    // Asks the descriptor, not the path, so the answers concern the very directory that is handed
    // over even if the name is changed meanwhile.
    if (fstat(opened.Get(), &info) != 0)
        return StatusFromErrno(errno);
    if (info.st_uid != geteuid()) {
        say("it belongs to user " + std::to_string(info.st_uid) + ", not to you (user " +
            std::to_string(geteuid()) + "); set XDG_RUNTIME_DIR to a folder of your own");
        return B_PERMISSION_DENIED;
    }
    // Any bit for group or others refuses it: 0750 & 077 leaves 050, while 0700 leaves 0.
    if ((info.st_mode & 077) != 0) {
        char mode[8];
        snprintf(mode, sizeof(mode), "%04o", static_cast<unsigned>(info.st_mode & 07777));
        say(std::string("others may reach into it (mode ") + mode +
            "); make it private with "
            "\"chmod 700 " +
            path + "\"");
        return B_PERMISSION_DENIED;
    }
    *directory = std::move(opened);
    return B_OK;
}

} // namespace velmoor
