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

class BMessage;

constexpr uint32 B_SINGLE_LAUNCH = 0x0;
constexpr uint32 B_MULTIPLE_LAUNCH = 0x1;
constexpr uint32 B_EXCLUSIVE_LAUNCH = 0x2;
constexpr uint32 B_LAUNCH_MASK = 0x3;
constexpr uint32 B_BACKGROUND_APP = 0x4;

struct VELMOOR_EXPORT app_info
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

// be_roster is the one roster of the process; its calls may be made from any thread.
class VELMOOR_EXPORT BRoster
{
public:
    BRoster();
    ~BRoster();

    // Starts the program for a signature, or for a MIME type its preferred application, from
    // the executable the MIME database registered for it (create_app_meta_mime), directly and
    // without waiting for it to be ready. The message (copied; may be null) is handed over as
    // the launch message, which the program's BApplication handles before ReadyToRun. A
    // single-launch or exclusive-launch program that runs already is sent the message instead:
    // that gives B_ALREADY_RUNNING and its team. Nothing is started on failure:
    //   B_BAD_VALUE                       not a MIME type
    //   B_UNKNOWN_MIME_TYPE               a type that is not installed
    //   B_LAUNCH_FAILED_NO_PREFERRED_APP  a type without a preferred application
    //   B_LAUNCH_FAILED_APP_NOT_FOUND     no program registered, or its file is gone
    //   B_LAUNCH_FAILED_EXECUTABLE        the file is there but cannot be run
    status_t Launch(const char* mimeType, BMessage* initialMessage = nullptr,
                    team_id* team = nullptr) const;

    // The executable that Launch would start, with the same errors.
    status_t FindApp(const char* mimeType, entry_ref* app) const;
};

extern VELMOOR_EXPORT const BRoster* be_roster;

#endif // _ROSTER_H
