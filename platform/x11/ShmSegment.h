// A System V shared-memory segment attached to the X server (MIT-SHM), so that images pass
// between the program and the server without being copied through the socket.
#ifndef VELMOOR_X11_SHM_SEGMENT_H
#define VELMOOR_X11_SHM_SEGMENT_H

#include <SupportDefs.h>

#include <cstddef>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace velmoor::x11 {

class ShmSegment
{
public:
    ShmSegment() = default;
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    // Creates and attaches a segment of size bytes; false when the server cannot use it (no
    // extension, or the server cannot see this process's segments), in which case nothing is
    // left over.
    bool Create(xcb_connection_t* connection, size_t size);
    void Destroy();
    // The server lets go of the segment; this process keeps its memory until Destroy().
    void DetachFromServer();

    bool IsValid() const { return fAddress != nullptr; }
    uint8* Address() const { return fAddress; }
    size_t Size() const { return fSize; }
    xcb_shm_seg_t Segment() const { return fSegment; }

private:
    xcb_connection_t* fConnection = nullptr;
    uint8* fAddress = nullptr;
    size_t fSize = 0;
    xcb_shm_seg_t fSegment = 0;
    bool fAttached = false;
};

} // namespace velmoor::x11

#endif // VELMOOR_X11_SHM_SEGMENT_H
