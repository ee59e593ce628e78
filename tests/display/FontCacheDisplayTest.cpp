// The platform's font cache across starts of a real program: the first start on a machine (or
// after its fonts or their configuration changed) asks fontconfig and keeps the answer, and
// the next one draws the same text without fontconfig reading its configuration at all.
#include "DisplayHarness.h"
#include "TestEnvironment.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using velmoor::test::DisplayServer;
using velmoor::test::Image;
using velmoor::test::Rgb;
using velmoor::test::TestProgram;
using velmoor::test::WindowGeometry;

namespace {

// What fontconfig itself names as the desktop's sans-serif font at the system font's size.
std::string SystemFontFile()
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:pixelsize=12"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* matched = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* value = nullptr;
    if (matched != nullptr && FcPatternGetString(matched, FC_FILE, 0, &value) == FcResultMatch)
        file = reinterpret_cast<const char*>(value);
    if (matched != nullptr)
        FcPatternDestroy(matched);
    FcPatternDestroy(pattern);
    return file;
}

// The file the cache names for the regular system font (its entry's key is family, style and
// face, all but the face empty); empty when it names none.
std::string CachedSystemFont(const std::string& cacheFile)
{
    std::string text = velmoor::test::ReadFile(cacheFile);
    std::string entry = "\n\x1f\x1f"
                        "0\t";
    size_t at = text.find(entry);
    if (at == std::string::npos)
        return std::string();
    size_t start = at + entry.size();
    size_t end = text.find('\t', start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

size_t Ink(const Image& image)
{
    size_t count = 0;
    for (uint32_t pixel : image.pixels)
        count += (pixel & 0xffffff) != 0xffffff;
    return count;
}

std::string Said(TestProgram& program)
{
    std::string text;
    for (const std::string& line : program.Lines())
        text += " [" + line + "]";
    return text;
}

// The probe's window once its picture shows (the white top right of it); window 0 when it
// never did.
struct Shown
{
    xcb_window_t window = 0;
    WindowGeometry geometry;
};

Shown WaitShown(DisplayServer& server, TestProgram& program, const std::string& title)
{
    Shown shown;
    if (!program.WaitForLine("drawn 1"))
        return shown;
    xcb_window_t window = server.WaitForWindow(title);
    if (window == 0)
        return shown;
    shown.geometry = server.Geometry(window);
    const WindowGeometry& g = shown.geometry;
    if (server.WaitForPixel(g.x + 150, g.y + 20, [](Rgb c) { return c == Rgb{255, 255, 255}; }))
        shown.window = window;
    return shown;
}

// "Sharp edges" in the system font, its baseline 60 points down, from 20 across.
Image ProbeText(DisplayServer& server, const Shown& shown)
{
    const WindowGeometry& g = shown.geometry;
    return server.Capture(g.x + 15, g.y + 40, 120, 28);
}

// How many configuration files fontconfig said it read (with FC_DEBUG=1024).
size_t ConfigurationFilesRead(TestProgram& program)
{
    size_t read = 0;
    for (const std::string& line : program.Lines())
        read += line.find("Loading config file") != std::string::npos;
    return read;
}

} // namespace

TEST(FontCacheDisplayTest, TheFirstStartKeepsFontconfigsAnswerAndTheNextDrawsTheSameWithoutIt)
{
    DisplayServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    std::string cacheHome = ::testing::TempDir() + "velmoor-font-cache-" + std::to_string(getpid());
    std::filesystem::remove_all(cacheHome);
    std::filesystem::create_directories(cacheHome);
    std::string cacheFile = cacheHome + "/velmoor/font-cache";
    // Both starts share the cache; fontconfig names each configuration file as it reads it.
    std::map<std::string, std::string> environment = {{"XDG_CACHE_HOME", cacheHome},
                                                      {"FC_DEBUG", "1024"}};
    Image text[2];
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        TestProgram program(
            server,
            {VELMOOR_DISPLAY_PROBE, "--title", "Cached", "--picture", "--frame", "100,100,299,199"},
            environment);
        Shown shown = WaitShown(server, program, "Cached");
        ASSERT_NE(shown.window, 0u) << Said(program);
        text[start] = ProbeText(server, shown);
        if (start == 0) {
            // Written once the font is made, which the picture does not wait for.
            EXPECT_TRUE(velmoor::test::WaitFor([&] {
                return !CachedSystemFont(cacheFile).empty();
            })) << velmoor::test::ReadFile(cacheFile);
            EXPECT_EQ(CachedSystemFont(cacheFile), SystemFontFile())
                << "the font fontconfig names for the system font";
        }
        program.Send("quit");
        ASSERT_TRUE(program.WaitForExit());
        if (start == 0)
            EXPECT_GT(ConfigurationFilesRead(program), 0u)
                << "with an empty cache fontconfig is asked";
        else
            EXPECT_EQ(ConfigurationFilesRead(program), 0u)
                << "the cache answered:" << Said(program);
        ASSERT_TRUE(server.WaitForWindowGone(shown.window));
    }
    EXPECT_GT(Ink(text[0]), 100u) << "the text is drawn";
    EXPECT_TRUE(text[0].pixels == text[1].pixels) << "in the same font both times";
    std::filesystem::remove_all(cacheHome);
}

// A first start reads fontconfig's configuration the platform's quicker way, unless fontconfig
// is asked to say what it does (FC_DEBUG), when it reads it all itself: both draw the same
// text, in the font fontconfig names.
TEST(FontCacheDisplayTest, TheQuickerReadOfTheConfigurationDrawsAsFontconfigsOwn)
{
    DisplayServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    std::string root = ::testing::TempDir() + "velmoor-font-read-" + std::to_string(getpid());
    Image text[2];
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start == 0 ? "the platform's read" : "fontconfig's own read");
        // Each start with an empty cache of its own.
        std::string cacheHome = root + "/" + std::to_string(start);
        std::filesystem::remove_all(cacheHome);
        std::filesystem::create_directories(cacheHome);
        std::map<std::string, std::string> environment = {{"XDG_CACHE_HOME", cacheHome}};
        if (start == 1)
            environment["FC_DEBUG"] = "1024";
        TestProgram program(
            server,
            {VELMOOR_DISPLAY_PROBE, "--title", "Read", "--picture", "--frame", "100,100,299,199"},
            environment);
        Shown shown = WaitShown(server, program, "Read");
        ASSERT_NE(shown.window, 0u) << Said(program);
        text[start] = ProbeText(server, shown);
        std::string cacheFile = cacheHome + "/velmoor/font-cache";
        EXPECT_TRUE(velmoor::test::WaitFor([&] { return !CachedSystemFont(cacheFile).empty(); }))
            << velmoor::test::ReadFile(cacheFile);
        EXPECT_EQ(CachedSystemFont(cacheFile), SystemFontFile());
        program.Send("quit");
        ASSERT_TRUE(program.WaitForExit());
        if (start == 1) {
            EXPECT_GT(ConfigurationFilesRead(program), 0u) << "fontconfig read it itself";
        }
        ASSERT_TRUE(server.WaitForWindowGone(shown.window));
    }
    EXPECT_GT(Ink(text[0]), 100u) << "the text is drawn";
    EXPECT_TRUE(text[0].pixels == text[1].pixels) << "in the same font both ways";
    std::filesystem::remove_all(root);
}

// Where fontconfig's configuration cannot be read, fontconfig says so and takes its built-in
// one: the program still finds a font and draws its text (and keeps what it found).
TEST(FontCacheDisplayTest, WithoutFontconfigsConfigurationTheTextIsStillDrawn)
{
    DisplayServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    std::string cacheHome =
        ::testing::TempDir() + "velmoor-font-fallback-" + std::to_string(getpid());
    std::filesystem::remove_all(cacheHome);
    std::filesystem::create_directories(cacheHome);
    TestProgram program(
        server,
        {VELMOOR_DISPLAY_PROBE, "--title", "Fallback", "--picture", "--frame", "100,100,299,199"},
        {{"XDG_CACHE_HOME", cacheHome}, {"FONTCONFIG_FILE", cacheHome + "/no-such-fonts.conf"}});
    Shown shown = WaitShown(server, program, "Fallback");
    ASSERT_NE(shown.window, 0u) << Said(program);
    EXPECT_GT(Ink(ProbeText(server, shown)), 100u) << "the text is drawn";
    EXPECT_TRUE(velmoor::test::WaitFor(
        [&] { return !CachedSystemFont(cacheHome + "/velmoor/font-cache").empty(); }));
    program.Send("quit");
    EXPECT_TRUE(program.WaitForExit());
    std::filesystem::remove_all(cacheHome);
}
