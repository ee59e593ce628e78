/*
 * Starts copies of small test programs through be_roster and compares what they received with what
 * was sent. SetUp registers the programs, since launching finds them by signature or type. Each
 * started program appends flattened messages to a file named after its process id, which
 * WaitForEvents polls; a launch message is expected there before the ready event. Launch()
 * remembers the processes it is told of, and TearDown adds those that left a report and kills them
 * all. Comparing the child processes before and after a call shows whether anything new was
 * started.
 */
#include <DataIO.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <MimeType.h>
#include <Roster.h>

#include "app/MessagePrivate.h"
#include "app/Transport.h"

#include "SharedRuntime.h"
#include "TestApp.h"
#include "TestEnvironment.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace velmoor::test;

namespace {

// The initializer runs before main, so the environment is registered before any test starts.
// Google Test owns the object, and the variable exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const sSharedRuntime =
    ::testing::AddGlobalTestEnvironment(new velmoor::test::SharedRuntime);

// The roster is expected to answer with resolved paths, and /proc gives them too, so the tests
// resolve theirs before comparing. An empty string means the path does not exist.
std::string Resolved(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

// Lists the direct children of this process, including those that have ended but are not yet
// reaped, so a start that failed and left a dead child behind shows up too.
std::set<pid_t> ChildProcesses()
{
    std::set<pid_t> children;
    DIR* proc = opendir("/proc");
    while (proc != nullptr) {
        struct dirent* entry = readdir(proc);
        if (entry == nullptr)
            break;
        // Names in /proc that are not numbers give 0 and are skipped.
        pid_t pid = atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::string stat = ReadFile("/proc/" + std::string(entry->d_name) + "/stat");
        // The program's name stands in parentheses and may itself hold spaces or parentheses, so
        // the last one is looked for. In "42 (a b) S 17 1", the parent's id starts four characters
        // after it, past a space, the state letter and another space.
        size_t close = stat.rfind(')');
        if (close != std::string::npos && atoi(stat.c_str() + close + 4) == getpid())
            children.insert(pid);
    }
    if (proc != nullptr)
        closedir(proc);
    return children;
}

// Signal 0 only asks whether the process exists. A child that has ended still exists until it is
// reaped, so waiting for this also waits for the reaping.
bool IsGone(pid_t pid)
{
    return kill(pid, 0) != 0;
}

// The launch message of a picker client, with a field of every kind it uses.
BMessage ClientMessage(BLooper* client, int32 serial)
{
    BMessage message('init');
    message.AddString("be:targetName", "Triangle");
    message.AddPoint("be:invokePoint", BPoint(312.5f, 48.0f));
    rgb_color color = {18, 52, 86, 255};
    message.AddData("be:value", B_RGB_COLOR_TYPE, &color, sizeof(color));
    message.AddInt64("when", 123456789012345LL);
    message.AddInt32("be:requestedValues", static_cast<int32>(B_RGB_COLOR_TYPE));
    message.AddMessenger("be:clientAddress", BMessenger(client));
    // The serial tells apart messages that are otherwise built alike.
    message.AddInt32("serial", serial);
    message.AddBool("flag", true);
    // Two items under one name, so that a handover keeping only the first item of a field would be
    // noticed.
    message.AddString("names", "one");
    message.AddString("names", "two");
    velmoor::MessageAccess::MarkDropped(message, BPoint(3, 4), BPoint(1, 2));
    return message;
}

// Two messages are compared through their flattened bytes, which covers the order of the fields as
// well as their values.
std::string Flat(const BMessage& message)
{
    std::string flat(static_cast<size_t>(message.FlattenedSize()), '\0');
    message.Flatten(flat.data(), static_cast<ssize_t>(flat.size()));
    return flat;
}

class RosterTest : public ::testing::Test
{
protected:
    RosterTest() : fEnv(TestEnvironment::Runtime::kKeep) {}

    void SetUp() override
    {
        fReports = fEnv.Root() + "/reports";
        ASSERT_EQ(mkdir(fReports.c_str(), 0700), 0);
        // The started programs find the report folder through this variable, so it must be set
        // before anything is launched.
        fEnv.Set(kReportDirVariable, fReports.c_str());
        fFolder = fEnv.Root() + "/add-ons/Color Pickers";
        ASSERT_TRUE(CopyFile(TEST_MULTI_PATH, fFolder + "/TestMulti"));
        ASSERT_TRUE(CopyFile(TEST_SINGLE_PATH, fFolder + "/TestSingle"));
        ASSERT_TRUE(CopyFile(TEST_SUPER_PATH, fFolder + "/TestSuper"));
        // Every launch below depends on this registration. It runs with force, so the entries are
        // written whatever the database held.
        ASSERT_EQ(create_app_meta_mime(fFolder.c_str(), 1, 1, 1), B_OK);
        fClient = new RecordingLooper("client");
        fClient->Run();
    }

    void TearDown() override
    {
        // Every program a test started, whether it reported or not.
        std::set<pid_t> started = fStarted;
        if (DIR* reports = opendir(fReports.c_str())) {
            while (struct dirent* entry = readdir(reports)) {
                // Report files are named after process ids; "." and ".." give 0 and are skipped.
                if (atoi(entry->d_name) > 0)
                    started.insert(atoi(entry->d_name));
            }
            closedir(reports);
        }
        // All are killed before any is waited for, so that they end side by side and the waits do
        // not add up.
        for (pid_t pid : started)
            kill(pid, SIGKILL);
        for (pid_t pid : started)
            EXPECT_TRUE(WaitFor([&] { return IsGone(pid); })) << pid;
        // Quit() needs the lock and deletes the looper.
        if (fClient->Lock())
            fClient->Quit();
    }

    // Passes everything on unchanged and notes the process for TearDown. When a launch fails and
    // leaves the caller's negative id in place, nothing is noted. The set has no lock, so this
    // must not be called from several threads.
    status_t Launch(const char* target, BMessage* message, team_id* team)
    {
        status_t status = be_roster->Launch(target, message, team);
        if (team != nullptr && *team > 0)
            fStarted.insert(*team);
        return status;
    }

    // What a test program reported so far.
    std::vector<BMessage> Events(pid_t pid)
    {
        // The file is one flattened message after another and may be read while the program is
        // still writing. A half-written last message fails to unflatten and ends the loop; the
        // next call reads the file again from its start.
        std::string content = ReadFile(fReports + "/" + std::to_string(pid));
        BMemoryIO stream(content.data(), content.size());
        std::vector<BMessage> events;
        BMessage event;
        while (static_cast<size_t>(stream.Position()) < content.size() &&
               event.Unflatten(&stream) == B_OK)
            events.push_back(event);
        return events;
    }

    // Returns whatever is there when the wait runs out, which may be fewer events than asked for,
    // so the tests check the size before they index the result.
    std::vector<BMessage> WaitForEvents(pid_t pid, size_t count)
    {
        std::vector<BMessage> events;
        WaitFor([&] { return (events = Events(pid)).size() >= count; }, 10000000);
        return events;
    }

    TestEnvironment fEnv;
    std::string fReports;
    std::string fFolder;
    RecordingLooper* fClient = nullptr;
    std::set<pid_t> fStarted;
};

// A failed assertion leaves only this function, and the calling test goes on to its next check.
void ExpectLaunchMessage(const BMessage& event, const BMessage& sent)
{
    ASSERT_EQ(event.what, kEventMessage);
    BMessage received;
    ASSERT_EQ(event.FindMessage("message", &received), B_OK);
    // Every field, in order, with every item, and the drop mark: byte for byte.
    EXPECT_EQ(Flat(received), Flat(sent));
    EXPECT_TRUE(received.WasDropped());
}

} // namespace

TEST_F(RosterTest, LaunchesATypeThroughItsPreferredApplication)
{
    // The type has no program of its own; what it launches is the application set as preferred
    // here.
    ASSERT_EQ(BMimeType(kPickerType).SetPreferredApp(kMultiSignature), B_OK);
    BMessage message = ClientMessage(fClient, 1);
    team_id team = -1;
    ASSERT_EQ(Launch(kPickerType, &message, &team), B_OK);
    ASSERT_GT(team, 0);

    std::vector<BMessage> events = WaitForEvents(team, 2);
    ASSERT_GE(events.size(), 2u);
    // The launch message first, then ReadyToRun.
    ExpectLaunchMessage(events[0], message);
    ASSERT_EQ(events[1].what, kEventReady);
    EXPECT_STREQ(events[1].GetString("signature"), kMultiSignature);
    EXPECT_EQ(events[1].GetInt32("flags", -1), 0x5);
    EXPECT_EQ(events[1].GetString("path", ""), Resolved(fFolder + "/TestMulti"));
    // Neither the variable nor the descriptor of the handover outlived it.
    EXPECT_FALSE(events[1].GetBool("launch_env", true));
    EXPECT_FALSE(events[1].GetBool("launch_fd", true));

    // The program that runs is the registered file.
    char exe[PATH_MAX] = {};
    // readlink does not end its result with a zero. The array starts out zeroed and its last byte
    // is held back, so the path is always terminated.
    ASSERT_GT(readlink(("/proc/" + std::to_string(team) + "/exe").c_str(), exe, sizeof(exe) - 1),
              0);
    EXPECT_EQ(std::string(exe), Resolved(fFolder + "/TestMulti"));

    // Choosing another picker changes what the type launches.
    ASSERT_EQ(BMimeType(kPickerType).SetPreferredApp(kSuperSignature), B_OK);
    team_id other = -1;
    ASSERT_EQ(Launch(kPickerType, &message, &other), B_OK);
    events = WaitForEvents(other, 2);
    ASSERT_GE(events.size(), 2u);
    EXPECT_STREQ(events[1].GetString("signature"), kSuperSignature);
}

TEST_F(RosterTest, LaunchesBySignatureWithOrWithoutAMessage)
{
    BMessage message = ClientMessage(fClient, 2);
    team_id team = -1;
    // The signature is written in another case than the registered one and must still be found.
    ASSERT_EQ(Launch("Application/X-Vnd.Velmoor-TestSuper", &message, &team), B_OK);
    std::vector<BMessage> events = WaitForEvents(team, 2);
    ASSERT_GE(events.size(), 2u);
    ExpectLaunchMessage(events[0], message);
    EXPECT_EQ(events[1].what, kEventReady);

    team_id bare = -1;
    // Without a message the program reports only that it is ready, so the ready event is the first
    // one and not the second.
    ASSERT_EQ(Launch(kMultiSignature, nullptr, &bare), B_OK);
    events = WaitForEvents(bare, 1);
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0].what, kEventReady);
    EXPECT_FALSE(events[0].GetBool("launch_env", true));
}

TEST_F(RosterTest, MultipleLaunchStartsANewProcessEachTime)
{
    BMessage first = ClientMessage(fClient, 1);
    BMessage second = ClientMessage(fClient, 2);
    team_id one = -1, two = -1;
    ASSERT_EQ(Launch(kMultiSignature, &first, &one), B_OK);
    ASSERT_EQ(Launch(kMultiSignature, &second, &two), B_OK);
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    EXPECT_NE(one, two);
    std::vector<BMessage> oneEvents = WaitForEvents(one, 2);
    std::vector<BMessage> twoEvents = WaitForEvents(two, 2);
    ASSERT_GE(oneEvents.size(), 2u);
    ASSERT_GE(twoEvents.size(), 2u);
    ExpectLaunchMessage(oneEvents[0], first);
    ExpectLaunchMessage(twoEvents[0], second);
    // The second launch must leave the first process running rather than take its place.
    EXPECT_FALSE(IsGone(one));
    EXPECT_FALSE(IsGone(two));
}

TEST_F(RosterTest, SingleLaunchHandsTheMessageToTheRunningProgram)
{
    BMessage first = ClientMessage(fClient, 1);
    team_id team = -1;
    ASSERT_EQ(Launch(kSingleSignature, &first, &team), B_OK);
    std::vector<BMessage> events = WaitForEvents(team, 2);
    ASSERT_GE(events.size(), 2u);
    ExpectLaunchMessage(events[0], first);
    EXPECT_EQ(events[1].GetInt32("flags", -1), 0x0);

    // Taken while the program is running, so the running program itself is in this set.
    std::set<pid_t> before = ChildProcesses();
    BMessage second = ClientMessage(fClient, 2);
    team_id again = -1;
    // B_ALREADY_RUNNING is not a failure here: the message is still delivered and the team is
    // filled in with the running process. The message turns up as the third event, after the first
    // message and the ready event.
    EXPECT_EQ(Launch(kSingleSignature, &second, &again), B_ALREADY_RUNNING);
    EXPECT_EQ(again, team);
    events = WaitForEvents(team, 3);
    ASSERT_GE(events.size(), 3u);
    ExpectLaunchMessage(events[2], second);
    std::set<pid_t> after = ChildProcesses();
    // The later children must all have been there before. Equality would be too strict, since an
    // earlier child may have ended in the meantime.
    EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));

    // Once it has ended, the next launch starts it again.
    ASSERT_EQ(kill(team, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return IsGone(team); }));
    team_id third = -1;
    ASSERT_EQ(Launch(kSingleSignature, &first, &third), B_OK);
    EXPECT_NE(third, team);
    EXPECT_GE(WaitForEvents(third, 2).size(), 2u);
}

// Launches that meet while the program is still starting wait for it instead of starting
// another.
TEST_F(RosterTest, SimultaneousLaunchesOfASingleLaunchProgramStartItOnce)
{
    constexpr int kLaunchers = 4;
    std::vector<std::thread> launchers;
    // Sized in advance, so each thread writes only its own element and needs no lock. The messages
    // too are all built before the first thread starts.
    std::vector<status_t> statuses(kLaunchers, B_ERROR);
    std::vector<team_id> teams(kLaunchers, -1);
    std::vector<BMessage> messages;
    for (int i = 0; i < kLaunchers; i++)
        messages.push_back(ClientMessage(fClient, i));
    for (int i = 0; i < kLaunchers; i++) {
        // Goes to the roster directly, because the fixture's Launch() changes a set without a
        // lock. The index is captured by value, since the loop variable moves on while the threads
        // run.
        launchers.emplace_back(
            [&, i] { statuses[i] = be_roster->Launch(kSingleSignature, &messages[i], &teams[i]); });
    }
    for (std::thread& launcher : launchers)
        launcher.join();
    // Noted before the checks below, so that TearDown knows the processes even when a check ends
    // the test early.
    for (team_id team : teams) {
        if (team > 0)
            fStarted.insert(team);
    }
    // One launcher starts the program and the other three are told that it is already running. All
    // four must get the same team, so the set of teams has a single member.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), B_OK), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), B_ALREADY_RUNNING), kLaunchers - 1);
    ASSERT_EQ(std::set<team_id>(teams.begin(), teams.end()).size(), 1u);

    // One message from each of the four launchers and one ready event make five.
    std::vector<BMessage> events = WaitForEvents(teams[0], kLaunchers + 1);
    ASSERT_EQ(events.size(), static_cast<size_t>(kLaunchers + 1));
    // The launchers may be served in any order, so the serials are compared as a set. The expected
    // numbers have to follow kLaunchers.
    std::set<int32> serials;
    for (const BMessage& event : events) {
        BMessage received;
        if (event.what == kEventMessage && event.FindMessage("message", &received) == B_OK)
            serials.insert(received.GetInt32("serial", -1));
    }
    EXPECT_EQ(serials, (std::set<int32>{0, 1, 2, 3}));
}

TEST_F(RosterTest, FailuresReturnAnErrorAndStartNothing)
{
    ASSERT_EQ(BMimeType("text/x-vnd.Velmoor-Lonely").Install(), B_OK);
    // This type does name a preferred application, but one that was never registered, unlike the
    // type above, which names none.
    ASSERT_EQ(BMimeType("text/x-vnd.Velmoor-Orphan").SetPreferredApp("application/x-vnd.Nobody"),
              B_OK);
    // The file must exist while it is registered, so the cases below spoil it only afterwards or
    // register something that is already unfit.
    auto registerAt = [&](const char* signature, const std::string& path) {
        entry_ref ref;
        ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
        ASSERT_EQ(BMimeType(signature).SetAppHint(&ref), B_OK);
    };
    std::string deleted = fEnv.Root() + "/gone/Deleted";
    ASSERT_TRUE(CopyFile(TEST_MULTI_PATH, deleted));
    registerAt("application/x-vnd.Velmoor-Deleted", deleted);
    ASSERT_EQ(unlink(deleted.c_str()), 0);
    std::string notRunnable = fEnv.Root() + "/NotRunnable";
    ASSERT_TRUE(CopyFile(TEST_MULTI_PATH, notRunnable));
    ASSERT_EQ(chmod(notRunnable.c_str(), 0644), 0);
    registerAt("application/x-vnd.Velmoor-NotRunnable", notRunnable);
    std::string garbage = fEnv.Root() + "/Garbage";
    // The file may be executed, but its bytes are neither a binary nor a script. That comes out
    // only when the system tries to start it.
    ASSERT_TRUE(WriteFile(garbage, std::string(4096, 'g')));
    ASSERT_EQ(chmod(garbage.c_str(), 0755), 0);
    registerAt("application/x-vnd.Velmoor-Garbage", garbage);
    // A folder can carry execute permission as well, so that permission alone must not make it
    // count as a program.
    registerAt("application/x-vnd.Velmoor-Folder", fFolder);
    ASSERT_EQ(BMimeType("text/x-vnd.Velmoor-ToGarbage")
                  .SetPreferredApp("application/x-vnd.Velmoor-Garbage"),
              B_OK);

    struct Case
    {
        const char* name;
        const char* target;
        status_t launch;
        status_t find; // what FindApp answers
    } cases[] = {
        {"type without preferred application", "text/x-vnd.Velmoor-Lonely",
         B_LAUNCH_FAILED_NO_PREFERRED_APP, B_LAUNCH_FAILED_NO_PREFERRED_APP},
        {"type not installed", "text/x-vnd.Velmoor-Unknown", B_UNKNOWN_MIME_TYPE,
         B_UNKNOWN_MIME_TYPE},
        {"signature of no program", "application/x-vnd.Velmoor-Nobody",
         B_LAUNCH_FAILED_APP_NOT_FOUND, B_LAUNCH_FAILED_APP_NOT_FOUND},
        {"preferred application of no program", "text/x-vnd.Velmoor-Orphan",
         B_LAUNCH_FAILED_APP_NOT_FOUND, B_LAUNCH_FAILED_APP_NOT_FOUND},
        {"registered program deleted", "application/x-vnd.Velmoor-Deleted",
         B_LAUNCH_FAILED_APP_NOT_FOUND, B_LAUNCH_FAILED_APP_NOT_FOUND},
        {"registered program not executable", "application/x-vnd.Velmoor-NotRunnable",
         B_LAUNCH_FAILED_EXECUTABLE, B_LAUNCH_FAILED_EXECUTABLE},
        {"registered file no program", "application/x-vnd.Velmoor-Garbage",
         B_LAUNCH_FAILED_EXECUTABLE, B_OK},
        {"preferred application no program", "text/x-vnd.Velmoor-ToGarbage",
         B_LAUNCH_FAILED_EXECUTABLE, B_OK},
        {"registered path a folder", "application/x-vnd.Velmoor-Folder", B_LAUNCH_FAILED_EXECUTABLE,
         B_LAUNCH_FAILED_EXECUTABLE},
        {"not a MIME type", "no type at all", B_BAD_VALUE, B_BAD_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<pid_t> before = ChildProcesses();
        BMessage message = ClientMessage(fClient, 0);
        // A value that no launch gives, to show that a failed launch leaves the caller's variable
        // untouched.
        team_id team = -77;
        EXPECT_EQ(Launch(c.target, &message, &team), c.launch);
        EXPECT_EQ(team, -77);
        std::set<pid_t> after = ChildProcesses();
        // A dead child that was not reaped would show up here as well, so a failed start must
        // clean up after itself.
        EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
        entry_ref ref;
        EXPECT_EQ(be_roster->FindApp(c.target, &ref), c.find);
    }
    // Nothing reported from a failed launch.
    DIR* reports = opendir(fReports.c_str());
    ASSERT_NE(reports, nullptr);
    int files = 0;
    // Skips "." and ".."; a test program that had started would have left a file here.
    while (struct dirent* entry = readdir(reports))
        files += entry->d_name[0] != '.';
    closedir(reports);
    EXPECT_EQ(files, 0);
}

TEST_F(RosterTest, FindsTheProgramOfASignatureOrAType)
{
    ASSERT_EQ(BMimeType(kPickerType).SetPreferredApp(kSingleSignature), B_OK);
    entry_ref ref;
    ASSERT_EQ(be_roster->FindApp(kMultiSignature, &ref), B_OK);
    EXPECT_STREQ(ref.path(), Resolved(fFolder + "/TestMulti").c_str());
    EXPECT_STREQ(ref.name, "TestMulti");
    // The type is given in capitals and still leads to its preferred application.
    ASSERT_EQ(be_roster->FindApp("APPLICATION/X-VND.VELMOOR-TESTPICKER", &ref), B_OK);
    EXPECT_STREQ(ref.name, "TestSingle");
    EXPECT_EQ(be_roster->FindApp(kMultiSignature, nullptr), B_BAD_VALUE);
}

// A program started from a shell may inherit any descriptor and, by mistake, the variable: it
// must take neither for a launch message.
TEST_F(RosterTest, AStrayDescriptorIsNotTakenForALaunchMessage)
{
    // A complete, well-formed message, so it cannot be passed over merely because it does not
    // unflatten.
    BMessage stray('evil');
    stray.AddString("from", "nowhere");
    std::string path = fEnv.Root() + "/stray";
    ASSERT_TRUE(WriteFile(path, Flat(stray)));
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat info;
    ASSERT_EQ(fstat(fd, &info), 0);

    // The first value names descriptor 5 with the very inode of the file open there, so even a
    // full match must not be enough. The others have a wrong inode, no inode, no numbers, or the
    // number of standard error.
    std::vector<std::string> values = {"5:" + std::to_string(info.st_ino), "5:1", "5", "x:y",
                                       "2:" + std::to_string(info.st_ino)};
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // The current environment is passed on, because the program needs the report folder's
        // variable. All strings are in place before their addresses are taken below, since a
        // growing vector would move them.
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; variable++)
            variables.push_back(*variable);
        variables.push_back("VELMOOR_LAUNCH=" + value);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Puts the open file at descriptor 5 in the child, the number that most of the values
        // name.
        posix_spawn_file_actions_adddup2(&actions, fd, 5);
        std::string program = fFolder + "/TestMulti";
        char* argv[] = {program.data(), nullptr};
        pid_t child = -1;
        // Started without the roster, so that the variable and the descriptor are the test's own.
        ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        fStarted.insert(child);

        std::vector<BMessage> events = WaitForEvents(child, 1);
        ASSERT_GE(events.size(), 1u);
        // A launch message would have been reported ahead of the ready event, so ready coming
        // first shows that none was taken.
        EXPECT_EQ(events[0].what, kEventReady);
        EXPECT_FALSE(events[0].GetBool("launch_env", true));
        kill(child, SIGKILL);
        int status;
        // The test started this child itself, so it reaps it itself; until then IsGone() would
        // still find it in TearDown.
        waitpid(child, &status, 0);
    }
    close(fd);
}
