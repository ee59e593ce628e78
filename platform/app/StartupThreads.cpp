/*
 * Runs jobs in detached threads, some of which can be created ahead of need. Reserved threads
 * sleep on a shared queue, and StartThread gives them jobs for any processor until each has been
 * promised one. Other jobs get a new thread, which may be steered off the caller's processor at
 * creation and then allowed everywhere again. The queue and its count share one mutex, which is
 * also held across fork.
 */
#include "app/StartupThreads.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace velmoor {

namespace {

// Never destroyed: reserved threads wait on it while the process exits.
struct Reserve
{
    std::mutex mutex;
    std::condition_variable jobAdded;
    std::deque<std::function<void()>> jobs;
    // A job is queued only against this count, so each queued job has a reserved thread to take
    // it.
    int unassigned = 0; // reserved threads no job has been handed to yet
};

Reserve& TheReserve()
{
    static auto* reserve = [] {
        // The fork handlers take the mutex beforehand so that the child cannot inherit it locked
        // by a thread it does not have. The child also drops the queued jobs, which the parent's
        // threads will run.
        auto* made = new Reserve;
        // A child of fork has none of the parent's threads: nothing may wait for them there.
        pthread_atfork([] { TheReserve().mutex.lock(); }, [] { TheReserve().mutex.unlock(); },
                       [] {
                           Reserve& child = TheReserve();
                           child.jobs.clear();
                           child.unassigned = 0;
                           child.mutex.unlock();
                       });
        return made;
    }();
    return *reserve;
}

struct Start
{
    std::function<void()> job;
    cpu_set_t allowed;
    bool restore = false;
};

void* RunStart(void* argument)
{
    // The new thread owns the Start from here and frees it before the job runs, since a job may
    // last long.
    std::unique_ptr<Start> start(static_cast<Start*>(argument));
    if (start->restore)
        sched_setaffinity(0, sizeof(start->allowed), &start->allowed);
    std::function<void()> job = std::move(start->job);
    start.reset();
    job();
    return nullptr;
}

void CreateThread(std::function<void()> job, ThreadPlacement placement)
{
    auto start = std::make_unique<Start>();
    start->job = std::move(job);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        std::thread(std::move(start->job)).detach();
        return;
    }
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int here = sched_getcpu();
    if (placement == ThreadPlacement::kBesideCaller && here >= 0 &&
        sched_getaffinity(0, sizeof(start->allowed), &start->allowed) == 0 &&
        CPU_ISSET(here, &start->allowed) && CPU_COUNT(&start->allowed) > 1) {
        // If the process may use processors 0 to 3 and the caller is on 2, the thread is created
        // for 0, 1 and 3, and RunStart then restores all four. The count above 1 keeps this set
        // from being empty.
        cpu_set_t elsewhere = start->allowed;
        CPU_CLR(here, &elsewhere);
        start->restore =
            pthread_attr_setaffinity_np(&attributes, sizeof(elsewhere), &elsewhere) == 0;
    }
    pthread_t thread;
    Start* handed = start.get();
    int created = pthread_create(&thread, &attributes, RunStart, handed);
    if (created != 0 && start->restore) {
        // Some systems refuse an affinity at creation: started where the system chooses.
        pthread_attr_destroy(&attributes);
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        start->restore = false;
        created = pthread_create(&thread, &attributes, RunStart, handed);
    }
    pthread_attr_destroy(&attributes);
    if (created == 0) {
        // Ownership is given up only after success, so a failed creation still has the job for the
        // next attempt. The thread may have freed the Start by now, so it must not be touched
        // here.
        start.release();
        return;
    }
    // As std::thread does when no thread can be made.
    std::thread(std::move(start->job)).detach();
}

} // namespace

void ReserveStartupThreads(int count)
{
    Reserve& reserve = TheReserve();
    for (int i = 0; i < count; i++) {
        {
            std::lock_guard<std::mutex> lock(reserve.mutex);
            // Counted before the thread exists: a job may be queued at once, and the thread finds
            // it when it first tests the queue.
            reserve.unassigned++;
        }
        // It waits where it was made; the job's wake-up then puts it on an idle processor.
        CreateThread(
            [&reserve] {
                std::function<void()> job;
                {
                    std::unique_lock<std::mutex> lock(reserve.mutex);
                    reserve.jobAdded.wait(lock, [&] { return !reserve.jobs.empty(); });
                    job = std::move(reserve.jobs.front());
                    reserve.jobs.pop_front();
                }
                // Run after the lock is released, so a job may itself call StartThread and other
                // threads can take theirs.
                job();
            },
            ThreadPlacement::kAnyProcessor);
    }
}

void StartThread(std::function<void()> job, ThreadPlacement placement)
{
    Reserve& reserve = TheReserve();
    if (placement == ThreadPlacement::kAnyProcessor) {
        std::lock_guard<std::mutex> lock(reserve.mutex);
        if (reserve.unassigned > 0) {
            // Lowered by the caller, not by the woken thread, so two quick calls cannot count on
            // the same thread. After a reserve of 2, the third such job gets a new thread.
            reserve.unassigned--;
            reserve.jobs.push_back(std::move(job));
            reserve.jobAdded.notify_one();
            return;
        }
    }
    CreateThread(std::move(job), placement);
}

} // namespace velmoor
