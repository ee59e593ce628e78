/*
 * Holds one display server for the whole test program and wraps it in free functions for input,
 * screen capture and window queries. The googletest environment creates the server before the
 * first test and drops it after the last. The wrappers reach it through sDisplay and test
 * HaveDisplay() first, so without a running server input does nothing and queries return empty or
 * false results.
 */
#include "DisplayFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace velmoor::test {

namespace {

// WM_NORMAL_HINTS: flags first; PMinSize and PMaxSize say which sizes are set.
constexpr uint32_t kMinSizeFlag = 16;
constexpr uint32_t kMaxSizeFlag = 32;

class Display : public testing::Environment
{
public:
    void SetUp() override
    {
        DisplayServer::Options options;
        options.height = 1024;
        fServer = std::make_unique<DisplayServer>(options);
        // DISPLAY changes only once the server runs, and must be set before a test opens its X
        // connection.
        if (fServer->IsRunning())
            setenv("DISPLAY", fServer->Display().c_str(), 1);
    }

    void TearDown() override { fServer.reset(); }

    std::unique_ptr<DisplayServer> fServer;
};

// Registered during static initialization, ahead of RUN_ALL_TESTS(). googletest owns the object
// and deletes it, so it must not be deleted here.
Display* sDisplay = static_cast<Display*>(testing::AddGlobalTestEnvironment(new Display));

} // namespace

bool HaveDisplay()
{
    return sDisplay->fServer != nullptr && sDisplay->fServer->IsRunning();
}

// Dereferences without a check: before SetUp() and after TearDown() the pointer is null.
DisplayServer& Server()
{
    return *sDisplay->fServer;
}

void MovePointer(BPoint screen)
{
    if (HaveDisplay())
        Server().MoveTo(static_cast<int32_t>(screen.x), static_cast<int32_t>(screen.y));
}

void PressButton(int button)
{
    if (HaveDisplay())
        Server().Press(button);
}

void ReleaseButton(int button)
{
    if (HaveDisplay())
        Server().Release(button);
}

// Moves first so that the press and the release both land on the given point.
void Click(BPoint screen, int button)
{
    MovePointer(screen);
    PressButton(button);
    ReleaseButton(button);
}

void PressKey(const std::string& keysymName, KeyModifier modifier)
{
    if (!HaveDisplay())
        return;
    const char* held = modifier == KeyModifier::kShift     ? "Shift_L"
                       : modifier == KeyModifier::kControl ? "Control_L"
                                                           : nullptr;
    if (held != nullptr)
        Server().KeyDown(held);
    Server().TypeKey(keysymName);
    if (held != nullptr)
        Server().KeyUp(held);
}

void Type(const std::string& text)
{
    if (HaveDisplay())
        Server().TypeText(text);
}

Pixels Capture(BRect area)
{
    Pixels pixels;
    if (!HaveDisplay())
        return pixels;
    // BRect edges are inclusive, so the size is one more than the difference: left 10 and right 19
    // give IntegerWidth() 9, but 10 pixels.
    Image image = Server().Capture(static_cast<int32_t>(area.left), static_cast<int32_t>(area.top),
                                   area.IntegerWidth() + 1, area.IntegerHeight() + 1);
    pixels.width = image.width;
    pixels.height = image.height;
    pixels.colors.reserve(image.pixels.size());
    for (uint32_t pixel : image.pixels) {
        Rgb rgb = ToRgb(pixel);
        pixels.colors.push_back({rgb.red, rgb.green, rgb.blue, 255});
    }
    return pixels;
}

bool WritePng(const Pixels& pixels, const std::string& path)
{
    Image image;
    image.width = pixels.width;
    image.height = pixels.height;
    image.pixels.reserve(pixels.colors.size());
    // Packs as 0xAARRGGBB with alpha forced to opaque; red 255, green 128, blue 0 becomes
    // 0xffff8000.
    for (rgb_color c : pixels.colors)
        image.pixels.push_back(0xff000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 |
                               c.blue);
    return image.width > 0 && image.height > 0 && image.SavePng(path);
}

SizeHints WindowSizeHints(const std::string& title)
{
    SizeHints hints;
    if (!HaveDisplay())
        return hints;
    xcb_window_t window = Server().WaitForWindow(title, 0);
    if (window == 0)
        return hints;
    std::vector<uint32_t> values = Server().Property32(window, "WM_NORMAL_HINTS");
    // The full property has 18 values; a shorter one counts as not found. Flags of 48 fill both
    // pairs below, while 16 leaves the maximum at -1.
    if (values.size() < 18)
        return hints;
    hints.found = true;
    if (values[0] & kMinSizeFlag) {
        hints.minWidth = static_cast<int32>(values[5]);
        hints.minHeight = static_cast<int32>(values[6]);
    }
    if (values[0] & kMaxSizeFlag) {
        hints.maxWidth = static_cast<int32>(values[7]);
        hints.maxHeight = static_cast<int32>(values[8]);
    }
    return hints;
}

bool InputIsGrabbed()
{
    return HaveDisplay() && Server().InputIsGrabbed();
}

bool ReadClipboard(std::string* text)
{
    return HaveDisplay() && Server().ReadClipboard(text);
}

} // namespace velmoor::test
