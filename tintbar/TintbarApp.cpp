#include "TintbarApp.h"

namespace {

// The palette under the sliders: two rows of twenty swatches.
constexpr color_control_layout kPaletteLayout = static_cast<color_control_layout>(2);

} // namespace

TintbarApp::TintbarApp() : PickerApp<Tintbar>(kTintbarSig, "Tintbar", kPaletteLayout) {}
