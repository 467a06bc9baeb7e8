// The two import windows over real files and a real inventory table: the format window's
// dialogs and messages, the mapping grid and its buttons, and a run started, finished and
// stopped from the window. The mapping window is worked by the test instead of shown modally.

#include "exchange/TImportFormat.h"
#include "exchange/TMyImport.h"

#include "core/DialogService.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "dbase/Table.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Lets GoogleTest print a QString in a failed expectation as its quoted text, so a mismatch
// between two window texts reads as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Finds a named child widget and records a failure carrying the name when it is missing. The test
// still continues after that failure, and callers use the result directly.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Reads one cell of the mapping grid "ImportGrid". A cell with no item comes back as an empty
// QString, which is how the tests tell an unset USE cell from one reading "No".
QString cell(QWidget& window, int row, int column) {
    const QTableWidgetItem* item = child<QTableWidget>(window, "ImportGrid")->item(row, column);
    return item ? item->text() : QString();
}

// Collects one column's texts for rows 0 to rows - 1, so a whole column can be checked with a
// single comparison.
QStringList column(QWidget& window, int column, int rows) {
    QStringList texts;
    for (int r = 0; r < rows; ++r)
        texts << cell(window, r, column);
    return texts;
}

// Each test gets a fresh temporary folder holding an empty inventory table, MASTER.DBF, together
// with settings and scripted message and dialog services. The scripted services record what was
// shown and answer from queues the test fills beforehand.
class ImportWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Everything else is written into this folder, so SetUp stops here if it could not be
        // made.
        ASSERT_TRUE(folder_.isValid());
        database_ = folder_.filePath(QStringLiteral("MASTER.DBF"));
        // The import appends to this table, and records() reads it back, so every test starts from
        // zero records.
        dbase::Table::create(database_.toStdString(), core::InventoryColumns());
    }

    // Bundles the fixture's members for one window. recordsAdded only counts calls, so refreshes_
    // shows how often a finished or stopped run asked for a refresh.
    ImportServices services() {
        return {.settings = settings_,
                .messages = messages_,
                .dialogs = dialogs_,
                .databasePath = database_,
                .dateFormat = dbase::DateFormat{},
                .recordsAdded = [this] { ++refreshes_; }};
    }

    // Writes the bytes exactly as given, with no encoding or line-ending conversion. This lets a
    // test control "\r\n" endings, quotes and non-ASCII bytes in the source file.
    QString write(const char* name, const std::string& bytes) {
        const QString path = folder_.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return path;
    }

    // Chooses the kind and the file in the format window and works the mapping window with
    // `script`; returns whether the mapping window opened.
    bool openImport(TImportFormat& format, const char* kind, const QString& path,
                    const std::function<void(TMyImport&)>& script) {
        // The window is shown so that the later isVisible checks tell whether a click hid it.
        format.show();
        child<QRadioButton>(format, kind)->setChecked(true);
        // FileButtonClick's file dialog receives this queued name. The cancel tests pass an empty
        // path and expect no mapping window.
        dialogs_.queueFileName(path);
        bool opened = false;
        // The hook is called from inside FileButtonClick, so the script runs to its end before
        // FileButtonClick returns. That is why `opened` and `script` can be captured by reference
        // here.
        format.showImport = [&](TMyImport& window) {
            opened = true;
            window.show();
            script(window);
        };
        // Asks for the file, checks it, and calls showImport only when the file is accepted. The
        // flag therefore tells an accepted file from a refused or cancelled one.
        format.FileButtonClick();
        return opened;
    }

    // The given fields of every record, in record order.
    std::vector<std::vector<std::string>> records(const std::vector<int>& fields) {
        dbase::Table table;
        // Opened shared and read-only, after the window's run has ended, so it sees everything the
        // import posted.
        table.openFile(database_.toStdString(), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        std::vector<std::vector<std::string>> all;
        for (table.first(); !table.eof(); table.next()) {
            std::vector<std::string> row;
            for (const int field : fields)
                row.push_back(table.record().text(field - 1));
            all.push_back(row);
        }
        return all;
    }

    QTemporaryDir folder_;
    QString database_;
    core::Settings settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
    // Counts calls to recordsAdded; it stays 0 when nothing was imported.
    int refreshes_ = 0;
};

using Rows = std::vector<std::vector<std::string>>;

// The stored kind picks the checked radio button: 1 is AsciiDelimited, 2 is DBFFormat and 3 is
// CsvFormat. An unknown value such as 7 shows AsciiDelimited. Cancel hides the window and writes
// back the kind chosen at that moment, so 7 comes back as 1.
TEST_F(ImportWindowTest, TheKindComesFromTheSettingsAndGoesBackToThem) {
    struct Case {
        int stored;
        const char* shown;
        const char* chosen;
        int kept;
    };
    const Case cases[] = {{1, "AsciiDelimited", "DBFFormat", 2},
                          {2, "DBFFormat", "CsvFormat", 3},
                          {3, "CsvFormat", "AsciiDelimited", 1},
                          {7, "AsciiDelimited", "AsciiDelimited", 1}};
    for (const Case& c : cases) {
        settings_.ImportFileType = c.stored;
        // A new window for each case, so it reads the value stored on the line above.
        TImportFormat format(services());
        format.show();
        EXPECT_EQ(format.windowTitle(), QStringLiteral("Import Format"));
        EXPECT_TRUE(child<QRadioButton>(format, c.shown)->isChecked()) << c.stored;
        child<QRadioButton>(format, c.chosen)->setChecked(true);
        format.CancelButtonClick();
        EXPECT_FALSE(format.isVisible());
        EXPECT_EQ(settings_.ImportFileType, c.kept) << c.stored;
    }
}

// Each kind opens an Open dialog with its own filter and suffix. An empty answer leaves the format
// window open, shows no message and opens no mapping window.
TEST_F(ImportWindowTest, EachKindAsksForItsFileAndACancelDoesNothing) {
    struct Case {
        const char* kind;
        QString filter;
        QString suffix;
    };
    const Case cases[] = {
        {"AsciiDelimited", QStringLiteral("Ascii Delimited Text (*.TXT)"), QStringLiteral("TXT")},
        {"DBFFormat", QStringLiteral("DBase  (*.DBF)"), QStringLiteral("DBF")},
        {"CsvFormat", QStringLiteral("Spreadsheet CSV (*.CSV)"), QStringLiteral("CSV")},
    };
    for (const Case& c : cases) {
        // Clears earlier requests so exactly this case's single dialog is counted.
        dialogs_.clear();
        TImportFormat format(services());
        EXPECT_FALSE(openImport(format, c.kind, QString(), [](TMyImport&) {}));
        ASSERT_EQ(dialogs_.fileDialogs().size(), 1u);
        const core::FileDialogRequest& asked = dialogs_.fileDialogs()[0].request;
        EXPECT_EQ(dialogs_.fileDialogs()[0].kind, core::FileDialogKind::Open);
        EXPECT_EQ(asked.title, QStringLiteral("Import Data"));
        EXPECT_EQ(asked.filter, c.filter);
        EXPECT_EQ(asked.defaultSuffix, c.suffix);
        EXPECT_TRUE(asked.fileMustExist);
        EXPECT_TRUE(format.isVisible()) << c.kind;
        EXPECT_TRUE(messages_.messages().empty());
    }
}

// Every refusal text is the shared explanation in `start` followed by one sentence that names the
// reason for this case.
TEST_F(ImportWindowTest, AFirstLineThatIsNotOurFormatIsToldAndTheWindowStays) {
    const QString start = QStringLiteral(
        "The file selected does not appear to be an ASCII delimited text file.  An ASCII "
        "delimited file requires a unique format of each field being surrounded by double "
        "quotes and separated by a comma.  ");
    // The first value has no leading comma and every later one has one, giving 33 quoted values.
    // That is 11 more than the 22 inventory fields the grid shows.
    std::string many;
    for (int i = 0; i < 33; ++i)
        many += std::string(i ? "," : "") + "\"F\"";
    struct Case {
        const char* name;
        std::string firstLine;
        QString end;
    };
    // 256 characters is one past the 255 named in the message. "a,b,c" has no quotes at all.
    const Case cases[] = {
        {"value_of_256", "\"" + std::string(256, 'x') + "\"",
         QStringLiteral("The selected file has a field that is greater than 255 characters.")},
        {"unquoted", "a,b,c",
         QStringLiteral("The selected file had an unexpected end of a line most likely due to "
                        "an unmatched quote.")},
        {"33_values", many,
         QStringLiteral("The selected file has too many fields.  There are at least 10 more "
                        "fields than are required by Vantorel.")},
    };
    for (const Case& c : cases) {
        messages_.clear();
        TImportFormat format(services());
        // Each case writes over in.txt, with only its first line followed by "\r\n".
        EXPECT_FALSE(openImport(format, "AsciiDelimited", write("in.txt", c.firstLine + "\r\n"),
                                [](TMyImport&) {}))
            << c.name;
        ASSERT_EQ(messages_.messages().size(), 1u) << c.name;
        EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(messages_.messages()[0].text, start + c.end) << c.name;
        EXPECT_TRUE(format.isVisible());
    }
}

// The file holds just "x", and the refusal names the file type rather than any content, so a name
// not ending in DBF is turned away.
TEST_F(ImportWindowTest, ADBaseChoiceMustEndInDbf) {
    TImportFormat format(services());
    EXPECT_FALSE(openImport(format, "DBFFormat", write("data.txt", "x"), [](TMyImport&) {}));
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].text, QStringLiteral("Invalid file type selected."));
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
}

// The grid has one row per inventory field, 22 in all. The file's first line fills the IMPORT
// FIELDS column from the top: an empty value shows as "<BLANK FIELD>", and rows past the file's
// last value show "<EMPTY>" with no USE text.
TEST_F(ImportWindowTest, TheGridShowsTheImportFieldsBesideTheInventoryFields) {
    TImportFormat format(services());
    // Three values, the middle one empty.
    const QString path = write("in.txt", "\"Item\",\"\",\"Cost\"\r\n");
    ASSERT_TRUE(openImport(format, "AsciiDelimited", path, [&](TMyImport& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Ascii Delimited Text Import"));
        const auto* grid = child<QTableWidget>(window, "ImportGrid");
        EXPECT_EQ(grid->rowCount(), 22);
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("VANTOREL FIELDS"));
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("IMPORT FIELDS"));
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("USE"));
        EXPECT_EQ(cell(window, 0, 0), QStringLiteral("Item"));
        EXPECT_EQ(cell(window, 21, 0), QStringLiteral("User Defined 4"));
        QStringList imports = {QStringLiteral("Item"), QStringLiteral("<BLANK FIELD>"),
                               QStringLiteral("Cost")};
        QStringList uses = {QStringLiteral("Yes"), QStringLiteral("Yes"), QStringLiteral("Yes")};
        // Rows 3 to 21 lie past the file's three values.
        for (int r = 3; r < 22; ++r) {
            imports << QStringLiteral("<EMPTY>");
            uses << QString();
        }
        EXPECT_EQ(column(window, 1, 22), imports);
        EXPECT_EQ(column(window, 2, 22), uses);
        EXPECT_TRUE(child<QCheckBox>(window, "SkipFirst")->isVisible());
        // Ends the mapping window without importing, so openImport can return.
        window.ExitButtonClick();
    }));
}

// Up and Down exchange the import field and its USE cell with the neighbouring row, and the
// current row follows the moved field. The inventory column never moves.
TEST_F(ImportWindowTest, UpAndDownMoveImportFieldsAndUseButNotTheInventoryFields) {
    TImportFormat format(services());
    const QString path = write("in.txt", "\"Item\",\"Cost\"\r\n\"Chair\",\"12.5\"\r\n");
    ASSERT_TRUE(openImport(format, "AsciiDelimited", path, [&](TMyImport& window) {
        auto* grid = child<QTableWidget>(window, "ImportGrid");
        const QStringList inventory = column(window, 0, 22);
        // Column 1 is current, and row 0 has no row above it.
        grid->setCurrentCell(0, 1);
        window.UpButtonClick(); // the first row: nothing
        EXPECT_EQ(cell(window, 0, 1), QStringLiteral("Item"));
        // "<EMPTY>" from row 3 up to row 1: Item goes to Brand, Cost to Model.
        grid->setCurrentCell(2, 1);
        window.UpButtonClick();
        window.UpButtonClick();
        // Each Up moved the current row along with the field: 2 to 1, then 1 to 0.
        EXPECT_EQ(grid->currentRow(), 0);
        EXPECT_EQ(column(window, 1, 3),
                  (QStringList{QStringLiteral("<EMPTY>"), QStringLiteral("Item"),
                               QStringLiteral("Cost")}));
        EXPECT_EQ(column(window, 2, 3),
                  (QStringList{QString(), QStringLiteral("Yes"), QStringLiteral("Yes")}));
        // Cost on down to its own row, Cost (11); Down on the last row does nothing.
        grid->setCurrentCell(2, 1);
        // Each press moves Cost one row down and the current row with it: 2 + 8 = 10, counted from
        // 0, which is the eleventh inventory field.
        for (int i = 0; i < 8; ++i)
            window.DownButtonClick();
        EXPECT_EQ(cell(window, 10, 1), QStringLiteral("Cost"));
        grid->setCurrentCell(21, 1);
        window.DownButtonClick();
        EXPECT_EQ(grid->currentRow(), 21);
        // After every move the inventory column still reads as it did before the first one.
        EXPECT_EQ(column(window, 0, 22), inventory);
        // With skip-first on by default, the header line is skipped and only the "Chair" line is
        // imported.
        window.StartButtonClick();
    }));
    // Field 1 stays empty because its row now holds "<EMPTY>". Chair went to field 2 and 12.5 to
    // field 11.
    EXPECT_EQ(records({1, 2, 11}), (Rows{{"", "Chair", "12.5"}}));
}

TEST_F(ImportWindowTest, UseIsSwitchedByDoubleClickInItsColumnOrByTheKeyboard) {
    TImportFormat format(services());
    const QString path = write("in.txt", "\"Item\",\"Brand\"\r\n\"Chair\",\"Oak\"\r\n");
    ASSERT_TRUE(openImport(format, "AsciiDelimited", path, [&](TMyImport& window) {
        auto* grid = child<QTableWidget>(window, "ImportGrid");
        grid->setCurrentCell(0, 2);
        // Row 0 is current in the USE column, so this switches Item from Yes to No.
        window.ImportGridDblClick();
        EXPECT_EQ(cell(window, 0, 2), QStringLiteral("No"));
        grid->setCurrentCell(1, 1); // not the USE column
        window.ImportGridDblClick();
        EXPECT_EQ(cell(window, 1, 2), QStringLiteral("Yes"));
        grid->setCurrentCell(5, 2); // an "<EMPTY>" row stays empty
        window.ImportGridDblClick();
        EXPECT_EQ(cell(window, 5, 2), QString());
        // Space and Return switch the current row's USE even with column 0 current. Each key
        // undoes the other here.
        grid->setCurrentCell(1, 0);
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_EQ(cell(window, 1, 2), QStringLiteral("No"));
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(cell(window, 1, 2), QStringLiteral("Yes"));
        // With Item's row switched off and Brand's on, the window's mapping reads {0, 2}.
        EXPECT_EQ(window.mapping(), (std::vector<int>{0, 2}));
        window.StartButtonClick();
    }));
    // Item is not imported, so field 1 is empty; Oak lands in Brand.
    EXPECT_EQ(records({1, 2}), (Rows{{"", "Oak"}}));
}

// Exit with no run hides both windows and leaves the table empty. It also asks for no refresh and
// shows no message.
TEST_F(ImportWindowTest, ExitImportsNothingAndEndsBothWindows) {
    TImportFormat format(services());
    const QString path = write("in.txt", "\"Item\"\r\n\"Chair\"\r\n");
    ASSERT_TRUE(openImport(format, "AsciiDelimited", path,
                           [&](TMyImport& window) { window.ExitButtonClick(); }));
    EXPECT_FALSE(format.isVisible());
    EXPECT_TRUE(records({1}).empty());
    EXPECT_EQ(refreshes_, 0);
    EXPECT_TRUE(messages_.messages().empty());
}

// Three lines with the header skipped gives an ImportCount of 2. A finished run hides the mapping
// window, then the format window, and reports once with caption "Ok". It asks for exactly one
// refresh.
TEST_F(ImportWindowTest, AFinishedImportIsToldAndEndsBothWindows) {
    TImportFormat format(services());
    const QString path = write("in.txt", "\"Item\"\r\n\"Chair\"\r\n\"Desk\"\r\n");
    ASSERT_TRUE(openImport(format, "AsciiDelimited", path, [&](TMyImport& window) {
        window.StartButtonClick();
        // Read inside the script, while the window object still exists, after Start has already
        // hidden it.
        EXPECT_EQ(child<QLabel>(window, "ImportCount")->text(), QStringLiteral("2"));
        EXPECT_FALSE(window.isVisible());
    }));
    EXPECT_FALSE(format.isVisible());
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Ok"));
    EXPECT_EQ(messages_.messages()[0].text, QStringLiteral("Import Complete."));
    EXPECT_EQ(refreshes_, 1);
    EXPECT_EQ(records({1}), (Rows{{"Chair"}, {"Desk"}}));
}

// The box starts checked. Clicking it writes the setting at once, and the run then imports the
// header line as a record.
TEST_F(ImportWindowTest, SkipFirstRecordOffImportsTheFirstLine) {
    TImportFormat format(services());
    const QString path = write("in.txt", "\"Item\"\r\n\"Chair\"\r\n");
    ASSERT_TRUE(openImport(format, "AsciiDelimited", path, [&](TMyImport& window) {
        auto* skip = child<QCheckBox>(window, "SkipFirst");
        EXPECT_TRUE(skip->isChecked());
        skip->click();
        EXPECT_FALSE(settings_.ImportSkipFirst);
        window.StartButtonClick();
    }));
    EXPECT_EQ(records({1}), (Rows{{"Item"}, {"Chair"}}));
}

// The run lets events through after each record, so a zero-delay timer fires while it is running.
// The queued Yes answers the "Stop the import?" confirmation. One record is kept, and a report
// plus one refresh follow.
TEST_F(ImportWindowTest, ExitDuringARunStopsItAndKeepsWhatWasImported) {
    TImportFormat format(services());
    const QString path = write("in.txt", "\"Item\"\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n");
    ASSERT_TRUE(openImport(format, "AsciiDelimited", path, [&](TMyImport& window) {
        // Pressed as soon as the run lets the window see events: after its first record.
        messages_.queueAnswer(core::MessageButton::Yes);
        // Passing the window as the timer's context means Qt drops the call if the window is
        // destroyed before the timer fires.
        QTimer::singleShot(0, &window, [&window] {
            EXPECT_TRUE(window.running());
            window.ExitButtonClick();
        });
        window.StartButtonClick();
        EXPECT_FALSE(window.isVisible());
    }));
    ASSERT_EQ(messages_.messages().size(), 2u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(messages_.messages()[0].text, QStringLiteral("Stop the import?"));
    EXPECT_EQ(messages_.messages()[0].buttons, core::MessageButtons::YesNo);
    EXPECT_EQ(messages_.messages()[1].text,
              QStringLiteral("The import was stopped.  1 record was imported."));
    EXPECT_EQ(records({1}), (Rows{{"1"}}));
    EXPECT_EQ(refreshes_, 1);
}

TEST_F(ImportWindowTest, ADBaseSourceHasNoSkipFirstRecord) {
    // A second dBase table whose only column, a character column of width 5, is named PRICE_TAG.
    const std::string source = folder_.filePath(QStringLiteral("OTHER.DBF")).toStdString();
    dbase::Table::create(
        source, std::vector<dbase::ColumnDef>{{"PRICE_TAG", dbase::ColumnKind::Character, 5}});
    TImportFormat format(services());
    ASSERT_TRUE(
        openImport(format, "DBFFormat", QString::fromStdString(source), [&](TMyImport& window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("DBase File Import"));
            auto* skip = child<QCheckBox>(window, "SkipFirst");
            // A dBase source has no header line to skip, so the box is both hidden and disabled.
            EXPECT_FALSE(skip->isVisible());
            EXPECT_FALSE(skip->isEnabled());
            // The import field names come from the source table's column names.
            EXPECT_EQ(cell(window, 0, 1), QStringLiteral("PRICE_TAG"));
            window.ExitButtonClick();
        }));
}

TEST_F(ImportWindowTest, ARefusedCsvFileLeavesTheWindowOpenForAnotherMapping) {
    TImportFormat format(services());
    const QString path = write("in.csv", "Item;Quantity\r\nCaf\xE9;2\r\nDesk;lots\r\n");
    ASSERT_TRUE(openImport(format, "CsvFormat", path, [&](TMyImport& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Spreadsheet CSV Import"));
        EXPECT_EQ(child<QLabel>(window, "CsvInfoLabel")->text(),
                  QStringLiteral("Separator: semicolon.  Encoding: Windows-1252."));
        // Quantity to its own row, 9.
        auto* grid = child<QTableWidget>(window, "ImportGrid");
        // Quantity sits in row 1; seven presses move it to 1 + 7 = 8, counted from 0, which is
        // field 9.
        grid->setCurrentCell(1, 1);
        for (int i = 0; i < 7; ++i)
            window.DownButtonClick();
        window.StartButtonClick();
        EXPECT_TRUE(window.isVisible());
        ASSERT_EQ(messages_.messages().size(), 1u);
        EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
        EXPECT_TRUE(messages_.messages()[0].text.contains(
            QStringLiteral("Line 3, column 2: \"lots\" is not a whole number.")));
        EXPECT_TRUE(records({1}).empty());
        // Quantity not used: the file goes in.
        grid->setCurrentCell(8, 2);
        window.ImportGridDblClick();
        window.StartButtonClick();
        EXPECT_FALSE(window.isVisible());
    }));
    // Both data lines go in with field 9 empty. Field 1 holds the same bytes the file had.
    EXPECT_EQ(records({1, 9}), (Rows{{"Caf\xE9", ""}, {"Desk", ""}}));
}

} // namespace
