// The desktop's clipboard for text, as the text views use it: the display backend's CLIPBOARD
// selection, and the PRIMARY selection that selecting text offers and the middle button
// pastes. Any thread may call these.
#ifndef VELMOOR_INTERFACE_CLIPBOARD_H
#define VELMOOR_INTERFACE_CLIPBOARD_H

#include <SupportDefs.h>

#include "interface/Backend.h"

#include <string>

namespace velmoor::clipboard {

using Selection = ClipboardSelection;

// Makes the text the clipboard's content, offered to every program until another one takes
// the clipboard. B_ERROR without a display.
status_t SetText(const std::string& text, Selection selection = Selection::kClipboard);

// The clipboard's text (UTF-8), from this program or another one; B_TIMED_OUT when its owner
// does not answer in time, B_NAME_NOT_FOUND when the clipboard is empty or holds no text.
status_t GetText(std::string* text, bigtime_t timeout = 1000000,
                 Selection selection = Selection::kClipboard);

} // namespace velmoor::clipboard

#endif // VELMOOR_INTERFACE_CLIPBOARD_H
