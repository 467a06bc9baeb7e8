/*
 * Lets the user pick the kind of source and the file, reads that file's field list, and hands both
 * to the mapping window. FormShow sets the radio buttons from the stored import type, and done
 * writes the choice back on every close. Each Do method opens a file dialog, reads the fields, and
 * shows any read failure in an error box. Only a successful read reaches openImport, which shows
 * TMyImport through showImport and then closes this window.
 */
#include "exchange/TImportFormat.h"

#include "ui_TImportFormat.h"

#include "core/DialogService.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "dbase/Error.h"

#include <QPushButton>
#include <QRadioButton>

TImportFormat::TImportFormat(Services services, QWidget* parent)
    : ProgramDialog(services.settings, parent), ui(std::make_unique<Ui::TImportFormat>()),
      services_(std::move(services)) {
    ui->setupUi(this);
    finishDesign({.fontPixels = 13, .colors = &core::Settings::ConfigureWindowColors});
    // File is the default button, so Enter opens the file dialog. Cancel never takes Enter by
    // itself.
    ui->FileButton->setDefault(true);
    ui->CancelButton->setAutoDefault(false);
    connect(ui->FileButton, &QPushButton::clicked, this, &TImportFormat::FileButtonClick);
    connect(ui->CancelButton, &QPushButton::clicked, this, &TImportFormat::CancelButtonClick);
    // By default the mapping window is shown modally; a test can replace showImport before
    // clicking File.
    showImport = [](TMyImport& window) { window.exec(); };
}

TImportFormat::~TImportFormat() = default;

void TImportFormat::run(QWidget* parent, Services services) {
    TImportFormat window(std::move(services), parent);
    window.exec();
}

void TImportFormat::FormShow() {
    // The stored number is mapped to a source, and that source's radio button is checked.
    switch (exchange::ImportSourceOf(services_.settings.ImportFileType)) {
    case exchange::ImportSource::DBase:
        ui->DBFFormat->setChecked(true);
        break;
    case exchange::ImportSource::Csv:
        ui->CsvFormat->setChecked(true);
        break;
    case exchange::ImportSource::Delimited:
        ui->AsciiDelimited->setChecked(true);
        break;
    }
    SetColors();
}

void TImportFormat::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->MyPanel, colors, ui::ColorPart::Window);
    ui::PaintControls({ui->AsciiDelimited, ui->DBFFormat, ui->CsvFormat}, colors,
                      ui::ColorPart::Radio);
}

void TImportFormat::done(int result) {
    // 2 is stored for dBase and 3 for CSV. Anything else is stored as 1, delimited text; this
    // happens on Cancel as well.
    services_.settings.ImportFileType = ui->DBFFormat->isChecked()   ? 2
                                        : ui->CsvFormat->isChecked() ? 3
                                                                     : 1;
    ProgramDialog::done(result);
}

void TImportFormat::FileButtonClick() {
    // source_ records the chosen kind before the file dialog opens.
    if (ui->AsciiDelimited->isChecked()) {
        source_ = exchange::ImportSource::Delimited;
        DoAscii();
    } else if (ui->CsvFormat->isChecked()) {
        source_ = exchange::ImportSource::Csv;
        DoCsv();
    } else {
        source_ = exchange::ImportSource::DBase;
        DoDBF();
    }
}

void TImportFormat::CancelButtonClick() {
    reject();
}

void TImportFormat::error(const QString& text) {
    services_.messages.show(
        {.caption = QStringLiteral("Error"), .text = text, .icon = core::MessageIcon::Error});
}

void TImportFormat::openImport(exchange::ImportSource source, const QString& path,
                               exchange::ImportFieldList fields) {
    {
        // The mapping window lives only in this block, so it is destroyed before done closes this
        // window.
        TMyImport window(services_, source, path, std::move(fields), this);
        showImport(window);
    }
    // Leaving the mapping window, with or without an import, ends the whole import.
    done(QDialog::Accepted);
}

void TImportFormat::DoAscii() {
    const QString path =
        services_.dialogs.getOpenFileName({.title = QStringLiteral("Import Data"),
                                           .filter = QStringLiteral("Ascii Delimited Text (*.TXT)"),
                                           .defaultSuffix = QStringLiteral("TXT"),
                                           .fileMustExist = true});
    // An empty path means the file dialog was cancelled; this window stays open for another
    // choice.
    if (path.isEmpty()) return;
    exchange::ImportFieldList fields;
    try {
        fields = exchange::ReadDelimitedFields(path);
    } catch (const exchange::ExchangeError& failure) {
        error(QString::fromStdString(failure.what()));
        return;
    }
    // When the first line does not read as expected, the message for its code is shown and the
    // mapping window is not opened.
    if (fields.code != exchange::FirstLineCode::Ok) {
        error(exchange::FirstLineMessage(fields.code));
        return;
    }
    openImport(exchange::ImportSource::Delimited, path, std::move(fields));
}

void TImportFormat::DoDBF() {
    const QString path =
        services_.dialogs.getOpenFileName({.title = QStringLiteral("Import Data"),
                                           .filter = QStringLiteral("DBase  (*.DBF)"),
                                           .defaultSuffix = QStringLiteral("DBF"),
                                           .fileMustExist = true});
    if (path.isEmpty()) return;
    // The extension is compared without regard to case, so "stock.dbf" passes; any other typed
    // name is refused here.
    if (path.right(4).compare(QLatin1String(".DBF"), Qt::CaseInsensitive) != 0) {
        error(QStringLiteral("Invalid file type selected."));
        return;
    }
    exchange::ImportFieldList fields;
    try {
        fields = exchange::ReadDBaseFields(path);
    } catch (const dbase::Error& failure) {
        // dBase errors are read as local 8-bit text, while the text readers' errors are read as
        // UTF-8.
        error(QString::fromLocal8Bit(failure.what()));
        return;
    }
    openImport(exchange::ImportSource::DBase, path, std::move(fields));
}

void TImportFormat::DoCsv() {
    const QString path =
        services_.dialogs.getOpenFileName({.title = QStringLiteral("Import Data"),
                                           .filter = QStringLiteral("Spreadsheet CSV (*.CSV)"),
                                           .defaultSuffix = QStringLiteral("CSV"),
                                           .fileMustExist = true});
    if (path.isEmpty()) return;
    exchange::ImportFieldList fields;
    try {
        // A CSV file gets no first-line check here; its values are checked whole when the import
        // runs.
        fields = exchange::ReadCsvFields(path);
    } catch (const exchange::ExchangeError& failure) {
        error(QString::fromStdString(failure.what()));
        return;
    }
    openImport(exchange::ImportSource::Csv, path, std::move(fields));
}
