// Starting a program with a launch message. The message travels in an anonymous memory file
// whose descriptor the new program inherits; the variable kLaunchVariable names it as
// "FD:INODE". The platform library of the new program takes it while it loads, checks that the
// descriptor is that very file (so a stray descriptor and a variable inherited from elsewhere
// are never taken for a launch message), closes it and removes the variable, so nothing the
// program starts in turn sees either. BApplication::Run then handles it first.
#ifndef VELMOOR_ROSTER_LAUNCH_HANDOFF_H
#define VELMOOR_ROSTER_LAUNCH_HANDOFF_H

#include <Message.h>

#include <memory>
#include <string>

namespace velmoor {

constexpr char kLaunchVariable[] = "VELMOOR_LAUNCH";

// Starts the executable at the absolute path with posix_spawn (never through a shell), handing
// the message over when there is one. Returns once the program runs, or the reason it could
// not be started (B_LAUNCH_FAILED_APP_NOT_FOUND, B_LAUNCH_FAILED_EXECUTABLE, ...). The child is
// reaped when it ends.
status_t SpawnProgram(const std::string& path, const BMessage* message, team_id* team);

// What the launcher handed to this process: the launch message, or null. The first call also
// completes this program's entry among the running programs.
std::unique_ptr<BMessage> TakeLaunchMessage();

} // namespace velmoor

#endif // VELMOOR_ROSTER_LAUNCH_HANDOFF_H
