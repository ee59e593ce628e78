// Tokens for every handler of the process, so that messengers can name them without pointers.
#ifndef VELMOOR_APP_REGISTRY_H
#define VELMOOR_APP_REGISTRY_H

#include <SupportDefs.h>

#include <mutex>
#include <unordered_map>

class BHandler;
class BLooper;

namespace velmoor {

class Registry
{
public:
    static Registry& Default();

    int32 Add(BHandler* handler, bool isLooper);
    void Remove(int32 token);
    void SetIsLooper(int32 token, bool isLooper);

    // Both must be called with Mutex() held; the result stays valid while it is held, since
    // a handler or looper removes its token before it goes.
    BHandler* HandlerLocked(int32 token) const;
    BLooper* LooperLocked(int32 token) const;

    std::mutex& Mutex() { return fMutex; }

private:
    struct Entry
    {
        BHandler* handler;
        bool isLooper;
    };

    std::mutex fMutex;
    std::unordered_map<int32, Entry> fEntries;
    int32 fNextToken = 1;
};

} // namespace velmoor

#endif // VELMOOR_APP_REGISTRY_H
