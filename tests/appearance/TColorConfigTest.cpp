// The color window: what it starts from, what each button and combination does to the colors
// being edited and to the preview, and what Ok and Cancel leave in the settings.

#include "appearance/TColorConfig.h"

#include "appearance/ColorGroups.h"
#include "appearance/ColorSchemes.h"
#include "core/DialogService.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "ui/WindowAppearance.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using C = core::WindowColor::Index;

// Looks the named object up among all of the window's descendants. A missing object is recorded as
// a test failure that names it, but the pointer is still returned.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Finds a combination by its exact name. An unknown name throws, so a misspelt name in a test
// stops that test instead of picking some other combination.
const appearance::ColorScheme& scheme(const char* name) {
    for (const appearance::ColorScheme& candidate : appearance::ColorSchemes()) {
        if (std::string_view(candidate.name) == name) return candidate;
    }
    throw std::logic_error("no such combination");
}

// Gives the combination's place in the ColorSets combo: its offset within ColorSchemes() plus one,
// because entry 0 of the combo is the empty entry. For example, Monochrome, the first combination,
// lands at 1, which matches itemText(1) in the first test.
int position(const char* name) {
    const auto schemes = appearance::ColorSchemes();
    return static_cast<int>(&scheme(name) - schemes.data()) + 1;
}

// Where the preview shows each color: a control and the palette role it is drawn with.
struct Sample {
    // The color in the set being edited that this sample shows.
    C color;
    const char* control; // nullptr: the window itself
    QPalette::ColorRole role;
};

// One sample for each of the thirteen colors, in the same order as the color indices. The
// brace-listed sets used below follow that order too. Edit, list and combo boxes carry two colors
// each, one on the background role and one on the text role.
const Sample kSamples[] = {
    {C::MainBackground, nullptr, QPalette::Window},
    {C::MajorTitle, "WindowLabel", QPalette::WindowText},
    {C::MinorTitle, "ColorSetsLabel", QPalette::WindowText},
    {C::EditBackground, "EditBox", QPalette::Base},
    {C::EditText, "EditBox", QPalette::Text},
    {C::ComboBackground, "ComboBox", QPalette::Button},
    {C::ComboText, "ComboBox", QPalette::ButtonText},
    {C::ListBoxBackground, "ListBox", QPalette::Base},
    {C::ListBoxText, "ListBox", QPalette::Text},
    {C::RadioBackground, "RadioButton", QPalette::Window},
    {C::RadioText, "RadioButton", QPalette::WindowText},
    {C::CheckBackground, "CheckBox", QPalette::Window},
    {C::CheckText, "CheckBox", QPalette::WindowText},
};

// Reads the color that the preview control is actually painted with, taken from its Active palette
// group, so that a change counts only once it reaches the palette.
QColor shown(TColorConfig& window, const Sample& sample) {
    QWidget* control = sample.control ? child<QWidget>(window, sample.control) : &window;
    return control->palette().color(QPalette::Active, sample.role);
}

// Every sample in the colors of the set.
void ExpectPreview(TColorConfig& window, const core::WindowColorSet& colors) {
    // Compares each sample with the setting turned into a QColor by the same conversion the window
    // is expected to use, so one mismatch names both the control and the color index.
    for (const Sample& sample : kSamples) {
        EXPECT_EQ(shown(window, sample), ui::colorFromSetting(colors[sample.color]))
            << (sample.control ? sample.control : "window") << " color " << sample.color;
    }
    // The titles of every group and the list of combinations follow their color too.
    for (const char* label : {"RadioLabel", "CheckLabel", "EditLabel", "ComboLabel", "ListLabel"}) {
        // Group titles take MajorTitle, not MinorTitle, so a swap between the two title colors
        // shows up here.
        EXPECT_EQ(child<QLabel>(window, label)->palette().color(QPalette::WindowText),
                  ui::colorFromSetting(colors[C::MajorTitle]))
            << label;
    }
    // The combination list takes the combo colors being previewed, like the sample ComboBox.
    auto* list = child<QComboBox>(window, "ColorSets");
    EXPECT_EQ(list->palette().color(QPalette::Button),
              ui::colorFromSetting(colors[C::ComboBackground]));
    EXPECT_EQ(list->palette().color(QPalette::ButtonText),
              ui::colorFromSetting(colors[C::ComboText]));
}

class ColorWindowTest : public testing::Test {
protected:
    // Hands the window the fixture's settings, scripted message and dialog services, and the kind
    // of window whose colors it edits.
    TColorConfig::Services services(int kind) { return {settings_, messages_, dialogs_, kind}; }

    // Selects a combination by name and then runs the change handler, as a choice in the list
    // would.
    void choose(TColorConfig& window, const char* name) {
        auto* list = child<QComboBox>(window, "ColorSets");
        list->setCurrentIndex(position(name));
        window.ColorSetsChange();
    }

    // Starts from default settings, which the tests compare against to show that nothing was
    // stored.
    core::Settings settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
};

TEST_F(ColorWindowTest, StartsFromTheSetOfItsKindAndPreviewsIt) {
    // Set before the window is built, so the starting colors must come from the edit window's set
    // and not from the defaults.
    settings_.EditWindowColors = appearance::SchemeColors(scheme("Wine"));
    TColorConfig window(services(appearance::EditWindowKind));
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Color Configuration"));
    EXPECT_EQ(window.workingColors(), settings_.EditWindowColors);
    ExpectPreview(window, settings_.EditWindowColors);

    auto* list = child<QComboBox>(window, "ColorSets");
    // Twelve combinations plus the empty first entry.
    ASSERT_EQ(list->count(), 13);
    // The window opens with no combination chosen, even though the edit set equals Wine.
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->currentText(), QString());
    EXPECT_EQ(list->itemText(1), QStringLiteral("Monochrome"));
    EXPECT_EQ(list->itemText(12), QStringLiteral("Camouflage"));
    EXPECT_EQ(child<QLineEdit>(window, "EditBox")->text(), QStringLiteral("Sample Text"));
    EXPECT_EQ(child<QComboBox>(window, "ComboBox")->currentText(), QStringLiteral("ComboBox"));
    EXPECT_EQ(child<QListWidget>(window, "ListBox")->count(), 2);
    EXPECT_EQ(child<QPushButton>(window, "Ok")->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(child<QPushButton>(window, "Cancel")->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(child<QPushButton>(window, "RadioBack")->accessibleName(),
              QStringLiteral("Radio Button Background"));
    for (const char* sample : {"EditBox", "ComboBox", "ListBox", "ColorSets"})
        EXPECT_FALSE(child<QWidget>(window, sample)->accessibleName().isEmpty()) << sample;
}

// Each button offers the color it edits, stores the answer in that color alone and shows it at
// once; a cancelled dialog changes nothing.
TEST_F(ColorWindowTest, EachButtonChoosesItsOwnColor) {
    TColorConfig window(services(appearance::MainWindowKind));
    window.show();
    // The whole set is tracked, so each step also proves that the other twelve colors did not
    // move.
    core::WindowColorSet expected = settings_.MainWindowColors;
    int n = 0;
    for (const appearance::ColorGroup& group : appearance::ColorGroups()) {
        for (const appearance::ColorButton& button : group.buttons) {
            SCOPED_TRACE(button.objectName);
            // Cancelled first: nothing moves.
            dialogs_.queueColor(std::nullopt);
            child<QPushButton>(window, button.objectName)->click();
            EXPECT_EQ(window.workingColors(), expected);

            // A different color for each button, such as (10, 100, 200) for the first and (11,
            // 101, 199) for the second, so a color stored into the wrong slot cannot match by
            // chance.
            const QColor chosen(10 + n, 100 + n, 200 - n);
            ++n;
            dialogs_.queueColor(chosen);
            child<QPushButton>(window, button.objectName)->click();
            // Both clicks of each button open a dialog, so after n buttons there are 2n requests.
            ASSERT_EQ(dialogs_.colorDialogs().size(), 2u * n);
            const core::ColorDialogRequest& asked = dialogs_.colorDialogs().back();
            // The dialog must be offered the current value of this button's color, which may
            // already reflect earlier edits, and must be titled with the button's description.
            EXPECT_EQ(asked.color, ui::colorFromSetting(expected[button.color]));
            EXPECT_EQ(asked.title, QString::fromLatin1(button.description));
            expected[button.color] = ui::settingFromColor(chosen);
            EXPECT_EQ(window.workingColors(), expected);
            ExpectPreview(window, expected);
        }
    }
    // The buttons together number exactly as many as the colors.
    EXPECT_EQ(n, int{C::Count});
    // Nothing is stored before Ok.
    EXPECT_EQ(settings_.MainWindowColors, core::kDefaultWindowColors);
}

// Christmas Season for all windows: green backgrounds, white major and red minor titles, red
// boxes with white text, red radio and check box text on green, in every one of the five sets.
TEST_F(ColorWindowTest, CombinationForAllWindowsReachesEverySet) {
    settings_.EditWindowColors = appearance::SchemeColors(scheme("Wine"));
    TColorConfig window(services(appearance::AllWindowsKind));
    window.show();
    choose(window, "Christmas Season");
    // Settings hold colors as plain integers.
    const int32_t green = 65280, white = 16777215, red = 255;
    // Values listed in color index order: MainBackground, MajorTitle, MinorTitle, then background
    // and text for the edit, combo and list boxes, then for the radio and check boxes.
    const core::WindowColorSet christmas = {green, white, red,   red, white, red, white,
                                            red,   white, green, red, green, red};
    EXPECT_EQ(window.workingColors(), christmas);
    ExpectPreview(window, christmas);

    child<QPushButton>(window, "Ok")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // colorsChanged reports that Ok stored new colors, which the caller uses to repaint.
    EXPECT_TRUE(window.colorsChanged());
    // AllWindowsKind must write the same set into each of the five window sets, replacing the Wine
    // set stored earlier for the edit window.
    for (const auto& set :
         {settings_.MainWindowColors, settings_.EditWindowColors, settings_.SearchWindowColors,
          settings_.ReportWindowColors, settings_.ConfigureWindowColors})
        EXPECT_EQ(set, christmas);
    // A successful Ok shows no message.
    EXPECT_TRUE(messages_.messages().empty());
}

// From the edit window's item, Ok changes the edit window's set and no other.
TEST_F(ColorWindowTest, OkStoresOnlyTheSetOfTheKind) {
    TColorConfig window(services(appearance::EditWindowKind));
    window.show();
    choose(window, "Ocean Blue");
    window.OkClick();
    // Default settings except the edit set, so any other field that Ok touched would break the
    // equality.
    core::Settings expected;
    expected.EditWindowColors = appearance::SchemeColors(scheme("Ocean Blue"));
    EXPECT_EQ(settings_, expected);
    EXPECT_TRUE(window.colorsChanged());
}

// The later choice wins for each color, and the empty first entry changes nothing.
TEST_F(ColorWindowTest, CombinationsAndSingleColorsMix) {
    TColorConfig window(services(appearance::SearchWindowKind));
    window.show();
    choose(window, "Desert Sunset");
    dialogs_.queueColor(QColor(1, 2, 3));
    window.EditBoxTextClick();
    // The single color chosen after the combination overrides just EditText. The other colors stay
    // as Desert Sunset set them.
    core::WindowColorSet expected = appearance::SchemeColors(scheme("Desert Sunset"));
    expected[C::EditText] = ui::settingFromColor(QColor(1, 2, 3));
    EXPECT_EQ(window.workingColors(), expected);

    auto* list = child<QComboBox>(window, "ColorSets");
    // Returning to the empty entry must not reset the colors or drop the single-color edit.
    list->setCurrentIndex(0);
    window.ColorSetsChange();
    EXPECT_EQ(window.workingColors(), expected);
    ExpectPreview(window, expected);

    // From the keyboard: the arrow keys pick the combinations in turn.
    list->setFocus();
    // The change handler is not called by hand here, so this proves that the combo's own change
    // reaches the colors. Down from entry 0 selects Monochrome, which replaces the whole set, the
    // custom EditText included.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(window.workingColors(), appearance::SchemeColors(scheme("Monochrome")));
    ExpectPreview(window, window.workingColors());
}

// However the window is left without Ok, every stored set stays as it was.
TEST_F(ColorWindowTest, LeavingWithoutOkStoresNothing) {
    // Cancel button, Escape key and the window being closed.
    const std::function<void(TColorConfig&)> ways[] = {
        [](TColorConfig& window) { child<QPushButton>(window, "Cancel")->click(); },
        [](TColorConfig& window) { QTest::keyClick(&window, Qt::Key_Escape); },
        [](TColorConfig& window) { window.close(); },
    };
    // A non-default stored set, so the check would notice if any of these ways put back defaults.
    settings_.ReportWindowColors = appearance::SchemeColors(scheme("Camouflage"));
    const core::Settings before = settings_;
    // A fresh window each time, edited by both a combination and a single color before it is left.
    for (const auto& leave : ways) {
        TColorConfig window(services(appearance::AllWindowsKind));
        window.show();
        choose(window, "Green Glow");
        dialogs_.queueColor(QColor(Qt::magenta));
        window.MinorTitlesClick();
        leave(window);
        EXPECT_FALSE(window.isVisible());
        // Leaving without Ok must report no change, so the caller does not repaint.
        EXPECT_FALSE(window.colorsChanged());
        EXPECT_EQ(settings_, before);
    }
}

// run() tells the main window whether to paint itself again.
TEST_F(ColorWindowTest, RunTellsWhetherOkChangedColors) {
    // Each case lists the combination to choose, whether to press Ok, and what run() must return.
    struct Case {
        const char* name;
        const char* combination; // nullptr: none chosen
        bool ok;
        bool changed;
    };
    const Case cases[] = {{"ok without a change", nullptr, true, false},
                          {"ok after a combination", "Fiery Red", true, true},
                          {"cancel after a combination", "Fiery Red", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_ = core::Settings();
        // run() blocks in the dialog's modal loop. A zero-delay timer fires once that loop is
        // running, and it drives the dialog from inside.
        QTimer::singleShot(0, [&] {
            // The only modal widget at that moment is the dialog that run() opened.
            auto* window = dynamic_cast<TColorConfig*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            if (c.combination) choose(*window, c.combination);
            if (c.ok)
                window->OkClick();
            else
                window->CancelClick();
        });
        // Ok with no combination chosen counts as no change. Only Ok after a change reports true.
        EXPECT_EQ(TColorConfig::run(nullptr, services(appearance::MainWindowKind)), c.changed);
        // The main window's set moves off the defaults exactly when run() reports a change.
        EXPECT_EQ(settings_.MainWindowColors != core::kDefaultWindowColors, c.changed);
    }
}

TEST_F(ColorWindowTest, Screenshots) {
    // Screenshots are written only when a target folder is given in the environment.
    const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "VANTOREL_SCREENSHOTS not set";
    const struct {
        const char* combination;
        double scale;
    } shots[] = {{"Gray Mist", 1.0}, {"Christmas Season", 1.0}, {"Midnight Black", 1.6}};
    for (const auto& shot : shots) {
        // Set before the window is built, so the window is laid out at this scale.
        settings_.ScaleFactor = shot.scale;
        TColorConfig window(services(appearance::AllWindowsKind));
        window.show();
        choose(window, shot.combination);
        // Lets pending paint and layout events run before the window is grabbed.
        QTest::qWait(50);
        // Spaces in the combination's name become hyphens, and the scale is printed by
        // QString::arg. For example, Gray Mist at 1.0 gives color-config-Gray-Mist-1.png.
        window.grab().save(folder +
                           QStringLiteral("/color-config-%1-%2.png")
                               .arg(QString::fromLatin1(shot.combination).replace(u' ', u'-'))
                               .arg(shot.scale));
    }
}

} // namespace
