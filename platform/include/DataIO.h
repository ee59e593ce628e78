// Byte streams. BMessage flattens into and unflattens from any BDataIO; BFile is one.
#ifndef _DATA_IO_H
#define _DATA_IO_H

#include <SupportDefs.h>

#include <vector>

class VELMOOR_EXPORT BDataIO
{
public:
    virtual ~BDataIO();
    // Each returns the bytes moved (possibly fewer than asked) or a negative status.
    virtual ssize_t Read(void* buffer, size_t size);
    virtual ssize_t Write(const void* buffer, size_t size);

    // Loop over Read or Write until everything has moved. A stream that ends early gives
    // B_IO_ERROR; an error of the stream itself is passed on.
    status_t ReadExactly(void* buffer, size_t size, size_t* bytesRead = nullptr);
    status_t WriteExactly(const void* buffer, size_t size, size_t* bytesWritten = nullptr);
};

class VELMOOR_EXPORT BPositionIO : public BDataIO
{
public:
    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;
    // whence is SEEK_SET, SEEK_CUR or SEEK_END; returns the new position or a negative status.
    virtual off_t Seek(off_t position, uint32 seekMode) = 0;
    virtual off_t Position() const = 0;
    virtual status_t SetSize(off_t size);
    virtual status_t GetSize(off_t* size) const;
};

// A fixed block of memory, read-only when built from a const pointer.
class VELMOOR_EXPORT BMemoryIO : public BPositionIO
{
public:
    BMemoryIO(void* data, size_t length);
    BMemoryIO(const void* data, size_t length);

    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t SetSize(off_t size) override;

private:
    char* fData;
    size_t fLength;
    size_t fBufferSize;
    size_t fPosition = 0;
    bool fReadOnly;
};

// A growing block of memory.
class VELMOOR_EXPORT BMallocIO : public BPositionIO
{
public:
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t SetSize(off_t size) override;

    const void* Buffer() const { return fData.data(); }
    size_t BufferLength() const { return fData.size(); }

private:
    std::vector<char> fData;
    size_t fPosition = 0;
};

#endif // _DATA_IO_H
