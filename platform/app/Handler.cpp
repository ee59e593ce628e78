/*
 * Gives a handler its registry token, its name and its place in a chain of handlers. Construction
 * registers the object; destruction first leaves the looper, then gives up the token by which
 * queued messages are resolved. A message that reaches MessageReceived() here is passed along the
 * chain, and ends where no next handler is set.
 */
#include <Handler.h>

#include <Looper.h>
#include <Message.h>

#include "app/Registry.h"

using velmoor::Registry;

BHandler::BHandler(const char* name)
    : fToken(Registry::Default().Add(this, velmoor::HandlerKind::kHandler))
{
    SetName(name);
}

BHandler::BHandler(BMessage* archive)
    : BArchivable(archive), fToken(Registry::Default().Add(this, velmoor::HandlerKind::kHandler))
{
    const char* name = nullptr;
    if (archive != nullptr && archive->FindString("_name", &name) == B_OK)
        SetName(name);
}

BHandler::~BHandler()
{
    if (fLooper != nullptr && fLooper != this)
        fLooper->RemoveHandler(this);
    Registry::Default().Remove(fToken);
}

status_t BHandler::Archive(BMessage* into, bool deep) const
{
    status_t status = BArchivable::Archive(into, deep);
    if (status == B_OK && fHasName)
        status = into->AddString("_name", fName.c_str());
    return status;
}

BArchivable* BHandler::Instantiate(BMessage* from)
{
    if (!validate_instantiation(from, "BHandler"))
        return nullptr;
    return new (std::nothrow) BHandler(from);
}

void BHandler::MessageReceived(BMessage* message)
{
    if (fNextHandler != nullptr)
        fNextHandler->MessageReceived(message);
}

BLooper* BHandler::Looper() const
{
    return fLooper;
}

void BHandler::SetName(const char* name)
{
    // Keeps a null name apart from an empty one: Name() returns null only for the former, and
    // Archive() then writes no "_name".
    fHasName = name != nullptr;
    fName = name != nullptr ? name : "";
}

const char* BHandler::Name() const
{
    return fHasName ? fName.c_str() : nullptr;
}

void BHandler::SetNextHandler(BHandler* handler)
{
    fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const
{
    return fNextHandler;
}

bool BHandler::LockLooper()
{
    BLooper* looper = fLooper;
    if (looper == nullptr || !looper->Lock())
        return false;
    // The handler may have moved to another looper while this thread waited, so the lock obtained
    // could be the wrong one; it is given back and the caller gets false.
    if (fLooper != looper) {
        looper->Unlock();
        return false;
    }
    return true;
}

void BHandler::UnlockLooper()
{
    if (fLooper != nullptr)
        fLooper->Unlock();
}

BHandler* BHandler::ResolveSpecifier(BMessage*, int32, BMessage*, int32, const char*)
{
    return this;
}

status_t BHandler::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    return data->AddString("suites", "suite/vnd.Velmoor-handler");
}
