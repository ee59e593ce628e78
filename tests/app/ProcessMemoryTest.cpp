#include "app/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kDeep = 256 * 1024;
// Well below the frame that releases, past the pages it keeps for its own calls.
constexpr uintptr_t kMargin = 64 * 1024;

uintptr_t PageSize()
{
    return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
}

// How many pages of [low, high) are resident.
size_t ResidentPages(uintptr_t low, uintptr_t high)
{
    const uintptr_t page = PageSize();
    low = (low + page - 1) & ~(page - 1);
    high &= ~(page - 1);
    if (high <= low)
        return 0;
    std::vector<unsigned char> pages((high - low) / page);
    if (mincore(reinterpret_cast<void*>(low), high - low, pages.data()) != 0)
        return SIZE_MAX;
    size_t resident = 0;
    for (unsigned char flags : pages)
        resident += flags & 1;
    return resident;
}

// Touches kDeep bytes of stack below the caller, as a deep call does, and says where.
[[gnu::noinline]] uintptr_t TouchDeepStack()
{
    auto* area = static_cast<char*>(__builtin_alloca(kDeep));
    memset(area, 0x5a, kDeep);
    asm volatile("" : : "r"(area) : "memory");
    return reinterpret_cast<uintptr_t>(area);
}

struct StackOutcome
{
    size_t residentBefore = 0;
    size_t residentAfter = 0;
    bool framesKept = false;
};

// In the calling thread: a deep call, then the release, then what is left of its pages and
// whether the frames in use kept their contents.
StackOutcome ReleaseAfterDeepCall()
{
    char kept[512];
    for (size_t i = 0; i < sizeof(kept); i++)
        kept[i] = static_cast<char>(i * 7);
    uintptr_t deepest = TouchDeepStack();
    uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    StackOutcome outcome;
    outcome.residentBefore = ResidentPages(deepest, frame - kMargin);
    velmoor::ReleaseUnusedStack();
    outcome.residentAfter = ResidentPages(deepest, frame - kMargin);
    asm volatile("" : : "r"(kept) : "memory");
    outcome.framesKept = true;
    for (size_t i = 0; i < sizeof(kept); i++)
        outcome.framesKept = outcome.framesKept && kept[i] == static_cast<char>(i * 7);
    // The thread grows into the released pages again as before.
    TouchDeepStack();
    return outcome;
}

enum class Where
{
    kCallingThread,
    kThreadOfItsOwn
};

TEST(ProcessMemory, StackPagesBelowTheFramesInUseAreGivenBackAndTheFramesKeepTheirContents)
{
    struct Case
    {
        const char* name;
        Where where;
    };
    const Case cases[] = {
        {"the main thread", Where::kCallingThread},
        {"a thread of its own", Where::kThreadOfItsOwn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StackOutcome outcome;
        if (c.where == Where::kCallingThread)
            outcome = ReleaseAfterDeepCall();
        else
            std::thread([&] { outcome = ReleaseAfterDeepCall(); }).join();
        EXPECT_GT(outcome.residentBefore, (kDeep - kMargin) / PageSize() / 2);
        EXPECT_EQ(outcome.residentAfter, 0u);
        EXPECT_TRUE(outcome.framesKept);
    }
}

} // namespace

// A sanitizer's malloc stands in for the C library's, whose heap it never sets up: trimming
// that heap crashed. Giving back free pages asks only the heap that is in use.
TEST(ProcessMemory, FreeHeapPagesAreGivenBackOnlyByTheCLibrarysOwnHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(velmoor::HeapIsTheCLibrarys());
#else
    EXPECT_TRUE(velmoor::HeapIsTheCLibrarys());
#endif
    std::vector<char*> blocks;
    for (int i = 0; i < 64; i++)
        blocks.push_back(new char[16 * 1024]);
    for (char* block : blocks)
        delete[] block;
    velmoor::ReleaseFreeHeapPages();
    velmoor::ReleaseThreadStartupMemory();
}
