/*
 * A modal window where the user edits the thirteen colors of one kind of window as a working set,
 * painting sample controls in them as they change. The working set starts from StartingColors for
 * the kind. Each color button opens the dialog service's color picker for its one color, and
 * choosing a predefined combination replaces the whole set; every change repaints all samples.
 * Only OK writes the set back through StoreColors, and run returns whether that changed a stored
 * color, so Cancel writes nothing to the settings.
 */
#include "appearance/TColorConfig.h"

#include "ui_TColorConfig.h"

#include "appearance/ColorSchemes.h"
#include "core/DialogService.h"
#include "core/MessageService.h"
#include "ui/WindowAppearance.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <optional>

namespace {

using C = core::WindowColor::Index;

} // namespace

TColorConfig::TColorConfig(Services services, QWidget* parent)
    : ProgramDialog(services.settings, parent), ui(std::make_unique<Ui::TColorConfig>()),
      services_(services), working_(appearance::StartingColors(services.settings, services.kind)) {
    ui->setupUi(this);
    finishDesign({.fontPixels = 13, .moveUp = true});

    // Position 0 is the empty entry meaning no combination, so scheme n sits at position n;
    // ColorSetsChange depends on this when it subtracts one.
    ui->ColorSets->addItem(QString());
    for (const appearance::ColorScheme& scheme : appearance::ColorSchemes())
        ui->ColorSets->addItem(QString::fromLatin1(scheme.name));

    // Several buttons read "Text" or "Background"; a screen reader says whose.
    for (const appearance::ColorGroup& group : appearance::ColorGroups()) {
        for (const appearance::ColorButton& button : group.buttons) {
            // findChild returns null for a name the form lacks, and that button is then simply
            // left without a description.
            if (auto* control = findChild<QPushButton*>(QString::fromLatin1(button.objectName)))
                control->setAccessibleName(QString::fromLatin1(button.description));
        }
    }
    ui->EditBox->setAccessibleName(QStringLiteral("Edit Box Sample"));
    ui->ComboBox->setAccessibleName(QStringLiteral("Combo Box Sample"));
    ui->ListBox->setAccessibleName(QStringLiteral("List Box Sample"));
    ui->RadioButton->setAccessibleName(QStringLiteral("Radio Button Sample"));
    ui->CheckBox->setAccessibleName(QStringLiteral("Check Box Sample"));
    ui->ColorSets->setAccessibleName(QStringLiteral("Predefined Color Combinations"));

    connect(ui->MainBack, &QPushButton::clicked, this, &TColorConfig::MainBackClick);
    connect(ui->MajorTitles, &QPushButton::clicked, this, &TColorConfig::MajorTitlesClick);
    connect(ui->MinorTitles, &QPushButton::clicked, this, &TColorConfig::MinorTitlesClick);
    connect(ui->RadioText, &QPushButton::clicked, this, &TColorConfig::RadioTextClick);
    connect(ui->RadioBack, &QPushButton::clicked, this, &TColorConfig::RadioBackClick);
    connect(ui->CheckText, &QPushButton::clicked, this, &TColorConfig::CheckTextClick);
    connect(ui->CheckBack, &QPushButton::clicked, this, &TColorConfig::CheckBackClick);
    connect(ui->EditBoxText, &QPushButton::clicked, this, &TColorConfig::EditBoxTextClick);
    connect(ui->EditBoxBack, &QPushButton::clicked, this, &TColorConfig::EditBoxBackClick);
    connect(ui->ComboText, &QPushButton::clicked, this, &TColorConfig::ComboTextClick);
    connect(ui->ComboBack, &QPushButton::clicked, this, &TColorConfig::ComboBackClick);
    connect(ui->ListText, &QPushButton::clicked, this, &TColorConfig::ListTextClick);
    connect(ui->ListBack, &QPushButton::clicked, this, &TColorConfig::ListBackClick);
    // Chosen by the user, with the mouse or the arrow keys; not when the window sets the list.
    connect(ui->ColorSets, &QComboBox::activated, this, &TColorConfig::ColorSetsChange);
    connect(ui->Ok, &QPushButton::clicked, this, &TColorConfig::OkClick);
    connect(ui->Cancel, &QPushButton::clicked, this, &TColorConfig::CancelClick);
}

TColorConfig::~TColorConfig() = default;

bool TColorConfig::run(QWidget* parent, Services services) {
    TColorConfig window(services, parent);
    // The dialog's own result is not used; the answer is whatever OkClick recorded from
    // StoreColors.
    window.exec();
    return window.colorsChanged();
}

void TColorConfig::FormShow() {
    // Each showing starts the list on the empty entry. activated does not fire for this, so it
    // does not reset the working colors.
    ui->ColorSets->setCurrentIndex(0);
    SetColors();
    ui->MainBack->setFocus();
}

void TColorConfig::SetColors() {
    // Samples are painted from the working set, not the stored settings, so unsaved choices are
    // visible at once.
    const ui::WindowColors colors = ui::WindowColors::fromSettings(working_);
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControls({ui->WindowLabel, ui->RadioLabel, ui->CheckLabel, ui->EditLabel,
                       ui->ComboLabel, ui->ListLabel},
                      colors, ui::ColorPart::Headline);
    ui::PaintControl(ui->ColorSetsLabel, colors, ui::ColorPart::Label);
    ui::PaintControl(ui->RadioButton, colors, ui::ColorPart::Radio);
    ui::PaintControl(ui->CheckBox, colors, ui::ColorPart::Check);
    ui::PaintControl(ui->EditBox, colors, ui::ColorPart::Edit);
    ui::PaintControls({ui->ComboBox, ui->ColorSets}, colors, ui::ColorPart::Combo);
    ui::PaintControl(ui->ListBox, colors, ui::ColorPart::List);
}

void TColorConfig::chooseColor(C color) {
    const appearance::ColorButton& button = appearance::ButtonOfColor(color);
    // The picker opens on the color currently in the working set and is titled with that button's
    // full description.
    const std::optional<QColor> chosen =
        services_.dialogs.getColor({.title = QString::fromLatin1(button.description),
                                    .color = ui::colorFromSetting(working_[color])});
    // Nothing changes when the picker is cancelled (no value) or returns an invalid color.
    if (!chosen || !chosen->isValid()) return;
    working_[color] = ui::settingFromColor(*chosen);
    // Painting every sample again shows the one color on each sample that uses it.
    SetColors();
}

void TColorConfig::MainBackClick() {
    chooseColor(C::MainBackground);
}
void TColorConfig::MajorTitlesClick() {
    chooseColor(C::MajorTitle);
}
void TColorConfig::MinorTitlesClick() {
    chooseColor(C::MinorTitle);
}
void TColorConfig::RadioTextClick() {
    chooseColor(C::RadioText);
}
void TColorConfig::RadioBackClick() {
    chooseColor(C::RadioBackground);
}
void TColorConfig::CheckTextClick() {
    chooseColor(C::CheckText);
}
void TColorConfig::CheckBackClick() {
    chooseColor(C::CheckBackground);
}
void TColorConfig::EditBoxTextClick() {
    chooseColor(C::EditText);
}
void TColorConfig::EditBoxBackClick() {
    chooseColor(C::EditBackground);
}
void TColorConfig::ComboTextClick() {
    chooseColor(C::ComboText);
}
void TColorConfig::ComboBackClick() {
    chooseColor(C::ComboBackground);
}
void TColorConfig::ListTextClick() {
    chooseColor(C::ListBoxText);
}
void TColorConfig::ListBackClick() {
    chooseColor(C::ListBoxBackground);
}

void TColorConfig::ColorSetsChange() {
    const int position = ui->ColorSets->currentIndex();
    const auto schemes = appearance::ColorSchemes();
    // Position 0 is the empty entry and -1 means no selection; both leave the working colors as
    // they are. Position 3, for example, picks schemes[2], "Midnight Black".
    if (position < 1 || position > static_cast<int>(schemes.size())) return;
    // This replaces all thirteen working colors, discarding any single colors chosen before.
    working_ = appearance::SchemeColors(schemes[static_cast<size_t>(position - 1)]);
    SetColors();
}

void TColorConfig::OkClick() {
    // For kind 6 the same thirteen colors go into all five stored sets.
    changed_ = appearance::StoreColors(services_.settings, services_.kind, working_);
    accept();
}

void TColorConfig::CancelClick() {
    // Cancel only closes the window; the working colors are dropped and no stored set is touched.
    reject();
}
