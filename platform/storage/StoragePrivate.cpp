/*
 * Gives the storage layer its file helpers: cleaning paths, making folders, writing and reading
 * whole files, encoding names and locking. Failed system calls come back as a status through
 * StatusFromErrno, and CleanPath and ReadWholeFile touch their output only on success. None of the
 * functions takes a FileLock by itself, so a caller that reads, changes and rewrites a file must
 * hold one around all three steps to keep out others that do the same.
 */
#include "storage/StoragePrivate.h"

#include <StorageDefs.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmoor {

// Splits the path at slashes and rebuilds it from the parts that remain: "/a/./b//../c/" leaves a
// and c, hence "/a/c". The disk is not consulted, so ".." after a symbolic link removes the link's
// name and does not lead to the parent of its target.
status_t CleanPath(const char* path, std::string* cleaned)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    std::string input;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd)) == nullptr)
            return StatusFromErrno(errno);
        input = cwd;
        input += '/';
    }
    input += path;

    std::vector<std::string> parts;
    size_t start = 0;
    // The last part has no slash after it; end is then the input's size, and start moves one past
    // it, which ends the loop.
    while (start <= input.size()) {
        size_t end = input.find('/', start);
        if (end == std::string::npos)
            end = input.size();
        std::string part = input.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            // The limits count the terminating zero, hence >= here and below. A part that is too
            // long is refused even if a later ".." would remove it.
            if (part.size() >= static_cast<size_t>(B_FILE_NAME_LENGTH))
                return B_NAME_TOO_LONG;
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) {
        result += '/';
        result += part;
    }
    // No parts are left for the root itself.
    if (result.empty())
        result = "/";
    if (result.size() >= static_cast<size_t>(B_PATH_NAME_LENGTH))
        return B_NAME_TOO_LONG;
    *cleaned = std::move(result);
    return B_OK;
}

// Works from the top down: "/a/b" makes "/a", then "/a/b". Folders made before a failure stay. The
// process's umask applies to the mode.
status_t MakeDirectories(const std::string& path, mode_t mode)
{
    if (path.empty() || path[0] != '/')
        return B_BAD_VALUE;
    size_t position = 1;
    for (;;) {
        size_t end = path.find('/', position);
        std::string prefix = path.substr(0, end);
        // Tries to create without looking first, so another process making the same folder at that
        // moment does no harm.
        if (mkdir(prefix.c_str(), mode) != 0) {
            int error = errno;
            struct stat info;
            if (error != EEXIST)
                return StatusFromErrno(error);
            // Follows symbolic links, so a link to a folder counts as a folder.
            if (stat(prefix.c_str(), &info) != 0)
                return StatusFromErrno(errno);
            if (!S_ISDIR(info.st_mode))
                return B_NOT_A_DIRECTORY;
        }
        // The second test covers a trailing slash: for "/a/" the work is done after "/a".
        if (end == std::string::npos || end + 1 >= path.size())
            return B_OK;
        position = end + 1;
    }
}

status_t WriteFileAtomically(const std::string& path, const void* data, size_t size, mode_t mode)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return B_BAD_VALUE;
    // Has to lie in the target's folder because rename cannot cross file systems.
    std::string temporary = path.substr(0, slash + 1) + ".tmp-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return StatusFromErrno(errno);

    status_t status = B_OK;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t written = write(fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            status = written < 0 ? StatusFromErrno(errno) : B_IO_ERROR;
            break;
        }
        done += static_cast<size_t>(written);
    }
    // mkostemp creates the file with mode 0600; fchmod then sets the wanted mode without regard to
    // the umask.
    if (status == B_OK && fchmod(fd, mode) != 0)
        status = StatusFromErrno(errno);
    // Without the flush a crash soon after the rename could leave an empty file in its place.
    if (status == B_OK && fsync(fd) != 0)
        status = StatusFromErrno(errno);
    // Runs whatever happened before, so the descriptor is not leaked, and an earlier error is kept
    // over one from close.
    if (close(fd) != 0 && status == B_OK)
        status = StatusFromErrno(errno);
    if (status == B_OK && rename(temporary.c_str(), path.c_str()) != 0)
        status = StatusFromErrno(errno);
    // A failure at any step ends here: the target keeps its old content and the temporary file is
    // removed.
    if (status != B_OK)
        unlink(temporary.c_str());
    return status;
}

status_t ReadWholeFile(const std::string& path, std::string* content, size_t maxSize)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return StatusFromErrno(errno);
    status_t status = B_OK;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        status = StatusFromErrno(errno);
    } else if (!S_ISREG(info.st_mode)) {
        status = S_ISDIR(info.st_mode) ? B_IS_A_DIRECTORY : B_BAD_VALUE;
    } else if (static_cast<uint64>(info.st_size) > maxSize) {
        // Refuses a large file before reading any of it.
        status = B_BAD_DATA;
    } else {
        std::string result;
        char buffer[16384];
        // Reads to the end instead of counting on st_size, which is 0 for files such as those in
        // /proc.
        for (;;) {
            ssize_t got = read(fd, buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                status = StatusFromErrno(errno);
                break;
            }
            if (got == 0)
                break;
            result.append(buffer, static_cast<size_t>(got));
            // The file may grow while it is read.
            if (result.size() > maxSize) {
                status = B_BAD_DATA;
                break;
            }
        }
        if (status == B_OK)
            *content = std::move(result);
    }
    close(fd);
    return status;
}

// Works byte by byte: "Ab/" becomes "ab%2f" and ".x" becomes "%2ex". A "%" in the input is itself
// written as "%25", so it cannot be taken for an escape. The result can be three times as long as
// the input.
std::string EncodeFileName(const std::string& name)
{
    static const char kHex[] = "0123456789abcdef";
    std::string result;
    result.reserve(name.size());
    for (size_t i = 0; i < name.size(); i++) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' ||
                    c == '_' || (c == '.' && i > 0);
        if (keep) {
            result += static_cast<char>(c);
        } else {
            result += '%';
            result += kHex[c >> 4];
            result += kHex[c & 0xf];
        }
    }
    return result;
}

// Waits until the lock is free. The lock belongs to this opening of the file, so a second FileLock
// on the same path waits too, even in the same process.
FileLock::FileLock(const std::string& path)
{
    fFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fFd < 0) {
        fStatus = StatusFromErrno(errno);
        return;
    }
    while (flock(fFd, LOCK_EX) != 0) {
        // A signal only interrupts the wait, which then starts again; other errors give up the
        // descriptor so that the destructor has nothing to close.
        if (errno != EINTR) {
            fStatus = StatusFromErrno(errno);
            close(fFd);
            fFd = -1;
            return;
        }
    }
    fStatus = B_OK;
}

FileLock::~FileLock()
{
    // Closing releases the lock. The lock file stays on disk for the next user.
    if (fFd >= 0)
        close(fFd);
}

} // namespace velmoor
