/*
 * Stores the running programs as small files, each a flattened message named after a signature,
 * through which a launcher and the program it starts tell each other their state. Callers get the
 * folder first, take a FileLock on its lock path, and only then read, write or remove an entry,
 * since those functions take no lock themselves. RegisterThisApp goes through that whole sequence
 * for its own process. The team together with ProcessStartTime tells whether an entry still
 * belongs to a living process.
 */
#include "roster/RosterRegistry.h"

#include <Application.h>
#include <Message.h>
#include <Roster.h>

#include "app/MessagePrivate.h"
#include "app/RuntimeDirectory.h"
#include "roster/RosterPrivate.h"
#include "storage/StoragePrivate.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velmoor {

namespace {

constexpr uint32 kRunningAppCode = 'VRAP';

std::string EntryPath(const std::string& folder, const std::string& signature)
{
    // A signature contains a slash, so it has to be encoded to serve as a single file name.
    return folder + "/" + EncodeFileName(signature);
}

} // namespace

status_t RunningAppsFolder(std::string* folder)
{
    std::string runtime = RuntimeDirectoryPath();
    FileDescriptor directory;
    status_t status = OpenRuntimeDirectory(runtime, &directory);
    if (status != B_OK)
        return status;
    std::string apps = runtime + "/apps";
    // EEXIST counts as success: the folder usually remains from an earlier call, or another
    // process made it first.
    if (mkdir(apps.c_str(), 0700) != 0 && errno != EEXIST)
        return StatusFromErrno(errno);
    *folder = apps;
    return B_OK;
}

std::string RunningAppsLockPath(const std::string& folder)
{
    return folder + "/.lock";
}

bool ReadRunningApp(const std::string& folder, const std::string& signature, RunningApp* app)
{
    std::string content;
    // Each failure from here on reads as "no entry", so a damaged file leads to a fresh start of
    // the program and not to a launch error.
    if (ReadWholeFile(EntryPath(folder, signature), &content, 4096) != B_OK)
        return false;
    BMessage entry;
    if (entry.Unflatten(content.data(), static_cast<ssize_t>(content.size())) != B_OK ||
        entry.what != kRunningAppCode)
        return false;
    // Filled locally, so the caller's app stays untouched when the result is false.
    RunningApp read;
    int64 startTime = 0;
    if (entry.FindInt32("team", &read.team) != B_OK || read.team <= 0 ||
        entry.FindInt64("start", &startTime) != B_OK)
        return false;
    read.startTime = static_cast<uint64>(startTime);
    // A missing messenger is no error; it is the state of a program that has not come up yet.
    read.hasMessenger = entry.FindMessenger("messenger", &read.messenger) == B_OK;
    *app = read;
    return true;
}

status_t WriteRunningApp(const std::string& folder, const std::string& signature,
                         const RunningApp& app)
{
    BMessage entry(kRunningAppCode);
    entry.AddString("signature", signature.c_str());
    entry.AddInt32("team", app.team);
    entry.AddInt64("start", static_cast<int64>(app.startTime));
    if (app.hasMessenger)
        entry.AddMessenger("messenger", app.messenger);
    std::string flat(static_cast<size_t>(entry.FlattenedSize()), '\0');
    status_t status = entry.Flatten(flat.data(), static_cast<ssize_t>(flat.size()));
    if (status != B_OK)
        return status;
    return WriteFileAtomically(EntryPath(folder, signature), flat.data(), flat.size(), 0600);
}

void RemoveRunningApp(const std::string& folder, const std::string& signature)
{
    unlink(EntryPath(folder, signature).c_str());
}

uint64 ProcessStartTime(team_id team)
{
    if (team <= 0)
        return 0;
    std::string stat;
    if (ReadWholeFile("/proc/" + std::to_string(team) + "/stat", &stat, 4096) != B_OK)
        return 0;
    // The command name in parentheses may hold anything; the fields after it are plain.
    size_t close = stat.rfind(')');
    // Skips the parenthesis and the space after it. In "12 (a (b)) S 1 ..." the last parenthesis
    // is found, and the state is S.
    if (close == std::string::npos || close + 2 >= stat.size())
        return 0;
    const char* fields = stat.c_str() + close + 2;
    char state = fields[0];
    // Zombies and dead processes still have a stat file but count as ended.
    if (state == 'Z' || state == 'X')
        return 0;
    // Field 22, the start time, is the 20th after the state.
    const char* cursor = fields;
    // The state is field 3, so stepping over 19 spaces reaches field 22.
    for (int field = 0; field < 19; field++) {
        cursor = strchr(cursor, ' ');
        if (cursor == nullptr)
            return 0;
        cursor++;
    }
    return strtoull(cursor, nullptr, 10);
}

// Replaces the entry the launcher wrote with one that has a messenger, which lets waiting launches
// deliver their messages. Needs be_app to exist, and does nothing for multiple-launch programs or
// those without a signature. Failures are silent: the program runs on unregistered.
void RegisterThisApp()
{
    const OwnResources& own = OwnAppResources();
    if (own.status != B_OK || own.signature.empty() ||
        (own.flags & B_LAUNCH_MASK) == B_MULTIPLE_LAUNCH || be_app == nullptr)
        return;
    std::string folder;
    if (RunningAppsFolder(&folder) != B_OK)
        return;
    // Stays held until the function returns, so it covers the write below.
    FileLock lock(RunningAppsLockPath(folder));
    if (lock.InitCheck() != B_OK)
        return;
    RunningApp app;
    app.team = current_team();
    app.startTime = ProcessStartTime(app.team);
    app.hasMessenger = true;
    app.messenger = be_app_messenger;
    WriteRunningApp(folder, own.signature, app);
}

} // namespace velmoor
