// Apiary: the hexagon-cell picker program, the picker shell around an Apiary view.
#include "Apiary.h"
#include "PickerApplication.h"

namespace {

// The palette under the cells: four rows of ten swatches.
constexpr color_control_layout kPaletteLayout = static_cast<color_control_layout>(4);

} // namespace

int main()
{
    return RunPicker<Apiary>("application/x-vnd.Velmoor-Apiary", "Apiary", kPaletteLayout);
}
