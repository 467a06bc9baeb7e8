/*
 * Defines the twelve predefined color combinations as a constant table of six RGB colors each, and
 * expands one of them into a full thirteen-color set. ColorSchemes hands the table to the color
 * window, which lists it after an empty entry. SchemeColors packs each RGB value with ColorValue
 * into the settings' integer form and then fills the seven remaining slots by copying from the
 * six.
 */
#include "appearance/ColorSchemes.h"

namespace appearance {

namespace {

using C = core::WindowColor::Index;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSilver{192, 192, 192};
// The greys of "Midnight Black" and "Camouflage" are 127, one below the 128 of the other
// half-tones; users' stored colors depend on the exact value.
constexpr Rgb kGrey127{127, 127, 127};

// The table order is the list order: moving a row changes which combination a list position picks.
constexpr ColorScheme kSchemes[kColorSchemeCount] = {
    // name, main background, major title, minor title, edit background, edit text, radio text
    {"Monochrome", kWhite, kBlack, kBlack, kWhite, kBlack, kBlack},
    {"Gray Mist", kSilver, kBlack, kBlack, kWhite, kBlack, kBlack},
    {"Midnight Black", kBlack, kSilver, kWhite, kGrey127, kBlack, kWhite},
    {"Desert Sunset", {255, 255, 128}, kBlack, kBlack, {255, 255, 0}, kBlack, kBlack},
    {"Easter Pastel", {255, 128, 255}, {0, 0, 255}, kBlack, {128, 0, 128}, {0, 255, 255}, kBlack},
    {"Ocean Blue", {0, 255, 255}, {255, 0, 0}, kBlack, kWhite, {0, 0, 128}, kBlack},
    {"Fiery Red", {255, 0, 0}, {0, 0, 128}, kBlack, kWhite, {255, 0, 0}, kBlack},
    {"Christmas Season", {0, 255, 0}, kWhite, {255, 0, 0}, {255, 0, 0}, kWhite, {255, 0, 0}},
    {"Wine", {128, 0, 64}, {255, 0, 0}, {255, 0, 255}, {128, 0, 128}, {255, 0, 0}, {255, 0, 255}},
    {"More Pastels",
     {0, 255, 128},
     {255, 0, 255},
     {128, 0, 128},
     {0, 255, 255},
     {0, 0, 255},
     {128, 0, 128}},
    {"Green Glow", kBlack, {0, 255, 0}, {0, 255, 0}, {0, 255, 0}, kBlack, {0, 255, 0}},
    {"Camouflage", {128, 128, 0}, {0, 128, 0}, kGrey127, {0, 128, 128}, kSilver, kGrey127},
};

} // namespace

std::span<const ColorScheme, kColorSchemeCount> ColorSchemes() {
    return kSchemes;
}

core::WindowColorSet SchemeColors(const ColorScheme& scheme) {
    // Every one of the thirteen slots is written below, so nothing is left from the zero start.
    core::WindowColorSet set{};
    // Packing puts red in the low byte. Desert Sunset's background {255, 255, 128}, for example,
    // becomes 255 + 255×256 + 128×65536 = 8454143.
    set[C::MainBackground] = ColorValue(scheme.mainBackground);
    set[C::MajorTitle] = ColorValue(scheme.majorTitle);
    set[C::MinorTitle] = ColorValue(scheme.minorTitle);
    set[C::EditBackground] = ColorValue(scheme.editBackground);
    set[C::EditText] = ColorValue(scheme.editText);
    set[C::RadioText] = ColorValue(scheme.radioText);

    // These copies read slots that are already packed, so the six direct assignments above must
    // come first.
    set[C::ComboBackground] = set[C::EditBackground];
    set[C::ListBoxBackground] = set[C::EditBackground];
    set[C::ComboText] = set[C::EditText];
    set[C::ListBoxText] = set[C::EditText];
    set[C::RadioBackground] = set[C::MainBackground];
    set[C::CheckBackground] = set[C::MainBackground];
    set[C::CheckText] = set[C::RadioText];
    return set;
}

} // namespace appearance
