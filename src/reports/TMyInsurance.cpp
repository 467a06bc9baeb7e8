/*
 * A dialog that edits the insurer details held in core::Settings. FormShow copies the three tick
 * boxes and three texts from the settings into the controls, and SetColors paints them. Closing
 * goes through done. done calls FormClose, which converts every text to the settings' byte form
 * before storing any of them. Only when all three texts convert are the texts and tick boxes
 * written back.
 */
#include "reports/TMyInsurance.h"

#include "ui_TMyInsurance.h"

#include "core/Cp1252.h"
#include "core/MessageService.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QLineEdit>

#include <optional>
#include <string>

TMyInsurance::TMyInsurance(core::Settings& settings, core::MessageService& messages,
                           QWidget* parent)
    : ProgramDialog(settings, parent), ui(std::make_unique<Ui::TMyInsurance>()),
      settings_(settings), messages_(messages) {
    ui->setupUi(this);
    finishDesign({.fontPixels = 13, .colors = &core::Settings::ReportWindowColors});
    connect(ui->Button1, &QPushButton::clicked, this, &TMyInsurance::Button1Click);
}

TMyInsurance::~TMyInsurance() = default;

void TMyInsurance::FormShow() {
    SetColors();
    ui->PrintInsCo->setChecked(settings_.PrintInsuranceCompany);
    ui->PrintPolNum->setChecked(settings_.PrintPolicyNumber);
    ui->PrintStatement->setChecked(settings_.PrintStatement);
    // Settings hold the texts as bytes, so each is turned into a QString before the edit shows it.
    ui->InsCo->setText(core::fromTableText(settings_.InsuranceCompany));
    ui->PolNum->setText(core::fromTableText(settings_.PolicyNumber));
    ui->YourName->setText(core::fromTableText(settings_.YourName));
    ui->InsCo->setFocus();
}

void TMyInsurance::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    for (QLineEdit* edit : {ui->InsCo, ui->PolNum, ui->YourName})
        ui::PaintControl(edit, colors, ui::ColorPart::Edit);
    for (QCheckBox* box : {ui->PrintInsCo, ui->PrintPolNum, ui->PrintStatement})
        ui::PaintControl(box, colors, ui::ColorPart::Check);
    for (QLabel* label : {ui->InsCoLabel, ui->PolNumLabel, ui->YourNameLabel})
        ui::PaintControl(label, colors, ui::ColorPart::Label);
}

void TMyInsurance::Button1Click() {
    accept();
}

void TMyInsurance::done(int result) {
    // Both Accept and Reject come through here, so one bad text keeps the window open however the
    // user tried to close it.
    if (FormClose()) QDialog::done(result);
}

bool TMyInsurance::FormClose() {
    struct Text {
        QLineEdit* edit;
        std::string* setting;
        size_t length;
    };
    const Text texts[] = {{ui->InsCo, &settings_.InsuranceCompany, core::kInsuranceCompanyLength},
                          {ui->PolNum, &settings_.PolicyNumber, core::kPolicyNumberLength},
                          {ui->YourName, &settings_.YourName, core::kYourNameLength}};
    // Every text is checked before any is stored, so a refusal changes nothing.
    std::optional<std::string> bytes[std::size(texts)];
    // The texts are checked in the order InsCo, PolNum, YourName. The first one that fails gets
    // the focus and selection, and the loop stops there.
    for (size_t i = 0; i < std::size(texts); ++i) {
        bytes[i] = core::toTableText(texts[i].edit->text());
        if (!bytes[i]) {
            messages_.show({.caption = QStringLiteral("Error"),
                            .text = QStringLiteral("The text contains characters that cannot be "
                                                   "printed on a report."),
                            .icon = core::MessageIcon::Error});
            texts[i].edit->setFocus();
            texts[i].edit->selectAll();
            return false;
        }
    }
    for (size_t i = 0; i < std::size(texts); ++i)
        *texts[i].setting = bytes[i]->substr(0, texts[i].length);
    // The tick boxes are stored only once every text has passed, so a refused close leaves them
    // untouched as well.
    settings_.PrintInsuranceCompany = ui->PrintInsCo->isChecked();
    settings_.PrintPolicyNumber = ui->PrintPolNum->isChecked();
    settings_.PrintStatement = ui->PrintStatement->isChecked();
    return true;
}
