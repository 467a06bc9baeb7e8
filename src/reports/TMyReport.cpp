/*
 * Runs the report window: the list holds the stored report names in file order, so a row number is
 * also the record number the report file loads. Every output path goes through loadSelected, which
 * reads the selected record into the shared definition or explains why it cannot. DoIt then opens
 * a reader over the table, filtered by the search or not, builds a generator and runs
 * ProduceReport inside a modal status window, with any active search suspended for a
 * whole-database report. The status window, the designer and the preview are shown through
 * replaceable function members set in the constructor. The selected row goes to
 * settings.LastReport on closing and is restored in FormShow.
 */
#include "reports/TMyReport.h"

#include "ui_TMyReport.h"

#include "core/Cp1252.h"
#include "core/DialogService.h"
#include "core/InventoryFile.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "reports/BuiltInReports.h"
#include "reports/FilePrinter.h"
#include "reports/ReportFile.h"
#include "reports/ReportGenerator.h"
#include "reports/ReportPages.h"
#include "reports/TMyInsurance.h"
#include "reports/TMyPreview.h"
#include "reports/TReportForm.h"
#include "reports/TUserReport.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <exception>

namespace {

// what() gives bytes, which are read here as the local 8-bit encoding.
QString engineText(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}

} // namespace

TMyReport::TMyReport(Services services, QWidget* parent)
    : ProgramDialog(services.settings, parent), ui(std::make_unique<Ui::TMyReport>()),
      services_(std::move(services)) {
    ui->setupUi(this);
    QFont title = designFont(13);
    title.setBold(true);
    for (QLabel* label : {ui->Label1, ui->WhatLabel, ui->StyleLabel})
        label->setFont(title);
    finishDesign({.fontPixels = 13,
                  .colors = &core::Settings::ReportWindowColors,
                  .moveUp = true,
                  .wholeRun = true},
                 &services_.messages);
    for (QPushButton* button : {ui->ModifyButton, ui->NewButton, ui->PrintButton, ui->FileButton,
                                ui->PdfButton, ui->InsButton, ui->HelpButton, ui->ExitButton})
        button->setAutoDefault(false);
    // A disabled button emits no clicks, so the lambda below runs only when a help function was
    // supplied.
    ui->HelpButton->setEnabled(static_cast<bool>(services_.help));
    connect(ui->HelpButton, &QPushButton::clicked, this,
            [this] { services_.help(QStringLiteral("Report Window")); });
    ui->ReportBox->setAccessibleName(QStringLiteral("Report Selection"));

    connect(ui->ViewButton, &QPushButton::clicked, this, &TMyReport::ViewButtonClick);
    connect(ui->PrintButton, &QPushButton::clicked, this, &TMyReport::PrintButtonClick);
    connect(ui->FileButton, &QPushButton::clicked, this, &TMyReport::FileButtonClick);
    connect(ui->PdfButton, &QPushButton::clicked, this, &TMyReport::PdfButtonClick);
    connect(ui->InsButton, &QPushButton::clicked, this, &TMyReport::InsButtonClick);
    connect(ui->NewButton, &QPushButton::clicked, this, &TMyReport::NewButtonClick);
    connect(ui->ModifyButton, &QPushButton::clicked, this, &TMyReport::ModifyButtonClick);
    connect(ui->ExitButton, &QPushButton::clicked, this, &TMyReport::ExitButtonClick);
    // A double click on a report views it, as a press of the default button would. Not on
    // activation: Enter activates the item and then reaches the default button as well, which
    // would run the report twice.
    connect(ui->ReportBox, &QListWidget::itemDoubleClicked, this, &TMyReport::ViewButtonClick);

    // Every handler shows its windows through these three members, so replacing one changes how
    // that window is shown without touching the handlers.
    showModal = [](QDialog& window) { window.exec(); };
    showDesigner = [](TUserReport& designer) { designer.exec(); };
    // The pages are the caller's local; they stay alive until run() returns, which the preview
    // needs because it does not own them.
    showPreview = [this](const reports::ReportPages& pages) {
        TMyPreview preview({services_.settings, services_.messages, services_.dialogs}, pages,
                           services_.definition.ReportName, this);
        preview.run();
    };
    // Fills lastReportProblem_ as well when the report file cannot be read.
    LoadReportBox();
}

TMyReport::~TMyReport() = default;

void TMyReport::run() {
    exec();
}

void TMyReport::LoadReportBox() {
    ui->ReportBox->clear();
    // Cleared first, so a read that now succeeds leaves no stale message behind.
    lastReportProblem_.clear();
    try {
        const reports::ReportFile file(
            reports::ReportFilePath(services_.settings.ProgramDirectory));
        // Added in file order: row n is record n for ReportFile::load.
        for (const std::string& name : file.listNames())
            ui->ReportBox->addItem(core::fromTableText(name));
    } catch (const reports::ReportFileError& error) {
        // Told when the user picks a report, not each time the window opens.
        lastReportProblem_ = error.message();
    }
}

void TMyReport::FormShow() {
    SetColors();
    showSearchChoice();
    ui->ReportBox->setFocus();
    const int last = services_.settings.LastReport;
    // A saved row past the end of the list selects nothing: LastReport 5 with three stored reports
    // gives row -1.
    if (last >= 0 && last < ui->ReportBox->count()) {
        ui->ReportBox->setCurrentRow(last);
    } else {
        ui->ReportBox->setCurrentRow(-1);
    }
    showSortOrder();
}

void TMyReport::done(int result) {
    // The selection is kept for the next showing, and in the settings file for the next run.
    const QListWidgetItem* item = ui->ReportBox->currentItem();
    // A current item that is not selected is saved as -1, the same as no item at all.
    services_.settings.LastReport = item && item->isSelected() ? ui->ReportBox->row(item) : -1;
    ProgramDialog::done(result);
}

void TMyReport::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->Panel1, colors, ui::ColorPart::Window);
    ui::PaintControls({ui->Label1, ui->WhatLabel, ui->StyleLabel}, colors, ui::ColorPart::Headline);
    ui::PaintControl(ui->SortOrderLabel, colors, ui::ColorPart::Label);
    ui::PaintControls({ui->ExportEntire, ui->ExportSearch}, colors, ui::ColorPart::Radio);
    ui::PaintControl(ui->ReportBox, colors, ui::ColorPart::List);
}

void TMyReport::showSearchChoice() {
    // An empty searchActive counts as no search, which disables the choice and forces the whole
    // database.
    const bool searching = services_.searchActive && services_.searchActive();
    ui->ExportSearch->setEnabled(searching);
    ui->ExportSearch->setChecked(searching);
    ui->ExportEntire->setChecked(!searching);
}

void TMyReport::showSortOrder() {
    QString text;
    // Fields of 0 are unused levels and are skipped: SortLevels {3, 0, 5} gives the names of
    // fields 3 and 5, then chop removes the last ", ".
    for (const int field : services_.settings.SortLevels) {
        if (field > 0)
            text += core::fromTableText(services_.settings.FieldDisplayNames[field]) +
                    QStringLiteral(", ");
    }
    text.chop(2);
    ui->SortOrderLabel->setText(text.isEmpty() ? QStringLiteral("No Sort Order Selected") : text);
}

void TMyReport::ViewButtonClick() {
    reports::ReportPages pages;
    // DoIt loads the selected report itself in preview mode, and the preview opens only when the
    // run was not aborted.
    if (DoIt({.mode = reports::OutputMode::Preview, .pages = &pages})) showPreview(pages);
}

void TMyReport::PrintButtonClick() {
    // Loaded before the printer dialog, because that dialog is titled with the report's name.
    if (!loadSelected()) return;
    const std::optional<core::PrintTarget> target = services_.dialogs.choosePrinter(
        {.title = core::fromTableText(services_.definition.ReportName), .oneCopy = false});
    // Either a cancelled dialog or a target without a device ends the command without a run.
    if (!target || !target->device) return;
    DoIt({.mode = reports::OutputMode::Printer, .printer = target->device, .color = target->color});
}

void TMyReport::FileButtonClick() {
    if (!loadSelected()) return;
    const QString path =
        services_.dialogs.getSaveFileName({.title = QStringLiteral("Save Report As a Text File"),
                                           .filter = QStringLiteral("Text Files (*.TXT)"),
                                           .defaultSuffix = QStringLiteral("TXT"),
                                           .pathMustExist = true,
                                           .promptOverwrite = true});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    DoIt({.mode = reports::OutputMode::TextFile, .textFile = path});
}

// A PDF of the chosen report, as the preview would show it, without showing it: what an
// insurer is sent.
void TMyReport::PdfButtonClick() {
    // The path is asked before the run, so a cancelled dialog costs no report run.
    if (!loadSelected()) return;
    const QString path =
        services_.dialogs.getSaveFileName({.title = QStringLiteral("Save Report As a PDF File"),
                                           .filter = QStringLiteral("PDF Files (*.pdf)"),
                                           .defaultSuffix = QStringLiteral("pdf"),
                                           .pathMustExist = true,
                                           .promptOverwrite = true});
    if (path.isEmpty()) return;
    reports::ReportPages pages;
    // Preview mode loads the selected report again inside DoIt.
    if (!DoIt({.mode = reports::OutputMode::Preview, .pages = &pages})) return;
    try {
        // Only PrintError is caught here; the run itself has already shown its own failures.
        reports::SavePdf(pages, path, core::fromTableText(services_.definition.ReportName));
    } catch (const reports::PrintError& error) {
        reportError(error.message());
    }
}

void TMyReport::InsButtonClick() {
    TMyInsurance window(services_.settings, services_.messages, this);
    showModal(window);
}

void TMyReport::NewButtonClick() {
    // The shared definition is overwritten with the defaults, and -1 says there is no stored
    // record yet.
    services_.definition = reports::NewReportDefaults();
    design(true, -1);
}

void TMyReport::ModifyButtonClick() {
    // A report that cannot be read is told and not opened: the designer would show whatever
    // was loaded last, and saving it would write that over the chosen report.
    if (!loadSelected()) return;
    // The current row is the record number, because the list follows file order.
    design(false, ui->ReportBox->currentRow());
}

void TMyReport::design(bool newReport, int recordNumber) {
    TUserReport designer({.settings = services_.settings,
                          .messages = services_.messages,
                          .dialogs = services_.dialogs,
                          .table = services_.table,
                          .definition = services_.definition,
                          .intl = services_.intl,
                          .today = services_.today,
                          .help = services_.help},
                         newReport ? TUserReport::Mode::NewReport : TUserReport::Mode::Modify,
                         recordNumber, this);
    showDesigner(designer);
    // A designer that wrote nothing leaves the list and its selection as they were.
    if (!designer.fileChanged()) return;
    LoadReportBox();
    // Selects the record the designer saved; a number outside the reloaded list selects nothing.
    const int select = designer.RecordNumber();
    ui->ReportBox->setCurrentRow(select >= 0 && select < ui->ReportBox->count() ? select : -1);
    ui->ReportBox->setFocus();
}

void TMyReport::ExitButtonClick() {
    close();
}

void TMyReport::noReportSelected() {
    services_.messages.show({.caption = QStringLiteral("Error"),
                             .text = QStringLiteral("No Report has been selected.  Please choose "
                                                    "one."),
                             .icon = core::MessageIcon::Warning,
                             .sound = core::MessageSound::Exclamation});
    // The focus goes back to the list so that the user can choose at once.
    ui->ReportBox->setFocus();
}

void TMyReport::reportError(const QString& text) {
    services_.messages.show({.caption = QStringLiteral("Error"),
                             .text = text,
                             .icon = core::MessageIcon::Error,
                             .sound = core::MessageSound::Error});
}

// Loads the selected report into the current definition; tells the user and returns false
// when none is selected or it cannot be read.
bool TMyReport::loadSelected() {
    const QListWidgetItem* item = ui->ReportBox->currentItem();
    if (!item || !item->isSelected()) {
        // An empty list because the file could not be read is told as such, not as a choice
        // the user forgot.
        if (ui->ReportBox->count() == 0 && !lastReportProblem_.isEmpty()) {
            reportError(lastReportProblem_);
        } else {
            noReportSelected();
        }
        return false;
    }
    try {
        const reports::ReportFile file(
            reports::ReportFilePath(services_.settings.ProgramDirectory));
        // The row is the record number, which holds as long as the list was filled from this same
        // file.
        services_.definition = file.load(ui->ReportBox->row(item));
        return true;
    } catch (const reports::ReportFileError& error) {
        // A missing file gets its own warning; any other reason shows the error's own message.
        if (error.reason() == reports::ReportFileError::Reason::Missing) {
            services_.messages.show({.caption = QStringLiteral("Error"),
                                     .text = QStringLiteral("Report format could not be located."),
                                     .icon = core::MessageIcon::Warning,
                                     .sound = core::MessageSound::Exclamation});
        } else {
            reportError(error.message());
        }
        return false;
    }
}

bool TMyReport::DoIt(reports::ReportOutput output) {
    // Read before loadSelected, which can show messages.
    const bool entire = ui->ExportEntire->isChecked();
    // Print and file have asked for their printer or file name with the report loaded; the
    // preview loads it here.
    if (output.mode == reports::OutputMode::Preview && !loadSelected()) return false;

    // Suspended only for a whole-database report while a search is on; a search report keeps the
    // search and uses its filter.
    const bool suspend = entire && services_.searchActive && services_.searchActive();
    if (suspend && services_.endSearch) services_.endSearch();

    bool completed = false;
    try {
        // A null filter makes the reader return every record of the table.
        const dbase::Table::Filter filter =
            !entire && services_.searchFilter ? services_.searchFilter() : nullptr;
        std::unique_ptr<dbase::Table> reader = core::OpenReader(services_.table, filter);
        output.paper = services_.dialogs.paperSize();
        const reports::ReportGenerator generator(
            services_.definition, services_.settings, services_.intl,
            services_.today ? services_.today() : dbase::Date{});
        // The lambda holds generator, reader and output by reference; all three live until
        // showModal returns.
        TReportForm status(
            services_.settings, services_.messages,
            [&](reports::ReportProgress& progress) {
                return reports::ProduceReport(generator, services_.definition, *reader, output,
                                              progress);
            },
            this);
        showModal(status);
        // Stays false when the reader could not be opened or the user aborted the run.
        completed = !status.wasAborted();
    } catch (const std::exception& error) {
        // The reader could not be opened: the status window never ran.
        reportError(engineText(error));
    }

    // Runs after the catch as well, so a failed run still gets its search back.
    if (suspend && services_.resumeSearch) services_.resumeSearch();
    return completed;
}
