#pragma once

class QWidget;

// How a box takes the keyboard when the user does not put the cursor there with the mouse: the
// way Tab gives it, with what it holds selected, so that typing replaces the value instead of
// running into it ("2" typed into a Quantity of 1 must give 2, not 12).
namespace ui {

// Selects the whole text of an edit box or an editable combo box. A masked box (a date) gets
// no selection but its cursor on the first position, where typing fills the mask from the
// start. Other controls are left alone.
void SelectWholeText(QWidget* control);

// Gives the control the focus and selects its text as above, also when its window is not
// active yet (the selection then waits for it).
void FocusField(QWidget* control);

// Makes every edit box and combo box of the window select its text whenever it gets the focus
// from the program or from a page change, as it does from Tab. A click keeps its cursor where
// the mouse put it; returning to the window or from a drop-down list leaves the box as it was.
// Controls made later (cell editors of a grid) are not affected.
void SelectTextOnFocus(QWidget* window);

} // namespace ui
