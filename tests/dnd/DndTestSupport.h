// What the drag and drop display tests share: starting the probe, finding its windows, and a
// drag made of real pointer input (press, moves with pauses, release).
#ifndef VELMOOR_TESTS_DND_TEST_SUPPORT_H
#define VELMOOR_TESTS_DND_TEST_SUPPORT_H

#include "DisplayHarness.h"

#include <memory>
#include <string>
#include <vector>

namespace velmoor::test {

struct ScreenPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

// A probe program (tests/dnd/DndProbe.cpp) started with the arguments, once it said "ready"
// and its windows are on the screen; null (with the reason in *error) when it did not start.
std::unique_ptr<TestProgram> StartProbe(DisplayServer& server,
                                        const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& titles, std::string* error);

// The point (x, y) of a window's content, on the screen.
ScreenPoint InWindow(DisplayServer& server, const std::string& title, int32_t x, int32_t y);

// Presses at from, moves to to in steps with a pause after each; keeps the button down.
void PressAndMove(DisplayServer& server, ScreenPoint from, ScreenPoint to, int steps = 8,
                  Microseconds pause = 20000);
// Moves on in steps, button still held.
void MoveOn(DisplayServer& server, ScreenPoint from, ScreenPoint to, int steps = 4,
            Microseconds pause = 20000);

// Lines of the program that begin with prefix.
std::vector<std::string> LinesWith(TestProgram& program, const std::string& prefix);

} // namespace velmoor::test

#endif // VELMOOR_TESTS_DND_TEST_SUPPORT_H
