#include "SketchtinApp.h"

namespace {

// The palette under the pencils: four rows of ten swatches.
constexpr color_control_layout kPaletteLayout = static_cast<color_control_layout>(4);

} // namespace

SketchtinApp::SketchtinApp() : PickerApp<Sketchtin>(kSketchtinSig, "Sketchtin", kPaletteLayout) {}
