/*
 * A search window built as a grid with one row per catalogue field: a name cell, an options cell
 * and an editable criterion cell. The user types criteria level by level: "More" stores the cells
 * into typed_ through SaveFields and empties them for the next level, and "OK" stores the last
 * level, copies typed_ into inForce_ and calls Doit, which refreshes the table and reports whether
 * any record is left. operators_ holds one operator per field; for number and date rows it picks
 * the edit mask that CriterionDelegate applies, and the options window changes it. run returns the
 * settings' SearchActive flag after the window closes.
 */
#include "viewing/TMySearch.h"

#include "ui_TMySearch.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "ui/InputMask.h"
#include "viewing/TSearchOptions.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <cmath>
#include <optional>

namespace {

using viewing::SearchOperator;

// Grid row r shows field r + 1; operators_ and the catalogue use the 1-based field number.
constexpr int kFields = core::kFieldCount;
constexpr int kNameColumn = 0;
constexpr int kButtonColumn = 1;
constexpr int kCriteriaColumn = 2;

// Designed sizes of the grid, zoomed with the window.
constexpr int kNameWidth = 200;
constexpr int kButtonWidth = 20;
constexpr int kCriteriaWidth = 378;
// Designed row height in pixels at 100% zoom; FormShow scales this and the widths.
constexpr int kRowHeight = 18;

// Background of the options cell, used only on rows that have options.
const QColor kButtonGray(128, 128, 128);

// The editor of a criterion cell: number and date rows go through the edit mask of the row's
// operator; a text row takes no more characters than its field holds.
class CriterionDelegate : public QStyledItemDelegate {
public:
    using MaskFor = std::function<std::optional<ui::InputMask>(int catalogueNumber)>;

    // maskFor returns a mask for number and date rows and nullopt for text rows; the lambda built
    // in setUpGrid supplies it.
    CriterionDelegate(MaskFor maskFor, QObject* parent)
        : QStyledItemDelegate(parent), maskFor_(std::move(maskFor)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only a QLineEdit editor is shaped; any other editor is returned as created.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = qobject_cast<QLineEdit*>(editor);
        if (!box) return editor;
        const int field = index.row() + 1;
        // Masked rows follow the mask of the row's current operator; text rows only get a length
        // limit of core::FieldWidth for their field.
        if (const std::optional<ui::InputMask> mask = maskFor_(field))
            mask->applyTo(*box);
        else
            box->setMaxLength(core::FieldWidth(field));
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = qobject_cast<QLineEdit*>(editor);
        const std::optional<ui::InputMask> mask = maskFor_(index.row() + 1);
        if (!box || !mask) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        // For masked rows the stored text goes through layOut before it reaches the box, and
        // setModelData stores readBox's result, so the cell keeps what readBox returns rather than
        // the box's raw text.
        box->setText(mask->layOut(index.data().toString()));
    }

    // The editor covers the whole cell, not only the room the cell leaves for its text.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        // option.rect is the whole cell.
        editor->setGeometry(option.rect);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* box = qobject_cast<QLineEdit*>(editor);
        const std::optional<ui::InputMask> mask = maskFor_(index.row() + 1);
        if (!box || !mask) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        model->setData(index, mask->readBox(*box));
    }

private:
    MaskFor maskFor_;
};

// Enabled but neither selectable nor editable, so name and options cells cannot be typed into.
QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

core::Message errorMessage(const QString& text) {
    return core::Message{.caption = QStringLiteral("Error"),
                         .text = text,
                         .buttons = core::MessageButtons::Ok,
                         .icon = core::MessageIcon::Error};
}

// The hourglass while the table is read again through the filter.
class WaitCursor {
public:
    // The override cursor is pushed here and popped in the destructor, so every way out of Doit
    // restores the cursor.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TMySearch::TMySearch(Services services, QWidget* parent)
    : ProgramDialog(services.settings, parent), ui(std::make_unique<Ui::TMySearch>()),
      services_(std::move(services)) {
    ui->setupUi(this);
    // No button is default or auto-default, so Enter in the grid presses none of them.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setUpGrid();

    // Help that has nothing to open is not offered.
    ui->HelpButton->setEnabled(static_cast<bool>(services_.showHelp));
    connect(ui->OkButton, &QPushButton::clicked, this, &TMySearch::OkButtonClick);
    connect(ui->ExitButton, &QPushButton::clicked, this, &TMySearch::ExitButtonClick);
    connect(ui->ClearButton, &QPushButton::clicked, this, &TMySearch::ClearButtonClick);
    connect(ui->MoreButton, &QPushButton::clicked, this, &TMySearch::MoreButtonClick);
    connect(ui->HelpButton, &QPushButton::clicked, this, &TMySearch::HelpButtonClick);
    // The view reports a click only when press and release fall on the same cell.
    connect(ui->SearchGrid, &QTableWidget::cellClicked, this, &TMySearch::SearchGridMouseUp);
    // The grid itself receives key presses (F4), while mouse presses arrive at its viewport; both
    // are watched in eventFilter.
    ui->SearchGrid->installEventFilter(this);
    ui->SearchGrid->viewport()->installEventFilter(this);

    // FormCreate runs after the grid exists and sets every operator, so operators_ is filled
    // before any editor asks for a mask.
    FormCreate();
}

TMySearch::~TMySearch() = default;

void TMySearch::FormCreate() {
    finishDesign({.fontPixels = 12,
                  .colors = &core::Settings::SearchWindowColors,
                  .moveUp = true,
                  .wholeRun = true},
                 &services_.messages);
    // Every field starts with Equal; the index runs 1..kFields, so operators_ is indexed by field
    // number.
    for (int field = 1; field <= kFields; ++field)
        operators_[field] = SearchOperator::Equal;
}

void TMySearch::setUpGrid() {
    QTableWidget* grid = ui->SearchGrid;
    grid->setColumnCount(3);
    grid->setRowCount(kFields);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    // A click on the current cell opens its editor at once (SearchGridMouseUp): the view's own
    // SelectedClicked waits for the double-click time and then starts the editor over, losing
    // whatever was typed meanwhile.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->setHorizontalHeaderItem(kNameColumn, new QTableWidgetItem(QStringLiteral(" FIELD")));
    grid->setHorizontalHeaderItem(kButtonColumn, new QTableWidgetItem(QString()));
    // The criteria title starts at level 1; showLevel changes it as levels are added or cleared.
    grid->setHorizontalHeaderItem(kCriteriaColumn, new QTableWidgetItem(viewing::CriteriaTitle(1)));
    grid->setItemDelegateForColumn(
        kCriteriaColumn, new CriterionDelegate(
                             [this](int field) -> std::optional<ui::InputMask> {
                                 // Text rows get no mask, only the length limit in createEditor.
                                 if (!viewing::IsNumberRow(field) && !viewing::IsDateRow(field))
                                     return std::nullopt;
                                 // Built again each time an editor is created, from the row's
                                 // current operator and the table's date separator, so an operator
                                 // change reaches the cell only when a new editor opens.
                                 return ui::InputMask::fromEditMask(
                                     viewing::CriterionEditMask(field, operators_[field]),
                                     QLatin1Char(services_.table.dateFormat().separator));
                             },
                             grid));

    for (int row = 0; row < kFields; ++row) {
        const int field = row + 1;
        grid->setItem(row, kNameColumn, fixedItem(QString()));
        QTableWidgetItem* button = fixedItem(QString());
        // Only rows with options get the "..." cell; openOptions ignores clicks and F4 on the
        // other rows.
        if (viewing::RowHasOptions(field)) {
            button->setText(QStringLiteral("..."));
            button->setTextAlignment(Qt::AlignCenter);
            button->setBackground(kButtonGray);
        }
        grid->setItem(row, kButtonColumn, button);
        auto* criterion = new QTableWidgetItem(QString());
        // Criterion cells are the only editable cells of the grid.
        criterion->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        grid->setItem(row, kCriteriaColumn, criterion);
    }
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

bool TMySearch::run() {
    // The dialog's result is not used: the answer is whether a search is active afterwards, so
    // Exit after an earlier successful search still returns true.
    exec();
    return services_.settings.SearchActive;
}

void TMySearch::FormShow() {
    const core::Settings& settings = services_.settings;

    // Each showing starts a new query; the criteria in force stay until it starts.
    typed_.clear();
    QTableWidget* grid = ui->SearchGrid;
    const double zoom = ui::ZoomPercent(settings.ScaleFactor) / 100.0;
    // With a zoom of 125 percent, the name column is lround(200 × 1.25) = 250 and the criteria
    // column lround(472.5) = 473 pixels.
    const auto zoomed = [zoom](int pixels) { return static_cast<int>(std::lround(pixels * zoom)); };
    grid->setColumnWidth(kNameColumn, zoomed(kNameWidth));
    grid->setColumnWidth(kButtonColumn, zoomed(kButtonWidth));
    grid->setColumnWidth(kCriteriaColumn, zoomed(kCriteriaWidth));
    // Lets rows shrink below the header's usual minimum when the zoom is under 100 percent.
    grid->verticalHeader()->setMinimumSectionSize(1);
    // Cut, not rounded: 22 rounded-up rows would outgrow the zoomed grid and hide the last.
    grid->verticalHeader()->setDefaultSectionSize(static_cast<int>(kRowHeight * zoom));
    grid->horizontalHeader()->setFont(grid->font());
    grid->horizontalHeader()->setFixedHeight(zoomed(kRowHeight + 2));
    for (int row = 0; row < kFields; ++row) {
        const int field = row + 1;
        // Field names are read from the settings on each showing, indexed by field number.
        const QString name = core::fromTableText(settings.FieldDisplayNames[field]);
        grid->item(row, kNameColumn)->setText(QLatin1Char(' ') + name);
        grid->item(row, kButtonColumn)
            ->setData(Qt::AccessibleTextRole, viewing::RowHasOptions(field)
                                                  ? QStringLiteral("Options for ") + name
                                                  : QString());
    }
    // Only the cells are emptied; operators_ keeps each row's operator from one showing to the
    // next.
    emptyCriteriaColumn();
    showLevel();
    ui->MoreButton->setEnabled(true);
    SetColors();
    // Each showing starts on the first row's criterion cell.
    grid->setCurrentCell(0, kCriteriaColumn);
    grid->scrollToTop();
    grid->setFocus();
}

void TMySearch::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->SearchGrid, colors, ui::ColorPart::List);
}

void TMySearch::reject() {
    // The close box and Escape leave as "E&xit" does: the search stays as it was.
    ui->MoreButton->setEnabled(true);
    QDialog::reject();
}

void TMySearch::ExitButtonClick() {
    reject();
}

void TMySearch::HelpButtonClick() {
    // The button is disabled when no help callback was given, so this check only matters if the
    // handler is called directly.
    if (services_.showHelp) services_.showHelp(QStringLiteral("Search Window"));
}

// ---------------------------------------------------------------------------------------------
// The criteria

void TMySearch::emptyCriteriaColumn() {
    // Any open editor is committed and closed first; otherwise it would write its text back into a
    // cell this loop has just emptied.
    commitEdit();
    for (int row = 0; row < kFields; ++row)
        ui->SearchGrid->item(row, kCriteriaColumn)->setText(QString());
}

void TMySearch::showLevel() {
    // The title follows the level that typed_ reports.
    ui->SearchGrid->horizontalHeaderItem(kCriteriaColumn)
        ->setText(viewing::CriteriaTitle(typed_.level()));
}

// A cell still being typed in counts as typed.
void TMySearch::commitEdit() {
    QTableWidget* grid = ui->SearchGrid;
    // The grid holds no widgets of its own, so a widget at the current cell is its editor.
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    if (!editor) return;
    QAbstractItemDelegate* delegate = grid->itemDelegateForColumn(kCriteriaColumn);
    // Commit comes before close, so text still being typed reaches the cell before the editor goes
    // away.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TMySearch::error(const QString& text) {
    services_.messages.show(errorMessage(text));
}

bool TMySearch::SaveFields() {
    commitEdit();
    // cells[r] holds row r's text, that is, field r + 1.
    viewing::SearchCells cells;
    for (int row = 0; row < kFields; ++row)
        cells[static_cast<size_t>(row)] = ui->SearchGrid->item(row, kCriteriaColumn)->text();
    const viewing::SearchPassResult pass =
        typed_.addRows(cells, operators_, services_.table.dateFormat());
    switch (pass.result) {
    case viewing::SearchPass::Taken:
        return true;
    // Too many criteria discards every level typed so far and returns to level 1 with More usable
    // again.
    case viewing::SearchPass::TooMany:
        error(viewing::TooManyCriteriaMessage());
        emptyCriteriaColumn();
        typed_.clear();
        ui->MoreButton->setEnabled(true);
        showLevel();
        ui->SearchGrid->setFocus();
        return false;
    case viewing::SearchPass::Invalid:
        error(viewing::InvalidCriteriaMessage());
        // pass.row is passed as a field number; makeRowCurrent subtracts one to find the grid row.
        makeRowCurrent(pass.row, false);
        return false;
    case viewing::SearchPass::NothingEntered:
        break;
    }
    // Reached only when nothing was entered; every other result has already returned.
    error(viewing::NoCriteriaMessage());
    ui->SearchGrid->setFocus();
    return false;
}

void TMySearch::ClearSearch() {
    emptyCriteriaColumn();
    typed_.clear();
    ui->MoreButton->setEnabled(true);
    showLevel();
    ui->SearchGrid->setFocus();
}

void TMySearch::ClearButtonClick() {
    ClearSearch();
}

void TMySearch::MoreButtonClick() {
    if (SaveFields()) {
        emptyCriteriaColumn();
        // nextLevel returns the new level; from kMaxLevel on, More stays disabled until a clear, a
        // failed pass or a new showing re-enables it.
        const int level = typed_.nextLevel();
        showLevel();
        if (level >= viewing::SearchCriteria::kMaxLevel) ui->MoreButton->setEnabled(false);
    }
    ui->SearchGrid->setFocus();
}

void TMySearch::OkButtonClick() {
    // More is re-enabled whatever follows, including after the last level had disabled it.
    ui->MoreButton->setEnabled(true);
    if (!SaveFields()) return;
    // The typed criteria become the ones in force before Doit refreshes the table.
    inForce_ = typed_;
    if (Doit()) {
        accept();
        return;
    }
    services_.messages.show(core::Message{
        .caption = QStringLiteral("Notice"),
        .text = QStringLiteral("No valid matches found.  Search criteria will be cleared."),
        .buttons = core::MessageButtons::Ok,
        .icon = core::MessageIcon::Information});
    // When nothing matches, both the criteria in force and the typed ones are cleared, and the
    // window stays open at level 1.
    inForce_.clear();
    ClearSearch();
}

bool TMySearch::Doit() {
    const WaitCursor wait;
    core::Settings& settings = services_.settings;
    // A search that is already active is reopened first, when a reopen callback is given.
    if (settings.SearchActive && services_.reopenTable) services_.reopenTable();
    // A given enableEndSearch callback takes over marking the search active; without one the flag
    // is set directly.
    if (services_.enableEndSearch)
        services_.enableEndSearch();
    else
        settings.SearchActive = true;
    services_.table.refresh();
    // Any record left after the refresh counts as success.
    if (!services_.table.isEmpty()) return true;
    // With no match the search is ended through the callback, or by clearing the flag directly.
    if (services_.endSearch)
        services_.endSearch();
    else
        settings.SearchActive = false;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Row options

void TMySearch::SearchGridMouseUp(int row, int column) {
    // Clicks on the name column are ignored.
    if (row < 0 || row >= kFields) return;
    if (column == kButtonColumn) {
        openOptions(row + 1);
    } else if (column == kCriteriaColumn && pressedOnCurrent_) {
        QTableWidget* grid = ui->SearchGrid;
        grid->edit(grid->model()->index(row, kCriteriaColumn));
    }
}

bool TMySearch::eventFilter(QObject* watched, QEvent* event) {
    // Whether a click began on the cell that was current already, before the press moves it.
    if (watched == ui->SearchGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndex at =
            ui->SearchGrid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The filter sees the press before the view moves its current index, so this compares
        // against the cell that was current before the click.
        pressedOnCurrent_ = at.isValid() && at == ui->SearchGrid->currentIndex();
    }
    // F4 opens the options of the current row, for those who work from the keyboard.
    if (watched == ui->SearchGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4 && ui->SearchGrid->currentRow() >= 0) {
        openOptions(ui->SearchGrid->currentRow() + 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TMySearch::openOptions(int field) {
    // Rows without options ignore both clicks and F4.
    if (!viewing::RowHasOptions(field)) return;
    // The open editor is committed before the modal options window opens, so the typed text is
    // kept.
    commitEdit();
    const bool operatorRow = viewing::IsNumberRow(field) || viewing::IsDateRow(field);
    TSearchOptions options(services_.settings, this);
    options.setFieldName(core::fromTableText(services_.settings.FieldDisplayNames[field]));
    if (operatorRow) {
        // List position i stands for operator value i + 1, so these four entries must stay in the
        // order of SearchOperator starting at Equal.
        options.LoadList({QStringLiteral(" = "), QStringLiteral(" > "), QStringLiteral(" < "),
                          QStringLiteral(" > X < ")},
                         static_cast<int>(operators_[field]) - 1);
    } else {
        QStringList entries;
        // Without a pickEntries callback the list is empty.
        if (services_.pickEntries)
            for (const std::string& entry : services_.pickEntries(field))
                entries.push_back(core::fromTableText(entry));
        options.LoadList(entries);
    }
    // Cancelling leaves the operator and the cell unchanged.
    if (options.exec() != QDialog::Accepted) return;

    if (operatorRow) {
        const int chosen = options.selectedIndex();
        // With no entry chosen, the operator stays as it was.
        if (chosen < 0) return;
        operators_[field] = static_cast<SearchOperator>(chosen + 1);
        // The cell editor takes the new mask only when the row is entered again.
        makeRowCurrent(field, true);
        return;
    }
    // An empty choice leaves the cell's text as it was.
    if (const QString entry = options.selectedText(); !entry.isEmpty())
        ui->SearchGrid->item(field - 1, kCriteriaColumn)->setText(entry);
    makeRowCurrent(field, false);
}

void TMySearch::makeRowCurrent(int field, bool moveAwayFirst) {
    QTableWidget* grid = ui->SearchGrid;
    const int row = field - 1;
    // When the row is already current it is left and entered again; the last row has no row below
    // it, so it steps to the row above first.
    if (moveAwayFirst && grid->currentRow() == row)
        grid->setCurrentCell(row == kFields - 1 ? row - 1 : row + 1, kCriteriaColumn);
    grid->setCurrentCell(row, kCriteriaColumn);
    grid->setFocus();
}
