/*
 * The locate window. The component fills it through fillFields, selectField, setOptions, setValue
 * and setDefaultButton, then reads back selectedColumn, value, matchType and caseSensitive.
 * "First" and "Next" both go through locate, which passes the controls' current contents to the
 * LocateSearch given at construction. A match accepts the window; no match shows an information
 * message and leaves the window open. An event filter on the field combo box turns both default
 * buttons off while the box has focus and restores the remembered one when focus leaves, so Enter
 * in the list never starts a search.
 */
#include "viewing/TMyLocateDlg.h"

#include "ui_TMyLocateDlg.h"

#include "core/Settings.h"
#include "ui/FieldFocus.h"
#include "ui/WindowAppearance.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

// fillFields stores each field's column name under this role, and selectField and selectedColumn
// look it up and read it back under the same role.
constexpr int kColumnRole = Qt::UserRole; // each entry carries its field's column name

} // namespace

TMyLocateDlg::TMyLocateDlg(viewing::LocateSearch& locate, QWidget* parent)
    : ProgramDialog(locate.settings(), parent), ui(std::make_unique<Ui::TMyLocateDlg>()),
      locate_(locate) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui->PartialMatchStartBtn->setChecked(true);
    // The window filters the combo box's own events; eventFilter turns focus and key events into
    // the FieldNameComboBox handlers.
    ui->FieldNameComboBox->installEventFilter(this);
    connect(ui->FirstButton, &QPushButton::clicked, this, &TMyLocateDlg::FindFirst);
    connect(ui->NextButton, &QPushButton::clicked, this, &TMyLocateDlg::FindNextBtnClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->FieldNameComboBox, &QComboBox::activated, this,
            &TMyLocateDlg::FieldNameComboBoxChange);
    // Only the button asked for is pressed by Enter; the others are pressed when focused.
    for (QPushButton* button : {ui->FirstButton, ui->NextButton, ui->BitBtn1})
        button->setAutoDefault(false);
    finishDesign({.colors = &core::Settings::ConfigureWindowColors});
    ui->SearchValue->setFocus();
}

TMyLocateDlg::~TMyLocateDlg() = default;

void TMyLocateDlg::fillFields() {
    // The list is cleared first, so calling fillFields again does not list any field twice.
    ui->FieldNameComboBox->clear();
    for (const viewing::LocateField& field : locate_.listedFields())
        ui->FieldNameComboBox->addItem(field.title, QString::fromLatin1(field.column));
    // No entry is selected after filling, so selectedColumn returns "" until selectField or the
    // user picks one.
    ui->FieldNameComboBox->setCurrentIndex(-1);
}

void TMyLocateDlg::setDefaultButton(bool next) {
    // Remembered so that FieldNameComboBoxExit can restore this choice after
    // FieldNameComboBoxEnter has cleared both buttons.
    nextIsDefault_ = next;
    ui->NextButton->setDefault(next);
    ui->FirstButton->setDefault(!next);
}

bool TMyLocateDlg::selectField(const std::string& column) {
    // MatchFixedString compares case-insensitively, so a remembered "name" still finds an entry
    // stored as "NAME"; findData returns -1 when no entry matches.
    const int entry = ui->FieldNameComboBox->findData(QString::fromLatin1(column), kColumnRole,
                                                      Qt::MatchFixedString);
    if (entry < 0) return false;
    ui->FieldNameComboBox->setCurrentIndex(entry);
    return true;
}

void TMyLocateDlg::setOptions(viewing::MatchType matchType, bool caseSensitive) {
    ui->CaseSensitiveCheckBox->setChecked(caseSensitive);
    switch (matchType) {
    case viewing::MatchType::ExactMatch:
        ui->ExactMatchBtn->setChecked(true);
        break;
    case viewing::MatchType::PartialMatchStart:
        ui->PartialMatchStartBtn->setChecked(true);
        break;
    case viewing::MatchType::PartialMatchAny:
        ui->PartialMatchAnyBtn->setChecked(true);
        break;
    }
}

void TMyLocateDlg::setValue(const QString& value) {
    ui->SearchValue->setText(value);
}

std::string TMyLocateDlg::selectedColumn() const {
    const int entry = ui->FieldNameComboBox->currentIndex();
    // An index of -1 means no selection, which becomes the empty column name.
    if (entry < 0) return {};
    return ui->FieldNameComboBox->itemData(entry, kColumnRole).toString().toStdString();
}

QString TMyLocateDlg::value() const {
    return ui->SearchValue->text();
}

viewing::MatchType TMyLocateDlg::matchType() const {
    // When neither of the other two radio buttons is checked, the result is PartialMatchStart.
    if (ui->ExactMatchBtn->isChecked()) return viewing::MatchType::ExactMatch;
    if (ui->PartialMatchAnyBtn->isChecked()) return viewing::MatchType::PartialMatchAny;
    return viewing::MatchType::PartialMatchStart;
}

bool TMyLocateDlg::caseSensitive() const {
    return ui->CaseSensitiveCheckBox->isChecked();
}

void TMyLocateDlg::FormShow() {
    SetColors();
    // The value of the last locate is selected, so that typing replaces it.
    ui::FocusField(ui->SearchValue);
}

void TMyLocateDlg::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControls({ui->GroupBox1, ui->GroupBox2, ui->GroupBox3}, colors, ui::ColorPart::Label);
    ui::PaintControls({ui->ExactMatchBtn, ui->PartialMatchStartBtn, ui->PartialMatchAnyBtn}, colors,
                      ui::ColorPart::Radio);
    ui::PaintControl(ui->CaseSensitiveCheckBox, colors, ui::ColorPart::Check);
    ui::PaintControl(ui->SearchValue, colors, ui::ColorPart::Edit);
    ui::PaintControl(ui->FieldNameComboBox, colors, ui::ColorPart::Combo);
}

void TMyLocateDlg::locate(viewing::LocateFrom from) {
    // The window never moves the cursor itself; the search, and any move, happen in the
    // LocateSearch.
    const bool found = locate_.find(from, selectedColumn(), value(), matchType(), caseSensitive());
    if (found) {
        accept();
        return;
    }
    // Searching from the beginning without a match means nothing matches at all, while from the
    // next record it means nothing after the current record does; the window stays open either
    // way.
    locate_.tell(core::MessageIcon::Information, from == viewing::LocateFrom::Beginning
                                                     ? QStringLiteral("No matches found")
                                                     : QStringLiteral("No more matches found"));
}

void TMyLocateDlg::FindFirst() {
    locate(viewing::LocateFrom::Beginning);
}

void TMyLocateDlg::FindNextBtnClick() {
    locate(viewing::LocateFrom::NextRecord);
}

void TMyLocateDlg::FieldNameComboBoxChange() {
    ui->SearchValue->clear();
    // The value typed for the previous field is dropped on each activation, and focus moves to the
    // value box only once the drop-down list has closed.
    if (!ui->FieldNameComboBox->view()->isVisible()) ui->SearchValue->setFocus();
}

void TMyLocateDlg::FieldNameComboBoxEnter() {
    // Enter in the field list must not search.
    ui->NextButton->setDefault(false);
    ui->FirstButton->setDefault(false);
}

void TMyLocateDlg::FieldNameComboBoxExit() {
    setDefaultButton(nextIsDefault_);
}

bool TMyLocateDlg::FieldNameComboBoxKeyDown(int key) {
    // Only Return or Enter pressed while the drop-down list is showing is handled; returning false
    // lets the combo box process every other key as usual.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) ||
        !ui->FieldNameComboBox->view()->isVisible())
        return false;
    ui->FieldNameComboBox->hidePopup();
    ui->SearchValue->setFocus();
    return true;
}

bool TMyLocateDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->FieldNameComboBox) {
        switch (event->type()) {
        case QEvent::FocusIn:
            FieldNameComboBoxEnter();
            break;
        case QEvent::FocusOut:
            FieldNameComboBoxExit();
            break;
        case QEvent::KeyPress:
            // Returning true consumes the key, so the combo box does not also act on it.
            if (FieldNameComboBoxKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
