/*
 * Tests the MIME type database through BMimeType, along with BPathFinder and BStringList. Results
 * are checked twice where it matters: through the public calls, and by looking at the entry files
 * under the environment's DataHome(), whose names come from EncodeFileName(). Some tests write
 * flattened BMessages by hand, so that the reading side meets content the setters would not leave.
 * Others fork writers or run the probe program, to see the same database from several processes or
 * from a staged installation.
 */
#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <Path.h>
#include <PathFinder.h>
#include <StringList.h>

#include "storage/MimeDatabase.h"
#include "storage/StoragePrivate.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using velmoor::MimeDatabase;
using velmoor::test::CopyFile;
using velmoor::test::Exists;
using velmoor::test::ReadFile;
using velmoor::test::RunProgram;
using velmoor::test::TestEnvironment;
using velmoor::test::WriteFile;

namespace {

constexpr char kPickerType[] = "application/x-vnd.Velmoor-ColorPicker";

// Collects names in a set, so a whole folder can be compared without regard to the order readdir()
// gives. A folder that cannot be opened yields an empty set, just like an empty one.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (struct dirent* entry = readdir(directory)) {
            // Only the two directory links are dropped. Other dot names must stay in: one test
            // erases ".lock" itself, another searches for names starting with ".tmp".
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.insert(entry->d_name);
        }
        closedir(directory);
    }
    return names;
}

std::string MimeFolder(const TestEnvironment& env)
{
    return env.DataHome() + "/velmoor/mime";
}

std::string EntryPath(const TestEnvironment& env, const char* type)
{
    return MimeFolder(env) + "/" + velmoor::EncodeFileName(type);
}

// Turns every failure into "(none)", so a type that is not installed and one without a description
// look alike; check IsInstalled() where that matters. A fresh BMimeType per call keeps the answer
// independent of the object that did the writing.
std::string ShortDescription(const char* type)
{
    char text[B_MIME_TYPE_LENGTH];
    return BMimeType(type).GetShortDescription(text) == B_OK ? text : "(none)";
}

} // namespace

// Follows one entry from absent to deleted and reinstalled, using two objects with different
// spellings. Changes made through one are checked through the other, so the steps build on each
// other and their order matters.
TEST(MimeType, AttributesAreStoredAndFoundWithoutRegardToCase)
{
    TestEnvironment env;
    BMimeType type(kPickerType);
    ASSERT_EQ(type.InitCheck(), B_OK);
    EXPECT_FALSE(type.IsInstalled());
    char text[B_MIME_TYPE_LENGTH];
    EXPECT_EQ(type.GetShortDescription(text), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(type.GetPreferredApp(text), B_ENTRY_NOT_FOUND);

    // Setting an attribute creates the entry when there is none, which is why Install() then
    // reports that it already exists.
    ASSERT_EQ(type.SetShortDescription("Color picker"), B_OK);
    EXPECT_TRUE(type.IsInstalled());
    EXPECT_EQ(type.Install(), B_FILE_EXISTS);
    // The fifth byte is zero, so an icon handled as a C string would come back cut to four bytes.
    // The comparison below therefore builds its strings with explicit sizes.
    const uint8 icon[] = {'n', 'c', 'i', 'f', 0, 1, 2, 3};
    ASSERT_EQ(type.SetIcon(icon, sizeof(icon)), B_OK);
    ASSERT_EQ(type.SetPreferredApp("application/x-vnd.Velmoor-Tintbar"), B_OK);
    EXPECT_EQ(type.SetPreferredApp("not a type"), B_BAD_VALUE);
    // The application is valid this time and only the verb is refused. Neither failed call may
    // disturb the preference that is read back through the other object.
    EXPECT_EQ(type.SetPreferredApp("application/x-vnd.Velmoor-Tintbar", app_verb(1)), B_BAD_VALUE);

    // Another program, spelling the type differently, sees the same entry.
    BMimeType other("APPLICATION/x-VND.velmoor-colorpicker");
    EXPECT_TRUE(other.IsInstalled());
    EXPECT_TRUE(other == type);
    // Comparison and lookup ignore case, but the object keeps the spelling it was made with.
    EXPECT_STREQ(other.Type(), "APPLICATION/x-VND.velmoor-colorpicker");
    ASSERT_EQ(other.GetShortDescription(text), B_OK);
    EXPECT_STREQ(text, "Color picker");
    ASSERT_EQ(other.GetPreferredApp(text, B_OPEN), B_OK);
    EXPECT_STREQ(text, "application/x-vnd.Velmoor-Tintbar");
    uint8* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(other.GetIcon(&data, &size), B_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size),
              std::string(reinterpret_cast<const char*>(icon), sizeof(icon)));
    // The caller owns the icon buffer and must release it with the array form of delete.
    delete[] data;
    // The slash becomes %2f and letters are lower-cased, so both spellings meet in this one file.
    EXPECT_EQ(FilesIn(MimeFolder(env)).count("application%2fx-vnd.velmoor-colorpicker"), 1u);

    // Removing attributes, then the type.
    ASSERT_EQ(other.SetPreferredApp(nullptr), B_OK);
    EXPECT_EQ(type.GetPreferredApp(text), B_ENTRY_NOT_FOUND);
    ASSERT_EQ(other.SetIcon(nullptr, 0), B_OK);
    EXPECT_EQ(type.GetIcon(&data, &size), B_ENTRY_NOT_FOUND);
    // B_MIME_TYPE_LENGTH counts the terminating zero. This many characters would need one byte
    // more than the buffers handed to the getters.
    std::string tooLong(B_MIME_TYPE_LENGTH, 'd');
    EXPECT_EQ(type.SetShortDescription(tooLong.c_str()), B_BAD_VALUE);
    ASSERT_EQ(type.Delete(), B_OK);
    EXPECT_FALSE(other.IsInstalled());
    EXPECT_EQ(type.Delete(), B_ENTRY_NOT_FOUND);
    ASSERT_EQ(type.Install(), B_OK);
    EXPECT_TRUE(type.IsInstalled());
    // A reinstalled type starts empty: the description from before Delete() must not return.
    EXPECT_EQ(type.GetShortDescription(text), B_ENTRY_NOT_FOUND);
}

// Runs a table of spellings through validation and construction, then checks supertypes and
// containment. There is no TestEnvironment here, so a new case must not store anything under a
// valid type.
TEST(MimeType, ValidTypesAndTheirParts)
{
    // A case with supertypeOnly set is a valid name without a slash, such as "text". Invalid names
    // expect false there as well.
    struct Case
    {
        const char* type;
        bool valid;
        bool supertypeOnly;
    } cases[] = {
        {"text/plain", true, false},
        {"application/x-vnd.Velmoor-ColorPicker", true, false},
        {"text", true, true},
        {"Text/Plain+x.y_z", true, false},
        {"", false, false},
        {"/plain", false, false},
        {"text/", false, false},
        {"text/plain/more", false, false},
        {"text/pl ain", false, false},
        {"text/pl\tain", false, false},
        {"text/plain;charset", false, false},
        {"text/\"q\"", false, false},
        {"text/\x01", false, false},
        {"text/\xc3\xa9", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(BMimeType::IsValid(c.type), c.valid);
        BMimeType type(c.type);
        EXPECT_EQ(type.InitCheck(), c.valid ? B_OK : B_BAD_VALUE);
        EXPECT_EQ(type.IsSupertypeOnly(), c.supertypeOnly);
        if (!c.valid) {
            EXPECT_EQ(type.Type(), nullptr);
            EXPECT_FALSE(type.IsInstalled());
            EXPECT_EQ(type.SetShortDescription("x"), B_BAD_VALUE);
        }
    }
    // Letters alone would pass as a supertype, so length is the only ground for refusing this one.
    EXPECT_FALSE(BMimeType::IsValid(std::string(B_MIME_TYPE_LENGTH, 'a').c_str()));
    EXPECT_FALSE(BMimeType::IsValid(nullptr));

    BMimeType super;
    // The supertype is cut from the name as spelled, so "Text/Plain" gives "Text" and not "text".
    ASSERT_EQ(BMimeType("Text/Plain").GetSupertype(&super), B_OK);
    EXPECT_STREQ(super.Type(), "Text");
    EXPECT_EQ(BMimeType("text").GetSupertype(&super), B_BAD_VALUE);
    BMimeType text("TEXT");
    BMimeType plain("text/plain");
    // Containment runs one way, from supertype to subtype, and ignores case; a type also contains
    // itself.
    EXPECT_TRUE(text.Contains(&plain));
    EXPECT_FALSE(plain.Contains(&text));
    EXPECT_TRUE(plain.Contains(&plain));
}

// Whatever a type string holds, its entry is one file inside the database folder.
TEST(MimeType, TypeNamesCannotLeaveTheDatabaseFolder)
{
    TestEnvironment env;
    // These names carry parent links, leading dots, literal percent signs, a tilde and a star.
    // Each must still count as a valid type, or the test stops before it reaches the files.
    const char* types[] = {"../x",     "..",         "x/..",  ".hidden/x", "a/b.c",
                           "A/B.C%2e", "a/b.c%252e", "a%2fb", "~user/x",   "a/*"};
    std::set<std::string> expected;
    for (const char* type : types) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(BMimeType::IsValid(type));
        ASSERT_EQ(BMimeType(type).SetShortDescription(type), B_OK);
        expected.insert(velmoor::EncodeFileName(type));
    }
    // "a/b.c%252e" and "A/B.C%2e" differ, so every type has a file of its own ...
    EXPECT_EQ(expected.size(), std::size(types));
    std::set<std::string> files = FilesIn(MimeFolder(env));
    // The lock file lives among the entries but belongs to no type. Left in, it would break both
    // the set comparison and the leading dot check.
    files.erase(".lock");
    EXPECT_EQ(files, expected);
    for (const std::string& name : files) {
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_NE(name[0], '.');
    }
    // ... each reads back its own, and nothing was written beside the folder.
    for (const char* type : types)
        EXPECT_EQ(ShortDescription(type), type);
    // Used unencoded, "../x" would end up here, one level above the database folder.
    EXPECT_EQ(FilesIn(env.DataHome() + "/velmoor"), std::set<std::string>{"mime"});
    EXPECT_EQ(FilesIn(env.DataHome()), std::set<std::string>{"velmoor"});
}

// Puts each kind of bad content in the victim's file, expects the type to read as not installed,
// then expects one setter call to replace it with a good entry.
TEST(MimeType, DamagedEntriesReadAsAbsentAndAreRewrittenCleanly)
{
    TestEnvironment env;
    ASSERT_EQ(BMimeType("text/x-other").SetShortDescription("the other one"), B_OK);
    BMessage good(velmoor::kMimeEntryCode);
    good.AddString(velmoor::kMimeTypeField, "text/x-victim");
    good.AddString(velmoor::kMimeShortDescriptionField, "old");
    good.AddString(velmoor::kMimePreferredAppField, "application/x-vnd.Old");
    std::string flat(static_cast<size_t>(good.FlattenedSize()), '\0');
    ASSERT_EQ(good.Flatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    // These bytes form a good entry, just not for the victim. Stored under the victim's name they
    // must be rejected because of the type they belong to.
    std::string otherEntry = ReadFile(EntryPath(env, "text/x-other"));

    BMessage wrongCode = good;
    wrongCode.what = 'XXXX';
    std::string wrongCodeFlat(static_cast<size_t>(wrongCode.FlattenedSize()), '\0');
    ASSERT_EQ(wrongCode.Flatten(wrongCodeFlat.data(), static_cast<ssize_t>(wrongCodeFlat.size())),
              B_OK);

    struct Case
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"garbage", "this is not a flattened message at all"},
        {"truncated", flat.substr(0, flat.size() - 5)},
        {"header only", flat.substr(0, 36)},
        {"another type's entry", otherEntry},
        {"another kind of message", wrongCodeFlat},
        {"trailing bytes", flat + "junk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = EntryPath(env, "text/x-victim");
        // Overwrites the good entry that the previous round left, so every round starts from
        // damage.
        ASSERT_TRUE(WriteFile(path, c.content));
        BMimeType victim("text/x-victim");
        EXPECT_FALSE(victim.IsInstalled());
        EXPECT_EQ(ShortDescription("text/x-victim"), "(none)");

        ASSERT_EQ(victim.SetLongDescription("new"), B_OK);
        BMessage entry;
        ASSERT_EQ(
            MimeDatabase::ReadEntryFile(path, velmoor::EncodeFileName("text/x-victim"), &entry),
            B_OK);
        EXPECT_STREQ(entry.GetString(velmoor::kMimeLongDescriptionField), "new");
        // The old description must not be salvaged. This counts most for the trailing bytes case,
        // where the complete old message still sits at the front of the file.
        EXPECT_FALSE(entry.HasData(velmoor::kMimeShortDescriptionField));
        EXPECT_TRUE(victim.IsInstalled());
    }
    // The neighbour never suffered.
    EXPECT_EQ(ShortDescription("text/x-other"), "the other one");
}

// Two processes write the database at once, a third reads it all the while: no reader ever
// sees a torn entry, and no write of either writer is lost.
TEST(MimeType, ConcurrentWritersLeaveItReadableAndComplete)
{
    TestEnvironment env;
    // Each child writes 150 types of its own and the shared one 150 times, so the final shared
    // values are "a149" and "b149".
    constexpr int kRounds = 150;
    // The entry has to exist before the reader starts, since the loop below counts a missing file
    // as a torn read.
    ASSERT_EQ(BMimeType("text/x-shared").Install(), B_OK);
    // Forks a child that does the writing and never returns from here; the parent gets the pid at
    // once. A failed fork comes back as -1 and is caught by the checks on both pids.
    auto writer = [&](const char* field, const char* prefix) -> pid_t {
        pid_t child = fork();
        if (child != 0)
            return child;
        // A failed gtest check in the child would be recorded only in the child's memory, so
        // success travels to the parent as an exit code.
        bool ok = true;
        for (int i = 0; i < kRounds && ok; i++) {
            std::string value = std::string(prefix) + std::to_string(i);
            BMimeType own(("text/x-" + value).c_str());
            BMimeType shared("text/x-shared");
            // The children set different fields of the same shared entry. A writer that saved a
            // stale copy would wipe out the other's latest value.
            if (strcmp(field, "short") == 0) {
                ok = own.SetShortDescription(value.c_str()) == B_OK &&
                     shared.SetShortDescription(value.c_str()) == B_OK;
            } else {
                ok = own.SetLongDescription(value.c_str()) == B_OK &&
                     shared.SetLongDescription(value.c_str()) == B_OK;
            }
        }
        // Leaves without running destructors or exit handlers, so the child does not tear down its
        // copy of the environment or carry on with the parent's test.
        _exit(ok ? 0 : 1);
    };
    pid_t first = writer("short", "a");
    pid_t second = writer("long", "b");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);

    std::string path = EntryPath(env, "text/x-shared");
    std::string name = velmoor::EncodeFileName("text/x-shared");
    int torn = 0, reads = 0;
    // With WNOHANG, waitpid() gives 0 while the child runs and its pid once it has been reaped. A
    // reaped child cannot be waited for again, hence the two flags in the loop.
    auto running = [](pid_t child, int* status) { return waitpid(child, status, WNOHANG) == 0; };
    int firstStatus = -1, secondStatus = -1;
    bool firstRunning = true, secondRunning = true;
    while (firstRunning || secondRunning) {
        BMessage entry;
        if (MimeDatabase::ReadEntryFile(path, name, &entry) != B_OK)
            torn++;
        reads++;
        if (firstRunning)
            firstRunning = running(first, &firstStatus);
        if (secondRunning)
            secondRunning = running(second, &secondStatus);
    }
    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";

    // Both attributes of the shared type hold their writer's last value.
    char text[B_MIME_TYPE_LENGTH];
    BMimeType shared("text/x-shared");
    ASSERT_EQ(shared.GetShortDescription(text), B_OK);
    EXPECT_EQ(std::string(text), "a" + std::to_string(kRounds - 1));
    ASSERT_EQ(shared.GetLongDescription(text), B_OK);
    EXPECT_EQ(std::string(text), "b" + std::to_string(kRounds - 1));
    for (int i = 0; i < kRounds; i++) {
        EXPECT_EQ(ShortDescription(("text/x-a" + std::to_string(i)).c_str()),
                  "a" + std::to_string(i));
        // The second writer sets only long descriptions, so the short description helper would say
        // "(none)" for these types.
        EXPECT_TRUE(BMimeType(("text/x-b" + std::to_string(i)).c_str()).IsInstalled());
    }
    // No temporary file was left behind.
    for (const std::string& file : FilesIn(MimeFolder(env)))
        EXPECT_NE(file.rfind(".tmp", 0), 0u) << file;
}

TEST(MimeType, SupportedTypesAndAppHintOfAnApplication)
{
    TestEnvironment env;
    BMimeType app("application/x-vnd.Velmoor-Tintbar");
    BMessage types;
    types.AddString("types", kPickerType);
    types.AddString("types", "text/plain");
    ASSERT_EQ(app.SetSupportedTypes(&types), B_OK);
    entry_ref ref;
    // The test does not create this file; the hint only has to come back as the same ref.
    ASSERT_EQ(get_ref_for_path("/opt/velmoor/lib/velmoor/add-ons/Color Pickers/Tintbar", &ref),
              B_OK);
    ASSERT_EQ(app.SetAppHint(&ref), B_OK);

    BMessage read;
    ASSERT_EQ(BMimeType("application/x-vnd.velmoor-tintbar").GetSupportedTypes(&read), B_OK);
    const char* type = nullptr;
    EXPECT_EQ(read.FindString("types", 1, &type), B_OK);
    EXPECT_STREQ(type, "text/plain");
    entry_ref hint;
    ASSERT_EQ(app.GetAppHint(&hint), B_OK);
    EXPECT_EQ(hint, ref);
    EXPECT_STREQ(hint.name, "Tintbar");

    BMessage bad;
    bad.AddString("types", "not a type");
    EXPECT_EQ(app.SetSupportedTypes(&bad), B_BAD_VALUE);
    ASSERT_EQ(app.SetSupportedTypes(nullptr), B_OK);
    ASSERT_EQ(app.GetSupportedTypes(&read), B_OK);
    // Removing the list still leaves the getter succeeding, unlike the preferred application. The
    // message held two types from the earlier read, so this also shows that old contents are
    // cleared.
    EXPECT_FALSE(read.HasData("types"));
}

// A staged installation: the platform library in STAGE/lib, the installation's database in
// STAGE/share/velmoor/mime, a program in STAGE/bin. The probe runs with that library.
TEST(MimeType, InstallationDatabaseLiesUnderTheUsers)
{
    TestEnvironment env;
    const std::string stage = env.Root() + "/stage";
    ASSERT_TRUE(CopyFile(VELMOOR_LIBRARY_PATH, stage + "/lib/libvelmoor.so.1"));
    ASSERT_TRUE(CopyFile(MIME_PROBE_PATH, stage + "/bin/mime_probe"));
    const std::string probe = stage + "/bin/mime_probe";
    // Must be set before the first run, so that the probe loads the staged copy of the library.
    env.Set("LD_LIBRARY_PATH", (stage + "/lib").c_str());

    std::string output;
    // Confirms the premise of the later steps: the staged library is loaded, and it derives its
    // data folder from its own place.
    ASSERT_EQ(RunProgram({probe, "where"}, &output), 0) << output;
    EXPECT_NE(output.find("library=" + stage + "/lib/libvelmoor.so.1"), std::string::npos)
        << output;
    EXPECT_NE(output.find("system-data=" + stage + "/share/velmoor\n"), std::string::npos)
        << output;

    // What the install step leaves: the picker type, described, with Tintbar preferred.
    BMessage entry(velmoor::kMimeEntryCode);
    entry.AddString(velmoor::kMimeTypeField, kPickerType);
    entry.AddString(velmoor::kMimeShortDescriptionField, "Color picker");
    entry.AddString(velmoor::kMimePreferredAppField, "application/x-vnd.Velmoor-Tintbar");
    std::string flat(static_cast<size_t>(entry.FlattenedSize()), '\0');
    ASSERT_EQ(entry.Flatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    const std::string systemEntry =
        stage + "/share/velmoor/mime/" + velmoor::EncodeFileName(kPickerType);
    ASSERT_TRUE(WriteFile(systemEntry, flat));
    // Read-only, as the user's changes must go to the user's database; the bytes are compared
    // again after the probe has written.
    ASSERT_EQ(chmod(systemEntry.c_str(), 0444), 0);

    ASSERT_EQ(RunProgram({probe, "get", kPickerType}, &output), 0);
    EXPECT_EQ(output, "installed=1\nshort=Color picker\n"
                      "preferred=application/x-vnd.Velmoor-Tintbar\n");
    // Without the installation's database (this test program has none) the type is unknown.
    EXPECT_FALSE(BMimeType(kPickerType).IsInstalled());

    // The user's own description hides the installation's and nothing else.
    ASSERT_EQ(RunProgram({probe, "set-short", kPickerType, "Mine"}, &output), 0);
    EXPECT_EQ(output, "status=No error\n");
    ASSERT_EQ(RunProgram({probe, "get", kPickerType}, &output), 0);
    // Attributes are looked up one by one: the user's entry supplies the description, while the
    // preferred application still comes from the installation.
    EXPECT_EQ(output, "installed=1\nshort=Mine\npreferred=application/x-vnd.Velmoor-Tintbar\n");
    EXPECT_EQ(ReadFile(systemEntry), flat);
    EXPECT_EQ(ShortDescription(kPickerType), "Mine");

    // Add-ons of every location: the user's, the prefix's (also the program's own, once).
    ASSERT_TRUE(velmoor::MakeDirectories(stage + "/lib/velmoor/add-ons/Color Pickers", 0755) ==
                B_OK);
    ASSERT_EQ(RunProgram({probe, "add-ons", "Color Pickers"}, &output), 0);
    EXPECT_EQ(output, stage + "/lib/velmoor/add-ons/Color Pickers\n");
    const std::string userAddOns = env.Home() + "/.local/lib/velmoor/add-ons/Color Pickers";
    ASSERT_EQ(velmoor::MakeDirectories(userAddOns, 0755), B_OK);
    ASSERT_EQ(RunProgram({probe, "add-ons", "Color Pickers"}, &output), 0);
    // The user's folder is listed ahead of the installation's.
    EXPECT_EQ(output, userAddOns + "\n" + stage + "/lib/velmoor/add-ons/Color Pickers\n");
    ASSERT_EQ(RunProgram({probe, "add-ons", "Nothing Here"}, &output), 0);
    // The probe exits with 0 even when the lookup fails, so the failure has to be read from its
    // output.
    EXPECT_EQ(output, "status=No such file or directory\n");
}

// Repeats one query before and after the folder is made, since a location counts only once it
// exists. The same list is passed each time.
TEST(PathFinder, ListsOnlyExistingFoldersOfTheUsersLocation)
{
    TestEnvironment env;
    BStringList paths;
    EXPECT_EQ(BPathFinder::FindPaths(B_FIND_PATH_ADD_ONS_DIRECTORY, "Color Pickers", paths),
              B_ENTRY_NOT_FOUND);
    EXPECT_EQ(paths.CountStrings(), 0);
    std::string addOns = env.Home() + "/.local/lib/velmoor/add-ons/Color Pickers";
    ASSERT_EQ(velmoor::MakeDirectories(addOns, 0755), B_OK);
    ASSERT_EQ(BPathFinder::FindPaths(B_FIND_PATH_ADD_ONS_DIRECTORY, "Color Pickers", paths), B_OK);
    ASSERT_EQ(paths.CountStrings(), 1);
    EXPECT_EQ(paths.StringAt(0), addOns);
    EXPECT_EQ(paths.StringAt(1), "");
    ASSERT_EQ(BPathFinder::FindPaths(B_FIND_PATH_INSTALLATION_LOCATION_DIRECTORY, nullptr, paths),
              B_OK);
    // Index 0 held the add-ons folder a moment ago, so finding this path there shows that a lookup
    // replaces the list's contents.
    EXPECT_EQ(paths.StringAt(0), env.Home() + "/.local/lib/velmoor");
    // The subpath must be relative; an absolute one is refused as a bad value.
    EXPECT_EQ(BPathFinder::FindPaths(B_FIND_PATH_ADD_ONS_DIRECTORY, "/etc", paths), B_BAD_VALUE);
}

TEST(StringList, AddsRemovesAndFinds)
{
    // The argument does not set the number of strings: the list still starts empty.
    BStringList list(20);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.Add("b"));
    EXPECT_TRUE(list.Add("a", 0));
    // An index equal to the count appends, so 2 is accepted with two strings present, while 5 with
    // three present is refused.
    EXPECT_TRUE(list.Add("c", 2));
    EXPECT_FALSE(list.Add("x", 5));
    EXPECT_FALSE(list.Add(nullptr));
    ASSERT_EQ(list.CountStrings(), 3);
    EXPECT_EQ(list.StringAt(0) + list.StringAt(1) + list.StringAt(2), "abc");
    EXPECT_TRUE(list.HasString("b"));
    EXPECT_TRUE(list.Remove(1));
    EXPECT_FALSE(list.HasString("b"));
    // Only "a" and "c" remain after the removal, so index 2 now lies past the end.
    EXPECT_FALSE(list.Remove(2));
    EXPECT_EQ(list.StringAt(-1), "");
    list.MakeEmpty();
    EXPECT_EQ(list.CountStrings(), 0);
}
