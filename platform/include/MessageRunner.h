// BMessageRunner: sends a copy of a message to a messenger after each interval, count times
// (a negative count: until deleted). Deleting the runner cancels what has not been sent yet.
// One timer thread per process serves every runner.
#ifndef _MESSAGE_RUNNER_H
#define _MESSAGE_RUNNER_H

#include <Messenger.h>
#include <SupportDefs.h>

class BMessage;

class VELMOOR_EXPORT BMessageRunner
{
public:
    BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                   int32 count = -1);
    BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
                   int32 count = -1);
    virtual ~BMessageRunner();

    status_t InitCheck() const;
    // A new interval starts counting now.
    status_t SetInterval(bigtime_t interval);
    status_t SetCount(int32 count);
    status_t GetInfo(bigtime_t* interval, int32* count) const;

    // A runner that nobody deletes: it ends after count sends.
    static status_t StartSending(BMessenger target, const BMessage* message, bigtime_t interval,
                                 int32 count);

    BMessageRunner(const BMessageRunner&) = delete;
    BMessageRunner& operator=(const BMessageRunner&) = delete;

private:
    int32 fToken = -1;
};

#endif // _MESSAGE_RUNNER_H
