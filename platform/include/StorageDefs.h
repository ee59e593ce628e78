// Limits and open modes of the storage services.
#ifndef _STORAGE_DEFS_H
#define _STORAGE_DEFS_H

#include <SupportDefs.h>

constexpr int32 B_PATH_NAME_LENGTH = 4096;
constexpr int32 B_FILE_NAME_LENGTH = 256;
// The longest MIME type or application signature, with its terminating null.
constexpr int32 B_MIME_TYPE_LENGTH = 256;

// Open modes of BFile: one access mode, plus any of the flags after it.
constexpr uint32 B_READ_ONLY = 0x0;
constexpr uint32 B_WRITE_ONLY = 0x1;
constexpr uint32 B_READ_WRITE = 0x2;
constexpr uint32 B_ACCESS_MODE_MASK = 0x3;
constexpr uint32 B_CREATE_FILE = 0x200;    // create the file when it is missing
constexpr uint32 B_ERASE_FILE = 0x400;     // truncate it to nothing
constexpr uint32 B_FAIL_IF_EXISTS = 0x800; // create it; fail with B_FILE_EXISTS when it is there
constexpr uint32 B_OPEN_AT_END = 0x1000;   // every write goes to the end

#endif // _STORAGE_DEFS_H
