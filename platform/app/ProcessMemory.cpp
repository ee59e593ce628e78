#include "app/ProcessMemory.h"

#include "app/ApplicationWindows.h"

#include <atomic>
#include <cstdint>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace velmoor {

namespace {

// The page just below this frame stays: the calls that release run there, a few hundred bytes.
constexpr uintptr_t kKeptBelowFrame = 4096;

// One heap for every thread. The platform's threads (each window's, the display's, the
// transport's) would otherwise each take an arena of their own, and the pages each touched,
// and the free room each keeps, would stay apart; a thread's small blocks still come from its
// own cache without the heap's lock.
[[gnu::constructor]] void SetUpAllocator()
{
    mallopt(M_ARENA_MAX, 1);
}

std::atomic<bool> sStartupReleased{false};

} // namespace

void ReleaseUnusedStack()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* base = nullptr;
    size_t size = 0;
    int got = pthread_attr_getstack(&attributes, &base, &size);
    pthread_attr_destroy(&attributes);
    if (got != 0 || base == nullptr)
        return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    uintptr_t low = (reinterpret_cast<uintptr_t>(base) + page - 1) & ~(page - 1);
    if (frame < low + kKeptBelowFrame)
        return;
    uintptr_t high = (frame - kKeptBelowFrame) & ~(page - 1);
    // The main thread's stack is reported down to its limit, below the pages mapped so far:
    // the advice still reaches every mapped page in the range (the call then says ENOMEM).
    if (high > low)
        madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
}

void ReleaseStartupMemory()
{
    if (sStartupReleased.exchange(true))
        return;
    ReleaseUnusedStack();
    CurrentApplicationMessenger().SendMessage(kMsgReleaseStartupMemory);
}

bool HeapIsTheCLibrarys()
{
    static const bool own = [] {
        void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (libc == nullptr)
            return false;
        bool same = dlsym(libc, "malloc") == dlsym(RTLD_DEFAULT, "malloc");
        dlclose(libc);
        return same;
    }();
    return own;
}

void ReleaseFreeHeapPages()
{
    // malloc_trim walks the C library's own heap, which an allocator standing in for malloc (a
    // sanitizer's, a preloaded one) may never have set up: trimming it then reads null arenas.
    if (HeapIsTheCLibrarys())
        malloc_trim(0);
}

void ReleaseThreadStartupMemory()
{
    ReleaseUnusedStack();
    ReleaseFreeHeapPages();
}

} // namespace velmoor
