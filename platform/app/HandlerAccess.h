/*
 * Reads a BHandler's registry token for code that is not part of the class.
 */
#ifndef VELMOOR_APP_HANDLER_ACCESS_H
#define VELMOOR_APP_HANDLER_ACCESS_H

#include <Handler.h>

namespace velmoor {

struct HandlerAccess
{
    static int32 Token(const BHandler* handler) { return handler->fToken; }
};

} // namespace velmoor

#endif // VELMOOR_APP_HANDLER_ACCESS_H
