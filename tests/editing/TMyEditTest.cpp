/*
 * Drives the record edit window TMyEdit through Qt Test against a real dBASE table in a scratch
 * folder, and checks both what the widgets show and what the file holds afterwards. The fixture
 * builds the table and its category index, opens it shared, and gives each window it opens the
 * settings, a scripted message service, the pick lists and two callbacks that only count their
 * calls. Tests reach controls by object name, type or click as a user would, and queue the answers
 * the message service will give. They then compare the recorded messages with the file contents
 * read through a separate table object. One test without the fixture checks the two number-reading
 * functions on their own.
 */
#include "editing/TMyEdit.h"

#include "core/DateFormats.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "editing/PickLists.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using core::MessageButton;
using editing::PickList;

namespace {

using FieldValues = std::vector<std::pair<const char*, const char*>>;

// An inventory table in a scratch folder, sorted by category as the program sorts by default,
// open shared as the main window keeps it; the edit window works on it.
class EditWindowTest : public testing::Test {
protected:
    // Sets up an empty table with the program's inventory columns. The exclusive handle that adds
    // the index lives only in its own block, so it is closed before table_ opens the same file
    // shared.
    EditWindowTest() {
        path_ = dir_.filePath(QStringLiteral("HOME.DBF")).toStdString();
        dbase::Table::create(path_, core::InventoryColumns());
        {
            dbase::Table sole;
            sole.openFile(path_, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
            // Keys on the first 20 characters of Category, upper-cased, so records run in category
            // order whatever their case. The Previous/Next tests depend on Books sorting before
            // Garden and on a blank category sorting first.
            sole.addIndex("NEWINDEX", "Upper(Left(Category,20))");
        }
        table_.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
        // With the index selected, the first() and last() calls the tests make go by category
        // rather than by record number.
        table_.selectIndex("NEWINDEX");
        // stored() sets the same format on its own reader, so dates written here and dates read
        // back compare as equal strings.
        table_.setDateFormat(*core::DateFormatFor(7)); // m/d/yyyy
        // The settings point at the scratch folder, the same folder lists_ is built on.
        settings_.ProgramDirectory = dir_.path();
        // Tests that check sizes or take pictures set their own scale and screen size over these.
        settings_.ScreenWidth = 640;
        settings_.ScreenHeight = 480;
    }

    // A record as the window would store it: amounts and quantity always hold a number.
    void addRecord(const FieldValues& values) {
        // The four amounts are set to 0 before the caller's values. A value given for an amount
        // replaces the 0, and any amount left out still holds a number.
        table_.insert();
        for (const char* amount : {"Quantity", "Cost", "Value", "RepCost"})
            table_.setText(table_.fieldIndex(amount), "0");
        for (const auto& [name, value] : values)
            table_.setText(table_.fieldIndex(name), value);
        table_.post();
    }

    // The window as the main window makes it, shown in a mode and active.
    std::unique_ptr<TMyEdit> open(int mode) {
        // Both callbacks only count, so tests can check how often the window reported a stored
        // record or a move. They capture this, so a window must be gone before the fixture is. No
        // showHelp is given, which is why MenuHelp starts disabled here.
        auto window = std::make_unique<TMyEdit>(TMyEdit::Services{
            .settings = settings_,
            .messages = messages_,
            .table = table_,
            .pickLists = lists_,
            .recordsChanged = [this] { ++recordsChanged_; },
            .currentChanged = [this] { ++currentChanged_; },
        });
        // The mode is set before show(), as EachShowingHasTheSameZoom repeats when it shows the
        // same window again.
        window->setEditMode(mode);
        window->show();
        window->activateWindow();
        // Focus checks and key clicks need the window active. An EXPECT rather than an ASSERT lets
        // the caller still get its window if activation times out.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // What the file holds, read by a table object of its own.
    std::string stored(uint32_t recno, const char* field) const {
        // A separate shared, read-only handle reads the file itself, so nothing pending in table_
        // or in the window can make a value look stored.
        dbase::Table reader;
        reader.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        reader.setDateFormat(*core::DateFormatFor(7));
        // Bookmarks here are record numbers counted from 1 in the order records were added: the
        // first addRecord is record 1.
        reader.gotoBookmark({recno});
        return reader.text(reader.fieldIndex(field));
    }
    // Counted through its own handle, for the same reason as stored().
    uint32_t recordCount() const {
        dbase::Table reader;
        reader.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        return reader.recordCount();
    }

    // Searches the whole widget tree under the window by object name. A missing name is reported
    // as a failure, and nullptr is returned to the caller.
    template <typename T> static T* child(TMyEdit& window, const char* name) {
        T* found = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QLineEdit* box(TMyEdit& w, const char* name) { return child<QLineEdit>(w, name); }
    static QComboBox* combo(TMyEdit& w, const char* name) { return child<QComboBox>(w, name); }
    static void click(TMyEdit& w, const char* button) {
        QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
    }
    // The index of the tab page now showing. As the Enter walk test lays out, 0 holds Item, 1 the
    // amounts, 2 the dates and warranty notes, and 3 the user-defined fields.
    static int page(TMyEdit& w) { return child<QTabWidget>(w, "MyTabbedNoteBook")->currentIndex(); }
    static QString focused(TMyEdit& w) {
        QWidget* f = w.focusWidget();
        // An editable QComboBox passes its focus to its inner line edit, so that edit is mapped
        // back to the combo box and tests can compare the combo box's name.
        if (f && qobject_cast<QComboBox*>(f->parentWidget())) f = f->parentWidget();
        return f ? f->objectName() : QString();
    }
    // Types into an empty date box as a user would, key by key.
    static void typeDate(TMyEdit& w, const char* name, const QString& keys) {
        QLineEdit* date = box(w, name);
        date->clear();
        date->setFocus();
        // With the cursor at 0, the keys fill the mask from its first place, whatever the box held
        // before.
        date->setCursorPosition(0);
        QTest::keyClicks(date, keys);
    }

    // Declared first because members are built in declaration order: the folder exists before
    // path_ and lists_ use it. It is also destroyed last, after table_ has closed the file inside
    // it.
    QTemporaryDir dir_;
    std::string path_;
    dbase::Table table_;
    core::Settings settings_;
    // Records each message the window shows, and answers with what a test queued beforehand.
    core::ScriptedMessageService messages_;
    editing::PickLists lists_{dir_.path()};
    // Incremented by the recordsChanged callback; tests expect 1 after an add and 0 after a
    // refused update.
    int recordsChanged_ = 0;
    // Incremented by the currentChanged callback; the Previous/Next test expects 1 after a move
    // and 0 when the window stays.
    int currentChanged_ = 0;
};

// A full record reused by many tests. Quantity 1 and Cost 499.99 give a cost total of 499.99,
// Warranty Yes ticks the check box, and the purchase date is in the fixture's m/d/yyyy form.
const FieldValues kTelevision = {{"Item", "Television"},      {"Brand", "Sonar"},
                                 {"Category", "Electronics"}, {"Quantity", "1"},
                                 {"Cost", "499.99"},          {"PurchDate", "3/5/2024"},
                                 {"Warranty", "Yes"},         {"UserDef1", "Attic"}};

// A pick-list file as an earlier run left it.
void writeList(const QString& path, const QByteArray& lines) {
    // Writes the bytes as given, so tests control the line ends. The ASSERT in this void helper
    // ends only the helper on failure.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
}

} // namespace

TEST_F(EditWindowTest, EditModeShowsTheRecordUnderTheUsersNames) {
    // Entries 1 and 14 of the display names belong to Item and Warranty, as the label and check
    // box texts below show.
    settings_.FieldDisplayNames[1] = "Thing";
    settings_.FieldDisplayNames[14] = "Guarantee & care";
    addRecord(kTelevision);
    auto w = open(TMyEdit::EditMode);
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Television"));
    EXPECT_EQ(combo(*w, "Brand")->currentText(), QStringLiteral("Sonar"));
    EXPECT_EQ(box(*w, "Cost")->text(), QStringLiteral("499.99"));
    EXPECT_EQ(box(*w, "UserDef1")->text(), QStringLiteral("Attic"));
    EXPECT_TRUE(child<QCheckBox>(*w, "Warranty")->isChecked());
    // A date fills its box; an empty date is the blank mask.
    EXPECT_EQ(box(*w, "PurchDate")->displayText(), QStringLiteral("03/05/2024"));
    EXPECT_EQ(box(*w, "WarDate")->displayText(), QStringLiteral("__/__/____"));
    EXPECT_EQ(child<QLabel>(*w, "ItemLabel")->text(), QStringLiteral("Thing"));
    EXPECT_EQ(child<QLabel>(*w, "QuantityLabel")->text(), QStringLiteral("Quantity"));
    // The check box text doubles the ampersand, since a single & in a button text marks a shortcut
    // key and would not be shown.
    EXPECT_EQ(child<QCheckBox>(*w, "Warranty")->text(), QStringLiteral("Guarantee && care"));
    EXPECT_EQ(child<QLabel>(*w, "WorthItem")->text(), QStringLiteral("Thing: Television"));
    // Quantity 1 times Cost 499.99 is 499.99, shown with two decimals and a trailing space.
    EXPECT_EQ(child<QLabel>(*w, "TotCostLabel")->text(), QStringLiteral("499.99 "));
    EXPECT_EQ(page(*w), 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Edit"));
    // Loading a record does not count as a change.
    EXPECT_FALSE(w->ValuesChanged());

    // Stored again untouched, the record is the same, date included.
    click(*w, "UpdateButton");
    EXPECT_TRUE(messages_.messages().empty());
    // The box showed 03/05/2024; stored back, it reads 3/5/2024 again, so the mask's leading zeros
    // do not alter the date.
    EXPECT_EQ(stored(1, "PurchDate"), "3/5/2024");
    EXPECT_EQ(stored(1, "WarDate"), "");
    EXPECT_EQ(stored(1, "Cost"), "499.99");
    EXPECT_EQ(stored(1, "Warranty"), "Yes");
}

TEST_F(EditWindowTest, WarrantyIsTickedOnlyByYesInThatCase) {
    addRecord({{"Item", "Radio"}});
    // Each pass rewrites the same record and opens a fresh window on it; the previous window is
    // destroyed at the end of the pass.
    for (const char* text : {"Yes", "yes", "YES", "No", ""}) {
        table_.edit();
        table_.setText(table_.fieldIndex("Warranty"), text);
        table_.post();
        auto w = open(TMyEdit::EditMode);
        // Only the exact text Yes ticks the box; lower case, upper case, No and empty all leave it
        // clear.
        EXPECT_EQ(child<QCheckBox>(*w, "Warranty")->isChecked(), std::string(text) == "Yes")
            << text;
    }
}

TEST_F(EditWindowTest, AddModeStoresANewRecordAndItsComboTextsJoinThePickLists) {
    addRecord(kTelevision);
    // An earlier list with one brand, so the test can tell what the window loaded from what it
    // added.
    writeList(dir_.filePath(QStringLiteral("BRAND.LST")), "Acme\r\n");
    auto w = open(TMyEdit::AddMode);
    EXPECT_EQ(box(*w, "Item")->text(), QString());
    // A new record starts with Quantity 1 and each amount at 0.
    EXPECT_EQ(box(*w, "Quantity")->text(), QStringLiteral("1"));
    EXPECT_EQ(box(*w, "Cost")->text(), QStringLiteral("0"));
    EXPECT_EQ(combo(*w, "Brand")->count(), 1); // the list as the window found it
    box(*w, "Item")->setText(QStringLiteral("Armchair"));
    // The blanks are typed on purpose: the record and the list get Restwell, while the combo box
    // keeps the text as typed.
    combo(*w, "Brand")->setEditText(QStringLiteral("  Restwell "));
    combo(*w, "Category")->setEditText(QStringLiteral("Furniture"));
    combo(*w, "TheOwner")->setEditText(QStringLiteral("acme")); // differs from Acme in case only
    // A leading point with no digit before it is read as a number and stored as 0.5.
    box(*w, "Cost")->setText(QStringLiteral(".5"));
    typeDate(*w, "WarDate", QStringLiteral("12/31/2025"));
    click(*w, "UpdateButton");
    // The streamed text is built only when the assertion fails, that is when there is a message,
    // so messages()[0] is never read on an empty list.
    ASSERT_TRUE(messages_.messages().empty()) << messages_.messages()[0].text.toStdString();
    EXPECT_EQ(recordCount(), 2u);
    EXPECT_EQ(stored(2, "Item"), "Armchair");
    EXPECT_EQ(stored(2, "Brand"), "Restwell");
    EXPECT_EQ(stored(2, "Cost"), "0.5");
    EXPECT_EQ(stored(2, "WarDate"), "12/31/2025");
    EXPECT_EQ(stored(2, "PurchDate"), "");
    // The Warranty box was never ticked, so No is stored.
    EXPECT_EQ(stored(2, "Warranty"), "No");
    // After storing, the window works on the record it added. That is why the second update below
    // changes record 2 instead of adding a third.
    EXPECT_EQ(w->editMode(), TMyEdit::EditMode);
    EXPECT_EQ(recordsChanged_, 1);

    // Both copies of each list take the trimmed text, the combo box lists it, the box keeps
    // what was typed.
    const editing::Entries brands = {"Acme", "Restwell"};
    EXPECT_EQ(lists_.edit(PickList::Brand), brands);
    EXPECT_EQ(lists_.grid(PickList::Brand), brands);
    // The owner list is kept apart from the brand list: acme joins it even though the brand list
    // holds Acme.
    EXPECT_EQ(lists_.edit(PickList::Owner), editing::Entries{"acme"});
    EXPECT_EQ(combo(*w, "Brand")->count(), 2);
    EXPECT_EQ(combo(*w, "Brand")->currentText(), QStringLiteral("  Restwell "));
    EXPECT_TRUE(lists_.edit(PickList::Location).empty()); // an empty text is not listed

    // A second update changes the record just added.
    box(*w, "Item")->setText(QStringLiteral("Armchair, green"));
    click(*w, "UpdateButton");
    EXPECT_EQ(recordCount(), 2u);
    EXPECT_EQ(stored(2, "Item"), "Armchair, green");

    // Closing writes every list file.
    w->close();
    QFile brandFile(dir_.filePath(QStringLiteral("BRAND.LST")));
    ASSERT_TRUE(brandFile.open(QIODevice::ReadOnly));
    // The brand file holds the old entry and the new one, each followed by CRLF.
    EXPECT_EQ(brandFile.readAll(), QByteArray("Acme\r\nRestwell\r\n"));
    // Even a list that gained nothing, such as Location, gets a file.
    for (const char* name : {"LOCATION.LST", "BOUGHT.LST", "CATEGORY.LST", "OWNER.LST"})
        EXPECT_TRUE(QFile::exists(dir_.filePath(QLatin1String(name)))) << name;
}

TEST_F(EditWindowTest, CopyModeStoresASecondRecordAndASecondUpdateChangesThatOne) {
    addRecord(kTelevision);
    // Copy mode loads the current record's values into a window that has not yet stored anything.
    auto w = open(TMyEdit::CopyMode);
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Television"));
    click(*w, "UpdateButton");
    EXPECT_EQ(recordCount(), 2u);
    EXPECT_EQ(stored(2, "Item"), "Television");
    EXPECT_EQ(stored(2, "PurchDate"), "3/5/2024");

    box(*w, "Item")->setText(QStringLiteral("Television, kitchen"));
    // The second update edits the copy, record 2, and leaves the original alone.
    click(*w, "UpdateButton");
    EXPECT_EQ(recordCount(), 2u);
    EXPECT_EQ(stored(1, "Item"), "Television");
    EXPECT_EQ(stored(2, "Item"), "Television, kitchen");
}

// A copy the engine refuses (an amount too large for its column) stays a copy: the next update
// must add the record, not overwrite the one it was copied from.
TEST_F(EditWindowTest, ACopyTheEngineRefusesIsStillACopyAtTheNextUpdate) {
    addRecord(kTelevision);
    auto w = open(TMyEdit::CopyMode);
    // 1E20 is larger than the Cost column holds, so the refusal comes from the table engine when
    // the record is written.
    box(*w, "Cost")->setText(QStringLiteral("1E20"));
    click(*w, "UpdateButton");
    // Exactly one message: the refusal is reported once and nothing else is asked.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    // The engine's clause ends with its full stop before the sentence after it.
    EXPECT_EQ(messages_.messages()[0].text.toStdString(),
              "The record could not be stored: '1e+20' does not fit field Cost.  "
              "Your entries are still in the window.");
    // The focus and the page move to the field the engine named, page 1 holding the amounts.
    EXPECT_EQ(focused(*w), QStringLiteral("Cost"));
    EXPECT_EQ(page(*w), 1);
    EXPECT_EQ(recordCount(), 1u);
    // The mode is kept, so the record it was copied from stays out of reach of the next update.
    EXPECT_EQ(w->editMode(), TMyEdit::CopyMode);
    EXPECT_EQ(box(*w, "Cost")->text(), QStringLiteral("1E20"));

    box(*w, "Item")->setText(QStringLiteral("Television, copy"));
    // 1E2 fits the column and is stored as 100.
    box(*w, "Cost")->setText(QStringLiteral("1E2"));
    click(*w, "UpdateButton");
    EXPECT_EQ(recordCount(), 2u);
    EXPECT_EQ(stored(1, "Item"), "Television");
    EXPECT_EQ(stored(1, "Cost"), "499.99");
    EXPECT_EQ(stored(2, "Item"), "Television, copy");
    EXPECT_EQ(stored(2, "Cost"), "100");
}

TEST_F(EditWindowTest, ClearKeepsTheUserDefinedFieldsAndNewRecordCarriesThem) {
    addRecord(kTelevision);
    auto w = open(TMyEdit::EditMode);
    // Page 3 holds the user-defined fields; Clear is pressed while it is showing.
    child<QTabWidget>(*w, "MyTabbedNoteBook")->setCurrentIndex(3);
    click(*w, "ClearButton");
    EXPECT_EQ(box(*w, "Item")->text(), QString());
    EXPECT_EQ(combo(*w, "Brand")->currentText(), QString());
    // Clear resets the amounts to their new-record values, Quantity 1 and the others 0, rather
    // than to empty.
    EXPECT_EQ(box(*w, "Quantity")->text(), QStringLiteral("1"));
    EXPECT_EQ(box(*w, "Value")->text(), QStringLiteral("0"));
    EXPECT_EQ(box(*w, "PurchDate")->displayText(), QStringLiteral("__/__/____"));
    EXPECT_FALSE(child<QCheckBox>(*w, "Warranty")->isChecked());
    EXPECT_EQ(box(*w, "UserDef1")->text(), QStringLiteral("Attic"));
    // The OtherItem label still names the loaded record after Clear.
    EXPECT_EQ(child<QLabel>(*w, "OtherItem")->text(), QStringLiteral("Item: Television"));

    // New Record after a change asks first; No leaves the record as it was.
    messages_.queueAnswer(MessageButton::No);
    // Triggering the menu action takes the same path as choosing it from the menu; the queued No
    // answers its question.
    child<QAction>(*w, "MenuNew")->trigger();
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].text,
              QStringLiteral("Data has changed.  Update this record before creating new one?"));
    EXPECT_EQ(messages_.messages()[0].buttons, core::MessageButtons::YesNoCancel);
    // With No, the window turns to a new record without storing the cleared one.
    EXPECT_EQ(w->editMode(), TMyEdit::AddMode);
    box(*w, "Item")->setText(QStringLiteral("Lamp"));
    click(*w, "UpdateButton");
    EXPECT_EQ(recordCount(), 2u);
    EXPECT_EQ(stored(1, "Item"), "Television");
    EXPECT_EQ(stored(2, "Item"), "Lamp");
    // UserDef1 survived both Clear and New Record and is stored with the new record.
    EXPECT_EQ(stored(2, "UserDef1"), "Attic");
}

TEST_F(EditWindowTest, TotalsAreQuantityTimesEachAmountWithThousandsSeparators) {
    struct Case {
        const char* name;
        const char* quantity;
        const char* amount;
        const char* total;
    };
    // Each case sets Quantity and Cost, keeps Value at 2, and reads the cost total after Cost
    // loses the focus. Example: 3 x 1234.5 = 3703.5, shown as 3,703.50 with a comma every three
    // digits, two decimals and a trailing space.
    const Case cases[] = {
        {"3 x 1234.5 = 3703.5", "3", "1234.5", "3,703.50 "},
        {"blanks around both", " 3 ", " 1234.5 ", "3,703.50 "},
        {"negative: no comma after the sign", "-1", "1234.5", "-1,234.50 "},
        {"1000 x 1000 = 1000000", "1000", "1000", "1,000,000.00 "},
        {"blank amount has no total", "3", "", ""},
        {"amount that is no number", "3", "12,50", ""},
        {"quantity that is no number", "1.5", "10", ""},
        // The largest quantity times the longest amount the boxes take: 33 characters that
        // must be read whole. nullptr: the digits are the double's, only the fit is checked.
        {"2147483647 x 999999999999", "2147483647", "999999999999", nullptr},
        // An amount in exponent form, as another dBASE tool may store it: the total in the same
        // form, not 400 characters of which the label shows the end.
        {"2 x 1E300 = 2E300", "2", "1E300", "2E+300 "},
        // 9999 x 1E305 is past the largest double: no total rather than "inf".
        {"9999 x 1E305 is no number", "9999", "1E305", ""},
    };
    auto w = open(TMyEdit::AddMode);
    // Page 1 is shown because only visible boxes can take the focus changes the totals depend on.
    child<QTabWidget>(*w, "MyTabbedNoteBook")->setCurrentIndex(1);
    for (const Case& c : cases) {
        box(*w, "Quantity")->setText(QLatin1String(c.quantity));
        box(*w, "Value")->setText(QStringLiteral("2"));
        box(*w, "Cost")->setText(QLatin1String(c.amount));
        // Leaving the box works out the totals.
        box(*w, "Cost")->setFocus();
        // Moving the focus from Cost to RepCost is the leaving that recalculates the totals.
        box(*w, "RepCost")->setFocus();
        QLabel* total = child<QLabel>(*w, "TotCostLabel");
        // A null total means only the width is checked below.
        if (c.total) {
            EXPECT_EQ(total->text(), QLatin1String(c.total)) << c.name;
        }
        // Whatever the text, it must fit the label's width, so no total is shown cut off.
        EXPECT_LE(total->fontMetrics().horizontalAdvance(total->text()),
                  total->contentsRect().width())
            << c.name;
    }
    box(*w, "Quantity")->setText(QStringLiteral("3"));
    // An empty Value gives an empty value total, while RepCost, still 0 from the new record, gives
    // 0.00: blank and zero are told apart.
    box(*w, "Value")->setText(QString());
    box(*w, "Cost")->setText(QStringLiteral("1234.5"));
    // Leaving Quantity recalculates all three totals, not only one.
    box(*w, "Quantity")->setFocus();
    box(*w, "Cost")->setFocus();
    EXPECT_EQ(child<QLabel>(*w, "TotCostLabel")->text(), QStringLiteral("3,703.50 "));
    EXPECT_EQ(child<QLabel>(*w, "TotValueLabel")->text(), QString());
    EXPECT_EQ(child<QLabel>(*w, "TotRepCostLabel")->text(), QStringLiteral("0.00 "));
}

TEST_F(EditWindowTest, EnterWalksTheFieldsPageByPageAndFromUserDef4BackToItem) {
    auto w = open(TMyEdit::AddMode);
    // Each Enter moves the focus one field on and turns to the page that holds it. After UserDef4
    // the walk wraps to Item on page 0.
    const std::vector<std::pair<const char*, int>> walk = {
        {"Brand", 0},    {"Model", 0},    {"Serial", 0},   {"IDMarks", 0},  {"Comments", 0},
        {"Category", 0}, {"Location", 0}, {"TheOwner", 0}, {"Quantity", 1}, {"Value", 1},
        {"Cost", 1},     {"RepCost", 1},  {"WarDate", 2},  {"WarNotes", 2}, {"PurchDate", 2},
        {"Bought", 2},   {"UserDef1", 3}, {"UserDef2", 3}, {"UserDef3", 3}, {"UserDef4", 3},
        {"Item", 0}};
    EXPECT_EQ(focused(*w), QStringLiteral("Item"));
    for (const auto& [name, expectedPage] : walk) {
        // Keys go to whichever widget has the focus, which for a combo box is its inner line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(focused(*w), QLatin1String(name));
        EXPECT_EQ(page(*w), expectedPage) << name;
    }
    // Enter stored nothing, asked nothing, and added nothing to a combo's list.
    EXPECT_EQ(recordCount(), 0u);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_TRUE(w->isVisible());
    combo(*w, "Brand")->setFocus();
    combo(*w, "Brand")->setEditText(QStringLiteral("Acme"));
    // Key_Enter, the keypad key, is tried on an edited combo box. Its text still does not become a
    // list entry, and the focus still moves on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(combo(*w, "Brand")->count(), 0);
    EXPECT_EQ(focused(*w), QStringLiteral("Model"));
}

// Whatever takes the focus by Enter, a page change or the program has its text selected, as
// after Tab, so typing replaces the value: 2 typed over a Quantity of 1 is 2, not 12. A date
// box starts at its first position, where typed digits fill the mask instead of being dropped.
TEST_F(EditWindowTest, TypingIntoABoxReachedWithoutTheMouseReplacesItsValue) {
    addRecord(kTelevision); // Quantity 1, Value 0, Cost 499.99, bought 03/05/2024
    auto w = open(TMyEdit::EditMode);
    struct Entry {
        const char* box;
        const char* keys; // typed once the box has the focus; nullptr: Enter only
        const char* shows;
    };
    // In the order Enter walks, from Item, which has the focus when the window opens.
    const Entry walk[] = {
        {"Item", "Radio", "Radio"},     {"Brand", "Acme", "Acme"},
        {"Model", nullptr, ""},         {"Serial", nullptr, ""},
        {"IDMarks", nullptr, ""},       {"Comments", nullptr, ""},
        {"Category", "Audio", "Audio"}, {"Location", nullptr, ""},
        {"TheOwner", nullptr, ""},      {"Quantity", "2", "2"},
        {"Value", "650", "650"},        {"Cost", "5", "5"},
        {"RepCost", nullptr, "0"},      {"WarDate", "01022025", "01/02/2025"},
        {"WarNotes", nullptr, ""},      {"PurchDate", "04062023", "04/06/2023"},
    };
    // Each step checks that the focus reached the expected box, then types, reads what the box
    // shows, and presses Return to reach the next box.
    for (const Entry& entry : walk) {
        ASSERT_EQ(focused(*w), QLatin1String(entry.box));
        // Typing into a box reached by Enter replaces its selected text: Quantity 1 with 2 typed
        // shows 2.
        if (entry.keys) QTest::keyClicks(QApplication::focusWidget(), QLatin1String(entry.keys));
        QWidget* control = QApplication::focusWidget();
        // Read as shown, separators included, so 01022025 typed into a date box reads 01/02/2025.
        const QString text = qobject_cast<QLineEdit*>(control)
                                 ? qobject_cast<QLineEdit*>(control)->displayText()
                                 : combo(*w, entry.box)->currentText();
        EXPECT_EQ(text, QLatin1String(entry.shows)) << entry.box;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    click(*w, "UpdateButton");
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(stored(1, "Item"), "Radio");
    EXPECT_EQ(stored(1, "Brand"), "Acme");
    EXPECT_EQ(stored(1, "Quantity"), "2");
    EXPECT_EQ(stored(1, "Value"), "650");
    EXPECT_EQ(stored(1, "Cost"), "5");
    // The date typed as 01022025 is stored without leading zeros, in the table's m/d/yyyy form.
    EXPECT_EQ(stored(1, "WarDate"), "1/2/2025");
    EXPECT_EQ(stored(1, "PurchDate"), "4/6/2023");

    // A page turned under the focus hands it to the box last used there, selected.
    child<QTabWidget>(*w, "MyTabbedNoteBook")->setCurrentIndex(0);
    // Item takes the focus on page 0, so turning the page moves the focus out from under it.
    box(*w, "Item")->setFocus();
    child<QTabWidget>(*w, "MyTabbedNoteBook")->setCurrentIndex(1);
    // RepCost was the last box on page 1 to have the focus during the walk, so the page hands the
    // focus back to it.
    ASSERT_EQ(focused(*w), QStringLiteral("RepCost"));
    // The 0 it held is selected, so typing 3 replaces it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    EXPECT_EQ(box(*w, "RepCost")->text(), QStringLiteral("3"));

    // A refused value: the program puts the focus back on it, selected for the correction.
    box(*w, "Value")->setText(QStringLiteral("12,50"));
    // 12,50 is refused as a value, so the update puts the focus back on Value.
    click(*w, "UpdateButton");
    ASSERT_EQ(focused(*w), QStringLiteral("Value"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12.5"));
    EXPECT_EQ(box(*w, "Value")->text(), QStringLiteral("12.5"));
}

// All six checks fail at once: each update names the first one left, in the fixed order, on
// its page with the focus in its box; nothing is stored until all pass.
TEST_F(EditWindowTest, ValidationReportsOneFailureAtATimeInOrder) {
    // The brand list holds one entry, so a stored Newco would show as a second entry.
    writeList(dir_.filePath(QStringLiteral("BRAND.LST")), "Acme\r\n");
    auto w = open(TMyEdit::AddMode);
    combo(*w, "Brand")->setEditText(QStringLiteral("Newco"));
    // 2024 is a leap year, so the later fix 2/29/2024 is valid where 2/30/2024 is not.
    typeDate(*w, "WarDate", QStringLiteral("2/30/2024")); // no such day
    // Typing only the month leaves the date part-filled. Its fix is an empty box, which is
    // accepted as no date.
    typeDate(*w, "PurchDate", QStringLiteral("3"));       // month only
    box(*w, "Cost")->setText(QStringLiteral("12,50"));
    // A point with no digit after it is refused; the fix 1.5e1 is stored as 15.
    box(*w, "Value")->setText(QStringLiteral("1."));
    // An empty amount is refused, unlike an empty date.
    box(*w, "RepCost")->setText(QString());
    // One past the largest 32-bit int is refused as a quantity. The fix is the smallest 32-bit
    // int, which is accepted.
    box(*w, "Quantity")->setText(QStringLiteral("2147483648"));

    struct Step {
        const char* message;
        const char* control;
        int page;
        const char* fix;
    };
    // In the order the window checks: the two dates on page 2 first, then Cost, Value, RepCost and
    // Quantity on page 1.
    const Step steps[] = {
        {"Invalid warranty date specified.  Please correct.", "WarDate", 2, "2/29/2024"},
        {"Invalid purchase date specified.  Please correct.", "PurchDate", 2, ""},
        {"Invalid cost specified.  Please correct.", "Cost", 1, "-3"},
        {"Invalid value specified.  Please correct.", "Value", 1, "1.5e1"},
        {"Invalid replacement cost specified.  Please correct.", "RepCost", 1, "+2"},
        {"Invalid quantity specified.  Please correct.", "Quantity", 1, "-2147483648"},
    };
    for (const Step& step : steps) {
        // Each pass first shows page 0 with Item focused, so a page and focus change seen after
        // the click can only come from the update.
        child<QTabWidget>(*w, "MyTabbedNoteBook")->setCurrentIndex(0);
        box(*w, "Item")->setFocus();
        // Cleared so that the one expected message is the first in the list.
        messages_.clear();
        click(*w, "UpdateButton");
        ASSERT_EQ(messages_.messages().size(), 1u) << step.message;
        EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(messages_.messages()[0].text, QLatin1String(step.message));
        EXPECT_EQ(focused(*w), QLatin1String(step.control));
        EXPECT_EQ(page(*w), step.page) << step.control;
        EXPECT_EQ(recordCount(), 0u);
        // Nothing was offered to the pick lists either.
        EXPECT_EQ(lists_.edit(PickList::Brand), editing::Entries{"Acme"});
        // Masked date boxes are filled by typing; the other boxes take their fix by setText.
        if (QString(QLatin1String(step.control)).endsWith(QStringLiteral("Date")))
            typeDate(*w, step.control, QLatin1String(step.fix));
        else
            box(*w, step.control)->setText(QLatin1String(step.fix));
    }
    messages_.clear();
    click(*w, "UpdateButton");
    EXPECT_TRUE(messages_.messages().empty());
    ASSERT_EQ(recordCount(), 1u);
    EXPECT_EQ(stored(1, "WarDate"), "2/29/2024");
    EXPECT_EQ(stored(1, "PurchDate"), "");
    EXPECT_EQ(stored(1, "Cost"), "-3");
    // 1.5e1 is 15, stored without the exponent.
    EXPECT_EQ(stored(1, "Value"), "15");
    EXPECT_EQ(stored(1, "RepCost"), "2");
    EXPECT_EQ(stored(1, "Quantity"), "-2147483648");
    // Newco joins the brand list only now, when the record is stored.
    EXPECT_EQ(lists_.edit(PickList::Brand), (editing::Entries{"Acme", "Newco"}));
}

TEST(EditWindowNumbers, DecimalAndWholeNumberTexts) {
    struct Case {
        const char* text;
        bool decimal;
        bool whole;
    };
    // Each text breaks or keeps one rule. Blanks around a number are allowed, one sign at most, a
    // point needs a digit after it, an exponent needs digits on both sides, and a value past the
    // range of double fails. A whole number takes no point or exponent and must fit in 32 bits, so
    // 1E2 is a decimal but not a whole number, and 2147483648 is only a decimal.
    const Case cases[] = {
        {"12", true, true},          {" 12 ", true, true},        {"+12", true, true},
        {"-12", true, true},         {".5", true, false},         {"-.5", true, false},
        {"1E2", true, false},        {"1e-2", true, false},       {"2.5E+3", true, false},
        {"", false, false},          {"   ", false, false},       {"1.", false, false},
        {".", false, false},         {"12,50", false, false},     {"$12", false, false},
        {"1E", false, false},        {"E2", false, false},        {"+-1", false, false},
        {"1 2", false, false},       {"1E999", false, false},     {"2147483647", true, true},
        {"-2147483648", true, true}, {"2147483648", true, false}, {"--1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editing::ReadDecimal(c.text).has_value(), c.decimal) << '"' << c.text << '"';
        EXPECT_EQ(editing::ReadWholeNumber(c.text).has_value(), c.whole) << '"' << c.text << '"';
    }
    // Blanks around the digits are dropped before the value is read.
    EXPECT_EQ(editing::ReadDecimal(" 1234.5 "), 1234.5);
    // A sign, a point with no digit before it and an exponent together: +.5E1 is 0.5 times 10, so
    // 5.
    EXPECT_EQ(editing::ReadDecimal("+.5E1"), 5.0);
    EXPECT_EQ(editing::ReadWholeNumber("+7"), 7);
}

// Previous and Next ask before leaving a record that is new or changed: Cancel stays, Yes
// stores first, No moves on without storing. An unchanged record is left without a question.
TEST_F(EditWindowTest, MovingAwayFromUnsavedInputAsksFirst) {
    struct Case {
        const char* name;
        int mode;
        bool change;
        bool forward;
        std::optional<MessageButton> answer; // none: no question expected
        const char* question;
        bool storedFirst;
        const char* shows; // the Item the window shows afterwards
    };
    // Asked when leaving a record that was added or copied but not yet stored, whether or not
    // anything was typed.
    const char* kNotYetNext =
        "This record has not been updated yet.  Update this record before moving to the next "
        "record?";
    // Asked when leaving an edited record whose data changed.
    const char* kChangedPrevious =
        "Data has changed.  Update this record before moving to the previous record?";
    const Case cases[] = {
        {"add, nothing typed, No", TMyEdit::AddMode, false, true, MessageButton::No, kNotYetNext,
         false, "Hose"},
        {"add, Cancel", TMyEdit::AddMode, true, true, MessageButton::Cancel, kNotYetNext, false,
         "Changed"},
        {"add, Yes: from the new record on", TMyEdit::AddMode, true, true, MessageButton::Yes,
         kNotYetNext, true, "Atlas"},
        {"copy, untouched, No", TMyEdit::CopyMode, false, true, MessageButton::No, kNotYetNext,
         false, "Hose"},
        {"edit, unchanged", TMyEdit::EditMode, false, false, std::nullopt, "", false, "Atlas"},
        {"edit, changed, Cancel", TMyEdit::EditMode, true, false, MessageButton::Cancel,
         kChangedPrevious, false, "Changed"},
        {"edit, changed, No", TMyEdit::EditMode, true, false, MessageButton::No, kChangedPrevious,
         false, "Atlas"},
        {"edit, changed, Yes", TMyEdit::EditMode, true, false, MessageButton::Yes, kChangedPrevious,
         true, "Atlas"},
    };
    // Two records in sort order: Books (record 1) before Garden (record 2). A record added
    // with no category sorts before both.
    addRecord({{"Item", "Atlas"}, {"Category", "Books"}});
    // Atlas is record 1 and Hose record 2, in both file order and sort order.
    addRecord({{"Item", "Hose"}, {"Category", "Garden"}});
    for (const Case& c : cases) {
        // Names the case in any failure reported inside the loop.
        SCOPED_TRACE(c.name);
        messages_.clear();
        // Reset each case so that one move counts as 1.
        currentChanged_ = 0;
        // Start on Atlas to go forward, on Hose to go back.
        if (c.forward)
            table_.first();
        else
            table_.last();
        // Taken per case and compared with the count afterwards, so each case checks only whether
        // it added a record.
        const uint32_t before = recordCount();
        auto w = open(c.mode);
        // Item is changed in the window only; the file keeps its value until something is stored.
        if (c.change) box(*w, "Item")->setText(QStringLiteral("Changed"));
        // Queued before the click; the scripted service answers the next question with it.
        if (c.answer) messages_.queueAnswer(*c.answer);
        click(*w, c.forward ? "NextButton" : "PrevButton");
        if (c.answer) {
            ASSERT_EQ(messages_.messages().size(), 1u);
            const core::Message& m = messages_.messages()[0];
            EXPECT_EQ(m.text, QLatin1String(c.question));
            EXPECT_EQ(m.caption, QStringLiteral("Warning"));
            EXPECT_EQ(m.buttons, core::MessageButtons::YesNoCancel);
            EXPECT_EQ(m.defaultButton, MessageButton::No);
            EXPECT_EQ(m.sound, core::MessageSound::Question);
        } else {
            EXPECT_TRUE(messages_.messages().empty());
        }
        // Add and copy mode store by adding a record, edit mode by rewriting record 2.
        const bool adds = c.mode != TMyEdit::EditMode;
        // A case that ends still showing the Changed text is one where the window stayed put.
        const bool moved = QLatin1String(c.shows) != QLatin1String("Changed");
        // One more record only when Yes stored an added or copied record.
        EXPECT_EQ(recordCount(), before + (c.storedFirst && adds ? 1u : 0u));
        // Going back from Hose, Yes writes Changed into record 2 before moving.
        if (c.storedFirst && !adds) {
            EXPECT_EQ(stored(2, "Item"), "Changed");
        }
        EXPECT_EQ(box(*w, "Item")->text(), QLatin1String(c.shows));
        EXPECT_EQ(currentChanged_, moved ? 1 : 0);
        // After a move the window works on an existing record, so it is in edit mode whatever mode
        // it started in.
        EXPECT_EQ(w->editMode(), moved ? TMyEdit::EditMode : c.mode);
        // Only a window that stayed still holds unstored typing.
        EXPECT_EQ(w->ValuesChanged(), !moved);
        w->close();
        // Put the records back for the next case.
        table_.gotoBookmark({2});
        // Record 2 is set back to Hose in case a Yes case wrote Changed into it.
        table_.edit();
        table_.setText(table_.fieldIndex("Item"), "Hose");
        table_.post();
        // Every record a case added is removed; records removed by an earlier case are skipped.
        for (uint32_t r = 3; r <= table_.recordCount(); ++r) {
            table_.gotoBookmark({r});
            if (!table_.isDeleted()) table_.remove();
        }
    }
}

TEST_F(EditWindowTest, AtTheLastRecordNextLoadsItAgain) {
    addRecord({{"Item", "Atlas"}, {"Category", "Books"}});
    addRecord({{"Item", "Hose"}, {"Category", "Garden"}});
    // Starts on Hose, the last record in category order.
    table_.last();
    auto w = open(TMyEdit::EditMode);
    box(*w, "Item")->setText(QStringLiteral("Changed"));
    messages_.queueAnswer(MessageButton::No);
    // With No, Next at the last record has nowhere to go, so it loads Hose again and drops the
    // change.
    click(*w, "NextButton");
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Hose"));
    click(*w, "PrevButton");
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Atlas"));
    // Previous at the first record keeps Atlas.
    click(*w, "PrevButton");
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Atlas"));
    // Only the first move asked a question: once Hose was reloaded, nothing was changed.
    EXPECT_EQ(messages_.messages().size(), 1u);
}

TEST_F(EditWindowTest, ExitAsksOnlyWhenSomethingChanged) {
    addRecord(kTelevision);
    {
        auto w = open(TMyEdit::EditMode);
        // Nothing typed, so Exit closes at once.
        click(*w, "CancelButton");
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(messages_.messages().empty());
    }
    auto w = open(TMyEdit::EditMode);
    box(*w, "WarNotes")->setText(QStringLiteral("Two years"));
    // No to leaving without updating keeps the window open.
    messages_.queueAnswer(MessageButton::No);
    click(*w, "CancelButton");
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].text,
              QStringLiteral("Data has changed.  Do you want to exit without updating?"));
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(messages_.messages()[0].buttons, core::MessageButtons::YesNo);
    EXPECT_EQ(messages_.messages()[0].defaultButton, MessageButton::No);
    EXPECT_TRUE(w->isVisible());
    // Escape is Exit, question included.
    messages_.queueAnswer(MessageButton::Yes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Escape asked the same question, and Yes closed the window.
    EXPECT_EQ(messages_.messages().size(), 2u);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored(1, "WarNotes"), "");
    // No record was stored by the window, since it exited without updating.
    EXPECT_EQ(w->storedCount(), 0);
}

TEST_F(EditWindowTest, UpdateAndExitStoresAndCloses) {
    addRecord(kTelevision);
    auto w = open(TMyEdit::EditMode);
    box(*w, "Model")->setText(QStringLiteral("TX-1"));
    // Ctrl+U is Update and Exit: one record stored and the window closed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored(1, "Model"), "TX-1");
    EXPECT_EQ(w->storedCount(), 1);
}

// The fixture gives the window no help to open: the Help command is not offered.
TEST_F(EditWindowTest, HelpIsOfferedOnlyWithSomethingToOpen) {
    auto w = open(TMyEdit::AddMode);
    EXPECT_FALSE(child<QAction>(*w, "MenuHelp")->isEnabled());
    // Only the showHelp function is added to the services. The window is never shown, so the Help
    // state is set without showing it.
    auto withHelp = std::make_unique<TMyEdit>(TMyEdit::Services{
        .settings = settings_,
        .messages = messages_,
        .table = table_,
        .pickLists = lists_,
        .showHelp = [](const QString&) {},
    });
    EXPECT_TRUE(child<QAction>(*withHelp, "MenuHelp")->isEnabled());
}

TEST_F(EditWindowTest, BrowseModeOnlyViews) {
    // Set before the window opens.
    settings_.BrowseMode = true;
    addRecord({{"Item", "Atlas"}, {"Category", "Books"}});
    addRecord(kTelevision);
    // Starts on Atlas, first in category order, so Next leads to Television.
    table_.first();
    auto w = open(TMyEdit::EditMode);
    // Every command that could change the record is disabled, while moving and leaving stay
    // enabled.
    for (const char* name : {"UpdateExitButton", "UpdateButton", "ClearButton", "BlankWarDate"})
        EXPECT_FALSE(child<QPushButton>(*w, name)->isEnabled()) << name;
    for (const char* name : {"MenuNew", "MenuClear", "MenuUpdate", "MenuUpdateExit", "MenuCut",
                             "MenuCopy", "MenuPaste", "MenuDelete"})
        EXPECT_FALSE(child<QAction>(*w, name)->isEnabled()) << name;
    for (const char* name : {"MenuPrevious", "MenuNext", "MenuExit"})
        EXPECT_TRUE(child<QAction>(*w, name)->isEnabled()) << name;

    // Typing changes nothing, and the update keys do nothing.
    QTest::keyClicks(box(*w, "Item"), QStringLiteral("xyz"));
    // Typing into the combo box goes through its inner line edit, which takes the focus.
    combo(*w, "Category")->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xyz"));
    QTest::mouseClick(child<QCheckBox>(*w, "Warranty"), Qt::LeftButton);
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Atlas"));
    EXPECT_EQ(combo(*w, "Category")->currentText(), QStringLiteral("Books"));
    EXPECT_FALSE(child<QCheckBox>(*w, "Warranty")->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    // Moving and leaving ask nothing (a question would throw: none is queued).
    click(*w, "NextButton");
    // Next moved without a question, and no answer was queued.
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Television"));
    click(*w, "CancelButton");
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages_.messages().empty());
    // The file still holds Atlas and Books: the typing stored nothing.
    EXPECT_EQ(stored(1, "Item"), "Atlas");
    EXPECT_EQ(stored(1, "Category"), "Books");
    EXPECT_EQ(recordCount(), 2u);
}

TEST_F(EditWindowTest, TextTheCodePageCannotHoldIsRefusedAndKept) {
    addRecord(kTelevision);
    auto w = open(TMyEdit::EditMode);
    // A changed brand rides along to show that a refused record adds nothing to the pick lists.
    combo(*w, "Brand")->setEditText(QStringLiteral("Newco"));
    box(*w, "UserDef2")->setText(QStringLiteral("Caf\u00e9 \u20ac5")); // both in the code page
    box(*w, "WarNotes")->setText(QStringLiteral("\u03a9 extended"));   // Greek omega is not
    // The refusal comes before anything is written, so the brand stays Sonar in the file.
    click(*w, "UpdateButton");
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    // The message names the field by its display name and quotes the character it cannot store.
    EXPECT_EQ(messages_.messages()[0].text,
              QStringLiteral("Warranty Notes holds the character \"\u03a9\", which this database "
                             "cannot store.  Please correct."));
    EXPECT_EQ(focused(*w), QStringLiteral("WarNotes"));
    // Page 2 holds the warranty notes.
    EXPECT_EQ(page(*w), 2);
    EXPECT_EQ(box(*w, "WarNotes")->text(), QStringLiteral("\u03a9 extended"));
    EXPECT_EQ(stored(1, "WarNotes"), "");
    EXPECT_EQ(stored(1, "Brand"), "Sonar");
    EXPECT_TRUE(lists_.edit(PickList::Brand).empty());

    box(*w, "WarNotes")->setText(QStringLiteral("O extended"));
    // With the omega replaced, the record is stored with no further message.
    click(*w, "UpdateButton");
    EXPECT_EQ(messages_.messages().size(), 1u);
    // The literal is split so that the 5 is not read as part of the \x80 escape; the accented
    // letter and the euro sign are each stored as one byte.
    EXPECT_EQ(stored(1, "UserDef2"), "Caf\xe9 \x80"
                                     "5");
}

// Another copy of the program holding the record: the update is refused with a message, the
// typing stays, and a later update goes through.
TEST_F(EditWindowTest, ARecordLockedByAnotherUserIsReportedAndNothingIsLost) {
    addRecord(kTelevision);
    // The window works on record 1; other acts as a second copy of the program on the same file.
    table_.first();
    auto w = open(TMyEdit::EditMode);
    dbase::Table other;
    other.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    other.first();
    // Editing through other holds the record.
    other.edit();

    box(*w, "Item")->setText(QStringLiteral("Television, bedroom"));
    // The update cannot get the record and is refused.
    click(*w, "UpdateButton");
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("another user")));
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Television, bedroom"));
    // table_ is back in Browse state rather than left in the middle of an edit.
    EXPECT_EQ(table_.state(), dbase::Table::State::Browse);
    EXPECT_EQ(stored(1, "Item"), "Television");
    // No stored record is reported.
    EXPECT_EQ(recordsChanged_, 0);

    // Releasing other's edit lets the same update through with no further message.
    other.cancel();
    click(*w, "UpdateButton");
    EXPECT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(stored(1, "Item"), "Television, bedroom");
}

// Another copy changed or deleted the record after the window loaded it: its change is not
// overwritten unawares.
TEST_F(EditWindowTest, ARecordChangedOrDeletedByAnotherUserIsNotOverwrittenUnawares) {
    addRecord(kTelevision);
    table_.first();
    auto w = open(TMyEdit::EditMode);
    dbase::Table other;
    other.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    other.first();
    // other changes Model and stores it after the window loaded the record.
    other.edit();
    other.setText(other.fieldIndex("Model"), "Their model");
    other.post();

    box(*w, "Item")->setText(QStringLiteral("Mine"));
    // No answers the question about overwriting the other change.
    messages_.queueAnswer(MessageButton::No);
    click(*w, "UpdateButton");
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Warning"));
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("changed by another user")));
    // Their change and the old Item both remain, and the window keeps its typing.
    EXPECT_EQ(stored(1, "Model"), "Their model");
    EXPECT_EQ(stored(1, "Item"), "Television");
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Mine"));
    EXPECT_EQ(table_.state(), dbase::Table::State::Browse);

    // Yes overwrites: the whole record is written from the window.
    messages_.queueAnswer(MessageButton::Yes);
    click(*w, "UpdateButton");
    EXPECT_EQ(stored(1, "Item"), "Mine");
    EXPECT_EQ(stored(1, "Model"), ""); // the window's Model replaced theirs, as agreed
    // Once stored, the next update asks no more.
    click(*w, "UpdateButton");
    // Two messages in all: the update after the agreed overwrite asked nothing.
    EXPECT_EQ(messages_.messages().size(), 2u);

    other.first();
    // other deletes the record the window is showing.
    other.remove();
    box(*w, "Item")->setText(QStringLiteral("Mine again"));
    click(*w, "UpdateButton");
    // A deleted record gives an Error, not a question: no answer is queued and nothing is stored.
    ASSERT_EQ(messages_.messages().size(), 3u);
    EXPECT_EQ(messages_.messages()[2].caption, QStringLiteral("Error"));
    EXPECT_TRUE(messages_.messages()[2].text.contains(QStringLiteral("deleted by another user")));
    EXPECT_EQ(box(*w, "Item")->text(), QStringLiteral("Mine again"));
    EXPECT_EQ(stored(1, "Item"), "Mine");
    EXPECT_EQ(table_.state(), dbase::Table::State::Browse);
}

TEST_F(EditWindowTest, DateBoxesFollowTheDateFormat) {
    // A day-month-year format with dashes and a two-digit year.
    table_.setDateFormat(*core::DateFormatFor(5)); // dd-mm-yy
    // addRecord goes through table_, so the date is given in that format.
    addRecord({{"Item", "Kettle"}, {"PurchDate", "31-12-99"}});
    auto w = open(TMyEdit::EditMode);
    // The year is shown whole, so storing the date again cannot move it to another century.
    EXPECT_EQ(box(*w, "PurchDate")->displayText(), QStringLiteral("31-12-1999"));
    // The blank mask takes its separators from the format too.
    EXPECT_EQ(box(*w, "WarDate")->displayText(), QStringLiteral("__-__-____"));
    // The blank button empties the purchase date box.
    click(*w, "BlankPurchDate");
    EXPECT_EQ(box(*w, "PurchDate")->displayText(), QStringLiteral("__-__-____"));
    // Typed in the format's day-month order, so this is 1 February 2003; stored() reads it back in
    // its own m/d/yyyy form.
    typeDate(*w, "WarDate", QStringLiteral("1-2-03"));
    click(*w, "UpdateButton");
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(stored(1, "PurchDate"), "");
    EXPECT_EQ(stored(1, "WarDate"), "2/1/2003"); // read back as m/d/yyyy
}

TEST_F(EditWindowTest, TheClipboardMenuServesTextAndComboBoxesOnly) {
    auto w = open(TMyEdit::AddMode);
    QLineEdit* item = box(*w, "Item");
    item->setText(QStringLiteral("Table lamp"));
    item->setFocus();
    // Selects the first six characters, Table and the space after it.
    item->setSelection(0, 6);
    // Cut leaves lamp and puts Table, with its space, on the clipboard.
    child<QAction>(*w, "MenuCut")->trigger();
    EXPECT_EQ(item->text(), QStringLiteral("lamp"));
    combo(*w, "Brand")->setFocus();
    child<QAction>(*w, "MenuPaste")->trigger();
    // Paste goes into the focused combo box's text.
    EXPECT_EQ(combo(*w, "Brand")->currentText(), QStringLiteral("Table "));
    // Selecting five characters leaves the space unselected.
    combo(*w, "Brand")->lineEdit()->setSelection(0, 5);
    // Delete removes the five selected characters, leaving the space.
    child<QAction>(*w, "MenuDelete")->trigger();
    EXPECT_EQ(combo(*w, "Brand")->currentText(), QStringLiteral(" "));
    child<QTabWidget>(*w, "MyTabbedNoteBook")->setCurrentIndex(2);
    box(*w, "WarDate")->setFocus();
    child<QAction>(*w, "MenuPaste")->trigger();
    // The pasted text does not fill the date mask, which still shows blank.
    EXPECT_EQ(box(*w, "WarDate")->displayText(), QStringLiteral("__/__/____"));
}

// The window lives for the whole run: every showing starts from its designed size.
TEST_F(EditWindowTest, EachShowingHasTheSameZoom) {
    // A scale factor other than 1 makes any growth between showings show up in the size.
    settings_.ScaleFactor = 1.6;
    settings_.ScreenWidth = 1024;
    settings_.ScreenHeight = 768;
    auto w = open(TMyEdit::AddMode);
    const QSize first = w->size();
    const QRect item = box(*w, "Item")->geometry();
    // Closing keeps the window object; the same one is set up and shown again.
    w->close();
    w->setEditMode(TMyEdit::AddMode);
    w->show();
    // Showing it again does not scale the window a second time.
    EXPECT_EQ(w->size(), first);
    EXPECT_EQ(box(*w, "Item")->geometry(), item);
    // 368 x 1.6 is 588.8, which comes out as 589; 560 x 1.6 is exactly 896.
    EXPECT_EQ(first, QSize(896, 589)); // 560 x 368 designed, times 1.6
}

// Pictures of the four pages for people to look at: written when VANTOREL_SCREENSHOTS names a
// folder.
TEST_F(EditWindowTest, Screenshots) {
    const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOTS");
    // Skipped, not failed, when the folder is not named.
    if (folder.isEmpty()) GTEST_SKIP() << "VANTOREL_SCREENSHOTS not set";
    // Keys are the table's field names, looked up by fieldIndex, with every page filled for the
    // pictures.
    addRecord({{"Item", "Television"},
               {"Brand", "Sonar"},
               {"Model", "KV-27"},
               {"Serial", "SN 449-2231"},
               {"IDMarks", "Engraved postcode on the back"},
               {"Descriptio", "27 inch colour set with remote control"},
               {"Category", "Electronics"},
               {"Location", "Living room"},
               {"Owner", "Family"},
               {"Quantity", "2"},
               {"Cost", "1234.5"},
               {"RepCost", "999.99"},
               {"Value", "700"},
               {"Warranty", "Yes"},
               {"WarDate", "12/31/2026"},
               {"WarNotes", "Parts and labour"},
               {"PurchDate", "3/5/2024"},
               {"BoughtFrom", "High Street Electrics"},
               {"UserDef1", "Insured"},
               {"UserDef2", "Receipt in file 4"}});
    writeList(dir_.filePath(QStringLiteral("BRAND.LST")), "Sonar\r\nAcme\r\n");
    // Two sizes: the designed size on a 640 by 480 screen, and 1.6 times that on 1024 by 768.
    for (const double scale : {1.0, 1.6}) {
        settings_.ScaleFactor = scale;
        settings_.ScreenWidth = scale == 1.0 ? 640 : 1024;
        settings_.ScreenHeight = scale == 1.0 ? 480 : 768;
        auto w = open(TMyEdit::EditMode);
        for (int p = 0; p < 4; ++p) {
            child<QTabWidget>(*w, "MyTabbedNoteBook")->setCurrentIndex(p);
            // A short wait lets the new page paint before it is grabbed.
            QTest::qWait(20);
            // Files are named by page and by scale in percent, from edit-page0-100.png to
            // edit-page3-160.png.
            w->grab().save(
                folder +
                QStringLiteral("/edit-page%1-%2.png").arg(p).arg(static_cast<int>(scale * 100)));
        }
        w->close();
    }
}
