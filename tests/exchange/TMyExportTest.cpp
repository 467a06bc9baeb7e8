// The export window over a real table: what it shows, the grid's buttons and keys, the choices
// it keeps in the settings, its messages and dialogs, the search suspended around an export of
// the whole database, and a run stopped from the window.

#include "exchange/TMyExport.h"

#include "core/Cp1252.h"
#include "core/DialogService.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "support/Files.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Same printer as in the import tests: a QString in a failed expectation is shown as its quoted
// text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kItem = 0; // table positions: catalogue number - 1
// Category is catalogue number 12. Only records whose category is "Books" pass the fixture's
// search filter.
constexpr int kCategory = 11;

// Named child lookup; a missing widget is reported with its name.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// MASTER.DBF holds four records and stays open read-write as the table the window exports.
// searching_ decides whether a search appears active. The search hooks append to calls_, so tests
// can check whether and in what order the search was ended and resumed.
class ExportWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        const std::string path = folder_.filePath(QStringLiteral("MASTER.DBF")).toStdString();
        dbase::Table::create(path, core::InventoryColumns());
        // Kept open for the whole test. The failure test exports onto this same file.
        table_.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
        // Two "Books" records, so the search filter selects Thing 1 and Thing 3 out of the four.
        const char* categories[] = {"Books", "Tools", "Books", "Garden"};
        for (int n = 0; n < 4; ++n) {
            table_.insert();
            table_.setText(kItem, "Thing " + std::to_string(n + 1));
            table_.setText(kCategory, categories[n]);
            table_.post();
        }
    }

    // The search filter keeps only "Books" records. fieldLabel is left empty here, and
    // HeaderTakesTheViewerLabels supplies its own.
    TMyExport::Services services() {
        return {.settings = settings_,
                .messages = messages_,
                .dialogs = dialogs_,
                .table = table_,
                .searchActive = [this] { return searching_; },
                .searchFilter =
                    [] {
                        return dbase::Table::Filter([](const dbase::Record& record) {
                            return record.text(kCategory) == "Books";
                        });
                    },
                .endSearch = [this] { calls_.push_back("end search"); },
                .resumeSearch = [this] { calls_.push_back("resume search"); },
                .fieldLabel = {}};
    }

    // Owned by a unique_ptr, so a window opened inside a case loop is destroyed at the end of each
    // pass.
    std::unique_ptr<TMyExport> open() {
        auto window = std::make_unique<TMyExport>(services());
        window->show();
        return window;
    }

    QTableWidget* grid(TMyExport& window) { return child<QTableWidget>(window, "ExportGrid"); }

    QString cell(TMyExport& window, int row, int column) {
        const QTableWidgetItem* item = grid(window)->item(row, column);
        return item ? item->text() : QString();
    }

    // Only Item and Category chosen, in that order.
    void chooseItemAndCategory() {
        for (int n = 1; n <= core::kFieldCount; ++n)
            settings_.ExportFields[n] = n == 1 || n == 12;
    }

    QString out(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

    // The path goes through QFile::encodeName so the byte-level reader gets the file name in the
    // local 8-bit form.
    std::string bytesOf(const QString& path) const {
        return test_support::readAll(QFile::encodeName(path).toStdString());
    }

    // Joins caption and text as "caption: text", so one comparison checks both.
    std::vector<QString> messageTexts() const {
        std::vector<QString> texts;
        for (const core::Message& m : messages_.messages())
            texts.push_back(m.caption + QStringLiteral(": ") + m.text);
        return texts;
    }

    QTemporaryDir folder_;
    core::Settings settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
    dbase::Table table_;
    bool searching_ = false;
    std::vector<std::string> calls_;
};

// ExportOrder is indexed by position from 1, and each entry names the field at that position.
// Swapping entries 1 and 2 puts Brand in row 0. With searching_ false, ExportSearch is disabled
// and ExportEntire is checked.
TEST_F(ExportWindowTest, ShowsTheSettings) {
    settings_.ExportOrder[1] = 2; // Item and Brand exchanged
    settings_.ExportOrder[2] = 1;
    settings_.ExportFields[3] = false;
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Export"));
    QTableWidget* g = grid(*window);
    EXPECT_EQ(g->rowCount(), 22);
    EXPECT_EQ(g->columnCount(), 2);
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QStringLiteral("FIELD"));
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), QStringLiteral("EXPORT IT"));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("Brand"));
    EXPECT_EQ(cell(*window, 1, 0), QStringLiteral("Item"));
    EXPECT_EQ(cell(*window, 2, 1), QStringLiteral("No"));
    EXPECT_EQ(cell(*window, 21, 0), QStringLiteral("User Defined 4"));
    EXPECT_EQ(cell(*window, 21, 1), QStringLiteral("Yes"));
    EXPECT_EQ(child<QLabel>(*window, "Label1")->text(),
              QStringLiteral("To have a field included in the export, select \"Yes\".  To "
                             "exclude it, select \"No\".  Double click on the field to toggle "
                             "between Yes and No."));
    // No search: the search's records cannot be chosen.
    EXPECT_TRUE(child<QRadioButton>(*window, "ExportEntire")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(*window, "ExportSearch")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(*window, "FirstRow")->isChecked());
    EXPECT_FALSE(child<QPushButton>(*window, "HelpButton")->isEnabled());
}

TEST_F(ExportWindowTest, FileTypeAndSearchChoices) {
    struct Case {
        int fileType;
        const char* selected;
        bool firstRowShown;
    };
    // 0 and 9 are not known kinds, so they show the Ascii choice. The FirstRow box is shown and
    // enabled only for the text kinds.
    const std::vector<Case> cases = {
        {1, "AsciiFile", true}, {2, "DBaseFile", false}, {3, "CsvFile", true},
        {0, "AsciiFile", true}, {9, "AsciiFile", true},
    };
    searching_ = true;
    for (const Case& c : cases) {
        settings_.ExportFileType = c.fileType;
        auto window = open();
        EXPECT_TRUE(child<QRadioButton>(*window, c.selected)->isChecked()) << c.fileType;
        QCheckBox* firstRow = child<QCheckBox>(*window, "FirstRow");
        EXPECT_EQ(firstRow->isVisible(), c.firstRowShown) << c.fileType;
        EXPECT_EQ(firstRow->isEnabled(), c.firstRowShown) << c.fileType;
        EXPECT_TRUE(child<QRadioButton>(*window, "ExportSearch")->isChecked());
        // Closing the window writes the file type back to the settings.
        window->close();
        // Any other value is stored as the text format it acted as.
        EXPECT_EQ(settings_.ExportFileType, c.fileType == 2 || c.fileType == 3 ? c.fileType : 1);
    }
}

// Clicking FirstRow writes the setting at once. Choosing DBase hides the box but leaves the
// setting alone, so returning to Ascii shows it still unchecked.
TEST_F(ExportWindowTest, DBaseHidesTheFirstRowBoxButKeepsItsSetting) {
    auto window = open();
    QCheckBox* firstRow = child<QCheckBox>(*window, "FirstRow");
    firstRow->click(); // off
    EXPECT_FALSE(settings_.ExportFirstRow);
    child<QRadioButton>(*window, "DBaseFile")->click();
    EXPECT_FALSE(firstRow->isVisible());
    EXPECT_FALSE(settings_.ExportFirstRow);
    child<QRadioButton>(*window, "AsciiFile")->click();
    EXPECT_TRUE(firstRow->isVisible());
    EXPECT_FALSE(firstRow->isChecked());
    firstRow->click();
    EXPECT_TRUE(settings_.ExportFirstRow);
}

// Each of the double click, Space and Return toggles the "EXPORT IT" cell of the current row. This
// holds even with column 0 current: row 5's double click and Space cancel out, and its name is
// untouched.
TEST_F(ExportWindowTest, DoubleClickSpaceAndEnterTurnOnlyTheSecondColumn) {
    auto window = open();
    QTableWidget* g = grid(*window);
    g->setCurrentCell(4, 1);
    window->ExportGridDblClick();
    EXPECT_EQ(cell(*window, 4, 1), QStringLiteral("No"));
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(cell(*window, 4, 1), QStringLiteral("Yes"));
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(cell(*window, 4, 1), QStringLiteral("No"));
    g->setCurrentCell(5, 0);
    window->ExportGridDblClick();
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(cell(*window, 5, 0), QStringLiteral("Description"));
    EXPECT_EQ(cell(*window, 5, 1), QStringLiteral("Yes"));
}

// Up and Down move the field name and its Yes/No together, and the current row follows. Row 0 has
// no row above and row 21 none below. On close, the new order and flags are written back to the
// settings.
TEST_F(ExportWindowTest, UpAndDownMoveBothCellsAndStopAtTheEnds) {
    auto window = open();
    QTableWidget* g = grid(*window);
    g->setCurrentCell(0, 1);
    window->UpButtonClick(); // row 1: nothing
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("Item"));
    // Turns Item off, so the later checks show the "No" travelling with it.
    window->ExportGridDblClick(); // Item: No
    window->DownButtonClick();
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("Brand"));
    EXPECT_EQ(cell(*window, 1, 0), QStringLiteral("Item"));
    EXPECT_EQ(cell(*window, 1, 1), QStringLiteral("No"));
    EXPECT_EQ(g->currentRow(), 1);
    window->UpButtonClick();
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("Item"));
    EXPECT_EQ(g->currentRow(), 0);
    g->setCurrentCell(21, 0);
    window->DownButtonClick(); // last row: nothing
    EXPECT_EQ(cell(*window, 21, 0), QStringLiteral("User Defined 4"));
    window->UpButtonClick();
    EXPECT_EQ(cell(*window, 20, 0), QStringLiteral("User Defined 4"));
    window->close();
    // User Defined 4, field 22, now sits at position 21, and field 21 at position 22.
    EXPECT_EQ(settings_.ExportOrder[22], 21);
    EXPECT_EQ(settings_.ExportOrder[21], 22);
    EXPECT_FALSE(settings_.ExportFields[1]);
}

// Defaults asks first; answering No leaves both the order and the flags as they were. Answering
// Yes restores the order of FieldDisplayNames and sets every row to "Yes".
TEST_F(ExportWindowTest, DefaultsAskFirst) {
    settings_.ExportOrder[1] = 2;
    settings_.ExportOrder[2] = 1;
    settings_.ExportFields[5] = false;
    auto window = open();
    messages_.queueAnswer(core::MessageButton::No);
    window->DefaultsButtonClick();
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Re-Order"));
    EXPECT_EQ(
        messages_.messages()[0].text,
        QStringLiteral("This will set the order of fields to the program defaults.  Continue?"));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("Brand"));
    EXPECT_EQ(cell(*window, 4, 1), QStringLiteral("No"));

    messages_.queueAnswer(core::MessageButton::Yes);
    window->DefaultsButtonClick();
    for (int row = 0; row < 22; ++row) {
        EXPECT_EQ(cell(*window, row, 0), core::fromTableText(settings_.FieldDisplayNames[row + 1]));
        EXPECT_EQ(cell(*window, row, 1), QStringLiteral("Yes"));
    }
}

// With no field chosen, Start shows an error and stops before any save dialog, and the window
// stays open.
TEST_F(ExportWindowTest, NothingChosenIsToldAndNothingAsked) {
    for (int n = 1; n <= core::kFieldCount; ++n)
        settings_.ExportFields[n] = false;
    auto window = open();
    window->StartExportButtonClick();
    EXPECT_EQ(messageTexts(),
              std::vector<QString>{QStringLiteral("Error: No fields selected for export.")});
    EXPECT_TRUE(dialogs_.fileDialogs().empty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ExportWindowTest, SaveDialogsAndTheirCancel) {
    struct Case {
        const char* button;
        const char* filter;
        const char* suffix;
    };
    const std::vector<Case> cases = {
        {"AsciiFile", "Ascii Delimited Text (*.TXT)", "TXT"},
        {"DBaseFile", "DBase (*.DBF)", "DBF"},
        {"CsvFile", "Spreadsheet CSV (*.CSV)", "CSV"},
    };
    auto window = open();
    for (const Case& c : cases) {
        dialogs_.clear();
        child<QRadioButton>(*window, c.button)->click();
        // An empty name answers the Save dialog as a cancel. The window stays open, no message is
        // shown, and each case's request is checked on its own.
        dialogs_.queueFileName({});
        window->StartExportButtonClick();
        ASSERT_EQ(dialogs_.fileDialogs().size(), 1u);
        const core::FileDialogRequest& r = dialogs_.fileDialogs()[0].request;
        EXPECT_EQ(dialogs_.fileDialogs()[0].kind, core::FileDialogKind::Save);
        EXPECT_EQ(r.title, QStringLiteral("Export Data"));
        EXPECT_EQ(r.filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(r.defaultSuffix, QString::fromLatin1(c.suffix));
        EXPECT_TRUE(r.fileName.isEmpty());
        EXPECT_TRUE(r.promptOverwrite);
        EXPECT_TRUE(r.pathMustExist);
    }
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_TRUE(window->isVisible());
}

// A DBase export refuses a name without the DBF extension and creates no file. The lower-case
// "export.dbf" is accepted and written.
TEST_F(ExportWindowTest, DBaseNameMustEndInDbf) {
    settings_.ExportFileType = 2;
    auto window = open();
    dialogs_.queueFileName(out("export.txt"));
    window->StartExportButtonClick();
    EXPECT_EQ(messageTexts(),
              std::vector<QString>{QStringLiteral("Error: Invalid file type selected.")});
    EXPECT_FALSE(QFile::exists(out("export.txt")));
    EXPECT_TRUE(window->isVisible());
    // The extension in any case will do.
    messages_.clear();
    dialogs_.queueFileName(out("export.dbf"));
    window->StartExportButtonClick();
    EXPECT_EQ(messageTexts(), std::vector<QString>{QStringLiteral("Ok: Export Complete.")});
    EXPECT_TRUE(QFile::exists(out("export.dbf")));
}

// The search is ended before the run and resumed after it only when the whole database is exported
// during a search. Exporting the search's records uses the filter and leaves the search alone.
// Every run hides the window and resets MyGauge to 0.
TEST_F(ExportWindowTest, SearchIsSuspendedOnlyForTheWholeDatabase) {
    struct Case {
        const char* name;
        bool searching;
        bool entire;
        std::string expected;
        std::vector<std::string> calls;
    };
    // Only Item and Category, quoted, comma-separated and ending in "\r\n", with no header line
    // because ExportFirstRow is off.
    const std::string all = "\"Thing 1\",\"Books\"\r\n\"Thing 2\",\"Tools\"\r\n"
                            "\"Thing 3\",\"Books\"\r\n\"Thing 4\",\"Garden\"\r\n";
    const std::vector<Case> cases = {
        {"no search", false, true, all, {}},
        {"entire while searching", true, true, all, {"end search", "resume search"}},
        {"search criteria", true, false, "\"Thing 1\",\"Books\"\r\n\"Thing 3\",\"Books\"\r\n", {}},
    };
    chooseItemAndCategory();
    settings_.ExportFirstRow = false;
    for (const Case& c : cases) {
        searching_ = c.searching;
        calls_.clear();
        messages_.clear();
        auto window = open();
        child<QRadioButton>(*window, c.entire ? "ExportEntire" : "ExportSearch")->click();
        dialogs_.queueFileName(out("OUT.TXT"));
        window->StartExportButtonClick();
        // Each case writes OUT.TXT afresh, so the bytes are this case's output alone.
        EXPECT_EQ(bytesOf(out("OUT.TXT")), c.expected) << c.name;
        EXPECT_EQ(calls_, c.calls) << c.name;
        EXPECT_EQ(messageTexts(), std::vector<QString>{QStringLiteral("Ok: Export Complete.")})
            << c.name;
        EXPECT_FALSE(window->isVisible()) << c.name;
        EXPECT_EQ(child<QProgressBar>(*window, "MyGauge")->value(), 0) << c.name;
    }
}

// With FirstRow on by default, the header line takes fieldLabel's text for each chosen field, not
// the grid's names.
TEST_F(ExportWindowTest, HeaderTakesTheViewerLabels) {
    chooseItemAndCategory();
    TMyExport::Services s = services();
    s.fieldLabel = [](int number) {
        return number == 1 ? QStringLiteral("Item") : QStringLiteral("CATEGORY");
    };
    TMyExport window(s);
    window.show();
    dialogs_.queueFileName(out("OUT.TXT"));
    window.StartExportButtonClick();
    EXPECT_TRUE(bytesOf(out("OUT.TXT")).starts_with("\"Item\",\"CATEGORY\"\r\n\"Thing 1\""));
}

// Exporting onto the open MASTER.DBF fails with an error naming the open database. The search is
// still resumed after being ended, and the window stays open with Start enabled again.
TEST_F(ExportWindowTest, FailureIsToldAndTheSearchResumed) {
    searching_ = true;
    auto window = open();
    child<QRadioButton>(*window, "ExportEntire")->click();
    dialogs_.queueFileName(out("MASTER.DBF")); // the open database itself
    window->StartExportButtonClick();
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("open database")));
    EXPECT_EQ(calls_, (std::vector<std::string>{"end search", "resume search"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(child<QPushButton>(*window, "StartExportButton")->isEnabled());
}

// onProgress runs during the export with the count done so far. At 1, Exit is refused with No and
// the run goes on. At 2, the close box is confirmed with Yes, so no third count follows. The
// stopped run leaves the earlier OUT.TXT as it was and re-enables Start.
TEST_F(ExportWindowTest, ExitDuringTheRunAsksAndStops) {
    const std::string old = "old";
    // A file with known content, so it can be checked that a stopped export does not replace it.
    test_support::writeAll(QFile::encodeName(out("OUT.TXT")).toStdString(), old);
    auto window = open();
    std::vector<int64_t> seen;
    bool controlsOff = false;
    window->onProgress = [&](int64_t done) {
        seen.push_back(done);
        if (done == 1) {
            // While running, Start is disabled but Exit stays enabled, so the run can still be
            // stopped.
            controlsOff = !child<QPushButton>(*window, "StartExportButton")->isEnabled() &&
                          child<QPushButton>(*window, "ExitButton")->isEnabled();
            window->ExitButtonClick(); // answered No: the run goes on
        }
        if (done == 2) window->close(); // the close box, answered Yes
    };
    messages_.queueAnswer(core::MessageButton::No);
    messages_.queueAnswer(core::MessageButton::Yes);
    dialogs_.queueFileName(out("OUT.TXT"));
    window->StartExportButtonClick();
    EXPECT_TRUE(controlsOff);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2}));
    ASSERT_EQ(messages_.messages().size(), 2u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(messages_.messages()[0].text, QStringLiteral("Stop the export?"));
    // Both queued answers were used: one by Exit and one by the close box.
    EXPECT_EQ(messages_.pendingAnswers(), 0);
    EXPECT_EQ(bytesOf(out("OUT.TXT")), old);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->running());
    EXPECT_TRUE(child<QPushButton>(*window, "StartExportButton")->isEnabled());
}

} // namespace
