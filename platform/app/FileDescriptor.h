// An owned file descriptor: closed when it goes, moved but never copied.
#ifndef VELMOOR_APP_FILE_DESCRIPTOR_H
#define VELMOOR_APP_FILE_DESCRIPTOR_H

#include <unistd.h>
#include <utility>

namespace velmoor {

class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fFd(fd) {}
    // The source is left at -1, so its destructor closes nothing and the descriptor keeps one
    // owner.
    FileDescriptor(FileDescriptor&& other) noexcept : fFd(std::exchange(other.fFd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.fFd, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Reset(); }

    int Get() const { return fFd; }
    bool IsValid() const { return fFd >= 0; }
    // Gives up ownership without closing: from here the caller must close the descriptor.
    int Release() { return std::exchange(fFd, -1); }
    // Closes the held descriptor before taking fd, so fd must not be the one already held: it
    // would be kept after being closed.
    void Reset(int fd = -1)
    {
        if (fFd >= 0)
            close(fFd);
        fFd = fd;
    }

private:
    int fFd = -1;
};

} // namespace velmoor

#endif // VELMOOR_APP_FILE_DESCRIPTOR_H
