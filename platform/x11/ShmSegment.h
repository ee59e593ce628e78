// A System V shared-memory segment attached to the X server (MIT-SHM), so that images pass
// between the program and the server without being copied through the socket.
#ifndef VELMOOR_X11_SHM_SEGMENT_H
#define VELMOOR_X11_SHM_SEGMENT_H

#include <SupportDefs.h>

#include <cstddef>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace velmoor::x11 {

// Whether Create waits for the server's answer to the attach or leaves it to IsAttached().
enum class AttachCheck
{
    kWait,
    kLater
};

class ShmSegment
{
public:
    ShmSegment() = default;
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    // Creates and attaches a segment of size bytes; false when the server cannot use it (no
    // extension, or the server cannot see this process's segments), in which case nothing is
    // left over. With AttachCheck::kLater it returns once the attach is sent, and a server that
    // refuses the segment shows in IsAttached(); the memory is this process's all the same.
    bool Create(xcb_connection_t* connection, size_t size, AttachCheck check = AttachCheck::kWait);
    void Destroy();
    // The server lets go of the segment; this process keeps its memory until Destroy().
    void DetachFromServer();

    bool IsValid() const { return fAddress != nullptr; }
    // Whether the server holds the segment; the first call after a kLater create waits for
    // its answer.
    bool IsAttached();
    uint8* Address() const { return fAddress; }
    size_t Size() const { return fSize; }
    xcb_shm_seg_t Segment() const { return fSegment; }

private:
    xcb_connection_t* fConnection = nullptr;
    uint8* fAddress = nullptr;
    size_t fSize = 0;
    xcb_shm_seg_t fSegment = 0;
    bool fAttached = false;
    // The attach whose answer has not been read yet (kLater), and the segment's id until then.
    xcb_void_cookie_t fPendingAttach = {0};
    int fPendingId = -1;
    // A round trip sent behind the attach: once its reply is read, so is any error of the
    // attach, and checking it costs no second round trip.
    xcb_get_input_focus_cookie_t fPendingSync = {0};
};

} // namespace velmoor::x11

#endif // VELMOOR_X11_SHM_SEGMENT_H
