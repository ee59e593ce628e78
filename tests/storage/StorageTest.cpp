/*
 * Checks the storage classes against a real file system: where find_directory puts a user's
 * folders, how BPath and entry_ref clean and split names, and how BFile opens, reads, writes and
 * reports errors. The tests that create files build their own TestEnvironment and work below its
 * root, steering find_directory through environment variables. Many tests run a table of cases,
 * with SCOPED_TRACE naming the one that failed. Exact status codes are compared in most places,
 * since callers tell situations apart by them. The last test joins the parts by keeping a
 * flattened message in the settings folder.
 */
#include <Application.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using velmoor::test::Exists;
using velmoor::test::ReadFile;
using velmoor::test::TestEnvironment;
using velmoor::test::WriteFile;

namespace {

// Hands back the path as a string and the status through the pointer, so a test can check both. A
// path that is not set becomes an empty string, because building a std::string from null is
// undefined.
std::string FoundDirectory(directory_which which, status_t* status, bool create = false)
{
    BPath path;
    *status = find_directory(which, &path, create);
    return path.Path() != nullptr ? path.Path() : "";
}

// False for a missing path as well as for something that is not a folder; stat follows links, so a
// link to a folder counts as one.
bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

TEST(FindDirectory, FollowsTheBaseDirectoryVariables)
{
    TestEnvironment env;
    const std::string home = env.Home();
    // Relative and empty values must act as if the variable were unset, so these cases expect the
    // default below the home folder. The paths under /elsewhere need not exist, since nothing is
    // created.
    struct Case
    {
        const char* name;
        const char* configHome; // null: unset
        const char* dataHome;
        directory_which which;
        std::string expected;
    } cases[] = {
        {"settings from XDG_CONFIG_HOME", "/elsewhere/cfg", nullptr, B_USER_SETTINGS_DIRECTORY,
         "/elsewhere/cfg/velmoor"},
        {"settings default", nullptr, nullptr, B_USER_SETTINGS_DIRECTORY,
         home + "/.config/velmoor"},
        {"relative XDG_CONFIG_HOME ignored", "relative/cfg", nullptr, B_USER_SETTINGS_DIRECTORY,
         home + "/.config/velmoor"},
        {"empty XDG_CONFIG_HOME ignored", "", nullptr, B_USER_SETTINGS_DIRECTORY,
         home + "/.config/velmoor"},
        {"data from XDG_DATA_HOME", nullptr, "/elsewhere/data", B_USER_DATA_DIRECTORY,
         "/elsewhere/data/velmoor"},
        {"data default", nullptr, nullptr, B_USER_DATA_DIRECTORY, home + "/.local/share/velmoor"},
        {"home", nullptr, nullptr, B_USER_DIRECTORY, home},
        {"user add-ons", nullptr, nullptr, B_USER_ADDONS_DIRECTORY,
         home + "/.local/lib/velmoor/add-ons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set for every case, so a value from the case before cannot leak into
        // this one.
        env.Set("XDG_CONFIG_HOME", c.configHome);
        env.Set("XDG_DATA_HOME", c.dataHome);
        status_t status;
        EXPECT_EQ(FoundDirectory(c.which, &status), c.expected);
        EXPECT_EQ(status, B_OK);
        // Asking without creating makes nothing.
        EXPECT_FALSE(Exists(c.expected) && c.which != B_USER_DIRECTORY);
    }

    status_t status;
    // A number outside the known directories must be refused rather than mapped to some default.
    FoundDirectory(static_cast<directory_which>(4242), &status);
    EXPECT_EQ(status, B_BAD_VALUE);
    // Run from the build tree the library has no install prefix.
    FoundDirectory(B_SYSTEM_DATA_DIRECTORY, &status);
    EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
}

TEST(FindDirectory, CreatesThePrivateFolderOnRequest)
{
    TestEnvironment env;
    // Two levels are missing here, so the call has to create the parents as well as the last
    // folder.
    std::string nested = env.Root() + "/fresh/deeper";
    env.Set("XDG_CONFIG_HOME", nested.c_str());
    status_t status;
    std::string settings = FoundDirectory(B_USER_SETTINGS_DIRECTORY, &status, true);
    ASSERT_EQ(status, B_OK);
    EXPECT_EQ(settings, nested + "/velmoor");
    struct stat info;
    ASSERT_EQ(stat(settings.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The whole permission set is compared, because settings are private to the user. A plain
    // mkdir with mode 0777 under the common umask of 022 would give 0755 and fail.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Once more: an existing folder is fine.
    FoundDirectory(B_USER_SETTINGS_DIRECTORY, &status, true);
    EXPECT_EQ(status, B_OK);

    // A file where a folder should be.
    ASSERT_TRUE(WriteFile(env.Root() + "/plain", "x"));
    // The settings folder would now have to lie inside a regular file, which cannot work, and the
    // status must say why.
    env.Set("XDG_CONFIG_HOME", (env.Root() + "/plain").c_str());
    FoundDirectory(B_USER_SETTINGS_DIRECTORY, &status, true);
    EXPECT_EQ(status, B_NOT_A_DIRECTORY);
}

TEST(FindDirectory, SettingsFolderExistsOnceAnApplicationStarted)
{
    TestEnvironment env;
    std::string settings = env.ConfigHome() + "/velmoor";
    // Without this check, a folder that was there beforehand would make the test pass for nothing.
    ASSERT_FALSE(Exists(settings));
    {
        // The block ends this application before the second one below is made, as a process has
        // one BApplication at a time.
        BApplication app("application/x-vnd.Velmoor-StorageTest");
        EXPECT_TRUE(IsDirectory(settings));
    }
    // The same on an account that has no ~/.config at all.
    env.Set("XDG_CONFIG_HOME", nullptr);
    // With the parent missing too, starting the application must create both levels.
    ASSERT_FALSE(Exists(env.Home() + "/.config"));
    BApplication app("application/x-vnd.Velmoor-StorageTest");
    EXPECT_TRUE(IsDirectory(env.Home() + "/.config/velmoor"));
}

TEST(Path, BuildsCleanAbsolutePaths)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Cleaning works on the text: doubled slashes and "." vanish, ".." removes the name before it,
    // and ".." at the root stays at the root. A relative path is put behind the current folder.
    // The leaf may hold several names, as in "b/c", but may not be absolute.
    struct Case
    {
        const char* path;
        const char* leaf;
        status_t status;
        std::string expected;
        const char* expectedLeaf;
    } cases[] = {
        {"/a/b", nullptr, B_OK, "/a/b", "b"},
        {"/a/b/", "c", B_OK, "/a/b/c", "c"},
        {"/a//b/./c/", nullptr, B_OK, "/a/b/c", "c"},
        {"/a/b/../c", nullptr, B_OK, "/a/c", "c"},
        {"/..", nullptr, B_OK, "/", ""},
        {"/", nullptr, B_OK, "/", ""},
        {"/a", "b/c", B_OK, "/a/b/c", "c"},
        {"rel/x", nullptr, B_OK, std::string(cwd) + "/rel/x", "x"},
        {"/a", "/abs", B_BAD_VALUE, "", nullptr},
        {"", nullptr, B_BAD_VALUE, "", nullptr},
        {nullptr, nullptr, B_BAD_VALUE, "", nullptr},
    };
    for (const Case& c : cases) {
        // The null cases need a substitute, since a std::string cannot be built from a null
        // pointer.
        SCOPED_TRACE(std::string(c.path ? c.path : "(null)") + " + " + (c.leaf ? c.leaf : ""));
        BPath path;
        EXPECT_EQ(path.SetTo(c.path, c.leaf), c.status);
        // The object must remember the result that SetTo returned.
        EXPECT_EQ(path.InitCheck(), c.status);
        if (c.status == B_OK) {
            EXPECT_STREQ(path.Path(), c.expected.c_str());
            EXPECT_STREQ(path.Leaf(), c.expectedLeaf);
        } else {
            // After a failure there must be no half-built path left to use by mistake.
            EXPECT_EQ(path.Path(), nullptr);
            EXPECT_EQ(path.Leaf(), nullptr);
        }
    }

    // Longer than the 255 bytes that Linux allows for one file name.
    std::string longName(300, 'n');
    BPath tooLong;
    EXPECT_EQ(tooLong.SetTo("/a", longName.c_str()), B_NAME_TOO_LONG);
}

TEST(Path, AppendsAndFindsParents)
{
    BPath path("/home/user");
    EXPECT_EQ(path.Append("settings"), B_OK);
    EXPECT_EQ(path.Append("Color_container_settings"), B_OK);
    EXPECT_STREQ(path.Path(), "/home/user/settings/Color_container_settings");
    EXPECT_STREQ(path.Leaf(), "Color_container_settings");
    // A refused append keeps what was there.
    EXPECT_EQ(path.Append("/etc/passwd"), B_BAD_VALUE);
    EXPECT_EQ(path.Append(nullptr), B_BAD_VALUE);
    EXPECT_STREQ(path.Path(), "/home/user/settings/Color_container_settings");

    BPath parent;
    ASSERT_EQ(path.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/home/user/settings");
    // The parent of a name directly below the root is "/", not an empty string.
    BPath root("/x");
    ASSERT_EQ(root.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/");
    // At this point parent holds "/", which has nothing above it, so a loop climbing upwards gets
    // a clear end.
    EXPECT_EQ(parent.GetParent(&root), B_ENTRY_NOT_FOUND);

    BPath unset;
    EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
    // Appending to an unset path is an error and does not start a new path.
    EXPECT_EQ(unset.Append("x"), B_NO_INIT);
    EXPECT_EQ(unset.GetParent(&parent), B_NO_INIT);
}

TEST(Path, NormalizeResolvesLinksOfTheFolder)
{
    TestEnvironment env;
    ASSERT_EQ(mkdir((env.Root() + "/real").c_str(), 0755), 0);
    // The link's target is relative, so it leads to the folder "real" beside it.
    ASSERT_EQ(symlink("real", (env.Root() + "/link").c_str()), 0);
    // The temporary folder may itself lie behind a link, so the expected path is built from its
    // resolved form.
    char resolvedRoot[4096];
    ASSERT_NE(realpath(env.Root().c_str(), resolvedRoot), nullptr);

    // The third argument asks for links to be resolved. The folder must exist for that, but the
    // leaf may be missing, so the path of a file yet to be created can be normalized.
    BPath path((env.Root() + "/link").c_str(), "missing-leaf", true);
    ASSERT_EQ(path.InitCheck(), B_OK);
    EXPECT_EQ(std::string(path.Path()), std::string(resolvedRoot) + "/real/missing-leaf");
    // With the folder itself missing there is nothing to resolve, so this fails.
    BPath absent((env.Root() + "/nowhere").c_str(), "leaf", true);
    EXPECT_EQ(absent.InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(EntryRef, NamesAFileByPath)
{
    entry_ref ref;
    EXPECT_EQ(ref.name, nullptr);
    // The doubled slash is cleaned away before the path is split into folder and name.
    ASSERT_EQ(get_ref_for_path("/opt/app//bin/Tintbar", &ref), B_OK);
    EXPECT_STREQ(ref.name, "Tintbar");
    EXPECT_STREQ(ref.path(), "/opt/app/bin/Tintbar");

    entry_ref copy = ref;
    EXPECT_EQ(copy, ref);
    // Renaming the copy must leave ref as it was, so the two may not share their name storage.
    ASSERT_EQ(copy.set_name("Apiary"), B_OK);
    EXPECT_STREQ(copy.path(), "/opt/app/bin/Apiary");
    EXPECT_STREQ(ref.name, "Tintbar");
    EXPECT_NE(copy, ref);
    // A name is a single leaf. A slash or ".." would let it point out of its folder.
    EXPECT_EQ(copy.set_name("a/b"), B_BAD_VALUE);
    EXPECT_EQ(copy.set_name(".."), B_BAD_VALUE);

    BPath path(&ref);
    EXPECT_STREQ(path.Path(), "/opt/app/bin/Tintbar");
    // The root has no leaf name, so no entry_ref can describe it.
    EXPECT_EQ(get_ref_for_path("/", &ref), B_BAD_VALUE);
}

TEST(File, OpenModesAndTheirStatuses)
{
    TestEnvironment env;
    const std::string folder = env.Root() + "/files";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // What is put at the path before the file is opened.
    enum Setup
    {
        kMissing,
        kExisting,
        kFolder
    };
    // Writing "new" without erasing replaces the first three bytes of "existing" and keeps the
    // rest, giving "newsting". With B_ERASE_FILE just "new" remains, and with B_OPEN_AT_END the
    // text is added behind, giving "existingnew".
    struct Case
    {
        const char* name;
        Setup setup;
        uint32 mode;
        status_t status;
        const char* contentAfterWrite; // null: the write must be refused
    } cases[] = {
        {"read missing", kMissing, B_READ_ONLY, B_ENTRY_NOT_FOUND, nullptr},
        {"read existing", kExisting, B_READ_ONLY, B_OK, nullptr},
        {"write missing without create", kMissing, B_WRITE_ONLY, B_ENTRY_NOT_FOUND, nullptr},
        {"write existing overwrites in place", kExisting, B_WRITE_ONLY, B_OK, "newsting"},
        {"0x601 creates", kMissing, B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, B_OK, "new"},
        {"0x601 truncates", kExisting, B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, B_OK, "new"},
        {"create keeps", kExisting, B_READ_WRITE | B_CREATE_FILE, B_OK, "newsting"},
        {"fail if exists", kExisting, B_WRITE_ONLY | B_FAIL_IF_EXISTS, B_FILE_EXISTS, nullptr},
        {"fail if exists, missing", kMissing, B_WRITE_ONLY | B_FAIL_IF_EXISTS, B_OK, "new"},
        {"open at end", kExisting, B_WRITE_ONLY | B_OPEN_AT_END, B_OK, "existingnew"},
        {"folder read", kFolder, B_READ_ONLY, B_IS_A_DIRECTORY, nullptr},
        {"folder write", kFolder, B_WRITE_ONLY, B_IS_A_DIRECTORY, nullptr},
        {"bad access mode", kExisting, 0x3, B_BAD_VALUE, nullptr},
        {"unknown flag", kExisting, B_READ_ONLY | 0x10000, B_BAD_VALUE, nullptr},
        {"erase read-only", kExisting, B_READ_ONLY | B_ERASE_FILE, B_BAD_VALUE, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a path of its own, so a file left by one cannot change the setup of the
        // next.
        std::string path = folder + "/f" + std::to_string(n++);
        if (c.setup == kExisting) {
            ASSERT_TRUE(WriteFile(path, "existing"));
        } else if (c.setup == kFolder) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }

        BFile file(path.c_str(), c.mode);
        EXPECT_EQ(file.InitCheck(), c.status);
        if (c.status != B_OK) {
            EXPECT_FALSE(file.IsReadable());
            // Writing through a file that failed to open must return an error, whatever the reason
            // for the failure was.
            EXPECT_LT(file.Write("new", 3), 0);
            if (c.setup == kMissing) {
                // A refused open must not leave an empty file behind as a side effect.
                EXPECT_FALSE(Exists(path));
            }
            continue;
        }
        ssize_t written = file.Write("new", 3);
        if (c.contentAfterWrite == nullptr) {
            // Reached when the open succeeds without write access: the write is refused and the
            // content stays the same.
            EXPECT_EQ(written, B_NOT_ALLOWED);
            EXPECT_EQ(ReadFile(path), "existing");
        } else {
            EXPECT_EQ(written, 3);
            // Closes the file before its content is read back by path.
            file.Unset();
            EXPECT_EQ(ReadFile(path), c.contentAfterWrite);
        }
    }

    // A path that runs through a file.
    ASSERT_TRUE(WriteFile(folder + "/plain", "x"));
    BFile under((folder + "/plain/child").c_str(), B_WRITE_ONLY | B_CREATE_FILE);
    EXPECT_EQ(under.InitCheck(), B_NOT_A_DIRECTORY);
    BFile unset;
    EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
    char byte;
    // An unset file has its own status, different from B_NOT_ALLOWED, which means the mode forbids
    // the call.
    EXPECT_EQ(unset.Read(&byte, 1), B_NO_INIT);
}

// Creating a file in a folder the user may not write must say so. Root may write anywhere, so
// as root the attempt is made by a child process that has given up root for "nobody".
TEST(File, UnwritableFolderGivesPermissionDenied)
{
    TestEnvironment env;
    const std::string folder = env.Root() + "/locked";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The file has to be made before the folder loses its write permission, or a user other than
    // root could not create it.
    ASSERT_TRUE(WriteFile(folder + "/secret", "s"));
    ASSERT_EQ(chmod((folder + "/secret").c_str(), 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // The child below runs as another user and must be able to pass through the root folder.
    // Otherwise it would be denied there and not at the locked folder.
    ASSERT_EQ(chmod(env.Root().c_str(), 0755), 0);

    auto attempt = [&](status_t* writeStatus, status_t* readStatus) {
        BFile created((folder + "/new").c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
        *writeStatus = created.InitCheck();
        BFile secret((folder + "/secret").c_str(), B_READ_ONLY);
        *readStatus = secret.InitCheck();
    };

    // Starting with B_OK means that an attempt that did not run cannot pass for a denial.
    status_t statuses[2] = {B_OK, B_OK};
    if (geteuid() != 0) {
        attempt(&statuses[0], &statuses[1]);
    } else {
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        // Giving up root cannot be taken back, so a child does it and the test process keeps its
        // rights for the remaining tests.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            // If dropping the rights fails, B_ERROR is what the parent receives, and the test
            // fails instead of running the attempt as root.
            status_t result[2] = {B_ERROR, B_ERROR};
            // The group goes first: once the user id has changed, the process may no longer change
            // its group.
            if (setgid(65534) == 0 && setuid(65534) == 0)
                attempt(&result[0], &result[1]);
            ssize_t ignored = write(channel[1], result, sizeof(result));
            (void)ignored;
            // Leaves at once, without running the destructors and exit handlers inherited from the
            // test program, so the child neither cleans up nor reports in the parent's place.
            _exit(0);
        }
        // While the parent holds the writing end open, a child that dies without writing would
        // leave the read below waiting for ever. With it closed, the read returns 0 and the check
        // fails.
        close(channel[1]);
        ASSERT_EQ(read(channel[0], statuses, sizeof(statuses)),
                  static_cast<ssize_t>(sizeof(statuses)));
        close(channel[0]);
        int wstatus;
        // Collects the child so that it does not stay behind as a zombie.
        waitpid(child, &wstatus, 0);
    }
    EXPECT_EQ(statuses[0], B_PERMISSION_DENIED);
    // The status must also turn into readable text through strerror.
    EXPECT_STREQ(strerror(statuses[0]), "Permission denied");
    EXPECT_EQ(statuses[1], B_PERMISSION_DENIED);
    EXPECT_FALSE(Exists(folder + "/new"));
}

TEST(File, ReadsWritesSeeksAndSizes)
{
    TestEnvironment env;
    std::string path = env.Root() + "/bytes";
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK);
    EXPECT_TRUE(file.IsReadable());
    EXPECT_TRUE(file.IsWritable());
    EXPECT_EQ(file.Write("hello world", 11), 11);
    EXPECT_EQ(file.Position(), 11);
    // Replaces "world", which starts at offset 6 behind "hello ".
    EXPECT_EQ(file.WriteAt(6, "WORLD", 5), 5);
    EXPECT_EQ(file.Position(), 11); // WriteAt leaves the position alone

    char buffer[16] = {};
    // Sixteen bytes are asked for and 11 exist, so a short count is returned. The buffer was
    // zeroed, which ends the string for the comparison.
    EXPECT_EQ(file.ReadAt(0, buffer, sizeof(buffer)), 11);
    EXPECT_STREQ(buffer, "hello WORLD");
    // Five back from the end at 11 gives position 6, the start of "WORLD".
    EXPECT_EQ(file.Seek(-5, SEEK_END), 6);
    memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(file.Read(buffer, 3), 3);
    EXPECT_STREQ(buffer, "WOR");
    // The read of three bytes moved the position from 6 to 9, and one more makes 10. That leaves a
    // single byte for the next read, and then 0 marks the end of the file.
    EXPECT_EQ(file.Seek(1, SEEK_CUR), 10);
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 1);
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(file.Seek(-1, SEEK_SET), B_BAD_VALUE);
    // 7 is not one of the seek modes.
    EXPECT_EQ(file.Seek(0, 7), B_BAD_VALUE);
    EXPECT_EQ(file.ReadAt(-1, buffer, 1), B_BAD_VALUE);

    off_t size = 0;
    EXPECT_EQ(file.GetSize(&size), B_OK);
    EXPECT_EQ(size, 11);
    // Cuts "hello WORLD" down to its first five bytes, which the check after closing finds as
    // "hello".
    EXPECT_EQ(file.SetSize(5), B_OK);
    EXPECT_EQ(file.GetSize(&size), B_OK);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(file.SetSize(-1), B_BAD_VALUE);
    file.Unset();
    EXPECT_EQ(ReadFile(path), "hello");

    // The file exists and opens well in both modes, so these refusals come from the mode and not
    // from the file.
    BFile readOnly(path.c_str(), B_READ_ONLY);
    EXPECT_EQ(readOnly.SetSize(0), B_NOT_ALLOWED);
    EXPECT_EQ(readOnly.WriteAt(0, "x", 1), B_NOT_ALLOWED);
    BFile writeOnly(path.c_str(), B_WRITE_ONLY);
    EXPECT_EQ(writeOnly.Read(buffer, 1), B_NOT_ALLOWED);
    EXPECT_EQ(writeOnly.ReadAt(0, buffer, 1), B_NOT_ALLOWED);
}

// The way the palette keeps its swatches: a message flattened into a file in the settings
// folder, and read back from it.
TEST(File, HoldsAFlattenedMessage)
{
    TestEnvironment env;
    // Asks for the folder to be created, since the file cannot be made in a missing one.
    BPath path;
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
    ASSERT_EQ(path.Append("Color_container_settings"), B_OK);

    BMessage settings('sett');
    // All 40 values go under one name, so the order within the field has to survive the trip
    // through the file as well.
    for (int32 i = 0; i < 40; i++)
        settings.AddInt32("color_well", 0x00123456 + i);
    settings.AddString("extra", "kept");
    {
        // The block closes the file before it is opened again for reading.
        BFile file(path.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
        ASSERT_EQ(file.InitCheck(), B_OK);
        ssize_t size = 0;
        ASSERT_EQ(settings.Flatten(&file, &size), B_OK);
        EXPECT_EQ(size, settings.FlattenedSize());
    }
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(path.Path(), &ref), B_OK);
    BFile file(&ref, B_READ_ONLY);
    ASSERT_EQ(file.InitCheck(), B_OK);
    BMessage read;
    ASSERT_EQ(read.Unflatten(&file), B_OK);
    EXPECT_EQ(read.what, settings.what);
    int32 value = 0;
    // Index 39 is the last of the 40 values: 0x00123456 + 39 is 0x0012347D.
    EXPECT_EQ(read.FindInt32("color_well", 39, &value), B_OK);
    EXPECT_EQ(value, 0x00123456 + 39);
    EXPECT_STREQ(read.GetString("extra"), "kept");

    // A file cut short reads as an error, never as a partial message.
    off_t size = 0;
    ASSERT_EQ(file.GetSize(&size), B_OK);
    {
        // Opened without B_ERASE_FILE, so the content stays and SetSize removes just the last
        // three bytes.
        BFile cut(path.Path(), B_WRITE_ONLY);
        ASSERT_EQ(cut.SetSize(size - 3), B_OK);
    }
    // A new object starts reading at the beginning, while the earlier one has already read through
    // the message.
    BFile truncated(path.Path(), B_READ_ONLY);
    // A value set beforehand shows whether a failed Unflatten leaves the message's what alone.
    BMessage partial('keep');
    EXPECT_NE(partial.Unflatten(&truncated), B_OK);
    EXPECT_EQ(partial.what, 'keep');
}
