/*
 * Defines the one object behind the header's extern MIME type pointer.
 */
#include "ColorPickerProtocol.h"

const char* const kColorPickerType = "application/x-vnd.Velmoor-ColorPicker";
