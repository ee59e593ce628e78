// The backend of a process without a display: its windows keep their picture in memory and
// nothing reaches a screen, so that a program's windows lay out, draw and handle their
// messages the same way. It has no screen, no pointer and no input of its own.
//
// Threads: as for every backend, any thread may call it.
#ifndef VELMOOR_INTERFACE_MEMORY_BACKEND_H
#define VELMOOR_INTERFACE_MEMORY_BACKEND_H

#include "interface/Backend.h"

namespace velmoor {

class MemoryBackend : public Backend
{
public:
    // The process's one memory backend.
    static MemoryBackend* Get();

    std::unique_ptr<BackendWindow> CreateWindow(const WindowSetup& setup,
                                                WindowEventSink* sink) override;
    BRect ScreenFrame() override;
    std::vector<BRect> Monitors() override;
    status_t CaptureScreenImage(clipping_rect area, bool withCursor, ScreenImage* image) override;
    status_t CaptureScreen(clipping_rect area, bool withCursor, uint8* bits,
                           int32 bytesPerRow) override;
    bigtime_t ClickSpeed() override;
    uint32 Modifiers() override;
    void PointerState(BPoint* screenWhere, uint32* buttons) override;
    void MovePointerBy(int32 dx, int32 dy) override;
    int32 CurrentWorkspace() override;
    int32 CountWorkspaces() override;
    void ReleaseCursor(uint32 handle) override;
    status_t StartDrag(BackendWindow* source, const BMessage& message, DragImage image) override;
    status_t SetClipboardText(const std::string& text, ClipboardSelection selection) override;
    status_t GetClipboardText(std::string* text, bigtime_t timeout,
                              ClipboardSelection selection) override;
};

} // namespace velmoor

#endif // VELMOOR_INTERFACE_MEMORY_BACKEND_H
