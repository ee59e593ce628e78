// Tokens for every handler of the process, so that messengers can name them without pointers.
#ifndef VELMOOR_APP_REGISTRY_H
#define VELMOOR_APP_REGISTRY_H

#include <SupportDefs.h>

#include <mutex>
#include <vector>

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
        int32 token;
        HandlerKind kind;
        BHandler* handler;
    };

    // The entry of the token, or null.
    Entry* _Find(int32 token);
    const Entry* _Find(int32 token) const;

    std::mutex fMutex;
    // By token: tokens are handed out in increasing order, so an entry is added at the end. A
    // view is a handler, and a window of a few hundred views kept a map node and a bucket
    // each.
    std::vector<Entry> fEntries;
    int32 fNextToken = 1;
};

} // namespace velmoor

#endif // VELMOOR_APP_REGISTRY_H
