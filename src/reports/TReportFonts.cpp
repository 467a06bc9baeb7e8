/*
 * Lets the user set each of a report's four fonts through the font dialog, writing every choice
 * straight into the definition it was given. The constructor connects the four buttons to
 * chooseFont and fills the four edits once through showFonts. chooseFont presets the dialog from
 * the stored font and checks that the chosen family name can be stored as table text. It then
 * clamps the size and copies the name, size, colour and styles back before refreshing that font's
 * edit. OK only accepts, since every change has already reached the definition.
 */
#include "reports/TReportFonts.h"

#include "ui_TReportFonts.h"

#include "core/Cp1252.h"
#include "core/DialogService.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "ui/QtMessageService.h"
#include "ui/WindowAppearance.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The two limits are both the dialog's allowed range and the clamp on what comes back, so a size
// stored by chooseFont always lies in 6..16.
constexpr int kSmallestSize = 6; // points: what a report still prints legibly
constexpr int kLargestSize = 16;
// Longer names are cut to this many characters when stored, and FontText then shows the cut name.
constexpr size_t kFontNameLength = 50;

} // namespace

// The message service made here is handed to ownMessages_ only after the target constructor has
// run, so it is deleted with the dialog while messages_ keeps referring to the same object.
TReportFonts::TReportFonts(const core::Settings& settings, core::DialogService& dialogs,
                           reports::ReportDefinition& definition, QWidget* parent)
    : TReportFonts(settings, dialogs, *new ui::QtMessageService, definition, parent) {
    ownMessages_.reset(&messages_);
}

TReportFonts::TReportFonts(const core::Settings& settings, core::DialogService& dialogs,
                           core::MessageService& messages, reports::ReportDefinition& definition,
                           QWidget* parent)
    : ProgramDialog(settings, parent), ui(std::make_unique<Ui::TReportFonts>()), dialogs_(dialogs),
      messages_(messages), definition_(definition) {
    ui->setupUi(this);
    finishDesign({.fontPixels = 13, .colors = &core::Settings::ReportWindowColors});
    connect(ui->TitleFontButton, &QPushButton::clicked, this, &TReportFonts::TitleFontButtonClick);
    connect(ui->ColumnFontButton, &QPushButton::clicked, this,
            &TReportFonts::ColumnFontButtonClick);
    connect(ui->BodyFontButton, &QPushButton::clicked, this, &TReportFonts::BodyFontButtonClick);
    connect(ui->FootnoteFontButton, &QPushButton::clicked, this,
            &TReportFonts::FootnoteFontButtonClick);
    connect(ui->OkButton, &QPushButton::clicked, this, &TReportFonts::OkButtonClick);
    showFonts();
}

TReportFonts::~TReportFonts() = default;

QString TReportFonts::FontText(const reports::ReportFont& font) {
    // The stored name is table text and is converted before it is shown; FontName "Arial" with
    // FontSize 8 gives "Arial 8pt".
    return QStringLiteral("%1 %2pt").arg(core::fromTableText(font.FontName)).arg(font.FontSize);
}

void TReportFonts::showFonts() {
    ui->TitleFont->setText(FontText(definition_.TitleFont));
    ui->ColumnFont->setText(FontText(definition_.ColumnFont));
    ui->BodyFont->setText(FontText(definition_.BodyFont));
    ui->FootnoteFont->setText(FontText(definition_.FootnoteFont));
}

void TReportFonts::FormShow() {
    SetColors();
    ui->OkButton->setDefault(true);
    ui->TitleFontButton->setFocus();
}

void TReportFonts::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    for (QLineEdit* edit : {ui->TitleFont, ui->ColumnFont, ui->BodyFont, ui->FootnoteFont})
        ui::PaintControl(edit, colors, ui::ColorPart::Edit);
}

void TReportFonts::chooseFont(reports::ReportFont& font, QLineEdit* edit, const QString& title) {
    QFont preset(core::fromTableText(font.FontName));
    // A stored size outside the range is clamped before presetting, so a stored 20 opens the
    // dialog at 16.
    preset.setPointSize(std::clamp<int>(font.FontSize, kSmallestSize, kLargestSize));
    preset.setBold(font.Bold);
    preset.setItalic(font.Italic);
    preset.setUnderline(font.Underline);
    preset.setStrikeOut(font.StrikeOut);
    const std::optional<core::FontChoice> choice =
        dialogs_.getFont({.title = title,
                          .font = preset,
                          .color = ui::colorFromSetting(font.FontColor),
                          .showEffects = true,
                          .minPointSize = kSmallestSize,
                          .maxPointSize = kLargestSize});
    // A cancelled dialog leaves both the font and its edit as they were.
    if (!choice) return;
    const std::optional<std::string> name = core::toTableText(choice->font.family());
    // A family whose name cannot be converted to table text is refused, and the font keeps every
    // one of its old values.
    if (!name) {
        messages_.show({.caption = QStringLiteral("Error"),
                        .text = QStringLiteral("The name of the font %1 cannot be stored with "
                                               "the report.  Please choose another font.")
                                    .arg(choice->font.family()),
                        .icon = core::MessageIcon::Warning,
                        .sound = core::MessageSound::Exclamation});
        return;
    }
    font.FontName = name->substr(0, kFontNameLength);
    // A font given in pixels has no point size; the limits hold whatever the dialog returned.
    const int points = choice->font.pointSize() > 0 ? choice->font.pointSize() : font.FontSize;
    // The dialog's answer is clamped again: 18pt is stored as 16 and 4pt as 6, while a pixel-sized
    // font keeps its old size, clamped.
    font.FontSize = static_cast<int16_t>(std::clamp(points, kSmallestSize, kLargestSize));
    font.FontColor = ui::settingFromColor(choice->color);
    font.Bold = choice->font.bold();
    font.Italic = choice->font.italic();
    font.Underline = choice->font.underline();
    font.StrikeOut = choice->font.strikeOut();
    // Only this font's edit is refreshed; the other three edits are not touched.
    edit->setText(FontText(font));
}

void TReportFonts::TitleFontButtonClick() {
    chooseFont(definition_.TitleFont, ui->TitleFont, QStringLiteral("Titles Font"));
}

void TReportFonts::ColumnFontButtonClick() {
    chooseFont(definition_.ColumnFont, ui->ColumnFont, QStringLiteral("Column Header Font"));
}

void TReportFonts::BodyFontButtonClick() {
    chooseFont(definition_.BodyFont, ui->BodyFont, QStringLiteral("Report Body Font"));
}

void TReportFonts::FootnoteFontButtonClick() {
    chooseFont(definition_.FootnoteFont, ui->FootnoteFont, QStringLiteral("Footnote Font"));
}

void TReportFonts::OkButtonClick() {
    // Nothing is copied here, because each choice was written into the definition as it was made.
    accept();
}
