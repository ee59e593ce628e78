#include "app/Registry.h"

#include <Looper.h>

namespace velmoor {

Registry& Registry::Default()
{
    // Never destroyed: handlers may unregister from static destructors.
    static Registry* registry = new Registry;
    return *registry;
}

int32 Registry::Add(BHandler* handler, HandlerKind kind)
{
    std::lock_guard<std::mutex> lock(fMutex);
    int32 token = fNextToken++;
    fEntries[token] = Entry{handler, kind};
    return token;
}

void Registry::Remove(int32 token)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fEntries.erase(token);
}

void Registry::SetKind(int32 token, HandlerKind kind)
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fEntries.find(token);
    if (it != fEntries.end())
        it->second.kind = kind;
}

BHandler* Registry::HandlerLocked(int32 token) const
{
    auto it = fEntries.find(token);
    return it == fEntries.end() ? nullptr : it->second.handler;
}

BLooper* Registry::LooperLocked(int32 token) const
{
    auto it = fEntries.find(token);
    if (it == fEntries.end() || it->second.kind != HandlerKind::kLooper)
        return nullptr;
    return static_cast<BLooper*>(it->second.handler);
}

} // namespace velmoor
