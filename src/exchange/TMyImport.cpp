/*
 * Lines up the chosen file's import fields beside the inventory fields in a three-column grid,
 * lets the user reorder and switch them, and runs the import from the grid's result. fillGrid puts
 * each import field's index into its cell under kFieldRole. Up, Down and swapRows move that cell
 * with its USE cell, and mapping reads the indexes back in row order. StartButtonClick has the
 * main window let go of the database, calls RunImport with a Progress that repaints now and then
 * and returns false once reject has recorded a confirmed stop, then always has the database
 * reopened and reports the result.
 */
#include "exchange/TMyImport.h"

#include "ui_TMyImport.h"

#include "core/Cp1252.h"
#include "core/DateFormats.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "core/TextFormat.h"

#include "ui/StringGrid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kImportColumn = 1;
constexpr int kUseColumn = 2;
// Only this many rows are read by mapping; rows below them, which exist when the file has more
// fields, map to nothing unless moved up.
constexpr int kMappedRows = core::kFieldCount;
// Unzoomed pixels, scaled in FormShow like the grid width and row height below.
constexpr int kColumnWidths[3] = {179, 179, 38};
constexpr int kGridWidth = 400 + 20;
constexpr int kRowHeight = 20;
// The import field standing in a cell of the IMPORT FIELDS column, or -1 for "<EMPTY>". Rows
// are tied to import fields by this, not by their names, which two fields may share.
constexpr int kFieldRole = Qt::UserRole;
// How often a run lets the window repaint and see the Exit button.
constexpr qint64 kRepaintMilliseconds = 40;

// Without ItemIsEditable a cell is never edited in place; only the handlers here change its text.
QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// A cell that was never set reads as empty, so it never equals "Yes".
QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Delimited, and any value the switch does not name, falls through to the Ascii caption.
QString captionFor(exchange::ImportSource source) {
    switch (source) {
    case exchange::ImportSource::DBase:
        return QStringLiteral("DBase File Import");
    case exchange::ImportSource::Csv:
        return QStringLiteral("Spreadsheet CSV Import");
    case exchange::ImportSource::Delimited:
        break;
    }
    return QStringLiteral("Ascii Delimited Text Import");
}

} // namespace

// The run's count on the window; events are processed now and then so the window repaints and
// Exit can be pressed. Always at the first record, so that a press made before the run starts
// is seen at once.
class TMyImport::Progress : public exchange::ExchangeProgress {
public:
    explicit Progress(TMyImport& window) : window_(window) { timer_.start(); }

    // The first record always repaints; after that only once 40 ms have passed since the last
    // repaint, e.g. records 2 to 9 may pass unshown. The return value is read after every record.
    bool advance(int64_t done) override {
        if (done <= 1 || timer_.elapsed() >= kRepaintMilliseconds) {
            window_.showCount(done);
            QCoreApplication::processEvents();
            timer_.restart();
        }
        return !window_.stopAsked_;
    }

private:
    TMyImport& window_;
    QElapsedTimer timer_;
};

TMyImport::TMyImport(const ImportServices& services, exchange::ImportSource source, QString path,
                     exchange::ImportFieldList fields, QWidget* parent)
    : ProgramDialog(services.settings, parent), ui(std::make_unique<Ui::TMyImport>()),
      services_(services), source_(source), path_(std::move(path)), fields_(std::move(fields)) {
    ui->setupUi(this);
    finishDesign(
        {.fontPixels = 13, .colors = &core::Settings::ConfigureWindowColors, .moveUp = true});
    // No button becomes the default, so Enter on the grid is left to eventFilter and does not
    // press Start.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    QTableWidget* grid = ui->ImportGrid;
    ui::SetUpStringGrid(grid, 3, grid->rowCount());
    grid->setHorizontalHeaderLabels({QStringLiteral("VANTOREL FIELDS"),
                                     QStringLiteral("IMPORT FIELDS"), QStringLiteral("USE")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAccessibleName(QStringLiteral("Import fields"));
    grid->installEventFilter(this);
    ui->ImportCount->setAccessibleName(QStringLiteral("Records imported"));

    // A DBase file has no first line to skip, so the box is hidden and disabled for it.
    const bool dbase = source_ == exchange::ImportSource::DBase;
    ui->SkipFirst->setVisible(!dbase);
    ui->SkipFirst->setEnabled(!dbase);
    if (source_ == exchange::ImportSource::Csv) {
        ui->CsvInfoLabel->setText(QStringLiteral("Separator: %1.  Encoding: %2.")
                                      .arg(exchange::CsvReader::separatorName(fields_.separator),
                                           exchange::CsvReader::encodingName(fields_.encoding)));
        // The first line of a spreadsheet file always names its fields.
        ui->SkipFirst->setVisible(false);
        ui->SkipFirst->setEnabled(false);
    } else {
        ui->CsvInfoLabel->hide();
    }
    // Also kept disabled by setRunning when there is no help callback.
    ui->HelpButton->setEnabled(static_cast<bool>(services_.help));
    setWindowTitle(captionFor(source_));

    connect(ui->SkipFirst, &QCheckBox::clicked, this, &TMyImport::SkipFirstClick);
    connect(ui->UpButton, &QPushButton::clicked, this, &TMyImport::UpButtonClick);
    connect(ui->DownButton, &QPushButton::clicked, this, &TMyImport::DownButtonClick);
    connect(ui->StartButton, &QPushButton::clicked, this, &TMyImport::StartButtonClick);
    connect(ui->ExitButton, &QPushButton::clicked, this, &TMyImport::ExitButtonClick);
    connect(ui->HelpButton, &QPushButton::clicked, this, &TMyImport::HelpButtonClick);
    connect(grid, &QTableWidget::cellDoubleClicked, this, &TMyImport::ImportGridDblClick);

    FormCreate();
    fillGrid();
}

TMyImport::~TMyImport() = default;

void TMyImport::FormCreate() {
    ui->SkipFirst->setChecked(services_.settings.ImportSkipFirst);
    showCount(0);
}

// Rows are max(file fields, mapped rows). Three fields against 22 rows: rows 0–2 hold the names
// with role 0–2 and "Yes"; rows 3–21 hold "<EMPTY>" with role -1 and a blank USE. With 25 fields,
// rows 22–24 get a blank inventory cell.
void TMyImport::fillGrid() {
    QTableWidget* grid = ui->ImportGrid;
    const int count = static_cast<int>(fields_.names.size());
    grid->setRowCount(std::max(count, kMappedRows));
    for (int r = 0; r < grid->rowCount(); ++r) {
        grid->setItem(r, 0,
                      fixedItem(r < kMappedRows ? core::fromTableText(
                                                      services_.settings.FieldDisplayNames[r + 1])
                                                : QString()));
        QTableWidgetItem* field = fixedItem(r < count ? fields_.names[static_cast<size_t>(r)]
                                                      : QStringLiteral("<EMPTY>"));
        field->setData(kFieldRole, r < count ? r : -1);
        grid->setItem(r, kImportColumn, field);
        // A blank USE cell is never switched by toggleUse, so "<EMPTY>" rows stay unused.
        grid->setItem(r, kUseColumn, fixedItem(r < count ? QStringLiteral("Yes") : QString()));
    }
    grid->setCurrentCell(0, kImportColumn);
}

void TMyImport::FormShow() {
    // Column widths, row heights and the grid's width at the zoom; the rest of the window was
    // zoomed as it stands.
    const double zoom = ui::ZoomPercent(services_.settings.ScaleFactor) / 100.0;
    // Rounded to the nearest pixel: at 125 %, 179 becomes 223.75 and then 224.
    const auto zoomed = [zoom](int pixels) { return static_cast<int>(std::lround(pixels * zoom)); };
    QTableWidget* grid = ui->ImportGrid;
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, zoomed(kColumnWidths[c]));
    grid->verticalHeader()->setDefaultSectionSize(zoomed(kRowHeight));
    grid->horizontalHeader()->setFont(grid->font());
    grid->resize(zoomed(kGridWidth), grid->height());
    SetColors();
    grid->setFocus();
}

void TMyImport::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->ImportGrid, colors, ui::ColorPart::List);
    ui::PaintControls({ui->FieldLabel, ui->AlignmentLabel, ui->ImportCount1Label,
                       ui->ImportCount2Label, ui->ImportCount},
                      colors, ui::ColorPart::Label);
    ui::PaintControl(ui->SkipFirst, colors, ui::ColorPart::Check);
}

// Stored in the settings at each click, so it holds even if the window is left without importing.
void TMyImport::SkipFirstClick() {
    services_.settings.ImportSkipFirst = ui->SkipFirst->isChecked();
}

// Only "Yes" and "No" switch; a blank or missing cell is left as it is.
void TMyImport::toggleUse(int row) {
    QTableWidgetItem* use = ui->ImportGrid->item(row, kUseColumn);
    if (!use) return;
    if (use->text() == QLatin1String("Yes"))
        use->setText(QStringLiteral("No"));
    else if (use->text() == QLatin1String("No"))
        use->setText(QStringLiteral("Yes"));
}

void TMyImport::ImportGridDblClick() {
    const QTableWidget* grid = ui->ImportGrid;
    // Acts on the current cell, and only in the USE column.
    if (grid->currentColumn() != kUseColumn || grid->currentRow() < 0) return;
    toggleUse(grid->currentRow());
}

// The IMPORT FIELDS and USE cells trade places; the inventory field column stays.
void TMyImport::swapRows(int row, int other) {
    QTableWidget* grid = ui->ImportGrid;
    for (const int column : {kImportColumn, kUseColumn}) {
        // Taking both items before setting either keeps each one alive and moves its kFieldRole
        // with it.
        QTableWidgetItem* a = grid->takeItem(row, column);
        QTableWidgetItem* b = grid->takeItem(other, column);
        grid->setItem(row, column, b);
        grid->setItem(other, column, a);
    }
    // The current cell follows the moved row; with no current column it lands in column 0.
    grid->setCurrentCell(other, std::max(grid->currentColumn(), 0));
}

// Both give the keyboard back to the grid, so that the arrow keys go on choosing rows after
// Alt+U or Alt+D.
void TMyImport::UpButtonClick() {
    ui->ImportGrid->setFocus();
    const int row = ui->ImportGrid->currentRow();
    if (row <= 0) return;
    swapRows(row, row - 1);
}

void TMyImport::DownButtonClick() {
    ui->ImportGrid->setFocus();
    const int row = ui->ImportGrid->currentRow();
    if (row < 0 || row + 1 >= ui->ImportGrid->rowCount()) return;
    swapRows(row, row + 1);
}

std::vector<int> TMyImport::mapping() const {
    std::vector<int> rowField;
    std::vector<bool> rowUsed;
    const QTableWidget* grid = ui->ImportGrid;
    // Two parallel lists per row: the import field standing there (-1 for none) and whether its
    // USE reads "Yes"; BuildMapping turns them, with the number of import fields, into the result.
    for (int r = 0; r < std::min(grid->rowCount(), kMappedRows); ++r) {
        const QTableWidgetItem* field = grid->item(r, kImportColumn);
        rowField.push_back(field ? field->data(kFieldRole).toInt() : -1);
        rowUsed.push_back(cellText(grid, r, kUseColumn) == QLatin1String("Yes"));
    }
    return exchange::BuildMapping(fields_.names.size(), rowField, rowUsed);
}

void TMyImport::showCount(int64_t count) {
    ui->ImportCount->setText(
        QString::fromStdString(core::FormatThousands(static_cast<double>(count), 1, 0)));
}

void TMyImport::setRunning(bool running) {
    running_ = running;
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->ImportGrid, ui->UpButton, ui->DownButton, ui->StartButton, ui->HelpButton})
        control->setEnabled(!running && (control != ui->HelpButton || services_.help));
    // Only a Delimited source ever enables SkipFirst; for DBase and CSV it stays disabled after a
    // run.
    if (source_ != exchange::ImportSource::DBase && source_ != exchange::ImportSource::Csv)
        ui->SkipFirst->setEnabled(!running);
}

void TMyImport::StartButtonClick() {
    // Guards against a second start reaching here through processEvents during a run.
    if (running_) return;
    exchange::ImportOptions options;
    options.source = source_;
    options.sourcePath = path_;
    options.databasePath = services_.databasePath;
    // The services' date format first, then the one named in the settings, then a default
    // DateFormat.
    options.dateFormat =
        services_.dateFormat
            ? *services_.dateFormat
            : core::DateFormatFor(services_.settings.DateFormat).value_or(dbase::DateFormat{});
    options.mapping = mapping();
    // The skip setting is ignored for DBase and CSV sources.
    options.skipFirst =
        source_ == exchange::ImportSource::Delimited && services_.settings.ImportSkipFirst;
    // Captured before the run so the label can be put back when checking ends.
    const QString csvInfo = ui->CsvInfoLabel->text();
    options.checkingFile = [this, csvInfo](bool checking) {
        ui->CsvInfoLabel->setText(checking ? QStringLiteral("Checking every value of the file...")
                                           : csvInfo);
    };

    // Cleared so that a stop confirmed in an earlier run does not end this one at its first
    // record.
    stopAsked_ = false;
    setRunning(true);
    showCount(0);
    Progress progress(*this);
    std::optional<QString> reopenFailure;
    exchange::ImportResult result;
    try {
        // Inside the try, so a throwing release is reported as the run's failure and RunImport is
        // not called.
        if (services_.releaseDatabase) services_.releaseDatabase();
        result = exchange::RunImport(options, progress);
    } catch (const std::exception& e) {
        result.failure = QString::fromLocal8Bit(e.what());
    }
    try {
        // Always attempted, whatever the run did, and in its own try so its failure is shown after
        // the import's message.
        if (services_.reopenDatabase) services_.reopenDatabase();
    } catch (const std::exception& e) {
        reopenFailure = QString::fromLocal8Bit(e.what());
    }
    setRunning(false);
    showCount(result.imported);
    // Told whenever anything was added, even by a cancelled or failed run.
    if (result.imported > 0 && services_.recordsAdded) services_.recordsAdded();

    const exchange::ImportMessage message = exchange::DescribeImport(result, source_);
    // A cancelled run counts as not failed and gets the information icon.
    const bool failed = !result.completed && !result.cancelled;
    services_.messages.show(
        {.caption = message.caption,
         .text = message.text,
         .icon = failed ? core::MessageIcon::Error : core::MessageIcon::Information});
    if (reopenFailure) {
        services_.messages.show({.caption = QStringLiteral("Error"),
                                 .text = *reopenFailure,
                                 .icon = core::MessageIcon::Error});
    }
    // After a failure that imported nothing the user may change the mapping and try again;
    // otherwise the import is over (starting again would add the same records twice).
    if (!failed || result.imported > 0) ProgramDialog::done(QDialog::Accepted);
}

void TMyImport::ExitButtonClick() {
    reject();
}

// Exit, Esc and the close box: during a run they ask whether to stop it, and the run then
// ends the window itself.
void TMyImport::reject() {
    if (!running_) {
        ProgramDialog::reject();
        return;
    }
    // Once a stop is asked, further presses do nothing until the run ends, so the question never
    // stacks.
    if (stopAsked_) return;
    const core::MessageButton answer =
        services_.messages.show({.caption = QStringLiteral("Confirm"),
                                 .text = QStringLiteral("Stop the import?"),
                                 .buttons = core::MessageButtons::YesNo,
                                 .icon = core::MessageIcon::Question});
    // Answering No leaves the run going.
    if (answer == core::MessageButton::Yes) stopAsked_ = true;
}

void TMyImport::HelpButtonClick() {
    if (services_.help) services_.help(QStringLiteral("Import Window"));
}

// Space and Enter switch the USE cell of the current row, as a double click on it does, for
// those who work from the keyboard.
bool TMyImport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ImportGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Requires a current row; other keys, such as the arrows, go on to the base filter and
        // move through the grid.
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            ui->ImportGrid->currentRow() >= 0) {
            toggleUse(ui->ImportGrid->currentRow());
            return true;
        }
    }
    return ProgramDialog::eventFilter(watched, event);
}
