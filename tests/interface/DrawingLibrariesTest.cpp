// cairo, FreeType and fontconfig (and what they bring) are not loaded as a program starts, only
// as it first draws; a program where they cannot be loaded runs on and draws no text or shapes.
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using velmoor::test::ReadFile;
using velmoor::test::RunProgram;
using velmoor::test::TestEnvironment;
using velmoor::test::WriteFile;

namespace {

// The DT_NEEDED entries of a 64-bit ELF file; empty when it is not one.
std::vector<std::string> NeededLibraries(const std::string& path)
{
    std::string file = ReadFile(path);
    std::vector<std::string> needed;
    Elf64_Ehdr header;
    if (file.size() < sizeof(header))
        return needed;
    std::memcpy(&header, file.data(), sizeof(header));
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return needed;
    auto section = [&](size_t index, Elf64_Shdr* out) {
        size_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
        if (index >= header.e_shnum || at + sizeof(Elf64_Shdr) > file.size())
            return false;
        std::memcpy(out, file.data() + at, sizeof(*out));
        return out->sh_offset + out->sh_size <= file.size();
    };
    for (size_t i = 0; i < header.e_shnum; i++) {
        Elf64_Shdr dynamic, strings;
        if (!section(i, &dynamic) || dynamic.sh_type != SHT_DYNAMIC ||
            !section(dynamic.sh_link, &strings))
            continue;
        for (size_t at = dynamic.sh_offset;
             at + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, file.data() + at, sizeof(entry));
            if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < strings.sh_size)
                needed.emplace_back(file.c_str() + strings.sh_offset + entry.d_un.d_val);
        }
    }
    return needed;
}

TEST(DrawingLibrariesTest, ThePlatformLibraryNeedsNoneOfThemToStart)
{
    std::vector<std::string> needed = NeededLibraries(VELMOOR_LIBRARY_PATH);
    // What the display backend links itself: the reading works.
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libxcb.so.1"), needed.end());
    for (const std::string& library : needed) {
        for (const char* deferred : {"libcairo", "libfontconfig", "libfreetype", "libX11",
                                     "libXext", "libXrender", "libexpat", "libpng", "libz"})
            EXPECT_NE(library.rfind(deferred, 0), 0u) << library;
    }
}

TEST(DrawingLibrariesTest, AProgramLoadsThemWhenItFirstDraws)
{
    TestEnvironment environment;
    std::string output;
    ASSERT_EQ(RunProgram({DRAWING_PROBE_PATH}, &output), 0) << output;
    // The probe links only the platform library: none at start, all of them once it drew.
    EXPECT_NE(output.find("before=\n"), std::string::npos) << output;
    int text = -1, ellipse = -1;
    float width = -1;
    ASSERT_EQ(std::sscanf(output.substr(output.find("text=")).c_str(),
                          "text=%d width=%g ellipse=%d", &text, &width, &ellipse),
              3)
        << output;
    EXPECT_GT(text, 30) << output;
    EXPECT_GT(width, 20) << output;
    EXPECT_GT(ellipse, 500) << "a disc of 31 pixels across; " << output;
    std::string after = output.substr(output.find("after="));
    EXPECT_NE(after.find("libcairo.so.2"), std::string::npos) << output;
    EXPECT_NE(after.find("libfreetype.so.6"), std::string::npos) << output;
}

// Found first through LD_LIBRARY_PATH, an empty file in place of the library cannot be loaded.
TEST(DrawingLibrariesTest, WithoutALibraryNothingIsDrawnAndOneLineSaysWhy)
{
    for (const char* library : {"libcairo.so.2", "libfreetype.so.6"}) {
        SCOPED_TRACE(library);
        TestEnvironment environment;
        ASSERT_TRUE(WriteFile(environment.Root() + "/broken/" + library, ""));
        environment.Set("LD_LIBRARY_PATH", (environment.Root() + "/broken").c_str());
        std::string output;
        ASSERT_EQ(RunProgram({DRAWING_PROBE_PATH}, &output), 0) << output;
        EXPECT_NE(output.find("text=0 width=0 ellipse=0\n"), std::string::npos) << output;
        std::string line = std::string("cannot load ") + library;
        size_t first = output.find(line);
        ASSERT_NE(first, std::string::npos) << output;
        EXPECT_EQ(output.find(line, first + 1), std::string::npos) << "said once; " << output;
        EXPECT_NE(output.find("text and shapes are not drawn", first), std::string::npos) << output;
    }
}

// The drawing probe set to family, started without waiting for it; -1 when it cannot be.
pid_t SpawnProbe(const char* family)
{
    const char* argv[] = {DRAWING_PROBE_PATH, family, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, DRAWING_PROBE_PATH, &actions, nullptr, const_cast<char* const*>(argv),
                    environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

} // namespace

// Programs that ask fontconfig at the same moment each add their answers to the font cache
// file: none is lost to another's write, and the file stays whole.
TEST(FontCacheFileTest, ProgramsWritingAtOnceKeepEachOthersAnswers)
{
    TestEnvironment environment;
    std::string cacheHome = environment.Root() + "/cache";
    environment.Set("XDG_CACHE_HOME", cacheHome.c_str());
    const char* families[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    std::vector<pid_t> children;
    for (const char* family : families) {
        if (pid_t child = SpawnProbe(family); child > 0)
            children.push_back(child);
    }
    ASSERT_EQ(children.size(), std::size(families));
    for (pid_t child : children) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::string text = ReadFile(cacheHome + "/velmoor/font-cache");
    EXPECT_EQ(text.rfind("velmoor-font-cache 1\n", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n') << text;
    for (const char* family : families) {
        // The family's regular face, with the file fontconfig gave for it.
        std::string entry = std::string("\n") + family + "\x1f\x1f" + "0\t/";
        EXPECT_NE(text.find(entry), std::string::npos) << family << "\n" << text;
    }
}

// A program that holds the font cache file without end (stopped while it wrote, say) does not
// freeze the others: they draw, leave the file alone, and write it once it is free.
TEST(FontCacheFileTest, AFileHeldByAnotherProgramDelaysNoDrawing)
{
    TestEnvironment environment;
    std::string cacheHome = environment.Root() + "/cache";
    environment.Set("XDG_CACHE_HOME", cacheHome.c_str());
    std::string directory = cacheHome + "/velmoor";
    ASSERT_EQ(mkdir(cacheHome.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    int held = open((directory + "/font-cache.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    pid_t child = SpawnProbe("DejaVu Serif");
    ASSERT_GT(child, 0);
    int status = -1;
    bool ended = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(ended = waitpid(child, &status, WNOHANG) == child) &&
           std::chrono::steady_clock::now() < deadline)
        usleep(10000);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended) << "the program waited for the file";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string entry = std::string("\nDejaVu Serif\x1f\x1f") + "0\t/";
    EXPECT_EQ(ReadFile(directory + "/font-cache").find(entry), std::string::npos)
        << "written while another program held the file";

    close(held);
    std::string output;
    ASSERT_EQ(RunProgram({DRAWING_PROBE_PATH, "DejaVu Serif"}, &output), 0) << output;
    EXPECT_NE(ReadFile(directory + "/font-cache").find(entry), std::string::npos)
        << "not written once the file was free";
}
