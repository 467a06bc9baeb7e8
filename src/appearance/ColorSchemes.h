#pragma once

#include "core/Settings.h"

#include <cstdint>
#include <span>

// The predefined color combinations a user picks from instead of choosing thirteen colors one
// by one.
namespace appearance {

struct Rgb {
    int red = 0; // each 0 to 255
    int green = 0;
    int blue = 0;
};

// A color as the settings keep it: red in the low byte, then green, then blue.
constexpr std::int32_t ColorValue(Rgb color) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(color.red) |
                                     static_cast<std::uint32_t>(color.green) << 8 |
                                     static_cast<std::uint32_t>(color.blue) << 16);
}

// A combination names six colors; the other seven follow from them (SchemeColors).
struct ColorScheme {
    const char* name; // as the list shows it
    Rgb mainBackground;
    Rgb majorTitle;
    Rgb minorTitle;
    Rgb editBackground;
    Rgb editText;
    Rgb radioText;
};

inline constexpr int kColorSchemeCount = 12;

// The twelve combinations in the order of the list, which shows them after an empty first entry:
// scheme n is at position n.
std::span<const ColorScheme, kColorSchemeCount> ColorSchemes();

// All thirteen colors of a combination: its own six, the combo and list boxes in the edit box's
// colors, radio buttons and check boxes on the window's background, and check box text like
// radio button text, so that a combination always looks of one piece.
core::WindowColorSet SchemeColors(const ColorScheme& scheme);

} // namespace appearance
