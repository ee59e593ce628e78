// Cursor theme files: the image of the nearest size, broken files refused without reading past
// them, and a theme's cursor found through the themes it inherits.
#include "x11/CursorTheme.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using velmoor::test::XcursorFile;

TEST(CursorThemeTest, TakesTheImageOfTheNearestSize)
{
    // The sizes are out of order on purpose of the check: a parser that took the first or last
    // image would fail some case. A wanted 28 is 4 away from both 24 and 32 and takes the 24, 30
    // is nearer to 32, and sizes beyond either end take the outermost image.
    std::vector<uint8> file = XcursorFile({{24, 0xff0000ff}, {48, 0xff00ff00}, {32, 0xffff0000}});
    struct Case
    {
        int32 wanted;
        int32 side;
        uint32 color;
    } cases[] = {{1, 24, 0xff0000ff},  {24, 24, 0xff0000ff}, {28, 24, 0xff0000ff},
                 {30, 32, 0xffff0000}, {44, 48, 0xff00ff00}, {96, 48, 0xff00ff00}};
    for (const Case& c : cases) {
        velmoor::x11::ThemeCursor cursor;
        ASSERT_TRUE(velmoor::x11::ParseXcursor(file.data(), file.size(), c.wanted, &cursor))
            << c.wanted;
        EXPECT_EQ(cursor.width, c.side) << c.wanted;
        EXPECT_EQ(cursor.height, c.side) << c.wanted;
        EXPECT_EQ(cursor.hotX, c.side / 2) << c.wanted;
        // Fatal, because the next line reads the last pixel, which must exist. That pixel shows
        // that the image was read to its end.
        ASSERT_EQ(cursor.pixels.size(), size_t(c.side) * size_t(c.side));
        EXPECT_EQ(cursor.pixels.back(), c.color) << c.wanted;
    }
}

TEST(CursorThemeTest, BrokenFilesAreRefused)
{
    std::vector<uint8> good = XcursorFile({{8, 0xff000000}});
    velmoor::x11::ThemeCursor cursor;
    // Every shorter length is tried, from an empty file to one missing its last byte. Each cut is
    // a vector of just that size, so a memory checker can notice a read past the end.
    for (size_t size = 0; size < good.size(); size++) {
        std::vector<uint8> cut(good.begin(), good.begin() + long(size));
        EXPECT_FALSE(velmoor::x11::ParseXcursor(cut.data(), cut.size(), 8, &cursor)) << size;
    }
    // Returns a copy of the good file with one 32-bit field replaced, low byte first as Xcursor
    // files store it: 0x100000 becomes 00 00 10 00. The good bytes stay as they are for the next
    // case.
    auto patched = [&](size_t offset, uint32 value) {
        std::vector<uint8> bytes = good;
        for (int i = 0; i < 4; i++)
            bytes[offset + size_t(i)] = uint8(value >> (8 * i));
        return bytes;
    };
    // The offsets follow the file's layout: a header of 16 bytes with the entry count at 12, one
    // table entry of 12 bytes with its type at 16 and the image's position at 24, then the image
    // at 28. Within the image the width is at 16 and the hot spot's x at 24; 9 lies outside a
    // picture 8 wide.
    struct Case
    {
        const char* what;
        std::vector<uint8> bytes;
    } cases[] = {
        {"magic", patched(0, 0x12345678)},
        {"header smaller than itself", patched(4, 8)},
        {"entries past the end", patched(12, 0xffff)},
        {"image past the end", patched(24, 0x7fffffff)},
        {"width too large", patched(28 + 16, 0x100000)},
        {"hot spot outside", patched(28 + 24, 9)},
        {"no image entry", patched(16, 0xfffe0001)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(velmoor::x11::ParseXcursor(c.bytes.data(), c.bytes.size(), 8, &cursor))
            << c.what;
    // The unchanged file is still accepted, so the refusals above come from the patches.
    EXPECT_TRUE(velmoor::x11::ParseXcursor(good.data(), good.size(), 8, &cursor));
}

TEST(CursorThemeTest, ACursorIsFoundThroughTheThemesItInherits)
{
    // The process id keeps test programs running at the same time out of each other's folders.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("velmoor-cursor-theme-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "child");
    std::filesystem::create_directories(root / "parent" / "cursors");
    // A loop of inheritance ends too.
    std::ofstream(root / "child" / "index.theme") << "[Icon Theme]\nInherits=loop, parent\n";
    std::filesystem::create_directories(root / "loop");
    std::ofstream(root / "loop" / "index.theme") << "[Icon Theme]\nInherits=loop\n";
    std::vector<uint8> file = XcursorFile({{24, 0xff112233}, {48, 0xff445566}});
    std::ofstream(root / "parent" / "cursors" / "crosshair", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // The first folder does not exist, so the search must pass over it to reach the second.
    setenv("XCURSOR_PATH", ("/nonexistent:" + root.string()).c_str(), 1);

    velmoor::x11::ThemeCursor cursor;
    ASSERT_TRUE(velmoor::x11::LoadThemeCursor("child", "crosshair", 48, &cursor));
    EXPECT_EQ(cursor.width, 48);
    EXPECT_EQ(cursor.pixels.front(), 0xff445566u);
    EXPECT_FALSE(velmoor::x11::LoadThemeCursor("child", "text", 48, &cursor));
    // Inherits itself and has no cursors, so the search must end with a failure instead of going
    // round.
    EXPECT_FALSE(velmoor::x11::LoadThemeCursor("loop", "crosshair", 48, &cursor));
    EXPECT_FALSE(
        velmoor::x11::LoadThemeCursor("child", "../parent/cursors/crosshair", 48, &cursor));
    // The environment belongs to the whole process, so a later test would otherwise search in the
    // folder removed below.
    unsetenv("XCURSOR_PATH");
    std::filesystem::remove_all(root);
}

} // namespace
