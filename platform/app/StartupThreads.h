// Threads of a program's start. Two things make a new thread slow to get going there: it waits
// on its creator's processor until the creator blocks or its time slice ends, while other
// processors stay idle; and creating a thread waits while a library is being loaded (the
// loader's lock), which the start does beside its other work. So OpenDisplay reserves the
// threads the start needs before it begins the load, and StartThread hands a job to one of
// them while any is left; the load itself runs in a thread started beside its caller.
//
// Any thread may call these; a job runs to its end in its own thread, which then ends.
#ifndef VELMOOR_APP_STARTUP_THREADS_H
#define VELMOOR_APP_STARTUP_THREADS_H

#include <functional>

namespace velmoor {

enum class ThreadPlacement
{
    kAnyProcessor,
    // Started on another processor than the caller's where the process may use more than
    // one, then free to run anywhere the process may.
    kBesideCaller,
};

// Creates count threads that wait for StartThread's jobs.
void ReserveStartupThreads(int count);

// Runs job in a new detached thread placed as asked; a job for any processor takes a reserved
// thread while one is left.
void StartThread(std::function<void()> job, ThreadPlacement placement);

} // namespace velmoor

#endif // VELMOOR_APP_STARTUP_THREADS_H
