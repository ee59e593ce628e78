// What the transport tests and their helper process (transport_peer) agree on: the helper's
// modes, its exit codes, the codes of the messages they exchange, and how a messenger is
// passed on a command line.
#ifndef VELMOOR_TESTS_TRANSPORT_PEER_H
#define VELMOOR_TESTS_TRANSPORT_PEER_H

#include <Messenger.h>

#include "app/MessengerPrivate.h"

#include <cstdio>
#include <string>

namespace velmoor::test {

// transport_peer app PARENT
//     a BApplication that sends 'helo' (with its be_app_messenger as "peer") to PARENT from
//     ReadyToRun, echoes every message it does not know back to PARENT, and obeys:
//     'RUNR' int32 "count", int64 "interval", int64 "lastAfter" (0: none): starts a runner of
//            'tick' to PARENT and, after lastAfter, a single 'last'
//     'RDEL' deletes that runner, sends 'dltd', then 'last' after 100 ms
//     B_QUIT_REQUESTED quits; the process exits 0.
// transport_peer send PARENT COUNT
//     sends COUNT messages 'numb' with int32 "i" = 0, 1, ... and exits 0 when every send
//     succeeded (no BApplication: a plain sender).
// transport_peer foreign SOCKET INCARNATION LOOPER MODE
//     drops to uid and gid 65534 (MODE "drop"), or to effective uid 65534 that still passes
//     file permissions (MODE "files"), connects to SOCKET and writes a valid frame 'evil' for
//     LOOPER; exits with one of the codes below.
constexpr int kPeerConnectRefused = 10;
constexpr int kPeerClosedByReceiver = 11;
constexpr int kPeerStillConnected = 12;
constexpr int kPeerSetupFailed = 2;

constexpr uint32 kMsgHello = 'helo';
constexpr uint32 kMsgNumbered = 'numb';
constexpr uint32 kMsgStartRunner = 'RUNR';
constexpr uint32 kMsgDeleteRunner = 'RDEL';
constexpr uint32 kMsgTick = 'tick';
constexpr uint32 kMsgDeleted = 'dltd';
constexpr uint32 kMsgLast = 'last';
constexpr uint32 kMsgForeign = 'evil';

inline std::string MessengerToText(const BMessenger& messenger)
{
    char flat[kFlatMessengerSize];
    MessengerAccess::Flatten(messenger, flat);
    std::string text;
    for (char byte : flat) {
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", static_cast<unsigned char>(byte));
        text += pair;
    }
    return text;
}

inline bool MessengerFromText(const std::string& text, BMessenger* messenger)
{
    if (text.size() != 2 * kFlatMessengerSize)
        return false;
    char flat[kFlatMessengerSize];
    for (size_t i = 0; i < kFlatMessengerSize; i++) {
        unsigned int byte;
        if (sscanf(text.c_str() + 2 * i, "%2x", &byte) != 1)
            return false;
        flat[i] = static_cast<char>(byte);
    }
    MessengerAccess::Unflatten(*messenger, flat);
    return true;
}

} // namespace velmoor::test

#endif // VELMOOR_TESTS_TRANSPORT_PEER_H
