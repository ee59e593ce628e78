// BResources: the resources that a program's executable carries (signature, version,
// application flags, supported types, icons, ...), each found by its type code and id.
//
// They are compiled into a section of the executable at build time, so a copied program keeps
// them. BResources reads them all when it is set to a file; the file may be closed afterwards.
// A file that is not an executable, or whose resources are damaged, gives an error status and
// no resources. Resources are read only: they change by rebuilding the program.
#ifndef _RESOURCES_H
#define _RESOURCES_H

#include <StorageDefs.h>

#include <memory>
#include <string>
#include <vector>

class BFile;

// The application resources: type code, id 1.
//   'MIMS'  the application signature, a null-terminated string
//   'APPV'  a version_info
//   'APPF'  the application flags (Roster.h), a uint32
//   'MSGG'  the supported types: a flattened message with the string field "types"
// and vector icons as 'VICN' by id.
enum
{
    B_APPV_DEVELOPMENT = 0,
    B_APPV_ALPHA = 1,
    B_APPV_BETA = 2,
    B_APPV_GAMMA = 3,
    B_APPV_GOLDEN_MASTER = 4,
    B_APPV_FINAL = 5,
};

struct version_info
{
    uint32 major;
    uint32 middle;
    uint32 minor;
    uint32 variety; // B_APPV_DEVELOPMENT ... B_APPV_FINAL
    uint32 internal;
    char short_info[64]; // null-terminated
    char long_info[256];
};

class VELMOOR_EXPORT BResources
{
public:
    BResources();
    // Reads the file's resources. clobber (start from empty resources, to write new ones) is
    // not supported: resources are written only by the build.
    explicit BResources(const BFile* file, bool clobber = false);
    BResources(const BResources&) = delete;
    BResources& operator=(const BResources&) = delete;
    ~BResources();

    status_t SetTo(const BFile* file, bool clobber = false);
    void Unset();
    // B_OK, B_BAD_DATA (not an executable, or damaged resources), B_ENTRY_NOT_FOUND (an
    // executable without resources), B_NO_INIT, or the file's read error.
    status_t InitCheck() const;

    // The resource's bytes, owned by this object and valid until it is set again; null when
    // there is no such resource.
    const void* LoadResource(type_code type, int32 id, size_t* outSize);
    const void* LoadResource(type_code type, const char* name, size_t* outSize);
    // A copy the caller frees with free(); null when there is no such resource.
    void* FindResource(type_code type, int32 id, size_t* outSize) const;

    bool HasResource(type_code type, int32 id) const;
    bool HasResource(type_code type, const char* name) const;
    // The index-th resource in the file's order; false past the last.
    bool GetResourceInfo(int32 index, type_code* type, int32* id, const char** name,
                         size_t* size) const;
    bool GetResourceInfo(type_code type, int32 id, const char** name, size_t* size) const;
    int32 CountResources() const;

private:
    struct Resource
    {
        type_code type;
        int32 id;
        std::string name;
        std::string data;
    };

    const Resource* _Find(type_code type, int32 id) const;
    const Resource* _Find(type_code type, const char* name) const;

    std::vector<Resource> fResources;
    status_t fStatus = B_NO_INIT;
};

#endif // _RESOURCES_H
