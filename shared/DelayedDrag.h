// DelayedDrag: the press on a view whose color the user drags away. The drag starts at the
// first move of the press, or once the press has been held for the delay the view gives (the
// swatch waits the double-click interval, so that a double click is not taken for a drag). A
// tick that was already queued when the press ended starts nothing.
//
// The view calls Press from MouseDown, Moved from MouseMoved, Release from MouseUp and
// TakeTick first thing in MessageReceived; the drag function it gives is called with the
// pointer's place and ends the press itself (it calls the view's MouseUp). Everything runs in
// the thread of the view's window.
#ifndef DELAYED_DRAG_H
#define DELAYED_DRAG_H

#include <OS.h>
#include <Point.h>

#include <functional>

class BMessage;
class BMessageRunner;
class BView;

// Sent by the view to itself when a press has been held for the delay.
constexpr uint32 kMsgMessageRunner = 'MsgR';

class DelayedDrag
{
public:
    explicit DelayedDrag(std::function<void(BPoint where)> startDrag);
    ~DelayedDrag();
    DelayedDrag(const DelayedDrag&) = delete;
    DelayedDrag& operator=(const DelayedDrag&) = delete;

    void Press(BView* view, bigtime_t delay);
    void Moved(BPoint where);
    void Release();
    // True when the message is the delay's tick, which it then handles.
    bool TakeTick(BView* view, const BMessage* message);

private:
    std::function<void(BPoint where)> fStartDrag;
    BMessageRunner* fMessageRunner = nullptr; // the delay of the press in progress, else null
};

#endif // DELAYED_DRAG_H
