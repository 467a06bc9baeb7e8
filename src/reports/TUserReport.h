#pragma once

#include "dbase/Date.h"
#include "dbase/Table.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportNumbers.h"
#include "ui/ProgramDialog.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TUserReport;
}
namespace core {
class DialogService;
class MessageService;
struct Settings;
} // namespace core
namespace reports {
class ReportPages;
}
class QLineEdit;
class QRadioButton;

// The report designer: the name, width, titles, flags, margins and number of lines of the
// current report definition, the way to its layout and fonts, and the one place where a
// definition is written to TALBEX.URP (as a new report or over the one it was loaded from) or
// deleted from it. Made by the report window for one use and shown modally.
//
// It works on the current definition itself: the width switches, the fonts and the layout
// change it at once, even when the window is then cancelled; only Update writes the file.
class TUserReport : public ui::ProgramDialog {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
        dbase::Table& table; // the open inventory: what the sample page shows
        reports::ReportDefinition& definition;
        reports::IntlSettings intl{};
        std::function<dbase::Date()> today{};
        // Opens the help at a keyword; none: the Help button is disabled.
        std::function<void(const QString& keyword)> help{};
    };

    enum class Mode { NewReport, Modify };

    // recordNumber: in modify mode, where the definition was loaded from (its list index).
    TUserReport(Services services, Mode mode, int recordNumber, QWidget* parent = nullptr);
    ~TUserReport() override;

    // Handlers, named after their control and event.
    void ReportNameExit();
    void NumLinesExit();
    bool NumLinesOk();
    void Level1GroupClick();
    void Chars90Click();
    void Chars120Click();
    void Chars150Click();
    void SetFontsClick();
    void SpecifyButtonClick();
    void UpdateButtonClick();
    void DeleteButtonClick();
    void CancelButtonClick();
    void SampleButtonClick();
    void SaveOutVars();
    void SetColors();

    Mode mode() const { return mode_; }
    // Where the definition now is in the file: the record it was loaded from, or the one it
    // was saved as; -1 after a delete or for a new report not yet saved.
    int RecordNumber() const { return recordNumber_; }
    // Whether the file was written (a save or a delete): the report list must be read again.
    bool fileChanged() const { return fileChanged_; }

    // How the layout editor and the fonts window are shown: modally, on the current
    // definition. Tests replace them.
    std::function<void()> showLayout;
    std::function<void()> showFonts;
    // What to do with the sample's first page: shows it in the preview window. Tests replace
    // it.
    std::function<void(const reports::ReportPages& pages, const std::string& reportName)>
        showSample;

protected:
    void FormShow() override;

private:
    void showFontTexts();
    void enableOneLineOptions(int numLines);
    // Switches the width after the confirmation the switch asks for; a refused one ticks the
    // width in force again.
    void switchWidth(int width);
    QRadioButton* widthButton(int width) const;
    // Checks what Update and Sample read from the boxes, saying what is wrong and putting the
    // focus on it; the definition is not touched.
    bool inputOk();
    // The boxes copied into a definition (the current one, or a copy for the sample).
    void saveOutVars(reports::ReportDefinition& definition) const;
    // Whether record `recordNumber_` of the file is still the report opened here; says so when
    // another copy of the program has moved or renamed it since.
    bool stillTheOpenedReport(const QString& nothingDone);
    void notice(const QString& caption, const QString& text);

    std::unique_ptr<Ui::TUserReport> ui;
    Services services_;
    Mode mode_;
    int recordNumber_;
    std::string nameAtOpen_; // NameAtOpen: the name as the window was shown
    bool fileChanged_ = false;
};
