#include <OS.h>

#include <cerrno>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

bigtime_t system_time()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0)
        return B_OK;
    timespec delay{static_cast<time_t>(microseconds / 1000000),
                   static_cast<long>(microseconds % 1000000) * 1000};
    while (nanosleep(&delay, &delay) != 0) {
        if (errno != EINTR)
            return B_ERROR;
    }
    return B_OK;
}

thread_id find_thread(const char* name)
{
    if (name != nullptr)
        return B_NAME_NOT_FOUND;
    return static_cast<thread_id>(syscall(SYS_gettid));
}

team_id current_team()
{
    return static_cast<team_id>(getpid());
}
