/*
 * Runs create_app_meta_mime over a folder of copied test programs and other files, then reads back
 * what the MIME database holds. The fixture only lays out the files, so each test registers them
 * itself with the recursion and force arguments it is about. Registered() looks an entry up by
 * signature, while EntryFile() leads to the file behind an entry, for telling whether it was
 * written again. The last test adds an application by hand and asks which applications support a
 * type.
 */
#include <Entry.h>
#include <Message.h>
#include <MimeType.h>

#include "storage/MimeDatabase.h"
#include "storage/StoragePrivate.h"

#include "TestApp.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace velmoor::test;

namespace {

// Registered paths are expected with links resolved, so the paths built by the tests must be
// resolved before comparing. A path that does not exist gives an empty string, which matches no
// registered path.
std::string Resolved(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

// A folder as an installation has it, with things in it that are no programs of ours.
class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = fEnv.Root() + "/add-ons/Color Pickers";
        ASSERT_TRUE(CopyFile(TEST_MULTI_PATH, fFolder + "/TestMulti"));
        ASSERT_TRUE(CopyFile(TEST_SINGLE_PATH, fFolder + "/TestSingle"));
        ASSERT_TRUE(CopyFile(TEST_SUPER_PATH, fFolder + "/more/TestSuper"));
        ASSERT_TRUE(CopyFile(PLAIN_PROGRAM_PATH, fFolder + "/PlainProgram"));
        ASSERT_TRUE(WriteFile(fFolder + "/script", "#!/bin/sh\necho hello\n"));
        // The script gets its execute permission so that it is not passed over merely for lacking
        // one.
        ASSERT_EQ(chmod((fFolder + "/script").c_str(), 0755), 0);
        ASSERT_TRUE(WriteFile(fFolder + "/README", "not a program"));
        // A folder link back up the tree must not be followed round and round.
        ASSERT_EQ(symlink("..", (fFolder + "/more/up").c_str()), 0);
    }

    // The registration of a signature: its path, flags and supported types.
    bool Registered(const char* signature, std::string* path = nullptr, int32* flags = nullptr,
                    std::vector<std::string>* types = nullptr)
    {
        // False both when there is no entry and when the entry names no program, as one made only
        // by setting supported types may not. The out parameters are optional, and are left alone
        // when the answer is false.
        BMessage attributes;
        if (velmoor::MimeDatabase::Read(signature, &attributes) != B_OK)
            return false;
        const char* appPath = attributes.GetString(velmoor::kMimeAppPathField);
        if (appPath == nullptr)
            return false;
        if (path != nullptr)
            *path = appPath;
        // The default of -1 keeps missing flags apart from flags of 0, which TestSingle is
        // expected to have.
        if (flags != nullptr)
            *flags = attributes.GetInt32(velmoor::kMimeAppFlagsField, -1);
        const char* type = nullptr;
        // Types are appended in their stored order and nothing is cleared first, so a caller that
        // uses one vector twice must empty it in between.
        for (int32 i = 0;
             types != nullptr &&
             attributes.FindString(velmoor::kMimeSupportedTypesField, i, &type) == B_OK;
             i++)
            types->push_back(type);
        return true;
    }

    // Follows the database's own layout and file name encoding, so it has to change together with
    // them.
    std::string EntryFile(const char* type)
    {
        return fEnv.DataHome() + "/velmoor/mime/" + velmoor::EncodeFileName(type);
    }

    TestEnvironment fEnv;
    std::string fFolder;
};

} // namespace

TEST_F(RegistrationTest, RegistersEveryProgramUnderAFolder)
{
    ASSERT_EQ(create_app_meta_mime(fFolder.c_str(), 1, 1, 1), B_OK);
    std::string path;
    int32 flags = 0;
    std::vector<std::string> types;
    ASSERT_TRUE(Registered(kMultiSignature, &path, &flags, &types));
    EXPECT_EQ(path, Resolved(fFolder + "/TestMulti"));
    EXPECT_EQ(flags, 0x5);
    EXPECT_EQ(types, (std::vector<std::string>{kPickerType, "text/x-vnd.Velmoor-Other"}));
    types.clear();
    ASSERT_TRUE(Registered(kSingleSignature, &path, &flags, &types));
    EXPECT_EQ(path, Resolved(fFolder + "/TestSingle"));
    EXPECT_EQ(flags, 0x0);
    // The type is expected in capitals, so registering must keep a program's spelling instead of
    // lowering it. Looking a type up ignores case, as the test of supporting applications shows.
    EXPECT_EQ(types, std::vector<std::string>{"APPLICATION/X-VND.VELMOOR-TESTPICKER"});
    ASSERT_TRUE(Registered(kSuperSignature, &path));
    EXPECT_EQ(path, Resolved(fFolder + "/more/TestSuper"));

    // The three programs, and nothing for the plain program, the script or the text.
    entry_ref hint;
    // The same registration seen through the public class, not only through the database's own
    // reader.
    ASSERT_EQ(BMimeType(kMultiSignature).GetAppHint(&hint), B_OK);
    EXPECT_STREQ(hint.name, "TestMulti");
    int entries = 0;
    velmoor::MimeDatabase::ForEach([&](const BMessage&) { entries++; });
    EXPECT_EQ(entries, 3);
}

TEST_F(RegistrationTest, WithoutRecursionSubfoldersAreLeftOut)
{
    // The second argument turns recursion off: the two programs directly in the folder are
    // registered, and TestSuper in the subfolder is not.
    ASSERT_EQ(create_app_meta_mime(fFolder.c_str(), 0, 1, 1), B_OK);
    EXPECT_TRUE(Registered(kMultiSignature));
    EXPECT_TRUE(Registered(kSingleSignature));
    EXPECT_FALSE(Registered(kSuperSignature));
    // A single program may be named directly.
    ASSERT_EQ(create_app_meta_mime((fFolder + "/more/TestSuper").c_str(), 0, 1, 1), B_OK);
    EXPECT_TRUE(Registered(kSuperSignature));
}

TEST_F(RegistrationTest, OnlyProgramsTheUserMayRunAreRegistered)
{
    // A folder of its own, holding only this copy. The fixture's runnable TestMulti has the same
    // signature and would otherwise be registered in its place.
    std::string folder = fEnv.Root() + "/not-runnable";
    ASSERT_TRUE(CopyFile(TEST_MULTI_PATH, folder + "/TestMulti"));
    ASSERT_EQ(chmod((folder + "/TestMulti").c_str(), 0644), 0);
    // Passing over a program that may not be run is no error. A path that does not exist and a
    // null path, below, are.
    ASSERT_EQ(create_app_meta_mime(folder.c_str(), 1, 1, 1), B_OK);
    EXPECT_FALSE(Registered(kMultiSignature));

    EXPECT_EQ(create_app_meta_mime((fEnv.Root() + "/nowhere").c_str(), 1, 1, 1), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(create_app_meta_mime(nullptr, 1, 1, 1), B_BAD_VALUE);
}

TEST_F(RegistrationTest, WithoutForceAnUnchangedProgramIsNotWrittenAgain)
{
    // A changed inode stands for a rewrite, which works as long as the database replaces an
    // entry's file instead of writing into it. It is 0 when there is no entry, hence the check on
    // the first value.
    auto entryInode = [&] {
        struct stat info;
        return stat(EntryFile(kMultiSignature).c_str(), &info) == 0 ? info.st_ino : 0;
    };
    ASSERT_EQ(create_app_meta_mime(fFolder.c_str(), 1, 1, 0), B_OK);
    ino_t first = entryInode();
    ASSERT_NE(first, 0u);
    ASSERT_EQ(create_app_meta_mime(fFolder.c_str(), 1, 1, 0), B_OK);
    EXPECT_EQ(entryInode(), first);

    // The program changed: registered anew, as with force.
    struct utimbuf times = {1000000000, 1000000000};
    ASSERT_EQ(utime((fFolder + "/TestMulti").c_str(), &times), 0);
    ASSERT_EQ(create_app_meta_mime(fFolder.c_str(), 1, 1, 0), B_OK);
    ino_t second = entryInode();
    EXPECT_NE(second, first);
    // Nothing has changed since the last call, so only the force argument can cause this rewrite.
    ASSERT_EQ(create_app_meta_mime(fFolder.c_str(), 1, 1, 1), B_OK);
    EXPECT_NE(entryInode(), second);
}

TEST_F(RegistrationTest, SupportingAppsListTheTypesOwnSupportersFirst)
{
    ASSERT_EQ(create_app_meta_mime(fFolder.c_str(), 1, 1, 1), B_OK);
    // An application that names both the type and its supertype counts once, with the type.
    BMimeType both("application/x-vnd.Velmoor-TestBoth");
    BMessage types;
    types.AddString("types", "application");
    types.AddString("types", "Application/X-Vnd.Velmoor-TestPicker");
    ASSERT_EQ(both.SetSupportedTypes(&types), B_OK);

    struct Case
    {
        const char* type;
        std::vector<std::string> applications;
        int32 sub;
        int32 super;
    } cases[] = {
        {kPickerType,
         {"application/x-vnd.Velmoor-TestBoth", kMultiSignature, kSingleSignature, kSuperSignature},
         3,
         1},
        {"APPLICATION/x-vnd.velmoor-testpicker",
         {"application/x-vnd.Velmoor-TestBoth", kMultiSignature, kSingleSignature, kSuperSignature},
         3,
         1},
        {"application", {"application/x-vnd.Velmoor-TestBoth", kSuperSignature}, 2, 0},
        {"text/x-vnd.Velmoor-Other", {kMultiSignature}, 1, 0},
        {"image/png", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BMessage answer;
        ASSERT_EQ(BMimeType(c.type).GetSupportingApps(&answer), B_OK);
        std::vector<std::string> listed;
        const char* signature = nullptr;
        for (int32 i = 0; answer.FindString("applications", i, &signature) == B_OK; i++)
            listed.push_back(signature);
        EXPECT_EQ(listed, c.applications);
        EXPECT_EQ(answer.GetInt32("be:sub", -1), c.sub);
        EXPECT_EQ(answer.GetInt32("be:super", -1), c.super);
    }
    // A malformed type is an error, whereas a well-formed one that nothing supports, such as
    // image/png above, gives an empty list and B_OK.
    EXPECT_EQ(BMimeType("bad type").GetSupportingApps(&types), B_BAD_VALUE);
}
