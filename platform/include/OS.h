// Time and process identity.
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

// Microseconds since boot, from a monotonic clock.
VELMOOR_EXPORT bigtime_t system_time();
// Sleeps for the given number of microseconds.
VELMOOR_EXPORT status_t snooze(bigtime_t microseconds);
// The id of the calling thread (the kernel's thread id).
VELMOOR_EXPORT thread_id find_thread(const char* name);
// The id of this process.
VELMOOR_EXPORT team_id current_team();

#endif // _OS_H
