// iconc as the build runs it: a source in, the binary, a C++ array and a PNG out.
#include "interface/drawing/IconRenderer.h"
#include "interface/icons/IconFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary directory, where sources are written, iconc is run through the
// shell and its output files are read back.
class IconCompiler : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/iconc-test-XXXXXX";
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // directory.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDirectory = pattern;
    }
    void TearDown() override { fs::remove_all(fDirectory); }

    std::string Path(const char* name) const { return (fDirectory / name).string(); }

    void Write(const char* name, const std::string& text) const
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before iconc starts.
        std::ofstream(Path(name)) << text;
    }

    // A missing file reads as an empty string, so callers check the content or the size before
    // they index into it.
    std::string Read(const char* name) const
    {
        std::ifstream file(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Returns the exit code, or -1 if the status is not a normal exit. The arguments reach the
    // shell unquoted, so spaces separate them. Each run overwrites stderr.txt, which therefore
    // holds the messages of the last run only.
    int Run(const std::string& arguments) const
    {
        std::string command =
            std::string(VELMOOR_ICONC) + " " + arguments + " 2>" + Path("stderr.txt");
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path fDirectory;
};

const char* kSource = R"(
    style ink #336699
    path disc { circle 32 32 24 }
    shape fill ink disc
)";

// Reads four bytes, highest first: 00 00 00 30 gives 48. The caller makes sure that they exist.
// Without the cast to uint8, a signed char of 0x80 or more would set the upper bits too.
uint32 BigEndian(const std::string& bytes, size_t at)
{
    uint32 value = 0;
    for (size_t i = 0; i < 4; i++)
        value = value << 8 | static_cast<uint8>(bytes[at + i]);
    return value;
}

} // namespace

TEST_F(IconCompiler, WritesBinaryArrayAndPicture)
{
    Write("disc.icon", kSource);
    ASSERT_EQ(Run(Path("disc.icon") + " -o " + Path("disc.ncif") + " --cpp " + Path("disc.cpp") +
                  " --name kDisc --png " + Path("disc.png") + " --size 48"),
              0)
        << Read("stderr.txt");

    std::string binary = Read("disc.ncif");
    velmoor::icons::Icon icon;
    ASSERT_EQ(
        velmoor::icons::Decode(reinterpret_cast<const uint8*>(binary.data()), binary.size(), icon),
        B_OK);
    EXPECT_EQ(icon.shapes.size(), 1u);

    std::string cpp = Read("disc.cpp");
    EXPECT_NE(cpp.find("const uint8 kDisc[] = {"), std::string::npos) << cpp;
    EXPECT_NE(cpp.find("const size_t kDiscSize = sizeof(kDisc);"), std::string::npos);
    char first[16];
    // Built from the letters so that the expected text, "0x6e, 0x63,", follows from the magic.
    snprintf(first, sizeof(first), "0x%02x, 0x%02x,", 'n', 'c');
    EXPECT_NE(cpp.find(first), std::string::npos);
    // One value per byte of the binary.
    size_t values = 0;
    for (size_t at = cpp.find("0x"); at != std::string::npos; at = cpp.find("0x", at + 1))
        values++;
    // Counting "0x" works only while the array's bytes are the only hexadecimal numbers in the
    // generated source.
    EXPECT_EQ(values, binary.size());

    std::string png = Read("disc.png");
    // A PNG starts with 8 signature bytes, a 4 byte chunk length and the type IHDR at 12; width
    // and height follow at 16 and 20, which makes 24 bytes.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian(png, 16), 48u);
    EXPECT_EQ(BigEndian(png, 20), 48u);
}

// The pixels written are the icon as the program would draw it into a bitmap of that side.
TEST_F(IconCompiler, WritesTheIconDrawnAtASide)
{
    Write("disc.icon", kSource);
    ASSERT_EQ(Run(Path("disc.icon") + " -o " + Path("disc.ncif") + " --cpp " + Path("disc.cpp") +
                  " --name kDisc --pixels 9"),
              0)
        << Read("stderr.txt");
    std::string cpp = Read("disc.cpp");
    EXPECT_NE(cpp.find("const int32 kDiscPixelsSide = 9;"), std::string::npos) << cpp;
    // The search includes the brackets, so it finds the pixel array and not the icon's own array
    // or the side constant.
    size_t start = cpp.find("const uint8 kDiscPixels[] = {");
    ASSERT_NE(start, std::string::npos) << cpp;
    std::vector<uint8> written;
    // Stops at the end of this array. When no "0x" is left, npos is larger than the end position
    // and also ends the loop.
    for (size_t at = cpp.find("0x", start); at < cpp.find("};", start); at = cpp.find("0x", at + 1))
        written.push_back(static_cast<uint8>(std::strtoul(cpp.c_str() + at, nullptr, 16)));

    std::string binary = Read("disc.ncif");
    std::vector<uint8> drawn(9 * 9 * 4, 0);
    ASSERT_EQ(velmoor::icons::Render(reinterpret_cast<const uint8*>(binary.data()), binary.size(),
                                     drawn.data(), 9, 9, 9 * 4),
              B_OK);
    EXPECT_EQ(written, drawn);
    // Pixel (4, 4) is the middle of 9 x 9, and 3 selects its alpha byte. This rules out two equal
    // but empty pictures.
    EXPECT_EQ(drawn[(4 * 9 + 4) * 4 + 3], 255); // the disc's middle, opaque
}

TEST_F(IconCompiler, BadSourceFailsWithItsLineAndWritesNothing)
{
    Write("bad.icon", "style ink #336699\npath disc { circle 32 32 24 }\nshape fill ink ring\n");
    // Exit code 1 means that the input could not be compiled; wrong arguments give 2.
    EXPECT_EQ(Run(Path("bad.icon") + " -o " + Path("bad.ncif")), 1);
    EXPECT_NE(Read("stderr.txt").find("bad.icon:3: no path named 'ring'"), std::string::npos)
        << Read("stderr.txt");
    EXPECT_FALSE(fs::exists(Path("bad.ncif")));
    // The temporary name is checked as well, so a failed run leaves no half-made output behind.
    EXPECT_FALSE(fs::exists(Path("bad.ncif.tmp")));
}

TEST_F(IconCompiler, RefusesBadArguments)
{
    Write("disc.icon", kSource);
    // These are missing companions (--png without --size, --cpp without --name), numbers that are
    // zero or have trailing text, a name that is no C++ identifier, --pixels without --cpp, and an
    // unknown option.
    const std::string cases[] = {
        "",
        Path("disc.icon") + " --png " + Path("x.png"),
        Path("disc.icon") + " --png " + Path("x.png") + " --size 0",
        Path("disc.icon") + " --png " + Path("x.png") + " --size 12px",
        Path("disc.icon") + " --cpp " + Path("x.cpp"),
        Path("disc.icon") + " --cpp " + Path("x.cpp") + " --name 1bad",
        Path("disc.icon") + " --cpp " + Path("x.cpp") + " --name kX --pixels 0",
        Path("disc.icon") + " --cpp " + Path("x.cpp") + " --name kX --pixels 9x9",
        Path("disc.icon") + " --png " + Path("x.png") + " --size 9 --pixels 9",
        Path("disc.icon") + " --frobnicate",
    };
    for (const std::string& arguments : cases) {
        EXPECT_EQ(Run(arguments), 2) << arguments;
        EXPECT_FALSE(fs::exists(Path("x.png")));
        EXPECT_FALSE(fs::exists(Path("x.cpp")));
    }
    // The arguments are well formed here, so the missing source counts as a failed compilation and
    // not as wrong usage.
    EXPECT_EQ(Run(Path("missing.icon") + " -o " + Path("x.ncif")), 1);
}
