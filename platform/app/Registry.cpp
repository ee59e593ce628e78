/*
 * Keeps a table from integer tokens to handlers, sorted by token and searched by halving. Add,
 * Remove and SetKind take the mutex themselves, while the two Locked look-ups rely on the caller
 * holding it. As the mutex is not recursive, a thread that holds Mutex() must not call the first
 * three.
 */
#include "app/Registry.h"

#include <Looper.h>

#include <algorithm>

namespace velmoor {

Registry& Registry::Default()
{
    // Never destroyed: handlers may unregister from static destructors.
    static Registry* registry = new Registry;
    return *registry;
}

namespace {

// With tokens 1, 3 and 7, a search for 3 stops at its entry; one for 4 stops at 7, which does not
// match, and gives null. The pointer holds only until the vector next changes.
template <typename Entries>
auto FindIn(Entries& entries, int32 token) -> decltype(entries.data())
{
    auto it = std::lower_bound(entries.begin(), entries.end(), token,
                               [](const auto& entry, int32 t) { return entry.token < t; });
    return it != entries.end() && it->token == token ? &*it : nullptr;
}

} // namespace

Registry::Entry* Registry::_Find(int32 token)
{
    return FindIn(fEntries, token);
}

const Registry::Entry* Registry::_Find(int32 token) const
{
    return FindIn(fEntries, token);
}

int32 Registry::Add(BHandler* handler, HandlerKind kind)
{
    std::lock_guard<std::mutex> lock(fMutex);
    int32 token = fNextToken++;
    Entry entry{token, kind, handler};
    if (fEntries.empty() || fEntries.back().token < token) {
        fEntries.push_back(entry);
    } else {
        auto it = std::lower_bound(fEntries.begin(), fEntries.end(), token,
                                   [](const Entry& e, int32 t) { return e.token < t; });
        if (it != fEntries.end() && it->token == token)
            *it = entry;
        else
            fEntries.insert(it, entry);
    }
    return token;
}

void Registry::Remove(int32 token)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (Entry* entry = _Find(token))
        fEntries.erase(fEntries.begin() + (entry - fEntries.data()));
}

void Registry::SetKind(int32 token, HandlerKind kind)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (Entry* entry = _Find(token))
        entry->kind = kind;
}

BHandler* Registry::HandlerLocked(int32 token) const
{
    const Entry* entry = _Find(token);
    return entry == nullptr ? nullptr : entry->handler;
}

BLooper* Registry::LooperLocked(int32 token) const
{
    const Entry* entry = _Find(token);
    // The kind is what makes the cast below valid: a plain handler's token gives null here, while
    // HandlerLocked answers for both kinds.
    if (entry == nullptr || entry->kind != HandlerKind::kLooper)
        return nullptr;
    return static_cast<BLooper*>(entry->handler);
}

} // namespace velmoor
