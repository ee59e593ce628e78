/*
 * Makes a private segment, maps it here and has the server attach it by id. The id stays pending
 * until IsAttached() reads the server's answer and marks the segment for removal. Create(),
 * DetachFromServer() and Destroy() all settle a pending attach through that call, so the
 * connection must stay open until Destroy() is done.
 */
#include "x11/ShmSegment.h"
#include "x11/Xcb.h"

#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace velmoor::x11 {

ShmSegment::~ShmSegment()
{
    Destroy();
}

bool ShmSegment::Create(xcb_connection_t* connection, size_t size, AttachCheck check)
{
    Destroy();
    if (size == 0)
        return false;
    int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        // Without this the segment would outlive the process.
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    xcb_shm_seg_t segment = xcb_generate_id(connection);
    xcb_void_cookie_t attach = xcb_shm_attach_checked(connection, segment, id, 0);
    fConnection = connection;
    fAddress = static_cast<uint8*>(address);
    fSize = size;
    fSegment = segment;
    fAttached = true;
    fPendingAttach = attach;
    fPendingId = id;
    if (check == AttachCheck::kLater) {
        fPendingSync = xcb_get_input_focus(connection);
        xcb_flush(connection);
        return true;
    }
    // IsAttached() has already marked the id for removal, so only the mapping is left to undo.
    if (!IsAttached()) {
        shmdt(address);
        fAddress = nullptr;
        fSize = 0;
        fSegment = 0;
        return false;
    }
    return true;
}

bool ShmSegment::IsAttached()
{
    if (fPendingId >= 0) {
        if (fPendingSync.sequence != 0) {
            // The reply comes after any attach error, so xcb_request_check() then finds the
            // outcome already known.
            Reply<xcb_get_input_focus_reply_t>(
                xcb_get_input_focus_reply(fConnection, fPendingSync, nullptr));
            fPendingSync = {0};
        }
        Reply<xcb_generic_error_t> error(xcb_request_check(fConnection, fPendingAttach));
        // Once the server holds it (or failed to), the segment goes when the last user detaches.
        shmctl(fPendingId, IPC_RMID, nullptr);
        fPendingId = -1;
        fAttached = error == nullptr;
    }
    return fAttached;
}

void ShmSegment::DetachFromServer()
{
    if (!IsAttached())
        return;
    xcb_shm_detach(fConnection, fSegment);
    xcb_flush(fConnection);
    fAttached = false;
}

void ShmSegment::Destroy()
{
    if (fAddress == nullptr)
        return;
    // Must come before the fields are cleared: it needs the segment's id.
    DetachFromServer();
    shmdt(fAddress);
    fAddress = nullptr;
    fSize = 0;
    fSegment = 0;
}

} // namespace velmoor::x11
