// The inside of a messenger: how it flattens into a message field and how a message reaches
// the looper it names.
#ifndef VELMOOR_APP_MESSENGER_PRIVATE_H
#define VELMOOR_APP_MESSENGER_PRIVATE_H

#include <Messenger.h>

#include <cstring>

namespace velmoor {

// A random number drawn once per process; with the process id it names this process, so that
// a later process reusing the id is not mistaken for this one.
uint64 ProcessIncarnation();

// team (4), looper token (4), handler token (4), reserved (4), incarnation (8)
constexpr size_t kFlatMessengerSize = 24;

struct MessengerAccess
{
    static BMessenger Make(team_id team, uint64 incarnation, int32 looperToken, int32 handlerToken)
    {
        BMessenger messenger;
        messenger.fTeam = team;
        messenger.fIncarnation = incarnation;
        messenger.fLooperToken = looperToken;
        messenger.fHandlerToken = handlerToken;
        return messenger;
    }
    static team_id Team(const BMessenger& m) { return m.fTeam; }
    static uint64 Incarnation(const BMessenger& m) { return m.fIncarnation; }
    static int32 LooperToken(const BMessenger& m) { return m.fLooperToken; }
    static int32 HandlerToken(const BMessenger& m) { return m.fHandlerToken; }

    static void Flatten(const BMessenger& m, char* out)
    {
        uint32 reserved = 0;
        memcpy(out, &m.fTeam, 4);
        memcpy(out + 4, &m.fLooperToken, 4);
        memcpy(out + 8, &m.fHandlerToken, 4);
        memcpy(out + 12, &reserved, 4);
        memcpy(out + 16, &m.fIncarnation, 8);
    }
    static void Unflatten(BMessenger& m, const char* in)
    {
        memcpy(&m.fTeam, in, 4);
        memcpy(&m.fLooperToken, in + 4, 4);
        memcpy(&m.fHandlerToken, in + 8, 4);
        memcpy(&m.fIncarnation, in + 16, 8);
    }
};

} // namespace velmoor

#endif // VELMOOR_APP_MESSENGER_PRIVATE_H
