/*
 * Implements the Restore window. Start asks the dialog service for an existing file of the kind
 * picked by the radio buttons, then runs the matching backup restore function on it through
 * runOperation. FormShow selects the database option each time the window is shown.
 */
#include "backup/TMyRestore.h"

#include "ui_TMyRestore.h"

#include "backup/BackupOperations.h"
#include "core/DialogService.h"

#include <QPushButton>
#include <QRadioButton>

TMyRestore::TMyRestore(Services services, QWidget* parent)
    : TBackupWindow(std::move(services), parent), ui(std::make_unique<Ui::TMyRestore>()) {
    ui->setupUi(this);
    QFont title = designFont(13);
    title.setBold(true);
    ui->Label1->setFont(title);
    finishDesign({.fontPixels = 13});
    setUpButtons(ui->StartButton, ui->CancelButton, ui->HelpButton);
    connect(ui->StartButton, &QPushButton::clicked, this, &TMyRestore::StartButtonClick);
}

TMyRestore::~TMyRestore() = default;

void TMyRestore::run(QWidget* parent, Services services) {
    TMyRestore window(std::move(services), parent);
    window.exec();
}

void TMyRestore::FormShow() {
    SetColors();
    ui->RestoreDBF->setChecked(true);
    ui->RestoreDBF->setFocus();
}

void TMyRestore::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControls({this, ui->Panel1}, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->Label1, colors, ui::ColorPart::Headline);
    ui::PaintControls({ui->RestoreDBF, ui->RestoreLST, ui->RestoreURP}, colors,
                      ui::ColorPart::Radio);
}

void TMyRestore::StartButtonClick() {
    // Only a file that already exists can be chosen, so a restore never starts from a name that is
    // not there.
    core::FileDialogRequest request{.fileMustExist = true};
    std::function<bool(backup::Host&, const QString&)> operation;
    if (ui->RestoreDBF->isChecked()) {
        request.title = QStringLiteral("Restore DBF File");
        request.filter = QStringLiteral("DBase Files (*.DBF)");
        request.defaultSuffix = QStringLiteral("DBF");
        operation = backup::RestoreDatabase;
    } else if (ui->RestoreLST->isChecked()) {
        request.title = QStringLiteral("Restore LST Files");
        request.filter = QStringLiteral("List Files (*.LST)");
        request.defaultSuffix = QStringLiteral("LST");
        operation = backup::RestoreLists;
    } else {
        request.title = QStringLiteral("Restore URP File");
        request.filter = QStringLiteral("Reports Files (*.URP)");
        request.defaultSuffix = QStringLiteral("URP");
        // Only the report restore suggests a file name: the report file's own name.
        request.fileName = backup::kReportFile;
        operation = backup::RestoreReports;
    }
    const QString chosen = services_.dialogs.getOpenFileName(request);
    // An empty answer starts nothing and leaves the buttons as they were.
    if (chosen.isEmpty()) return;
    // operation and chosen are captured by reference; runOperation calls the lambda before it
    // returns, so both are still alive.
    runOperation([&](backup::Host& host) { return operation(host, chosen); });
}
