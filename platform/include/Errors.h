// Status codes. Every public call of the platform reports with these; strerror() gives their
// text (the platform's strerror also knows the system's errno values).
#ifndef _ERRORS_H
#define _ERRORS_H

#include <climits>
#include <cstdint>

#include <SupportDefs.h>

// Defines the platform's status codes as signed 32-bit numbers, where zero is success and failures
// are negative. The codes for a subject count up from a base of their own, and neighbouring bases
// lie at least 0x1000 apart, so a range holds 4096 codes before it would run into the next.
// StatusFromErrno brings system errno values into the same numbering. Because failures are
// negative, calls such as BDataIO::Read can return a byte count or a status in one signed value.
constexpr int32_t B_GENERAL_ERROR_BASE = INT32_MIN;
// Adding to INT32_MIN moves toward zero, so the sum cannot overflow and stays negative: this base
// is 0x80001000.
constexpr int32_t B_OS_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x1000;
constexpr int32_t B_APP_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x2000;
constexpr int32_t B_INTERFACE_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x3000;
constexpr int32_t B_STORAGE_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x6000;

constexpr int32_t B_OK = 0;
// Lies outside the ranges above, so it says that something failed but not in which area.
constexpr int32_t B_ERROR = -1;

// Shares its value with the general base; the codes below are offsets from it, so inserting one in
// the middle would renumber those after it.
constexpr int32_t B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0;
constexpr int32_t B_IO_ERROR = B_NO_MEMORY + 1;
constexpr int32_t B_PERMISSION_DENIED = B_NO_MEMORY + 2;
constexpr int32_t B_BAD_INDEX = B_NO_MEMORY + 3;
constexpr int32_t B_BAD_TYPE = B_NO_MEMORY + 4;
constexpr int32_t B_BAD_VALUE = B_NO_MEMORY + 5; // 0x80000005
constexpr int32_t B_MISMATCHED_VALUES = B_NO_MEMORY + 6;
constexpr int32_t B_NAME_NOT_FOUND = B_NO_MEMORY + 7;
constexpr int32_t B_NAME_IN_USE = B_NO_MEMORY + 8;
constexpr int32_t B_TIMED_OUT = B_NO_MEMORY + 9;
constexpr int32_t B_INTERRUPTED = B_NO_MEMORY + 10;
constexpr int32_t B_WOULD_BLOCK = B_NO_MEMORY + 11;
constexpr int32_t B_CANCELED = B_NO_MEMORY + 12;
constexpr int32_t B_NO_INIT = B_NO_MEMORY + 13;
constexpr int32_t B_BUSY = B_NO_MEMORY + 14;
constexpr int32_t B_NOT_ALLOWED = B_NO_MEMORY + 15;
constexpr int32_t B_BAD_DATA = B_NO_MEMORY + 16;
constexpr int32_t B_DONT_DO_THAT = B_NO_MEMORY + 17;
constexpr int32_t B_NOT_SUPPORTED = B_NO_MEMORY + 18;

constexpr int32_t B_BAD_PORT_ID = B_OS_ERROR_BASE + 0;
constexpr int32_t B_BAD_THREAD_ID = B_BAD_PORT_ID + 1;
constexpr int32_t B_BAD_TEAM_ID = B_BAD_PORT_ID + 2;

constexpr int32_t B_BAD_REPLY = B_APP_ERROR_BASE + 0;
constexpr int32_t B_BAD_HANDLER = B_BAD_REPLY + 1;
constexpr int32_t B_ALREADY_RUNNING = B_BAD_REPLY + 2;
constexpr int32_t B_LAUNCH_FAILED = B_BAD_REPLY + 3;
constexpr int32_t B_LAUNCH_FAILED_EXECUTABLE = B_BAD_REPLY + 4;
constexpr int32_t B_LAUNCH_FAILED_APP_NOT_FOUND = B_BAD_REPLY + 5;
constexpr int32_t B_LAUNCH_FAILED_NO_PREFERRED_APP = B_BAD_REPLY + 6;
constexpr int32_t B_UNKNOWN_MIME_TYPE = B_BAD_REPLY + 7;
constexpr int32_t B_NOT_A_MESSAGE = B_BAD_REPLY + 8;
constexpr int32_t B_SHUTTING_DOWN = B_BAD_REPLY + 9;

// Storage codes start at 0x80006000, which makes B_ENTRY_NOT_FOUND 0x80006002.
constexpr int32_t B_FILE_ERROR = B_STORAGE_ERROR_BASE + 0;
constexpr int32_t B_FILE_EXISTS = B_FILE_ERROR + 1;
constexpr int32_t B_ENTRY_NOT_FOUND = B_FILE_ERROR + 2;
constexpr int32_t B_NAME_TOO_LONG = B_FILE_ERROR + 3;
constexpr int32_t B_NOT_A_DIRECTORY = B_FILE_ERROR + 4;
constexpr int32_t B_DIRECTORY_NOT_EMPTY = B_FILE_ERROR + 5;
constexpr int32_t B_DEVICE_FULL = B_FILE_ERROR + 6;
constexpr int32_t B_READ_ONLY_DEVICE = B_FILE_ERROR + 7;
constexpr int32_t B_IS_A_DIRECTORY = B_FILE_ERROR + 8;
constexpr int32_t B_NO_MORE_FDS = B_FILE_ERROR + 9;
constexpr int32_t B_CROSS_DEVICE_LINK = B_FILE_ERROR + 10;
constexpr int32_t B_LINK_LIMIT = B_FILE_ERROR + 11;
constexpr int32_t B_BUSTED_PIPE = B_FILE_ERROR + 12;
// Not interchangeable with B_NOT_SUPPORTED: this is 0x8000600D, that one 0x80000012, so a
// comparison with one misses the other.
constexpr int32_t B_UNSUPPORTED = B_FILE_ERROR + 13;

// strerror itself is the C library's declaration; the platform's definition answers for the
// codes above too (see support/Errors.cpp).
#include <cstring>

namespace velmoor {
// The platform status for an errno value (ENOENT -> B_ENTRY_NOT_FOUND, ...).
VELMOOR_EXPORT int32_t StatusFromErrno(int error);
} // namespace velmoor

#endif // _ERRORS_H
