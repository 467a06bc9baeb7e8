/*
 * Shows the export window and runs exchange::RunExport. The window holds a grid of catalogue
 * fields with a Yes/No column the user can reorder, the choice of file kind, and the choice
 * between the whole table and the search result. The grid's cell text is the only record of the
 * field choices: gridRows reads it back for CalcIndexOrder on start and for UpdateConfigs on
 * close. During a run the controls are disabled, and Gauge repaints and processes events at
 * intervals. That is how a close request reaches askToStop and how the run sees stopRequested_.
 * Closing stores the settings once and then ends the dialog.
 */
#include "exchange/TMyExport.h"

#include "ui_TMyExport.h"

#include "core/Cp1252.h"
#include "core/DialogService.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "exchange/ExchangeProgress.h"
#include "exchange/Exporter.h"
#include "ui/StringGrid.h"
#include "ui/WindowAppearance.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace {

constexpr int kFields = core::kFieldCount;

// Designed sizes of the grid, zoomed with the window.
constexpr int kFieldColumn = 200;
constexpr int kExportColumn = 100;
constexpr int kRowHeight = 22;
constexpr int kGridMargin = 20; // beside the columns: the frame and the scroll bar

// The one Yes text, shared by filling, toggling and reading the grid, so all three compare the
// same string.
const QString& yesText() {
    static const QString text = QStringLiteral("Yes");
    return text;
}

QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable a cell changes only through the toggle and the row moves.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    // A missing cell reads as empty, which gridRows takes as No.
    return item ? item->text() : QString();
}

} // namespace

// The gauge under "Export Progress", and the way a running export learns that the user wants
// it stopped. The window is drawn and its events handled a few dozen times a second, not per
// record, which would cost more than the export itself.
class TMyExport::Gauge : public exchange::ExchangeProgress {
public:
    explicit Gauge(TMyExport& window) : window_(window) {}

    void start(int64_t total) override {
        // The bar holds an int, so the range is capped at INT_MAX.
        window_.ui->MyGauge->setRange(0, static_cast<int>(std::min<int64_t>(total, INT_MAX)));
        window_.ui->MyGauge->setValue(0);
        // The timer starts here, so the first repaint comes only after the interval, or when the
        // count reaches the maximum.
        shown_.start();
        QCoreApplication::processEvents();
    }

    bool advance(int64_t done) override {
        // With 40 ms between repaints the window is drawn at most about 25 times a second, however
        // fast the records go. It is also drawn at every record from the bar's maximum on.
        if (shown_.elapsed() >= kRefreshMilliseconds || done >= window_.ui->MyGauge->maximum()) {
            QProgressBar* gauge = window_.ui->MyGauge;
            // Records added by another user meanwhile are written too.
            if (done > gauge->maximum())
                gauge->setMaximum(static_cast<int>(std::min<int64_t>(done, INT_MAX)));
            gauge->setValue(static_cast<int>(std::min<int64_t>(done, INT_MAX)));
            // This is where a click on Exit or the close box gets handled, so askToStop can set
            // stopRequested_ while RunExport is still inside its loop.
            QCoreApplication::processEvents();
            shown_.restart();
        }
        // onProgress is told about every record, not only on repaints.
        if (window_.onProgress) window_.onProgress(done);
        // Answering false asks the export to stop; setRunning clears the request again.
        return !window_.stopRequested_;
    }

private:
    static constexpr qint64 kRefreshMilliseconds = 40;
    TMyExport& window_;
    QElapsedTimer shown_;
};

TMyExport::TMyExport(Services services, QWidget* parent)
    : ProgramDialog(services.settings, parent), ui(std::make_unique<Ui::TMyExport>()),
      services_(std::move(services)) {
    ui->setupUi(this);
    finishDesign(
        {.fontPixels = 14, .colors = &core::Settings::ConfigureWindowColors, .moveUp = true});

    QTableWidget* grid = ui->ExportGrid;
    // The grid has two columns and one row per catalogue field.
    ui::SetUpStringGrid(grid, 2, kFields);
    grid->setHorizontalHeaderLabels({QStringLiteral("FIELD"), QStringLiteral("EXPORT IT")});
    // Cells are never edited in place; a double-click, Space or Enter toggles the Yes/No cell
    // instead.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAccessibleName(QStringLiteral("Fields to export"));
    // The filter sees the grid's key presses before the grid does (see eventFilter).
    grid->installEventFilter(this);
    ui->MyGauge->setAccessibleName(QStringLiteral("Export Progress"));
    // The gauge's bar is red, whatever the desktop's style.
    QPalette bar = ui->MyGauge->palette();
    bar.setColor(QPalette::Highlight, Qt::red);
    ui->MyGauge->setPalette(bar);

    // No button is default or auto-default, so the grid receives Enter.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Help is enabled only when a help service was given.
    ui->HelpButton->setEnabled(static_cast<bool>(services_.help));

    connect(grid, &QTableWidget::cellDoubleClicked, this, &TMyExport::ExportGridDblClick);
    connect(ui->UpButton, &QPushButton::clicked, this, &TMyExport::UpButtonClick);
    connect(ui->DownButton, &QPushButton::clicked, this, &TMyExport::DownButtonClick);
    connect(ui->DefaultsButton, &QPushButton::clicked, this, &TMyExport::DefaultsButtonClick);
    connect(ui->FirstRow, &QCheckBox::clicked, this, &TMyExport::FirstRowClick);
    connect(ui->AsciiFile, &QRadioButton::clicked, this, &TMyExport::AsciiFileClick);
    connect(ui->DBaseFile, &QRadioButton::clicked, this, &TMyExport::DBaseFileClick);
    connect(ui->CsvFile, &QRadioButton::clicked, this, &TMyExport::CsvFileClick);
    connect(ui->StartExportButton, &QPushButton::clicked, this, &TMyExport::StartExportButtonClick);
    connect(ui->ExitButton, &QPushButton::clicked, this, &TMyExport::ExitButtonClick);
    connect(ui->HelpButton, &QPushButton::clicked, this, &TMyExport::HelpButtonClick);

    // FormCreate runs last, once every control exists.
    FormCreate();
}

TMyExport::~TMyExport() = default;

void TMyExport::run(QWidget* parent, Services services) {
    TMyExport window(std::move(services), parent);
    window.exec();
}

// ---------------------------------------------------------------------------------------------
// Creating and showing

void TMyExport::FormCreate() {
    ui->FirstRow->setChecked(services_.settings.ExportFirstRow);
}

void TMyExport::FormShow() {
    // ZoomPercent gives a percentage. At 125 the 200-pixel field column becomes 250 pixels and a
    // 22-pixel row becomes 28 (27.5 rounded).
    const double zoom = ui::ZoomPercent(services_.settings.ScaleFactor) / 100.0;
    const auto zoomed = [zoom](int pixels) { return static_cast<int>(std::lround(pixels * zoom)); };
    QTableWidget* grid = ui->ExportGrid;
    grid->setColumnWidth(0, zoomed(kFieldColumn));
    grid->setColumnWidth(1, zoomed(kExportColumn));
    grid->verticalHeader()->setDefaultSectionSize(zoomed(kRowHeight));
    grid->horizontalHeader()->setFont(grid->font());
    grid->resize(zoomed(kFieldColumn) + zoomed(kExportColumn) + zoomed(kGridMargin),
                 grid->height());
    // The rows are built from the settings.
    fillGrid(exchange::ExportGridRows(services_.settings));
    grid->setCurrentCell(0, 0);

    SetColors();

    // searchActive is optional; without it, only the whole table can be exported.
    const bool searching = services_.searchActive && services_.searchActive();
    ui->ExportSearch->setEnabled(searching);
    ui->ExportSearch->setChecked(searching);
    ui->ExportEntire->setChecked(!searching);

    switch (exchange::ExportFormatOf(services_.settings.ExportFileType)) {
    case exchange::ExportFormat::DBase:
        ui->DBaseFile->setChecked(true);
        break;
    case exchange::ExportFormat::Csv:
        ui->CsvFile->setChecked(true);
        break;
    case exchange::ExportFormat::Delimited:
        ui->AsciiFile->setChecked(true);
        break;
    }
    // The first-row box appears only for the text formats, so it is hidden when dBase is chosen.
    showFirstRow(!ui->DBaseFile->isChecked());
    ui->MyGauge->setValue(0);
    grid->setFocus();
}

void TMyExport::fillGrid(const std::vector<exchange::ExportRow>& rows) {
    // At most kFields rows are filled; a shorter list leaves the later rows as they were.
    for (int row = 0; row < kFields && row < static_cast<int>(rows.size()); ++row) {
        const exchange::ExportRow& r = rows[static_cast<size_t>(row)];
        ui->ExportGrid->setItem(row, 0, fixedItem(r.name));
        ui->ExportGrid->setItem(row, 1, fixedItem(r.yes ? yesText() : QStringLiteral("No")));
    }
}

void TMyExport::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControls({this, ui->WhatPanel, ui->HowPanel}, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->ExportGrid, colors, ui::ColorPart::List);
    ui::PaintControls({ui->FieldLabel, ui->OrderingLabel, ui->NotesLabel, ui->WhatLabel,
                       ui->HowLabel, ui->ProgressLabel},
                      colors, ui::ColorPart::Label);
    ui::PaintControl(ui->FirstRow, colors, ui::ColorPart::Check);
    ui::PaintControls(
        {ui->ExportEntire, ui->ExportSearch, ui->AsciiFile, ui->DBaseFile, ui->CsvFile}, colors,
        ui::ColorPart::Radio);
}

// ---------------------------------------------------------------------------------------------
// The grid

std::vector<exchange::ExportRow> TMyExport::gridRows() const {
    std::vector<exchange::ExportRow> rows;
    rows.reserve(kFields);
    for (int row = 0; row < kFields; ++row)
        rows.push_back(
            {cellText(ui->ExportGrid, row, 0), cellText(ui->ExportGrid, row, 1) == yesText()});
    return rows;
}

void TMyExport::ExportGridDblClick() {
    QTableWidget* grid = ui->ExportGrid;
    const int row = grid->currentRow();
    // The current cell decides. A double-click anywhere but the EXPORT IT column does nothing.
    if (grid->currentColumn() != 1 || row < 0 || row >= kFields) return;
    QTableWidgetItem* item = grid->item(row, 1);
    if (!item) return;
    // Any text other than Yes becomes Yes.
    item->setText(item->text() == yesText() ? QStringLiteral("No") : yesText());
}

bool TMyExport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ExportGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool turns = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                           key->key() == Qt::Key_Enter;
        // Only an unmodified Space, Return or Enter in the second column toggles. The key is
        // consumed so the grid does not also act on it.
        if (turns && key->modifiers() == Qt::NoModifier && ui->ExportGrid->currentColumn() == 1) {
            ExportGridDblClick();
            return true;
        }
    }
    return ProgramDialog::eventFilter(watched, event);
}

void TMyExport::swapRows(int row, int other) {
    QTableWidget* grid = ui->ExportGrid;
    // The current column is kept (0 when there is none), so the cursor follows the moved row.
    const int column = std::max(grid->currentColumn(), 0);
    for (int c = 0; c < 2; ++c) {
        // takeItem hands each cell out and setItem gives it back, so the cells themselves swap
        // places.
        QTableWidgetItem* first = grid->takeItem(row, c);
        QTableWidgetItem* second = grid->takeItem(other, c);
        grid->setItem(row, c, second);
        grid->setItem(other, c, first);
    }
    grid->setCurrentCell(other, column);
}

// Both give the keyboard back to the grid, so that the arrow keys go on choosing rows after
// Alt+U or Alt+D.
void TMyExport::UpButtonClick() {
    ui->ExportGrid->setFocus();
    const int row = ui->ExportGrid->currentRow();
    // The first row cannot move up, and nothing happens when there is no current row.
    if (row > 0 && row < kFields) swapRows(row, row - 1);
}

void TMyExport::DownButtonClick() {
    ui->ExportGrid->setFocus();
    const int row = ui->ExportGrid->currentRow();
    // The last row cannot move down.
    if (row >= 0 && row < kFields - 1) swapRows(row, row + 1);
}

void TMyExport::DefaultsButtonClick() {
    const core::MessageButton answer = services_.messages.show(
        {.caption = QStringLiteral("Re-Order"),
         .text = QStringLiteral(
             "This will set the order of fields to the program defaults.  Continue?"),
         .buttons = core::MessageButtons::YesNo,
         .icon = core::MessageIcon::Question});
    // Any answer but Yes leaves the grid as it is.
    if (answer != core::MessageButton::Yes) return;
    // Only the grid changes here; the settings follow when the window closes.
    fillGrid(exchange::DefaultExportRows(services_.settings));
}

void TMyExport::UpdateConfigs() {
    // The settings take the grid as it stands at the time of the call.
    exchange::UpdateConfigs(services_.settings, gridRows());
}

std::vector<int> TMyExport::CalcIndexOrder() {
    // An empty result is reported by StartExportButtonClick as no fields selected.
    return exchange::CalcIndexOrder(services_.settings, gridRows());
}

// ---------------------------------------------------------------------------------------------
// What and how

void TMyExport::FirstRowClick() {
    // Stored at once rather than on close, because the export reads job.firstRow from the
    // settings.
    services_.settings.ExportFirstRow = ui->FirstRow->isChecked();
}

void TMyExport::showFirstRow(bool shown) {
    ui->FirstRow->setVisible(shown);
    // The box is hidden and disabled together, so the keyboard cannot reach it either.
    ui->FirstRow->setEnabled(shown);
}

void TMyExport::AsciiFileClick() {
    showFirstRow(true);
}

void TMyExport::DBaseFileClick() {
    showFirstRow(false);
}

void TMyExport::CsvFileClick() {
    showFirstRow(true);
}

exchange::ExportFormat TMyExport::chosenFormat() const {
    if (ui->DBaseFile->isChecked()) return exchange::ExportFormat::DBase;
    if (ui->CsvFile->isChecked()) return exchange::ExportFormat::Csv;
    // Delimited text is the answer when neither of the other two buttons is checked.
    return exchange::ExportFormat::Delimited;
}

// ---------------------------------------------------------------------------------------------
// The export

void TMyExport::showError(const QString& text) {
    services_.messages.show({.caption = QStringLiteral("Error"),
                             .text = text,
                             .icon = core::MessageIcon::Error,
                             .sound = core::MessageSound::Error});
}

void TMyExport::StartExportButtonClick() {
    // A second start while a run is going is ignored.
    if (running_) return;
    exchange::ExportJob job;
    job.fields = CalcIndexOrder();
    // Any choice other than the whole table means the search result.
    const bool searchOnly = !ui->ExportEntire->isChecked();
    job.format = chosenFormat();
    if (job.fields.empty()) {
        showError(QStringLiteral("No fields selected for export."));
        return;
    }

    core::FileDialogRequest request{
        .title = QStringLiteral("Export Data"), .pathMustExist = true, .promptOverwrite = true};
    switch (job.format) {
    case exchange::ExportFormat::Delimited:
        request.filter = QStringLiteral("Ascii Delimited Text (*.TXT)");
        request.defaultSuffix = QStringLiteral("TXT");
        break;
    case exchange::ExportFormat::DBase:
        request.filter = QStringLiteral("DBase (*.DBF)");
        request.defaultSuffix = QStringLiteral("DBF");
        break;
    case exchange::ExportFormat::Csv:
        request.filter = QStringLiteral("Spreadsheet CSV (*.CSV)");
        request.defaultSuffix = QStringLiteral("CSV");
        break;
    }
    job.path = services_.dialogs.getSaveFileName(request);
    if (job.path.isEmpty()) return;
    // Only dBase insists on its extension, compared in capitals, so ".dbf" passes.
    if (job.format == exchange::ExportFormat::DBase &&
        core::UpperAscii(job.path.right(4).toStdString()) != ".DBF") {
        showError(QStringLiteral("Invalid file type selected."));
        return;
    }

    job.firstRow = services_.settings.ExportFirstRow;
    for (const int number : job.fields) {
        // The labels follow the order of job.fields. Without a label service, the stored display
        // name is converted from table text.
        job.labels.push_back(
            services_.fieldLabel
                ? services_.fieldLabel(number)
                : core::fromTableText(services_.settings.FieldDisplayNames[number]));
    }
    // A filter is taken only for a search-result export, and only when a filter service exists.
    if (searchOnly && services_.searchFilter) job.filter = services_.searchFilter();

    // A whole-table export during an active search ends the search for the run. The search is
    // resumed afterwards, after a failure as well as after success.
    const bool suspend = !searchOnly && services_.searchActive && services_.searchActive();
    if (suspend && services_.endSearch) services_.endSearch();
    setRunning(true);
    exchange::ExportResult result;
    bool failed = false;
    try {
        // The gauge exists only for the length of the run.
        Gauge gauge(*this);
        result = exchange::RunExport(services_.table, job, gauge);
    } catch (const std::exception& error) {
        // The controls and the search are restored before the error box shows, so the window is
        // usable again behind it.
        failed = true;
        setRunning(false);
        if (suspend && services_.resumeSearch) services_.resumeSearch();
        showError(QString::fromLocal8Bit(error.what()));
    }
    if (failed) {
        ui->MyGauge->setValue(0);
        return;
    }
    setRunning(false);
    if (suspend && services_.resumeSearch) services_.resumeSearch();
    ui->MyGauge->setValue(0);
    // A cancelled export shows no message and leaves the window open.
    if (result.cancelled) return;
    services_.messages.show({.caption = QStringLiteral("Ok"),
                             .text = QStringLiteral("Export Complete."),
                             .icon = core::MessageIcon::Information});
    // Closing after a finished export also stores the settings through closeEvent.
    close();
}

void TMyExport::setRunning(bool running) {
    running_ = running;
    // The stop request is cleared at both the start and the end, so an answer given in one run
    // never carries into the next.
    stopRequested_ = false;
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->ExportGrid, ui->UpButton, ui->DownButton, ui->DefaultsButton, ui->WhatPanel,
             ui->HowPanel, ui->StartExportButton})
        control->setEnabled(!running);
    // The wait cursor is pushed on start and popped on end; StartExportButtonClick always pairs
    // the two calls.
    if (running) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool TMyExport::askToStop() {
    // Once the user has answered Yes, further close requests do not ask again.
    if (stopRequested_) return true;
    const core::MessageButton answer =
        services_.messages.show({.caption = QStringLiteral("Confirm"),
                                 .text = QStringLiteral("Stop the export?"),
                                 .buttons = core::MessageButtons::YesNo,
                                 .icon = core::MessageIcon::Question});
    // Answering No keeps the run going, and the close that asked stays ignored.
    stopRequested_ = answer == core::MessageButton::Yes;
    return stopRequested_;
}

void TMyExport::HelpButtonClick() {
    // Opens the help service on the export window's topic.
    if (services_.help) services_.help(QStringLiteral("Export Window"));
}

// ---------------------------------------------------------------------------------------------
// Closing

void TMyExport::ExitButtonClick() {
    close();
}

// Escape and other rejects go through close, so a running export is asked about and the settings
// are stored.
void TMyExport::reject() {
    close();
}

void TMyExport::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The run ends by itself once it sees the answer; the window stays.
        event->ignore();
        askToStop();
        return;
    }
    // stored_ keeps the settings from being written more than once, even when closing is requested
    // again.
    if (!stored_) {
        FormClose();
        stored_ = true;
    }
    event->accept();
    // Not QDialog::closeEvent: that would reject(), which comes back here.
    done(QDialog::Accepted);
}

void TMyExport::FormClose() {
    // Saves the chosen format and the grid's order and choices.
    services_.settings.ExportFileType = exchange::ExportFileTypeOf(chosenFormat());
    UpdateConfigs();
}
