/*
 * Wires the main window's table view to an InventoryModel over the dbase table and sends row
 * activation to the Edit action. The constructor fixes the view to single whole-row selection with
 * no edit triggers and makes this object the view's event filter. attach() builds the model once.
 * After that, a change of grid row moves the table's cursor (syncCursor), and a stored record
 * moves the grid back to the table's current record (selectCurrent). syncCursor, selectCurrent and
 * applyViewerOptions do nothing until attach() has run.
 */
#include "app/MainGrid.h"

#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "editing/PickLists.h"
#include "viewing/InventoryModel.h"
#include "viewing/ViewerOptions.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>

MainGrid::MainGrid(QTableView& grid, QAction& editCommand, core::MessageService& messages,
                   QObject* parent)
    : QObject(parent), grid_(grid), editCommand_(editCommand), messages_(messages) {
    // Every row is a fixed 20 pixels high.
    grid_.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_.verticalHeader()->setDefaultSectionSize(20);
    grid_.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_.setSelectionMode(QAbstractItemView::SingleSelection);
    grid_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_.installEventFilter(this);
    // The trigger test runs at click time, so if the viewer options later allow double-click
    // editing, the view edits the cell in place and the edit window is not opened.
    connect(&grid_, &QAbstractItemView::doubleClicked, this, [this] {
        // Where a double click edits the cell in place, the grid has it.
        if (!(grid_.editTriggers() & QAbstractItemView::DoubleClicked)) openRecord();
    });
}

void MainGrid::attach(dbase::Table& table, std::vector<QString> titles,
                      std::function<void()> recordStored) {
    // A second call changes nothing: its table, titles and callback are ignored. The model is
    // owned by this object.
    if (model_) return;
    model_ = new viewing::InventoryModel(table, std::move(titles), this);
    grid_.setModel(model_);
    // The selection model exists only after setModel, so this connection must follow it.
    connect(grid_.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { syncCursor(); });
    model_->setMessageService(&messages_);
    connect(model_, &viewing::InventoryModel::recordStored, this,
            [this, recordStored = std::move(recordStored)] {
                // The grid is moved to the stored record before the caller's callback runs, so the
                // callback sees that row as current.
                selectCurrent();
                recordStored();
            });
    connect(model_, &viewing::InventoryModel::readFailed, this, [this](const QString& message) {
        messages_.show({.caption = QStringLiteral("Error"),
                        .text = message,
                        .icon = core::MessageIcon::Error});
    });
}

void MainGrid::applyViewerOptions(const core::Settings& settings, editing::PickLists* pickLists) {
    if (!model_) return;
    // Catalogue pick list numbers start at 1 and the enum starts at 0. For example, a field with
    // pickList 1 maps to PickList value 0.
    auto listOf = [](int number) {
        return static_cast<editing::PickList>(core::catalogueField(number).pickList - 1);
    };
    viewing::GridPickLists lists;
    // Without pick lists, the grid's lists stay empty: no entries are offered and typed values are
    // kept nowhere.
    if (pickLists) {
        lists.entries = [pickLists, listOf](int number) { return pickLists->grid(listOf(number)); };
        lists.offer = [pickLists, listOf](int number, const std::string& value) {
            pickLists->AddToListTwwDB(listOf(number), value);
        };
    }
    viewing::ApplyViewerOptions(grid_, *model_, settings, std::move(lists));
    selectCurrent();
}

void MainGrid::syncCursor() {
    if (!model_) return;
    const QModelIndex current = grid_.currentIndex();
    // With no current cell, the table's cursor stays where it is.
    if (current.isValid()) model_->moveTo(current.row());
}

void MainGrid::selectCurrent() {
    if (!model_ || model_->rowCount() == 0) return;
    // A negative rowOfCurrent falls back to row 0. The current column is kept, or column 0 when
    // there is none.
    const int row = std::max(0, model_->rowOfCurrent());
    const QModelIndex index = model_->index(row, std::max(0, grid_.currentIndex().column()));
    grid_.setCurrentIndex(index);
    grid_.scrollTo(index);
}

void MainGrid::editCurrent(bool inPlace) {
    // Editing in place needs a valid current cell. Otherwise the Edit action is triggered, so its
    // enabled state decides whether anything opens.
    if (inPlace && grid_.currentIndex().isValid())
        grid_.edit(grid_.currentIndex());
    else
        editCommand_.trigger();
}

void MainGrid::postEdit() {
    grid_.setFocus(); // the open cell editor commits as it loses the focus
}

void MainGrid::cancelEdit() {
    // Only a focused widget inside the grid (an open cell editor) gets the Escape.
    if (QWidget* editor = QApplication::focusWidget(); editor && grid_.isAncestorOf(editor)) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(editor, &escape); // the delegate drops the change
    }
}

// Enter or a double click on a row: the record in the edit window (read-only in browse mode).
void MainGrid::openRecord() {
    if (!grid_.currentIndex().isValid()) return;
    editCommand_.trigger();
}

bool MainGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // While a cell is being edited, Enter belongs to its editor (the key reaches the grid
        // only as it passes up from the editor, which holds the focus).
        const QWidget* focus = QApplication::focusWidget();
        // Editing counts as on when the focus is in one of the grid's children.
        bool editing = focus && focus != &grid_ && grid_.isAncestorOf(focus);
        // It also counts as on when any direct child of the viewport is visible, which covers a
        // cell editor that does not hold the focus.
        for (const QWidget* editor :
             grid_.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            editing = editing || editor->isVisible();
        // The keypad flag is ignored, so keypad Enter counts. Enter with Shift, Ctrl or Alt does
        // not.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !editing) {
            openRecord();
            // Consuming the key keeps the view from handling Enter itself.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
