// The predefined combinations, the color groups of the window, and which stored sets each kind
// of window reads and writes.

#include "appearance/ColorSchemes.h"
#include "appearance/ColorGroups.h"

#include "core/Settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using C = core::WindowColor::Index;
using appearance::ColorValue;

// Red in the low byte: 0,255,0 is 255 * 256 = 65280; 255,0,0 is 255; white 16777215.
TEST(ColorSchemes, ValuesKeepRedInTheLowByte) {
    EXPECT_EQ(ColorValue({255, 0, 0}), 255);
    EXPECT_EQ(ColorValue({0, 255, 0}), 65280);
    EXPECT_EQ(ColorValue({0, 0, 255}), 16711680);
    EXPECT_EQ(ColorValue({192, 192, 192}), 12632256);
    EXPECT_EQ(ColorValue({255, 255, 255}), 16777215);
}

struct SchemeCase {
    const char* name;
    // Main Background, Major Title, Minor Title, Edit Background, Edit Text, Radio Text
    appearance::Rgb six[6];
};

const SchemeCase kSchemeCases[] = {
    {"Monochrome", {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}}},
    {"Gray Mist", {{192, 192, 192}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}}},
    // 127, not 128.
    {"Midnight Black",
     {{0, 0, 0}, {192, 192, 192}, {255, 255, 255}, {127, 127, 127}, {0, 0, 0}, {255, 255, 255}}},
    {"Desert Sunset", {{255, 255, 128}, {0, 0, 0}, {0, 0, 0}, {255, 255, 0}, {0, 0, 0}, {0, 0, 0}}},
    {"Easter Pastel",
     {{255, 128, 255}, {0, 0, 255}, {0, 0, 0}, {128, 0, 128}, {0, 255, 255}, {0, 0, 0}}},
    {"Ocean Blue",
     {{0, 255, 255}, {255, 0, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 128}, {0, 0, 0}}},
    {"Fiery Red", {{255, 0, 0}, {0, 0, 128}, {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 0}}},
    {"Christmas Season",
     {{0, 255, 0}, {255, 255, 255}, {255, 0, 0}, {255, 0, 0}, {255, 255, 255}, {255, 0, 0}}},
    {"Wine", {{128, 0, 64}, {255, 0, 0}, {255, 0, 255}, {128, 0, 128}, {255, 0, 0}, {255, 0, 255}}},
    {"More Pastels",
     {{0, 255, 128}, {255, 0, 255}, {128, 0, 128}, {0, 255, 255}, {0, 0, 255}, {128, 0, 128}}},
    {"Green Glow", {{0, 0, 0}, {0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {0, 0, 0}, {0, 255, 0}}},
    // 127, not 128, for the minor titles and the radio text.
    {"Camouflage",
     {{128, 128, 0},
      {0, 128, 0},
      {127, 127, 127},
      {0, 128, 128},
      {192, 192, 192},
      {127, 127, 127}}},
};

// Each combination in list order with its six colors, and the seven that follow: combo and list
// boxes like the edit box, radio and check backgrounds like the window, check text like radio
// text.
TEST(ColorSchemes, EachCombinationGivesItsSixColorsAndDerivesTheRest) {
    const auto schemes = appearance::ColorSchemes();
    ASSERT_EQ(std::size(kSchemeCases), schemes.size());
    for (size_t i = 0; i < schemes.size(); ++i) {
        const SchemeCase& expected = kSchemeCases[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(std::string(schemes[i].name), expected.name);
        const int32_t main = ColorValue(expected.six[0]);
        const int32_t editBack = ColorValue(expected.six[3]);
        const int32_t editText = ColorValue(expected.six[4]);
        const int32_t radioText = ColorValue(expected.six[5]);
        const core::WindowColorSet want = {main,
                                           ColorValue(expected.six[1]),
                                           ColorValue(expected.six[2]),
                                           editBack,
                                           editText,
                                           editBack,
                                           editText,
                                           editBack,
                                           editText,
                                           main,
                                           radioText,
                                           main,
                                           radioText};
        EXPECT_EQ(appearance::SchemeColors(schemes[i]), want);
    }
}

// Every color of a set has exactly one button, and the buttons carry the window's names.
TEST(ColorGroups, EveryColorHasOneButton) {
    std::multiset<int> colors;
    std::set<std::string> names;
    std::vector<std::string> labels;
    for (const appearance::ColorGroup& group : appearance::ColorGroups()) {
        labels.emplace_back(group.label);
        for (const appearance::ColorButton& button : group.buttons) {
            colors.insert(static_cast<int>(button.color));
            names.insert(button.objectName);
            EXPECT_EQ(&appearance::ButtonOfColor(button.color), &button) << button.objectName;
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Window", "Radio Button", "Check Box", "Edit Box",
                                                "Combo Box", "List Box"}));
    ASSERT_EQ(colors.size(), size_t{C::Count});
    for (int color = 0; color < int{C::Count}; ++color)
        EXPECT_EQ(colors.count(color), 1u) << color;
    EXPECT_EQ(names.size(), size_t{C::Count});
}

using appearance::StoredColorSet;

constexpr StoredColorSet kSets[] = {
    &core::Settings::MainWindowColors,      &core::Settings::EditWindowColors,
    &core::Settings::SearchWindowColors,    &core::Settings::ReportWindowColors,
    &core::Settings::ConfigureWindowColors,
};

// Five sets that differ from one another, so that a set read or written in the wrong place shows.
core::Settings DistinctSets() {
    core::Settings settings;
    for (size_t i = 0; i < std::size(kSets); ++i)
        (settings.*kSets[i]).fill(static_cast<int32_t>(i + 1));
    return settings;
}

// Kinds 1 to 5 read and write their own set, kind 6 starts from the main window's and writes all
// five, and a number that is no kind writes nothing.
TEST(ColorGroups, EachKindReadsAndWritesItsOwnSets) {
    struct Case {
        int kind;
        std::set<int> written; // indexes into kSets
        int startsFrom;
    };
    const Case cases[] = {{1, {0}, 0}, {2, {1}, 1}, {3, {2}, 2},
                          {4, {3}, 3}, {5, {4}, 4}, {6, {0, 1, 2, 3, 4}, 0},
                          {0, {}, 0},  {7, {}, 0}};
    const core::WindowColorSet edited = appearance::SchemeColors(appearance::ColorSchemes()[7]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        core::Settings settings = DistinctSets();
        const core::Settings before = settings;
        EXPECT_EQ(appearance::StartingColors(settings, c.kind), settings.*kSets[c.startsFrom]);
        EXPECT_EQ(appearance::StoreColors(settings, c.kind, edited), !c.written.empty());
        for (size_t i = 0; i < std::size(kSets); ++i) {
            if (c.written.count(static_cast<int>(i)))
                EXPECT_EQ(settings.*kSets[i], edited) << i;
            else
                EXPECT_EQ(settings.*kSets[i], before.*kSets[i]) << i;
        }
    }
}

// Storing the colors a set already holds changes nothing, which the main window hears.
TEST(ColorGroups, StoringUnchangedColorsReportsNoChange) {
    core::Settings settings;
    EXPECT_FALSE(
        appearance::StoreColors(settings, appearance::AllWindowsKind, core::kDefaultWindowColors));
    core::WindowColorSet edited = core::kDefaultWindowColors;
    edited[C::CheckText] = 255;
    settings.SearchWindowColors = edited;
    // All five are written; only the other four change, which is still a change.
    EXPECT_TRUE(appearance::StoreColors(settings, appearance::AllWindowsKind, edited));
}

} // namespace
