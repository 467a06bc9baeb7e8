/*
 * Edits the report definition shared through Services and is the only place here that writes it to
 * the report file or deletes it. FormShow copies the definition into the boxes. The width
 * switches, the fonts window and the layout editor change the definition at once, while the boxes
 * reach it only through NumLinesExit, ReportNameExit or SaveOutVars. Update runs NumLinesOk, then
 * inputOk, then SaveOutVars, and then appends or replaces a record. Replace and Delete first
 * reload record recordNumber_ to check it still carries nameAtOpen_. Sample lays out one page from
 * a copy of the definition filled from the boxes, and fileChanged_ and recordNumber_ tell the
 * caller what the file now holds.
 */
#include "reports/TUserReport.h"

#include "ui_TUserReport.h"

#include "core/Cp1252.h"
#include "core/DialogService.h"
#include "core/InventoryFile.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "reports/ReportDesign.h"
#include "reports/ReportFile.h"
#include "reports/ReportGenerator.h"
#include "reports/ReportOutput.h"
#include "reports/ReportPages.h"
#include "reports/ReportRecord.h"
#include "reports/TMyPreview.h"
#include "reports/TRepLayout.h"
#include "reports/TReportFonts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <exception>

namespace {

// Stops a run once its first page is laid out: all the sample shows.
class FirstPageOnly : public reports::ReportProgress {
public:
    // Any progress report marks the run as started, so aborted answers false until the first
    // status call and true from then on.
    void status(int, const QString&) override { started_ = true; }
    bool aborted() override { return started_; }

private:
    bool started_ = false;
};

// The typed text as the file's bytes, cut to `length`; nullopt when the report's code page
// cannot hold it. A name loses the blanks around it, which would only make it differ from the
// name it was opened with; a title keeps them, as they place it on the page.
enum class Blanks { Trim, Keep };
// The name is trimmed before it is cut, so blanks do not use up its 30 bytes. For example, "
// Stock  " becomes "Stock", while a title keeps its blanks and is cut at 80 bytes. substr on a
// shorter string returns the whole string.
std::optional<std::string> typedText(const QLineEdit* edit, size_t length, Blanks blanks) {
    std::optional<std::string> bytes = core::toTableText(edit->text());
    if (!bytes) return std::nullopt;
    return (blanks == Blanks::Trim ? core::TrimBlanks(*bytes) : *bytes).substr(0, length);
}

} // namespace

// Services is moved in, so services_ holds the references to settings, messages, dialogs, table
// and definition for the window's whole life.
TUserReport::TUserReport(Services services, Mode mode, int recordNumber, QWidget* parent)
    : ProgramDialog(services.settings, parent), ui(std::make_unique<Ui::TUserReport>()),
      services_(std::move(services)), mode_(mode), recordNumber_(recordNumber) {
    ui->setupUi(this);
    QFont heading = designFont(13);
    heading.setBold(true);
    for (QLabel* label : {ui->WidthLabel, ui->FontsLabel, ui->TitlesLabel, ui->MiscLabel,
                          ui->ContentLabel, ui->MarginsLabel})
        label->setFont(heading);
    // Comes after setupUi because finishDesign freezes the size the form has now and makes text
    // select on focus only in the boxes that already exist.
    finishDesign({.fontPixels = 13, .colors = &core::Settings::ReportWindowColors});
    // With auto-default off, Enter pressed in a box does not click whichever of these buttons the
    // dialog would otherwise make its default.
    for (QPushButton* button : {ui->SetFonts, ui->SpecifyButton, ui->UpdateButton, ui->CancelButton,
                                ui->DeleteButton, ui->SampleButton, ui->HelpButton})
        button->setAutoDefault(false);
    // Without a help callback the button stays disabled, so its click handler never calls an empty
    // function.
    ui->HelpButton->setEnabled(static_cast<bool>(services_.help));
    connect(ui->HelpButton, &QPushButton::clicked, this,
            [this] { services_.help(QStringLiteral("User Defined Reports")); });
    // Labels name the boxes they stand beside, for the keyboard and the screen reader.
    ui->ReportNameLabel->setBuddy(ui->ReportName);
    ui->NumLinesLabel->setBuddy(ui->NumLines);
    ui->TitleLineLabel->setBuddy(ui->TitleLineFont);
    ui->ColumnHeaderLabel->setBuddy(ui->ColumnHeaderFont);
    ui->RepBodyDataLabel->setBuddy(ui->RepBodyDataFont);
    ui->FootnoteLabel->setBuddy(ui->FootnoteFont);
    ui->TopLabel->setBuddy(ui->TopMargin);
    ui->BottomLabel->setBuddy(ui->BottomMargin);
    ui->LeftLabel->setBuddy(ui->LeftMargin);
    ui->RightLabel->setBuddy(ui->RightMargin);
    for (int i = 0; i < 3; ++i) {
        // Gives the three titles the names "Report Title 1" to "Report Title 3" in that order.
        QLineEdit* title = std::array{ui->Title1, ui->Title2, ui->Title3}[static_cast<size_t>(i)];
        title->setAccessibleName(QStringLiteral("Report Title %1").arg(i + 1));
    }
    ui->TopMargin->setAccessibleName(QStringLiteral("Top Margin (in inches)"));
    ui->BottomMargin->setAccessibleName(QStringLiteral("Bottom Margin (in inches)"));
    ui->LeftMargin->setAccessibleName(QStringLiteral("Left Margin (in inches)"));
    ui->RightMargin->setAccessibleName(QStringLiteral("Right Margin (in inches)"));

    connect(ui->ReportName, &QLineEdit::editingFinished, this, &TUserReport::ReportNameExit);
    // Leaving a margin box also runs NumLinesExit, which reads only the line count, so the
    // one-line options follow what the lines box holds.
    for (QLineEdit* edit :
         {ui->NumLines, ui->TopMargin, ui->BottomMargin, ui->LeftMargin, ui->RightMargin})
        connect(edit, &QLineEdit::editingFinished, this, &TUserReport::NumLinesExit);
    connect(ui->Level1Group, &QCheckBox::clicked, this, &TUserReport::Level1GroupClick);
    connect(ui->Chars90, &QRadioButton::clicked, this, &TUserReport::Chars90Click);
    connect(ui->Chars120, &QRadioButton::clicked, this, &TUserReport::Chars120Click);
    connect(ui->Chars150, &QRadioButton::clicked, this, &TUserReport::Chars150Click);
    connect(ui->SetFonts, &QPushButton::clicked, this, &TUserReport::SetFontsClick);
    connect(ui->SpecifyButton, &QPushButton::clicked, this, &TUserReport::SpecifyButtonClick);
    connect(ui->UpdateButton, &QPushButton::clicked, this, &TUserReport::UpdateButtonClick);
    connect(ui->DeleteButton, &QPushButton::clicked, this, &TUserReport::DeleteButtonClick);
    connect(ui->CancelButton, &QPushButton::clicked, this, &TUserReport::CancelButtonClick);
    connect(ui->SampleButton, &QPushButton::clicked, this, &TUserReport::SampleButtonClick);

    // The layout editor gets the width from the definition but the totals setting from the box as
    // it is ticked now, not the definition's UseTotals.
    showLayout = [this] {
        TRepLayout layout(services_.settings, services_.messages, services_.definition,
                          services_.definition.CharsPerLine, ui->UseTotals->isChecked(), this);
        layout.exec();
    };
    showFonts = [this] {
        TReportFonts fonts(services_.settings, services_.dialogs, services_.messages,
                           services_.definition, this);
        fonts.exec();
    };
    // The preview is modal, so it returns only after the user closes it; the pages stay owned by
    // the caller.
    showSample = [this](const reports::ReportPages& pages, const std::string& reportName) {
        TMyPreview preview({services_.settings, services_.messages, services_.dialogs}, pages,
                           reportName, this);
        preview.run();
    };
}

TUserReport::~TUserReport() {
    // Closing a window that still has the focus in a box ends the edit, and the box's exit
    // handler would then run on a form already taken apart.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        disconnect(edit, nullptr, this, nullptr);
}

// Runs from ProgramDialog::setVisible, on the window's first showing, before it appears.
// nameAtOpen_ is taken here, and both ReportNameExit and stillTheOpenedReport compare against it.
void TUserReport::FormShow() {
    SetColors();
    const reports::ReportDefinition& d = services_.definition;
    nameAtOpen_ = d.ReportName;
    ui->ReportName->setText(core::fromTableText(d.ReportName));
    ui->Title1->setText(core::fromTableText(d.Title1));
    ui->Title2->setText(core::fromTableText(d.Title2));
    ui->Title3->setText(core::fromTableText(d.Title3));
    ui->NumLines->setText(QString::number(d.NumLines));
    ui->TopMargin->setText(reports::FormatInches(d.TopMargin));
    ui->BottomMargin->setText(reports::FormatInches(d.BottomMargin));
    ui->LeftMargin->setText(reports::FormatInches(d.LeftMargin));
    ui->RightMargin->setText(reports::FormatInches(d.RightMargin));
    // Any stored width other than 120 or 150 ticks the 90 button.
    widthButton(d.CharsPerLine)->setChecked(true);
    ui->Level1Group->setChecked(d.Level1Group);
    // Level 2 shows as ticked only together with Level 1; saveOutVars keeps the same rule when
    // writing back.
    ui->Level2Group->setChecked(d.Level1Group && d.Level2Group);
    ui->ColumnHeaders->setChecked(d.ColumnHeaders);
    ui->HorzLines->setChecked(d.HorzLines);
    ui->VertLines->setChecked(d.VertLines);
    ui->DateOnPage->setChecked(d.DateOnPage);
    ui->PageNumbers->setChecked(d.PageNumbers);
    ui->LandOrient->setChecked(d.LandOrient);
    ui->UseTotals->setChecked(d.UseTotals);
    showFontTexts();
    enableOneLineOptions(d.NumLines);
    // Enables Level 2 to match the Level 1 tick just set, since setChecked does not send the
    // clicked signal.
    Level1GroupClick();
    // A new report has no record to delete; in Modify mode ReportNameExit can disable the button
    // again.
    ui->DeleteButton->setEnabled(mode_ == Mode::Modify);
    ui->ReportName->setFocus();
}

void TUserReport::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControls({ui->WidthLabel, ui->FontsLabel, ui->TitlesLabel, ui->MiscLabel,
                       ui->ContentLabel, ui->MarginsLabel},
                      colors, ui::ColorPart::Headline);
    ui::PaintControls({ui->ReportNameLabel, ui->TitleLineLabel, ui->ColumnHeaderLabel,
                       ui->RepBodyDataLabel, ui->FootnoteLabel, ui->NumLinesLabel, ui->TopLabel,
                       ui->BottomLabel, ui->LeftLabel, ui->RightLabel},
                      colors, ui::ColorPart::Label);
    ui::PaintControls({ui->ReportName, ui->Title1, ui->Title2, ui->Title3, ui->TitleLineFont,
                       ui->ColumnHeaderFont, ui->RepBodyDataFont, ui->FootnoteFont, ui->NumLines,
                       ui->TopMargin, ui->BottomMargin, ui->LeftMargin, ui->RightMargin},
                      colors, ui::ColorPart::Edit);
    ui::PaintControls({ui->Chars90, ui->Chars120, ui->Chars150}, colors, ui::ColorPart::Radio);
    ui::PaintControls({ui->Level1Group, ui->Level2Group, ui->ColumnHeaders, ui->HorzLines,
                       ui->VertLines, ui->DateOnPage, ui->PageNumbers, ui->LandOrient,
                       ui->UseTotals},
                      colors, ui::ColorPart::Check);
}

void TUserReport::showFontTexts() {
    const reports::ReportDefinition& d = services_.definition;
    ui->TitleLineFont->setText(TReportFonts::FontText(d.TitleFont));
    ui->ColumnHeaderFont->setText(TReportFonts::FontText(d.ColumnFont));
    ui->RepBodyDataFont->setText(TReportFonts::FontText(d.BodyFont));
    ui->FootnoteFont->setText(TReportFonts::FontText(d.FootnoteFont));
}

// Column headers and the lines between columns and records belong to reports of one line.
void TUserReport::enableOneLineOptions(int numLines) {
    // A count of 0 or 1 enables the three options; for example, 3 lines disables them.
    const bool oneLine = numLines < 2;
    for (QCheckBox* box : {ui->ColumnHeaders, ui->HorzLines, ui->VertLines})
        box->setEnabled(oneLine);
}

QRadioButton* TUserReport::widthButton(int width) const {
    // For example, 150 gives Chars150, 120 gives Chars120, and 90 or any other value gives
    // Chars90.
    return width == 150 ? ui->Chars150 : width == 120 ? ui->Chars120 : ui->Chars90;
}

void TUserReport::notice(const QString& caption, const QString& text) {
    services_.messages.show({.caption = caption,
                             .text = text,
                             .icon = core::MessageIcon::Warning,
                             .sound = core::MessageSound::Exclamation});
}

void TUserReport::ReportNameExit() {
    // A new report keeps its typed name in the box only; saveOutVars copies it when Update or
    // Sample runs.
    if (mode_ != Mode::Modify) return;
    const std::optional<std::string> name = typedText(ui->ReportName, 30, Blanks::Trim);
    // A name the code page cannot hold is told when the report is saved; until then it is
    // simply not the name the report was opened with.
    if (name) services_.definition.ReportName = *name;
    // Delete needs the name as opened. Renaming "Stock" to "Stock2" disables it, and typing
    // "Stock" back enables it again. An unconvertible name also disables it.
    ui->DeleteButton->setEnabled(name && *name == nameAtOpen_);
}

void TUserReport::NumLinesExit() {
    // Writes the count without a range check and rewrites the box with the number as read, so the
    // box shows what was stored.
    const int lines = reports::ReadWholeNumber(ui->NumLines->text());
    services_.definition.NumLines = static_cast<int16_t>(lines);
    ui->NumLines->setText(QString::number(lines));
    enableOneLineOptions(lines);
}

// Update, Specify and Sample run this check, which accepts 0 to kBodyLineCount. A count out of
// range leaves the definition unchanged and puts the focus back in the box.
bool TUserReport::NumLinesOk() {
    const int lines = reports::ReadWholeNumber(ui->NumLines->text());
    if (lines < 0 || lines > reports::kBodyLineCount) {
        notice(QStringLiteral("Notice"),
               QStringLiteral("Number of lines must be in range of 0 to 12.  Please correct."));
        ui->NumLines->setFocus();
        return false;
    }
    services_.definition.NumLines = static_cast<int16_t>(lines);
    ui->NumLines->setText(QString::number(lines));
    enableOneLineOptions(lines);
    return true;
}

void TUserReport::Level1GroupClick() {
    ui->Level2Group->setEnabled(ui->Level1Group->isChecked());
}

void TUserReport::Chars90Click() {
    switchWidth(90);
}

void TUserReport::Chars120Click() {
    switchWidth(120);
}

void TUserReport::Chars150Click() {
    switchWidth(150);
}

void TUserReport::switchWidth(int width) {
    reports::ReportDefinition& d = services_.definition;
    // Reads the width in force the same way widthButton does, so any stored value that is not 120
    // or 150 counts as 90.
    const int from = d.CharsPerLine == 150 ? 150 : d.CharsPerLine == 120 ? 120 : 90;
    // Clicking the width already in force re-ticks it and changes nothing.
    if (from == width) {
        widthButton(width)->setChecked(true);
        return;
    }
    QString question;
    // Only narrowing asks first: to 90 from 120 or 150, or from 150 to 120. For example, 90 to 150
    // goes straight on with no question, and 150 to 120 asks.
    if (width == 90) {
        question = QStringLiteral(
            "Switching to 90 characters from 120 or 150 will truncate the current defined lines. "
            " In addition, the font size will be reset to a 10 point as a default.  Are you sure "
            "you wish to do this?");
    } else if (width == 120 && from == 150) {
        question = QStringLiteral(
            "Switching to 120 characters from 150 will truncate the current defined lines.  In "
            "addition, the font size will be reset to a 8 point as a default.  Are you sure you "
            "wish to do this?");
    }
    if (!question.isEmpty()) {
        const core::MessageButton answer =
            services_.messages.show({.caption = QStringLiteral("Warning"),
                                     .text = question,
                                     .buttons = core::MessageButtons::YesNo,
                                     .defaultButton = core::MessageButton::No,
                                     .icon = core::MessageIcon::Error,
                                     .sound = core::MessageSound::Error});
        if (answer != core::MessageButton::Yes) {
            // Qt has already moved the tick to the clicked button, so a refusal puts it back on
            // the width in force.
            widthButton(from)->setChecked(true);
            return;
        }
    }
    // The lines fitted are those the box says the report has, as typed so far.
    d.NumLines = static_cast<int16_t>(reports::ReadWholeNumber(ui->NumLines->text()));
    // The definition changes here even if the window is later cancelled; the font texts are
    // redrawn because the change can reset fonts.
    reports::ChangeReportWidth(d, width);
    widthButton(width)->setChecked(true);
    showFontTexts();
    // The notices follow any switch that ends at 120 or 150, including a widening from 90 that
    // asked nothing.
    if (width == 120) {
        notice(QStringLiteral("Notice"),
               QStringLiteral("The Report Body font size has been set to a 8 Point default size "
                              "as."));
    } else if (width == 150) {
        notice(QStringLiteral("Notice"),
               QStringLiteral("The Report Body font size has been set to a 6 Point default size "
                              "as a result of switching to 150 characters per line."));
    }
}

void TUserReport::SetFontsClick() {
    // The fonts window edits the definition, so the font boxes are refreshed after it closes.
    showFonts();
    showFontTexts();
}

void TUserReport::SpecifyButtonClick() {
    // The layout editor opens only after NumLinesOk has stored a valid line count in the
    // definition.
    if (NumLinesOk()) showLayout();
}

bool TUserReport::inputOk() {
    // Returns false so that each check can hand its result straight back. The offending box gets
    // the focus with its text selected.
    const auto refuse = [this](QLineEdit* edit, const QString& text) {
        services_.messages.show({.caption = QStringLiteral("Error"),
                                 .text = text,
                                 .icon = core::MessageIcon::Error,
                                 .sound = core::MessageSound::Error});
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    // Checks the four text boxes in order and reports the first that cannot be converted, before
    // any margin is checked.
    for (QLineEdit* edit : {ui->ReportName, ui->Title1, ui->Title2, ui->Title3}) {
        if (!core::toTableText(edit->text())) {
            return refuse(edit, QStringLiteral("The text contains characters that cannot be "
                                               "printed on a report."));
        }
    }
    const std::array<QLineEdit*, 4> margins{ui->TopMargin, ui->BottomMargin, ui->LeftMargin,
                                            ui->RightMargin};
    // The problem's margin index follows the order top, bottom, left, right of the array. The
    // check uses the paper size and the landscape box as ticked now.
    if (const auto problem = reports::CheckMargins(
            {margins[0]->text(), margins[1]->text(), margins[2]->text(), margins[3]->text()},
            services_.dialogs.paperSize(), ui->LandOrient->isChecked())) {
        return refuse(margins[static_cast<size_t>(problem->margin)], problem->message);
    }
    // The rest (fonts chosen in the fonts window, items set in the layout) as the file would
    // refuse it, told before anything is written.
    reports::ReportDefinition trial = services_.definition;
    saveOutVars(trial);
    if (const auto problem = reports::ReportProblem(trial)) {
        return refuse(ui->ReportName, QStringLiteral("The report cannot be saved: %1.")
                                          .arg(QString::fromStdString(*problem)));
    }
    return true;
}

void TUserReport::SaveOutVars() {
    saveOutVars(services_.definition);
}

void TUserReport::saveOutVars(reports::ReportDefinition& d) const {
    d.NumLines = static_cast<int16_t>(reports::ReadWholeNumber(ui->NumLines->text()));
    // A margin or text that cannot be read keeps the value the definition already holds, rather
    // than stopping the copy.
    const auto margin = [](const QLineEdit* edit, double& into) {
        if (const std::optional<double> inches = reports::ReadInches(edit->text())) into = *inches;
    };
    margin(ui->TopMargin, d.TopMargin);
    margin(ui->BottomMargin, d.BottomMargin);
    margin(ui->LeftMargin, d.LeftMargin);
    margin(ui->RightMargin, d.RightMargin);
    const auto text = [](const QLineEdit* edit, size_t length, Blanks blanks, std::string& into) {
        if (const std::optional<std::string> bytes = typedText(edit, length, blanks)) into = *bytes;
    };
    text(ui->ReportName, 30, Blanks::Trim, d.ReportName);
    text(ui->Title1, 80, Blanks::Keep, d.Title1);
    text(ui->Title2, 80, Blanks::Keep, d.Title2);
    text(ui->Title3, 80, Blanks::Keep, d.Title3);
    d.CharsPerLine = static_cast<int16_t>(ui->Chars150->isChecked()   ? 150
                                          : ui->Chars120->isChecked() ? 120
                                                                      : 90);
    d.ColumnHeaders = ui->ColumnHeaders->isChecked();
    d.PageNumbers = ui->PageNumbers->isChecked();
    d.LandOrient = ui->LandOrient->isChecked();
    d.DateOnPage = ui->DateOnPage->isChecked();
    d.HorzLines = ui->HorzLines->isChecked();
    d.VertLines = ui->VertLines->isChecked();
    d.UseTotals = ui->UseTotals->isChecked();
    d.Level1Group = ui->Level1Group->isChecked();
    // A Level 2 box left ticked while disabled is saved as off whenever Level 1 is off.
    d.Level2Group = d.Level1Group && ui->Level2Group->isChecked();
}

bool TUserReport::stillTheOpenedReport(const QString& nothingDone) {
    // Rereads the record from the file rather than trusting the list shown earlier. Only
    // ReportFileError is caught, and any other exception passes to the caller.
    const reports::ReportFile file(reports::ReportFilePath(services_.settings.ProgramDirectory));
    std::optional<std::string> name;
    try {
        name = file.load(recordNumber_).ReportName;
    } catch (const reports::ReportFileError&) {
        // Gone, shortened or unreadable: whichever, it is not the report opened here.
    }
    if (name && *name == nameAtOpen_) return true;
    services_.messages.show(
        {.caption = QStringLiteral("Error"),
         .text = QStringLiteral("The report file was changed by another user of the program "
                                "after the report list was shown: report %1 is no longer "
                                "\"%2\".  %3")
                     .arg(recordNumber_ + 1)
                     .arg(core::fromTableText(nameAtOpen_), nothingDone),
         .icon = core::MessageIcon::Error,
         .sound = core::MessageSound::Error});
    return false;
}

void TUserReport::UpdateButtonClick() {
    // The definition is written only after both checks pass, so a refused Update leaves it as the
    // boxes last set it.
    if (!NumLinesOk()) return;
    if (!inputOk()) return;
    SaveOutVars();
    // By now the definition already holds the new name. Yes appends it as a new report and No
    // replaces the old record, while Cancel returns with the definition changed but the file
    // untouched.
    if (mode_ == Mode::Modify && services_.definition.ReportName != nameAtOpen_) {
        const core::MessageButton answer = services_.messages.show(
            {.caption = QStringLiteral("Warning"),
             .text = QStringLiteral("Report Title has changed!  Do you wish to save this as a new "
                                    "report?   (YES saves as new report.  NO overwrites old "
                                    "report.  CANCEL aborts.)"),
             .buttons = core::MessageButtons::YesNoCancel,
             .icon = core::MessageIcon::Error,
             .sound = core::MessageSound::Error});
        if (answer == core::MessageButton::Cancel) return;
        // The mode stays NewReport from here on, and mode() reports it to the caller.
        if (answer == core::MessageButton::Yes) mode_ = Mode::NewReport;
    }
    reports::ReportFile file(reports::ReportFilePath(services_.settings.ProgramDirectory));
    try {
        if (mode_ == Mode::NewReport) {
            // The number the file gives, not the length of our list: another copy of the
            // program may have added reports since the list was read.
            recordNumber_ = file.append(services_.definition);
        } else {
            // Only a replace needs the check; an append changes no record that another copy of the
            // program may have moved.
            if (!stillTheOpenedReport(QStringLiteral("Nothing was saved.  Answer Yes when saving "
                                                     "under a new name to keep the report as a "
                                                     "new one.")))
                return;
            file.replace(recordNumber_, services_.definition);
        }
    } catch (const reports::ReportFileError& error) {
        services_.messages.show({.caption = QStringLiteral("Error"),
                                 .text = error.message(),
                                 .icon = core::MessageIcon::Error,
                                 .sound = core::MessageSound::Error});
        return;
    }
    // Set only after the file call has returned without error, so the caller rereads the list only
    // when the file changed.
    fileChanged_ = true;
    accept();
}

void TUserReport::DeleteButtonClick() {
    const core::MessageButton answer = services_.messages.show(
        {.caption = QStringLiteral("Warning"),
         .text = QStringLiteral("Are you sure you want to delete this report?"),
         .buttons = core::MessageButtons::YesNo,
         .defaultButton = core::MessageButton::No,
         .icon = core::MessageIcon::Question,
         .sound = core::MessageSound::Question});
    if (answer != core::MessageButton::Yes) return;
    // The record is checked after the user confirms, so the file is read as it is at the moment of
    // deleting.
    if (!stillTheOpenedReport(QStringLiteral("Nothing was deleted."))) return;
    try {
        reports::ReportFile(reports::ReportFilePath(services_.settings.ProgramDirectory))
            .remove(recordNumber_);
    } catch (const reports::ReportFileError& error) {
        services_.messages.show({.caption = QStringLiteral("Error"),
                                 .text = error.message(),
                                 .icon = core::MessageIcon::Error,
                                 .sound = core::MessageSound::Error});
        return;
    }
    recordNumber_ = -1;
    fileChanged_ = true;
    accept();
}

void TUserReport::CancelButtonClick() {
    reject();
}

// The first page of the report as the boxes now describe it, over the open inventory, without
// saving anything or changing the current definition.
void TUserReport::SampleButtonClick() {
    // The && stops at the first failure, so a bad line count is reported without also checking the
    // other boxes.
    if (!NumLinesOk() || !inputOk()) return;
    reports::ReportDefinition sample = services_.definition;
    saveOutVars(sample);
    reports::ReportPages pages;
    try {
        // The sample reads the inventory through its own reader over the open table.
        std::unique_ptr<dbase::Table> reader = core::OpenReader(services_.table, nullptr);
        const reports::ReportGenerator generator(sample, services_.settings, services_.intl,
                                                 services_.today ? services_.today()
                                                                 : dbase::Date{});
        FirstPageOnly progress;
        const reports::ReportResult result =
            reports::ProduceReport(generator, sample, *reader,
                                   {.mode = reports::OutputMode::Preview,
                                    .pages = &pages,
                                    .paper = services_.dialogs.paperSize()},
                                   progress);
        // A problem reported in the result is shown as a notice, but the pages laid out so far are
        // still previewed.
        if (!result.problem.isEmpty()) {
            notice(QStringLiteral("Notice"), result.problem);
        }
    } catch (const std::exception& error) {
        services_.messages.show({.caption = QStringLiteral("Error"),
                                 .text = QString::fromLocal8Bit(error.what()),
                                 .icon = core::MessageIcon::Error,
                                 .sound = core::MessageSound::Error});
        return;
    }
    // The preview title uses the name as typed in the box, which may differ from the name in the
    // definition.
    showSample(pages, sample.ReportName);
}
