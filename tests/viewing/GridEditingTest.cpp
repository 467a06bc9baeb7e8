/*
 * Tests that editing a cell of a QTableView over an InventoryModel either writes through to the
 * dBASE file or is refused with a message and leaves the file byte for byte as it was. The fixture
 * builds a three-record stock file, opens it shared for read and write and wraps it in the model
 * with a scripted message service. It then applies the viewer options with field editing on,
 * through a hook that supplies the Brand entries and records every value offered back to the list.
 * Edits arrive either through a real editor opened with edit() and committed by Enter, or directly
 * through setData. Results are read back through a second Table, so they show what reached the
 * file and not what the model holds.
 */
#include "InventoryTables.h"

#include "core/MessageService.h"
#include "core/Settings.h"
#include "viewing/GridDelegate.h"
#include "viewing/InventoryModel.h"
#include "viewing/ViewerOptions.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace viewing_test;
using viewing::InventoryModel;

namespace {

// Catalogue numbers (the ...Number constants) count fields from 1 and feed columnOf and at();
// table field positions such as kBrand count from 0 and feed Table::text, so Brand is 2 in one and
// 1 in the other.
constexpr int kBrandNumber = 2;
constexpr int kBrand = 1; // table field position
constexpr int kPurchDateNumber = 10;
constexpr int kWarrantyNumber = 14;
constexpr int kCostNumber = 11;

// A grid with field editing on over a stock table of three records in record order (record 1
// with warranty "Yes"), the Brand list holding two entries.
class GridEditingTest : public testing::Test {
protected:
    GridEditingTest() {
        // Leaves the cursor on record 1 before the model is built, so the model starts from a
        // known current row.
        path_ = makeStock(dir_, 3, false);
        table_.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
        table_.first();
        model_ = std::make_unique<InventoryModel>(table_, defaultNames());
        // The idle fill is off, so the events that pressEnter pumps run only the delegate's commit
        // and not any background reading.
        model_->setBackgroundFill(false);
        model_->setMessageService(&messages_);
        grid_.setModel(model_.get());
        grid_.resize(1200, 300);
        // The options are read only when ApplyViewerOptions runs, so a test that changes settings_
        // later has to call it again.
        settings_.GridFieldEditing = true;
        ApplyViewerOptions();
        grid_.show();
    }

    void ApplyViewerOptions() {
        // Only Brand gets entries; every other field gets an empty list. Each offered value is
        // appended to offered_ in call order, so a test can check both what was offered and the
        // order.
        viewing::ApplyViewerOptions(
            grid_, *model_, settings_,
            {.entries = [this](int number) { return number == kBrandNumber ? brands_ : Entries(); },
             .offer =
                 [this](int number, const std::string& value) {
                     offered_.push_back({number, value});
                 }});
    }

    QModelIndex at(int row, int catalogueNumber) const {
        return model_->index(row, model_->columnOf(catalogueNumber));
    }

    // The text of a field of record 1..3, as another user of the file reads it.
    std::string stored(uint32_t recno, int field) const {
        // A separate read-only handle, so the value comes from the file and not from table_'s
        // record buffer or the model's cache.
        dbase::Table other;
        other.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        other.gotoBookmark(dbase::Bookmark{recno});
        return other.text(field);
    }

    QByteArray fileBytes() const {
        QFile file(QString::fromStdString(path_));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

    // Opens the cell's editor, as a double click would.
    template <class Editor> Editor* openEditor(const QModelIndex& index) {
        grid_.setCurrentIndex(index);
        grid_.edit(index);
        // qobject_cast returns null when the delegate made some other kind of editor, which the
        // tests assert against before using it.
        return qobject_cast<Editor*>(grid_.indexWidget(index));
    }

    // Enter, as the user ends typing; the delegate commits from the event loop.
    static void pressEnter(QWidget* editor) {
        QTest::keyClick(editor, Qt::Key_Return);
        // Without this the queued commit has not run yet, and stored() would still read the old
        // value.
        QCoreApplication::processEvents();
    }

    void clickCentreOf(const QModelIndex& index) {
        // Clicks in viewport coordinates, which is where visualRect places the cell.
        QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, grid_.visualRect(index).center());
    }

    using Entries = std::vector<std::string>;
    QTemporaryDir dir_;
    std::string path_;
    dbase::Table table_;
    std::unique_ptr<InventoryModel> model_;
    QTableView grid_;
    core::Settings settings_;
    core::ScriptedMessageService messages_;
    Entries brands_ = {"Acme", "Zenith"};
    std::vector<std::pair<int, std::string>> offered_;
};

TEST_F(GridEditingTest, PickListCellsAreEditedInComboBoxesOverTheGridCopyOfTheList) {
    CheckedModel checked(model_.get());
    auto* combo = openEditor<QComboBox>(at(0, kBrandNumber));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->objectName(), QStringLiteral("MyComboBrand"));
    EXPECT_TRUE(combo->isEditable());
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Acme"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Zenith"));
    EXPECT_EQ(combo->lineEdit()->maxLength(), 20);

    // A listed entry, chosen.
    combo->setCurrentIndex(1);
    pressEnter(combo);
    EXPECT_EQ(stored(1, kBrand), "Zenith");
    EXPECT_EQ(cell(*model_, 0, model_->columnOf(kBrandNumber)), QStringLiteral("Zenith"));

    // A value typed with blanks around and differing from an entry only in case: stored and
    // offered to the list without the blanks.
    combo = openEditor<QComboBox>(at(1, kBrandNumber));
    ASSERT_NE(combo, nullptr);
    combo->setEditText(QStringLiteral("  acme "));
    pressEnter(combo);
    EXPECT_EQ(stored(2, kBrand), "acme");
    // There are two offers: "Zenith" from the first commit, although it is already listed, and
    // "acme", trimmed as it was stored.
    ASSERT_EQ(offered_.size(), 2u);
    EXPECT_EQ(offered_[0], (std::pair<int, std::string>{kBrandNumber, "Zenith"}));
    EXPECT_EQ(offered_[1], (std::pair<int, std::string>{kBrandNumber, "acme"}));
    EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(GridEditingTest, WarrantyIsACheckBoxTickedForYes) {
    const QModelIndex warranty = at(0, kWarrantyNumber);
    EXPECT_EQ(warranty.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model_->flags(warranty) & Qt::ItemIsUserCheckable);
    // The warranty changes only through its check state; setData with text is not expected here.
    EXPECT_FALSE(model_->flags(warranty) & Qt::ItemIsEditable) << "ticked, never typed";

    clickCentreOf(warranty);
    EXPECT_EQ(stored(1, kWarranty), "No");
    EXPECT_EQ(at(0, kWarrantyNumber).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    grid_.setCurrentIndex(at(0, kWarrantyNumber));
    // Space on the current cell toggles it back, "No" to "Yes".
    QTest::keyClick(grid_.viewport(), Qt::Key_Space);
    EXPECT_EQ(stored(1, kWarranty), "Yes");

    // Without field editing the box cannot be ticked.
    settings_.GridFieldEditing = false;
    ApplyViewerOptions();
    clickCentreOf(at(0, kWarrantyNumber));
    // Still "Yes" from the Space above: with field editing off the click writes nothing.
    EXPECT_EQ(stored(1, kWarranty), "Yes");
}

TEST_F(GridEditingTest, AnInvalidDateIsRefusedWithTheEditWindowsMessageAndNothingWritten) {
    // A snapshot of the whole file, to prove below that not even a lock or header byte was
    // written.
    const QByteArray before = fileBytes();
    auto* box = openEditor<QLineEdit>(at(0, kPurchDateNumber));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->maxLength(), 10);
    // Month 13 and day 45 make the date invalid, whatever the date order.
    box->setText(QStringLiteral("13/45/2023"));
    pressEnter(box);

    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(messages_.messages()[0].text,
              QStringLiteral("Invalid purchase date specified.  Please correct."));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(cell(*model_, 0, model_->columnOf(kPurchDateNumber)), QString());
    // The refused edit must not leave the table in Edit state, or the next read or move would find
    // a pending record.
    EXPECT_EQ(table_.state(), dbase::Table::State::Browse);

    // A good date in the current format is stored; emptying the cell clears it again.
    EXPECT_TRUE(model_->setData(at(0, kPurchDateNumber), QStringLiteral("6/1/2023")));
    EXPECT_EQ(stored(1, kPurchDate), "6/1/2023");
    EXPECT_TRUE(model_->setData(at(0, kPurchDateNumber), QString()));
    EXPECT_EQ(stored(1, kPurchDate), "");
}

// The engine's refusal is a clause; the message makes a sentence of it.
TEST_F(GridEditingTest, AnAmountTheFieldCannotHoldIsRefusedInASentence) {
    const QByteArray before = fileBytes();
    // setData returns false and writes nothing when the engine refuses the value.
    EXPECT_FALSE(model_->setData(at(0, kCostNumber), QStringLiteral("1E20")));
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].text, QStringLiteral("'1E20' does not fit field Cost."));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(GridEditingTest, ARecordAnotherUserHoldsIsReportedAndLeftAsItWas) {
    dbase::Table other;
    other.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    other.gotoBookmark(dbase::Bookmark{2});
    // Row 1 of the grid is record 2, because the table is in record order with nothing hidden.
    other.edit(); // holds record 2
    const QByteArray before = fileBytes();

    EXPECT_FALSE(model_->setData(at(1, kCostNumber), QStringLiteral("99.5")));
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    // The wording comes from the engine's lock failure, so only its presence is checked.
    EXPECT_FALSE(messages_.messages()[0].text.isEmpty());
    EXPECT_EQ(table_.state(), dbase::Table::State::Browse);
    EXPECT_EQ(fileBytes(), before);

    // Once the other user lets go, the same change goes through; the others stayed as they were.
    other.cancel();
    EXPECT_TRUE(model_->setData(at(1, kCostNumber), QStringLiteral("99.5")));
    EXPECT_EQ(stored(2, kCost), "99.5");
    // Records 1 and 3 keep the costs makeStock gave them, so the retry touched only record 2.
    EXPECT_EQ(stored(1, kCost), "0.25");
    EXPECT_EQ(stored(3, kCost), "2.25");
}

TEST_F(GridEditingTest, NothingIsEditableWithoutFieldEditingOrOnAReadOnlyTable) {
    settings_.GridFieldEditing = false;
    ApplyViewerOptions();
    // Catalogue number 1 is the Item field.
    EXPECT_FALSE(model_->flags(at(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model_->setData(at(0, 1), QStringLiteral("Changed")));
    EXPECT_EQ(stored(1, kItem), itemName(0));

    dbase::Table readOnly;
    readOnly.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    // Even with field editing forced on, a table opened read-only gives no editable cells.
    InventoryModel model(readOnly, defaultNames());
    model.setFieldEditing(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

} // namespace
