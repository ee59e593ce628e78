// BHandler: an object that messages are addressed to.
//
// A handler belongs to at most one looper and runs its hooks in that looper's thread. A message
// that a handler does not take is passed with BHandler::MessageReceived to its next handler, and
// from the last one to nobody (the looper itself ends the chain).
#ifndef _HANDLER_H
#define _HANDLER_H

#include <Archivable.h>
#include <SupportDefs.h>

#include <string>

class BLooper;
class BMessage;

namespace velmoor {
struct HandlerAccess;
}

class VELMOOR_EXPORT BHandler : public BArchivable
{
public:
    explicit BHandler(const char* name = nullptr);
    explicit BHandler(BMessage* archive);
    ~BHandler() override;

    status_t Archive(BMessage* into, bool deep = true) const override;
    static BArchivable* Instantiate(BMessage* from);

    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const;
    void SetName(const char* name);
    const char* Name() const;
    virtual void SetNextHandler(BHandler* handler);
    BHandler* NextHandler() const;

    // Locks the looper this handler belongs to; false when it has none or it is gone.
    bool LockLooper();
    void UnlockLooper();

    // Scripting: the base handler resolves nothing further and names its own suite.
    virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                       int32 what, const char* property);
    virtual status_t GetSupportedSuites(BMessage* data);

private:
    friend class BLooper;
    friend struct velmoor::HandlerAccess;

    std::string fName;
    bool fHasName = false;
    BLooper* fLooper = nullptr;
    BHandler* fNextHandler = nullptr;
    int32 fToken;
};

#endif // _HANDLER_H
