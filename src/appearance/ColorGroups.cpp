/*
 * Holds the color window's fixed tables: six groups of buttons, each button tied to one color
 * index, and the five stored color sets of the settings as member pointers in the order of the
 * Options menu. The lookups walk these tables. ButtonOfColor searches the groups for a color,
 * SetsOfKind maps a kind number to one set or all five, and StartingColors picks the set the
 * window opens with. StoreColors writes the edited colors back. Kind numbers index kAllSets as
 * kind minus one, so that array must follow the WindowKind numbering.
 */
#include "appearance/ColorGroups.h"

#include <algorithm>
#include <cstdlib>

namespace appearance {

namespace {

using C = core::WindowColor::Index;

// The objectName strings must match the button names in the window's form: the color window finds
// each button by that name to give it its description.
constexpr ColorButton kWindowButtons[] = {
    {"MainBack", "Background", "Window Background", C::MainBackground},
    {"MajorTitles", "Major Titles", "Major Titles", C::MajorTitle},
    {"MinorTitles", "Minor Titles", "Minor Titles", C::MinorTitle},
};
constexpr ColorButton kRadioButtons[] = {
    {"RadioText", "Text", "Radio Button Text", C::RadioText},
    {"RadioBack", "Background", "Radio Button Background", C::RadioBackground},
};
constexpr ColorButton kCheckButtons[] = {
    {"CheckText", "Text", "Check Box Text", C::CheckText},
    {"CheckBack", "Background", "Check Box Background", C::CheckBackground},
};
constexpr ColorButton kEditButtons[] = {
    {"EditBoxText", "Text", "Edit Box Text", C::EditText},
    {"EditBoxBack", "Background", "Edit Box Background", C::EditBackground},
};
constexpr ColorButton kComboButtons[] = {
    {"ComboText", "Text", "Combo Box Text", C::ComboText},
    {"ComboBack", "Background", "Combo Box Background", C::ComboBackground},
};
constexpr ColorButton kListButtons[] = {
    {"ListText", "Text", "List Box Text", C::ListBoxText},
    {"ListBack", "Background", "List Box Background", C::ListBoxBackground},
};

// The group order here is the order in which the window frames them.
constexpr ColorGroup kGroups[] = {
    {"Window", kWindowButtons}, {"Radio Button", kRadioButtons}, {"Check Box", kCheckButtons},
    {"Edit Box", kEditButtons}, {"Combo Box", kComboButtons},    {"List Box", kListButtons},
};

// Position is kind minus one: kind 1 reads kAllSets[0], the main window's set, and kind 5 reads
// kAllSets[4], the configuration windows' set.
constexpr StoredColorSet kAllSets[] = {
    &core::Settings::MainWindowColors,      &core::Settings::EditWindowColors,
    &core::Settings::SearchWindowColors,    &core::Settings::ReportWindowColors,
    &core::Settings::ConfigureWindowColors,
};

} // namespace

std::span<const ColorGroup> ColorGroups() {
    return kGroups;
}

const ColorButton& ButtonOfColor(core::WindowColor::Index color) {
    for (const ColorGroup& group : kGroups) {
        for (const ColorButton& button : group.buttons) {
            // Each color has exactly one button in the tables, so the first match is the only one.
            if (button.color == color) return button;
        }
    }
    // Every color of a set has its button; a caller passing Count is a programming error.
    std::abort();
}

std::vector<StoredColorSet> SetsOfKind(int kind) {
    // Kind 3, for example, gives just the search window's set. A number outside 1 to 6, such as 0
    // or 7, gives an empty list, so StoreColors then writes nothing and returns false.
    if (kind >= MainWindowKind && kind <= ConfigureWindowKind) return {kAllSets[kind - 1]};
    if (kind == AllWindowsKind) return {std::begin(kAllSets), std::end(kAllSets)};
    return {};
}

const core::WindowColorSet& StartingColors(const core::Settings& settings, int kind) {
    // For all windows, or a number that is no kind, the window opens on the main window's colors.
    if (kind >= MainWindowKind && kind <= ConfigureWindowKind) return settings.*kAllSets[kind - 1];
    return settings.MainWindowColors;
}

bool StoreColors(core::Settings& settings, int kind, const core::WindowColorSet& colors) {
    bool changed = false;
    for (const StoredColorSet set : SetsOfKind(kind)) {
        // The comparison is made before the set is overwritten. Once a change is found the
        // short-circuit skips further comparisons, but every set is still assigned. With kind 6,
        // if only the edit window's set differed, the result is still true and all five sets end
        // up equal.
        changed = changed || settings.*set != colors;
        settings.*set = colors;
    }
    return changed;
}

} // namespace appearance
