// Tokens for every handler of the process, so that messengers can name them without pointers.
#ifndef VELMOOR_APP_REGISTRY_H
#define VELMOOR_APP_REGISTRY_H

#include <SupportDefs.h>

#include <mutex>
#include <unordered_map>

class BHandler;
class BLooper;

namespace velmoor {

enum class HandlerKind
{
    kHandler,
    kLooper
};

class Registry
{
public:
    static Registry& Default();

    int32 Add(BHandler* handler, HandlerKind kind);
    void Remove(int32 token);
    void SetKind(int32 token, HandlerKind kind);

    // Both must be called with Mutex() held; the result stays valid while it is held, since
    // a handler or looper removes its token before it goes.
    BHandler* HandlerLocked(int32 token) const;
    BLooper* LooperLocked(int32 token) const;

    std::mutex& Mutex() { return fMutex; }

private:
    struct Entry
    {
        BHandler* handler;
        HandlerKind kind;
    };

    std::mutex fMutex;
    std::unordered_map<int32, Entry> fEntries;
    int32 fNextToken = 1;
};

} // namespace velmoor

#endif // VELMOOR_APP_REGISTRY_H
