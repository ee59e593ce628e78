/*
 * Passes each text request to the default display backend, looked up anew on every call, and
 * answers B_ERROR itself when there is none.
 */
#include "interface/Clipboard.h"

namespace velmoor::clipboard {

status_t SetText(const std::string& text, Selection selection)
{
    Backend* backend = Backend::Default();
    return backend != nullptr ? backend->SetClipboardText(text, selection) : B_ERROR;
}

status_t GetText(std::string* text, bigtime_t timeout, Selection selection)
{
    Backend* backend = Backend::Default();
    return backend != nullptr ? backend->GetClipboardText(text, timeout, selection) : B_ERROR;
}

} // namespace velmoor::clipboard
