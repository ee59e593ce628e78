// The connection between a client control and a picker program: the message codes, the
// fields they carry, the MIME type every picker supports, and the few helpers that read and
// write a color in a message. Clients (the color well) and pickers both use this header and
// nothing else of each other; it is all inline, so a program that links only the platform
// library can use it too.
//
// A client launches a picker with kInitiateConnection as the launch message; the picker's panel
// answers kOpenConnection with its own address. From then on the two send each other
// one-way messages through the messengers in "be:clientAddress" and "be:serverAddress"; every
// color travels as the four bytes of an rgb_color in a B_RGB_COLOR_TYPE field. Colors go both
// ways as B_VALUE_CHANGED, a cancel as B_CANCEL; kServerQuitting always ends a connection.
#ifndef COLOR_PICKER_PROTOCOL_H
#define COLOR_PICKER_PROTOCOL_H

#include <AppDefs.h>
#include <GraphicsDefs.h>
#include <Message.h>
#include <OS.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <cstring>

// The type every picker program declares as supported, so a client can launch the preferred
// picker by it. One object in a program, so the pointer is the same wherever it is taken.
inline constexpr char kColorPickerType[] = "application/x-vnd.Velmoor-ColorPicker";

// Client to picker, as the launch message: open a panel for this control, from this color.
constexpr uint32 kInitiateConnection = B_FOUR_CHAR_CODE("init");
// Picker to client: the panel exists; "be:serverAddress" is its address.
constexpr uint32 kOpenConnection = B_FOUR_CHAR_CODE("open");
// Client to picker: the client control is going away; the picker quits.
constexpr uint32 kCloseConnection = B_FOUR_CHAR_CODE("clse");
// Picker to client: the panel is being destroyed, the connection is over.
constexpr uint32 kServerQuitting = B_FOUR_CHAR_CODE("quit");
// Picker to client: the user accepted the color. Sent to a panel by anyone, it acts as OK.
constexpr uint32 kApplyValue = B_FOUR_CHAR_CODE("done");
// Client to picker: bring the panel to the front.
constexpr uint32 kActivateWindow = B_FOUR_CHAR_CODE("awin");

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

// The dragged-color message (B_PASTE) that swatches, wells and picker views drag, and that a
// color dropped from another program becomes: "#RRGGBB" text and the color.
constexpr const char* kDraggedTextField = "text/plain"; // B_MIME_TYPE, 7 bytes, no terminator
constexpr const char* kDraggedColorField = "RGBColor";  // B_RGB_COLOR_TYPE

// The first item of the named B_RGB_COLOR_TYPE field; false when there is none or it is
// shorter than a color (a shorter item holds no color).
inline bool FindColor(const BMessage* message, const char* name, rgb_color* color)
{
    const void* data = nullptr;
    ssize_t size = 0;
    if (message == nullptr || color == nullptr ||
        message->FindData(name, B_RGB_COLOR_TYPE, 0, &data, &size) != B_OK ||
        size < static_cast<ssize_t>(sizeof(rgb_color)))
        return false;
    memcpy(color, data, sizeof(rgb_color));
    return true;
}

// The color of the message's first B_RGB_COLOR_TYPE field, whatever its name: how a dropped
// message is read.
inline bool FindFirstColor(const BMessage* message, rgb_color* color)
{
    char* name = nullptr;
    type_code type = 0;
    if (message == nullptr || message->GetInfo(B_RGB_COLOR_TYPE, 0, &name, &type) != B_OK)
        return false;
    return FindColor(message, name, color);
}

// Adds the color as one fixed-size item of B_RGB_COLOR_TYPE.
inline status_t AddColor(BMessage* message, const char* name, rgb_color color)
{
    return message->AddData(name, B_RGB_COLOR_TYPE, &color, sizeof(color));
}

// A color notification: B_VALUE_CHANGED with "be:value" and "when" (now).
inline BMessage MakeColorChange(rgb_color color)
{
    BMessage message(B_VALUE_CHANGED);
    AddColor(&message, kValueField, color);
    message.AddInt64(kWhenField, system_time());
    return message;
}

#endif // COLOR_PICKER_PROTOCOL_H
