// The running single-launch and exclusive-launch programs, by signature: one small file per
// signature in the runtime directory's "apps" folder (a flattened message: the team, the
// process's start time, and once the program runs its application's messenger). The launcher
// writes the entry of a program it starts, without messenger, so that a launch meanwhile waits
// for that program instead of starting a second; the program completes the entry when its
// loop starts. Entries of processes that have ended are ignored. Every read and write of
// the folder happens under its lock.
#ifndef VELMOOR_ROSTER_ROSTER_REGISTRY_H
#define VELMOOR_ROSTER_ROSTER_REGISTRY_H

#include <Messenger.h>

#include <string>

namespace velmoor {

struct RunningApp
{
    team_id team = -1;
    uint64 startTime = 0; // of the process, in clock ticks after boot; tells reused ids apart
    bool hasMessenger = false;
    BMessenger messenger; // the application, once it runs
};

// The folder (made private to the user when missing).
status_t RunningAppsFolder(std::string* folder);
std::string RunningAppsLockPath(const std::string& folder);

bool ReadRunningApp(const std::string& folder, const std::string& signature, RunningApp* app);
status_t WriteRunningApp(const std::string& folder, const std::string& signature,
                         const RunningApp& app);
void RemoveRunningApp(const std::string& folder, const std::string& signature);

// The start time of a living process; 0 for one that has ended (or is only a zombie).
uint64 ProcessStartTime(team_id team);

// Enters this program when its resources make it single or exclusive launch.
void RegisterThisApp();

} // namespace velmoor

#endif // VELMOOR_ROSTER_ROSTER_REGISTRY_H
