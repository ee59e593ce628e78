// Type codes of message fields and resources.
#ifndef _TYPE_CONSTANTS_H
#define _TYPE_CONSTANTS_H

#include <SupportDefs.h>

constexpr type_code B_ANY_TYPE = 'ANYT';
constexpr type_code B_BOOL_TYPE = 'BOOL';
constexpr type_code B_INT8_TYPE = 'BYTE';
constexpr type_code B_INT16_TYPE = 'SHRT';
constexpr type_code B_INT32_TYPE = 'LONG';
constexpr type_code B_INT64_TYPE = 'LLNG';
constexpr type_code B_UINT32_TYPE = 'ULNG';
constexpr type_code B_FLOAT_TYPE = 'FLOT';
constexpr type_code B_DOUBLE_TYPE = 'DBLE';
constexpr type_code B_STRING_TYPE = 'CSTR';
constexpr type_code B_POINT_TYPE = 'BPNT';
constexpr type_code B_RECT_TYPE = 'RECT';
constexpr type_code B_SIZE_TYPE = 'SIZE';
constexpr type_code B_MESSENGER_TYPE = 'MSNG';
constexpr type_code B_MESSAGE_TYPE = 'MSGG';
constexpr type_code B_POINTER_TYPE = 'PNTR';
constexpr type_code B_RAW_TYPE = 'RAWT';
constexpr type_code B_MIME_TYPE = 'MIME';
constexpr type_code B_RGB_COLOR_TYPE = 'RGBC';
constexpr type_code B_VECTOR_ICON_TYPE = 'VICN';
constexpr type_code B_APP_FLAGS_TYPE = 'APPF';
constexpr type_code B_VERSION_INFO_TYPE = 'APPV';
constexpr type_code B_MIME_STRING_TYPE = 'MIMS';

#endif // _TYPE_CONSTANTS_H
