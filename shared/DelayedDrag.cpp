/*
 * Turns a press into a drag. A one-shot message runner times the hold, and its pointer also tells
 * whether a press is in progress, so both a move and the tick check it before starting the drag.
 */
#include "DelayedDrag.h"

#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <View.h>

#include <new>
#include <utility>

DelayedDrag::DelayedDrag(std::function<void(BPoint where)> startDrag)
    : fStartDrag(std::move(startDrag))
{
}

DelayedDrag::~DelayedDrag()
{
    delete fMessageRunner;
}

void DelayedDrag::Press(BView* view, bigtime_t delay)
{
    // A press that follows another without a Release replaces its runner; deleting null does
    // nothing.
    delete fMessageRunner;
    BMessage tick(kMsgMessageRunner);
    fMessageRunner = new (std::nothrow) BMessageRunner(BMessenger(view), &tick, delay, 1);
}

void DelayedDrag::Moved(BPoint where)
{
    if (fMessageRunner != nullptr)
        fStartDrag(where);
}

void DelayedDrag::Release()
{
    delete fMessageRunner;
    fMessageRunner = nullptr;
}

bool DelayedDrag::TakeTick(BView* view, const BMessage* message)
{
    if (message->what != kMsgMessageRunner)
        return false;
    if (fMessageRunner != nullptr) {
        BPoint where;
        uint32 buttons;
        view->GetMouse(&where, &buttons, true);
        fStartDrag(where);
    }
    // A tick left over from an ended press is still consumed here.
    return true;
}
