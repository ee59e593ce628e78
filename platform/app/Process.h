// Process-wide services of the app layer: this process's identity, the transport to other
// processes, and what a launcher handed to this process.
#ifndef VELMOOR_APP_PROCESS_H
#define VELMOOR_APP_PROCESS_H

#include <Message.h>
#include <Messenger.h>

#include <memory>

class BWindow;

namespace velmoor {
class LooperQueue;
}

namespace velmoor {

// A random number drawn once per process; with the process id it names this process, so that
// a later process reusing the id is not mistaken for this one.
uint64 ProcessIncarnation();

// Delivers a message that arrived for a looper of this process (from a local send or from the
// transport). Fails with B_BAD_PORT_ID when the looper has gone.
status_t DeliverLocal(int32 looperToken, int32 handlerToken, std::unique_ptr<BMessage> message);
bool IsLocalLooperAlive(int32 looperToken);
// The queue (and lock) of a looper of this process, or null when it has gone. Locking the
// queue fails once the looper is gone, so a thread never locks freed memory.
std::shared_ptr<LooperQueue> LocalLooperQueue(int32 looperToken);

// The transport (app/Transport.cpp). StartTransport is called by BApplication and may be
// called again; sends to another process go through SendRemote.
status_t StartTransport();
status_t SendRemote(const BMessenger& target, const BMessage& message);
bool IsRemoteAlive(team_id team, uint64 incarnation);

// What the launcher handed over (the roster): the launch message, or null.
std::unique_ptr<BMessage> TakeLaunchMessage();
// Makes sure the user's directories the platform promises exist (the settings directory).
void PrepareUserDirectories();

// The application's window list, kept in creation order by the interface layer.
void RegisterWindow(BWindow* window);
void UnregisterWindow(BWindow* window);

// Set by the interface layer: asks every window once whether it may close and closes those
// that agree; returns false when one refuses. Without it the application has no windows.
using WindowCloser = bool (*)();
void SetWindowCloser(WindowCloser closer);

} // namespace velmoor

#endif // VELMOOR_APP_PROCESS_H
