// Fixed-size integers, status and time types, and the four-character codes of the platform.
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// What the library offers programs: its classes and functions declared here are exported, and
// everything else inside it stays private to it, so that the dynamic loader binds only these.
#define VELMOOR_EXPORT __attribute__((visibility("default")))

// A four-character code as 'ABCD' gives it (the first character in the highest byte), made from
// a string: compilers warn of multi-character constants by default, in a user's build too.
constexpr uint32_t B_FOUR_CHAR_CODE(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

#include <Errors.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t; // microseconds
typedef uint32 type_code;
typedef uint32 perform_code;
typedef int32 team_id; // a process id
typedef int32 thread_id;
typedef int32 port_id;

constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

#endif // _SUPPORT_DEFS_H
