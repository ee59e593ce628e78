#include "interface/drawing/FontEngine.h"
#include "app/StartupThreads.h"
#include "interface/drawing/DrawingLibrary.h"
#include "interface/drawing/ShapingLibrary.h"

#include <OS.h>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velmoor {

namespace {

using FaceKey = std::tuple<std::string, std::string, uint16, float>;

std::mutex sFacesMutex;
std::map<FaceKey, std::shared_ptr<FontFace>>& Faces()
{
    static auto* faces = new std::map<FaceKey, std::shared_ptr<FontFace>>;
    return *faces;
}

struct PatternDeleter
{
    void operator()(FcPattern* pattern) const { Fontconfig().FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

PatternPtr Match(const std::string& family, const std::string& style, uint16 face, float size)
{
    if (LoadFontconfig() == nullptr)
        return nullptr;
    PatternPtr pattern(Fontconfig().FcPatternCreate());
    if (!pattern)
        return nullptr;
    const char* name = family.empty() ? "sans-serif" : family.c_str();
    Fontconfig().FcPatternAddString(pattern.get(), FC_FAMILY,
                                    reinterpret_cast<const FcChar8*>(name));
    if (!style.empty())
        Fontconfig().FcPatternAddString(pattern.get(), FC_STYLE,
                                        reinterpret_cast<const FcChar8*>(style.c_str()));
    if (face & B_BOLD_FACE)
        Fontconfig().FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    if (face & B_ITALIC_FACE)
        Fontconfig().FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
    Fontconfig().FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, size);
    Fontconfig().FcConfigSubstitute(FontconfigConfiguration(), pattern.get(), FcMatchPattern);
    Fontconfig().FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr matched(Fontconfig().FcFontMatch(FontconfigConfiguration(), pattern.get(), &result));
    if (result != FcResultMatch)
        return nullptr;
    return matched;
}

std::string PatternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (Fontconfig().FcPatternGetString(pattern, object, 0, &value) != FcResultMatch ||
        value == nullptr)
        return std::string();
    return reinterpret_cast<const char*>(value);
}

// #pragma mark - font files

// Where a family and style live: a file and the face in it.
int64 ModificationTime(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return int64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

std::string Environment(const char* name, const std::string& fallback)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0' ? std::string(value) : fallback;
}

// Asking fontconfig takes milliseconds and megabytes (it reads its whole configuration and
// cache), so what it answered is kept in a small file of our own, trusted only while nothing
// it depends on has changed: the font files themselves and the folders fonts and
// configuration are installed into. All but Write() are called with sFacesMutex held; the
// file is written without it, so that nobody waits for the file.
enum class Writer
{
    kAnyThread,
    kPreparation
};

class FontCache
{
public:
    static FontCache& Default()
    {
        static auto* cache = new FontCache;
        return *cache;
    }

    bool Find(const std::string& key, FontFile* file)
    {
        _Load();
        auto found = fEntries.find(key);
        if (found == fEntries.end())
            return false;
        if (ModificationTime(found->second.path) != found->second.modified)
            return false;
        *file = found->second;
        return true;
    }

    void Store(const std::string& key, const FontFile& file)
    {
        _Load();
        fEntries[key] = file;
        fUnwritten[key] = file;
    }

    // The thread that makes the system font as the program starts writes what was stored
    // before it: the program's first picture, which waits for that font, does not wait for
    // the file too.
    void ExpectPreparation() { fPreparationWrites = true; }

    // What was stored and is not yet in the file, for the caller to write: nothing while the
    // preparing thread is still to write it.
    std::map<std::string, FontFile> TakeUnwritten(Writer writer)
    {
        if (writer == Writer::kPreparation)
            fPreparationWrites = false;
        else if (fPreparationWrites)
            return {};
        return std::exchange(fUnwritten, {});
    }

    // Answers a write could not take to the file, kept for the next one.
    void Restore(const std::map<std::string, FontFile>& entries)
    {
        for (const auto& [key, file] : entries)
            fUnwritten.try_emplace(key, file);
    }

    // Adds the entries to the file as it is now: what other programs wrote since this one read
    // it is kept, and a writer that comes at the same moment waits for this one. False when
    // another program held the file too long (stopped while it wrote, say): a window must not
    // freeze behind it, and the answers wait for a later write.
    bool Write(const std::map<std::string, FontFile>& added)
    {
        std::lock_guard<std::mutex> lock(fWriteMutex);
        mkdir(fDirectory.substr(0, fDirectory.rfind('/')).c_str(), 0700);
        mkdir(fDirectory.c_str(), 0700);
        int lockFile = open((fPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFile >= 0 && !_LockWithin(lockFile, kLockPatience)) {
            close(lockFile);
            return false;
        }
        std::map<std::string, FontFile> entries;
        ParseFontCache(_ReadFile(), fSignature, &entries);
        for (const auto& [key, file] : added)
            entries[key] = file;
        std::string text = FormatFontCache(fSignature, entries);
        // A whole new file, renamed over the old one: a reader never sees half of one.
        std::string temporary = fPath + "." + std::to_string(getpid());
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
            close(fd);
            if (!written || rename(temporary.c_str(), fPath.c_str()) != 0)
                unlink(temporary.c_str());
        }
        if (lockFile >= 0)
            close(lockFile);
        return true;
    }

private:
    static constexpr size_t kMaxSize = 1 << 16;
    // A write holds the file for well under a millisecond.
    static constexpr bigtime_t kLockPatience = 2000000;

    static bool _LockWithin(int lockFile, bigtime_t patience)
    {
        bigtime_t deadline = system_time() + patience;
        while (flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || system_time() >= deadline)
                return false;
            snooze(2000);
        }
        return true;
    }

    FontCache()
    {
        std::string home = Environment("HOME", "/");
        std::string cache = Environment("XDG_CACHE_HOME", home + "/.cache");
        fDirectory = cache + "/velmoor";
        fPath = fDirectory + "/font-cache";
        std::string config = Environment("XDG_CONFIG_HOME", home + "/.config");
        std::string data = Environment("XDG_DATA_HOME", home + "/.local/share");
        std::string signature;
        for (const std::string& path :
             {std::string("/etc/fonts"), std::string("/etc/fonts/conf.d"),
              std::string("/usr/share/fonts"), std::string("/usr/share/fonts/truetype"),
              std::string("/usr/share/fonts/opentype"), std::string("/usr/local/share/fonts"),
              config + "/fontconfig", data + "/fonts", home + "/.fonts",
              Environment("FONTCONFIG_FILE", "")}) {
            signature += std::to_string(path.empty() ? -1 : ModificationTime(path)) + ",";
        }
        fSignature = signature;
    }

    void _Load()
    {
        if (fLoaded)
            return;
        fLoaded = true;
        ParseFontCache(_ReadFile(), fSignature, &fEntries);
    }

    std::string _ReadFile() const
    {
        std::string text;
        int fd = open(fPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof(buffer))) > 0 && text.size() < kMaxSize)
            text.append(buffer, size_t(n));
        close(fd);
        return text;
    }

    // Set once, in the constructor.
    std::string fDirectory;
    std::string fPath;
    std::string fSignature;
    bool fLoaded = false;
    std::map<std::string, FontFile> fEntries;
    std::map<std::string, FontFile> fUnwritten;
    bool fPreparationWrites = false;
    std::mutex fWriteMutex;
};

// The file of a font fontconfig matched; false where it names none or one that cannot be read.
bool TakeMatchedFile(FcPattern* matched, FontFile* file)
{
    file->path = PatternString(matched, FC_FILE);
    int index = 0;
    Fontconfig().FcPatternGetInteger(matched, FC_INDEX, 0, &index);
    file->index = index;
    file->family = PatternString(matched, FC_FAMILY);
    file->style = PatternString(matched, FC_STYLE);
    file->modified = ModificationTime(file->path);
    return !file->path.empty() && file->modified >= 0;
}

bool ResolveWithFontconfig(const std::string& family, const std::string& style, uint16 face,
                           FontFile* file)
{
    PatternPtr matched = Match(family, style, face, 12);
    if (!matched)
        return false;
    return TakeMatchedFile(matched.get(), file);
}

std::string CacheKey(const std::string& family, const std::string& style, uint16 face)
{
    return family + '\x1f' + style + '\x1f' + std::to_string(face);
}

bool SystemFontIsCached()
{
    std::lock_guard<std::mutex> lock(sFacesMutex);
    FontFile file;
    // The key Get() gives the regular system font: no bold or italic bits.
    return FontCache::Default().Find(CacheKey("", "", 0), &file);
}

// The key of the answer that a family is installed, kept beside the file of its font.
std::string FamilyKey(const std::string& family)
{
    return family + "\x1f\x1f" + "family";
}

// Without sFacesMutex.
void WriteAnswers(Writer writer)
{
    std::map<std::string, FontFile> unwritten;
    {
        std::lock_guard<std::mutex> lock(sFacesMutex);
        unwritten = FontCache::Default().TakeUnwritten(writer);
    }
    if (!unwritten.empty() && !FontCache::Default().Write(unwritten)) {
        std::lock_guard<std::mutex> lock(sFacesMutex);
        FontCache::Default().Restore(unwritten);
    }
}

// With sFacesMutex held; *asked says whether fontconfig was asked.
bool Resolve(const std::string& family, const std::string& style, uint16 face, FontFile* file,
             bool* asked)
{
    std::string key = CacheKey(family, style, face);
    FontCache& cache = FontCache::Default();
    if (cache.Find(key, file))
        return true;
    if (!ResolveWithFontconfig(family, style, face, file))
        return false;
    cache.Store(key, *file);
    *asked = true;
    return true;
}

FT_Library sLibrary = nullptr;
// Never destroyed: a window thread may still draw text while the process exits.
std::map<std::pair<std::string, int32>, cairo_font_face_t*>& sFontFaces =
    *new std::map<std::pair<std::string, int32>, cairo_font_face_t*>;
// Font files FreeType opened while cairo loaded, for FaceOf() to take; never destroyed.
std::map<std::pair<std::string, int32>, FT_Face>& sOpenedFaces =
    *new std::map<std::pair<std::string, int32>, FT_Face>;

// With sFacesMutex held.
FT_Face OpenFile(const FreeTypeLibrary& library, const FontFile& file)
{
    if (sLibrary == nullptr && library.FT_Init_FreeType(&sLibrary) != 0)
        return nullptr;
    FT_Face ftFace = nullptr;
    if (library.FT_New_Face(sLibrary, file.path.c_str(), file.index, &ftFace) != 0)
        return nullptr;
    return ftFace;
}

// The cairo face of a font file, made once (with sFacesMutex held).
cairo_font_face_t* FaceOf(const FontFile& file)
{
    auto key = std::make_pair(file.path, file.index);
    auto found = sFontFaces.find(key);
    if (found != sFontFaces.end())
        return found->second;
    FT_Face ftFace = nullptr;
    auto opened = sOpenedFaces.find(key);
    if (opened != sOpenedFaces.end()) {
        ftFace = opened->second;
        sOpenedFaces.erase(opened);
    } else {
        ftFace = OpenFile(Drawing(), file);
    }
    if (ftFace == nullptr)
        return nullptr;
    cairo_font_face_t* face = Drawing().cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    static cairo_user_data_key_t ownerKey;
    if (Drawing().cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
        Drawing().cairo_font_face_set_user_data(face, &ownerKey, ftFace, [](void* data) {
            Drawing().FT_Done_Face(static_cast<FT_Face>(data));
        }) != CAIRO_STATUS_SUCCESS) {
        Drawing().cairo_font_face_destroy(face);
        Drawing().FT_Done_Face(ftFace);
        return nullptr;
    }
    sFontFaces[key] = face;
    return face;
}

// Faces of fallback fonts, by file and size; never destroyed, like the others.
std::map<std::tuple<std::string, int32, float>, std::shared_ptr<FontFace>>& FallbackFaces()
{
    static auto* faces =
        new std::map<std::tuple<std::string, int32, float>, std::shared_ptr<FontFace>>;
    return *faces;
}

// The font fontconfig prefers for a character in place of the family.
bool FallbackWithFontconfig(const std::string& family, uint16 face, uint32 code, FontFile* file)
{
    if (LoadFontconfig() == nullptr)
        return false;
    PatternPtr pattern(Fontconfig().FcPatternCreate());
    FcCharSet* wanted = Fontconfig().FcCharSetCreate();
    if (!pattern || wanted == nullptr) {
        if (wanted != nullptr)
            Fontconfig().FcCharSetDestroy(wanted);
        return false;
    }
    Fontconfig().FcPatternAddString(
        pattern.get(), FC_FAMILY,
        reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
    if (face & B_BOLD_FACE)
        Fontconfig().FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    if (face & B_ITALIC_FACE)
        Fontconfig().FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
    Fontconfig().FcCharSetAddChar(wanted, code);
    Fontconfig().FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted);
    Fontconfig().FcCharSetDestroy(wanted);
    Fontconfig().FcConfigSubstitute(FontconfigConfiguration(), pattern.get(), FcMatchPattern);
    Fontconfig().FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr matched(Fontconfig().FcFontMatch(FontconfigConfiguration(), pattern.get(), &result));
    if (result != FcResultMatch || !matched)
        return false;
    FcCharSet* has = nullptr;
    if (Fontconfig().FcPatternGetCharSet(matched.get(), FC_CHARSET, 0, &has) != FcResultMatch ||
        !Fontconfig().FcCharSetHasChar(has, code))
        return false;
    return TakeMatchedFile(matched.get(), file);
}

} // namespace

namespace {

constexpr const char* kFontCacheMagic = "velmoor-font-cache 1";

// Tabs and line ends separate the fields and entries; no name may carry them.
std::string Field(const std::string& value)
{
    std::string clean = value;
    for (char& c : clean) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return clean;
}

} // namespace

bool ParseFontCache(const std::string& text, const std::string& signature,
                    std::map<std::string, FontFile>* entries)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (lines.size() < 2 || lines[0] != kFontCacheMagic || lines[1] != "signature " + signature)
        return false;
    for (size_t i = 2; i < lines.size(); i++) {
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t tab; (tab = lines[i].find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(lines[i].substr(from, tab - from));
        fields.push_back(lines[i].substr(from));
        if (fields.size() != 6 || fields[1].empty() || fields[1][0] != '/')
            continue;
        char* end = nullptr;
        long index = std::strtol(fields[2].c_str(), &end, 10);
        if (fields[2].empty() || *end != '\0' || index < 0 || index > 0xffff)
            continue;
        long long modified = std::strtoll(fields[3].c_str(), &end, 10);
        if (fields[3].empty() || *end != '\0')
            continue;
        FontFile file;
        file.path = fields[1];
        file.index = static_cast<int32>(index);
        file.modified = modified;
        file.family = fields[4];
        file.style = fields[5];
        (*entries)[fields[0]] = file;
    }
    return true;
}

std::string FormatFontCache(const std::string& signature,
                            const std::map<std::string, FontFile>& entries)
{
    std::string text = std::string(kFontCacheMagic) + "\nsignature " + Field(signature) + "\n";
    for (const auto& [key, file] : entries) {
        text += Field(key) + "\t" + Field(file.path) + "\t" + std::to_string(file.index) + "\t" +
                std::to_string(file.modified) + "\t" + Field(file.family) + "\t" +
                Field(file.style) + "\n";
    }
    return text;
}

namespace {

// Never destroyed: the thread may still wait on it while the process exits.
struct Preparation
{
    std::mutex mutex;
    std::condition_variable changed;
    bool systemFontWanted = false;
};

Preparation& ThePreparation()
{
    static auto* preparation = new Preparation;
    return *preparation;
}

} // namespace

void FontFace::PrepareDrawing()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading cairo and FreeType, and asking fontconfig when the font cache cannot answer,
        // take milliseconds: they are done here while the program opens its display and builds
        // its first window, and the first drawing waits for them. A program whose display
        // does not open never asks for the font.
        StartThread(
            [] {
                // Without the system font in the font cache, fontconfig must read its whole
                // configuration, longer than all the rest of a start: it begins at once, here,
                // and cairo loads beside it. Reading the configuration asks for no font. The
                // other thread is made first, as a thread made during a load waits for it, and
                // loads cairo once fontconfig is loaded, as the two would wait for each other.
                if (!SystemFontIsCached()) {
                    StartThread(
                        [] {
                            OpenFontconfig();
                            LoadDrawing();
                        },
                        ThreadPlacement::kBesideCaller);
                    LoadFontconfig();
                }
                LoadDrawing();
                Preparation& preparation = ThePreparation();
                std::unique_lock<std::mutex> lock(preparation.mutex);
                preparation.changed.wait(lock, [&] { return preparation.systemFontWanted; });
                lock.unlock();
                Get("", "", B_REGULAR_FACE, 12);
                WriteAnswers(Writer::kPreparation);
            },
            ThreadPlacement::kBesideCaller);
    });
}

void FontFace::PrepareSystemFont()
{
    PrepareDrawing();
    {
        std::lock_guard<std::mutex> lock(sFacesMutex);
        FontCache::Default().ExpectPreparation();
    }
    Preparation& preparation = ThePreparation();
    {
        std::lock_guard<std::mutex> lock(preparation.mutex);
        preparation.systemFontWanted = true;
    }
    preparation.changed.notify_all();
}

namespace {

// What a thread that would only wait for cairo does meanwhile: FreeType opens the font's file
// (when the font cache names it: fontconfig is not asked here) and loads a glyph, for the
// hinter to measure the face, which is most of its first glyph's time. Without sFacesMutex.
void OpenWhileCairoLoads(const std::string& family, const std::string& style, uint16 styleFace,
                         float size)
{
    const FreeTypeLibrary* freetype = FreeTypeIfLoaded();
    if (freetype == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sFacesMutex);
    FontFile file;
    if (!FontCache::Default().Find(CacheKey(family, style, styleFace), &file))
        return;
    auto key = std::make_pair(file.path, file.index);
    if (sFontFaces.count(key) != 0 || sOpenedFaces.count(key) != 0)
        return;
    FT_Face face = OpenFile(*freetype, file);
    if (face == nullptr)
        return;
    // The load cairo and the glyph images make: its size is set again for each font.
    if (freetype->FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72) == 0) {
        freetype->FT_Load_Glyph(face, freetype->FT_Get_Char_Index(face, 'x'), FT_LOAD_TARGET_LIGHT);
    }
    sOpenedFaces[key] = face;
}

} // namespace

std::shared_ptr<FontFace> FontFace::Get(const std::string& family, const std::string& style,
                                        uint16 face, float size)
{
    bool asked = false;
    std::shared_ptr<FontFace> result = _Get(family, style, face, size, &asked);
    // The face is out (a thread waiting for it goes on) before the file is written.
    if (asked)
        WriteAnswers(Writer::kAnyThread);
    return result;
}

std::shared_ptr<FontFace> FontFace::_Get(const std::string& family, const std::string& style,
                                         uint16 face, float size, bool* asked)
{
    if (!(size > 0))
        size = 12;
    uint16 styleFace = face & (B_BOLD_FACE | B_ITALIC_FACE);
    if (!DrawingIsLoaded())
        OpenWhileCairoLoads(family, style, styleFace, size);
    if (LoadDrawing() == nullptr)
        return nullptr;
    FaceKey key(family, style, styleFace, size);
    std::lock_guard<std::mutex> lock(sFacesMutex);
    auto found = Faces().find(key);
    if (found != Faces().end())
        return found->second;

    FontFile file;
    if (!Resolve(family, style, styleFace, &file, asked))
        return nullptr;
    std::shared_ptr<FontFace> result = _Make(file, size);
    if (!result)
        return nullptr;
    result->fStyleFace = styleFace;
    Faces().emplace(key, result);
    return result;
}

// With sFacesMutex held.
std::shared_ptr<FontFace> FontFace::_Make(const FontFile& file, float size)
{
    cairo_font_face_t* fontFace = FaceOf(file);
    if (fontFace == nullptr)
        return nullptr;
    cairo_matrix_t fontMatrix;
    cairo_matrix_t identity;
    Drawing().cairo_matrix_init_scale(&fontMatrix, size, size);
    Drawing().cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = Drawing().cairo_font_options_create();
    Drawing().cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    Drawing().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    Drawing().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_scaled_font_t* scaled =
        Drawing().cairo_scaled_font_create(fontFace, &fontMatrix, &identity, options);
    Drawing().cairo_font_options_destroy(options);
    if (Drawing().cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        Drawing().cairo_scaled_font_destroy(scaled);
        return nullptr;
    }

    std::shared_ptr<FontFace> result(new FontFace);
    result->fScaledFont = scaled;
    cairo_font_extents_t extents;
    Drawing().cairo_scaled_font_extents(scaled, &extents);
    result->fHeight.ascent = static_cast<float>(extents.ascent);
    result->fHeight.descent = static_cast<float>(extents.descent);
    result->fHeight.leading =
        static_cast<float>(std::max(0.0, extents.height - extents.ascent - extents.descent));
    result->fFamily = file.family;
    result->fStyle = file.style;
    result->fFile = file;
    result->fSize = size;
    return result;
}

const FontFace* FontFace::_FallbackFor(uint32 code) const
{
    std::lock_guard<std::mutex> lock(sFacesMutex);
    auto known = fFallbacks.find(code);
    if (known != fFallbacks.end())
        return known->second;
    const FontFace* chosen = nullptr;
    // A font already taken for another character is tried before fontconfig is asked.
    for (const auto& [character, fallback] : fFallbacks) {
        if (fallback != nullptr && fallback->_HasCharacter(code)) {
            chosen = fallback;
            break;
        }
    }
    if (chosen == nullptr) {
        FontFile file;
        if (FallbackWithFontconfig(fFamily, fStyleFace, code, &file) &&
            (file.path != fFile.path || file.index != fFile.index)) {
            auto fileKey = std::make_tuple(file.path, file.index, fSize);
            auto made = FallbackFaces().find(fileKey);
            if (made == FallbackFaces().end()) {
                std::shared_ptr<FontFace> face = _Make(file, fSize);
                if (face) {
                    face->fStyleFace = fStyleFace;
                    made = FallbackFaces().emplace(fileKey, face).first;
                }
            }
            if (made != FallbackFaces().end() && made->second->_HasCharacter(code))
                chosen = made->second.get();
        }
    }
    fFallbacks[code] = chosen;
    return chosen;
}

FontFace* FontFace::AtScale(int32 scale) const
{
    if (scale <= 1)
        return const_cast<FontFace*>(this);
    std::lock_guard<std::mutex> lock(sFacesMutex);
    auto known = fScaled.find(scale);
    if (known != fScaled.end())
        return known->second.get();
    std::shared_ptr<FontFace> face = _Make(fFile, fSize * static_cast<float>(scale));
    if (face) {
        face->fStyleFace = fStyleFace;
        face->fFamily = fFamily;
        face->fStyle = fStyle;
    }
    fScaled[scale] = face;
    return face.get();
}

bool FontFace::HasFamily(const std::string& family)
{
    FontFile file;
    {
        std::lock_guard<std::mutex> lock(sFacesMutex);
        if (FontCache::Default().Find(FamilyKey(family), &file))
            return true;
    }
    PatternPtr matched = Match(family, std::string(), 0, 12);
    if (!matched)
        return false;
    for (int i = 0;; i++) {
        FcChar8* value = nullptr;
        if (Fontconfig().FcPatternGetString(matched.get(), FC_FAMILY, i, &value) != FcResultMatch)
            return false;
        if (strcasecmp(reinterpret_cast<const char*>(value), family.c_str()) == 0)
            break;
    }
    // Only a family that is there is kept, with its font's file: the answer lasts while that
    // file does. The same match is the family's regular face, which is kept too.
    if (!TakeMatchedFile(matched.get(), &file))
        return true;
    {
        std::lock_guard<std::mutex> lock(sFacesMutex);
        FontCache::Default().Store(FamilyKey(family), file);
        FontCache::Default().Store(CacheKey(family, "", 0), file);
    }
    WriteAnswers(Writer::kAnyThread);
    return true;
}

FontFace::~FontFace()
{
    Drawing().cairo_scaled_font_destroy(fScaledFont);
    if (fShaper != nullptr)
        Shaping().hb_font_destroy(fShaper);
}

float FontFace::StringWidth(const char* text, int32 length) const
{
    if (text == nullptr || length <= 0 || fScaledFont == nullptr)
        return 0;
    if (NeedsShaping(text, length) && _Shaper() != nullptr)
        return Layout(text, length).advance;
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    if (Drawing().cairo_scaled_font_text_to_glyphs(fScaledFont, 0, 0, text, length, &glyphs,
                                                   &glyphCount, nullptr, nullptr,
                                                   nullptr) != CAIRO_STATUS_SUCCESS)
        return 0;
    cairo_text_extents_t extents;
    Drawing().cairo_scaled_font_glyph_extents(fScaledFont, glyphs, glyphCount, &extents);
    Drawing().cairo_glyph_free(glyphs);
    return static_cast<float>(extents.x_advance);
}

} // namespace velmoor

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOOR_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELMOOR_ADDRESS_SANITIZER)
// fontconfig keeps a little memory for the life of the process (it is freed only by a FcFini()
// that no program calls): not a leak of ours, so the leak checker is told to ignore it.
extern "C" VELMOOR_EXPORT const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
