/*
 * Wraps a file descriptor together with its open mode and the status of the last open. SetTo
 * closes the previous file, translates the mode, opens and checks the new one; on failure no
 * descriptor is kept and the reason stays in fStatus, which reads, writes and seeks then return.
 * Read, Write and Seek share the position the system keeps for the descriptor, while ReadAt and
 * WriteAt take their own.
 */
#include <File.h>

#include <Entry.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32 kKnownModeBits =
    B_ACCESS_MODE_MASK | B_CREATE_FILE | B_ERASE_FILE | B_FAIL_IF_EXISTS | B_OPEN_AT_END;

status_t OpenFlags(uint32 mode, int* flags)
{
    // Unknown bits are refused, not ignored, so a caller never gets a file opened differently from
    // what was asked.
    if ((mode & ~kKnownModeBits) != 0)
        return B_BAD_VALUE;
    // The access mode is one value within the mask and not a set of bits, so it is compared whole.
    switch (mode & B_ACCESS_MODE_MASK) {
    case B_READ_ONLY:
        *flags = O_RDONLY;
        break;
    case B_WRITE_ONLY:
        *flags = O_WRONLY;
        break;
    case B_READ_WRITE:
        *flags = O_RDWR;
        break;
    default:
        return B_BAD_VALUE;
    }
    // Files are never handed to programs this one starts.
    *flags |= O_CLOEXEC;
    if ((mode & B_CREATE_FILE) != 0)
        *flags |= O_CREAT;
    // O_EXCL has a defined effect only together with O_CREAT, so B_FAIL_IF_EXISTS creates the file
    // even without B_CREATE_FILE.
    if ((mode & B_FAIL_IF_EXISTS) != 0)
        *flags |= O_CREAT | O_EXCL;
    if ((mode & B_ERASE_FILE) != 0)
        *flags |= O_TRUNC;
    if ((mode & B_OPEN_AT_END) != 0)
        *flags |= O_APPEND;
    return B_OK;
}

} // namespace

BFile::BFile() = default;

BFile::BFile(const char* path, uint32 openMode)
{
    // A constructor returns nothing, so the caller learns of a failed open through InitCheck.
    SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
    SetTo(ref, openMode);
}

BFile::~BFile()
{
    Unset();
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
    // The old file is closed even when the new arguments turn out to be bad.
    Unset();
    if (path == nullptr || path[0] == '\0')
        return fStatus = B_BAD_VALUE;
    int flags = 0;
    status_t status = OpenFlags(openMode, &flags);
    if (status != B_OK)
        return fStatus = status;
    // Erasing a file needs write access; O_TRUNC with O_RDONLY is undefined.
    if ((openMode & B_ERASE_FILE) != 0 && (openMode & B_ACCESS_MODE_MASK) == B_READ_ONLY)
        return fStatus = B_BAD_VALUE;

    // O_NONBLOCK only for the open: a FIFO in a file's place would otherwise hold the caller
    // until some writer or reader comes.
    int fd;
    do {
        // The permissions matter only when the file is created, and the process's umask narrows
        // them further.
        fd = open(path, flags | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fStatus = velmoor::StatusFromErrno(errno);
    // Cleared again, so that later reads and writes wait as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat info;
    // Asks about the descriptor and not the path, so the answer concerns the file really opened
    // even if the path changes meanwhile.
    if (fstat(fd, &info) != 0) {
        status = velmoor::StatusFromErrno(errno);
        close(fd);
        return fStatus = status;
    }
    // The system lets a folder be opened for reading, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) {
        close(fd);
        return fStatus = B_IS_A_DIRECTORY;
    }
    // Set only once every check has passed; until then the failure paths close fd themselves.
    fFd = fd;
    fMode = openMode;
    return fStatus = B_OK;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    if (ref == nullptr || ref->path() == nullptr) {
        // Must come before the status is set, as Unset resets it to B_NO_INIT.
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->path(), openMode);
}

void BFile::Unset()
{
    if (fFd >= 0)
        close(fFd);
    // With -1 in place a second call closes nothing, as when the destructor runs after an explicit
    // Unset. Otherwise it could close a descriptor number reused elsewhere.
    fFd = -1;
    fMode = 0;
    fStatus = B_NO_INIT;
}

status_t BFile::InitCheck() const
{
    return fStatus;
}

bool BFile::IsReadable() const
{
    return fFd >= 0 && (fMode & B_ACCESS_MODE_MASK) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const
{
    return fFd >= 0 && (fMode & B_ACCESS_MODE_MASK) != B_READ_ONLY;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
    if (fFd < 0)
        return fStatus;
    if (!IsReadable())
        return B_NOT_ALLOWED;
    // One successful read is enough: the count may be smaller than size, and 0 means the end of
    // the file. Only an interruption by a signal before any data arrived is retried.
    ssize_t result;
    do {
        result = read(fFd, buffer, size);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? velmoor::StatusFromErrno(errno) : result;
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (fFd < 0)
        return fStatus;
    if (!IsWritable())
        return B_NOT_ALLOWED;
    // May write fewer bytes than asked; the caller has to compare the count and send the rest.
    ssize_t result;
    do {
        result = write(fFd, buffer, size);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? velmoor::StatusFromErrno(errno) : result;
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
    if (fFd < 0)
        return fStatus;
    if (!IsReadable())
        return B_NOT_ALLOWED;
    if (position < 0)
        return B_BAD_VALUE;
    ssize_t result;
    do {
        // Leaves the position used by Read and Write where it was.
        result = pread(fFd, buffer, size, position);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? velmoor::StatusFromErrno(errno) : result;
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (fFd < 0)
        return fStatus;
    if (!IsWritable())
        return B_NOT_ALLOWED;
    if (position < 0)
        return B_BAD_VALUE;
    ssize_t result;
    do {
        // With B_OPEN_AT_END the system appends whatever position is given.
        result = pwrite(fFd, buffer, size, position);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? velmoor::StatusFromErrno(errno) : result;
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
    if (fFd < 0)
        return fStatus;
    if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
        return B_BAD_VALUE;
    // Returns the new position from the start: in a file of 10 bytes, -4 from SEEK_END gives 6.
    // Going beyond the end is allowed and does not change the size.
    off_t result = lseek(fFd, position, static_cast<int>(seekMode));
    return result < 0 ? velmoor::StatusFromErrno(errno) : result;
}

off_t BFile::Position() const
{
    if (fFd < 0)
        return fStatus;
    // Moving by 0 from the current place only reports the position.
    off_t result = lseek(fFd, 0, SEEK_CUR);
    return result < 0 ? velmoor::StatusFromErrno(errno) : result;
}

status_t BFile::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    if (fFd < 0)
        return fStatus;
    struct stat info;
    // Asked anew each time, so changes made through other descriptors are seen.
    if (fstat(fFd, &info) != 0)
        return velmoor::StatusFromErrno(errno);
    *size = info.st_size;
    return B_OK;
}

status_t BFile::SetSize(off_t size)
{
    if (fFd < 0)
        return fStatus;
    if (!IsWritable())
        return B_NOT_ALLOWED;
    if (size < 0)
        return B_BAD_VALUE;
    int result;
    do {
        // Growing the file fills the new part with zeros. The position is not moved, so after
        // shrinking it may lie beyond the end.
        result = ftruncate(fFd, size);
    } while (result != 0 && errno == EINTR);
    return result != 0 ? velmoor::StatusFromErrno(errno) : B_OK;
}

status_t BFile::Sync()
{
    // An unopened file gives B_FILE_ERROR here, not the stored open status.
    if (fFd < 0)
        return B_FILE_ERROR;
    return fsync(fFd) == 0 ? B_OK : velmoor::StatusFromErrno(errno);
}
