#pragma once

#include <QSize>

#include <optional>

class TMain;

namespace Ui {
class TMain;
}
namespace core {
class DialogService;
class MessageService;
struct FontSpec;
struct Settings;
} // namespace core

// The main window's Options menu: date format, report number formats, screen size, button bar
// and the three user fonts. Each choice goes into the settings, and its menu item is checked.
class MainOptions {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
    };

    MainOptions(TMain& main, Ui::TMain& ui, Services services);

    // The date format of this number (1 to 12) for the table and the grid, and its item checked.
    // A number without a format checks no item and changes nothing.
    void applyDateFormat(int number, bool refresh);
    void chooseDateFormat(int number);

    // The report number formats' items checked as the settings hold them.
    void checkNumberFormats();
    void chooseCurrencyFormat(int format);
    void chooseNumericFormat(int format);

    // Measures the screen once (`measured` stands in for it in tests) and takes the scale of the
    // stored window size when the screen can show it.
    void applyScreenSize(std::optional<QSize> measured);
    void chooseScreenSize(int width);

    void chooseButtonBar(int mode);
    void chooseFont(core::FontSpec& font);

private:
    void checkScreenSize();

    TMain& main_;
    Ui::TMain& ui_;
    core::Settings& settings_;
    core::MessageService& messages_;
    core::DialogService& dialogs_;
};
