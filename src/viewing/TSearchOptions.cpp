/*
 * Builds the small list window that opens behind a search row. The constructor lays out the
 * design, makes the field title bold, and wires Ok, Cancel and a double click on an entry to
 * closing the window. The caller names the field, fills the list with LoadList, shows the window,
 * then reads selectedIndex or selectedText. Those give -1 or an empty string when no entry is
 * selected.
 */
#include "viewing/TSearchOptions.h"

#include "ui_TSearchOptions.h"

#include "core/Settings.h"

TSearchOptions::TSearchOptions(const core::Settings& settings, QWidget* parent)
    : ProgramDialog(settings, parent), ui(std::make_unique<Ui::TSearchOptions>()) {
    ui->setupUi(this);
    QFont title = designFont(12);
    title.setBold(true);
    ui->FieldNameLabel->setFont(title);
    finishDesign({.fontPixels = 12, .colors = &core::Settings::SearchWindowColors});
    // Cancel never becomes the default button by taking focus, so Return does not press it.
    ui->CancelButton->setAutoDefault(false);

    connect(ui->OkButton, &QPushButton::clicked, this, &TSearchOptions::OkButtonClick);
    connect(ui->CancelButton, &QPushButton::clicked, this, &TSearchOptions::CancelButtonClick);
    // A double click chooses the entry, as a press of Ok after selecting it would.
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TSearchOptions::OkButtonClick);
}

TSearchOptions::~TSearchOptions() = default;

void TSearchOptions::setFieldName(const QString& name) {
    ui->FieldNameLabel->setText(name);
    ui->ListBox1->setAccessibleName(name);
}

void TSearchOptions::LoadList(const QStringList& entries, int selected) {
    ui->ListBox1->clear();
    ui->ListBox1->addItems(entries);
    // A position outside the list, including -1, is not passed to setCurrentRow, so no row is made
    // current.
    if (selected >= 0 && selected < ui->ListBox1->count()) ui->ListBox1->setCurrentRow(selected);
}

int TSearchOptions::selectedIndex() const {
    const QListWidgetItem* item = ui->ListBox1->currentItem();
    // A current item counts only while it is also selected, so a focus mark on an unselected entry
    // is no choice.
    return item && item->isSelected() ? ui->ListBox1->row(item) : -1;
}

QString TSearchOptions::selectedText() const {
    const int at = selectedIndex();
    return at < 0 ? QString() : ui->ListBox1->item(at)->text();
}

void TSearchOptions::OkButtonClick() {
    accept();
}

void TSearchOptions::CancelButtonClick() {
    reject();
}

void TSearchOptions::FormShow() {
    SetColors();
    ui->ListBox1->setFocus();
}

void TSearchOptions::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->ListBox1, colors, ui::ColorPart::List);
    ui::PaintControl(ui->FieldNameLabel, colors, ui::ColorPart::Label);
}
