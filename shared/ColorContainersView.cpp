#include "ColorContainersView.h"

#include "ColorContainer.h"

#include <Errors.h>
#include <File.h>
#include <FindDirectory.h>
#include <InterfaceDefs.h>
#include <LayoutBuilder.h>
#include <Path.h>
#include <Window.h>

#include <OS.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool ColorContainerCell(int32 rows, int32 index, int32* column, int32* row)
{
    switch (rows) {
    case 2:
        *column = index / 2;
        *row = index % 2;
        return true;
    case 20:
        *column = index % 2;
        *row = index / 2;
        return true;
    case 5:
        if (index >= 32) {
            *column = index - 32;
            *row = 4;
            return true;
        }
        [[fallthrough]];
    case 4:
    case 8:
    case 10: {
        // Bands of two rows: each column of a band holds two swatches, top then bottom.
        int32 columns = kColorContainerCount / rows;
        int32 band = index / (2 * columns);
        int32 inBand = index % (2 * columns);
        *column = inBand / 2;
        *row = 2 * band + inBand % 2;
        return true;
    }
    default:
        return false;
    }
}

namespace {

constexpr const char* kTemporaryInfix = ".saving.";
// How long a save waits for another panel's save to end before it goes on unlocked: a panel
// whose process is stopped in the middle of a save must not hold every other panel up.
constexpr bigtime_t kLockPatience = 2000000;
constexpr bigtime_t kLockRetry = 2000;
constexpr int kMaxLinkHops = 40;

std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The settings file in the user's settings folder, which is not created here.
status_t SettingsPath(std::string* result)
{
    BPath path;
    status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &path, false);
    if (status != B_OK)
        return status;
    status = path.Append(kSettingsFileName);
    if (status == B_OK)
        *result = path.Path();
    return status;
}

// The file a save replaces: the settings file itself or, when that is a symbolic link, the
// file the links lead to, which need not exist yet. A user who keeps the file elsewhere and
// links to it keeps the link.
status_t SaveTarget(std::string* result)
{
    std::string path;
    status_t status = SettingsPath(&path);
    if (status != B_OK)
        return status;
    for (int hop = 0; hop < kMaxLinkHops; hop++) {
        char link[PATH_MAX];
        ssize_t length = readlink(path.c_str(), link, sizeof(link));
        if (length < 0) {
            if (errno != EINVAL && errno != ENOENT)
                return velmoor::StatusFromErrno(errno);
            *result = path;
            return B_OK;
        }
        if (static_cast<size_t>(length) == sizeof(link))
            return B_NAME_TOO_LONG;
        std::string target(link, static_cast<size_t>(length));
        path = target[0] == '/' ? target : ParentOf(path) + "/" + target;
    }
    return B_LINK_LIMIT;
}

// This process's file beside the target, which replaces the target once it is whole.
std::string TemporaryPath(const std::string& target)
{
    return target + kTemporaryInfix + std::to_string(getpid());
}

// Removes what the saves of processes that were killed left beside the target.
void RemoveStaleTemporaries(const std::string& target)
{
    DIR* folder = opendir(ParentOf(target).c_str());
    if (folder == nullptr)
        return;
    std::string prefix = NameOf(target) + kTemporaryInfix;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
            name.size() - prefix.size() > 9 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        pid_t owner = static_cast<pid_t>(std::stol(name.substr(prefix.size())));
        if (owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

// The lock that makes the saves of all panels, in any process, happen one after the other:
// an advisory lock on the folder that holds the file.
class SaveLock
{
public:
    explicit SaveLock(const std::string& folder)
        : fFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fFd < 0)
            return;
        bigtime_t deadline = system_time() + kLockPatience;
        while (flock(fFd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || system_time() >= deadline) {
                close(fFd);
                fFd = -1;
                return;
            }
            usleep(kLockRetry);
        }
    }
    ~SaveLock()
    {
        if (fFd >= 0)
            close(fFd);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    int fFd;
};

uint32 Packed(rgb_color color)
{
    return static_cast<uint32>(color.red) * 65536 + color.green * 256 + color.blue;
}

} // namespace

ColorContainersView::ColorContainersView(color_control_layout layout)
    : BView("containers view", B_WILL_DRAW), fMouseDown(false), fMouseDownPoint(0, 0),
      fPlaced(false), fFileColors(), fWritten(false)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    for (int32 i = 0; i < kColorContainerCount; i++)
        fColorContainers[i] = new ColorContainer(BRect(0, 0, kContainerWidth, kContainerWidth));

    int32 rows = static_cast<int32>(layout);
    int32 column, row;
    if (!ColorContainerCell(rows, 0, &column, &row)) {
        BLayoutBuilder::Group<>(this, B_HORIZONTAL, B_USE_DEFAULT_SPACING);
        return;
    }
    BGridLayout* grid = nullptr;
    // clang-format off
    BLayoutBuilder::Group<>(this, B_HORIZONTAL, B_USE_DEFAULT_SPACING)
        .AddGroup(B_HORIZONTAL, 0.0f, 1.0f)
            .SetInsets(0, 0, 0, 0)
            .AddGlue(1.0f)
            .AddGrid(1.0f, 1.0f, 1.0f)
                .GetLayout(&grid)
            .End()
            .AddGlue(1.0f)
        .End();
    // clang-format on
    for (int32 i = 0; i < kColorContainerCount; i++) {
        ColorContainerCell(rows, i, &column, &row);
        grid->AddView(fColorContainers[i], column, row, 1, 1);
    }
    fPlaced = true;
}

ColorContainersView::~ColorContainersView()
{
    SaveSettings();
    // Swatches the layout code left out were never children, so nobody else frees them.
    if (!fPlaced) {
        for (ColorContainer* container : fColorContainers)
            delete container;
    }
}

void ColorContainersView::AttachedToWindow()
{
    BView::AttachedToWindow();
    _LoadSettings();
    for (int32 i = 0; i < kColorContainerCount; i++) {
        int32 value;
        if (fSettings.FindInt32("color_well", i, &value) == B_OK)
            fColorContainers[i]->SetColor(static_cast<uint32>(value));
        else
            fColorContainers[i]->SetColor(static_cast<uint32>(0x00FFFFFF));
        fFileColors[i] = Packed(fColorContainers[i]->GetColor());
    }
}

void ColorContainersView::Draw(BRect updateRect)
{
    BView::Draw(updateRect);
}

void ColorContainersView::MouseDown(BPoint where)
{
    Window()->Activate(true);
    fMouseDown = true;
    fMouseDownPoint = where;
    SetMouseEventMask(B_POINTER_EVENTS,
                      B_LOCK_WINDOW_FOCUS | B_SUSPEND_VIEW_FOCUS | B_NO_POINTER_HISTORY);
    BView::MouseDown(where);
}

void ColorContainersView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    if (!fMouseDown) {
        BView::MouseMoved(where, transit, dragMessage);
        return;
    }
    // Keeps the grabbed point under the pointer.
    BRect frame = Window()->Frame();
    Window()->MoveTo(frame.left + where.x - fMouseDownPoint.x,
                     frame.top + where.y - fMouseDownPoint.y);
}

void ColorContainersView::MouseUp(BPoint where)
{
    fMouseDown = false;
    BView::MouseUp(where);
}

void ColorContainersView::SaveSettings()
{
    uint32 colors[kColorContainerCount];
    for (int32 i = 0; i < kColorContainerCount; i++)
        colors[i] = Packed(fColorContainers[i]->GetColor());
    // Saved before and unchanged since: the file has nothing of this palette's to take.
    if (fWritten && std::equal(std::begin(colors), std::end(colors), std::begin(fFileColors)))
        return;

    std::string target;
    if (SaveTarget(&target) != B_OK)
        SettingsPath(&target);
    SaveLock lock(ParentOf(target));
    RemoveStaleTemporaries(target);
    _MergeWithFile(colors);
    _SaveSettings();
    if (fWritten)
        std::copy(std::begin(colors), std::end(colors), std::begin(fFileColors));
}

// Another panel may have saved since this one loaded: what the file holds now is kept, with
// only the swatches this palette changed put over it. Called with the save lock held.
void ColorContainersView::_MergeWithFile(const uint32 (&colors)[kColorContainerCount])
{
    BMessage current;
    BFile file;
    bool readable = _InitSettingsFile(&file, false) == B_OK && current.Unflatten(&file) == B_OK;
    if (readable)
        fSettings = current;
    fSettings.RemoveName("color_well");
    for (int32 i = 0; i < kColorContainerCount; i++) {
        uint32 color = colors[i];
        int32 stored;
        if (readable && color == fFileColors[i] &&
            current.FindInt32("color_well", i, &stored) == B_OK)
            color = static_cast<uint32>(stored) & 0x00FFFFFF;
        fSettings.AddInt32("color_well", static_cast<int32>(color));
    }
}

BMessage* ColorContainersView::Settings()
{
    return &fSettings;
}

void ColorContainersView::_LoadSettings()
{
    BFile file;
    if (_InitSettingsFile(&file, false) != B_OK) {
        fprintf(stderr, "ColorPickerPanel::_LoadSettings() - no preference file found.\n");
        return;
    }
    if (fSettings.Unflatten(&file) != B_OK)
        fprintf(stderr, "ColorPickerPanel::_LoadSettings() - error unflattening settings.\n");
}

// The colors go to a file of this process's own beside the settings file, which replaces the
// old one only once it is whole on the disk: a failed, interrupted or killed save leaves the
// old file as it was, and two panels saving at once cannot mix their files.
void ColorContainersView::_SaveSettings()
{
    BFile file;
    status_t status = _InitSettingsFile(&file, true);
    if (status != B_OK) {
        fprintf(stderr, "ColorPickerPanel::_SaveSettings() - error creating file: %s\n",
                strerror(status));
        return;
    }
    std::string target;
    status = SaveTarget(&target);
    std::string temporary = TemporaryPath(target);
    if (status == B_OK)
        status = fSettings.Flatten(&file);
    if (status == B_OK)
        status = file.Sync();
    if (status == B_OK && rename(temporary.c_str(), target.c_str()) != 0)
        status = velmoor::StatusFromErrno(errno);
    if (status != B_OK) {
        fprintf(stderr, "ColorPickerPanel::_SaveSettings() - error flattening to file: %s\n",
                strerror(status));
        unlink(temporary.c_str());
        return;
    }
    fWritten = true;
}

// Reading takes only a regular file, opened without blocking: a FIFO, a device or a folder in
// the file's place is a file that cannot be read. Writing opens this process's temporary file
// beside the file a save replaces, which must be a regular file this user may write, or none.
status_t ColorContainersView::_InitSettingsFile(BFile* file, bool write)
{
    std::string path;
    status_t status = write ? SaveTarget(&path) : SettingsPath(&path);
    if (status != B_OK)
        return status;
    struct stat info;
    bool exists = stat(path.c_str(), &info) == 0;
    if (!exists && (!write || errno != ENOENT))
        return velmoor::StatusFromErrno(errno);
    if (exists && !S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? B_IS_A_DIRECTORY : B_NOT_ALLOWED;
    if (!write)
        return file->SetTo(path.c_str(), B_READ_ONLY);
    if (exists && access(path.c_str(), W_OK) != 0)
        return velmoor::StatusFromErrno(errno);
    std::string temporary = TemporaryPath(path);
    status = file->SetTo(temporary.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    // The file that replaces the old one keeps its permissions.
    if (status == B_OK && exists)
        chmod(temporary.c_str(), info.st_mode & 07777);
    return status;
}
