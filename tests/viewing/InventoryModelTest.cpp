/*
 * Tests InventoryModel as a view over a dbase::Table: how each field is shown, which columns
 * appear under which titles, and how rows map to records in record order, in index order, and with
 * deleted or filtered records hidden. Most checks compare the model with straightWalk, the
 * engine's own walk over the same view, and treat that walk as the truth. The model keeps decoded
 * rows in a RowCache of at most kMaxBlocks blocks of kBlockRows rows. The tests check that reading
 * through that cache never moves the table's cursor and never posts a pending edit, that jumps
 * stay short once the idle fill has placed anchors, and that a failed read is reported once, after
 * the paint that caused it. They also cover refresh, recordEdited and reset after the table
 * changes or gets a new view, a closed table, and suspension.
 */
#include "InventoryTables.h"

#include "viewing/InventoryModel.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

using namespace viewing_test;
using dbase::Access;
using dbase::ShareMode;
using dbase::Table;
using viewing::InventoryModel;
using viewing::RowCache;

namespace {

// Converts literals that contain non-ASCII UTF-8, such as "Café", to QString.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Every row of the model against the engine's own walk over the same view.
void expectRowsMatchTheTable(const InventoryModel& model, Table& table) {
    // kItem serves as a column here, which is valid only while the model shows every field in
    // catalogue order, so that column c holds table field c.
    const std::vector<QString> expected = straightWalk(table, kItem);
    ASSERT_EQ(model.rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < model.rowCount(); ++r)
        ASSERT_EQ(cell(model, r, kItem), expected[static_cast<size_t>(r)]) << "row " << r;
}

// Returns true for the records to keep, so every record in category "Tools" is hidden.
bool hidesTools(const dbase::Record& record) {
    return record.text(kCategory) != "Tools";
}

TEST(InventoryModel, ShowsEveryFieldUnderItsTitleAsTheTableHoldsIt) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("HOME.DBF")).toStdString();
    Table::create(path, core::InventoryColumns());
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    t.insert();
    t.setText(kItem, "Caf\xE9 table"); // Windows-1252 e acute
    t.setText(kQuantity, "3");
    t.setText(kPurchDate, "6/1/2023");
    t.setText(kCost, "12.5");
    t.setText(kRepCost, "1099");
    t.setText(kValue, "1237.3456");
    t.setText(kCategory, "Kitchen");
    t.setText(kWarranty, "Yes");
    t.post();
    t.insert();
    t.setText(kItem, "Lamp"); // everything else blank, the warranty too
    t.post();
    t.insert();
    t.setText(kItem, "Radio");
    t.setText(kWarranty, "No");
    t.post();

    std::vector<QString> names = defaultNames();
    // Only the first title changes, so the header check below proves that titles come from the
    // names passed in and not from the field names.
    names[0] = text("Thing");
    InventoryModel model(t, names);
    CheckedModel checked(&model);

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), core::kFieldCount);
    for (int c = 0; c < core::kFieldCount; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), names[static_cast<size_t>(c)]);
        // By default column c shows catalogue number c + 1.
        EXPECT_EQ(model.catalogueNumber(c), c + 1);
    }
    EXPECT_EQ(cell(model, 0, kItem), text("Café table"));
    EXPECT_EQ(cell(model, 0, kQuantity), text("3"));
    EXPECT_EQ(cell(model, 0, kPurchDate), text("6/1/2023"));
    // Amounts show two decimals so that a column of them lines up; an editor gets them as
    // stored.
    EXPECT_EQ(cell(model, 0, kCost), text("12.50"));
    EXPECT_EQ(model.data(model.index(0, kCost), Qt::EditRole).toString(), text("12.5"));
    EXPECT_EQ(cell(model, 0, kRepCost), text("1099.00"));
    // Display rounds to two decimals: "1237.3456" shows as "1237.35", and "1099" shows as
    // "1099.00".
    EXPECT_EQ(cell(model, 0, kValue), text("1237.35"));
    EXPECT_EQ(cell(model, 0, kCategory), text("Kitchen"));
    // A blank amount or date shows empty rather than as zero.
    EXPECT_EQ(cell(model, 1, kCost), QString());
    EXPECT_EQ(cell(model, 1, kPurchDate), QString());
    // The warranty reads as its check box will: ticked only for "Yes".
    EXPECT_EQ(cell(model, 0, kWarranty), text("Yes"));
    EXPECT_EQ(cell(model, 1, kWarranty), text("No"));
    // A blank warranty reads "No", the same as an explicit "No".
    EXPECT_EQ(cell(model, 2, kWarranty), text("No"));
    // Numbers line up on the right, text on the left.
    const QVariant money = model.data(model.index(0, kCost), Qt::TextAlignmentRole);
    EXPECT_TRUE(money.toInt() & Qt::AlignRight);
    // Text columns return no alignment, which leaves the view's default left alignment.
    EXPECT_FALSE(model.data(model.index(0, kItem), Qt::TextAlignmentRole).isValid());
}

// Another dBASE tool may store an amount in exponent form; the cell shows it short, in exponent
// form, not as the 303 characters of its fixed form cut at the cell's edge.
TEST(InventoryModel, AHugeAmountShowsInExponentForm) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("HOME.DBF")).toStdString();
    Table::create(path, core::InventoryColumns());
    uint64_t costAt = 0;
    {
        Table t;
        t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
        t.insert();
        t.setText(kItem, "Painting");
        t.post();
        // The only record sits directly after the header, so header length plus the field's offset
        // gives the cost's byte position in the file.
        costAt = t.headerLength() + static_cast<uint64_t>(t.field(kCost).offset);
    }
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(costAt));
        file << "       1E300"; // the field's 12 characters, right-aligned
    }
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadOnly);
    InventoryModel model(t, defaultNames());
    // The shown form comes from a number formatted in exponent form, not from the stored text
    // "1E300".
    EXPECT_EQ(cell(model, 0, kCost), text("1E+300"));
}

TEST(InventoryModel, ColumnsFollowTheConfiguredFieldsAndTitles) {
    QTemporaryDir dir;
    const std::string path = makeStock(dir, 5, false);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadOnly);
    InventoryModel model(t, defaultNames());
    CheckedModel checked(&model);

    // setColumns takes catalogue numbers in display order; any field left out is not shown.
    model.setColumns({11, 1}); // Cost left of Item, nothing else
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), text("Cost"));
    // Row 3's cost is the one makeStock gave it, now read through column 0.
    EXPECT_EQ(cell(model, 3, 0), text("3.25"));
    EXPECT_EQ(cell(model, 3, 1), QString::fromStdString(itemName(3)));
    EXPECT_EQ(model.catalogueNumber(0), 11);
    EXPECT_EQ(model.columnOf(1), 1);
    // columnOf returns -1 for a field that is not shown.
    EXPECT_EQ(model.columnOf(2), -1);

    QSignalSpy titles(&model, &QAbstractItemModel::headerDataChanged);
    std::vector<QString> names = defaultNames();
    names[10] = text("Price Paid");
    model.setDisplayNames(names);
    // A single headerDataChanged for the whole new list of names.
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), text("Price Paid"));

    model.setColumns({});
    EXPECT_EQ(model.columnCount(), 0);
    // Zero, 23 and a repeated number are refused, as is a name list shorter than one name per
    // field.
    EXPECT_THROW(model.setColumns({0}), std::invalid_argument);
    EXPECT_THROW(model.setColumns({23}), std::invalid_argument);
    EXPECT_THROW(model.setColumns({1, 2, 1}), std::invalid_argument);
    EXPECT_THROW(model.setDisplayNames({text("Item")}), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------
// Rows over every kind of view

struct ViewCase {
    const char* name;
    bool indexed;
    int deleteEvery; // every n-th record marked deleted; 0 for none
    bool filtered;   // the category "Tools" filtered out
};

// gtest prints a failing parameter by its name instead of its raw bytes.
void PrintTo(const ViewCase& c, std::ostream* out) {
    *out << c.name;
}

const ViewCase kViewCases[] = {
    {"record_order_nothing_hidden", false, 0, false}, // row n is record n + 1
    {"record_order_with_deleted", false, 7, false},
    {"record_order_filtered", false, 0, true},
    {"index_order", true, 0, false},
    {"index_order_deleted_and_filtered", true, 5, true},
};

// More rows than the model holds decoded at once (32 blocks of 64) in every case.
constexpr int kRecords = 4000;

class ViewTest : public testing::TestWithParam<ViewCase> {
protected:
    // Records are deleted before the filter and the index are set, and expected_ is taken
    // afterwards, so it reflects the final view.
    void SetUp() override {
        const ViewCase& c = GetParam();
        const std::string path = makeStock(dir_, kRecords, true);
        table_.openFile(path, ShareMode::Shared, Access::ReadWrite);
        if (c.deleteEvery > 0) {
            for (uint32_t r = 1; r <= kRecords; ++r) {
                // With deleteEvery 7, records 7, 14, …, 3997 are deleted: 571 of the 4000.
                if (r % static_cast<uint32_t>(c.deleteEvery) != 0) continue;
                table_.gotoBookmark(dbase::Bookmark{r});
                table_.remove();
            }
        }
        if (c.filtered) table_.setFilter(hidesTools);
        if (c.indexed) table_.selectIndex("NEWINDEX");
        expected_ = straightWalk(table_, kItem);
        // More rows than the cache can hold, so every case has to evict blocks.
        ASSERT_GT(expected_.size(), size_t{RowCache::kMaxBlocks * RowCache::kBlockRows});
        // straightWalk moves the cursor, so each test starts again from the first row of the view.
        table_.first();
    }

    int rows() const { return static_cast<int>(expected_.size()); }
    const QString& expected(int row) const { return expected_[static_cast<size_t>(row)]; }
    // Puts the table's cursor on a row by the engine's own steps from the first record.
    void walkCursorTo(int row) {
        table_.first();
        for (int i = 0; i < row; ++i)
            table_.next();
    }

    QTemporaryDir dir_;
    Table table_;
    std::vector<QString> expected_;
};

TEST_P(ViewTest, RandomAccessGivesTheRowsOfAStraightWalk) {
    InventoryModel model(table_, defaultNames());
    CheckedModel checked(&model);
    ASSERT_EQ(model.rowCount(), rows());

    walkCursorTo(10);
    const uint32_t cursor = table_.recno();
    const int n = rows();
    // Both ends, the middle and its neighbour, a downward stride of 37, and then 300 rows from a
    // fixed seed, so that failures repeat.
    std::vector<int> pattern = {n - 1, 0, n / 2, n / 2 - 1, n - 2, 1};
    for (int r = n - 1; r >= 0; r -= 37)
        pattern.push_back(r);
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i)
        pattern.push_back(static_cast<int>(random() % static_cast<unsigned>(n)));
    for (const int r : pattern)
        ASSERT_EQ(cell(model, r, kItem), expected(r)) << "row " << r;
    // After all that coming and going, once more straight through.
    for (int r = 0; r < n; ++r)
        ASSERT_EQ(cell(model, r, kItem), expected(r)) << "row " << r;

    // The model reads through its own means and must put the user's cursor back where it was.
    EXPECT_EQ(table_.recno(), cursor) << "reading rows moved the table's cursor";
    EXPECT_LE(model.rows().heldRowCount(), RowCache::kMaxBlocks * RowCache::kBlockRows);
}

TEST_P(ViewTest, RowOfCurrentAndMoveToAgree) {
    InventoryModel model(table_, defaultNames());
    const int n = rows();
    // Rows 63, 64 and 65 straddle the boundary between the first two blocks of 64 rows.
    std::vector<int> sample = {0, 1, 63, 64, 65, n / 2, n - 2, n - 1};
    std::mt19937 random(11);
    for (int i = 0; i < 20; ++i)
        sample.push_back(static_cast<int>(random() % static_cast<unsigned>(n)));
    for (const int r : sample) {
        ASSERT_TRUE(model.moveTo(r)) << "row " << r;
        EXPECT_EQ(core::fromTableText(table_.text(kItem)), expected(r)) << "row " << r;
        EXPECT_EQ(model.rowOfCurrent(), r);
    }
    // Rows outside 0 .. n - 1 are refused rather than clamped.
    EXPECT_FALSE(model.moveTo(-1));
    EXPECT_FALSE(model.moveTo(n));

    // A model that has read nothing yet finds the row of wherever the engine put the cursor.
    for (const int r : {0, 1, n / 3, n / 2, n - 65, n - 2, n - 1}) {
        walkCursorTo(r);
        const uint32_t recno = table_.recno();
        // A new model has no anchors, so rowOfCurrent has to place the cursor's row from scratch
        // without moving the cursor.
        InventoryModel fresh(table_, defaultNames());
        EXPECT_EQ(fresh.rowOfCurrent(), r);
        EXPECT_EQ(table_.recno(), recno);
        EXPECT_EQ(cell(fresh, r, kItem), expected(r)); // and the anchors it left are right
    }
}

TEST_P(ViewTest, AfterTheIdleFillEveryJumpIsAShortWalk) {
    InventoryModel model(table_, defaultNames());
    // Waits up to 20 seconds for the idle fill to place every block.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rows().allPlaced(); }, 20000));

    const int n = rows();
    // The block count rounded up, used only in the failure message.
    const int blocks = (n + RowCache::kBlockRows - 1) / RowCache::kBlockRows;
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i) {
        const int r = static_cast<int>(random() % static_cast<unsigned>(n));
        const bool held = model.rows().heldRow(r) != nullptr;
        const uint64_t before = model.rows().counters().steps;
        ASSERT_EQ(cell(model, r, kItem), expected(r)) << "row " << r;
        // The row's block was not held, so reaching it may cost at most one block of steps to get
        // there from an anchor and one more to read the block.
        if (!held) { // from an anchor at most one block away, then the block itself
            EXPECT_LE(model.rows().counters().steps - before, uint64_t{2 * RowCache::kBlockRows})
                << "row " << r << " of " << blocks << " blocks";
        }
    }
}

// Test names take the case names instead of index numbers.
INSTANTIATE_TEST_SUITE_P(Views, ViewTest, testing::ValuesIn(kViewCases),
                         [](const testing::TestParamInfo<ViewCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------

TEST(InventoryModel, HiddenRecordsHaveNoRow) {
    QTemporaryDir dir;
    const std::string path = makeStock(dir, 400, true);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    // Record 200 is deleted, so it has no row in either order.
    t.gotoBookmark(dbase::Bookmark{200});
    t.remove();
    t.setFilter(hidesTools);
    // A record the filter hides.
    uint32_t filteredOut = 1;
    while (true) {
        t.gotoBookmark(dbase::Bookmark{filteredOut});
        if (t.text(kCategory) == "Tools") break;
        ++filteredOut;
    }
    // An empty name selects record order; "NEWINDEX" selects the index.
    for (const std::string& order : {std::string(), std::string("NEWINDEX")}) {
        t.selectIndex(order);
        InventoryModel model(t, defaultNames());
        t.gotoBookmark(dbase::Bookmark{200});
        EXPECT_EQ(model.rowOfCurrent(), -1) << "deleted, order " << order;
        t.gotoBookmark(dbase::Bookmark{filteredOut});
        EXPECT_EQ(model.rowOfCurrent(), -1) << "filtered out, order " << order;
        // Asking for the row of a hidden record must not move the cursor off it.
        EXPECT_EQ(t.recno(), filteredOut);
    }
}

TEST(InventoryModel, WhileTheTableIsBusyOnlyHeldRowsAreShownAndTheCursorIsLeftAlone) {
    QTemporaryDir dir;
    const std::string path = makeStock(dir, 1000, true);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    t.selectIndex("NEWINDEX");
    const std::vector<QString> expected = straightWalk(t, kItem);
    InventoryModel model(t, defaultNames());
    // With the idle fill off, only rows the test reads are held, so row 900 below is certainly not
    // held.
    model.setBackgroundFill(false);

    enum class Busy { Editing, Suspended };
    for (const Busy busy : {Busy::Editing, Busy::Suspended}) {
        SCOPED_TRACE(busy == Busy::Editing ? "editing" : "suspended");
        // reset drops the held rows, so each pass starts with only the first block held.
        model.reset();
        ASSERT_EQ(cell(model, 0, kItem), expected[0]); // the first block is held now
        ASSERT_TRUE(model.moveTo(5));
        const uint32_t recno = t.recno();
        if (busy == Busy::Editing) {
            t.edit();
            t.setText(kItem, "Being edited");
        } else {
            model.setSuspended(true);
        }

        // Row 1 lies in the held first block and is shown; row 900 would need the table, so it
        // gives an invalid value, and moveTo(900) is refused.
        EXPECT_EQ(cell(model, 1, kItem), expected[1]);
        EXPECT_FALSE(model.data(model.index(900, kItem)).isValid());
        EXPECT_EQ(model.rowOfCurrent(), 5);
        EXPECT_FALSE(model.moveTo(900));
        EXPECT_EQ(t.recno(), recno);

        if (busy == Busy::Editing) {
            // Reading must not post the edit or move off the record being edited.
            EXPECT_EQ(t.state(), Table::State::Edit) << "reading posted the edit";
            t.cancel();
        } else {
            model.setSuspended(false);
        }
        // Once the table is free again, a row that was not held is read as usual.
        EXPECT_EQ(cell(model, 900, kItem), expected[900]);
    }
}

TEST(InventoryModel, FollowsChangedRecordsAndNewViews) {
    QTemporaryDir dir;
    const std::string path = makeStock(dir, 300, true);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    t.selectIndex("NEWINDEX");
    InventoryModel model(t, defaultNames());
    CheckedModel checked(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    ASSERT_FALSE(cell(model, 299, kItem).isEmpty());

    // Added: it takes its place in the order ("AAA" sorts first).
    t.insert();
    setStockRecord(t, 300);
    t.setText(kItem, "Added");
    t.setText(kCategory, "aaa");
    t.post();
    // The row count changed, so refresh resets the model; the new record stays current and sorts
    // first, which puts it at row 0.
    model.refresh();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 301);
    EXPECT_EQ(model.rowOfCurrent(), 0);
    EXPECT_EQ(cell(model, 0, kItem), text("Added"));
    expectRowsMatchTheTable(model, t);

    // Changed, the count the same: the views keep their place and repaint.
    ASSERT_TRUE(model.moveTo(150));
    t.edit();
    t.setText(kItem, "Edited");
    t.setText(kCategory, "zzzz"); // moves to the end of the order
    t.post();
    model.refresh();
    // The reset count is still 1: with the count unchanged, refresh repaints through dataChanged
    // instead.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_GE(changes.count(), 1);
    // The edited record is now last of the 301 rows, at row 300.
    EXPECT_EQ(model.rowOfCurrent(), 300);
    EXPECT_EQ(cell(model, 300, kItem), text("Edited"));
    expectRowsMatchTheTable(model, t);

    // Edited again, told as an edit: no count, no reset, and the record found at its new place.
    ASSERT_TRUE(model.moveTo(300));
    t.edit();
    t.setText(kCategory, "a"); // back to the front
    t.post();
    EXPECT_TRUE(t.movedInOrder());
    // recordEdited is told whether the record moved in the order; when it did, the model finds the
    // record at its new row without a reset.
    model.recordEdited(t.movedInOrder());
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 301);
    EXPECT_EQ(model.rowOfCurrent(), 0);
    EXPECT_EQ(cell(model, 0, kItem), text("Edited"));
    expectRowsMatchTheTable(model, t);
    // A change outside the key leaves every row in its place.
    ASSERT_TRUE(model.moveTo(0));
    t.edit();
    t.setText(kItem, "Edited twice");
    t.post();
    EXPECT_FALSE(t.movedInOrder());
    // With the key unchanged the record keeps its row, and only its cells are read again.
    model.recordEdited(false);
    EXPECT_EQ(model.rowOfCurrent(), 0);
    EXPECT_EQ(cell(model, 0, kItem), text("Edited twice"));
    expectRowsMatchTheTable(model, t);

    // Deleted.
    ASSERT_TRUE(model.moveTo(10));
    t.remove();
    // The count dropped, so refresh rebuilds the rows.
    model.refresh();
    EXPECT_EQ(model.rowCount(), 300);
    expectRowsMatchTheTable(model, t);

    // Another view of the same table: filtered, then in record order.
    t.setFilter(hidesTools);
    // A new filter or index is a new view; reset makes the model read it from scratch.
    model.reset();
    expectRowsMatchTheTable(model, t);
    t.selectIndex("");
    model.reset();
    expectRowsMatchTheTable(model, t);

    // Closed and opened again.
    t.close();
    model.reset();
    // A closed table gives no rows and no current row.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.rowOfCurrent(), -1);
    t.openFile(path, ShareMode::Shared, Access::ReadOnly);
    model.reset();
    expectRowsMatchTheTable(model, t);
}

TEST(InventoryModel, AFailedReadLeavesBlankCellsAndIsReportedOnce) {
    QTemporaryDir dir;
    const std::string path = makeStock(dir, 2000, false);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadOnly);
    InventoryModel model(t, defaultNames());
    QSignalSpy failures(&model, &InventoryModel::readFailed);
    ASSERT_EQ(model.rowCount(), 2000);
    // Someone cuts the file short behind the table's back.
    const auto headerAndTen = uint64_t{t.headerLength()} + 10u * t.recordLength();
    std::filesystem::resize_file(path, headerAndTen);

    EXPECT_FALSE(model.data(model.index(1000, kItem)).isValid());
    EXPECT_FALSE(model.data(model.index(1500, kItem)).isValid());
    // data() is called from inside a paint, so the failure is queued rather than emitted there.
    EXPECT_EQ(failures.count(), 0) << "reported from inside a paint";
    QCoreApplication::processEvents();
    // Two failed reads give a single report.
    ASSERT_EQ(failures.count(), 1);
    EXPECT_FALSE(failures.front().front().toString().isEmpty());
    // The engine's refusal is completed into a sentence ending in a full stop.
    EXPECT_TRUE(failures.front().front().toString().endsWith(QLatin1Char('.')));
}

} // namespace
