// Built by the install test against a staged installation, through its pkg-config files, and
// run from there: it answers what a program of that installation sees of the MIME database.
//
//     install_probe type TYPE   short=... icon=SIZE preferred=SIG
//                               app=SIG path=PATH        one line per supporting application
//     install_probe app SIG     path=PATH
//     install_probe well NAME   value=0xRRGGBB target=TYPE   (a well, made and set)
#include <ColorWell.h>
#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <Roster.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    if (strcmp(argv[1], "app") == 0) {
        entry_ref ref;
        status_t status = be_roster->FindApp(argv[2], &ref);
        printf("path=%s\n", status == B_OK ? ref.path() : strerror(status));
        return 0;
    }
    if (strcmp(argv[1], "well") == 0) {
        BColorWell well(argv[2], "label", make_color(1, 2, 3), nullptr);
        well.SetValue(0x00123456);
        printf("value=0x%06x target=%s\n", static_cast<unsigned>(well.Value()),
               well.PreferredApp());
        return 0;
    }
    if (strcmp(argv[1], "type") != 0)
        return 2;
    BMimeType type(argv[2]);
    char text[B_MIME_TYPE_LENGTH];
    printf("short=%s\n", type.GetShortDescription(text) == B_OK ? text : "(none)");
    uint8* icon = nullptr;
    size_t iconSize = 0;
    if (type.GetIcon(&icon, &iconSize) == B_OK)
        delete[] icon;
    printf("icon=%zu\n", iconSize);
    printf("preferred=%s\n", type.GetPreferredApp(text) == B_OK ? text : "(none)");
    BMessage apps;
    if (type.GetSupportingApps(&apps) == B_OK) {
        const char* signature = nullptr;
        for (int32 i = 0; apps.FindString("applications", i, &signature) == B_OK; i++) {
            entry_ref ref;
            status_t status = be_roster->FindApp(signature, &ref);
            printf("app=%s path=%s\n", signature, status == B_OK ? ref.path() : strerror(status));
        }
    }
    return 0;
}
