// The installation as a packager or the demo command makes it: staged into a temporary prefix
// by `cmake --install`, then looked at from there, and moved.
#include <File.h>
#include <Resources.h>

#include "InstalledPrograms.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using velmoor::test::Exists;
using velmoor::test::ReadFile;
using velmoor::test::RunProgram;
using velmoor::test::TestEnvironment;

namespace {

constexpr char kPickerType[] = "application/x-vnd.Velmoor-ColorPicker";
constexpr char kTintbarSignature[] = "application/x-vnd.Velmoor-Tintbar";
// Relative to the prefix, so it serves both as the expected start of a program's path and for
// building paths under fPrefix. It holds a blank, which the launcher entries have to quote.
const std::string kPickerFolder = "lib/velmoor/add-ons/Color Pickers";

// Both sides of a library comparison go through here, since the loader may name the same file by
// another route, such as bin/../ plus the library folder, or by a link. A path that can't be
// resolved comes back unchanged, so a failed comparison still shows it.
std::string Resolved(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// Every test gets a fixture of its own and so a fresh installation, which it may move or add files
// to without touching another test's. The helpers build their paths from fPrefix at the time of
// the call and therefore keep working after Move.
class InstallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // What the installed programs see must come from the installation alone.
        fEnv.Set("LD_LIBRARY_PATH", nullptr);
        fPrefix = fEnv.Root() + "/stage";
        std::string output;
        int status =
            RunProgram({CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", fPrefix}, &output);
        // A fatal failure in SetUp keeps the test body from running, so no test looks at a
        // half-made installation.
        ASSERT_EQ(status, 0) << output;
    }

    // Builds the probe against the installation's pkg-config files into PREFIX/bin, with an
    // RPATH relative to itself as the installed programs have.
    void BuildProbe(const std::string& package)
    {
        fEnv.Set("PKG_CONFIG_PATH", (fPrefix + "/" + LIBDIR + "/pkgconfig").c_str());
        std::string flags;
        ASSERT_EQ(RunProgram({PKG_CONFIG_PATH_, "--cflags", "--libs", package}, &flags), 0)
            << flags;
        // $ORIGIN has to reach the linker as it stands, for the loader expands it at run time to
        // the folder of the program. From PREFIX/bin the path then leads to PREFIX/LIBDIR,
        // wherever the prefix lies. The source comes before the package's flags because a linker
        // may drop a library that nothing before it has asked for.
        std::vector<std::string> command = {CXX_PATH,     "-std=c++20",
                                            "-o",         fPrefix + "/bin/install_probe",
                                            PROBE_SOURCE, "-Wl,-rpath,$ORIGIN/../" LIBDIR};
        // The flags are split at white space, with no regard to quotes, so no single flag, and
        // thus no path in one, may hold a blank.
        std::istringstream words(flags);
        for (std::string word; words >> word;)
            command.push_back(word);
        // Added as one argument, so it can carry a single flag. An empty one is left out, as the
        // compiler would take an empty argument for a file name.
        if (strlen(PROBE_FLAGS) > 0)
            command.push_back(PROBE_FLAGS);
        // The result is not looked at: when the folder is there already, mkdir fails and changes
        // nothing. Without the folder the compiler could not write the probe.
        mkdir((fPrefix + "/bin").c_str(), 0755);
        std::string output;
        ASSERT_EQ(RunProgram(command, &output), 0) << output;
    }

    // Runs the probe with one command and one argument and gives back what it printed. BuildProbe
    // has to come first. It uses EXPECT, as gtest's ASSERT macros need a function that returns
    // void.
    std::string Probe(const std::string& command, const std::string& argument)
    {
        std::string output;
        EXPECT_EQ(RunProgram({fPrefix + "/bin/install_probe", command, argument}, &output), 0)
            << output;
        return output;
    }

    // Where the dynamic loader finds the platform library for a program, without running it.
    std::string LoadedPlatformLibrary(const std::string& program)
    {
        // With this variable set, glibc's loader prints the libraries it resolved and ends before
        // the program's main, which is also how ldd works.
        fEnv.Set("LD_TRACE_LOADED_OBJECTS", "1");
        std::string output;
        RunProgram({program}, &output);
        // Taken back at once, or the next program run, such as the probe, would be traced too
        // instead of doing its work.
        fEnv.Set("LD_TRACE_LOADED_OBJECTS", nullptr);
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            // A line reads "libvelmoor.so.1 => /stage/lib/libvelmoor.so.1 (0x7f...)", and the text
            // between the arrow and " (" is the path. The well's library does not match, as its
            // name goes on with "-colorwell" before ".so.1".
            size_t arrow = line.find("libvelmoor.so.1 => ");
            if (arrow != std::string::npos) {
                std::string path = line.substr(arrow + strlen("libvelmoor.so.1 => "));
                // For a library that was not found the line ends in "=> not found" and has no "
                // (". The search then gives npos, the whole rest is kept, and "not found" fails
                // the caller's comparison.
                path = path.substr(0, path.find(" ("));
                return Resolved(path);
            }
        }
        // No line named the library at all. The text equals no path, and it brings the loader's
        // output into the failure message.
        return "(not found) " + output;
    }

    // After the rename nothing is left at the old path, so an absolute path kept from the time of
    // the install would lead nowhere. The target must be on the same file system, as rename does
    // not copy; both places lie under fEnv.Root().
    void Move(const std::string& to)
    {
        ASSERT_EQ(rename(fPrefix.c_str(), to.c_str()), 0);
        fPrefix = to;
    }

    TestEnvironment fEnv;
    // Where the installation lies now. Move changes it, so a full path built before a move is
    // stale after it.
    std::string fPrefix;
};

// Reads the signature that the program file itself carries as a resource, which the tests hold
// against what the database says. Empty when there is no such resource.
std::string Signature(const std::string& program)
{
    BFile file(program.c_str(), B_READ_ONLY);
    BResources resources(&file);
    size_t size = 0;
    const char* signature = static_cast<const char*>(resources.LoadResource('MIMS', 1, &size));
    // The length is bounded by the resource's size, so data without a closing zero is not read
    // past its end. The text is copied into the string while the BResources object still lives.
    return signature != nullptr ? std::string(signature, strnlen(signature, size)) : "";
}

// Width and height from a PNG file's header chunk; zero when it is no PNG.
std::pair<uint32, uint32> PngSize(const std::string& path)
{
    std::string data = ReadFile(path);
    // The length is checked first because the reads below go up to byte 23: 8 bytes of signature,
    // 4 of chunk length, 4 of "IHDR", then 4 each for width and height.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        data.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // PNG stores numbers with the high byte first: 00 00 01 00 gives 256. The bytes are read as
    // unsigned, since a plain char of 0x80 or more could turn negative and spoil the upper bits.
    auto big = [&](size_t at) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data() + at);
        return uint32(bytes[0]) << 24 | uint32(bytes[1]) << 16 | uint32(bytes[2]) << 8 | bytes[3];
    };
    return {big(16), big(20)};
}

// Gives the value of the first line that begins with the key and "=", or an empty string when
// there is none. As the match starts at the line's beginning and takes in the "=", "Exec" does not
// find "TryExec=..." and "Name" does not find "Name[de]=...".
std::string DesktopValue(const std::string& entry, const std::string& key)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    }
    return "";
}

} // namespace

TEST_F(InstallTest, PutsLibraryHeadersPackageFilesAndIconsInPlace)
{
    // Each library is looked for under two names: the loader asks for the one ending in ".so.1",
    // while the linker takes the plain ".so" when a program is built with -l.
    for (const char* path :
         {"/" LIBDIR "/libvelmoor.so.1", "/" LIBDIR "/libvelmoor.so", "/include/velmoor/Message.h",
          "/include/velmoor/MimeType.h", "/" LIBDIR "/pkgconfig/velmoor.pc",
          "/" LIBDIR "/libvelmoor-colorwell.so.1", "/" LIBDIR "/libvelmoor-colorwell.so",
          "/include/velmoor/ColorWell.h", "/" LIBDIR "/pkgconfig/velmoor-colorwell.pc"})
        EXPECT_TRUE(Exists(fPrefix + path)) << path;
    // Internal headers stay out.
    EXPECT_FALSE(Exists(fPrefix + "/include/velmoor/app/MessagePrivate.h"));
    EXPECT_FALSE(Exists(fPrefix + "/include/velmoor/MessagePrivate.h"));
    EXPECT_FALSE(Exists(fPrefix + "/include/velmoor/ColorWellPrivate.h"));

    // Each folder must hold a picture of its own size: a 64 pixel icon in 48x48 gives {64, 64} and
    // fails, as does a file that is no PNG, which gives {0, 0}.
    for (uint32 size : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        std::string png = fPrefix + "/share/icons/hicolor/" + std::to_string(size) + "x" +
                          std::to_string(size) + "/apps/velmoor-color-picker.png";
        EXPECT_EQ(PngSize(png), std::make_pair(size, size)) << png;
    }
}

TEST_F(InstallTest, EveryProgramHasALauncherEntryThatStartsTheInstalledFile)
{
    // The table ends with an entry whose name is null.
    for (const InstalledProgram* program = kInstalledPrograms; program->name != nullptr;
         program++) {
        std::string installed = fPrefix + "/" + program->path;
        struct stat info;
        ASSERT_EQ(stat(installed.c_str(), &info), 0) << installed;
        // The execute bit for others is asked for, so a program that only its owner could start
        // fails here.
        EXPECT_TRUE(S_ISREG(info.st_mode) && (info.st_mode & S_IXOTH) != 0) << installed;
        // rfind with position 0 can match at the very start alone, so a result of 0 means "begins
        // with".
        if (program->picker)
            EXPECT_EQ(std::string(program->path).rfind(kPickerFolder + "/", 0), 0u);
        else
            EXPECT_EQ(std::string(program->path).rfind("bin/", 0), 0u);

        // The entry's file name uses the program's name in lower case: "TestMulti" would give
        // velmoor-testmulti.desktop. The values inside the entry keep the name as the table spells
        // it.
        std::string id = program->name;
        for (char& c : id)
            c = static_cast<char>(tolower(c));
        std::string entry = ReadFile(fPrefix + "/share/applications/velmoor-" + id + ".desktop");
        ASSERT_FALSE(entry.empty()) << program->name;
        EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
        EXPECT_EQ(DesktopValue(entry, "Type"), "Application");
        EXPECT_EQ(DesktopValue(entry, "Name"), program->name);
        EXPECT_EQ(DesktopValue(entry, "Icon"), "velmoor-color-picker");
        // Quoted, as the pickers' folder holds a blank.
        EXPECT_EQ(DesktopValue(entry, "Exec"), "\"" + installed + "\"");
        // The same path without quotes: TryExec is a plain path, whereas Exec is a command line
        // that gets split into words. Both are absolute and hold the prefix of the install, so
        // this test does not move it.
        EXPECT_EQ(DesktopValue(entry, "TryExec"), installed);
        // Docks match a window to its launcher by the class of its WM_CLASS.
        EXPECT_EQ(DesktopValue(entry, "StartupWMClass"), program->name);
    }
}

TEST_F(InstallTest, ProgramsFindTheInstalledLibraryWhereverThePrefixLies)
{
    // Through the well's package, which brings the platform's with it.
    BuildProbe("velmoor-colorwell");
    // The lambda captures by reference and reads fPrefix anew on each call, so the second call
    // looks at the moved installation with the same expectations.
    auto check = [&] {
        for (const InstalledProgram* program = kInstalledPrograms; program->name != nullptr;
             program++)
            EXPECT_EQ(LoadedPlatformLibrary(fPrefix + "/" + program->path),
                      Resolved(fPrefix + "/" LIBDIR "/libvelmoor.so.1"))
                << program->name;
        EXPECT_EQ(LoadedPlatformLibrary(fPrefix + "/bin/install_probe"),
                  Resolved(fPrefix + "/" LIBDIR "/libvelmoor.so.1"));
        // It runs, and finds the installation's database through the library's place.
        EXPECT_NE(Probe("type", kPickerType).find("short=Color picker\n"), std::string::npos);
        // The whole answer is compared here, not searched as above, so any further output fails
        // too.
        EXPECT_EQ(Probe("well", "probe"),
                  std::string("value=0x123456 target=") + kPickerType + "\n");
    };
    check();
    Move(fEnv.Root() + "/moved");
    check();
}

// The database names an installation's programs relative to it: the install step's tool
// registers a program, which a program of the installation then finds, also after a move.
TEST_F(InstallTest, PrefixDatabaseNamesProgramsRelativeToThePrefix)
{
    BuildProbe("velmoor-colorwell");
    const std::string relative = kPickerFolder + "/TestMulti";
    // Copied in after the install, so the database made by the install step does not know this
    // program until the tool below is run.
    ASSERT_TRUE(velmoor::test::CopyFile(TEST_PROGRAM_PATH, fPrefix + "/" + relative));
    std::string output;
    // The tool is given the database to write to, the prefix that the stored paths shall be
    // relative to, and the folder whose programs it registers.
    ASSERT_EQ(RunProgram({MIMEINSTALL_PATH, "--database", fPrefix + "/share/velmoor/mime",
                          "--location", fPrefix, fPrefix + "/" + kPickerFolder},
                         &output),
              0)
        << output;
    // The file is named after the signature in lower case with its slash written as %2f:
    // application/x-vnd.Velmoor-TestMulti becomes application%2fx-vnd.velmoor-testmulti.
    std::string entry =
        ReadFile(fPrefix + "/share/velmoor/mime/application%2fx-vnd.velmoor-testmulti");
    EXPECT_NE(entry.find(relative), std::string::npos);
    // Needed besides the check above, since an absolute path would contain the relative one as
    // well and pass that check.
    EXPECT_EQ(entry.find(fPrefix), std::string::npos);

    const char* signature = "application/x-vnd.Velmoor-TestMulti";
    EXPECT_EQ(Probe("app", signature), "path=" + fPrefix + "/" + relative + "\n");
    Move(fEnv.Root() + "/moved");
    // Nothing was registered again after the move. The expected path differs from the one above
    // through fPrefix alone, so the stored relative path must have been joined to the new place.
    EXPECT_EQ(Probe("app", signature), "path=" + fPrefix + "/" + relative + "\n");
}

TEST_F(InstallTest, PrefixDatabaseListsTheInstalledPickersWithTintbarPreferred)
{
    BuildProbe("velmoor-colorwell");
    auto check = [&] {
        std::string answer = Probe("type", kPickerType);
        EXPECT_NE(answer.find("short=Color picker\n"), std::string::npos) << answer;
        std::string icon = ReadFile(PICKER_ICON_PATH);
        ASSERT_FALSE(icon.empty());
        // The probe reports the icon's length in bytes, which is held against the source picture.
        // The closing line break matters: without it "icon=12" would also be found in "icon=123".
        EXPECT_NE(answer.find("icon=" + std::to_string(icon.size()) + "\n"), std::string::npos)
            << answer;
        EXPECT_NE(answer.find(std::string("preferred=") + kTintbarSignature + "\n"),
                  std::string::npos)
            << answer;

        size_t pickers = 0;
        for (const InstalledProgram* program = kInstalledPrograms; program->name != nullptr;
             program++) {
            std::string installed = fPrefix + "/" + program->path;
            // Taken from the installed file, so the database is checked against what each program
            // says of itself and not against a second list kept here.
            std::string signature = Signature(installed);
            ASSERT_FALSE(signature.empty()) << program->name;
            if (program->picker) {
                pickers++;
                EXPECT_NE(answer.find("app=" + signature + " path=" + installed + "\n"),
                          std::string::npos)
                    << answer;
            } else {
                // A program that is no picker must not be offered for the picker type, yet must be
                // found by its own signature. The blank after the signature keeps it from matching
                // a longer one that begins alike.
                EXPECT_EQ(answer.find("app=" + signature + " "), std::string::npos) << answer;
                EXPECT_EQ(Probe("app", signature), "path=" + installed + "\n");
            }
        }
        // Each picker was found above, so an equal count means that the answer lists no further
        // program.
        size_t listed = 0;
        for (size_t at = answer.find("app="); at != std::string::npos;
             at = answer.find("app=", at + 1))
            listed++;
        EXPECT_EQ(listed, pickers) << answer;
    };
    check();
    Move(fEnv.Root() + "/moved");
    check();
}

// A third party's program, built with nothing but the installed headers and pkg-config files
// and the usual strict warnings, gets no warning from any of our headers.
TEST_F(InstallTest, EveryPublicHeaderBuildsCleanlyInAStrictThirdPartyBuild)
{
    std::string source = "// Every installed header.\n";
    std::vector<std::string> headers;
    for (const auto& file : std::filesystem::directory_iterator(fPrefix + "/include/velmoor")) {
        if (file.path().extension() == ".h")
            headers.push_back(file.path().filename().string());
    }
    // A directory is read in no fixed order. Sorting gives the same source, and so the same order
    // of includes, on every run.
    std::sort(headers.begin(), headers.end());
    // Guards against a pass that proves nothing, as a file with few or no includes would build
    // without a warning too.
    ASSERT_GT(headers.size(), 40u);
    for (const std::string& header : headers)
        source += "#include <" + header + ">\n";
    // The comparison is there just to hold the constant: 'abcd' is not 0, so the message gets
    // B_MOUSE_DOWN either way. The program is built but not run.
    source += "int main()\n{\n    BMessage message('abcd' == 0 ? 0 : B_MOUSE_DOWN);\n"
              "    return message.what == B_MOUSE_DOWN ? 0 : 1;\n}\n";
    // The probe's own four-character constant warns too, which shows the warning is on.
    std::string path = fEnv.Root() + "/third_party.cpp";
    {
        // The block ends the stream's life, which writes out and closes the file before the
        // compiler opens it.
        std::ofstream out(path);
        out << source;
    }
    fEnv.Set("PKG_CONFIG_PATH", (fPrefix + "/" + LIBDIR + "/pkgconfig").c_str());
    std::string flags;
    ASSERT_EQ(RunProgram({PKG_CONFIG_PATH_, "--cflags", "--libs", "velmoor-colorwell"}, &flags), 0)
        << flags;
    // Builds with the warnings as errors, so that a single warning shows in the status. The
    // package's flags are added after the file, as the linker wants libraries behind what uses
    // them.
    auto build = [&](const std::string& file) {
        std::vector<std::string> command = {CXX_PATH,
                                            "-std=c++20",
                                            "-Wall",
                                            "-Wextra",
                                            "-Werror",
                                            "-o",
                                            fEnv.Root() + "/third_party",
                                            file};
        std::istringstream words(flags);
        for (std::string word; words >> word;)
            command.push_back(word);
        std::string output;
        int status = RunProgram(command, &output);
        return std::make_pair(status, output);
    };
    auto [withCode, codeOutput] = build(path);
    // If the package's flags switched this warning off for the whole program, the build would
    // succeed here, and the clean second build would prove nothing about the headers.
    EXPECT_NE(withCode, 0) << "the compiler did not warn of 'abcd'";
    // The message must name our file, which tells a real diagnostic from a compiler that failed
    // for some other reason.
    EXPECT_NE(codeOutput.find("third_party.cpp"), std::string::npos) << codeOutput;

    // Without it, nothing warns.
    size_t at = source.find("'abcd' == 0 ? 0 : ");
    // Leaves "BMessage message(B_MOUSE_DOWN);", so the two builds differ in the constant alone.
    // The text must stay the same as in the source put together above.
    source.erase(at, strlen("'abcd' == 0 ? 0 : "));
    {
        std::ofstream out(path);
        out << source;
    }
    auto [status, output] = build(path);
    EXPECT_EQ(status, 0) << output.substr(0, 4000);
}

// What a program can bind to in the installed libraries is what the installed headers mark
// VELMOOR_EXPORT, and nothing of the platform's or the well's insides: the loader has no
// internal symbol to look up. Besides, only the standard library's template instances (weak:
// one per program by the language's rules), the platform's strerror and the linker's markers.
TEST_F(InstallTest, TheLibrariesExportWhatTheHeadersMarkAndNothingElse)
{
    if (SHARED_INTERNALS)
        GTEST_SKIP() << "this build's library exports its insides to the tests";
    std::set<std::string> marked;
    const std::string macro = "VELMOOR_EXPORT";
    // Goes back from a position over blanks, then over letters, digits and underscores, and
    // returns that last word. For "bool OpenDisplay (const char*)" with the position of the
    // parenthesis it gives "OpenDisplay".
    auto identifierBefore = [](const std::string& text, size_t end) {
        while (end > 0 && isspace(static_cast<unsigned char>(text[end - 1])))
            end--;
        size_t start = end;
        while (start > 0 &&
               (isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
            start--;
        return text.substr(start, end - start);
    };
    for (const auto& file : std::filesystem::directory_iterator(fPrefix + "/include/velmoor")) {
        std::string text = ReadFile(file.path().string());
        for (size_t at = text.find(macro); at != std::string::npos;
             at = text.find(macro, at + macro.size())) {
            size_t after = at + macro.size();
            // Eight characters are enough for the longest word looked for, "#define ", which marks
            // the macro's own definition and no exported name. Near the start of the text it takes
            // what there is.
            std::string before = text.substr(at >= 8 ? at - 8 : 0, at >= 8 ? 8 : at);
            if (before.ends_with("#define "))
                continue;
            if (before.ends_with("class ") || before.ends_with("struct ")) {
                // The search starts behind the blank after the macro: "class VELMOOR_EXPORT BView
                // : public" gives "BView".
                size_t end = text.find_first_of(" :\n{;", after + 1);
                marked.insert(text.substr(after + 1, end - after - 1));
                continue;
            }
            // A function (its name is before the parenthesis) or a variable (before the ';').
            size_t end = text.find_first_of("(;", after);
            ASSERT_NE(end, std::string::npos) << file.path();
            marked.insert(identifierBefore(text, end));
        }
    }
    // One name of each kind, a class, a function and a variable, shows that every branch above
    // found something. With too few marks the comparison below would blame the libraries.
    ASSERT_TRUE(marked.count("BView") && marked.count("OpenDisplay") && marked.count("be_app"))
        << "the installed headers mark too little";

    const std::set<std::string> others = {"strerror", "__lsan_default_suppressions", "_edata",
                                          "_end", "__bss_start"};
    std::set<std::string> exported;
    std::vector<std::string> unexpected;
    std::string symbols;
    // The two listings are joined because the headers share one folder: a marked name may come
    // from either library.
    for (const char* name : {"libvelmoor.so.1", "libvelmoor-colorwell.so.1"}) {
        std::string library = fPrefix + "/" + LIBDIR + "/" + name, listing;
        ASSERT_EQ(RunProgram({NM_PATH, "-D", "--defined-only", "-C", library}, &listing), 0)
            << listing;
        symbols += listing;
    }
    std::istringstream lines(symbols);
    for (std::string line; std::getline(lines, line);) {
        // "0000000000012340 T BView::Draw(BRect)"
        size_t typeAt = line.find(' ');
        ASSERT_TRUE(typeAt != std::string::npos && typeAt + 3 < line.size()) << line;
        char type = line[typeAt + 1];
        std::string name = line.substr(typeAt + 3);
        // What a symbol stands for ("__odr_asan.": the address sanitizer's mark of a variable).
        for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
                                   "construction vtable for ", "non-virtual thunk to ",
                                   "virtual thunk to ", "__odr_asan."}) {
            if (name.starts_with(prefix))
                name.erase(0, strlen(prefix));
        }
        // The outermost name: "BView" of "BView::Draw(BRect)", "OpenDisplay" of
        // "velmoor::OpenDisplay(char const*)", "std" of "void std::deque<...>::...".
        std::string qualified = name.substr(0, name.find_first_of("(<"));
        qualified = qualified.substr(qualified.rfind(' ') + 1);
        std::string owner = qualified.substr(0, qualified.find("::"));
        if (owner == "velmoor")
            owner = qualified.substr(strlen("velmoor::"), qualified.find("::", 9) - 9);
        exported.insert(owner);
        // nm writes W and V for weak symbols and u for unique global ones. A std symbol of another
        // type is reported.
        bool weak = type == 'W' || type == 'V' || type == 'u';
        if (!marked.count(owner) && !others.count(owner) && !(owner == "std" && weak))
            unexpected.push_back(line);
    }
    std::string listed;
    for (size_t i = 0; i < unexpected.size() && i < 20; i++)
        listed += "\n" + unexpected[i];
    EXPECT_TRUE(unexpected.empty())
        << unexpected.size() << " symbols not of the public API:" << listed;

    // The other direction: a name that the headers mark but neither library defines would fail a
    // user's program at link time.
    std::string missing;
    for (const std::string& name : marked) {
        if (!exported.count(name))
            missing += " " + name;
    }
    EXPECT_TRUE(missing.empty()) << "marked but not exported:" << missing;
}

// The install manifest lists every file the installation holds, the launcher entries and the
// MIME database included, so that a packager or an uninstall misses none.
TEST_F(InstallTest, TheManifestListsEveryInstalledFile)
{
    // An install of the one component, whose manifest no other test's install overwrites.
    std::string prefix = fEnv.Root() + "/listed";
    std::string output;
    // "Unspecified" is the name CMake gives to what was installed without a component. Installing
    // by component makes CMake write a manifest with that name in it, which is read below.
    ASSERT_EQ(RunProgram({CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", prefix,
                          "--component", "Unspecified"},
                         &output),
              0)
        << output;
    std::set<std::string> listed;
    std::istringstream lines(
        ReadFile(std::string(BUILD_DIR) + "/install_manifest_Unspecified.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty())
            listed.insert(line);
    }
    std::set<std::string> present;
    for (const auto& file : std::filesystem::recursive_directory_iterator(prefix)) {
        // is_directory follows links, so a link to a directory needs the second test to be
        // counted. Plain directories are left out, as the manifest names files and links.
        if (!file.is_directory() || file.is_symlink())
            present.insert(file.path().string());
    }
    ASSERT_FALSE(present.empty());
    for (const std::string& file : present)
        EXPECT_EQ(listed.count(file), 1u) << "not in the manifest: " << file;
    for (const std::string& file : listed) {
        // Entries outside this prefix are passed over, as the walk above saw nothing of them.
        if (file.rfind(prefix + "/", 0) == 0) {
            EXPECT_EQ(present.count(file), 1u) << "listed but not installed: " << file;
        }
    }
    // Shows that the launcher entries were among the files compared.
    EXPECT_TRUE(present.count(prefix + "/share/applications/velmoor-shapeshow.desktop"));
}
