// BFile: a regular file opened for reading, writing or both.
//
// The open mode is one of B_READ_ONLY, B_WRITE_ONLY and B_READ_WRITE, with B_CREATE_FILE,
// B_ERASE_FILE, B_FAIL_IF_EXISTS and B_OPEN_AT_END as needed (StorageDefs.h): 0x601 creates or
// truncates a file for writing. InitCheck tells why an open failed (B_ENTRY_NOT_FOUND,
// B_PERMISSION_DENIED, B_IS_A_DIRECTORY, ...). A BFile is a BPositionIO, so a message flattens
// into it and unflattens from it. One thread uses a BFile at a time.
#ifndef _FILE_H
#define _FILE_H

#include <DataIO.h>
#include <StorageDefs.h>

struct entry_ref;

class VELMOOR_EXPORT BFile : public BPositionIO
{
public:
    BFile();
    BFile(const char* path, uint32 openMode);
    BFile(const entry_ref* ref, uint32 openMode);
    BFile(const BFile&) = delete;
    BFile& operator=(const BFile&) = delete;
    ~BFile() override;

    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    void Unset();
    status_t InitCheck() const;

    bool IsReadable() const;
    bool IsWritable() const;

    // Read and Write move the file position; with B_OPEN_AT_END a write always goes to the end.
    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t GetSize(off_t* size) const override;
    status_t SetSize(off_t size) override;
    // Waits until what was written is on the disk.
    status_t Sync();

private:
    int fFd = -1;
    uint32 fMode = 0;
    status_t fStatus = B_NO_INIT;
};

#endif // _FILE_H
