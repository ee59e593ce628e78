#include "interface/drawing/DrawingLibrary.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace velmoor {

namespace {

// Each says what the program then lacks, once: the load is made once per process.
constexpr const char* kWithoutDrawing = "text and shapes are not drawn";
constexpr const char* kWithoutFontconfig = "fonts not in the platform's font cache are not found";

void* Open(const char* soname, const char* effect)
{
    // Bound lazily: most of what cairo brings (libX11 above all) drawing never calls.
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr)
        fprintf(stderr, "%s: cannot load %s (%s): %s\n", program_invocation_short_name, soname,
                dlerror(), effect);
    return handle;
}

template <typename Function>
bool Find(void* handle, const char* soname, const char* name, const char* effect,
          Function* function)
{
    *function = reinterpret_cast<Function>(dlsym(handle, name));
    if (*function == nullptr)
        fprintf(stderr, "%s: %s has no %s: %s\n", program_invocation_short_name, soname, name,
                effect);
    return *function != nullptr;
}

} // namespace

namespace {

std::atomic<const FreeTypeLibrary*> sFreeType{nullptr};
std::atomic<bool> sDrawingLoaded{false};

const DrawingLibrary* OpenDrawing()
{
    void* freetype = Open("libfreetype.so.6", kWithoutDrawing);
    if (freetype == nullptr)
        return nullptr;
    // Never destroyed once FreeType is out, like the libraries it names: a thread may hold it.
    auto* loaded = new DrawingLibrary;
    bool complete = true;
#define VELMOOR_FIND_FREETYPE(name)                                                                \
    complete =                                                                                     \
        complete && Find(freetype, "libfreetype.so.6", #name, kWithoutDrawing, &loaded->name);
    VELMOOR_FREETYPE_FUNCTIONS(VELMOOR_FIND_FREETYPE)
#undef VELMOOR_FIND_FREETYPE
    if (!complete) {
        delete loaded;
        return nullptr;
    }
    sFreeType.store(loaded);
    void* cairo = Open("libcairo.so.2", kWithoutDrawing);
    if (cairo == nullptr)
        return nullptr;
#define VELMOOR_FIND_CAIRO(name)                                                                   \
    complete = complete && Find(cairo, "libcairo.so.2", #name, kWithoutDrawing, &loaded->name);
    VELMOOR_CAIRO_FUNCTIONS(VELMOOR_FIND_CAIRO)
#undef VELMOOR_FIND_CAIRO
    return complete ? loaded : nullptr;
}

} // namespace

const DrawingLibrary* LoadDrawing()
{
    // A thread that comes here while another loads waits for it, as for any static.
    static const DrawingLibrary* library = [] {
        const DrawingLibrary* opened = OpenDrawing();
        sDrawingLoaded.store(true);
        return opened;
    }();
    return library;
}

const FreeTypeLibrary* FreeTypeIfLoaded()
{
    return sFreeType.load();
}

bool DrawingIsLoaded()
{
    return sDrawingLoaded.load();
}

const FontconfigLibrary* OpenFontconfig()
{
    static const FontconfigLibrary* library = []() -> const FontconfigLibrary* {
        void* fontconfig = Open("libfontconfig.so.1", kWithoutFontconfig);
        if (fontconfig == nullptr)
            return nullptr;
        auto* loaded = new FontconfigLibrary;
        bool complete = true;
#define VELMOOR_FIND_FONTCONFIG(name)                                                              \
    complete = complete &&                                                                         \
               Find(fontconfig, "libfontconfig.so.1", #name, kWithoutFontconfig, &loaded->name);
        VELMOOR_FONTCONFIG_FUNCTIONS(VELMOOR_FIND_FONTCONFIG)
#undef VELMOOR_FIND_FONTCONFIG
        if (!complete) {
            delete loaded;
            return nullptr;
        }
        return loaded;
    }();
    return library;
}

namespace {

// Set once, while LoadFontconfig() makes its library.
FcConfig* sConfiguration = nullptr;

// The user's configuration, read as FcInit() reads it but for the files it also parses only to
// list them (every one installed, in use or not, a third of its time); null where anything is
// out of the ordinary, for FcInit() to do it all its own way: no configuration that can be
// read (it takes its built-in one), none that names a cache folder (it adds its own), or
// fontconfig asked to say what it does (FC_DEBUG, which only FcInit() reads).
FcConfig* ReadConfiguration(const FontconfigLibrary& fontconfig)
{
    const char* debug = getenv("FC_DEBUG");
    if (debug != nullptr && debug[0] != '\0')
        return nullptr;
    FcConfig* configuration = fontconfig.FcConfigCreate();
    if (configuration == nullptr)
        return nullptr;
    // Quietly: where it fails, FcInit() reads it again and says why.
    bool usable = fontconfig.FcConfigParseAndLoad(configuration, nullptr, FcFalse);
    if (usable) {
        FcStrList* folders = fontconfig.FcConfigGetCacheDirs(configuration);
        usable = folders != nullptr && fontconfig.FcStrListNext(folders) != nullptr;
        if (folders != nullptr)
            fontconfig.FcStrListDone(folders);
    }
    if (!usable || !fontconfig.FcConfigBuildFonts(configuration)) {
        fontconfig.FcConfigDestroy(configuration);
        return nullptr;
    }
    return configuration;
}

} // namespace

const FontconfigLibrary* LoadFontconfig()
{
    static const FontconfigLibrary* library = []() -> const FontconfigLibrary* {
        const FontconfigLibrary* opened = OpenFontconfig();
        // Reading the configuration is most of fontconfig's cost (milliseconds of parsing), and
        // two threads that both found none would each read it.
        if (opened != nullptr) {
            sConfiguration = ReadConfiguration(*opened);
            if (sConfiguration == nullptr)
                opened->FcInit();
        }
        return opened;
    }();
    return library;
}

FcConfig* FontconfigConfiguration()
{
    LoadFontconfig();
    return sConfiguration;
}

} // namespace velmoor
