/*
 * Checks the resources that an executable carries inside itself: reading them through BResources,
 * the section format beneath it, and the compiler that turns a definition into that format. The
 * helper ExpectTheTestResources holds the full expected content, so the test binary, a copy of it
 * and a stripped copy are all held to one list. The damage cases start from the test binary's own
 * bytes and change one spot, which is why ResourceSectionOffset must first find the section. The
 * compiler tests run rescomp as a separate program and read its output back with
 * ParseResourceSection.
 */
#include <Application.h>
#include <File.h>
#include <Message.h>
#include <Resources.h>
#include <Roster.h>

#include "storage/ResourceFormat.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <unistd.h>

using velmoor::test::CopyFile;
using velmoor::test::ReadFile;
using velmoor::test::RunProgram;
using velmoor::test::TestEnvironment;
using velmoor::test::WriteFile;

namespace {

// Resolves the /proc link to a plain absolute path, which the app_info test later compares with
// the path in the entry_ref. On failure the result is an empty string.
std::string OwnExecutable()
{
    char path[PATH_MAX];
    return realpath("/proc/self/exe", path) != nullptr ? path : "";
}

// Checks everything that storage_tests.rdef puts into this test's executable.
void ExpectTheTestResources(BResources& resources)
{
    // A failed ASSERT leaves just this helper, which is why it returns void; the calling test
    // carries on after it.
    ASSERT_EQ(resources.InitCheck(), B_OK);
    size_t size = 0;
    const char* signature = static_cast<const char*>(resources.LoadResource('MIMS', 1, &size));
    ASSERT_NE(signature, nullptr);
    // Building the string from the returned size makes the terminating zero part of the
    // comparison: 37 characters and one zero, so size must be 38.
    EXPECT_EQ(std::string(signature, size),
              std::string("application/x-vnd.Velmoor-StorageTest") + '\0');

    const void* versionData = resources.LoadResource('APPV', 1, &size);
    // LoadResource sets the size to 0 for a missing resource, so this check also stops the memcpy
    // below from reading a null pointer.
    ASSERT_EQ(size, sizeof(version_info));
    version_info version;
    // Copying into a local struct avoids relying on the alignment of the resource bytes.
    memcpy(&version, versionData, sizeof(version));
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.middle, 2u);
    EXPECT_EQ(version.minor, 3u);
    EXPECT_EQ(version.variety, static_cast<uint32>(B_APPV_BETA));
    EXPECT_EQ(version.internal, 7u);
    EXPECT_STREQ(version.short_info, "Storage test");
    EXPECT_STREQ(version.long_info, "Storage test: reads its own resources");

    const void* flags = resources.LoadResource('APPF', 1, &size);
    ASSERT_EQ(size, sizeof(uint32));
    uint32 flagValue;
    memcpy(&flagValue, flags, sizeof(flagValue));
    EXPECT_EQ(flagValue, B_MULTIPLE_LAUNCH | B_BACKGROUND_APP);

    const char* typesData = static_cast<const char*>(resources.LoadResource('MSGG', 1, &size));
    ASSERT_NE(typesData, nullptr);
    BMessage types;
    ASSERT_EQ(types.Unflatten(typesData, static_cast<ssize_t>(size)), B_OK);
    EXPECT_STREQ(types.GetString("types"), "text/plain");
    const char* second = nullptr;
    // The index counts from 0, so 1 asks for the second value stored under "types".
    EXPECT_EQ(types.FindString("types", 1, &second), B_OK);
    EXPECT_STREQ(second, "application/x-vnd.Velmoor-ColorPicker");

    std::string icon = ReadFile(TEST_ICON_PATH);
    ASSERT_FALSE(icon.empty());
    // Both ids were filled from the same icon file, so both must match it byte for byte.
    for (int32 id : {0, 101}) {
        const void* iconData = resources.LoadResource('VICN', id, &size);
        ASSERT_NE(iconData, nullptr);
        EXPECT_EQ(std::string(static_cast<const char*>(iconData), size), icon);
    }
    EXPECT_TRUE(resources.HasResource('CSTR', "greeting"));
    EXPECT_STREQ(static_cast<const char*>(resources.LoadResource('CSTR', "greeting", &size)),
                 "hello");
    // One each of MIMS, APPV, APPF, MSGG and CSTR plus two VICN make 7. A resource added to the
    // definition must be counted here, or every test that calls this helper fails.
    EXPECT_EQ(resources.CountResources(), 7);
}

// Where the resource section lies in a 64-bit executable, found with the system's ELF header.
size_t ResourceSectionOffset(const std::string& file)
{
    // Headers are copied out with memcpy because the string gives no promise about their
    // alignment.
    Elf64_Ehdr header;
    memcpy(&header, file.data(), sizeof(header));
    Elf64_Shdr names;
    // The header's e_shstrndx is the index of the section that holds all section names. Entry i of
    // the table starts at e_shoff plus i times the entry size, so the names entry is found without
    // a search.
    memcpy(&names, file.data() + header.e_shoff + header.e_shstrndx * sizeof(Elf64_Shdr),
           sizeof(names));
    for (size_t i = 0; i < header.e_shnum; i++) {
        Elf64_Shdr section;
        memcpy(&section, file.data() + header.e_shoff + i * sizeof(Elf64_Shdr), sizeof(section));
        // The sh_name field is an offset into the name table, not a pointer, so it is added to the
        // start of that table.
        if (strcmp(file.data() + names.sh_offset + section.sh_name, ".velmoor.rsrc") == 0)
            return section.sh_offset;
    }
    // Offset 0 is where the ELF header lies, so it can stand for "not found"; the caller asserts
    // that it did not get it.
    return 0;
}

} // namespace

TEST(Resources, ReadsTheProgramsOwnResources)
{
    BFile file(OwnExecutable().c_str(), B_READ_ONLY);
    BResources resources(&file);
    ExpectTheTestResources(resources);
    file.Unset(); // the resources were read; the file is no longer needed

    EXPECT_FALSE(resources.HasResource('VICN', 5));
    EXPECT_FALSE(resources.HasResource('MIMS', 2));
    // Starting at 99 shows that a failed lookup really writes 0 instead of leaving the variable
    // alone.
    size_t size = 99;
    EXPECT_EQ(resources.LoadResource('VICN', 5, &size), nullptr);
    EXPECT_EQ(size, 0u);

    // FindResource hands out a copy that belongs to the caller and is released with free, unlike
    // the pointers from LoadResource above. The size of 6 is the five letters of "hello" and the
    // terminating zero.
    void* copy = resources.FindResource('CSTR', 7, &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(static_cast<char*>(copy), "hello");
    free(copy);

    type_code type = 0;
    int32 id = 0;
    const char* name = nullptr;
    int32 count = 0;
    // The count doubles as the index: the call returns false at the first index past the end, so
    // the loop stops with the number of resources in hand.
    while (resources.GetResourceInfo(count, &type, &id, &name, &size))
        count++;
    EXPECT_EQ(count, resources.CountResources());
    // This form looks up by type and id instead of by index, and gives back the name.
    EXPECT_TRUE(resources.GetResourceInfo('CSTR', 7, &name, &size));
    EXPECT_STREQ(name, "greeting");

    BResources clobbering(&file, true);
    EXPECT_NE(clobbering.InitCheck(), B_OK);
}

TEST(Resources, CopiedAndStrippedExecutablesKeepThem)
{
    TestEnvironment env;
    std::string copy = env.Root() + "/copied-program";
    ASSERT_TRUE(CopyFile(OwnExecutable(), copy));
    {
        // The block closes the copy before strip rewrites it. Checking here first also tells a
        // fault in copying from one caused by stripping.
        BFile file(copy.c_str(), B_READ_ONLY);
        BResources resources(&file);
        ExpectTheTestResources(resources);
    }
    // Packaging strips programs; the resources are not debugging data and must stay.
    if (access("/usr/bin/strip", X_OK) != 0)
        GTEST_SKIP() << "no strip program to check stripped executables with";
    std::string output;
    ASSERT_EQ(RunProgram({"/usr/bin/strip", "--strip-all", copy}, &output), 0) << output;
    // Opened again after strip has run, so the stripped content is what gets read.
    BFile file(copy.c_str(), B_READ_ONLY);
    BResources resources(&file);
    ExpectTheTestResources(resources);
}

TEST(Resources, DamagedOrMissingResourcesGiveAnError)
{
    TestEnvironment env;
    const std::string original = ReadFile(OwnExecutable());
    ASSERT_GT(original.size(), 4096u);
    size_t section = ResourceSectionOffset(original);
    ASSERT_NE(section, 0u);
    // The patches below count from this offset, so it is first confirmed to be the start of the
    // resource data.
    ASSERT_EQ(original.compare(section, 4, "1SRV"), 0);
    // ELF64 little-endian header fields.
    auto patched = [&](size_t offset, std::string bytes) {
        // Works on a copy and replaces as many bytes as it is given, so the file keeps its length
        // and later offsets stay valid.
        std::string content = original;
        content.replace(offset, bytes.size(), bytes);
        return content;
    };
    auto u32 = [](uint32 value) { return std::string(reinterpret_cast<char*>(&value), 4); };
    // The bytes come out in the host's order, which is also the order of the header fields, since
    // the patched file is the program now running.
    auto u64 = [](uint64 value) { return std::string(reinterpret_cast<char*>(&value), 8); };

    // Offsets 4, 40, 58 and 62 are the ELF class, the section table offset, the entry size and the
    // name table index. The values at the edge catch bounds checks that add before comparing:
    // UINT64_MAX - 8 plus one 64-byte entry wraps round to 55, which looks like a valid offset.
    // Two-byte patches pass their length because a plain literal would end at its zero byte.
    struct Case
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty file", ""},
        {"text file", "#!/bin/sh\necho not a program\n"},
        {"ELF magic only", "\x7f"
                           "ELF"},
        {"header cut short", original.substr(0, 40)},
        {"cut in the middle", original.substr(0, original.size() / 2)},
        {"cut before the end", original.substr(0, original.size() - 16)},
        {"section table beyond the end", patched(40, u64(original.size() + 100))},
        {"section table offset at the edge", patched(40, u64(UINT64_MAX - 8))},
        {"section entries too small", patched(58, std::string("\x08\x00", 2))},
        {"name table index out of range", patched(62, std::string("\xfe\xfe", 2))},
        {"unknown ELF class", patched(4, "\x07")},
        {"resource magic damaged", patched(section, "XXXX")},
        {"resource count huge", patched(section + 4, u32(0x7fffffff))},
        {"resource total wrong", patched(section + 8, u32(3))},
        {"resource data outside the section", patched(section + 16 + 16, u32(0xfffffff0))},
        {"resource size outside the section", patched(section + 16 + 20, u32(0x7fffffff))},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new number for each case keeps the files apart.
        std::string path = env.Root() + "/damaged" + std::to_string(n++);
        ASSERT_TRUE(WriteFile(path, c.content));
        BFile file(path.c_str(), B_READ_ONLY);
        // Opening must succeed whatever the content is, so that the error checked next comes from
        // reading the resources.
        ASSERT_EQ(file.InitCheck(), B_OK);
        BResources resources(&file);
        // Any error will do here, but after it the object must hold nothing, not the entries read
        // before the damage was met.
        EXPECT_NE(resources.InitCheck(), B_OK);
        EXPECT_EQ(resources.CountResources(), 0);
        EXPECT_FALSE(resources.HasResource('MIMS', 1));
    }

    // An executable without resources: the platform library itself.
    BFile library(VELMOOR_LIBRARY_PATH, B_READ_ONLY);
    BResources none(&library);
    // A sound file without resources has its own status, so a caller can tell it from a damaged
    // one.
    EXPECT_EQ(none.InitCheck(), B_ENTRY_NOT_FOUND);

    // A file object that was not opened and a null pointer are told apart by their status.
    BFile unopened;
    BResources fromUnopened(&unopened);
    EXPECT_EQ(fromUnopened.InitCheck(), B_NO_INIT);
    BResources fromNull(nullptr);
    EXPECT_EQ(fromNull.InitCheck(), B_BAD_VALUE);
}

TEST(Resources, SectionFormatRoundTripsAndRefusesDuplicates)
{
    // Covers the awkward values: data with a zero byte inside, whose length of 7 is passed
    // explicitly, a negative id, an empty name and empty data.
    std::vector<velmoor::ResourceItem> items = {
        {'VICN', 101, "", std::string("ncif\0\1\2", 7)},
        {'CSTR', -3, "named", "text"},
        {'RAWT', 0, "", ""},
    };
    std::string section;
    ASSERT_EQ(velmoor::BuildResourceSection(items, &section), B_OK);
    std::vector<velmoor::ResourceItem> read;
    ASSERT_EQ(velmoor::ParseResourceSection(section.data(), section.size(), &read), B_OK);
    ASSERT_EQ(read.size(), items.size());
    for (size_t i = 0; i < items.size(); i++) {
        EXPECT_EQ(read[i].type, items[i].type);
        EXPECT_EQ(read[i].id, items[i].id);
        EXPECT_EQ(read[i].name, items[i].name);
        EXPECT_EQ(read[i].data, items[i].data);
    }
    // The type and id repeat an earlier item while name and data differ, so the pair of type and
    // id alone decides what counts as a duplicate.
    items.push_back({'CSTR', -3, "", "again"});
    EXPECT_NE(velmoor::BuildResourceSection(items, &section), B_OK);
    // Every cut of a valid section is refused.
    for (size_t length = 0; length < section.size(); length++) {
        std::vector<velmoor::ResourceItem> partial;
        EXPECT_EQ(velmoor::ParseResourceSection(section.data(), length, &partial), B_BAD_DATA)
            << length;
        EXPECT_TRUE(partial.empty());
    }
}

TEST(Resources, AppInfoDescribesTheRunningProgram)
{
    TestEnvironment env;
    BApplication app("application/x-vnd.Velmoor-StorageTest");
    app_info info;
    ASSERT_EQ(app.GetAppInfo(&info), B_OK);
    EXPECT_STREQ(info.signature, "application/x-vnd.Velmoor-StorageTest");
    // The same flags that ExpectTheTestResources finds in the APPF resource.
    EXPECT_EQ(info.flags, B_MULTIPLE_LAUNCH | B_BACKGROUND_APP);
    EXPECT_EQ(info.team, getpid());
    // On Linux the main thread's id equals the process id, and the test runs on the main thread.
    EXPECT_EQ(info.thread, getpid());
    EXPECT_STREQ(info.ref.path(), OwnExecutable().c_str());
    EXPECT_STREQ(info.ref.name, "storage_tests");
    EXPECT_EQ(app.GetAppInfo(nullptr), B_BAD_VALUE);

    // How a program opens its own resources to fetch its icon.
    BFile file(&info.ref, B_READ_ONLY);
    // Here the object is made empty and attached with SetTo, the other route besides passing the
    // file to the constructor.
    BResources resources;
    ASSERT_EQ(resources.SetTo(&file), B_OK);
    EXPECT_TRUE(resources.HasResource('VICN', 0));
}

TEST(ResourceCompiler, ReportsMistakesWithTheirLine)
{
    TestEnvironment env;
    // The number between colons is the line of the mistake, with blank lines counted: two newlines
    // before "version" give ":3:". The description of 64 letters is one byte over the limit of 63.
    struct Case
    {
        std::string definition;
        const char* message; // part of what rescomp must say
    } cases[] = {
        {"signature \"application/x-a\"\nsignature \"application/x-b\"\n",
         ":2: signature is given twice"},
        {"signature \"no-slash\"\n", ":1: \"no-slash\" is not a MIME type"},
        {"signature application/x-a\n", ":1: signature: a string"},
        {"\n\nversion 1.0 final 0\n", ":3: version number"},
        {"version 1.0.0 sideways 0\n", ":1: \"sideways\" is not a number"},
        {"version 1.0.0 9 0\n", ":1: 9 is out of range"},
        {"short_description \"x\"\n", "add a version line"},
        {"version 1.0.0 final 0\nshort_description \"" + std::string(64, 'x') + "\"\n",
         ":2: short_description is longer than 63 bytes"},
        {"flags MULTIPLE_LAUNCH SINGLE_LAUNCH\n", ":1: flags name more than one launch mode"},
        {"flags SOMETIMES\n", ":1: unknown flag \"SOMETIMES\""},
        {"icon 101 \"missing.ncif\"\n", ":1: cannot read"},
        {"icon 1 \"i\"\nresource 'VICN' 1 string \"x\"\n",
         ":2: a resource of this type and id is given twice"},
        {"resource 'TOOLONG' 1 string \"x\"\n", ":1: a type code is four characters"},
        {"signature \"unterminated\n", ":1: unterminated string"},
        {"colour red\n", ":1: unknown keyword \"colour\""},
    };
    // The case with two resources of one id names this file. It must be readable, or the first
    // line would fail before the duplicate on the second is reached.
    ASSERT_TRUE(WriteFile(env.Root() + "/i", "icon"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        std::string definition = env.Root() + "/bad.rdef";
        std::string output = env.Root() + "/bad.rsrc";
        ASSERT_TRUE(WriteFile(definition, c.definition));
        std::string messages;
        // The exit status must be exactly 1, so a crash or another code does not pass as a
        // reported mistake.
        EXPECT_EQ(RunProgram({RESCOMP_PATH, definition, "--output", output}, &messages), 1);
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        // A refused definition must leave no output behind, or a build could pick it up. All cases
        // share this path, so a leftover would show in later cases as well.
        EXPECT_FALSE(velmoor::test::Exists(output));
    }
}

TEST(ResourceCompiler, CompilesEveryKindOfStatement)
{
    TestEnvironment env;
    ASSERT_TRUE(WriteFile(env.Root() + "/art/icon.ncif", std::string("ncif\0art", 8)));
    std::string definition = env.Root() + "/good.rdef";
    // The statements use the less common spellings: the variety as a number, a hexadecimal
    // internal number, escaped quotes, a numeric flag joined to a named one, and a negative id.
    // The icon path is relative and is found beside the definition.
    ASSERT_TRUE(WriteFile(definition,
                          "# a comment line\n"
                          "signature \"application/x-vnd.Velmoor-Good\"  # trailing comment\n"
                          "version 2.10.4 5 0x10\n"
                          "long_description \"quote \\\" and\\\\ backslash\"\n"
                          "flags 0x4 | EXCLUSIVE_LAUNCH\n"
                          "icon -2 \"art/icon.ncif\"\n"
                          "resource 'RAWT' 9 file \"art/icon.ncif\"\n"));
    std::string output = env.Root() + "/good.rsrc";
    std::string depfile = env.Root() + "/good.d";
    std::string source = env.Root() + "/good.c";
    std::string messages;
    ASSERT_EQ(RunProgram({RESCOMP_PATH, definition, "--output", output, "--depfile", depfile,
                          "--source", source},
                         &messages),
              0)
        << messages;

    std::string section = ReadFile(output);
    std::vector<velmoor::ResourceItem> items;
    ASSERT_EQ(velmoor::ParseResourceSection(section.data(), section.size(), &items), B_OK);
    // Returns a pointer into items, so that vector must not change while a result is in use. Null
    // means there is no such resource.
    auto find = [&](type_code type, int32 id) -> const velmoor::ResourceItem* {
        for (const auto& item : items) {
            if (item.type == type && item.id == id)
                return &item;
        }
        return nullptr;
    };
    ASSERT_NE(find('APPV', 1), nullptr);
    version_info version;
    ASSERT_EQ(find('APPV', 1)->data.size(), sizeof(version));
    memcpy(&version, find('APPV', 1)->data.data(), sizeof(version));
    EXPECT_EQ(version.middle, 10u);
    EXPECT_EQ(version.variety, static_cast<uint32>(B_APPV_FINAL));
    // Written as 0x10 in the definition, which is 16.
    EXPECT_EQ(version.internal, 16u);
    // The definition has no short_description, so the field must be an empty string.
    EXPECT_STREQ(version.short_info, "");
    EXPECT_STREQ(version.long_info, "quote \" and\\ backslash");
    ASSERT_NE(find('APPF', 1), nullptr);
    uint32 flags;
    memcpy(&flags, find('APPF', 1)->data.data(), 4);
    // The definition's 0x4 must arrive as the B_BACKGROUND_APP bit beside the named launch mode.
    EXPECT_EQ(flags, B_EXCLUSIVE_LAUNCH | B_BACKGROUND_APP);
    ASSERT_NE(find('VICN', -2), nullptr);
    EXPECT_EQ(find('VICN', -2)->data, std::string("ncif\0art", 8));
    ASSERT_NE(find('RAWT', 9), nullptr);
    // No statement asks for types, so none may be made up.
    EXPECT_EQ(find('MSGG', 1), nullptr);

    std::string rule = ReadFile(depfile);
    // Searching backwards from position 0 can match just at the start, so this tests that the rule
    // begins with the output file as its target.
    EXPECT_EQ(rule.rfind(output + ":", 0), 0u) << rule;
    // The icon must be listed as a dependency, so that a build tool runs the compiler again when
    // the art changes.
    EXPECT_NE(rule.find(env.Root() + "/art/icon.ncif"), std::string::npos) << rule;
    // The directive sits inside a string of the C source, so its quotes appear there with
    // backslashes, and the pattern has to contain them.
    EXPECT_NE(ReadFile(source).find(".incbin \\\"" + output + "\\\""), std::string::npos);
}
