/*
 * Translates between errno values, the platform's status codes and readable texts, by searching
 * two constant tables from the top. StatusFromErrno takes a C library error to a status code
 * through the second table, and strerror takes a code to its text through the first, passing
 * positive codes it doesn't find there to the C library. The tables don't change, and the one
 * buffer that gets written belongs to the calling thread, so both functions can run on several
 * threads at once.
 */
#include <Errors.h>

#include <cerrno>
#include <cstdio>
#include <string.h>

namespace {

struct ErrorText
{
    int32_t code;
    // Points at a string literal, so a text handed out from the table stays valid as long as the
    // process runs.
    const char* text;
};

// The first matching row wins, so if two constants had the same value the upper one would supply
// the text.
constexpr ErrorText kErrorTexts[] = {
    {B_OK, "No error"},
    {B_ERROR, "General system error"},
    {B_NO_MEMORY, "Out of memory"},
    {B_IO_ERROR, "General I/O error"},
    {B_PERMISSION_DENIED, "Permission denied"},
    {B_BAD_INDEX, "Index not in range for the data set"},
    {B_BAD_TYPE, "Bad argument type passed to function"},
    {B_BAD_VALUE, "Invalid Argument"},
    {B_MISMATCHED_VALUES, "Mismatched values passed to function"},
    {B_NAME_NOT_FOUND, "Name not found"},
    {B_NAME_IN_USE, "Name in use"},
    {B_TIMED_OUT, "Operation timed out"},
    {B_INTERRUPTED, "Interrupted system call"},
    {B_WOULD_BLOCK, "Operation would block"},
    {B_CANCELED, "Operation canceled"},
    {B_NO_INIT, "Initialization failed"},
    {B_BUSY, "Device/File/Resource busy"},
    {B_NOT_ALLOWED, "Operation not allowed"},
    {B_BAD_DATA, "Bad data"},
    {B_DONT_DO_THAT, "No, don't do that"},
    {B_NOT_SUPPORTED, "Not supported"},
    {B_BAD_PORT_ID, "Bad port ID"},
    {B_BAD_THREAD_ID, "No such thread"},
    {B_BAD_TEAM_ID, "No such process"},
    {B_BAD_REPLY, "Bad reply"},
    {B_BAD_HANDLER, "Bad handler"},
    {B_ALREADY_RUNNING, "Already running"},
    {B_LAUNCH_FAILED, "Launch failed"},
    {B_LAUNCH_FAILED_EXECUTABLE, "The application file is not executable"},
    {B_LAUNCH_FAILED_APP_NOT_FOUND, "Application not found"},
    {B_LAUNCH_FAILED_NO_PREFERRED_APP, "No preferred application"},
    {B_UNKNOWN_MIME_TYPE, "Unknown MIME type"},
    {B_NOT_A_MESSAGE, "Data is not a message"},
    {B_SHUTTING_DOWN, "Shutting down"},
    {B_FILE_ERROR, "Bad file descriptor"},
    {B_FILE_EXISTS, "File or Directory already exists"},
    {B_ENTRY_NOT_FOUND, "No such file or directory"},
    {B_NAME_TOO_LONG, "File or Directory name too long"},
    {B_NOT_A_DIRECTORY, "Not a directory"},
    {B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
    {B_DEVICE_FULL, "No space left on device"},
    {B_READ_ONLY_DEVICE, "Read-only file system"},
    {B_IS_A_DIRECTORY, "Is a directory"},
    {B_NO_MORE_FDS, "Too many open files"},
    {B_CROSS_DEVICE_LINK, "Cross-device link"},
    {B_LINK_LIMIT, "Too many symbolic links"},
    {B_BUSTED_PIPE, "Broken pipe"},
    {B_UNSUPPORTED, "Operation not supported"},
};

// Several errno values can share a status, as ENOSPC and EDQUOT both give B_DEVICE_FULL, so the
// original errno can't be recovered from the result. EWOULDBLOCK needs no row on Linux, where it
// equals EAGAIN.
constexpr struct
{
    int error;
    int32_t status;
} kErrnoStatus[] = {
    {ENOMEM, B_NO_MEMORY},
    {EIO, B_IO_ERROR},
    {EACCES, B_PERMISSION_DENIED},
    {EPERM, B_NOT_ALLOWED},
    {EINVAL, B_BAD_VALUE},
    {ETIMEDOUT, B_TIMED_OUT},
    {EINTR, B_INTERRUPTED},
    {EAGAIN, B_WOULD_BLOCK},
    {EBUSY, B_BUSY},
    {EBADF, B_FILE_ERROR},
    {EEXIST, B_FILE_EXISTS},
    {ENOENT, B_ENTRY_NOT_FOUND},
    {ENAMETOOLONG, B_NAME_TOO_LONG},
    {ENOTDIR, B_NOT_A_DIRECTORY},
    {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
    {ENOSPC, B_DEVICE_FULL},
    {EDQUOT, B_DEVICE_FULL},
    {EROFS, B_READ_ONLY_DEVICE},
    {EISDIR, B_IS_A_DIRECTORY},
    {EMFILE, B_NO_MORE_FDS},
    {ENFILE, B_NO_MORE_FDS},
    {EXDEV, B_CROSS_DEVICE_LINK},
    {ELOOP, B_LINK_LIMIT},
    {EPIPE, B_BUSTED_PIPE},
    {ENOTSUP, B_UNSUPPORTED},
    {ESRCH, B_BAD_TEAM_ID},
    {ECONNREFUSED, B_BAD_PORT_ID},
    {ENOEXEC, B_LAUNCH_FAILED_EXECUTABLE},
};

} // namespace

// Expects errno values as the C library sets them; a negated one such as -ENOENT matches no row
// and comes back as B_ERROR.
int32_t velmoor::StatusFromErrno(int error)
{
    // Zero has no row, so without this test success would be reported as B_ERROR.
    if (error == 0)
        return B_OK;
    for (const auto& entry : kErrnoStatus) {
        if (entry.error == error)
            return entry.status;
    }
    return B_ERROR;
}

// The platform's strerror: the texts of its status codes, and the C library's texts for the
// system's errno values, so that every caller of strerror in the process keeps working.
extern "C" VELMOOR_EXPORT char* strerror(int code) noexcept
{
    // The table is asked first, so a code listed here gets the platform's text whatever its sign.
    // The cast only satisfies the C signature: callers must not write to the result.
    for (const auto& entry : kErrorTexts) {
        if (entry.code == code)
            return const_cast<char*>(entry.text);
    }
    // A later call on the same thread may overwrite this, so a caller that keeps the text has to
    // copy it.
    thread_local char buffer[128];
    if (code > 0) {
        // The GNU strerror_r may return a static string instead of filling the buffer.
        return strerror_r(code, buffer, sizeof(buffer));
    }
    // Reached by codes that are not positive and have no row; the number is kept in the text so
    // that it can still be looked up.
    snprintf(buffer, sizeof(buffer), "Unknown Error (%d)", code);
    return buffer;
}
