/*
 * Prepares the MIME database before the message loop starts, then opens a window whose view reads
 * that database. The constructor does the MIME work, so the picker programs are registered by the
 * time ReadyToRun builds the view and its menu. The icon comes from the running program's own
 * resources, found through be_app.
 */
#include "Shapeshow.h"

#include "Constants.h"
#include "ShapeshowView.h"

#include <File.h>
#include <GroupLayout.h>
#include <MimeType.h>
#include <PathFinder.h>
#include <Resources.h>
#include <Roster.h>
#include <StringList.h>
#include <TypeConstants.h>
#include <Window.h>

Shapeshow::Shapeshow() : BApplication(kShapeshowSig)
{
    // Each step may fail; the program goes on without it.
    BMimeType pickerType(kVelmoorColorPickerSig);
    pickerType.SetShortDescription("Color picker");

    BResources resources;
    if (get_app_resources(resources) == B_OK) {
        size_t size = 0;
        const void* icon = resources.LoadResource(B_VECTOR_ICON_TYPE, 0, &size);
        // Without the resource there is nothing to set; an empty icon would remove one.
        if (icon != nullptr)
            pickerType.SetIcon(static_cast<const uint8*>(icon), size);
    }

    if (!pickerType.IsInstalled())
        pickerType.Install();

    BStringList paths(20);
    // The three ones mean recurse, wait until finished and replace existing entries; waiting lets
    // the menu built later find these programs.
    if (BPathFinder::FindPaths(B_FIND_PATH_ADD_ONS_DIRECTORY, "Color Pickers", paths) == B_OK) {
        for (int32 i = 0; i < paths.CountStrings(); i++)
            create_app_meta_mime(paths.StringAt(i).c_str(), 1, 1, 1);
    }

    // A preference that is already set, say by an earlier run, is kept. The buffer must hold
    // B_MIME_TYPE_LENGTH characters.
    char preferred[B_MIME_TYPE_LENGTH];
    if (pickerType.GetPreferredApp(preferred, B_OPEN) != B_OK)
        pickerType.SetPreferredApp(kTintbarSig, B_OPEN);
}

Shapeshow::~Shapeshow() = default;

void Shapeshow::ReadyToRun()
{
    // B_AUTO_UPDATE_SIZE_LIMITS makes the window's limits follow the layout, so this frame gives
    // way to what the view needs.
    BWindow* window = new BWindow(BRect(200, 200, 300, 300), "Picker Demo", B_TITLED_WINDOW,
                                  B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_QUIT_ON_WINDOW_CLOSE |
                                      B_AUTO_UPDATE_SIZE_LIMITS,
                                  B_CURRENT_WORKSPACE);
    BGroupLayout* layout = new BGroupLayout(B_HORIZONTAL, 0);
    window->SetLayout(layout);
    layout->AddView(new ShapeshowView());
    window->Show();
}

status_t get_app_resources(BResources& resources)
{
    app_info info;
    status_t status = be_app->GetAppInfo(&info);
    if (status != B_OK)
        return status;
    BFile file(&info.ref, B_READ_ONLY);
    status = file.InitCheck();
    if (status != B_OK)
        return status;
    return resources.SetTo(&file, false);
}
