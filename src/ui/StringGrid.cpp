/*
 * Sets up a QTableWidget as the program's string grid in one call: row and column counts, no row
 * headers, fixed section sizes, an inert left-aligned title row, fixed scroll bar policies, single
 * selection and no word wrap.
 */
#include "ui/StringGrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace ui {

void SetUpStringGrid(QTableWidget* grid, int columns, int rows) {
    grid->setColumnCount(columns);
    grid->setRowCount(rows);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
}

} // namespace ui
