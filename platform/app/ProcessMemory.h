// What a process of the platform keeps resident once it has started. The allocator is set up
// when the library loads, before any thread of the platform allocates; start-up's leftovers
// (stack pages its deepest calls touched, free pages inside the heap) are given back as the
// first window shows its first picture and again once each window has finished starting.
#ifndef VELMOOR_APP_PROCESS_MEMORY_H
#define VELMOOR_APP_PROCESS_MEMORY_H

#include <SupportDefs.h>

namespace velmoor {

// Handled by the application's looper: give back its thread's unused stack and the heap's
// free pages.
constexpr uint32 kMsgReleaseStartupMemory = '_RSM';

// Called in the thread of a window once its first picture is shown; only the first call in a
// process does anything. Gives back this thread's unused stack pages and asks the application
// thread to do the same for its own.
void ReleaseStartupMemory();

// Gives back the calling thread's unused stack pages and the heap's free pages: in a window's
// thread once its start is over (its first pictures drawn, its icon set), and in the
// application's thread for kMsgReleaseStartupMemory.
void ReleaseThreadStartupMemory();

// The calling thread's stack pages below the frames now in use, given back to the system; they
// read as zero if the thread grows into them again.
void ReleaseUnusedStack();

// Whether malloc is the C library's own, whose free pages malloc_trim can give back.
bool HeapIsTheCLibrarys();

// The heap's free pages given back, where the heap is the C library's (else nothing).
void ReleaseFreeHeapPages();

} // namespace velmoor

#endif // VELMOOR_APP_PROCESS_MEMORY_H
