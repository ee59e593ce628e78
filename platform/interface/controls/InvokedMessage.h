// The message a control or a menu item sends when it is invoked.
#ifndef VELMOOR_INTERFACE_CONTROLS_INVOKED_MESSAGE_H
#define VELMOOR_INTERFACE_CONTROLS_INVOKED_MESSAGE_H

#include <Errors.h>
#include <Message.h>
#include <OS.h>

namespace velmoor {

// A copy of message, or else of the model, stamped with the time (unless it has one) and with
// its source. B_BAD_VALUE where there is neither.
inline status_t CopyInvokedMessage(const BMessage* message, const BMessage* model,
                                   const void* source, BMessage* copy)
{
    const BMessage* from = message != nullptr ? message : model;
    if (from == nullptr)
        return B_BAD_VALUE;
    *copy = *from;
    if (!copy->HasData("when", B_INT64_TYPE))
        copy->AddInt64("when", system_time());
    copy->RemoveName("source");
    copy->AddPointer("source", source);
    return B_OK;
}

} // namespace velmoor

#endif // VELMOOR_INTERFACE_CONTROLS_INVOKED_MESSAGE_H
