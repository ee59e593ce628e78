// The roster: what is known about running programs, and how programs are started.
//
// Application flags (the 'APPF' resource of a program) say how the roster starts it: a
// single-launch or exclusive-launch program runs at most once, and a launch while it runs
// hands the message to the running process; a multiple-launch program gets a new process
// at every launch. A background program has no entry in the desktop's list of programs.
#ifndef _ROSTER_H
#define _ROSTER_H

#include <Entry.h>
#include <StorageDefs.h>

constexpr uint32 B_SINGLE_LAUNCH = 0x0;
constexpr uint32 B_MULTIPLE_LAUNCH = 0x1;
constexpr uint32 B_EXCLUSIVE_LAUNCH = 0x2;
constexpr uint32 B_LAUNCH_MASK = 0x3;
constexpr uint32 B_BACKGROUND_APP = 0x4;

struct app_info
{
    app_info();
    ~app_info();

    thread_id thread; // the application's main thread
    team_id team;     // its process
    port_id port;     // -1: processes are reached through messengers
    uint32 flags;     // application flags, B_SINGLE_LAUNCH ... B_BACKGROUND_APP
    entry_ref ref;    // the program's executable
    char signature[B_MIME_TYPE_LENGTH];
};

#endif // _ROSTER_H
