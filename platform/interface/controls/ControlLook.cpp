#include <ControlLook.h>

#include <cmath>

namespace {

// The plain font's size, in pixels.
constexpr float kPlainFontSize = 12;

BControlLook sDefaultLook;

} // namespace

BControlLook* be_control_look = &sDefaultLook;

BControlLook::BControlLook() = default;

BControlLook::~BControlLook() = default;

float BControlLook::DefaultItemSpacing() const
{
    return std::ceil(kPlainFontSize * 5 / 6);
}

float BControlLook::DefaultLabelSpacing() const
{
    return std::ceil(DefaultItemSpacing() / 2);
}

float BControlLook::SmallItemSpacing() const
{
    return std::ceil(DefaultItemSpacing() * 0.6f);
}

float BControlLook::BigItemSpacing() const
{
    return std::ceil(DefaultItemSpacing() * 1.6f);
}

float BControlLook::ComposeSpacing(float spacing)
{
    BControlLook* look = be_control_look != nullptr ? be_control_look : &sDefaultLook;
    // The codes are whole numbers far below any real spacing.
    if (spacing > static_cast<float>(B_USE_DEFAULT_SPACING) || spacing != std::floor(spacing))
        return spacing;
    switch (static_cast<int32>(spacing)) {
    case B_USE_DEFAULT_SPACING:
    case B_USE_ITEM_SPACING:
    case B_USE_WINDOW_SPACING:
        return look->DefaultItemSpacing();
    case B_USE_HALF_ITEM_SPACING:
        return std::ceil(look->DefaultItemSpacing() / 2);
    case B_USE_SMALL_SPACING:
        return look->SmallItemSpacing();
    case B_USE_BIG_SPACING:
        return look->BigItemSpacing();
    default:
        return spacing;
    }
}
