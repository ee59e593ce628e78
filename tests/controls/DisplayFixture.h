// The controls tests' display: one private X server of the display harness (tests/harness) for
// the whole test program, started before any test touches the display, with DISPLAY pointing
// at it, so the windows the tests make in this process are real X windows. Input goes through
// the harness (XTest, which the server treats as the user's own); pixels are read back from
// the root window.
#ifndef VELMOOR_TESTS_CONTROLS_DISPLAY_FIXTURE_H
#define VELMOOR_TESTS_CONTROLS_DISPLAY_FIXTURE_H

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

#include "DisplayHarness.h"

#include <string>
#include <vector>

namespace velmoor::test {

// True when the private server runs (set up by the test environment).
bool HaveDisplay();
// The server; only while HaveDisplay().
DisplayServer& Server();

// Pointer and keys, as a user would give them.
void MovePointer(BPoint screen);
void PressButton(int button = 1);
void ReleaseButton(int button = 1);
void Click(BPoint screen, int button = 1);

enum class KeyModifier
{
    kNone,
    kShift,
    kControl
};
// Keys by their X names ("Return", "Escape", "Down", "BackSpace", "a", ...), with the
// modifier held around them (and Shift wherever the key needs it).
void PressKey(const std::string& keysymName, KeyModifier modifier = KeyModifier::kNone);
// Types text, with Shift where a character needs it.
void Type(const std::string& text);

// The screen's pixels in an area, row by row.
struct Pixels
{
    int32 width = 0;
    int32 height = 0;
    std::vector<rgb_color> colors;
    rgb_color At(int32 x, int32 y) const { return colors[y * width + x]; }
};
Pixels Capture(BRect screenArea);
// Writes the pixels as a PNG file; false when it cannot.
bool WritePng(const Pixels& pixels, const std::string& path);

// The size hints a window manager reads from the shown top-level window titled title:
// minimum and maximum width and height (-1 when not set).
struct SizeHints
{
    bool found = false;
    int32 minWidth = -1, minHeight = -1, maxWidth = -1, maxHeight = -1;
};
SizeHints WindowSizeHints(const std::string& title);

// True while some program holds the keyboard and the pointer (as an open menu does).
bool InputIsGrabbed();

// Reads the CLIPBOARD selection as text the way another program does.
bool ReadClipboard(std::string* text);

} // namespace velmoor::test

#endif // VELMOOR_TESTS_CONTROLS_DISPLAY_FIXTURE_H
