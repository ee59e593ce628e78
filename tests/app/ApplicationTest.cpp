/*
 * Runs a real BApplication on the test's own thread and compares the order of its hook calls with
 * an expected log. The hooks drive the run themselves: ReadyToRun() posts 'aftr', and handling
 * that posts the two quit requests that end the loop. A watchdog thread bounds the wait, and the
 * log is compared only once Run() has returned. A second test checks that a signature without a
 * slash is reported by InitCheck().
 */
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class RecordingApplication : public BApplication
{
public:
    RecordingApplication() : BApplication("application/x-vnd.Velmoor-ApplicationTest") {}

    void ReadyToRun() override
    {
        log.push_back("ready");
        // A second B_READY_TO_RUN must not call the hook again.
        PostMessage(B_READY_TO_RUN);
        // Queued behind 'erly' and 'msgr', which were sent before Run(), so "after" is the fourth
        // entry of the log.
        PostMessage('aftr');
    }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case 'erly':
            log.push_back("early");
            break;
        case 'msgr':
            log.push_back("messenger");
            break;
        case 'aftr':
            log.push_back("after");
            PostMessage(B_QUIT_REQUESTED);
            PostMessage(B_QUIT_REQUESTED);
            break;
        default:
            BApplication::MessageReceived(message);
            break;
        }
    }

    bool QuitRequested() override
    {
        log.push_back("quit?");
        // The first request is refused, the second accepted.
        return ++quitAsked > 1;
    }

    std::vector<std::string> log;
    int quitAsked = 0;
};

} // namespace

TEST(Application, RunCallsReadyToRunOnceBeforeEarlyMessagesAndQuitEndsRun)
{
    RecordingApplication application;
    ASSERT_EQ(application.InitCheck(), B_OK);
    EXPECT_EQ(be_app, &application);
    EXPECT_TRUE(application.IsLaunching());
    application.PostMessage('erly');
    ASSERT_EQ(be_app_messenger.SendMessage('msgr'), B_OK);

    // Ends a Run() that would hang, so that the test fails instead.
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool rescued = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping too, so a Run() that returns before this thread
        // gets here is not missed.
        if (!returned.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
            rescued = true;
            application.Quit();
        }
    });
    application.Run();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    returned.notify_all();
    // Joined before rescued is read, which makes the read below free of a race without the mutex.
    watchdog.join();

    EXPECT_FALSE(rescued) << "Run() did not return";
    EXPECT_EQ(application.log,
              (std::vector<std::string>{"ready", "early", "messenger", "after", "quit?", "quit?"}));
    EXPECT_FALSE(application.IsLaunching());
}

TEST(Application, SignatureWithoutATypeIsRefused)
{
    BApplication application("no-slash");
    EXPECT_EQ(application.InitCheck(), B_BAD_VALUE);
}
