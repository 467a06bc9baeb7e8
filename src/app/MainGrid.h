#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QTableView;

namespace core {
class MessageService;
struct Settings;
} // namespace core
namespace dbase {
class Table;
}
namespace editing {
class PickLists;
}
namespace viewing {
class InventoryModel;
}

// The main window's viewer grid: the model over the main table, the table's cursor following
// the grid's current row, and Enter or a double click on a row running the Edit command, so that
// it follows the command's state like every other way to it.
class MainGrid : public QObject {
public:
    MainGrid(QTableView& grid, QAction& editCommand, core::MessageService& messages,
             QObject* parent);

    // The model, made once the first table is open (none before).
    viewing::InventoryModel* model() const { return model_; }

    // Makes the model over the table with these column titles, unless it exists. A record stored
    // in the grid becomes current and `recordStored` runs.
    void attach(dbase::Table& table, std::vector<QString> titles,
                std::function<void()> recordStored);

    // The viewer configuration onto the grid (reads no record). The grid's combo boxes take the
    // grid's copies of the pick lists, and a value typed into one joins that copy.
    void applyViewerOptions(const core::Settings& settings, editing::PickLists* pickLists);

    // The table's cursor to the grid's current row, so that commands act on the record shown.
    void syncCursor();
    // The grid's current row to the table's current record.
    void selectCurrent();

    // The current record in the edit window, or in its cell where `inPlace`.
    void editCurrent(bool inPlace);
    // The open cell editor commits its change, or drops it.
    void postEdit();
    void cancelEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openRecord();

    QTableView& grid_;
    QAction& editCommand_;
    core::MessageService& messages_;
    viewing::InventoryModel* model_ = nullptr;
};
