// What each picker program carries for the roster, the MIME database and the desktop.
#include "ColorPickerProtocol.h"

#include <File.h>
#include <Message.h>
#include <Resources.h>
#include <Roster.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Each row drives one run of the test below, which opens the program file at path and compares the
// resources stored in it with the row; the program itself is not launched.
struct PickerResources
{
    const char* name;
    const char* path;
    // Must match the program's MIME string resource exactly.
    const char* signature;
};

const PickerResources kPrograms[] = {
    {"Apiary", APIARY_PATH, "application/x-vnd.Velmoor-Apiary"},
    {"Tintbar", TINTBAR_PATH, "application/x-vnd.Velmoor-Tintbar"},
    {"Waxbox", WAXBOX_PATH, "application/x-vnd.Velmoor-Waxbox"},
    {"Sketchtin", SKETCHTIN_PATH, "application/x-vnd.Velmoor-Sketchtin"},
};

} // namespace

class PickerResourcesTest : public ::testing::TestWithParam<PickerResources>
{
};

TEST_P(PickerResourcesTest, NameTheProgramAsAMultipleLaunchBackgroundPicker)
{
    const PickerResources& program = GetParam();
    BFile file(program.path, B_READ_ONLY);
    BResources resources(&file);
    ASSERT_EQ(resources.InitCheck(), B_OK);

    // Every LoadResource call below overwrites size, so each length has to be used before the next
    // load.
    size_t size = 0;
    auto* signature =
        static_cast<const char*>(resources.LoadResource(B_MIME_STRING_TYPE, 1, &size));
    ASSERT_NE(signature, nullptr);
    // strnlen stops at the resource's end, so data without a terminating null is not read past its
    // length.
    EXPECT_EQ(std::string(signature, strnlen(signature, size)), program.signature);

    auto* version =
        static_cast<const version_info*>(resources.LoadResource(B_VERSION_INFO_TYPE, 1, &size));
    ASSERT_NE(version, nullptr);
    // Fatal, because the fields read next need a whole version_info behind the pointer.
    ASSERT_EQ(size, sizeof(version_info));
    EXPECT_EQ(version->major, 1u);
    EXPECT_EQ(version->middle, 0u);
    EXPECT_EQ(version->minor, 0u);
    EXPECT_EQ(version->variety, 5u) << "final";
    EXPECT_EQ(version->internal, 0u);
    EXPECT_STREQ(version->short_info, program.name);
    // Searching back from position 0 can only match at the start: "Apiary 1.0" gives 0, "The
    // Apiary" gives npos.
    EXPECT_EQ(std::string(version->long_info).rfind(program.name, 0), 0u);

    auto* flags = static_cast<const uint32*>(resources.LoadResource(B_APP_FLAGS_TYPE, 1, &size));
    ASSERT_NE(flags, nullptr);
    ASSERT_EQ(size, sizeof(uint32));
    // Equality, not a mask test, so an extra flag fails too.
    EXPECT_EQ(*flags, B_MULTIPLE_LAUNCH | B_BACKGROUND_APP);

    const void* flat = resources.LoadResource(B_MESSAGE_TYPE, 1, &size);
    ASSERT_NE(flat, nullptr);
    BMessage types;
    ASSERT_EQ(types.Unflatten(static_cast<const char*>(flat), static_cast<ssize_t>(size)), B_OK);
    type_code type;
    int32 count = 0;
    ASSERT_EQ(types.GetInfo("types", &type, &count), B_OK);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(types.GetString("types", ""), kColorPickerType);

    // The icon is the pickers' own, as the build compiled it.
    const void* icon = resources.LoadResource('VICN', 101, &size);
    ASSERT_NE(icon, nullptr);
    std::ifstream compiled(PICKER_ICON_FILE, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string expected((std::istreambuf_iterator<char>(compiled)),
                         std::istreambuf_iterator<char>());
    // An unopened file also reads as empty, and would otherwise equal an empty icon.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(static_cast<const char*>(icon), size), expected);
}

INSTANTIATE_TEST_SUITE_P(Programs, PickerResourcesTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<PickerResources>& param) {
                             // Becomes the test name's suffix, so each name must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(param.param.name);
                         });
