#include "WaxboxApp.h"

namespace {

// The palette under the crayons: four rows of ten swatches.
constexpr color_control_layout kPaletteLayout = static_cast<color_control_layout>(4);

} // namespace

WaxboxApp::WaxboxApp() : PickerApp<Waxbox>(kWaxboxSig, "Waxbox", kPaletteLayout) {}
