// Sketchtin: the pencil-case picker program, the picker shell around a Sketchtin view.
#include "PickerApplication.h"
#include "Sketchtin.h"

namespace {

// The palette under the pencils: four rows of ten swatches.
constexpr color_control_layout kPaletteLayout = static_cast<color_control_layout>(4);

} // namespace

int main()
{
    return RunPicker<Sketchtin>("application/x-vnd.Velmoor-Sketchtin", "Sketchtin", kPaletteLayout);
}
