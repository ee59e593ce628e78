// A connection another process made to this one, and the frames it brings.
//
// The transport thread accepts it and reads it until its frames name a looper whose own thread
// is running; then that thread reads it itself (LooperQueue::Adopt), so a message costs the
// receiver one wake-up, as a read from a plain socket does. One thread at a time reads a
// connection, and every frame it brings is queued before the next is read, so the order of
// one sender's messages to one looper is kept across the hand-over.
#ifndef VELMOOR_APP_INBOUND_CONNECTION_H
#define VELMOOR_APP_INBOUND_CONNECTION_H

#include <SupportDefs.h>

#include "app/FileDescriptor.h"
#include "app/TransportFrame.h"

namespace velmoor {

class LooperQueue;

class InboundConnection
{
public:
    // peer: the sending process, as the kernel names it.
    InboundConnection(FileDescriptor socket, team_id peer) : fSocket(std::move(socket)), fPeer(peer)
    {
    }

    int Socket() const { return fSocket.Get(); }
    // The looper the latest frame was for; -1 before the first.
    int32 LooperToken() const { return fLooperToken; }

    // Reads what has arrived, without waiting, and queues every whole frame at its looper:
    // those for ownToken straight into own (the reading looper's queue), others through the
    // registry. False once the connection has ended: closed by the peer, or a malformed frame.
    bool Read(LooperQueue* own = nullptr, int32 ownToken = -1);

private:
    FileDescriptor fSocket;
    FrameReader fReader;
    team_id fPeer;
    int32 fLooperToken = -1;
};

} // namespace velmoor

#endif // VELMOOR_APP_INBOUND_CONNECTION_H
