// The connection between a client control and a picker program: the message codes, the
// fields they carry and the MIME type every picker supports.
//
// A client launches a picker with kInitiateConnection as the launch message; the picker's panel
// answers kOpenConnection with its own address. From then on the two send each other
// one-way messages through the messengers in "be:clientAddress" and "be:serverAddress"; every
// color travels as the four bytes of an rgb_color in a B_RGB_COLOR_TYPE field. Colors go both
// ways as B_VALUE_CHANGED, a cancel as B_CANCEL; kServerQuitting always ends a connection.
#ifndef COLOR_PICKER_PROTOCOL_H
#define COLOR_PICKER_PROTOCOL_H

#include <SupportDefs.h>

// The type every picker program declares as supported, so a client can launch the preferred
// picker by it. A single object (ColorPickerProtocol.cpp, built into whichever library speaks
// the protocol), so the pointer is the same everywhere in a program.
extern const char* const kColorPickerType;

// Client to picker, as the launch message: open a panel for this control, from this color.
constexpr uint32 kInitiateConnection = 'init';
// Picker to client: the panel exists; "be:serverAddress" is its address.
constexpr uint32 kOpenConnection = 'open';
// Client to picker: the client control is going away; the picker quits.
constexpr uint32 kCloseConnection = 'clse';
// Picker to client: the panel is being destroyed, the connection is over.
constexpr uint32 kServerQuitting = 'quit';
// Picker to client: the user accepted the color. Sent to a panel by anyone, it acts as OK.
constexpr uint32 kApplyValue = 'done';
// Client to picker: bring the panel to the front.
constexpr uint32 kActivateWindow = 'awin';

// Fields of kInitiateConnection, in the order a client adds them.
constexpr const char* kTargetNameField = "be:targetName";           // string
constexpr const char* kInvokePointField = "be:invokePoint";         // point, screen coordinates
constexpr const char* kValueField = "be:value";                     // B_RGB_COLOR_TYPE, 4 bytes
constexpr const char* kWhenField = "when";                          // int64, sender's system time
constexpr const char* kRequestedValuesField = "be:requestedValues"; // int32 B_RGB_COLOR_TYPE
constexpr const char* kClientAddressField = "be:clientAddress";     // messenger
// Fields of kOpenConnection.
constexpr const char* kServerAddressField = "be:serverAddress";   // messenger
constexpr const char* kProvidedValuesField = "be:providedValues"; // int32 B_RGB_COLOR_TYPE
// Marks the B_VALUE_CHANGED that a panel makes of kInitiateConnection for its picker view.
constexpr const char* kInitialValueField = "be:initialValue"; // bool, true

#endif // COLOR_PICKER_PROTOCOL_H
