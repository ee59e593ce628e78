/*
 * Exercises message loops that run in threads of their own: delivery order, handler chains,
 * locking, quitting, messengers and timed runners. The usual path is to create a looper on the
 * heap, call Run(), post to it, and wait for a count or flag before checking results. A looper
 * deletes itself when it quits, so the tests end it through Quit() or a granted quit request,
 * never with delete. State shared with a looper's thread is either atomic or read with the looper
 * locked.
 */
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using velmoor::test::RecordingLooper;
using velmoor::test::WaitFor;
using velmoor::test::WaitUntilHandled;

namespace {

// Records the messages it takes; passes on what it does not take.
class NamedHandler : public BHandler
{
public:
    NamedHandler(const char* name, uint32 takes, std::vector<std::string>* log)
        : BHandler(name), fTakes(takes), fLog(log)
    {
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == fTakes) {
            fLog->push_back(Name());
            return;
        }
        fLog->push_back(std::string(Name()) + " passed");
        // The base class hands the message to the next handler, so the "passed" entry is in the
        // log before the next handler writes its own.
        BHandler::MessageReceived(message);
    }

private:
    uint32 fTakes;
    // Owned by the test and without a lock of its own: handlers append to it in the looper's
    // thread while the looper is locked, so a test must hold that lock to read it.
    std::vector<std::string>* fLog;
};

// Quits from outside so that a failed test does not leave a thread behind.
void QuitLooper(BLooper* looper)
{
    // Quit() needs the lock and deletes the looper, so there is no Unlock() afterwards and the
    // pointer is dead once this returns.
    if (looper->Lock())
        looper->Quit();
}

} // namespace

TEST(Looper, MessagesWaitUntilRunAndArriveInOrder)
{
    auto* looper = new RecordingLooper;
    for (int32 i = 0; i < 100; i++) {
        BMessage message('numb');
        message.AddInt32("i", i);
        looper->PostMessage(&message);
    }
    EXPECT_EQ(looper->Count(), 0u);
    looper->Run();
    ASSERT_TRUE(looper->WaitForCount(100));
    std::vector<BMessage> messages = looper->Messages();
    // A message without the field yields -1, which matches no index.
    for (int32 i = 0; i < 100; i++)
        EXPECT_EQ(messages[i].GetInt32("i", -1), i);
    QuitLooper(looper);
}

TEST(Looper, UnhandledMessageTravelsTheHandlerChain)
{
    std::vector<std::string> log;
    auto* looper = new RecordingLooper;
    NamedHandler first("first", 'frst', &log);
    NamedHandler second("second", 'scnd', &log);
    looper->AddHandler(&first);
    looper->AddHandler(&second);
    // Has to follow both AddHandler() calls: adding a handler links it to the looper, and only
    // handlers of the same looper can be chained.
    first.SetNextHandler(&second);
    looper->Run();

    // While the lock is held the loop can dispatch nothing, so both messages are queued before the
    // first is handled.
    ASSERT_TRUE(looper->Lock());
    looper->PostMessage('scnd', &first);
    looper->PostMessage('othr', &first);
    looper->Unlock();
    // 'othr' goes first -> second -> the looper, which records it.
    ASSERT_TRUE(looper->WaitForCount(1));
    // The log is filled by the looper's thread, so it is read under the lock. 'scnd' leaves "first
    // passed" and "second", 'othr' leaves "first passed" and "second passed".
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(
        log, (std::vector<std::string>{"first passed", "second", "first passed", "second passed"}));
    EXPECT_EQ(looper->Messages()[0].what, static_cast<uint32>('othr'));
    // The handlers are locals of the test, so they are detached while the looper still exists.
    looper->RemoveHandler(&first);
    looper->RemoveHandler(&second);
    looper->Quit();
}

TEST(Looper, PostingToAHandlerOfAnotherLooperFails)
{
    auto* one = new RecordingLooper("one");
    auto* two = new RecordingLooper("two");
    BHandler handler("h");
    two->AddHandler(&handler);
    // The posting call itself reports the mismatch; neither looper has been run.
    EXPECT_EQ(one->PostMessage('test', &handler), B_MISMATCHED_VALUES);
    two->RemoveHandler(&handler);
    one->Quit();
    two->Quit();
}

TEST(Looper, CurrentMessageIsTheOneBeingHandled)
{
    class Checker : public BLooper
    {
    public:
        void MessageReceived(BMessage* message) override
        {
            matched = CurrentMessage() == message && message->GetInt32("clicks", 0) == 2;
            // Set last, so that a waiter who sees done also sees the final value of matched.
            done = true;
        }
        std::atomic<bool> matched{false};
        std::atomic<bool> done{false};
    };
    auto* looper = new Checker;
    looper->Run();
    BMessage message('_MDN');
    message.AddInt32("clicks", 2);
    looper->PostMessage(&message);
    ASSERT_TRUE(WaitFor([&] { return looper->done.load(); }));
    EXPECT_TRUE(looper->matched);
    QuitLooper(looper);
}

TEST(Looper, QuitRequestedDecidesAndQuitDeletesTheLooper)
{
    // Static because a local class cannot use the automatic variables of the function around it;
    // the counters also outlive the looper they describe.
    static std::atomic<int> destroyed{0};
    static std::atomic<int> asked{0};
    class Refuser : public BLooper
    {
    public:
        ~Refuser() override { destroyed++; }
        bool QuitRequested() override
        {
            asked++;
            // The first request gives 1 > 1 and is refused, the second gives 2 > 1 and is granted.
            return asked > 1;
        }
    };
    auto* looper = new Refuser;
    looper->Run();
    looper->PostMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(WaitFor([] { return asked == 1; }));
    // The counter rises inside the hook, before the loop has acted on the answer. Only after the
    // whole message is handled does an unchanged destroyed prove that the refusal was respected.
    ASSERT_TRUE(WaitUntilHandled(looper));
    EXPECT_EQ(destroyed, 0);
    looper->PostMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(WaitFor([] { return destroyed == 1; }));
}

TEST(Looper, QuitFromAnotherThreadWaitsForTheLoop)
{
    static std::atomic<bool> destroyed{false};
    static std::atomic<bool> started{false};
    class Slow : public BLooper
    {
    public:
        ~Slow() override { destroyed = true; }
        void MessageReceived(BMessage*) override
        {
            started = true;
            // Keeps the handler busy for 50 ms with the looper locked, so the test's Lock() has to
            // wait for it.
            snooze(50000);
        }
    };
    auto* looper = new Slow;
    looper->Run();
    looper->PostMessage('slow');
    ASSERT_TRUE(WaitFor([] { return started.load(); }));
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
    // Checked without waiting: called from another thread, Quit() returns only after the loop has
    // ended and the looper is deleted.
    EXPECT_TRUE(destroyed);
}

TEST(Looper, LockFromAnotherThreadExcludesTheLoop)
{
    class Counter : public BLooper
    {
    public:
        void MessageReceived(BMessage*) override { count++; }
        // A plain int, guarded by the looper's lock; this is why the test locks for each read of
        // it.
        int count = 0;
    };
    auto* looper = new Counter;
    looper->Run();
    ASSERT_TRUE(looper->Lock());
    EXPECT_TRUE(looper->IsLocked());
    looper->PostMessage('incr');
    // Gives the loop 20 ms to take the message, which it must not dispatch while this thread holds
    // the lock.
    snooze(20000);
    EXPECT_EQ(looper->count, 0);
    looper->Unlock();
    ASSERT_TRUE(WaitFor([&] {
        if (!looper->Lock())
            return false;
        bool done = looper->count == 1;
        looper->Unlock();
        return done;
    }));
    // The lock gained here is the one that Quit() needs.
    EXPECT_EQ(looper->LockWithTimeout(1000), B_OK);
    looper->Quit();
}

TEST(Messenger, LocalSendsReachTheHandlerAndFailOnceTheLooperHasGone)
{
    auto* looper = new RecordingLooper;
    looper->Run();
    BMessenger messenger(looper);
    ASSERT_TRUE(messenger.IsValid());
    EXPECT_TRUE(messenger.IsTargetLocal());
    BMessage message('ping');
    message.AddString("s", "x");
    ASSERT_EQ(messenger.SendMessage(&message), B_OK);
    ASSERT_TRUE(looper->WaitForCount(1));
    EXPECT_STREQ(looper->Messages()[0].GetString("s"), "x");

    // Stored in a message field and read back, the messenger still works.
    BMessage carrier;
    carrier.AddMessenger("be:clientAddress", messenger);
    BMessenger read;
    ASSERT_EQ(carrier.FindMessenger("be:clientAddress", &read), B_OK);
    EXPECT_EQ(read, messenger);
    ASSERT_EQ(read.SendMessage('pong'), B_OK);
    ASSERT_TRUE(looper->WaitForCount(2));

    QuitLooper(looper);
    // The messenger outlives its looper and has to notice that the target is gone. Sending then
    // fails with the same error as a messenger that never had a target.
    EXPECT_FALSE(messenger.IsValid());
    EXPECT_EQ(messenger.SendMessage('late'), B_BAD_PORT_ID);
    EXPECT_EQ(BMessenger().SendMessage('none'), B_BAD_PORT_ID);
}

TEST(Messenger, HandlerWithoutALooperGivesAnInvalidMessenger)
{
    BHandler handler("alone");
    status_t status;
    BMessenger messenger(&handler, nullptr, &status);
    EXPECT_EQ(status, B_BAD_HANDLER);
    EXPECT_FALSE(messenger.IsValid());
}

TEST(MessageRunner, DeliversCountTimesAndNothingAfterDeletion)
{
    auto* looper = new RecordingLooper;
    looper->Run();
    BMessage tick('tick');
    {
        BMessageRunner runner(BMessenger(looper), &tick, 10000, 3);
        ASSERT_EQ(runner.InitCheck(), B_OK);
        ASSERT_TRUE(looper->WaitForCount(3));
        // Three ticks at 10 ms are over after about 30 ms; another 50 ms leaves room for a fourth,
        // wrong one to show up.
        snooze(50000);
        EXPECT_EQ(looper->Count(), 3u);
    }
    // Without a count the runner repeats until it is deleted. The looper already holds 3 ticks, so
    // waiting for 5 means two from this runner.
    auto* endless = new BMessageRunner(BMessenger(looper), &tick, 5000);
    ASSERT_TRUE(looper->WaitForCount(5));
    delete endless;
    // A tick posted just before the deletion may still wait in the queue: count it first.
    ASSERT_TRUE(WaitUntilHandled(looper));
    size_t count = looper->Count();
    snooze(30000);
    EXPECT_EQ(looper->Count(), count);

    // A runner deleted before its first delay has passed sends nothing.
    auto* cancelled = new BMessageRunner(BMessenger(looper), &tick, 200000, 1);
    delete cancelled;
    // Longer than the 200 ms delay, so a tick that survived the deletion would have arrived.
    snooze(250000);
    EXPECT_EQ(looper->Count(), count);
    QuitLooper(looper);
}

TEST(MessageRunner, RefusesWhatCannotRun)
{
    BMessage tick('tick');
    EXPECT_NE(BMessageRunner(BMessenger(), nullptr, 1000, 1).InitCheck(), B_OK);
    EXPECT_NE(BMessageRunner(BMessenger(), &tick, 0, 1).InitCheck(), B_OK);
}

TEST(Messenger, LockTargetNeverTouchesALooperThatIsGoing)
{
    for (int round = 0; round < 100; round++) {
        auto* looper = new RecordingLooper;
        looper->Run();
        BMessenger messenger(looper);
        std::atomic<bool> stop{false};
        std::atomic<int> locked{0};
        std::thread locker([&] {
            while (!stop) {
                // Success leaves the looper locked by this thread. It has to be unlocked through
                // the pointer from Target(), or QuitLooper() would wait for the lock forever.
                if (messenger.LockTarget()) {
                    locked++;
                    BLooper* target = nullptr;
                    messenger.Target(&target);
                    if (target != nullptr)
                        target->Unlock();
                }
            }
        });
        // Lets the other thread get the lock at least once if it can, so that the quit meets a
        // thread that is busy locking.
        WaitFor([&] { return locked > 0; }, 1000000, 100);
        QuitLooper(looper);
        EXPECT_FALSE(messenger.LockTarget());
        stop = true;
        // The thread uses messenger, stop and locked by reference, so it must end before they
        // leave scope.
        locker.join();
    }
}

namespace {

class FlagOnDeleteLooper : public BLooper
{
public:
    explicit FlagOnDeleteLooper(std::atomic<bool>* deleted) : BLooper("flagged"), fDeleted(deleted)
    {
    }
    ~FlagOnDeleteLooper() override { *fDeleted = true; }

private:
    // Points to a flag of the test, which can therefore still be read after the looper is gone.
    std::atomic<bool>* fDeleted;
};

} // namespace

// A looper told to quit from another thread, by a post or by letting go of its lock, may be
// deleted before the call that let it go has returned: the call must not touch it after (the
// sanitizer builds see it when it does).
TEST(Looper, PostingTheQuitOrUnlockingNeverTouchesTheDeletedLooper)
{
    for (int round = 0; round < 200; round++) {
        std::atomic<bool> postedDeleted{false};
        auto* posted = new FlagOnDeleteLooper(&postedDeleted);
        posted->Run();
        posted->PostMessage(B_QUIT_REQUESTED);
        ASSERT_TRUE(WaitFor([&] { return postedDeleted.load(); }));

        std::atomic<bool> unlockedDeleted{false};
        auto* unlocked = new FlagOnDeleteLooper(&unlockedDeleted);
        unlocked->Run();
        ASSERT_TRUE(unlocked->Lock());
        // Queued while the lock is held, so the loop can act on it only once Unlock() lets go; the
        // deletion then runs against the tail of that call.
        unlocked->PostMessage(B_QUIT_REQUESTED);
        unlocked->Unlock();
        ASSERT_TRUE(WaitFor([&] { return unlockedDeleted.load(); }));
    }
}
