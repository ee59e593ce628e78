/*
 * Supplies the clock, sleeping and the process and thread ids from POSIX and Linux calls. The
 * process id is cached once for all threads, the thread id per thread together with the fork
 * generation it was read in. After a fork the handler stores the child's process id and raises the
 * generation, which makes find_thread ask the system again.
 */
#include <OS.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

bigtime_t system_time()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Microseconds of a monotonic clock, fit for intervals and deadlines but not for dates.
    return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0)
        return B_OK;
    timespec delay{static_cast<time_t>(microseconds / 1000000),
                   static_cast<long>(microseconds % 1000000) * 1000};
    // An interrupted nanosleep writes the time left into delay, so the next round sleeps just the
    // remainder.
    while (nanosleep(&delay, &delay) != 0) {
        if (errno != EINTR)
            return B_ERROR;
    }
    return B_OK;
}

// Both ids are asked for on every lock and every send, and each would be a system call; they
// are kept, and a forked child (whose ids differ) starts afresh.
namespace {

std::atomic<pid_t> sProcessId{0};
std::atomic<uint32_t> sForkGeneration{0};

void ForgetIdsInForkedChild()
{
    sProcessId.store(getpid(), std::memory_order_relaxed);
    sForkGeneration.fetch_add(1, std::memory_order_relaxed);
}

[[maybe_unused]] const int sForkHandler = pthread_atfork(nullptr, nullptr, ForgetIdsInForkedChild);

} // namespace

thread_id find_thread(const char* name)
{
    // Threads can't be looked up by name here; null asks for the calling thread.
    if (name != nullptr)
        return B_NAME_NOT_FOUND;
    thread_local thread_id cached = -1;
    thread_local uint32_t cachedGeneration = 0;
    uint32_t generation = sForkGeneration.load(std::memory_order_relaxed);
    if (cached < 0 || cachedGeneration != generation) {
        cached = static_cast<thread_id>(syscall(SYS_gettid));
        cachedGeneration = generation;
    }
    return cached;
}

team_id current_team()
{
    pid_t id = sProcessId.load(std::memory_order_relaxed);
    // Two threads may both find 0 here, which is harmless because they store the same id.
    if (id == 0) {
        id = getpid();
        sProcessId.store(id, std::memory_order_relaxed);
    }
    return static_cast<team_id>(id);
}
