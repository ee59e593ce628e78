// BInvoker: the model message it owns and the copies it sends.
#include <Errors.h>
#include <Invoker.h>
#include <Message.h>

#include "../support/TestSupport.h"

#include <gtest/gtest.h>

using velmoor::test::RecordingLooper;

namespace {

// A message that counts its deletions: tells whether SetMessage freed one.
class CountedMessage : public BMessage
{
public:
    CountedMessage(uint32 what, int* deletions) : BMessage(what), fDeletions(deletions) {}
    // Each deletion adds one to the caller's counter, so the counter must outlive the messages
    // that point to it.
    ~CountedMessage() override { (*fDeletions)++; }

private:
    int* fDeletions;
};

struct InvokerTest : testing::Test
{
    void SetUp() override
    {
        looper = new RecordingLooper;
        looper->Run();
    }
    void TearDown() override
    {
        // Quit must be called with the looper locked, and it deletes the looper as well. The test
        // must not delete it or use the pointer afterwards.
        looper->Lock();
        looper->Quit();
    }
    RecordingLooper* looper = nullptr;
};

TEST_F(InvokerTest, SendsCopiesOfTheModelOrTheGivenMessage)
{
    BInvoker invoker(new BMessage('modl'), looper);
    EXPECT_EQ(invoker.Command(), uint32('modl'));
    EXPECT_TRUE(invoker.IsTargetLocal());
    BLooper* targetLooper = nullptr;
    invoker.Target(&targetLooper);
    EXPECT_EQ(targetLooper, looper);

    invoker.Message()->AddInt32("n", 1);
    ASSERT_EQ(invoker.Invoke(), B_OK);
    BMessage given('gvn ');
    ASSERT_EQ(invoker.Invoke(&given), B_OK);
    // The sender keeps its messages unchanged.
    EXPECT_EQ(given.what, uint32('gvn '));
    EXPECT_EQ(invoker.Message()->what, uint32('modl'));

    // Delivery is asynchronous: B_OK from Invoke means the message was queued, not handled, so
    // both must have arrived before they are read.
    ASSERT_TRUE(looper->WaitForCount(2));
    std::vector<BMessage> received = looper->Messages();
    EXPECT_EQ(received[0].what, uint32('modl'));
    EXPECT_EQ(received[0].GetInt32("n", 0), 1);
    EXPECT_EQ(received[1].what, uint32('gvn '));
}

TEST_F(InvokerTest, FailsWithoutMessageOrTarget)
{
    BInvoker noMessage(nullptr, looper);
    EXPECT_EQ(noMessage.Invoke(), B_BAD_VALUE);
    // An empty BMessenger names no target, and sending to it gives B_BAD_PORT_ID. A missing
    // message gives B_BAD_VALUE, so the two failures can be told apart.
    BInvoker noTarget(new BMessage('modl'), BMessenger());
    EXPECT_EQ(noTarget.Invoke(), B_BAD_PORT_ID);
    EXPECT_FALSE(noTarget.IsTargetLocal());

    // A handler outside any looper cannot be a target yet.
    BHandler loose("loose");
    EXPECT_EQ(noTarget.SetTarget(&loose), B_BAD_HANDLER);
    EXPECT_EQ(noTarget.Invoke(), B_BAD_PORT_ID);

    // Clearing the target.
    BInvoker invoker(new BMessage('modl'), looper);
    EXPECT_EQ(invoker.SetTarget(nullptr, nullptr), B_OK);
    EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID);
}

TEST_F(InvokerTest, OwnsItsModelMessage)
{
    int deletions = 0;
    {
        BInvoker invoker;
        invoker.SetMessage(new CountedMessage('one ', &deletions));
        BMessage* second = new CountedMessage('two ', &deletions);
        invoker.SetMessage(second);
        EXPECT_EQ(deletions, 1);
        // Setting the message it already holds keeps it.
        invoker.SetMessage(second);
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(invoker.Command(), uint32('two '));
    }
    // The count is 1 once the second message replaces the first, stays 1 when the same pointer is
    // set again, and reaches 2 when the invoker's destructor frees the message it still holds.
    EXPECT_EQ(deletions, 2);
}

TEST_F(InvokerTest, TargetThatHasGoneFails)
{
    RecordingLooper* gone = new RecordingLooper("gone");
    gone->Run();
    BInvoker invoker(new BMessage('modl'), gone);
    ASSERT_EQ(invoker.Invoke(), B_OK);
    gone->Lock();
    gone->Quit();
    // The pointer dangles from here on, so only the invoker is asked; it must notice by itself
    // that its looper has ended.
    EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID);
    EXPECT_EQ(invoker.Target(), nullptr);
}

} // namespace
