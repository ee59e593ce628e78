/*
 * Checks how a palette loads, lays out and saves its swatches, without a display. A test puts a
 * settings file in place, builds a Palette, which loads it, changes swatches, and closes the
 * palette, which saves; then it reads the file back. That order matters, since the file is read at
 * construction and written only at destruction. Reports are captured from the error output and
 * compared as text. Saves that must run as another user or be killed midway happen in the separate
 * palette_saver program.
 */
#include "ColorContainer.h"
#include "ColorContainersView.h"

#include "TestEnvironment.h"
#include "TestSupport.h"

#include <Bitmap.h>
#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using velmoor::test::RunProgram;
using velmoor::test::TestEnvironment;

// Passed to posix_spawn, so that the saver runs in the same environment as this process and works
// on the same settings file.
extern char** environ;

namespace {

// Compared letter for letter, newline included. The same report is expected for a FIFO, a folder,
// a dangling link and an unreadable file, not only for a missing one.
const char* const kNoFile = "ColorPickerPanel::_LoadSettings() - no preference file found.\n";
const char* const kBadFile = "ColorPickerPanel::_LoadSettings() - error unflattening settings.\n";

// A palette held by an offscreen bitmap, as a panel holds one: attaching it loads the file,
// destroying the bitmap destroys the palette, which saves.
class Palette
{
public:
    // The file is loaded in here, so a test that wants the load report has to start capturing
    // before it makes a Palette. The bitmap is locked while its views change, and the forced
    // layout gives the swatches their frames at once.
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
    // Gives null when there is no such child, as with a layout code that places no swatches.
    ColorContainer* Swatch(int32 index) const
    {
        return dynamic_cast<ColorContainer*>(fView->ChildAt(index));
    }
    // Views die with their bitmap, so View() and Swatch() must not be used after this. Closing
    // twice, or letting the destructor follow, does nothing more.
    void Close() { fHost.reset(); }

private:
    std::unique_ptr<BBitmap> fHost;
    // Not owned here: the bitmap deletes it.
    ColorContainersView* fView;
};

class PaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSettingsDir = fEnvironment.ConfigHome() + "/velmoor";
        // The configuration folder may exist already. errno is looked at only when mkdir has
        // failed.
        ASSERT_EQ(mkdir(fEnvironment.ConfigHome().c_str(), 0755) == 0 || errno == EEXIST, true);
        // This folder must be new, so an existing one fails the test: each test starts without a
        // settings file.
        ASSERT_EQ(mkdir(fSettingsDir.c_str(), 0700), 0);
    }

    std::string SettingsFile() const { return fSettingsDir + "/Color_container_settings"; }

    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void WriteSettings(const BMessage& message)
    {
        BFile file(SettingsFile().c_str(), 0x601);
        ASSERT_EQ(file.InitCheck(), B_OK);
        ASSERT_EQ(message.Flatten(&file), B_OK);
    }

    // Because it returns a value it can only EXPECT; after a failure the caller may get a message
    // without wells.
    BMessage ReadSettings()
    {
        BMessage message;
        BFile file(SettingsFile().c_str(), 0);
        EXPECT_EQ(file.InitCheck(), B_OK);
        EXPECT_EQ(message.Unflatten(&file), B_OK);
        return message;
    }

    // Stops at the first missing item, so the size of the result is the number of stored wells.
    // Check it before indexing.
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
    // A file made from nothing has no message code and a single field name, the wells.
    EXPECT_EQ(saved.what, 0u);
    EXPECT_EQ(saved.CountNames(B_ANY_TYPE), 1);
    EXPECT_EQ(Wells(saved), std::vector<int32>(kColorContainerCount, 0x00FFFFFF));
}

TEST_F(PaletteTest, ColorsRoundTripWithoutAlpha)
{
    {
        Palette palette(4);
        // The alpha of 10 is there to be lost: 18, 52 and 86 are 0x12, 0x34 and 0x56, stored as
        // 0x00123456.
        palette.Swatch(7)->SetColor(make_color(18, 52, 86, 10));
    }
    BMessage saved = ReadSettings();
    EXPECT_EQ(Wells(saved)[7], 0x00123456);
    // Another layout code places the swatch elsewhere, but its index decides which color it gets.
    // Alpha comes back as 255.
    Palette again(2);
    EXPECT_EQ(again.Swatch(7)->GetColor(), make_color(18, 52, 86, 255));
}

TEST_F(PaletteTest, OtherFieldsAndTheCodeAreKept)
{
    BMessage stored('Mine');
    stored.AddString("owner", "someone else");
    // More items than there are swatches, so the save has to drop the surplus. Item 39 is 0x000100
    // * 39 = 0x002700, a green of 39.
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
    // red is the number of leading red swatches expected, and 3 also selects the short but valid
    // message; the other cases write their bytes raw. A short file loads without a report, damaged
    // ones are reported.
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
        // The inner block has ended, so the palette has been saved by now.
        BMessage saved = ReadSettings();
        EXPECT_EQ(Wells(saved).size(), static_cast<size_t>(kColorContainerCount)) << c.what;
    }
}

TEST_F(PaletteTest, GridsFollowTheLayoutCode)
{
    // (rows, swatch index, expected column, expected row)
    struct Case
    {
        // With 2 or 4 rows, neighbours are stacked in pairs: for 4 rows, index 1 lies below 0,
        // index 2 starts the next column, and index 20 starts a second band at row 2. The other
        // codes fill row by row: with 5 rows of 8, index 31 = 3 * 8 + 7 is at column 7, row 3.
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
        // Positions are compared with swatch 0, so a margin around the grid does not matter.
        BRect origin = palette.Swatch(0)->Frame();
        // 20 x 20 pixels a swatch, one pixel between them.
        EXPECT_EQ(frame.Width(), 19.0f);
        // Width() and Height() are the differences between inclusive edges, so 20 pixels give 19.
        EXPECT_EQ(frame.Height(), 19.0f);
        // The step is 20 pixels and the gap, so column 9 starts 189 to the right of column 0.
        EXPECT_EQ(frame.left - origin.left, 21.0f * c.column) << c.rows << " " << c.index;
        EXPECT_EQ(frame.top - origin.top, 21.0f * c.row) << c.rows << " " << c.index;
    }
}

TEST_F(PaletteTest, UnknownCodePlacesNothingButStillReadsAndWrites)
{
    BMessage stored;
    // Every well has a different value, so a lost, moved or reset item would show in the
    // comparison.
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
    // Without write permission on the folder no new file can be made in it, while the old one can
    // still be read.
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
    // Writable again, so that the folder can be cleaned up.
    chmod(fSettingsDir.c_str(), 0700);
    // A failed save is only reported in the output; the program still ends with 0.
    EXPECT_EQ(status, 0);
    EXPECT_NE(output.find("ColorPickerPanel::_SaveSettings() - error creating file: "
                          "Permission denied\n"),
              std::string::npos)
        << output;
    BMessage kept = ReadSettings();
    EXPECT_EQ(kept.what, static_cast<uint32>('Old!'));
    // Still one well: a failed save must not even fill the old file up to the full count.
    EXPECT_EQ(Wells(kept), std::vector<int32>{42});
}

TEST_F(PaletteTest, KillingASaveAtAnyMomentNeverLeavesADamagedFile)
{
    // The fixed seed gives the same delays on each run, up to 30 milliseconds, though the point a
    // save has reached still varies.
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
            // Without a finished save the kills could all come before the first file exists, and
            // there would be nothing to check.
            EXPECT_TRUE(velmoor::test::WaitFor(
                [&] { return access(SettingsFile().c_str(), F_OK) == 0; }, 20000000));
        }
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        int status;
        // Reaps the child, and makes sure that it is gone before its file is read.
        waitpid(child, &status, 0);
        if (access(SettingsFile().c_str(), F_OK) != 0)
            continue;
        // ReadSettings already fails on a file that cannot be unflattened; the count also catches
        // one that is readable but incomplete.
        BMessage saved = ReadSettings();
        EXPECT_EQ(Wells(saved).size(), static_cast<size_t>(kColorContainerCount)) << round;
    }
}

TEST_F(PaletteTest, TheLastPaletteClosedWins)
{
    Palette first(4);
    Palette second(2);
    // Both palettes change the same swatch, so here the later save replaces the earlier one: red
    // after the first, blue after the second.
    first.Swatch(0)->SetColor(make_color(255, 0, 0));
    second.Swatch(0)->SetColor(make_color(0, 0, 255));
    first.Close();
    EXPECT_EQ(Wells(ReadSettings())[0], 0x00FF0000);
    second.Close();
    EXPECT_EQ(Wells(ReadSettings())[0], 0x000000FF);
}

TEST_F(PaletteTest, TwoPalettesOpenAtOnceKeepEachOthersSwatches)
{
    Palette triangle(4);
    Palette circle(2);
    triangle.Swatch(3)->SetColor(make_color(255, 0, 0));
    circle.Swatch(5)->SetColor(make_color(0, 0, 255));
    triangle.Close();
    // The circle loaded its colors before the triangle saved red, so it must write only its own
    // change and take swatch 3 from the file as it is now.
    circle.Close();
    std::vector<int32> wells = Wells(ReadSettings());
    ASSERT_EQ(wells.size(), static_cast<size_t>(kColorContainerCount));
    EXPECT_EQ(wells[3], 0x00FF0000);
    EXPECT_EQ(wells[5], 0x000000FF);
    EXPECT_EQ(wells[4], 0x00FFFFFF);
    // A new palette checks that the merged file also loads with both colors.
    Palette next(4);
    EXPECT_EQ(next.Swatch(3)->GetColor(), make_color(255, 0, 0, 255));
    EXPECT_EQ(next.Swatch(5)->GetColor(), make_color(0, 0, 255, 255));
}

TEST_F(PaletteTest, ASaveKeepsWhatAnotherProgramWroteMeanwhile)
{
    BMessage stored('Old!');
    stored.AddInt32("color_well", 0x00111111);
    WriteSettings(stored);
    Palette palette(4);
    palette.Swatch(1)->SetColor(make_color(0, 255, 0));
    BMessage meanwhile('New!');
    meanwhile.AddString("note", "written while the panel was open");
    meanwhile.AddInt32("color_well", 0x00222222);
    meanwhile.AddInt32("color_well", 0x00333333);
    meanwhile.AddInt32("color_well", 0x00444444);
    // Replaces the file after the palette has loaded it, so the save meets contents it has never
    // seen.
    WriteSettings(meanwhile);
    palette.Close();
    BMessage saved = ReadSettings();
    EXPECT_EQ(saved.what, static_cast<uint32>('New!'));
    EXPECT_STREQ(saved.GetString("note"), "written while the panel was open");
    std::vector<int32> wells = Wells(saved);
    ASSERT_EQ(wells.size(), static_cast<size_t>(kColorContainerCount));
    // The save starts from the file's present contents and puts only changed swatches on top. Well
    // 0 takes the new file's value and not the 0x00111111 loaded earlier, well 1 takes the
    // palette's green over 0x00333333, and well 3, which the file lacks, becomes white.
    EXPECT_EQ(wells[0], 0x00222222);
    EXPECT_EQ(wells[1], 0x0000FF00);
    EXPECT_EQ(wells[2], 0x00444444);
    EXPECT_EQ(wells[3], 0x00FFFFFF);
}

TEST_F(PaletteTest, SavesOfKilledProcessesLeaveNothingBehindAfterTheNextSave)
{
    // Two process ids that no process holds: children that have been reaped.
    std::vector<pid_t> dead;
    for (int i = 0; i < 2; i++) {
        // The child leaves by _exit, so it does not run the test program's exit handlers or flush
        // its copied buffers.
        pid_t child = fork();
        if (child == 0)
            _exit(0);
        ASSERT_GT(child, 0);
        // Until it is reaped, a dead child still holds its process id.
        waitpid(child, nullptr, 0);
        dead.push_back(child);
    }
    std::vector<std::string> stale;
    for (pid_t pid : dead) {
        // The number at the end of the name is what tells whose save it was: a file whose process
        // is gone may be removed.
        stale.push_back(SettingsFile() + ".saving." + std::to_string(pid));
        ASSERT_TRUE(velmoor::test::WriteFile(stale.back(), std::string(4096, 'x')));
    }
    // A save in progress in a living process is not touched; nor is a file of another name.
    std::string living = SettingsFile() + ".saving." + std::to_string(getppid());
    // Its ending is not a process id, so it must survive although the rest of the name matches.
    std::string other = fSettingsDir + "/Color_container_settings.saving.notes";
    ASSERT_TRUE(velmoor::test::WriteFile(living, "busy"));
    ASSERT_TRUE(velmoor::test::WriteFile(other, "mine"));
    {
        // Made and destroyed at once: this is the save that clears the stale files.
        Palette palette(4);
    }
    for (const std::string& path : stale)
        EXPECT_NE(access(path.c_str(), F_OK), 0) << path;
    EXPECT_EQ(access(living.c_str(), F_OK), 0);
    EXPECT_EQ(access(other.c_str(), F_OK), 0);
    EXPECT_EQ(Wells(ReadSettings()).size(), static_cast<size_t>(kColorContainerCount));
}

// What stands in the settings file's place, what the palette reports, and what is there after
// it has been saved.
TEST_F(PaletteTest, OddThingsInTheFilesPlaceNeverHangAndAreNotDestroyed)
{
    const std::string kTarget = fEnvironment.Root() + "/dotfiles/colors";
    ASSERT_EQ(mkdir((fEnvironment.Root() + "/dotfiles").c_str(), 0700), 0);
    BMessage stored('Dots');
    stored.AddInt32("color_well", 0x00123456);
    struct Case
    {
        const char* what;
        std::function<void()> make;
        const char* loadReport;
        const char* saveReport;
        rgb_color first; // swatch 0 as loaded
        std::function<void()> check;
    };
    // Uses lstat, so a link counts as a link whatever it points to, and gives 0 when nothing is
    // there.
    auto fileType = [](const std::string& path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(SettingsFile().c_str(), 0600), 0); }, kNoFile,
         "ColorPickerPanel::_SaveSettings() - error creating file: Operation not allowed\n",
         make_color(255, 255, 255, 255),
         [&] { EXPECT_EQ(fileType(SettingsFile()), static_cast<unsigned>(S_IFIFO)); }},
        {"a folder", [&] { ASSERT_EQ(mkdir(SettingsFile().c_str(), 0700), 0); }, kNoFile,
         "ColorPickerPanel::_SaveSettings() - error creating file: Is a directory\n",
         make_color(255, 255, 255, 255),
         [&] { EXPECT_EQ(fileType(SettingsFile()), static_cast<unsigned>(S_IFDIR)); }},
        {"a symbolic link to a file",
         [&] {
             BFile file(kTarget.c_str(), 0x601);
             ASSERT_EQ(stored.Flatten(&file), B_OK);
             // A relative target is resolved from the link's own folder: two levels up from the
             // settings folder is the root that holds dotfiles. The save has to resolve it that
             // way too, not from the working directory.
             ASSERT_EQ(symlink("../../dotfiles/colors", SettingsFile().c_str()), 0);
         },
         "", "", make_color(0x12, 0x34, 0x56, 255),
         [&] {
             EXPECT_EQ(fileType(SettingsFile()), static_cast<unsigned>(S_IFLNK));
             BMessage saved = ReadSettings();
             EXPECT_EQ(saved.what, static_cast<uint32>('Dots'));
             std::vector<int32> wells = Wells(saved);
             ASSERT_EQ(wells.size(), static_cast<size_t>(kColorContainerCount));
             EXPECT_EQ(wells[0], 0x00123456);
             // 0x00FF8000 is 255, 128, 0, which the loop below sets on swatch 1: the change
             // reached the target through the link.
             EXPECT_EQ(wells[1], 0x00FF8000);
         }},
        {"a symbolic link to nothing yet",
         [&] { ASSERT_EQ(symlink(kTarget.c_str(), SettingsFile().c_str()), 0); }, kNoFile, "",
         make_color(255, 255, 255, 255),
         [&] {
             EXPECT_EQ(fileType(SettingsFile()), static_cast<unsigned>(S_IFLNK));
             // The file has to be created where the link points, and the link itself must remain.
             EXPECT_EQ(fileType(kTarget), static_cast<unsigned>(S_IFREG));
             std::vector<int32> wells = Wells(ReadSettings());
             ASSERT_EQ(wells.size(), static_cast<size_t>(kColorContainerCount));
             EXPECT_EQ(wells[1], 0x00FF8000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        std::string loadReport, saveReport;
        rgb_color first{};
        std::atomic<bool> done{false};
        // In a thread of its own, so that a palette stuck opening a FIFO fails the test instead
        // of hanging it: a writer opening the FIFO lets it go.
        std::thread panel([&] {
            // Load and save are captured separately, since gtest allows one capture of the error
            // output at a time.
            testing::internal::CaptureStderr();
            Palette palette(4);
            loadReport = testing::internal::GetCapturedStderr();
            // Read before Close, which destroys the swatches.
            first = palette.Swatch(0)->GetColor();
            palette.Swatch(1)->SetColor(make_color(255, 128, 0));
            testing::internal::CaptureStderr();
            palette.Close();
            saveReport = testing::internal::GetCapturedStderr();
            done = true;
        });
        bool finished = velmoor::test::WaitFor([&] { return done.load(); }, 10000000);
        if (!finished) {
            // With O_NONBLOCK this open cannot hang as well: on a FIFO nobody reads it fails at
            // once, hence the check before close. The descriptor stays open while the palette gets
            // its second chance to finish.
            int release = open(SettingsFile().c_str(), O_WRONLY | O_NONBLOCK);
            velmoor::test::WaitFor([&] { return done.load(); }, 10000000);
            if (release >= 0)
                close(release);
        }
        // The reports and the color are plain variables written by the thread, so they may be read
        // only after the join.
        panel.join();
        EXPECT_TRUE(finished) << "the palette did not come back from the file";
        EXPECT_EQ(loadReport, c.loadReport);
        EXPECT_EQ(saveReport, c.saveReport);
        EXPECT_EQ(first, c.first);
        c.check();
        std::error_code ignored;
        // Removes a link but not its target, which is why the target goes separately. Anything
        // left here would make the next case's mkdir or symlink fail.
        std::filesystem::remove_all(SettingsFile(), ignored);
        std::filesystem::remove(kTarget, ignored);
    }
}

TEST_F(PaletteTest, AFileThisUserCannotReadIsReportedAndKept)
{
    BMessage stored('Kept');
    stored.AddInt32("color_well", 0x00654321);
    WriteSettings(stored);
    ASSERT_EQ(chmod(SettingsFile().c_str(), 0), 0);
    std::string output;
    int status;
    if (geteuid() == 0) {
        // Root reads anything: the palette runs as nobody, who may enter the folders.
        for (std::string dir = fSettingsDir; dir.size() > 1; dir = dir.substr(0, dir.rfind('/')))
            chmod(dir.c_str(), 0777);
        status = RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                             PALETTE_SAVER_PATH, "once"},
                            &output);
        chmod(fSettingsDir.c_str(), 0700);
    } else {
        status = RunProgram({PALETTE_SAVER_PATH, "once"}, &output);
    }
    EXPECT_EQ(status, 0);
    // The load reports an unreadable file like a missing one. The save must not take that as leave
    // to replace it: a new file would lose the stored colors.
    EXPECT_EQ(output, std::string(kNoFile) +
                          "ColorPickerPanel::_SaveSettings() - error creating file: "
                          "Permission denied\n");
    // Readable again, so that ReadSettings can show that the code and the single well are
    // unchanged.
    ASSERT_EQ(chmod(SettingsFile().c_str(), 0600), 0);
    BMessage kept = ReadSettings();
    EXPECT_EQ(kept.what, static_cast<uint32>('Kept'));
    EXPECT_EQ(Wells(kept), std::vector<int32>{0x00654321});
}
