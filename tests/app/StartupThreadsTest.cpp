#include "app/StartupThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using velmoor::StartThread;
using velmoor::ThreadPlacement;

namespace {

constexpr auto kDeadline = std::chrono::seconds(10);

// Counts finished jobs and lets a test wait for a number of them.
struct Finished
{
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    void Add()
    {
        std::lock_guard<std::mutex> lock(mutex);
        count++;
        changed.notify_all();
    }
    bool WaitFor(int wanted)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kDeadline, [&] { return count >= wanted; });
    }
};

// The calling thread's processors, restored when the test ends.
class KeptAffinity
{
public:
    KeptAffinity() { sched_getaffinity(0, sizeof(fKept), &fKept); }
    ~KeptAffinity() { sched_setaffinity(0, sizeof(fKept), &fKept); }
    const cpu_set_t& Kept() const { return fKept; }

private:
    cpu_set_t fKept;
};

// Whether every thread of this process but the caller waits in a futex (how a reserved thread
// waits for its job), from /proc.
bool AllOtherThreadsWait()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    bool all = true;
    std::string self = std::to_string(gettid());
    while (dirent* entry = readdir(tasks)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name == self)
            continue;
        std::ifstream syscall("/proc/self/task/" + name + "/syscall");
        long number = -1;
        all = all && (syscall >> number) && number == SYS_futex;
    }
    closedir(tasks);
    return all;
}

} // namespace

TEST(StartupThreads, EveryJobRunsWhetherAReservedThreadOrANewOneTakesIt)
{
    velmoor::ReserveStartupThreads(2);
    Finished finished;
    // Two take the reserved threads, the rest get new ones, of both placements.
    for (int i = 0; i < 3; i++)
        StartThread([&] { finished.Add(); }, ThreadPlacement::kAnyProcessor);
    for (int i = 0; i < 2; i++)
        StartThread([&] { finished.Add(); }, ThreadPlacement::kBesideCaller);
    EXPECT_TRUE(finished.WaitFor(5)) << finished.count << " of 5 jobs ran";
}

TEST(StartupThreads, AThreadBesideItsCallerStartsOnAnotherProcessorAndThenMayUseAllOfThem)
{
    KeptAffinity kept;
    cpu_set_t two;
    CPU_ZERO(&two);
    int first = -1, second = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && second < 0; cpu++) {
        if (!CPU_ISSET(cpu, &kept.Kept()))
            continue;
        (first < 0 ? first : second) = cpu;
    }
    if (second < 0)
        GTEST_SKIP() << "the test may use only one processor";
    CPU_SET(first, &two);
    CPU_SET(second, &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);

    int unmoved = 0;
    for (int round = 0; round < 20; round++) {
        std::atomic<int> started{-2};
        cpu_set_t during;
        CPU_ZERO(&during);
        Finished finished;
        int before = sched_getcpu();
        StartThread(
            [&] {
                sched_getaffinity(0, sizeof(during), &during);
                started = sched_getcpu();
                finished.Add();
            },
            ThreadPlacement::kBesideCaller);
        int after = sched_getcpu();
        ASSERT_TRUE(finished.WaitFor(1));
        EXPECT_TRUE(CPU_EQUAL(&during, &two)) << "the job runs with the caller's processors";
        // Where the caller stayed on one processor through the call, the new thread began on
        // the other.
        if (before == after) {
            unmoved++;
            EXPECT_NE(started.load(), before) << "round " << round;
        }
    }
    EXPECT_GT(unmoved, 0) << "the caller moved during every call";
}

TEST(StartupThreads, AChildOfForkRunsItsJobsThoughTheParentsReservedThreadsAreNotThere)
{
    velmoor::ReserveStartupThreads(3);
    // Forked while a new thread is still starting up, the child could find a lock of the C
    // library or a sanitizer held by a thread it does not have: the reserve is forked once
    // it waits.
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!AllOtherThreadsWait() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(AllOtherThreadsWait());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Finished finished;
        StartThread([&] { finished.Add(); }, ThreadPlacement::kAnyProcessor);
        _exit(finished.WaitFor(1) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's job never ran";
    // The parent's reserve is untouched by the child.
    Finished finished;
    for (int i = 0; i < 3; i++)
        StartThread([&] { finished.Add(); }, ThreadPlacement::kAnyProcessor);
    EXPECT_TRUE(finished.WaitFor(3));
}
