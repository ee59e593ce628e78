#include "app/Registry.h"

#include <Looper.h>

namespace velmoor {

Registry& Registry::Default()
{
    // Never destroyed: handlers may unregister from static destructors.
    static Registry* registry = new Registry;
    return *registry;
}

int32 Registry::Add(BHandler* handler, bool isLooper)
{
    std::lock_guard<std::mutex> lock(fMutex);
    int32 token = fNextToken++;
    fEntries[token] = Entry{handler, isLooper};
    return token;
}

void Registry::Remove(int32 token)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fEntries.erase(token);
}

void Registry::SetIsLooper(int32 token, bool isLooper)
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fEntries.find(token);
    if (it != fEntries.end())
        it->second.isLooper = isLooper;
}

BHandler* Registry::HandlerLocked(int32 token) const
{
    auto it = fEntries.find(token);
    return it == fEntries.end() ? nullptr : it->second.handler;
}

BLooper* Registry::LooperLocked(int32 token) const
{
    auto it = fEntries.find(token);
    if (it == fEntries.end() || !it->second.isLooper)
        return nullptr;
    return static_cast<BLooper*>(it->second.handler);
}

} // namespace velmoor
