#include "reports/TReportForm.h"

#include "ui_TReportForm.h"

#include "core/MessageService.h"
#include "core/Settings.h"
#include "reports/ReportError.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <exception>

TReportForm::TReportForm(const core::Settings& settings, core::MessageService& messages, Run run,
                         QWidget* parent)
    : ProgramDialog(settings, parent), ui(std::make_unique<Ui::TReportForm>()), messages_(messages),
      run_(std::move(run)) {
    ui->setupUi(this);
    QFont status = designFont(16);
    status.setBold(true);
    ui->Label1->setFont(status);
    finishDesign({.fontPixels = 13, .colors = &core::Settings::ReportWindowColors});
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TReportForm::BitBtn1Click);
}

TReportForm::~TReportForm() = default;

void TReportForm::FormShow() {
    ui::PaintControl(this, windowColors(), ui::ColorPart::Window);
    ui::PaintControl(ui->Label1, windowColors(), ui::ColorPart::Headline);
    ui->BitBtn1->setFocus();
    // The report runs once the window is on the screen, so that its status can be seen and
    // its Cancel pressed.
    if (!started_) QTimer::singleShot(0, this, &TReportForm::FormActivate);
}

void TReportForm::FormActivate() {
    if (started_) return;
    started_ = true;
    running_ = true;
    QString problem;
    try {
        result_ = run_(*this);
        aborted_ = result_.aborted;
        problem = result_.problem;
    } catch (const reports::ReportError& error) {
        aborted_ = true;
        problem = error.message();
    } catch (const std::exception& error) {
        aborted_ = true;
        problem = QString::fromLocal8Bit(error.what());
    }
    running_ = false;
    finish(aborted_ ? QStringLiteral("Report Canceled!") : QStringLiteral("Report Completed!"));
    if (!problem.isEmpty()) {
        messages_.show({.caption = QStringLiteral("Error"),
                        .text = problem,
                        .icon = core::MessageIcon::Error,
                        .sound = core::MessageSound::Error});
    }
}

void TReportForm::finish(const QString& outcome) {
    ui->Label1->setText(QStringLiteral("\n") + outcome);
    ui->BitBtn1->setText(QStringLiteral("OK"));
    ui->BitBtn1->setFocus();
}

void TReportForm::BitBtn1Click() {
    // Until the report has ended the button is Cancel (a press before the first page stops it
    // before that page).
    if (running_ || !started_) {
        cancelRequested_ = true;
        return;
    }
    accept();
}

void TReportForm::status(int, const QString& text) {
    ui->Label1->setText(text + QStringLiteral("\n\n"));
    // The window lives while the report runs: its status is painted and Cancel is heard.
    QCoreApplication::processEvents();
}

bool TReportForm::aborted() {
    QCoreApplication::processEvents();
    return cancelRequested_;
}

// Closing the window or pressing Escape while the report runs asks it to stop, as Cancel
// does; the window closes once the report has ended and the user has read how.
void TReportForm::closeEvent(QCloseEvent* event) {
    if (running_ || !started_) {
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    ProgramDialog::closeEvent(event);
}

void TReportForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && (running_ || !started_)) {
        cancelRequested_ = true;
        event->accept();
        return;
    }
    ProgramDialog::keyPressEvent(event);
}
