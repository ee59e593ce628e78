// The transport between processes: where a process listens and how frames reach it.
//
// Each process listens on one Unix stream socket in the user's runtime directory, named after
// its process id and its random incarnation, so that a later process reusing the id has another
// address and an old messenger never reaches it. One transport thread per process accepts
// connections and checks that the peer is the same user. A sender keeps one connection per
// target looper and hands each frame to it under that connection's lock, which keeps the order
// of one sender's messages; the looper's own thread reads it once its loop runs (before that,
// and after, the transport thread does), so a message wakes only the thread that handles it.
// A send never waits for the peer: what a peer that is alive but not reading (stopped, busy)
// cannot take yet waits in its queue, written by a writer thread as the peer reads, up to a
// generous bound past which the send fails with B_WOULD_BLOCK. A peer that has gone is
// dropped at once with what waited for it, and the send says B_BAD_PORT_ID.
#ifndef VELMOOR_APP_TRANSPORT_H
#define VELMOOR_APP_TRANSPORT_H

#include <Message.h>
#include <Messenger.h>
#include <SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

namespace velmoor {

class InboundConnection;

// Starts the transport thread; BApplication calls it, and it may be called again.
status_t StartTransport();
// A send to a looper of another process (the messenger names it).
status_t SendRemote(const BMessenger& target, const BMessage& message);
// Whether the process is there (not whether the looper still is).
bool IsRemoteAlive(team_id team, uint64 incarnation, int32 looperToken);
// The transport thread calls ready each time the descriptor (non-blocking) has something to
// read, so that a descriptor that is rarely ready (a signal's pipe) needs no thread of its own.
// One descriptor per process; false when the transport cannot start or one is watched already.
bool WatchReadable(int fd, void (*ready)());
// A looper whose loop has ended gives back the connections it read; the transport reads them
// on (and drops their frames for that looper).
void ReturnConnections(std::vector<std::unique_ptr<InboundConnection>> connections);

// The socket's name inside the runtime directory.
std::string TransportSocketName(team_id team, uint64 incarnation);
// The socket's full path; empty when the runtime directory cannot be used.
std::string TransportSocketPath(team_id team, uint64 incarnation);
// How many other processes this one keeps a connection to.
size_t CountTransportConnections();

} // namespace velmoor

#endif // VELMOOR_APP_TRANSPORT_H
