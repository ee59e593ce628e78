// A helper the MIME tests run from a staged installation: it answers from the point of view
// of a program whose platform library lies in that installation.
//
//     mime_probe where                     library=... system-data=...
//     mime_probe get TYPE                  installed=0|1 short=... preferred=...
//     mime_probe set-short TYPE TEXT       status=...
//     mime_probe add-ons SUBPATH           one line per path
#include <FindDirectory.h>
#include <MimeType.h>
#include <Path.h>
#include <PathFinder.h>
#include <StringList.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (strcmp(argv[1], "where") == 0) {
        Dl_info info;
        dladdr(reinterpret_cast<void*>(&find_directory), &info);
        BPath data;
        status_t status = find_directory(B_SYSTEM_DATA_DIRECTORY, &data);
        printf("library=%s\nsystem-data=%s\n", info.dli_fname,
               status == B_OK ? data.Path() : strerror(status));
        return 0;
    }
    if (strcmp(argv[1], "get") == 0 && argc == 3) {
        BMimeType type(argv[2]);
        char text[B_MIME_TYPE_LENGTH];
        printf("installed=%d\n", type.IsInstalled() ? 1 : 0);
        printf("short=%s\n", type.GetShortDescription(text) == B_OK ? text : "(none)");
        printf("preferred=%s\n", type.GetPreferredApp(text) == B_OK ? text : "(none)");
        return 0;
    }
    if (strcmp(argv[1], "set-short") == 0 && argc == 4) {
        BMimeType type(argv[2]);
        printf("status=%s\n", strerror(type.SetShortDescription(argv[3])));
        return 0;
    }
    if (strcmp(argv[1], "add-ons") == 0 && argc == 3) {
        BStringList paths;
        status_t status = BPathFinder::FindPaths(B_FIND_PATH_ADD_ONS_DIRECTORY, argv[2], paths);
        if (status != B_OK)
            printf("status=%s\n", strerror(status));
        for (int32 i = 0; i < paths.CountStrings(); i++)
            printf("%s\n", paths.StringAt(i).c_str());
        return 0;
    }
    return 2;
}
