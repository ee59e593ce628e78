#include "ColorContainer.h"
#include "ColorContainersView.h"

#include "TestEnvironment.h"
#include "TestSupport.h"

#include <Bitmap.h>
#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using velmoor::test::RunProgram;
using velmoor::test::TestEnvironment;

extern char** environ;

namespace {

const char* const kNoFile = "ColorPickerPanel::_LoadSettings() - no preference file found.\n";
const char* const kBadFile = "ColorPickerPanel::_LoadSettings() - error unflattening settings.\n";

// A palette held by an offscreen bitmap, as a panel holds one: attaching it loads the file,
// destroying the bitmap destroys the palette, which saves.
class Palette
{
public:
    explicit Palette(int32 code)
        : fHost(std::make_unique<BBitmap>(BRect(0, 0, 499, 499), B_RGB32, true))
    {
        fView = new ColorContainersView(static_cast<color_control_layout>(code));
        fHost->Lock();
        fHost->AddChild(fView);
        fView->ResizeToPreferred();
        fView->Layout(true);
        fHost->Unlock();
    }

    ColorContainersView* View() const { return fView; }
    ColorContainer* Swatch(int32 index) const
    {
        return dynamic_cast<ColorContainer*>(fView->ChildAt(index));
    }
    void Close() { fHost.reset(); }

private:
    std::unique_ptr<BBitmap> fHost;
    ColorContainersView* fView;
};

class PaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSettingsDir = fEnvironment.ConfigHome() + "/velmoor";
        ASSERT_EQ(mkdir(fEnvironment.ConfigHome().c_str(), 0755) == 0 || errno == EEXIST, true);
        ASSERT_EQ(mkdir(fSettingsDir.c_str(), 0700), 0);
    }

    std::string SettingsFile() const { return fSettingsDir + "/Color_container_settings"; }

    void WriteSettings(const BMessage& message)
    {
        BFile file(SettingsFile().c_str(), 0x601);
        ASSERT_EQ(file.InitCheck(), B_OK);
        ASSERT_EQ(message.Flatten(&file), B_OK);
    }

    BMessage ReadSettings()
    {
        BMessage message;
        BFile file(SettingsFile().c_str(), 0);
        EXPECT_EQ(file.InitCheck(), B_OK);
        EXPECT_EQ(message.Unflatten(&file), B_OK);
        return message;
    }

    static std::vector<int32> Wells(const BMessage& message)
    {
        std::vector<int32> values;
        int32 value;
        for (int32 i = 0; message.FindInt32("color_well", i, &value) == B_OK; i++)
            values.push_back(value);
        return values;
    }

    TestEnvironment fEnvironment;
    std::string fSettingsDir;
};

} // namespace

TEST_F(PaletteTest, FirstUseShowsWhiteSwatchesAndSavesThem)
{
    testing::internal::CaptureStderr();
    Palette palette(4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kNoFile);
    ASSERT_EQ(palette.View()->CountChildren(), kColorContainerCount);
    for (int32 i = 0; i < kColorContainerCount; i++) {
        rgb_color color = palette.Swatch(i)->GetColor();
        EXPECT_EQ(color, make_color(255, 255, 255, 255)) << i;
    }
    palette.Close();
    BMessage saved = ReadSettings();
    EXPECT_EQ(saved.what, 0u);
    EXPECT_EQ(saved.CountNames(B_ANY_TYPE), 1);
    EXPECT_EQ(Wells(saved), std::vector<int32>(kColorContainerCount, 0x00FFFFFF));
}

TEST_F(PaletteTest, ColorsRoundTripWithoutAlpha)
{
    {
        Palette palette(4);
        palette.Swatch(7)->SetColor(make_color(18, 52, 86, 10));
    }
    BMessage saved = ReadSettings();
    EXPECT_EQ(Wells(saved)[7], 0x00123456);
    Palette again(2);
    EXPECT_EQ(again.Swatch(7)->GetColor(), make_color(18, 52, 86, 255));
}

TEST_F(PaletteTest, OtherFieldsAndTheCodeAreKept)
{
    BMessage stored('Mine');
    stored.AddString("owner", "someone else");
    for (int32 i = 0; i < 45; i++)
        stored.AddInt32("color_well", 0x000100 * i);
    stored.AddBool("flag", true);
    WriteSettings(stored);
    {
        Palette palette(4);
        EXPECT_EQ(palette.Swatch(39)->GetColor(), make_color(0, 39, 0, 255));
    }
    BMessage saved = ReadSettings();
    EXPECT_EQ(saved.what, static_cast<uint32>('Mine'));
    EXPECT_STREQ(saved.GetString("owner"), "someone else");
    EXPECT_TRUE(saved.GetBool("flag"));
    std::vector<int32> wells = Wells(saved);
    ASSERT_EQ(wells.size(), static_cast<size_t>(kColorContainerCount));
    EXPECT_EQ(wells[39], 0x002700);
}

TEST_F(PaletteTest, ShortOrDamagedFilesGiveWhiteSwatchesAndAreRewrittenWhole)
{
    BMessage shortFile;
    for (int32 i = 0; i < 3; i++)
        shortFile.AddInt32("color_well", 0x00FF0000);
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* diagnostic;
        int32 red;
    } cases[] = {
        {"three items", std::string(), "", 3},
        {"garbage", std::string("this is not a flattened message at all"), kBadFile, 0},
        {"empty file", std::string(), kBadFile, 0},
    };
    for (Case& c : cases) {
        if (c.red == 3) {
            WriteSettings(shortFile);
        } else {
            ASSERT_TRUE(velmoor::test::WriteFile(SettingsFile(), c.bytes));
        }
        testing::internal::CaptureStderr();
        {
            Palette palette(4);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diagnostic) << c.what;
            for (int32 i = 0; i < kColorContainerCount; i++) {
                rgb_color expected =
                    i < c.red ? make_color(255, 0, 0, 255) : make_color(255, 255, 255, 255);
                EXPECT_EQ(palette.Swatch(i)->GetColor(), expected) << c.what << " " << i;
            }
        }
        BMessage saved = ReadSettings();
        EXPECT_EQ(Wells(saved).size(), static_cast<size_t>(kColorContainerCount)) << c.what;
    }
}

TEST_F(PaletteTest, GridsFollowTheLayoutCode)
{
    // (rows, swatch index, expected column, expected row)
    struct Case
    {
        int32 rows, index, column, row;
    } cases[] = {
        {2, 0, 0, 0},  {2, 1, 0, 1},    {2, 39, 19, 1}, {4, 1, 0, 1},   {4, 2, 1, 0},
        {4, 20, 0, 2}, {4, 39, 9, 3},   {5, 31, 7, 3},  {5, 32, 0, 4},  {5, 39, 7, 4},
        {8, 10, 0, 2}, {8, 39, 4, 7},   {10, 8, 0, 2},  {10, 39, 3, 9}, {20, 0, 0, 0},
        {20, 1, 1, 0}, {20, 39, 1, 19},
    };
    for (const Case& c : cases) {
        Palette palette(c.rows);
        ASSERT_EQ(palette.View()->CountChildren(), kColorContainerCount) << c.rows;
        BRect frame = palette.Swatch(c.index)->Frame();
        BRect origin = palette.Swatch(0)->Frame();
        // 20 x 20 pixels a swatch, one pixel between them.
        EXPECT_EQ(frame.Width(), 19.0f);
        EXPECT_EQ(frame.Height(), 19.0f);
        EXPECT_EQ(frame.left - origin.left, 21.0f * c.column) << c.rows << " " << c.index;
        EXPECT_EQ(frame.top - origin.top, 21.0f * c.row) << c.rows << " " << c.index;
    }
}

TEST_F(PaletteTest, UnknownCodePlacesNothingButStillReadsAndWrites)
{
    BMessage stored;
    for (int32 i = 0; i < kColorContainerCount; i++)
        stored.AddInt32("color_well", 0x000001 * i);
    WriteSettings(stored);
    {
        Palette palette(3);
        EXPECT_EQ(palette.View()->CountChildren(), 0);
    }
    EXPECT_EQ(Wells(ReadSettings()), Wells(stored));
}

TEST_F(PaletteTest, UnwritableFolderReportsAndKeepsTheOldFile)
{
    BMessage stored('Old!');
    stored.AddInt32("color_well", 42);
    WriteSettings(stored);
    ASSERT_EQ(chmod(SettingsFile().c_str(), 0644), 0);
    ASSERT_EQ(chmod(fSettingsDir.c_str(), 0555), 0);
    std::string output;
    int status;
    if (geteuid() == 0) {
        // Root writes anywhere: run the save as nobody, who may read but not write here.
        for (std::string dir = fSettingsDir; dir.size() > 1; dir = dir.substr(0, dir.rfind('/')))
            chmod(dir.c_str(), dir == fSettingsDir ? 0555 : 0755);
        status = RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                             PALETTE_SAVER_PATH, "once"},
                            &output);
    } else {
        status = RunProgram({PALETTE_SAVER_PATH, "once"}, &output);
    }
    chmod(fSettingsDir.c_str(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output.find("ColorPickerPanel::_SaveSettings() - error creating file: "
                          "Permission denied\n"),
              std::string::npos)
        << output;
    BMessage kept = ReadSettings();
    EXPECT_EQ(kept.what, static_cast<uint32>('Old!'));
    EXPECT_EQ(Wells(kept), std::vector<int32>{42});
}

TEST_F(PaletteTest, KillingASaveAtAnyMomentNeverLeavesADamagedFile)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> delay(0, 30000);
    for (int round = 0; round < 25; round++) {
        pid_t child;
        char* arguments[] = {const_cast<char*>(PALETTE_SAVER_PATH), const_cast<char*>("loop"),
                             nullptr};
        ASSERT_EQ(posix_spawn(&child, PALETTE_SAVER_PATH, nullptr, nullptr, arguments, environ), 0);
        // The first round lets one save finish, however slowly the program starts (under the
        // sanitizers it takes a while); after that the kill comes at any moment.
        if (round == 0) {
            EXPECT_TRUE(velmoor::test::WaitFor(
                [&] { return access(SettingsFile().c_str(), F_OK) == 0; }, 20000000));
        }
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        int status;
        waitpid(child, &status, 0);
        if (access(SettingsFile().c_str(), F_OK) != 0)
            continue;
        BMessage saved = ReadSettings();
        EXPECT_EQ(Wells(saved).size(), static_cast<size_t>(kColorContainerCount)) << round;
    }
}

TEST_F(PaletteTest, TheLastPaletteClosedWins)
{
    Palette first(4);
    Palette second(2);
    first.Swatch(0)->SetColor(make_color(255, 0, 0));
    second.Swatch(0)->SetColor(make_color(0, 0, 255));
    first.Close();
    EXPECT_EQ(Wells(ReadSettings())[0], 0x00FF0000);
    second.Close();
    EXPECT_EQ(Wells(ReadSettings())[0], 0x000000FF);
}
