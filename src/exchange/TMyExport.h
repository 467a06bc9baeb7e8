#pragma once

#include "dbase/Table.h"
#include "exchange/ExportList.h"
#include "ui/ProgramDialog.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TMyExport;
}
namespace core {
class DialogService;
class MessageService;
struct Settings;
} // namespace core

// The export window: which fields go out and in which order, the whole database or the
// search's records, and the format. An export runs inside the window, with its gauge, and may
// be stopped with Exit, Esc or the close box; a finished export closes the window. The
// settings take the grid and the format when the window closes and at each export.
class TMyExport : public ui::ProgramDialog {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
        dbase::Table& table; // the main window's table: its file, order and date format
        std::function<bool()> searchActive{};
        // The filter of the search in force, for the export's own reader.
        std::function<dbase::Table::Filter()> searchFilter{};
        // DoEndSearch, and afterwards EnableEndSearch with a refresh of the table: an export of
        // the whole database while a search is on.
        std::function<void()> endSearch{};
        std::function<void()> resumeSearch{};
        // The field's name in the first line: its label in the viewer. None: the display name.
        std::function<QString(int catalogueNumber)> fieldLabel{};
        // Opens the help at a keyword; none: the Help button is disabled.
        std::function<void(const QString& keyword)> help{};
    };

    explicit TMyExport(Services services, QWidget* parent = nullptr);
    ~TMyExport() override;

    // The Export command: shows the window modally until it closes.
    static void run(QWidget* parent, Services services);

    // Handlers, named after their control and event.
    void ExportGridDblClick();
    void UpButtonClick();
    void DownButtonClick();
    void DefaultsButtonClick();
    void FirstRowClick();
    void AsciiFileClick();
    void DBaseFileClick();
    void CsvFileClick();
    void StartExportButtonClick();
    void ExitButtonClick();
    void HelpButtonClick();
    void SetColors();
    void FormClose();
    void UpdateConfigs();
    std::vector<int> CalcIndexOrder();

    // The grid's rows 1..22 as they stand.
    std::vector<exchange::ExportRow> gridRows() const;
    bool running() const { return running_; }

    // Called after each record of a running export, once the gauge shows it. Tests use it to
    // act in the middle of a run.
    std::function<void(int64_t done)> onProgress;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Space and Enter on an "EXPORT IT" cell turn it as a double click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Gauge;

    void FormCreate();
    void fillGrid(const std::vector<exchange::ExportRow>& rows);
    void swapRows(int row, int other);
    exchange::ExportFormat chosenFormat() const;
    void showFirstRow(bool shown);
    // Stops a running export when the user confirms it; true when it was asked to stop.
    bool askToStop();
    void setRunning(bool running);
    void showError(const QString& text);

    std::unique_ptr<Ui::TMyExport> ui;
    Services services_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool stored_ = false;
};
