/*
 * Starts the probe and plays a user's pointer input against it on a display server. A test first
 * gets the running program from StartProbe(), turns window positions into screen points with
 * InWindow(), drags with PressAndMove() and MoveOn(), and then checks the output through
 * LinesWith().
 */
#include "DndTestSupport.h"

#include <cstdlib>

namespace velmoor::test {

std::unique_ptr<TestProgram> StartProbe(DisplayServer& server,
                                        const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& titles, std::string* error)
{
    std::vector<std::string> argv = {VELMOOR_DND_PROBE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto program = std::make_unique<TestProgram>(server, argv);
    if (!program->WaitForLine("ready")) {
        *error = "the probe did not start";
        return nullptr;
    }
    // "ready" does not prove that a window is on the screen, so each title is awaited too.
    for (const std::string& title : titles) {
        xcb_window_t window = server.WaitForWindow(title);
        if (window == 0) {
            *error = "no window " + title;
            return nullptr;
        }
    }
    return program;
}

ScreenPoint InWindow(DisplayServer& server, const std::string& title, int32_t x, int32_t y)
{
    WindowGeometry geometry = server.Geometry(server.WaitForWindow(title));
    return ScreenPoint{geometry.x + x, geometry.y + y};
}

void PressAndMove(DisplayServer& server, ScreenPoint from, ScreenPoint to, int steps,
                  Microseconds pause)
{
    // The pointer is in place before the press, so the button goes down exactly at from.
    server.MoveTo(from.x, from.y);
    Pause(pause);
    server.Press(1);
    Pause(pause);
    MoveOn(server, from, to, steps, pause);
}

void MoveOn(DisplayServer& server, ScreenPoint from, ScreenPoint to, int steps, Microseconds pause)
{
    for (int i = 1; i <= steps; i++) {
        // Multiplies before dividing, so rounding never adds up: 100 to 130 in 4 steps gives 107,
        // 115, 122, 130, ending exactly on to.
        server.MoveTo(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        Pause(pause);
    }
}

std::vector<std::string> LinesWith(TestProgram& program, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : program.Lines()) {
        // Searching backwards from position 0 can only match at the start of the line.
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    }
    return found;
}

} // namespace velmoor::test
