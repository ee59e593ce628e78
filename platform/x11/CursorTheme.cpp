/*
 * Finds a named cursor in the icon theme folders and decodes one image of it into a ThemeCursor.
 * LoadThemeCursor builds the folder list and hands it to Load, which tries the theme's own files
 * and then, recursively, the themes it inherits from. Each file read goes through ParseXcursor,
 * which can also be called on bytes already in memory. Nothing is cached between calls: the
 * environment, the index files and the cursor files are read anew each time.
 */
#include "x11/CursorTheme.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velmoor::x11 {

namespace {

constexpr uint32 kMagic = 0x72756358; // "Xcur"
constexpr uint32 kImageType = 0xfffd0002;
constexpr uint32 kMaxEntries = 0x10000;
constexpr size_t kMaxFileSize = 16u << 20;
constexpr int kMaxInheritance = 8;

// Reads a little-endian word whatever the host's byte order. Testing offset first keeps the
// subtraction from wrapping: with size 10 and offset 8 only 2 bytes remain, so it fails.
bool Card32At(const uint8* data, size_t size, size_t offset, uint32* value)
{
    if (offset > size || size - offset < 4)
        return false;
    const uint8* p = data + offset;
    *value = uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
    return true;
}

bool ReadFile(const std::string& path, std::vector<uint8>* bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes->clear();
    char buffer[65536];
    while (file) {
        file.read(buffer, sizeof(buffer));
        // The last block is usually short and sets the fail state, so gcount, not the buffer size,
        // says how much to keep.
        bytes->insert(bytes->end(), buffer, buffer + file.gcount());
        if (bytes->size() > kMaxFileSize)
            return false;
    }
    return !bytes->empty();
}

// An unset or empty XCURSOR_PATH selects the default list. Order matters, since earlier folders
// win; entries starting with "~" are dropped when HOME is unset.
std::vector<std::string> SearchFolders()
{
    std::string path;
    if (const char* given = std::getenv("XCURSOR_PATH"); given != nullptr && *given != '\0')
        path = given;
    else
        path = "~/.local/share/icons:~/.icons:/usr/share/icons:/usr/share/pixmaps";
    const char* home = std::getenv("HOME");
    std::vector<std::string> folders;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, ':')) {
        if (part.empty())
            continue;
        if (part[0] == '~') {
            if (home == nullptr)
                continue;
            part = home + part.substr(1);
        }
        folders.push_back(part);
    }
    return folders;
}

// The themes named by "Inherits=" in a theme's index.theme.
std::vector<std::string> Inherited(const std::vector<std::string>& folders,
                                   const std::string& theme)
{
    // The first folder whose index has an "Inherits=" line decides, even if that line names no
    // theme; later folders are not merged in.
    for (const std::string& folder : folders) {
        std::ifstream index(folder + "/" + theme + "/index.theme");
        std::string line;
        while (index && std::getline(index, line)) {
            if (line.compare(0, 9, "Inherits=") != 0)
                continue;
            std::vector<std::string> themes;
            std::string name;
            for (char c : line.substr(9)) {
                if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r') {
                    if (!name.empty())
                        themes.push_back(name);
                    name.clear();
                } else {
                    name += c;
                }
            }
            if (!name.empty())
                themes.push_back(name);
            return themes;
        }
    }
    return {};
}

bool Load(const std::vector<std::string>& folders, const std::string& theme, const char* name,
          int32 size, int depth, ThemeCursor* cursor)
{
    // The theme becomes part of a path, so a slash is refused. The depth limit ends inheritance
    // cycles such as A to B to A.
    if (theme.empty() || theme.find('/') != std::string::npos || depth > kMaxInheritance)
        return false;
    std::vector<uint8> bytes;
    for (const std::string& folder : folders) {
        // A file that cannot be read or parsed does not end the search; the next folder may hold a
        // usable one.
        if (ReadFile(folder + "/" + theme + "/cursors/" + name, &bytes) &&
            ParseXcursor(bytes.data(), bytes.size(), size, cursor))
            return true;
    }
    for (const std::string& parent : Inherited(folders, theme)) {
        if (parent != theme && Load(folders, parent, name, size, depth + 1, cursor))
            return true;
    }
    return false;
}

} // namespace

// The cursor is written only after every check has passed, so a false return leaves it as it was.
bool ParseXcursor(const uint8* data, size_t size, int32 wantedSize, ThemeCursor* cursor)
{
    uint32 magic = 0, headerSize = 0, version = 0, count = 0;
    if (data == nullptr || !Card32At(data, size, 0, &magic) || magic != kMagic ||
        !Card32At(data, size, 4, &headerSize) || !Card32At(data, size, 8, &version) ||
        !Card32At(data, size, 12, &count) || headerSize < 16 || count > kMaxEntries)
        return false;
    // The image entry whose nominal size is nearest; the first of equals (an animation's
    // first frame).
    int64 bestPosition = -1;
    int64 bestDistance = 0;
    for (uint32 i = 0; i < count; i++) {
        size_t entry = size_t(headerSize) + size_t(i) * 12;
        uint32 type = 0, subtype = 0, position = 0;
        if (!Card32At(data, size, entry, &type) || !Card32At(data, size, entry + 4, &subtype) ||
            !Card32At(data, size, entry + 8, &position))
            return false;
        if (type != kImageType)
            continue;
        // Computed in 64 bits so that a large subtype cannot wrap. With 24 wanted and sizes 16 and
        // 32 on offer, both are 8 away and the strict comparison below keeps whichever is listed
        // first.
        int64 distance = std::llabs(int64(subtype) - wantedSize);
        if (bestPosition < 0 || distance < bestDistance) {
            bestPosition = position;
            bestDistance = distance;
        }
    }
    if (bestPosition < 0)
        return false;
    size_t at = size_t(bestPosition);
    uint32 chunkHeader = 0, type = 0, nominal = 0, chunkVersion = 0;
    uint32 width = 0, height = 0, hotX = 0, hotY = 0, delay = 0;
    if (!Card32At(data, size, at, &chunkHeader) || !Card32At(data, size, at + 4, &type) ||
        !Card32At(data, size, at + 8, &nominal) || !Card32At(data, size, at + 12, &chunkVersion) ||
        !Card32At(data, size, at + 16, &width) || !Card32At(data, size, at + 20, &height) ||
        !Card32At(data, size, at + 24, &hotX) || !Card32At(data, size, at + 28, &hotY) ||
        !Card32At(data, size, at + 32, &delay))
        return false;
    // The nine words read above take 36 bytes, so a shorter header would overlap the pixels. The
    // side limits also bound the allocation below.
    if (type != kImageType || chunkHeader < 36 || width == 0 || height == 0 ||
        width > uint32(kMaxThemeCursorSide) || height > uint32(kMaxThemeCursorSide) ||
        hotX > width || hotY > height)
        return false;
    size_t pixels = size_t(width) * size_t(height);
    size_t start = at + chunkHeader;
    // Dividing the remaining bytes avoids overflow in a multiplication: a 32x32 image has 1024
    // pixels and needs 4096 bytes after start.
    if (start < at || start > size || (size - start) / 4 < pixels)
        return false;
    cursor->width = static_cast<int32>(width);
    cursor->height = static_cast<int32>(height);
    cursor->hotX = static_cast<int32>(hotX);
    cursor->hotY = static_cast<int32>(hotY);
    cursor->pixels.resize(pixels);
    // The result can be ignored because the range was checked above.
    for (size_t i = 0; i < pixels; i++)
        Card32At(data, size, start + 4 * i, &cursor->pixels[i]);
    return true;
}

bool LoadThemeCursor(const std::string& theme, const char* name, int32 size, ThemeCursor* cursor)
{
    if (name == nullptr || *name == '\0' || std::strchr(name, '/') != nullptr)
        return false;
    return Load(SearchFolders(), theme, name, size, 0, cursor);
}

} // namespace velmoor::x11
