// The CLIPBOARD and PRIMARY selections, each served on an xcb connection and thread of its own
// (Clipboard.cpp), behind Backend::SetClipboardText and GetClipboardText.
#ifndef VELMOOR_X11_CLIPBOARD_H
#define VELMOOR_X11_CLIPBOARD_H

#include "interface/Backend.h"

#include <string>

namespace velmoor::x11 {

status_t SetSelectionText(const std::string& text, ClipboardSelection selection);
status_t GetSelectionText(std::string* text, bigtime_t timeout, ClipboardSelection selection);

} // namespace velmoor::x11

#endif // VELMOOR_X11_CLIPBOARD_H
