/*
 * Tests the search window against a real inventory table in a scratch folder. SetUp writes five
 * stock records to MASTER.DBF. It gives the window services that stand in for the main window:
 * setting SearchActive, ending a search by reopening the table, counting reopenings, supplying
 * pick entries and recording help keywords. It then puts on the table the filter made from the
 * settings and the window's criteria. Tests type straight into the grid's criterion column, press
 * buttons by calling the window's slots, and answer the modal options list from a zero-delay timer
 * set up beforehand; results are read from the grid, the message service, the settings and a
 * refreshed walk of the filtered table.
 */
#include "viewing/TMySearch.h"

#include "InventoryTables.h"

#include "core/MessageService.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "ui/WindowAppearance.h"
#include "viewing/SearchCriteria.h"
#include "viewing/TSearchOptions.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using viewing::IsDateRow;
using viewing::IsNumberRow;
using viewing_test::straightWalk;

// Rows of the grid are catalogue numbers; table fields are catalogue number - 1.
constexpr int kBrand = 2;
// Date, cost and category as catalogue numbers, like kBrand; SetUp and type() subtract one to
// reach the table field and the grid row.
constexpr int kPurchDate = 10;
constexpr int kCost = 11;
constexpr int kCategory = 12;

// One stock record; SetUp writes only these three fields and leaves the others as insert leaves
// them.
struct Stock {
    const char* brand;
    const char* category;
    const char* cost;
};
// In record order, which is the view's order (no index selected).
const std::vector<Stock> kStock = {
    {"Sony", "Tools", "100.00"},    {"SONY", "kitchen", "200.00"},
    {"Edison", "garden", "600.00"}, {"Philips", "power TOOLS", "150.00"},
    {"Acme", "Books", "501.00"},
};

class SearchWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        path_ = folder_.filePath(QStringLiteral("MASTER.DBF")).toStdString();
        dbase::Table::create(path_, core::InventoryColumns());
        // The rows go in through the same shared handle the window later works on, and each is
        // posted at once.
        openTable();
        for (const Stock& stock : kStock) {
            table_.insert();
            table_.setText(kBrand - 1, stock.brand);
            table_.setText(kCategory - 1, stock.category);
            table_.setText(kCost - 1, stock.cost);
            table_.post();
        }
        // A fixed screen size, set before the window is built from these settings.
        settings_.ScreenWidth = 1024;
        settings_.ScreenHeight = 768;

        // What the main window does around the search window.
        window_ = std::make_unique<TMySearch>(TMySearch::Services{
            .settings = settings_,
            .messages = messages_,
            .table = table_,
            .enableEndSearch = [this] { settings_.SearchActive = true; },
            .endSearch =
                [this] {
                    // Stands in for the main window ending a search: it clears SearchActive and
                    // reopens the table without counting, so reopened_ counts only reopenTable
                    // calls.
                    settings_.SearchActive = false;
                    reopenTable();
                },
            .reopenTable =
                [this] {
                    // Counted, so a test can tell whether a new Ok reopened the table.
                    ++reopened_;
                    reopenTable();
                },
            .pickEntries = [](int field) { return pickEntries(field); },
            .showHelp = [this](const QString& keyword) { help_.push_back(keyword); },
        });
        // Made from the settings and the window's own criteria, so window_ must exist first. The
        // tests expect it to stay in force across the close and reopen the services do, and they
        // see it by refreshing and walking the table.
        table_.setFilter(viewing::MakeSearchFilter(settings_, window_->criteria()));
    }

    // Only Brand has entries. The second holds a byte outside ASCII, which the options list must
    // show as the text the pick-list test compares with.
    static std::vector<std::string> pickEntries(int field) {
        if (field == kBrand) return {"Acme", "Caf\xe9 Corner"};
        return {};
    }

    void openTable() { table_.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadWrite); }
    void reopenTable() {
        table_.close();
        openTable();
    }

    QTableWidget* grid() const {
        return window_->findChild<QTableWidget*>(QStringLiteral("SearchGrid"));
    }
    QPushButton* button(const char* name) const {
        return window_->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Writes the criterion cell (column 2) of row field - 1 directly, with no editor involved; the
    // window reads it when a button is pressed.
    void type(int field, const QString& text) { grid()->item(field - 1, 2)->setText(text); }
    QString criterion(int field) const { return grid()->item(field - 1, 2)->text(); }
    QString title() const { return grid()->horizontalHeaderItem(2)->text(); }

    // Refreshes first so the filter's current criteria apply, then reads Brand from every visible
    // row in view order.
    std::vector<QString> visibleBrands() {
        table_.refresh();
        return straightWalk(table_, kBrand - 1);
    }
    // Caption and text in one string, so a whole message list compares in one check.
    std::vector<QString> messageTexts() const {
        std::vector<QString> texts;
        for (const core::Message& message : messages_.messages())
            texts.push_back(message.caption + QStringLiteral(": ") + message.text);
        return texts;
    }

    // Answers the options list the moment it opens: chooses an entry (or none, -1) and presses
    // Ok, or Cancel.
    void answerOptions(int choose, bool ok = true, QStringList* offered = nullptr) {
        // A zero-delay timer fires once the event loop turns, which happens inside the options
        // window opened by the next call, so it must be set up before that call. It answers the
        // first visible options window only, and fails the test if none is showing.
        QTimer::singleShot(0, [choose, ok, offered] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* options = dynamic_cast<TSearchOptions*>(widget);
                if (!options || !options->isVisible()) continue;
                auto* list = options->findChild<QListWidget*>(QStringLiteral("ListBox1"));
                if (offered)
                    for (int i = 0; i < list->count(); ++i)
                        offered->push_back(list->item(i)->text());
                // -1 leaves the list's current row as it is.
                if (choose >= 0) list->setCurrentRow(choose);
                ok ? options->OkButtonClick() : options->CancelButtonClick();
                return;
            }
            ADD_FAILURE() << "the options did not open";
        });
    }

    QTemporaryDir folder_;
    std::string path_;
    dbase::Table table_;
    core::Settings settings_;
    core::ScriptedMessageService messages_;
    std::vector<QString> help_;
    int reopened_ = 0;
    // Declared last, so it is destroyed first, before the table, settings and messages its
    // services refer to.
    std::unique_ptr<TMySearch> window_;
};

using Texts = std::vector<QString>;

TEST_F(SearchWindowTest, ShowsTheFieldsByTheirDisplayNames) {
    // Display names are keyed by catalogue number, so Maker shows in row kBrand - 1, with a
    // leading space like the header's.
    settings_.FieldDisplayNames[kBrand] = "Maker";
    window_->show();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Search"));
    EXPECT_EQ(grid()->rowCount(), 22);
    EXPECT_EQ(grid()->horizontalHeaderItem(0)->text(), QStringLiteral(" FIELD"));
    EXPECT_EQ(title(), QStringLiteral(" SEARCH CRITERIA    (Level 1)"));
    EXPECT_EQ(grid()->item(kBrand - 1, 0)->text(), QStringLiteral(" Maker"));
    // The button column: number, date and pick-list rows only.
    EXPECT_EQ(grid()->item(kBrand - 1, 1)->text(), QStringLiteral("..."));
    EXPECT_EQ(grid()->item(kCost - 1, 1)->text(), QStringLiteral("..."));
    EXPECT_EQ(grid()->item(0, 1)->text(), QString()); // Item
    EXPECT_TRUE(button("HelpButton")->isEnabled());
    // Help passes the window's keyword to the showHelp service.
    window_->HelpButtonClick();
    EXPECT_EQ(help_, Texts{QStringLiteral("Search Window")});
}

// Clicking the current criterion cell and typing at once keeps every key, and the editor
// covers the whole cell.
TEST_F(SearchWindowTest, TypingRightAfterAClickOnTheCurrentCellKeepsEveryKey) {
    window_->show();
    window_->activateWindow();
    // Real mouse and key events go to the focus widget, so the window must be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QTableWidget* g = grid();
    for (const auto& [field, keys] : {std::pair{kBrand, QStringLiteral("hello")},
                                      std::pair{kCategory, QStringLiteral("zzz")}}) {
        const QModelIndex cell = g->model()->index(field - 1, 2);
        // Made current first, so the click lands on a cell that is already current, the case under
        // test.
        g->setCurrentIndex(cell);
        const QPoint centre = g->visualRect(cell).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre);
        // The keys go to whatever holds focus after the click; the editor found next must have
        // received them all.
        QTest::keyClicks(QApplication::focusWidget(), keys);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(cell));
        ASSERT_NE(editor, nullptr) << field;
        // The editor covers exactly the cell's rectangle.
        EXPECT_EQ(editor->geometry(), g->visualRect(cell)) << field;
        // Longer than a double click may take: nothing comes late to undo the typing.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the view stores the editor's text when Enter is done
        EXPECT_EQ(criterion(field), keys);
    }
}

TEST_F(SearchWindowTest, OkFiltersTheTableAndCloses) {
    window_->show();
    // son anywhere in the brand, ignoring case: Sony, SONY and Edison pass, while Philips and Acme
    // are hidden.
    type(kBrand, QStringLiteral("son"));
    window_->OkButtonClick();

    // The text after << is built only when the check fails, which means at least one message
    // exists, so front() has an element.
    EXPECT_TRUE(messages_.messages().empty()) << messageTexts().front().toStdString();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(settings_.SearchActive);
    EXPECT_EQ(visibleBrands(),
              (Texts{QStringLiteral("Sony"), QStringLiteral("SONY"), QStringLiteral("Edison")}));
}

TEST_F(SearchWindowTest, FindMoreAddsALevelJoinedByOr) {
    window_->show();
    type(kCategory, QStringLiteral("tools"));
    // More stores this level's criteria and clears the grid for level 2.
    window_->MoreButtonClick();
    EXPECT_EQ(title(), QStringLiteral(" SEARCH CRITERIA    (Level 2)"));
    EXPECT_EQ(criterion(kCategory), QString());

    // Cost greater than 500, the operator chosen behind the row's button: the row's cell then
    // edits through the new mask.
    QStringList offered;
    answerOptions(1, true, &offered);
    // Column 1 is the button column; the timer answers the options it opens with position 1, which
    // is ' > '.
    window_->SearchGridMouseUp(kCost - 1, 1);
    EXPECT_EQ(offered, (QStringList{QStringLiteral(" = "), QStringLiteral(" > "),
                                    QStringLiteral(" < "), QStringLiteral(" > X < ")}));
    EXPECT_EQ(window_->rowOperator(kCost), viewing::SearchOperator::Greater);
    // Choosing the operator moves the current cell to that row's criterion column.
    EXPECT_EQ(grid()->currentRow(), kCost - 1);
    EXPECT_EQ(grid()->currentColumn(), 2);
    grid()->editItem(grid()->item(kCost - 1, 2));
    auto* editor = qobject_cast<QLineEdit*>(grid()->indexWidget(grid()->currentIndex()));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->text().startsWith(QLatin1Char('>'))) << editor->text().toStdString();
    editor->setText(QStringLiteral("> 500"));

    window_->OkButtonClick(); // takes the cell still being edited
    // Level 1 keeps Sony (Tools) and Philips (power TOOLS), and level 2 adds Edison (600.00) and
    // Acme (501.00). SONY (kitchen, 200.00) fails both.
    EXPECT_TRUE(messages_.messages().empty()) << messageTexts().front().toStdString();
    // Tools in any case, or a cost above 500.
    EXPECT_EQ(visibleBrands(), (Texts{QStringLiteral("Sony"), QStringLiteral("Edison"),
                                      QStringLiteral("Philips"), QStringLiteral("Acme")}));
}

TEST_F(SearchWindowTest, CriteriaThatDoNotReadKeepTheWindowOpen) {
    struct Case {
        const char* name;
        int field;
        viewing::SearchOperator op;
        const char* text;
    };
    const Case cases[] = {
        {"letters in a number", kCost, viewing::SearchOperator::Equal, "= 1x2"},
        {"no such day", kPurchDate, viewing::SearchOperator::Equal, "= 13/45/2024"},
        // Typed for equal, then the operator changed to between: only one side is there.
        {"between with one side", kCost, viewing::SearchOperator::Between, "= 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        window_->show();
        type(kBrand, QStringLiteral("son")); // read before the failing row, then dropped
        // The options list is in operator order, so the operator's value less one is its position;
        // this sets the case's operator before its text is typed.
        answerOptions(static_cast<int>(c.op) - 1);
        window_->openOptions(c.field);
        type(c.field, QString::fromLatin1(c.text));
        window_->OkButtonClick();

        EXPECT_EQ(messageTexts(), Texts{QStringLiteral(
                                      "Error: Invalid search criteria entered.  Please correct.")});
        EXPECT_TRUE(window_->isVisible());
        // The current row jumps to the failing criterion, and the valid son typed above is dropped
        // with it.
        EXPECT_EQ(grid()->currentRow(), c.field - 1);
        EXPECT_EQ(window_->typedCriteria().count(), 0);
        EXPECT_FALSE(settings_.SearchActive);
        window_->ExitButtonClick();
        answerOptions(0);
        window_->openOptions(c.field); // back to equal for the next case
    }
}

TEST_F(SearchWindowTest, MoreThanSeventyFiveCriteriaClearEverything) {
    window_->show();
    // Three levels of 22 text criteria, then 10 more: 76.
    for (int level = 1; level <= 3; ++level) {
        // Every row gets a except the number and date rows, which are blanked; the number rows 9,
        // 11, 13 and 18 are then set to = 1.
        for (int field = 1; field <= 22; ++field)
            type(field, IsNumberRow(field) || IsDateRow(field) ? QString() : QStringLiteral("a"));
        // 18 text rows and the four number rows as "= 1".
        for (int field : {9, 11, 13, 18})
            type(field, QStringLiteral("= 1"));
        window_->MoreButtonClick();
    }
    ASSERT_TRUE(messages_.messages().empty());
    EXPECT_EQ(window_->typedCriteria().count(), 60); // 20 rows a level (the dates are empty)
    // Fields 1 to 18 but the two dates: 16 more.
    for (int field = 1; field <= 18; ++field)
        if (!IsDateRow(field))
            type(field, IsNumberRow(field) ? QStringLiteral("= 1") : QStringLiteral("a"));
    // 60 stored plus 16 typed makes 76, one over the limit. Everything is cleared, the window goes
    // back to level 1 and stays open.
    window_->OkButtonClick();

    EXPECT_EQ(messageTexts(),
              Texts{QStringLiteral("Error: More than 75 search items have been entered.  This "
                                   "exceeds the maximum allowable.  Search criteria will be "
                                   "cleared.")});
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->typedCriteria().count(), 0);
    EXPECT_EQ(title(), QStringLiteral(" SEARCH CRITERIA    (Level 1)"));
    EXPECT_EQ(criterion(1), QString());
    EXPECT_TRUE(button("MoreButton")->isEnabled());
    EXPECT_FALSE(settings_.SearchActive);
}

TEST_F(SearchWindowTest, FindMoreStopsAtLevelTen) {
    window_->show();
    // More with an empty grid is refused and the level stays at 1.
    window_->MoreButtonClick();
    EXPECT_EQ(messageTexts(), Texts{QStringLiteral("Error: No search criteria entered.")});
    EXPECT_EQ(title(), QStringLiteral(" SEARCH CRITERIA    (Level 1)"));
    // Nine levels with one criterion each reach level 10, where More is disabled; Clear drops them
    // all and enables it again.
    for (int level = 1; level <= 9; ++level) {
        type(1, QStringLiteral("x"));
        window_->MoreButtonClick();
    }
    EXPECT_EQ(title(), QStringLiteral(" SEARCH CRITERIA    (Level 10)"));
    EXPECT_FALSE(button("MoreButton")->isEnabled());
    window_->ClearButtonClick();
    EXPECT_TRUE(button("MoreButton")->isEnabled());
    EXPECT_EQ(title(), QStringLiteral(" SEARCH CRITERIA    (Level 1)"));
}

TEST_F(SearchWindowTest, NoMatchesEndTheSearchAndKeepTheWindowOpen) {
    window_->show();
    // zzz matches no brand: the Notice comes, the search ends, the grid is cleared, and all five
    // rows stay visible.
    type(kBrand, QStringLiteral("zzz"));
    window_->OkButtonClick();
    EXPECT_EQ(
        messageTexts(),
        Texts{QStringLiteral("Notice: No valid matches found.  Search criteria will be cleared.")});
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(settings_.SearchActive);
    EXPECT_EQ(criterion(kBrand), QString());
    EXPECT_EQ(visibleBrands().size(), kStock.size());
}

// Showing the window again, typing, clearing and leaving with Exit must not touch the search
// that is running; only a new Ok replaces it.
TEST_F(SearchWindowTest, ExitAndClearLeaveTheSearchInForce) {
    window_->show();
    type(kBrand, QStringLiteral("son"));
    window_->OkButtonClick();
    ASSERT_TRUE(settings_.SearchActive);

    // A second show starts from an empty grid. More and Clear then drop what was typed, and Exit
    // leaves without touching the running son search.
    window_->show();
    EXPECT_EQ(criterion(kBrand), QString()); // earlier criteria are not shown again
    type(kBrand, QStringLiteral("acme"));
    window_->MoreButtonClick();
    window_->ClearButtonClick();
    EXPECT_EQ(window_->typedCriteria().count(), 0);
    type(kBrand, QStringLiteral("phil"));
    window_->ExitButtonClick();

    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(settings_.SearchActive);
    // criteria() still holds the one criterion from the first Ok.
    EXPECT_EQ(window_->criteria().count(), 1);
    EXPECT_EQ(visibleBrands(),
              (Texts{QStringLiteral("Sony"), QStringLiteral("SONY"), QStringLiteral("Edison")}));
    // Exit did not call reopenTable, so the table was not reopened.
    EXPECT_EQ(reopened_, 0);

    window_->show();
    type(kBrand, QStringLiteral("acme"));
    window_->OkButtonClick();
    // A new Ok reopens the table once and replaces the criteria: acme, ignoring case, leaves only
    // Acme.
    EXPECT_EQ(reopened_, 1);
    EXPECT_EQ(visibleBrands(), Texts{QStringLiteral("Acme")});
    EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(SearchWindowTest, PickListRowOffersItsEntries) {
    window_->show();
    QStringList offered;
    // Position 1 picks the second entry, which Ok writes into Brand's criterion cell.
    answerOptions(1, true, &offered);
    window_->SearchGridMouseUp(kBrand - 1, 1);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Acme"), QStringLiteral("Caf\u00e9 Corner")}));
    EXPECT_EQ(criterion(kBrand), QStringLiteral("Caf\u00e9 Corner"));
    EXPECT_EQ(grid()->currentRow(), kBrand - 1);

    // Cancel, even with position 0 chosen, leaves the cell as it was.
    answerOptions(0, false);
    window_->SearchGridMouseUp(kBrand - 1, 1);
    EXPECT_EQ(criterion(kBrand), QStringLiteral("Caf\u00e9 Corner")); // Cancel changes nothing
}

// Pictures of the window for people to look at: written when VANTOREL_SCREENSHOTS names a folder.
TEST_F(SearchWindowTest, Screenshots) {
    const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "VANTOREL_SCREENSHOTS not set";
    // Each scale is set in the settings before show, and the file name carries the zoom percent
    // ui::ZoomPercent gives for it; Exit hides the window between the two.
    for (double scale : {1.0, 1.6}) {
        settings_.ScaleFactor = scale;
        window_->show();
        type(kBrand, QStringLiteral("son"));
        type(kCost, QStringLiteral("> 100"));
        // A short wait lets the window paint before it is grabbed.
        QTest::qWait(50);
        window_->grab().save(folder + QStringLiteral("/search-%1.png").arg(ui::ZoomPercent(scale)));
        window_->ExitButtonClick();
    }
    // Set back to 1.0 before the options window is built from the same settings.
    settings_.ScaleFactor = 1.0;
    TSearchOptions options(settings_);
    options.setFieldName(QStringLiteral("Cost"));
    // The same four operator entries the Cost row offers.
    options.LoadList({QStringLiteral(" = "), QStringLiteral(" > "), QStringLiteral(" < "),
                      QStringLiteral(" > X < ")},
                     0);
    options.show();
    QTest::qWait(50);
    options.grab().save(folder + QStringLiteral("/search-options.png"));
}

} // namespace
