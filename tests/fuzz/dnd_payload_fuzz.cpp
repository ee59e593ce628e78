// What another program drops (x11/DndPayload): every kind and format from arbitrary bytes,
// never a crash; an accepted drop is a B_PASTE message whose text and color fields read back,
// and a refused one leaves the message as it was. The first byte picks the kind and format.
#include <AppDefs.h>
#include <TypeConstants.h>

#include "x11/DndPayload.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using velmoor::dnd::DataKind;
    const DataKind kinds[] = {DataKind::kMessage, DataKind::kColor, DataKind::kUtf8Text,
                              DataKind::kLatin1Text};
    DataKind kind = kinds[data[0] & 3];
    int format = (data[0] & 4) ? 16 : 8;
    BMessage message('keep');
    status_t status = velmoor::dnd::MessageFromData(kind, data + 1, size - 1, format, &message);
    if (status != B_OK) {
        if (message.what != 'keep' || !message.IsEmpty())
            abort();
        return 0;
    }
    if (kind == DataKind::kMessage)
        return 0;
    const void* field = nullptr;
    ssize_t length = 0;
    if (message.what != B_PASTE ||
        message.FindData("text/plain", B_MIME_TYPE, 0, &field, &length) != B_OK || length <= 0)
        abort();
    if (kind == DataKind::kColor &&
        (message.FindData("RGBColor", B_RGB_COLOR_TYPE, 0, &field, &length) != B_OK || length != 4))
        abort();
    // Whatever was accepted is offered again the same way.
    velmoor::dnd::Offer offer;
    if (velmoor::dnd::MakeOffer(message, &offer) != B_OK || !offer.hasText)
        abort();
    return 0;
}
