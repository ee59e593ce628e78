// These tests run without a display: windows then draw into memory, whatever DISPLAY says.
#include <cstdlib>

namespace {

const bool sHeadless = [] {
    unsetenv("DISPLAY");
    return true;
}();

} // namespace
