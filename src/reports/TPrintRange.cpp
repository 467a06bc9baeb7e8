/*
 * Asks for the first and last page to print from the preview, filling the edits with 1 and the
 * report's page count. PrintButtonClick parses each edit with ReadPage, checks it against the page
 * count, and writes it into the caller's PageRangeChoice. RangeAccepted becomes true only when
 * both checks pass, since FormShow clears it and Cancel leaves it false.
 */
#include "reports/TPrintRange.h"

#include "ui_TPrintRange.h"

#include "core/MessageService.h"
#include "core/Settings.h"

#include <QLineEdit>

TPrintRange::TPrintRange(core::Settings& settings, core::MessageService& messages,
                         PageRangeChoice& range, int pageCount, QWidget* parent)
    : ProgramDialog(settings, parent), ui(std::make_unique<Ui::TPrintRange>()), messages_(messages),
      range_(range), pageCount_(pageCount) {
    ui->setupUi(this);
    finishDesign({.fontPixels = 13, .colors = &core::Settings::ReportWindowColors});
    connect(ui->PrintButton, &QPushButton::clicked, this, &TPrintRange::PrintButtonClick);
    connect(ui->CancelButton, &QPushButton::clicked, this, &TPrintRange::CancelButtonClick);
}

TPrintRange::~TPrintRange() = default;

void TPrintRange::FormShow() {
    SetColors();
    ui->StartPage->setText(QStringLiteral("1"));
    ui->EndPage->setText(QString::number(pageCount_));
    // Cleared on each showing, so a window closed by Cancel or the title bar reads as refused.
    range_.RangeAccepted = false;
    ui->StartPage->setFocus();
}

void TPrintRange::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControls({ui->StartPage, ui->EndPage}, colors, ui::ColorPart::Edit);
    ui::PaintControls({ui->StartPageLabel, ui->EndPageLabel}, colors, ui::ColorPart::Label);
}

// Leading blanks are skipped, then digits are read up to the first non-digit: "  12a" gives 12,
// "abc" and "" give 0.
int TPrintRange::ReadPage(const QString& text) {
    int value = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    // The edits hold three characters at most; the limit keeps a longer text from overflowing.
    for (int digits = 0; i < text.size() && text[i] >= QLatin1Char('0') &&
                         text[i] <= QLatin1Char('9') && digits < 9;
         ++i, ++digits)
        value = value * 10 + (text[i].unicode() - '0');
    return value;
}

void TPrintRange::error(const QString& text) {
    messages_.show({.caption = QStringLiteral("Error"), .text = text});
}

void TPrintRange::PrintButtonClick() {
    // The start is stored before it is checked, so a refused value can remain in the choice while
    // RangeAccepted stays false.
    range_.RangeStart = ReadPage(ui->StartPage->text());
    // With 7 pages, a start of 0 (an empty or non-numeric edit) or of 8 is refused.
    if (range_.RangeStart < 1 || range_.RangeStart > pageCount_) {
        error(QStringLiteral("Invalid Starting Page specified. Please correct."));
        ui->StartPage->setFocus();
        return;
    }
    range_.RangeEnd = ReadPage(ui->EndPage->text());
    // The end must lie from the start to the last page: with start 3, an end of 2 or of 8 out of 7
    // is refused.
    if (range_.RangeEnd < range_.RangeStart || range_.RangeEnd > pageCount_) {
        error(QStringLiteral("Invalid Ending Page specified.  Please correct."));
        ui->EndPage->setFocus();
        return;
    }
    range_.RangeAccepted = true;
    accept();
}

void TPrintRange::CancelButtonClick() {
    reject();
}
