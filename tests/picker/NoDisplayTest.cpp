// A picker started where there is no usable display: it says so and ends at once, before it
// has told a client anything, instead of running unseen for ever.
#include "PickerSession.h"

#include "DisplayHarness.h"
#include "TestEnvironment.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace picker_test;

namespace {

struct Ended
{
    bool ended = false;
    int status = -1;
    std::string output;
};

// Runs the program with DISPLAY as given (null: unset) and the extra variables ("NAME=value",
// in place of the test's own), and waits for it to end.
Ended RunWithDisplay(const char* program, const char* display,
                     const std::vector<std::string>& extra = {})
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; variable++) {
        bool replaced = strncmp(*variable, "DISPLAY=", 8) == 0;
        for (const std::string& added : extra)
            replaced = replaced || strncmp(*variable, added.c_str(), added.find('=') + 1) == 0;
        if (!replaced)
            variables.push_back(*variable);
    }
    if (display != nullptr)
        variables.push_back(std::string("DISPLAY=") + display);
    variables.insert(variables.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char pattern[] = "/tmp/velmoor-nodisplay-XXXXXX";
    int capture = mkostemp(pattern, O_CLOEXEC);
    unlink(pattern);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, capture, 1);
    posix_spawn_file_actions_adddup2(&actions, capture, 2);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t child = -1;
    Ended result;
    if (posix_spawn(&child, program, &actions, nullptr, argv, envp.data()) == 0) {
        result.ended = velmoor::test::WaitFor(
            [&] { return waitpid(child, &result.status, WNOHANG) == child; }, 10000000);
        if (!result.ended) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    char buffer[4096];
    ssize_t length = pread(capture, buffer, sizeof(buffer), 0);
    if (length > 0)
        result.output.assign(buffer, static_cast<size_t>(length));
    close(capture);
    return result;
}

} // namespace

TEST(NoDisplayTest, APickerWithoutADisplaySaysSoAndEndsAtOnce)
{
    struct Case
    {
        const char* program;
        const char* display;
        const char* message;
    } cases[] = {
        {TINTBAR_PATH, nullptr, "Tintbar: cannot open display (DISPLAY is not set)\n"},
        {TINTBAR_PATH, ":9876", "Tintbar: cannot open display \":9876\"\n"},
        {APIARY_PATH, ":9876", "Apiary: cannot open display \":9876\"\n"},
        {WAXBOX_PATH, ":9876", "Waxbox: cannot open display \":9876\"\n"},
        {SKETCHTIN_PATH, ":9876", "Sketchtin: cannot open display \":9876\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + (c.display != nullptr ? c.display : "unset"));
        Ended ended = RunWithDisplay(c.program, c.display);
        ASSERT_TRUE(ended.ended) << "it is still running";
        EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) != 0) << ended.status;
        EXPECT_EQ(ended.output, c.message);
    }
}

// With an empty font cache too: a program that cannot draw never asks fontconfig for a font
// (FC_DEBUG=1 has fontconfig print each match), and without DISPLAY it never even loads it (the
// dynamic loader names each library it loads).
TEST(NoDisplayTest, APickerWithoutADisplayNeverAsksFontconfig)
{
    char folder[] = "/tmp/velmoor-nodisplay-cache-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string loaded = std::string(folder) + "/loaded";
    struct Case
    {
        const char* display;
        const char* message;
    } cases[] = {
        {nullptr, "Tintbar: cannot open display (DISPLAY is not set)\n"},
        {":9876", "Tintbar: cannot open display \":9876\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display != nullptr ? c.display : "unset");
        Ended ended = RunWithDisplay(TINTBAR_PATH, c.display,
                                     {std::string("XDG_CACHE_HOME=") + folder, "FC_DEBUG=1",
                                      "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + loaded});
        ASSERT_TRUE(ended.ended) << "it is still running";
        EXPECT_NE(ended.output.find(c.message), std::string::npos) << ended.output;
        EXPECT_EQ(ended.output.find("Match"), std::string::npos) << ended.output;
        // The loader writes one file per process, named after it.
        std::string libraries;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind("loaded.", 0) == 0) {
                libraries += velmoor::test::ReadFile(entry.path());
                std::filesystem::remove(entry.path());
            }
        }
        EXPECT_NE(libraries.find("libxcb.so"), std::string::npos) << "the reading works";
        if (c.display == nullptr) {
            EXPECT_EQ(libraries.find("libfontconfig"), std::string::npos) << libraries;
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(NoDisplayTest, ALaunchedPickerWithoutADisplayAnnouncesNothing)
{
    velmoor::test::DisplayServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    // The client runs; the display it hands its pickers names no server.
    ClientSession session(server, {{"DISPLAY", ":9876"}});
    ASSERT_TRUE(session.IsReady());
    team_id team = session.Launch("blind", "point=300,200 color=10,20,30,200");
    ASSERT_GT(team, 0);
    EXPECT_TRUE(ClientSession::WaitForTeamGone(team)) << "the picker runs on without a display";
    // Whatever it had sent would be there by now; nothing is.
    EXPECT_FALSE(session.WaitForCount("blind", 1, 500000)) << Describe(session.Messages("blind"));
}
