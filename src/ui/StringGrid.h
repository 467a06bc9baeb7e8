#pragma once

class QTableWidget;

namespace ui {

// A string grid as the program's windows show one: the given columns and rows under a plain
// title row, sizes fixed, one cell chosen at a time, no wrapping, a vertical scroll bar always
// and no horizontal one. Column widths are the window's to set.
void SetUpStringGrid(QTableWidget* grid, int columns, int rows);

} // namespace ui
