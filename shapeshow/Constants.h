// What Shapeshow's application and view share.
#ifndef SHAPESHOW_CONSTANTS_H
#define SHAPESHOW_CONSTANTS_H

#include <SupportDefs.h>

constexpr const char* kShapeshowSig = "application/x-vnd.Velmoor-Shapeshow";
// The picker type, which the wells launch by.
constexpr const char* kVelmoorColorPickerSig = "application/x-vnd.Velmoor-ColorPicker";
// The "Default" entry, and the preferred picker when none is set.
constexpr const char* kTintbarSig = "application/x-vnd.Velmoor-Tintbar";

// The wells' model messages.
constexpr uint32 kMsgTriangle = 'tria';
constexpr uint32 kMsgSquare = 'squa';
constexpr uint32 kMsgCircle = 'circ';
// A picker menu entry; its string "signature" names the picker.
constexpr uint32 kMsgSetPreferredColorPicker = 'spcp';

#endif // SHAPESHOW_CONSTANTS_H
