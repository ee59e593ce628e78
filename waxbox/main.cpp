// Waxbox: the crayon-box picker program, the picker shell around a Waxbox view.
#include "PickerApplication.h"
#include "Waxbox.h"

namespace {

// The palette under the crayons: four rows of ten swatches.
constexpr color_control_layout kPaletteLayout = static_cast<color_control_layout>(4);

} // namespace

int main()
{
    return RunPicker<Waxbox>("application/x-vnd.Velmoor-Waxbox", "Waxbox", kPaletteLayout);
}
