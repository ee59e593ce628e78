/*
 * Tests how the directory where programs find each other is chosen and opened, and what a program
 * prints when that directory is refused. The fixture gives each test a fresh temporary base and
 * restores XDG_RUNTIME_DIR afterwards. One test opens directories prepared with exact modes and
 * owners, one changes the variable in this process, and the last passes it to a spawned transport
 * peer and compares its stderr word for word. Cases that need a directory owned by another user
 * run only as root.
 */
#include "app/RuntimeDirectory.h"
#include "TestSupport.h"
#include "TransportPeer.h"
#include "app/FileDescriptor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

class RuntimeDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/velmoor-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fBase = pattern;
        if (const char* runtime = getenv("XDG_RUNTIME_DIR"))
            fSavedRuntime = runtime;
    }

    void TearDown() override
    {
        std::filesystem::remove_all(fBase);
        if (fSavedRuntime)
            setenv("XDG_RUNTIME_DIR", fSavedRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    std::string fBase;
    // Empty when the variable was unset, which differs from set to an empty string; TearDown
    // unsets it or sets it accordingly.
    std::optional<std::string> fSavedRuntime;
};

// Passing another owner needs root. A failed ASSERT here returns only from this helper, so the
// calling test goes on.
void MakeDirectory(const std::string& path, mode_t mode, uid_t owner = geteuid())
{
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    // mkdir's mode is cut by the umask: with 022, 0777 would become 0755. chmod sets the exact
    // bits.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    if (owner != geteuid()) {
        ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
    }
}

} // namespace

TEST_F(RuntimeDirectoryTest, OnlyTheUsersOwnPrivateDirectoryIsUsed)
{
    const bool root = geteuid() == 0;
    struct Case
    {
        const char* what;
        void (*prepare)(const std::string& path);
        bool usable;
        bool needsRoot;
    } cases[] = {
        {"missing: created", [](const std::string&) {}, true, false},
        {"own, 0700", [](const std::string& path) { MakeDirectory(path, 0700); }, true, false},
        {"group may enter", [](const std::string& path) { MakeDirectory(path, 0710); }, false,
         false},
        {"anyone may write", [](const std::string& path) { MakeDirectory(path, 0777); }, false,
         false},
        {"a symlink to a private directory",
         [](const std::string& path) {
             // The target alone would qualify by mode and owner, so the refusal must come from the
             // link.
             MakeDirectory(path + "-real", 0700);
             ASSERT_EQ(symlink((path + "-real").c_str(), path.c_str()), 0);
         },
         false, false},
        {"a plain file",
         [](const std::string& path) {
             velmoor::FileDescriptor file(creat(path.c_str(), 0600));
             ASSERT_TRUE(file.IsValid());
         },
         false, false},
        {"another user's, 0700", [](const std::string& path) { MakeDirectory(path, 0700, 65534); },
         false, true},
    };
    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.needsRoot && !root)
            continue;
        // Each case that runs gets an unused name, case0, case1 and so on, which is what makes the
        // "missing" case missing.
        std::string path = fBase + "/case" + std::to_string(index++);
        test.prepare(path);
        velmoor::FileDescriptor directory;
        status_t status = velmoor::OpenRuntimeDirectory(path, &directory);
        if (!test.usable) {
            EXPECT_NE(status, B_OK);
            // A refused open must also leave the caller without a descriptor.
            EXPECT_FALSE(directory.IsValid());
            continue;
        }
        ASSERT_EQ(status, B_OK);
        struct stat info;
        ASSERT_EQ(fstat(directory.Get(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask removes the file type bits: 040700 becomes 0700. For the missing case this
        // checks the mode the directory was created with.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, geteuid());
    }
    // Only the last path component may be created; a missing parent is an error.
    velmoor::FileDescriptor directory;
    EXPECT_NE(velmoor::OpenRuntimeDirectory(fBase + "/no/such/parent", &directory), B_OK);
}

TEST_F(RuntimeDirectoryTest, PathFollowsTheUsersRuntimeDirectoryOrFallsBack)
{
    const std::string fallback = "/tmp/velmoor-" + std::to_string(geteuid());
    std::string foreign = fBase + "/foreign";
    if (geteuid() == 0)
        MakeDirectory(foreign, 0700, 65534);
    // No value means unset, unlike the empty string, yet both expect the fallback, as do relative
    // and missing paths. Trailing slashes collapse: "/tmp/x//" gives "/tmp/x/velmoor".
    struct Case
    {
        std::optional<std::string> runtime;
        std::string expected;
    } cases[] = {
        {std::nullopt, fallback},           {fBase, fBase + "/velmoor"},
        {fBase + "//", fBase + "/velmoor"}, {"relative/dir", fallback},
        {fBase + "/missing", fallback},     {"", fallback},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.runtime.value_or("(unset)"));
        if (test.runtime)
            setenv("XDG_RUNTIME_DIR", test.runtime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(velmoor::RuntimeDirectoryPath(), test.expected);
    }
    if (geteuid() == 0) {
        // Inherited from another user (after su): not ours to use.
        setenv("XDG_RUNTIME_DIR", foreign.c_str(), 1);
        EXPECT_EQ(velmoor::RuntimeDirectoryPath(), fallback);
    }
}

// A program whose folder is refused says so once, with what is wrong and what to do, instead
// of waiting in silence for clients that can never reach it.
TEST_F(RuntimeDirectoryTest, AProgramWithAnUnsafeFolderSaysWhyOnce)
{
    MakeDirectory(fBase + "/velmoor", 0755);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; variable++) {
        // The prefix with its equals sign is 16 characters. The inherited entry is left out so
        // that the child finds only the value added below.
        if (strncmp(*variable, "XDG_RUNTIME_DIR=", 16) != 0)
            variables.push_back(*variable);
    }
    variables.push_back("XDG_RUNTIME_DIR=" + fBase);
    // These pointers lead into the strings of variables, so they are taken only after its last
    // push_back, which could move the strings.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string messenger = velmoor::test::MessengerToText(BMessenger());
    char* argv[] = {const_cast<char*>(VELMOOR_TRANSPORT_PEER), const_cast<char*>("app"),
                    messenger.data(), nullptr};
    std::string capturePath = fBase + "/stderr";
    // The flag closes this descriptor in the child at exec, while the duplicate made as descriptor
    // 2 does not carry it and stays open.
    velmoor::FileDescriptor capture(open(capturePath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600));
    ASSERT_TRUE(capture.IsValid());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, capture.Get(), 2);
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    bool ended =
        velmoor::test::WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 10000000);
    // Killed and reaped before the ASSERT below, which leaves the test and would otherwise leave
    // the child running.
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "it waits on in silence";
    EXPECT_EQ(WEXITSTATUS(status), velmoor::test::kPeerSetupFailed);
    std::ifstream file(capturePath);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Comparing the whole text also proves the message came once, since a repeat would make it
    // longer.
    EXPECT_EQ(text, "transport_peer: cannot use " + fBase +
                        "/velmoor, where programs find each other: others may reach into it "
                        "(mode 0755); make it private with \"chmod 700 " +
                        fBase + "/velmoor\". Until then no other program can reach this one.\n");
}
