#pragma once

#include "core/Settings.h"

#include <span>
#include <vector>

// What the color window edits: its groups of color buttons, each button's color of the set, and
// which stored set(s) each kind of window reads and writes.
namespace appearance {

// One button of the color window and the color of the set it chooses.
struct ColorButton {
    const char* objectName;  // "MainBack"
    const char* caption;     // "Background"
    const char* description; // what the color is for, alone: "Radio Button Background"
    core::WindowColor::Index color;
};

// A framed group of the window, headed by its label.
struct ColorGroup {
    const char* label; // "Window", "Radio Button", ...
    std::span<const ColorButton> buttons;
};

// The six groups of buttons in the order of the window, each with its buttons in order; every
// kind of window shows all of them, and together they edit each of the thirteen colors once.
std::span<const ColorGroup> ColorGroups();

// The button that chooses this color.
const ColorButton& ButtonOfColor(core::WindowColor::Index color);

// The kinds of window whose colors the color window sets, in the order of the Options menu.
enum WindowKind : int {
    MainWindowKind = 1,
    EditWindowKind = 2,
    SearchWindowKind = 3,
    ReportWindowKind = 4,
    ConfigureWindowKind = 5,
    AllWindowsKind = 6,
};

using StoredColorSet = core::WindowColorSet core::Settings::*;

// The stored sets a kind writes: its own one, all five for all windows, none for a number that
// is no kind.
std::vector<StoredColorSet> SetsOfKind(int kind);

// The colors the window starts from: the kind's own set; for all windows (or an unknown kind)
// the main window's.
const core::WindowColorSet& StartingColors(const core::Settings& settings, int kind);

// Copies the colors into every set the kind writes. Returns whether any stored color changed.
bool StoreColors(core::Settings& settings, int kind, const core::WindowColorSet& colors);

} // namespace appearance
