#pragma once

#include "dbase/Date.h"
#include "dbase/Table.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportNumbers.h"
#include "reports/ReportOutput.h"
#include "ui/ProgramDialog.h"

#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class TMyReport;
}
namespace core {
class DialogService;
class MessageService;
struct Settings;
} // namespace core

// The report window: the stored reports in file order, sent to the preview, the printer, a text
// file or a PDF file, of the whole database or of the current search's records; and the
// insurance texts the reports print, and the designer for a new report or a stored one. Made once
// at start-up and shown modally by the main window's Reports command (run()).
class TUserReport;

class TMyReport : public ui::ProgramDialog {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
        dbase::Table& table; // the main window's table: its file and order are reported
        // The current report definition, which the main window owns.
        reports::ReportDefinition& definition;
        reports::IntlSettings intl{};
        std::function<bool()> searchActive{};
        // The filter of the search in force, for the report's own reader.
        std::function<dbase::Table::Filter()> searchFilter{};
        // DoEndSearch, and afterwards EnableEndSearch with a refresh of the table: a report of
        // the whole database while a search is on.
        std::function<void()> endSearch{};
        std::function<void()> resumeSearch{};
        std::function<dbase::Date()> today{};
        // Opens the help at a keyword; none: the Help button is disabled.
        std::function<void(const QString& keyword)> help{};
    };

    explicit TMyReport(Services services, QWidget* parent = nullptr);
    ~TMyReport() override;

    // The Reports command: shows the window modally until the user leaves it.
    void run();

    // Fills the list with the stored reports' names (none when the file is missing or cannot
    // be read, which the buttons then say).
    void LoadReportBox();

    // Handlers, named after their control and event.
    void ViewButtonClick();
    void PrintButtonClick();
    void FileButtonClick();
    void PdfButtonClick();
    void InsButtonClick();
    void NewButtonClick();
    void ModifyButtonClick();
    void ExitButtonClick();
    void SetColors();

    // What to do with a finished preview run: shows the preview window. Tests replace it.
    std::function<void(const reports::ReportPages& pages)> showPreview;
    // How a report's status window is shown: modally. Tests replace it.
    std::function<void(QDialog& window)> showModal;
    // How the report designer is shown: modally. Tests replace it.
    std::function<void(TUserReport& designer)> showDesigner;

    void done(int result) override;

protected:
    void FormShow() override;

private:
    // Runs the selected report to the output (the mode says which), with the search suspended
    // for a report of the whole database. Returns whether the report ran to its end.
    bool DoIt(reports::ReportOutput output);
    bool loadSelected();
    // Opens the designer on the current definition; afterwards, when it wrote the file, reads
    // the list again and selects the report it saved.
    void design(bool newReport, int recordNumber);
    void noReportSelected();
    void showSearchChoice();
    void showSortOrder();
    void reportError(const QString& text);

    std::unique_ptr<Ui::TMyReport> ui;
    Services services_;
    QString lastReportProblem_; // why the list is empty when the file could not be read
};
