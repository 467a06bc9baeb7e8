/*
 * Edits one item of one report line as a filler, a label, or a field (a total on the totals line),
 * together with its width. FormShow fills the list with field display names or the four total
 * names, and copies the line out of the working copy into lineCopy_. It also sets the radios,
 * label text, list selection and width from the item. OkButtonClick checks the width, the label
 * text and the list choice before anything changes. Only then does it set the width, fit the line
 * to the report width, set the kind and write the whole line back into the working copy. FormShow
 * must run before OK, since lineCopy_ is filled there.
 */
#include "reports/TReportPart.h"

#include "ui_TReportPart.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "reports/LayoutGeometry.h"
#include "reports/ReportLineFit.h"
#include "reports/ReportRecord.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <stdexcept>

namespace {

// Total kinds are numbered from 1, so the list is filled with kinds 1..4 and a list row r stands
// for kind r + 1.
constexpr int kTotalKinds = 4;
// These are the stored lengths: item names are cut to 30 characters and label texts to 40
// characters when OK stores them.
constexpr size_t kItemNameLength = 30;
constexpr size_t kLabelTextLength = 40;

} // namespace

TReportPart::TReportPart(const core::Settings& settings, core::MessageService& messages,
                         reports::ReportDefinition& workingCopy, int line, int item,
                         int reportWidth, QWidget* parent)
    : ProgramDialog(settings, parent), ui(std::make_unique<Ui::TReportPart>()), settings_(settings),
      messages_(messages), working_(workingCopy), line_(line), item_(item),
      reportWidth_(reportWidth) {
    // Lines and items come from the layout's hit-testing; anything else is the caller's error.
    if (item < 1 || item > reports::kItemsPerLine ||
        (line != reports::kTotalsLineNumber && (line < 1 || line > reports::kBodyLineCount)))
        throw std::out_of_range("no such line or item in a report layout");
    ui->setupUi(this);
    finishDesign({.fontPixels = 13, .colors = &core::Settings::ReportWindowColors});
    // With auto-default off, the Cancel button does not take over Enter's default role when it has
    // focus.
    ui->CancelButton->setAutoDefault(false);
    connect(ui->RadioFiller, &QRadioButton::clicked, this, &TReportPart::RadioFillerClick);
    connect(ui->RadioLabel, &QRadioButton::clicked, this, &TReportPart::RadioLabelClick);
    connect(ui->RadioField, &QRadioButton::clicked, this, &TReportPart::RadioFieldClick);
    connect(ui->OkButton, &QPushButton::clicked, this, &TReportPart::OkButtonClick);
    connect(ui->CancelButton, &QPushButton::clicked, this, &TReportPart::CancelButtonClick);
}

TReportPart::~TReportPart() = default;

// Catalogue numbers count from 1 and list rows from 0, hence the subtraction.
int TReportPart::GetField(const std::string& name) {
    return reports::FieldNumberOfName(name) - 1;
}

int TReportPart::GetTotField(const std::string& name) {
    return reports::TotalKindOfName(name) - 1;
}

bool TReportPart::totalsLine() const {
    return line_ == reports::kTotalsLineNumber;
}

void TReportPart::FormShow() {
    SetColors();
    // The list is refilled on every show, because whether it holds fields or totals depends on the
    // line.
    ui->FieldList->clear();
    if (totalsLine()) {
        for (int kind = 1; kind <= kTotalKinds; ++kind)
            ui->FieldList->addItem(
                core::fromTableText(reports::TotalName(static_cast<reports::TotalKind>(kind))));
    } else {
        // FieldDisplayNames is read from index 1, so row r shows field r + 1, matching GetField
        // and OK's selected + 1.
        for (int number = 1; number <= core::kFieldCount; ++number)
            ui->FieldList->addItem(core::fromTableText(settings_.FieldDisplayNames[number]));
    }
    // The dialog edits only this copy; the working copy changes just when OK writes the line back.
    lineCopy_ = reports::LayoutLine(working_, line_);
    ui->SelPartLabel->setText(totalsLine()
                                  ? QStringLiteral("Totals Line, Item %1").arg(item_)
                                  : QStringLiteral("Line %1, Item %2").arg(line_).arg(item_));
    // item_ counts from 1 and the line from 0; the constructor's range check keeps item_ - 1
    // within 0..19.
    const reports::ReportItem& item = lineCopy_[static_cast<size_t>(item_ - 1)];
    // Any choice left over from a previous show is dropped, so a filler or label item shows an
    // empty list choice.
    ui->FieldList->setCurrentRow(-1);
    ui->FieldList->clearSelection();
    switch (item.kind()) {
    case reports::ReportItem::Kind::Label:
        ui->RadioLabel->setChecked(true);
        ui->LabelName->setText(core::fromTableText(item.LabelText));
        // setChecked does not emit clicked, so the handler is called by hand to enable the
        // matching controls.
        RadioLabelClick();
        break;
    case reports::ReportItem::Kind::Filler:
        ui->RadioFiller->setChecked(true);
        ui->LabelName->clear();
        RadioFillerClick();
        break;
    case reports::ReportItem::Kind::Value: {
        ui->RadioField->setChecked(true);
        ui->LabelName->clear();
        RadioFieldClick();
        const int index = totalsLine() ? GetTotField(item.ItemName) : GetField(item.ItemName);
        // A name the list does not hold leaves it without a selection.
        ui->FieldList->setCurrentRow(index);
        // Clearing the selection here makes OK refuse a field item until a row is actually picked.
        if (index < 0) ui->FieldList->clearSelection();
        break;
    }
    }
    ui->FieldWidth->setText(QString::number(item.ItemWidth));
    ui->FieldWidth->setFocus();
}

void TReportPart::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->Panel1, colors, ui::ColorPart::Window);
    ui::PaintControls({ui->Label1, ui->SelPartLabel}, colors, ui::ColorPart::Headline);
    ui::PaintControls({ui->TypeLabel, ui->FieldLabel, ui->WidthLabel, ui->LabelNameLabel}, colors,
                      ui::ColorPart::Label);
    ui::PaintControls({ui->RadioFiller, ui->RadioLabel, ui->RadioField}, colors,
                      ui::ColorPart::Radio);
    ui::PaintControl(ui->FieldList, colors, ui::ColorPart::List);
    ui::PaintControls({ui->FieldWidth, ui->LabelName}, colors, ui::ColorPart::Edit);
}

void TReportPart::RadioFillerClick() {
    ui->LabelName->setEnabled(false);
    ui->FieldList->setEnabled(false);
}

void TReportPart::RadioLabelClick() {
    ui->LabelName->setEnabled(true);
    ui->FieldList->setEnabled(false);
}

void TReportPart::RadioFieldClick() {
    ui->LabelName->setEnabled(false);
    ui->FieldList->setEnabled(true);
}

void TReportPart::refuse(const QString& text, QWidget* focus) {
    messages_.show({.caption = QStringLiteral("Error"),
                    .text = text,
                    .icon = core::MessageIcon::Warning,
                    .sound = core::MessageSound::Exclamation});
    focus->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
}

void TReportPart::OkButtonClick() {
    bool isNumber = false;
    // For example "12" gives 12, while "", "abc" or "1.5" fail the conversion and are refused.
    const int width = ui->FieldWidth->text().toInt(&isNumber);
    if (!isNumber) {
        refuse(QStringLiteral("Invalid width entered.  Please correct."), ui->FieldWidth);
        return;
    }
    // A negative width would end the line where it stands and drop every item after it; a
    // width beyond the report would be cut back at once. Neither is what was meant.
    if (width < 0 || width > reportWidth_) {
        refuse(QStringLiteral("The width must be from 0 to %1 characters; 0 fills the rest of "
                              "the line.  Please correct.")
                   .arg(reportWidth_),
               ui->FieldWidth);
        return;
    }
    // Everything is checked before the line changes, so a refusal leaves it as it was.
    std::optional<std::string> labelText;
    if (ui->RadioLabel->isChecked()) {
        // The label must convert to table text; this check runs before the line changes, so a
        // refusal leaves the line as it was.
        labelText = core::toTableText(ui->LabelName->text());
        if (!labelText) {
            refuse(QStringLiteral("The label contains characters that cannot be printed on a "
                                  "report.  Please correct."),
                   ui->LabelName);
            return;
        }
    }
    const int selected = ui->FieldList->currentRow();
    // A current row alone is not enough: that row must also be selected, matching how FormShow
    // leaves a name it cannot find.
    const bool fieldChosen = selected >= 0 && ui->FieldList->currentItem()->isSelected();
    if (ui->RadioField->isChecked() && !fieldChosen) {
        refuse(totalsLine() ? QStringLiteral("No total has been selected.  Please choose one "
                                             "from the list.")
                            : QStringLiteral("No field has been selected.  Please choose one "
                                             "from the list."),
               ui->FieldList);
        return;
    }

    // The width is set before FitLine so the line is fitted with the new width; the item's kind is
    // set only after the fit.
    reports::ReportItem& item = lineCopy_[static_cast<size_t>(item_ - 1)];
    item.ItemWidth = static_cast<int16_t>(width);
    reports::FitLine(lineCopy_, reportWidth_);
    // The label text is cleared for every kind, so only a label item keeps any text.
    item.LabelText.clear();
    if (ui->RadioFiller->isChecked()) {
        item.ItemName = "<FILLER>";
    } else if (ui->RadioLabel->isChecked()) {
        item.ItemName = "<LABEL>";
        // Blanks are trimmed before the text is cut to 40 characters, so leading blanks do not use
        // up the length.
        item.LabelText = core::TrimBlanks(*labelText).substr(0, kLabelTextLength);
    } else {
        // selected + 1 turns the list row back into a 1-based catalogue number or total kind; the
        // same number is stored in ItemNumber.
        const std::string name =
            totalsLine()
                ? std::string(reports::TotalName(static_cast<reports::TotalKind>(selected + 1)))
                : std::string(core::CatalogueName(selected + 1));
        item.ItemName = name.substr(0, kItemNameLength);
        item.ItemNumber = static_cast<uint8_t>(selected + 1);
    }
    // The whole fitted line replaces the one in the working copy, not just the edited item.
    reports::LayoutLine(working_, line_) = lineCopy_;
    accept();
}

void TReportPart::CancelButtonClick() {
    // Nothing needs undoing here, because the working copy is untouched until OK.
    reject();
}
