/*
 * Implements the backend interface with no display behind it. CreateWindow() hands out
 * MemoryWindow objects, whose one real resource is a pixel buffer sized by ResizeBuffer() and
 * reached through Buffer(). Calls that would show, move or present something do nothing, queries
 * give fixed answers, and captures, drags and clipboard calls return an error at once.
 */
#include "interface/MemoryBackend.h"

#include <vector>

namespace velmoor {

namespace {

constexpr bigtime_t kClickSpeed = 400000;

class MemoryWindow : public BackendWindow
{
public:
    explicit MemoryWindow(uint32 workspaces) : fWorkspaces(workspaces) {}

    void SetTitle(const std::string&) override {}
    void SetIcon(const std::vector<uint32>&) override {}
    void SetStyle(window_look, window_feel, uint32) override {}
    void SetSizeLimits(int32, int32, int32, int32) override {}
    void SetWorkspaces(uint32 workspaces) override { fWorkspaces = workspaces; }
    uint32 Workspaces() override { return fWorkspaces; }

    void Map() override {}
    void Unmap() override {}
    void Activate() override {}
    void Minimize(Minimizing) override {}
    void MoveTo(int32, int32) override {}
    void ResizeTo(int32, int32) override {}

    // The pointer is to the member itself, so a later ResizeBuffer() changes what its holder sees.
    PixelBuffer* Buffer() override { return fBuffer.bits != nullptr ? &fBuffer : nullptr; }
    status_t ResizeBuffer(int32 width, int32 height) override
    {
        // Widened to size_t before multiplying, so a large size doesn't overflow int32. A 100 by
        // 50 buffer takes 20000 bytes in rows of 400. The old picture is cleared, not kept.
        fMemory.assign(size_t(width) * size_t(height) * 4, 0);
        // Set again after every assign(), which may move the memory and leave the old address
        // dangling.
        fBuffer = {fMemory.data(), width, height, width * 4, B_RGB32};
        return B_OK;
    }
    void WaitForPresent() override {}
    void Present(const BRegion&) override {}
    void Sync() override {}

    void SetCursor(const std::shared_ptr<const CursorData>&, CursorSync) override {}

private:
    uint32 fWorkspaces;
    std::vector<uint8> fMemory;
    PixelBuffer fBuffer;
};

} // namespace

MemoryBackend* MemoryBackend::Get()
{
    static MemoryBackend sBackend;
    return &sBackend;
}

// The event sink is not kept, so these windows send no events through it.
std::unique_ptr<BackendWindow> MemoryBackend::CreateWindow(const WindowSetup& setup,
                                                           WindowEventSink*)
{
    return std::make_unique<MemoryWindow>(setup.workspaces);
}

BRect MemoryBackend::ScreenFrame()
{
    return BRect();
}

std::vector<BRect> MemoryBackend::Monitors()
{
    // One entry, equal to ScreenFrame(), rather than an empty list.
    return {BRect()};
}

status_t MemoryBackend::CaptureScreenImage(clipping_rect, bool, ScreenImage*)
{
    return B_NO_INIT;
}

status_t MemoryBackend::CaptureScreen(clipping_rect, bool, uint8*, int32)
{
    return B_NO_INIT;
}

bigtime_t MemoryBackend::ClickSpeed()
{
    return kClickSpeed;
}

uint32 MemoryBackend::Modifiers()
{
    return 0;
}

// Either pointer may be null when the caller wants only the other value.
void MemoryBackend::PointerState(BPoint* screenWhere, uint32* buttons)
{
    if (screenWhere != nullptr)
        *screenWhere = BPoint();
    if (buttons != nullptr)
        *buttons = 0;
}

void MemoryBackend::MovePointerBy(int32, int32) {}

int32 MemoryBackend::CurrentWorkspace()
{
    return 0;
}

int32 MemoryBackend::CountWorkspaces()
{
    return 1;
}

void MemoryBackend::ReleaseCursor(uint32) {}

status_t MemoryBackend::StartDrag(BackendWindow*, const BMessage&, DragImage)
{
    return B_ERROR;
}

status_t MemoryBackend::SetClipboardText(const std::string&, ClipboardSelection)
{
    return B_ERROR;
}

// Returns without waiting for the timeout and leaves the string untouched.
status_t MemoryBackend::GetClipboardText(std::string*, bigtime_t, ClipboardSelection)
{
    return B_ERROR;
}

} // namespace velmoor
