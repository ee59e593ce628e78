// Type codes of message fields and resources.
#ifndef _TYPE_CONSTANTS_H
#define _TYPE_CONSTANTS_H

#include <SupportDefs.h>

// Turns four-letter tags into distinct 32-bit type_code values at compile time, first letter in
// the highest byte, so they can serve as case labels; a literal of any other length does not
// compile.
constexpr type_code B_ANY_TYPE = B_FOUR_CHAR_CODE("ANYT");
constexpr type_code B_BOOL_TYPE = B_FOUR_CHAR_CODE("BOOL");
constexpr type_code B_INT8_TYPE = B_FOUR_CHAR_CODE("BYTE");
constexpr type_code B_INT16_TYPE = B_FOUR_CHAR_CODE("SHRT");
// LONG here means 32 bits, whatever the width of the compiler's own long; 64-bit integers use LLNG
// below.
constexpr type_code B_INT32_TYPE = B_FOUR_CHAR_CODE("LONG");
constexpr type_code B_INT64_TYPE = B_FOUR_CHAR_CODE("LLNG");
// Signedness is part of the code: ULNG and LONG compare unequal though both name 32-bit integers.
constexpr type_code B_UINT32_TYPE = B_FOUR_CHAR_CODE("ULNG");
constexpr type_code B_FLOAT_TYPE = B_FOUR_CHAR_CODE("FLOT");
constexpr type_code B_DOUBLE_TYPE = B_FOUR_CHAR_CODE("DBLE");
constexpr type_code B_STRING_TYPE = B_FOUR_CHAR_CODE("CSTR");
constexpr type_code B_POINT_TYPE = B_FOUR_CHAR_CODE("BPNT");
constexpr type_code B_RECT_TYPE = B_FOUR_CHAR_CODE("RECT");
constexpr type_code B_SIZE_TYPE = B_FOUR_CHAR_CODE("SIZE");
constexpr type_code B_MESSENGER_TYPE = B_FOUR_CHAR_CODE("MSNG");
constexpr type_code B_MESSAGE_TYPE = B_FOUR_CHAR_CODE("MSGG");
constexpr type_code B_POINTER_TYPE = B_FOUR_CHAR_CODE("PNTR");
constexpr type_code B_RAW_TYPE = B_FOUR_CHAR_CODE("RAWT");
constexpr type_code B_MIME_TYPE = B_FOUR_CHAR_CODE("MIME");
constexpr type_code B_RGB_COLOR_TYPE = B_FOUR_CHAR_CODE("RGBC");
constexpr type_code B_VECTOR_ICON_TYPE = B_FOUR_CHAR_CODE("VICN");
constexpr type_code B_APP_FLAGS_TYPE = B_FOUR_CHAR_CODE("APPF");
constexpr type_code B_VERSION_INFO_TYPE = B_FOUR_CHAR_CODE("APPV");
// Differs from B_MIME_TYPE only in the lowest byte, S (0x53) against E (0x45), so compare all 32
// bits.
constexpr type_code B_MIME_STRING_TYPE = B_FOUR_CHAR_CODE("MIMS");

#endif // _TYPE_CONSTANTS_H
