#include "ColorContainersView.h"

#include "ColorContainer.h"

#include <Errors.h>
#include <File.h>
#include <FindDirectory.h>
#include <InterfaceDefs.h>
#include <LayoutBuilder.h>
#include <Path.h>
#include <Window.h>

#include <cerrno>
#include <cstdio>
#include <string>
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

// The settings file in the user's settings folder (not created here), or, for writing, the
// file of this process that replaces it once complete.
status_t SettingsPath(bool forWriting, std::string* result)
{
    BPath path;
    status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &path, false);
    if (status != B_OK)
        return status;
    std::string name = kSettingsFileName;
    if (forWriting)
        name += ".saving." + std::to_string(getpid());
    status = path.Append(name.c_str());
    if (status == B_OK)
        *result = path.Path();
    return status;
}

} // namespace

ColorContainersView::ColorContainersView(color_control_layout layout)
    : BView("containers view", B_WILL_DRAW), fMouseDown(false), fMouseDownPoint(0, 0),
      fPlaced(false)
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
    fSettings.RemoveName("color_well");
    for (ColorContainer* container : fColorContainers) {
        rgb_color color = container->GetColor();
        fSettings.AddInt32("color_well", color.red * 65536 + color.green * 256 + color.blue);
    }
    _SaveSettings();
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
    std::string temporary, final;
    SettingsPath(true, &temporary);
    SettingsPath(false, &final);
    status = fSettings.Flatten(&file);
    if (status == B_OK)
        status = file.Sync();
    if (status == B_OK && rename(temporary.c_str(), final.c_str()) != 0)
        status = velmoor::StatusFromErrno(errno);
    if (status != B_OK) {
        fprintf(stderr, "ColorPickerPanel::_SaveSettings() - error flattening to file: %s\n",
                strerror(status));
        unlink(temporary.c_str());
    }
}

status_t ColorContainersView::_InitSettingsFile(BFile* file, bool write)
{
    std::string path;
    status_t status = SettingsPath(write, &path);
    if (status != B_OK)
        return status;
    return file->SetTo(path.c_str(),
                       write ? B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE : B_READ_ONLY);
}
