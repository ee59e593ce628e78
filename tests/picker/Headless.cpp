// Windows made in the test process itself draw into memory, whatever DISPLAY says; the programs
// under test get the private X server's display from the harness. The test process works in
// a private HOME and XDG folders, as the palette of a panel built here reads and writes the
// user's settings.
#include "TestEnvironment.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

const bool sHeadless = [] {
    unsetenv("DISPLAY");
    static auto environment = std::make_unique<velmoor::test::TestEnvironment>();
    // As a program's start would make it, for the palettes built here.
    mkdir((environment->ConfigHome() + "/velmoor").c_str(), 0700);
    return true;
}();

} // namespace
