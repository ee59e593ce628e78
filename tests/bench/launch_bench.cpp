// How long BRoster::Launch takes, from the call until the started program's first message is
// back at the launcher, beside starting the same executable directly with posix_spawn and
// having it send the same message over the same transport. Printed as medians and as ratios
// to the direct start, measured in one run, interleaved so that both see the same machine.
//
//     launch_bench [ROUNDS]
#include <Message.h>
#include <MimeType.h>
#include <OS.h>
#include <Roster.h>

#include "app/Transport.h"
#include "roster/LaunchHandoff.h"

#include "TestApp.h"
#include "TestEnvironment.h"
#include "TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawn, so the directly started program gets this process's environment.
extern char** environ;

using namespace velmoor::test;

namespace {

// Collects, in its own thread, the process ids that started programs send back, while the main
// thread waits in WaitFrom().
class Replies : public BLooper
{
public:
    Replies() : BLooper("replies") {}

    void MessageReceived(BMessage* message) override
    {
        if (message->what != kMsgBack)
            return;
        std::lock_guard<std::mutex> lock(fMutex);
        // A message without "pid" is noted as -1, which matches no team that main() waits for.
        fFrom.push_back(message->GetInt32("pid", -1));
        fCondition.notify_all();
    }

    // Ids stay in the list, so a reply that arrives before the wait begins is found at once. The
    // timeout is in microseconds; false means that it ran out.
    bool WaitFrom(team_id team, bigtime_t timeout)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        return fCondition.wait_for(lock, std::chrono::microseconds(timeout), [&] {
            return std::find(fFrom.begin(), fFrom.end(), team) != fFrom.end();
        });
    }

private:
    std::mutex fMutex;
    std::condition_variable fCondition;
    std::vector<team_id> fFrom;
};

// Needs at least one value, which the callers check. An even count averages the two middle ones:
// 1, 2, 3, 4 give 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Ends a started program and waits until it is gone, so that rounds do not overlap.
void End(team_id team, bool ownChild)
{
    // A child of this process has to be reaped with waitpid, as a dead one still counts as
    // existing until then. For other programs, signal 0 merely asks whether the process is still
    // there, and is repeated until it is not.
    kill(team, SIGKILL);
    if (ownChild) {
        int status;
        waitpid(team, &status, 0);
    } else {
        WaitFor([&] { return kill(team, 0) != 0; }, 5000000, 200);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 40;
    if (rounds < 1)
        rounds = 40;
    TestEnvironment env;
    std::string folder = env.Root() + "/add-ons";
    std::string program = folder + "/TestMulti";
    // The order matters: the program has to be in the folder before its signature is registered
    // from there, and Launch by signature depends on that entry.
    if (!CopyFile(BENCH_PROGRAM_PATH, program) ||
        create_app_meta_mime(folder.c_str(), 1, 1, 1) != B_OK ||
        velmoor::StartTransport() != B_OK) {
        fprintf(stderr, "launch_bench: cannot prepare the test program\n");
        return 1;
    }
    auto* replies = new Replies;
    replies->Run();
    BMessenger back(replies);

    // Goes with both handing-over ways in every round; the direct start passes only the reply
    // address. "when" is filled in once and plays no part in the timing.
    BMessage launchMessage('init');
    launchMessage.AddString("be:targetName", "Triangle");
    launchMessage.AddPoint("be:invokePoint", BPoint(312.5f, 48.0f));
    rgb_color color = {18, 52, 86, 255};
    launchMessage.AddData("be:value", B_RGB_COLOR_TYPE, &color, sizeof(color));
    launchMessage.AddInt64("when", system_time());
    launchMessage.AddInt32("be:requestedValues", static_cast<int32>(B_RGB_COLOR_TYPE));
    launchMessage.AddMessenger("be:clientAddress", back);
    launchMessage.AddMessenger("reply_to", back);

    // One way of starting the program. ownChild tells End() how to wait for it, times holds
    // milliseconds, and failures also counts the warm-up rounds.
    struct Way
    {
        const char* name;
        std::function<team_id()> start; // returns the team, or -1
        bool ownChild;
        std::vector<double> times;
        int failures = 0;
    };
    // The functions below capture this and program by reference, so both have to outlive the list.
    // The list's order matters too: entry 0 is the baseline and entry 1 the one whose call time is
    // kept.
    std::string replyText = MessengerToText(back);
    std::vector<Way> ways = {
        {"posix_spawn, messenger on the command line",
         [&] {
             const char* arguments[] = {program.c_str(), "--reply-to", replyText.c_str(), nullptr};
             pid_t child = -1;
             if (posix_spawn(&child, program.c_str(), nullptr, nullptr,
                             const_cast<char* const*>(arguments), environ) != 0)
                 return -1;
             return static_cast<team_id>(child);
         },
         true},
        {"BRoster::Launch by signature",
         [&] {
             team_id team = -1;
             return be_roster->Launch(kMultiSignature, &launchMessage, &team) == B_OK ? team : -1;
         },
         false},
        {"  of which: handing over without the database",
         [&] {
             team_id team = -1;
             // Takes the program's path, where the way above has to find it from the signature.
             return velmoor::SpawnProgram(program, &launchMessage, &team) == B_OK ? team : -1;
         },
         false},
    };

    std::vector<double> launchCall;
    for (int round = 0; round < rounds + 2; round++) {
        for (Way& way : ways) {
            bigtime_t start = system_time();
            team_id team = way.start();
            bigtime_t called = system_time();
            // Up to ten seconds for the reply. A program that started but stayed silent is still
            // ended, so it cannot disturb the next way.
            if (team < 0 || !replies->WaitFrom(team, 10000000)) {
                way.failures++;
                if (team > 0)
                    End(team, way.ownChild);
                continue;
            }
            // Taken before End(), so killing the program is not part of the figure.
            bigtime_t done = system_time();
            End(team, way.ownChild);
            if (round < 2)
                continue; // warming up: page cache, first connections
            // From microseconds to milliseconds: 8500 becomes 8.5.
            way.times.push_back(static_cast<double>(done - start) / 1000.0);
            if (&way == &ways[1])
                launchCall.push_back(static_cast<double>(called - start) / 1000.0);
        }
    }

    printf("launch until the first message is back, %d rounds (median, ms; ratio to the "
           "direct start)\n",
           rounds);
    // Stays 0 if no direct start succeeded; the ratios are then printed as 0.00. Otherwise 12 ms
    // against 8 ms gives 1.50x.
    double baseline = ways[0].times.empty() ? 0 : Median(ways[0].times);
    for (const Way& way : ways) {
        if (way.times.empty()) {
            printf("  %-48s  no successful round (%d failed)\n", way.name, way.failures);
            continue;
        }
        double median = Median(way.times);
        printf("  %-48s %8.2f ms   %5.2fx%s\n", way.name, median,
               baseline > 0 ? median / baseline : 0.0,
               way.failures > 0 ? "   (some rounds failed)" : "");
    }
    if (!launchCall.empty())
        printf("  time inside the Launch call itself: median %.2f ms, longest %.2f ms\n",
               Median(launchCall), *std::max_element(launchCall.begin(), launchCall.end()));

    // Quit() needs the looper locked and deletes it, which is why it was created with new.
    if (replies->Lock())
        replies->Quit();
    return 0;
}
