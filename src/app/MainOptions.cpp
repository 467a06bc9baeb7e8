/*
 * Handles the Options menu: date, currency and number formats, scale, button bar and fonts. Each
 * choice is written into the shared Settings, and the menu checks are then set again from the
 * settings, so they show what is in force even when a choice is refused or repeated. Date format
 * changes also go to the table and can refresh the model. Button bar and font changes are passed
 * to TMain's SetButtonBar and SetFonts. chooseScreenSize tests against the screen size that
 * applyScreenSize stores in the settings.
 */
#include "app/MainOptions.h"

#include "app/TMain.h"
#include "core/Cp1252.h"
#include "core/DateFormats.h"
#include "core/DialogService.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "ui_TMain.h"
#include "viewing/InventoryModel.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>

namespace {

// Screen sizes of the Options menu and the scale each gives.
struct ScreenSize {
    int width;
    int height;
    double factor;
};
// The rows follow the order of the four scale items in checkScreenSize.
constexpr ScreenSize kScreenSizes[] = {
    {640, 480, 1.0}, {800, 600, 1.25}, {1024, 768, 1.6}, {1280, 1024, 2.0}};

// The date format items in the order of their numbers, 1 to 12.
std::array<QAction*, 12> dateItems(const Ui::TMain& ui) {
    // Item i holds date format number i + 1.
    return {ui.MenuDateMDYSlash, ui.MenuDateMDYDash,    ui.MenuDateMDYDot,     ui.MenuDateDMYSlash,
            ui.MenuDateDMYDash,  ui.MenuDateDMYDot,     ui.MenuDateMDYSlashYr, ui.MenuDateMDYDashYr,
            ui.MenuDateMDYDotYr, ui.MenuDateDMYSlashYr, ui.MenuDateDMYDashYr,  ui.MenuDateDMYDotYr};
}

} // namespace

MainOptions::MainOptions(TMain& main, Ui::TMain& ui, Services services)
    : main_(main), ui_(ui), settings_(services.settings), messages_(services.messages),
      dialogs_(services.dialogs) {}

void MainOptions::applyDateFormat(int number, bool refresh) {
    const auto items = dateItems(ui_);
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setChecked(static_cast<int>(i) + 1 == number);
    const auto format = core::DateFormatFor(number);
    // A number with no format leaves the settings and the table unchanged, with every item
    // unchecked.
    if (!format) return;
    settings_.DateFormat = number;
    main_.table().setDateFormat(*format);
    // The model is refreshed only when asked and once it exists.
    if (refresh && main_.model()) main_.model()->refresh();
}

void MainOptions::chooseDateFormat(int number) {
    // Choosing the format in force changes nothing (the item stays checked).
    if (settings_.DateFormat == number) {
        // Clicking the checked item unchecks it, so it is checked again here. This assumes a
        // number from 1 to 12.
        dateItems(ui_)[static_cast<size_t>(number - 1)]->setChecked(true);
        return;
    }
    applyDateFormat(number, true);
}

void MainOptions::checkNumberFormats() {
    ui_.MenuCurrencyUS->setChecked(settings_.CurrencyFormat == 1);
    ui_.MenuCurrencyWin->setChecked(settings_.CurrencyFormat == 2);
    ui_.MenuNumericUS->setChecked(settings_.NumericFormat == 1);
    ui_.MenuNumericWin->setChecked(settings_.NumericFormat == 2);
}

void MainOptions::chooseCurrencyFormat(int format) {
    settings_.CurrencyFormat = format;
    checkNumberFormats();
}

void MainOptions::chooseNumericFormat(int format) {
    settings_.NumericFormat = format;
    checkNumberFormats();
}

void MainOptions::applyScreenSize(std::optional<QSize> measured) {
    // With no measurement and no primary screen, the empty QSize stores -1 for both dimensions, so
    // no scale above 1.0 can match.
    QSize screen = measured.value_or(QSize());
    if (!measured) {
        if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->size();
    }
    settings_.ScreenWidth = screen.width();
    settings_.ScreenHeight = screen.height();
    // The scale starts at 1.0 and changes only if WindowSize is a listed width that fits the
    // screen. For example, 1024 on a 1280x1024 screen gives 1.6, but on an 800x600 screen it stays
    // 1.0.
    settings_.ScaleFactor = 1.0;
    for (const ScreenSize& s : kScreenSizes) {
        if (s.width == settings_.WindowSize && screen.width() >= s.width &&
            screen.height() >= s.height)
            settings_.ScaleFactor = s.factor;
    }
    checkScreenSize();
}

void MainOptions::chooseScreenSize(int width) {
    // Choosing the size already in force only sets the checks again.
    if (settings_.WindowSize == width) {
        checkScreenSize();
        return;
    }
    for (const ScreenSize& s : kScreenSizes) {
        if (s.width != width) continue;
        // A size larger than the stored screen is refused: a message is shown and WindowSize is
        // not changed.
        if (settings_.ScreenWidth < s.width || settings_.ScreenHeight < s.height) {
            messages_.show(
                {.caption = QStringLiteral("Error"),
                 .text = QStringLiteral(
                             "Your current screen resolution does not support %1 x %2 pixels.")
                             .arg(s.width)
                             .arg(s.height),
                 .icon = core::MessageIcon::Error});
            checkScreenSize();
            return;
        }
        // A width not in the table changes nothing, and only the checks are set again.
        settings_.WindowSize = width;
        settings_.ScaleFactor = s.factor;
    }
    checkScreenSize();
}

// The item of the scale in force is checked, whatever was clicked.
void MainOptions::checkScreenSize() {
    QAction* items[] = {ui_.N640x480, ui_.N800x600, ui_.N1024x768, ui_.N1280x1024};
    for (size_t i = 0; i < std::size(items); ++i)
        items[i]->setChecked(kScreenSizes[i].factor == settings_.ScaleFactor);
}

void MainOptions::chooseButtonBar(int mode) {
    settings_.ButtonBar = mode;
    // The mode is stored before SetButtonBar is called.
    main_.SetButtonBar();
    // The focus goes back to the grid after the button bar changes.
    ui_.ViewerGrid->setFocus();
}

void MainOptions::chooseFont(core::FontSpec& spec) {
    // The stored name is table text and is converted for the font dialog.
    QFont font(core::fromTableText(spec.name));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeout);
    const auto choice = dialogs_.getFont({.font = font});
    // A cancelled dialog leaves the spec and fonts as they were.
    if (!choice) return;
    // A family name that cannot be turned into table text keeps the old name, but the style flags
    // are still taken.
    if (const auto name = core::toTableText(choice->font.family())) spec.name = *name;
    spec.bold = choice->font.bold();
    spec.italic = choice->font.italic();
    spec.underline = choice->font.underline();
    spec.strikeout = choice->font.strikeOut();
    main_.SetFonts();
}
