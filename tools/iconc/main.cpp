// iconc: compiles a vector icon source into the "ncif" binary, a C++ source holding it as a
// constant array (and, with --pixels, the icon drawn at that side as a second array), or a PNG
// picture of it at a given size.
//
//   iconc SOURCE [-o FILE.ncif] [--cpp FILE.cpp --name kName [--include HEADER] [--pixels SIDE]]
//         [--png FILE.png --size PIXELS]
#include "IconSource.h"
#include "ToolOptions.h"

#include "interface/drawing/IconRenderer.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using velmoor::iconc::IconSource;
using velmoor::tools::OptionTaken;
using velmoor::tools::TakeOption;
namespace icons = velmoor::icons;

namespace {

// Zero in pngSize and pixelsSide means the option was not given. ParseSide returns 0 just for text
// it refuses, and ParseOptions stops on that, so no accepted value can be mistaken for a missing
// one.
struct Options
{
    std::string source;
    std::string binaryOutput;
    std::string cppOutput;
    std::string arrayName;
    std::string include;
    std::string pngOutput;
    int32 pngSize = 0;
    int32 pixelsSide = 0;
};

void Usage()
{
    fprintf(stderr, "usage: iconc SOURCE [-o FILE.ncif] [--cpp FILE.cpp --name kName "
                    "[--include HEADER] [--pixels SIDE]] [--png FILE.png --size PIXELS]\n");
}

// The name is pasted unchanged into the generated C++, so it has to be letters, digits and
// underscores with no digit in front. An empty name fails too, which is how ParseOptions notices
// --cpp without --name.
bool IsIdentifier(const std::string& name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        // The cast matters because isalnum is undefined for negative values, and a plain char
        // holding a byte above 0x7f may be negative.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// A side in pixels the renderer can draw, or 0.
int32 ParseSide(const std::string& text)
{
    char* end = nullptr;
    long pixels = strtol(text.c_str(), &end, 10);
    // The empty text needs its own test: strtol converts nothing there, yet end still points at a
    // null. "48px" stops at the 'p' and gives 0, while "48" gives 48.
    bool ok = !text.empty() && *end == '\0' && pixels >= 1 && pixels <= icons::kMaxRenderSize;
    return ok ? static_cast<int32>(pixels) : 0;
}

// Returns false on the first bad argument, sometimes with a message of its own; main then prints
// the usage and exits with 2.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i++) {
        // Copied before TakeOption runs, because that call gets the address of i and can move it
        // on. The tests and the message below need the option's own name, not its value.
        std::string argument = argv[i];
        std::string size;
        std::string side;
        OptionTaken taken = TakeOption(argc, argv, &i,
                                       {{"-o", &options.binaryOutput},
                                        {"--cpp", &options.cppOutput},
                                        {"--name", &options.arrayName},
                                        {"--include", &options.include},
                                        {"--png", &options.pngOutput},
                                        {"--size", &size},
                                        {"--pixels", &side}});
        bool ok = taken != OptionTaken::kNoValue;
        // The table can fill strings alone, so the two sizes land in locals and are converted
        // here. A refused size turns ok false and is reported like any other bad argument.
        if (taken == OptionTaken::kValue && argument == "--size") {
            options.pngSize = ParseSide(size);
            ok = options.pngSize != 0;
        } else if (taken == OptionTaken::kValue && argument == "--pixels") {
            options.pixelsSide = ParseSide(side);
            ok = options.pixelsSide != 0;
        } else if (taken == OptionTaken::kNotInTable) {
            // One source is allowed: with "a.icon b.icon" the second name fails because source is
            // already set. The test for an empty argument comes first so that argument[0] is a
            // real character.
            ok = !argument.empty() && argument[0] != '-' && options.source.empty();
            if (ok)
                options.source = argument;
        }
        if (!ok) {
            fprintf(stderr, "iconc: bad argument '%s'\n", argument.c_str());
            return false;
        }
    }
    if (options.source.empty())
        return false;
    if (!options.cppOutput.empty() && !IsIdentifier(options.arrayName)) {
        fprintf(stderr, "iconc: --cpp needs --name with a C++ identifier\n");
        return false;
    }
    if (options.pixelsSide != 0 && options.cppOutput.empty()) {
        fprintf(stderr, "iconc: --pixels needs --cpp\n");
        return false;
    }
    if (!options.pngOutput.empty() && options.pngSize == 0) {
        fprintf(stderr, "iconc: --png needs --size\n");
        return false;
    }
    return true;
}

// Written beside the target and renamed over it, so a failed run leaves no half file.
bool WriteFile(const std::string& path, const void* data, size_t size)
{
    // Staying in the target's folder also keeps both names on one file system, which rename needs.
    std::string temporary = path + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        fprintf(stderr, "iconc: cannot write %s: %s\n", temporary.c_str(), strerror(errno));
        return false;
    }
    bool written = fwrite(data, 1, size, file) == size;
    // fclose stands first so that the file is closed even after a short fwrite. Its result counts
    // as well, since buffered bytes may reach the disk, and fail, only at that point.
    written = fclose(file) == 0 && written;
    // The rename is tried only after a complete write, so on a failed write the old target keeps
    // its content and just the temporary file is removed.
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "iconc: cannot write %s\n", path.c_str());
        remove(temporary.c_str());
        return false;
    }
    return true;
}

// The definitions say extern because a const at namespace scope is otherwise private to its source
// file in C++, and other files could not link to the array.
void AppendArray(std::ostringstream& out, const std::string& name, const uint8* bytes, size_t count)
{
    out << "extern const uint8 " << name << "[] = {";
    char hex[8];
    for (size_t i = 0; i < count; i++) {
        snprintf(hex, sizeof(hex), "0x%02x,", bytes[i]);
        // Twelve bytes go on a row: indexes 0, 12, 24 and so on start a new indented line. One
        // entry such as "0x0a," takes five characters and a null, which fits in hex.
        out << (i % 12 == 0 ? "\n    " : " ") << hex;
    }
    out << "\n};\n";
}

// The icon drawn as BIconUtils::GetVectorIcon draws it into a B_RGBA32 bitmap of that side.
bool DrawPixels(const icons::Icon& icon, int32 side, std::vector<uint8>& pixels)
{
    // Widening to size_t before multiplying keeps the product out of 32-bit arithmetic. A side of
    // 32 gives 32 * 32 * 4 = 4096 bytes, in rows of 128.
    pixels.assign(size_t(side) * size_t(side) * 4, 0);
    return icons::Render(icon, pixels.data(), side, side, side * 4, icons::Compositing::kReplace) ==
           B_OK;
}

// An empty pixels vector means that no picture was asked for, and the second array is then left
// out. For the name kIcon the constants are kIcon and kIconSize, plus kIconPixels and
// kIconPixelsSide when there is a picture.
std::string CppSource(const std::vector<uint8>& bytes, const std::vector<uint8>& pixels,
                      const Options& options)
{
    // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole name is
    // kept. "art/app.icon" gives "app.icon", which keeps folder names out of the generated text.
    std::string sourceName = options.source.substr(options.source.find_last_of('/') + 1);
    std::ostringstream out;
    out << "// Generated by iconc from " << sourceName << ": edit that, not this.\n";
    if (!options.include.empty())
        out << "#include \"" << options.include << "\"\n\n";
    out << "#include <SupportDefs.h>\n\n#include <cstddef>\n\n";
    AppendArray(out, options.arrayName, bytes.data(), bytes.size());
    // The size is exported as its own constant because a file that merely declares the array
    // without bounds cannot apply sizeof to it.
    out << "extern const size_t " << options.arrayName << "Size = sizeof(" << options.arrayName
        << ");\n";
    if (!pixels.empty()) {
        out << "\n// Drawn at " << options.pixelsSide << " x " << options.pixelsSide
            << ": rows of B, G, R, A with straight alpha.\n";
        AppendArray(out, options.arrayName + "Pixels", pixels.data(), pixels.size());
        out << "extern const int32 " << options.arrayName << "PixelsSide = " << options.pixelsSide
            << ";\n";
    }
    return out.str();
}

// Lets unique_ptr own the cairo surface, so that each early return in WritePng releases it.
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// Renders straight into the memory of a cairo surface, converts the pixels in place and lets cairo
// encode them. The result goes through a temporary file and a rename, as in WriteFile.
bool WritePng(const icons::Icon& icon, const Options& options)
{
    int32 size = options.pngSize;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    // cairo reports a failed creation through the surface's status and not through a null pointer,
    // so this has to be asked before the pixels are touched.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    uint8* pixels = cairo_image_surface_get_data(surface.get());
    // cairo decides how long a row is, so both the renderer and the loop below step by this stride
    // and not by size * 4.
    int32 stride = cairo_image_surface_get_stride(surface.get());
    if (icons::Render(icon, pixels, size, size, stride) != B_OK) {
        fprintf(stderr, "iconc: cannot render %s\n", options.source.c_str());
        return false;
    }
    // The renderer hands out straight alpha; cairo's PNG writer wants it premultiplied.
    for (int32 y = 0; y < size; y++) {
        uint8* pixel = pixels + static_cast<size_t>(y) * stride;
        for (int32 x = 0; x < size; x++, pixel += 4) {
            // Adding 127 rounds to the nearest value. A channel of 101 at alpha 128 gives (12928 +
            // 127) / 255 = 51, where plain division would give 50. Alpha 255 leaves the channel as
            // it is and alpha 0 clears it. The alpha byte itself, at index 3, is not changed.
            for (int32 channel = 0; channel < 3; channel++)
                pixel[channel] = static_cast<uint8>((pixel[channel] * pixel[3] + 127) / 255);
        }
    }
    // The pixels were changed behind cairo's back, so it must be told before it reads the surface
    // again.
    cairo_surface_mark_dirty(surface.get());
    std::string temporary = options.pngOutput + ".tmp";
    if (cairo_surface_write_to_png(surface.get(), temporary.c_str()) != CAIRO_STATUS_SUCCESS ||
        rename(temporary.c_str(), options.pngOutput.c_str()) != 0) {
        fprintf(stderr, "iconc: cannot write %s\n", options.pngOutput.c_str());
        remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

// Exits with 2 for bad arguments, 1 for any later failure and 0 on success. The source is parsed,
// encoded and decoded before the first output is written, so a faulty icon touches no file. The
// outputs follow one after the other, and one that fails leaves those before it in place. With no
// output option the run still checks the source.
int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    std::ifstream input(options.source, std::ios::binary);
    if (!input) {
        fprintf(stderr, "iconc: cannot read %s\n", options.source.c_str());
        return 1;
    }
    std::stringstream text;
    // An empty file inserts nothing and sets the fail state of text, but str() still returns an
    // empty string, so it is Parse that judges such a source.
    text << input.rdbuf();

    icons::Icon icon;
    std::string error;
    if (IconSource::Parse(text.str(), options.source, icon, error) != B_OK) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<uint8> bytes;
    if (icons::Encode(icon, bytes) != B_OK) {
        fprintf(stderr, "%s: the icon does not fit the format's limits\n", options.source.c_str());
        return 1;
    }
    // Drawn from the bytes, so a PNG shows exactly what the programs will show.
    icons::Icon decoded;
    if (icons::Decode(bytes.data(), bytes.size(), decoded) != B_OK)
        return 1;

    if (!options.binaryOutput.empty() &&
        !WriteFile(options.binaryOutput, bytes.data(), bytes.size()))
        return 1;
    if (!options.cppOutput.empty()) {
        // Stays empty without --pixels, which CppSource takes as the sign to write no pixel array.
        std::vector<uint8> pixels;
        if (options.pixelsSide != 0 && !DrawPixels(decoded, options.pixelsSide, pixels)) {
            fprintf(stderr, "iconc: cannot render %s\n", options.source.c_str());
            return 1;
        }
        std::string source = CppSource(bytes, pixels, options);
        if (!WriteFile(options.cppOutput, source.data(), source.size()))
            return 1;
    }
    if (!options.pngOutput.empty() && !WritePng(decoded, options))
        return 1;
    return 0;
}
