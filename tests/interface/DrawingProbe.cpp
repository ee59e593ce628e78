// Run by the drawing library tests, without a display: says which of the libraries that
// drawing needs are mapped as it starts, draws text and an ellipse into a bitmap, and says how
// many pixels of each were drawn and which of those libraries are mapped then.
//
//     before=LIB,LIB,   text=PIXELS width=ADVANCE ellipse=PIXELS   after=LIB,LIB,
//
// With a family as its argument it draws the text in that family, and says first whether the
// family was found: family=found or family=missing.
#include <Bitmap.h>
#include <Font.h>
#include <View.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <string>

namespace {

// What drawing brings in, by the start of the file name.
const char* const kDeferred[] = {"libcairo.",    "libfontconfig.", "libfreetype.", "libX11.",
                                 "libXext.",     "libXrender.",    "libexpat.",    "libpng",
                                 "libbrotlidec", "libz."};

std::string Mapped()
{
    std::string names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* slash = std::strrchr(info->dlpi_name, '/');
            const char* file = slash != nullptr ? slash + 1 : info->dlpi_name;
            for (const char* prefix : kDeferred) {
                if (std::strncmp(file, prefix, std::strlen(prefix)) == 0)
                    *static_cast<std::string*>(data) += std::string(file) + ",";
            }
            return 0;
        },
        &names);
    return names;
}

// Pixels of the bitmap inside the rectangle that are no longer white.
int Inked(const BBitmap& bitmap, BRect area)
{
    int count = 0;
    for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
        const uint8* row = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow();
        for (int32 x = int32(area.left); x <= int32(area.right); x++)
            count += row[4 * x] != 255 || row[4 * x + 1] != 255 || row[4 * x + 2] != 255;
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    unsetenv("DISPLAY");
    std::printf("before=%s\n", Mapped().c_str());
    BBitmap bitmap(BRect(0, 0, 119, 39), B_RGB32, true);
    BView* view = new BView(bitmap.Bounds(), "probe", B_FOLLOW_ALL, B_WILL_DRAW);
    bitmap.Lock();
    bitmap.AddChild(view);
    if (argc > 1) {
        BFont font;
        bool found = font.SetFamilyAndStyle(argv[1], nullptr) == B_OK;
        std::printf("family=%s\n", found ? "found" : "missing");
        view->SetFont(&font);
    }
    view->SetHighColor(255, 255, 255);
    view->FillRect(bitmap.Bounds());
    view->SetHighColor(0, 0, 0);
    view->DrawString("Hello", BPoint(4, 20));
    float width = view->StringWidth("Hello");
    view->FillEllipse(BRect(80, 5, 110, 35));
    std::printf("text=%d width=%g ellipse=%d\n", Inked(bitmap, BRect(0, 0, 69, 39)), width,
                Inked(bitmap, BRect(70, 0, 119, 39)));
    bitmap.Unlock();
    std::printf("after=%s\n", Mapped().c_str());
    return 0;
}
