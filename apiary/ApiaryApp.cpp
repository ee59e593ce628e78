#include "ApiaryApp.h"

namespace {

// The palette under the cells: four rows of ten swatches.
constexpr color_control_layout kPaletteLayout = static_cast<color_control_layout>(4);

} // namespace

ApiaryApp::ApiaryApp() : PickerApp<Apiary>(kApiarySig, "Apiary", kPaletteLayout) {}
