// Tintbar: the slider picker program, the picker shell around a Tintbar view.
#include "PickerApplication.h"
#include "Tintbar.h"

namespace {

// The palette under the sliders: two rows of twenty swatches.
constexpr color_control_layout kPaletteLayout = static_cast<color_control_layout>(2);

} // namespace

int main()
{
    return RunPicker<Tintbar>("application/x-vnd.Velmoor-Tintbar", "Tintbar", kPaletteLayout);
}
