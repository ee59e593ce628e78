/*
 * Turns a type or signature into a registered executable, then starts it or passes the message to
 * the copy that already runs. Launch and FindApp resolve their target through the same MIME
 * database lookup, so they agree on the file; Launch then chooses by the launch flags between a
 * plain spawn and the single-launch path. That path shares one entry per signature and a lock file
 * with other processes. The launcher writes an entry without messenger, the started program fills
 * it in, and other launches poll until then.
 */
#include <Roster.h>

#include <Message.h>
#include <MimeType.h>
#include <OS.h>

#include "roster/LaunchHandoff.h"
#include "roster/RosterRegistry.h"
#include "storage/MimeDatabase.h"
#include "storage/StoragePrivate.h"

#include <cerrno>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a launch waits for a single-launch program that another launch has just started
// to come up, before it starts one of its own.
constexpr bigtime_t kStartingProgramWait = 5000000;
constexpr bigtime_t kStartingProgramPoll = 2000;

const BRoster sRoster;

struct AppTarget
{
    std::string signature;
    std::string path;
    uint32 flags = 0;
};

bool IsApplicationSignature(const char* type)
{
    // Compares 12 characters, the length of "application/", ignoring case. The answer only selects
    // which error ResolveApp gives for an unknown target.
    return strncasecmp(type, "application/", 12) == 0;
}

// A signature, or a type through its preferred application, to the registered program.
status_t ResolveApp(const char* target, AppTarget* app)
{
    if (!BMimeType::IsValid(target))
        return B_BAD_VALUE;
    BMessage attributes;
    if (velmoor::MimeDatabase::Read(target, &attributes) != B_OK)
        return IsApplicationSignature(target) ? B_LAUNCH_FAILED_APP_NOT_FOUND : B_UNKNOWN_MIME_TYPE;
    // An entry with a program path is itself a program and is used directly. Otherwise one step is
    // taken: a document type whose preferred application is application/x-foo resolves to the path
    // registered for application/x-foo. A preferred application of that application is not
    // followed.
    if (!attributes.HasData(velmoor::kMimeAppPathField)) {
        const char* preferred = attributes.GetString(velmoor::kMimePreferredAppField);
        if (preferred == nullptr)
            return B_LAUNCH_FAILED_NO_PREFERRED_APP;
        // Copied out first, because attributes is the output of the next Read.
        std::string signature(preferred);
        if (!BMimeType::IsValid(signature.c_str()) ||
            velmoor::MimeDatabase::Read(signature, &attributes) != B_OK ||
            !attributes.HasData(velmoor::kMimeAppPathField))
            return B_LAUNCH_FAILED_APP_NOT_FOUND;
    }
    app->signature = attributes.GetString(velmoor::kMimeTypeField, "");
    app->path = attributes.GetString(velmoor::kMimeAppPathField, "");
    app->flags = static_cast<uint32>(attributes.GetInt32(velmoor::kMimeAppFlagsField, 0));

    // Only the registered file itself, and only when it is a program the user may run.
    if (app->path.empty() || app->path[0] != '/')
        return B_LAUNCH_FAILED_EXECUTABLE;
    struct stat info;
    if (stat(app->path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? B_LAUNCH_FAILED_APP_NOT_FOUND
                                                   : B_LAUNCH_FAILED_EXECUTABLE;
    if (!S_ISREG(info.st_mode) || access(app->path.c_str(), X_OK) != 0)
        return B_LAUNCH_FAILED_EXECUTABLE;
    return B_OK;
}

// A single-launch program runs once: hand the message to the running one, wait for one that
// another launch is starting, or start it and say so in the registry.
status_t LaunchSingle(const AppTarget& app, BMessage* message, team_id* team)
{
    std::string folder;
    if (velmoor::RunningAppsFolder(&folder) != B_OK)
        return velmoor::SpawnProgram(app.path, message, team);
    const std::string lockPath = velmoor::RunningAppsLockPath(folder);
    // Set once, ahead of the loop, so the wait is 5 seconds in total and not per round; at 2 ms a
    // poll that is at most about 2500 looks.
    const bigtime_t deadline = system_time() + kStartingProgramWait;
    for (;;) {
        velmoor::RunningApp running;
        bool deliver = false;
        {
            // Held across the look, the spawn and the write, so two launches cannot both find no
            // entry and both start the program. It is released at the end of the block, before the
            // sleep or the send.
            velmoor::FileLock lock(lockPath);
            if (lock.InitCheck() != B_OK)
                return velmoor::SpawnProgram(app.path, message, team);
            bool known = velmoor::ReadRunningApp(folder, app.signature, &running);
            // The entry counts as starting only while its process lives: an ended process gives
            // start time 0 and a reused id gives another time. Past the deadline this turns false
            // and the branch below starts a new copy.
            bool starting = known && !running.hasMessenger &&
                            velmoor::ProcessStartTime(running.team) == running.startTime &&
                            system_time() < deadline;
            deliver = known && running.hasMessenger && running.messenger.IsValid();
            if (!deliver && !starting) {
                team_id started = -1;
                status_t status = velmoor::SpawnProgram(app.path, message, &started);
                if (status != B_OK)
                    return status;
                velmoor::RunningApp entry;
                // hasMessenger stays false, which is what marks the program as still starting for
                // other launches.
                entry.team = started;
                entry.startTime = velmoor::ProcessStartTime(started);
                velmoor::WriteRunningApp(folder, app.signature, entry);
                if (team != nullptr)
                    *team = started;
                return B_OK;
            }
        }
        if (!deliver) {
            // The lock is free during the sleep, so the starting program can take it to complete
            // its entry.
            snooze(kStartingProgramPoll);
            continue;
        }
        // With no message to hand over, a valid messenger is enough to report the program as
        // running.
        status_t status = message != nullptr ? running.messenger.SendMessage(message) : B_OK;
        if (status == B_OK) {
            if (team != nullptr)
                *team = running.team;
            return B_ALREADY_RUNNING;
        }
        // It ended between the look and the send: forget it, unless it was replaced meanwhile.
        velmoor::FileLock lock(lockPath);
        // Both team and messenger must still match before the entry goes. The loop then looks
        // again and, with no entry left, starts the program.
        velmoor::RunningApp again;
        if (velmoor::ReadRunningApp(folder, app.signature, &again) && again.team == running.team &&
            again.hasMessenger && again.messenger == running.messenger)
            velmoor::RemoveRunningApp(folder, app.signature);
    }
}

} // namespace

const BRoster* be_roster = &sRoster;

BRoster::BRoster() = default;

BRoster::~BRoster() = default;

status_t BRoster::Launch(const char* mimeType, BMessage* initialMessage, team_id* team) const
{
    AppTarget app;
    status_t status = ResolveApp(mimeType, &app);
    if (status != B_OK)
        return status;
    // Any other launch mode, exclusive launch included, goes through the registry. A program
    // without stored flags has 0, which is single launch.
    if ((app.flags & B_LAUNCH_MASK) == B_MULTIPLE_LAUNCH)
        return velmoor::SpawnProgram(app.path, initialMessage, team);
    return LaunchSingle(app, initialMessage, team);
}

status_t BRoster::FindApp(const char* mimeType, entry_ref* app) const
{
    if (app == nullptr)
        return B_BAD_VALUE;
    AppTarget target;
    status_t status = ResolveApp(mimeType, &target);
    if (status != B_OK)
        return status;
    return get_ref_for_path(target.path.c_str(), app);
}
