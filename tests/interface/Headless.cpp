// These tests run without a display: windows then draw into memory, whatever DISPLAY says.
// What the platform keeps in the user's folders (the font cache) goes to a folder of the
// test's own.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string sScratch;

const bool sHeadless = [] {
    unsetenv("DISPLAY");
    std::string base = "/tmp/velmoor-interface-tests-XXXXXX";
    std::vector<char> path(base.begin(), base.end());
    path.push_back('\0');
    if (mkdtemp(path.data()) != nullptr) {
        sScratch = path.data();
        setenv("XDG_CACHE_HOME", path.data(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(sScratch, ignored);
        });
    }
    return true;
}();

} // namespace
