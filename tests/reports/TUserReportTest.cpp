// The report designer over a real TALBEX.URP and a real table, opened the way the report window
// opens it: what a save, a rename and a delete do to the file and the list, the width switches,
// the checks of the number of lines and the margins, a file changed behind the window's back,
// and a report designed here, saved, read back and printed. The layout editor, the fonts window
// and the preview are replaced by what the test does in their place.

#include "reports/TUserReport.h"

#include "core/Cp1252.h"
#include "core/DialogService.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "reports/BuiltInReports.h"
#include "reports/ReportDesign.h"
#include "reports/ReportFile.h"
#include "reports/ReportPages.h"
#include "reports/ReportRecord.h"
#include "reports/TMyReport.h"
#include "reports/TReportForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Googletest finds this overload when it prints a QString in a failed expectation: the text goes
// through toStdString and is put in double quotes, so leading or trailing spaces in a name can be
// seen.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using core::MessageButton;
using reports::ReportDefinition;
using reports::ReportItem;
using reports::ReportLine;

constexpr int kItem = 0; // table positions: catalogue number - 1
// SetUp fills only these five positions; every other column of each row is left as insert makes
// it.
constexpr int kLocation = 4;
constexpr int kQuantity = 8;
constexpr int kCost = 10;
constexpr int kCategory = 11;

// Finds a widget by object name anywhere under the window. A missing name records a failure that
// names it, but EXPECT_NE does not end the test, so the null pointer is still returned to the
// caller.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Sets the box's text directly; the tests then call the designer's own handlers, such as
// ReportNameExit or UpdateButtonClick, for the designer to act on it.
void setText(QWidget& window, const char* name, const QString& text) {
    child<QLineEdit>(window, name)->setText(text);
}

// A body item for a catalogued field. Its number comes from the field's name through
// FieldNumberOfName and is cast to a byte, so the name must be one the catalogue knows, such as
// "Item" or "Location".
ReportItem field(const char* name, int16_t width) {
    ReportItem item;
    item.ItemName = name;
    item.ItemNumber = static_cast<uint8_t>(reports::FieldNumberOfName(name));
    item.ItemWidth = width;
    return item;
}

// An item with only a width: no name, and the other members as ReportItem sets them. The width
// cases count it as the space after the fields, as in 100 + 20 + filler 30 = 150.
ReportItem filler(int16_t width) {
    ReportItem item;
    item.ItemWidth = width;
    return item;
}

// A fixed text item: the name "<LABEL>" marks it, and the text itself goes in LabelText.
ReportItem label(const char* text, int16_t width) {
    ReportItem item;
    item.ItemName = "<LABEL>";
    item.LabelText = text;
    item.ItemWidth = width;
    return item;
}

// A totals-line item. Its name is what TotalName gives for the kind, and its number is the kind's
// enumerator value cast to a byte.
ReportItem total(reports::TotalKind kind, int16_t width) {
    ReportItem item;
    item.ItemName = std::string(reports::TotalName(kind));
    item.ItemNumber = static_cast<uint8_t>(kind);
    item.ItemWidth = width;
    return item;
}

// The items in the first slots; the slots after them keep what the line held.
void putItems(ReportLine& line, std::initializer_list<ReportItem> items) {
    // Slots count from 0. For example, three items fill slots 0 to 2, and slot 3 keeps whatever
    // width it had.
    size_t slot = 0;
    for (const ReportItem& item : items)
        line[slot++] = item;
}

// One width per slot, in slot order, with empty slots included. Callers cut the result to the
// slots they check, as the width-switch test does with resize(4).
std::vector<int> widths(const ReportLine& line) {
    std::vector<int> result;
    for (const ReportItem& item : line)
        result.push_back(item.ItemWidth);
    return result;
}

// The names a freshly made report file holds, in the order BuiltInReports gives them. A save is
// expected to append to this list or replace one entry in it.
std::vector<std::string> builtInNames() {
    std::vector<std::string> names;
    for (const ReportDefinition& report : reports::BuiltInReports())
        names.push_back(report.ReportName);
    return names;
}

// Returns the whole file as bytes, or an empty array when it cannot be opened. A missing golden
// file therefore shows as a mismatch, not as an error.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own temporary folder holding a fresh report file and a MASTER.DBF of five
// rows. Messages and dialogs go to scripted services: they record what is asked, and they answer
// with what the test queued.
class DesignerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // ProgramDirectory points at the folder the report file is made in, so windows built from
        // these settings find that file.
        settings_.ProgramDirectory = folder_.path();
        settings_.SortLevels = {12, 0, 0, 0}; // by category, as the rows below are stored
        // Tests that delete the file call this again to get a file with only the built-in reports.
        reports::EnsureReportFile(folder_.path());
        const std::string path = folder_.filePath(QStringLiteral("MASTER.DBF")).toStdString();
        dbase::Table::create(path, core::InventoryColumns());
        table_.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
        struct Row {
            const char *item, *location, *quantity, *cost, *category;
        };
        // Rows of the same category sit next to each other. The last row has an empty quantity,
        // and one item name holds a byte above 127.
        const Row rows[] = {{"Atlas of the World", "Study", "1", "45.00", "Books"},
                            {"Cookbook collection", "Kitchen", "12", "18.50", "Books"},
                            {"Caf\xe9 table", "Kitchen", "1", "120.00", "Furniture"},
                            {"Television", "Living Room", "1", "1299.99", "Electronics"},
                            {"Batteries AA", "Garage", "", "10.00", "Electronics"}};
        for (const Row& row : rows) {
            table_.insert();
            table_.setText(kItem, row.item);
            table_.setText(kLocation, row.location);
            table_.setText(kQuantity, row.quantity);
            table_.setText(kCost, row.cost);
            table_.setText(kCategory, row.category);
            table_.post();
        }
        // The cursor starts on record 1. The sample test checks that it is still there after a
        // report has run.
        table_.first();
    }

    // The path is computed the way the code under test computes it. Tests read, remove or replace
    // the file through it.
    QString urpPath() const { return reports::ReportFilePath(folder_.path()); }
    std::vector<std::string> storedNames() const {
        // Reads the names from the file through a fresh ReportFile on each call. It therefore
        // shows what was written, not what a window's list holds.
        return reports::ReportFile(urpPath()).listNames();
    }

    // The report window shares settings, services, table and definition_ with any designer it
    // opens. Tests read definition_ afterwards to see what was loaded or changed.
    TMyReport::Services reportServices() {
        return {.settings = settings_,
                .messages = messages_,
                .dialogs = dialogs_,
                .table = table_,
                .definition = definition_,
                .today = [] {
                    // A fixed today keeps the printed date the same on every run, so the golden
                    // file can match.
                    return dbase::Date{2026, 12, 13};
                }};
    }

    // The report window; each designer it opens is shown and handed to `work` instead of being
    // run modally.
    std::unique_ptr<TMyReport> reportWindow(std::function<void(TUserReport&)> work) {
        auto window = std::make_unique<TMyReport>(reportServices());
        // Called in place of running the designer modally. The layout editor is only counted, the
        // designer is shown so its widgets count as visible, and then `work` acts on it.
        window->showDesigner = [this, work](TUserReport& designer) {
            designer.showLayout = [this] { ++layoutsOpened_; };
            designer.show();
            work(designer);
            // Read before close, so a test can tell whether the designer closed itself after
            // `work` (as after a save) or stayed open (as after Cancel).
            designerStayedOpen_ = designer.isVisible();
            designer.close();
        };
        // A status window is worked by hand. FormActivate runs the report, and BitBtn1Click then
        // presses its button once the run is over. Any other dialog is only shown and closed.
        window->showModal = [](QDialog& dialog) {
            dialog.show();
            if (auto* status = dynamic_cast<TReportForm*>(&dialog)) {
                status->FormActivate();
                status->BitBtn1Click();
            }
            dialog.close();
        };
        // Shown before it is returned; the tests expect the report list to be filled when they
        // first look at it.
        window->show();
        return window;
    }

    // A designer opened directly on the current definition.
    std::unique_ptr<TUserReport> designer(TUserReport::Mode mode, int recordNumber) {
        // Built directly, with no report window. The test gives the mode and the record number,
        // and new-report tests use -1 as the number.
        auto window = std::make_unique<TUserReport>(
            TUserReport::Services{.settings = settings_,
                                  .messages = messages_,
                                  .dialogs = dialogs_,
                                  .table = table_,
                                  .definition = definition_,
                                  .today =
                                      [] {
                                          return dbase::Date{2026, 12, 13};
                                      }},
            mode, recordNumber);
        // The layout hook only counts calls. The fonts hook does nothing unless a test sets its
        // own.
        window->showLayout = [this] { ++layoutsOpened_; };
        window->showFonts = [] {};
        return window;
    }

    std::unique_ptr<TUserReport> modifying(int recordNumber) {
        // definition_ is loaded first because the designer opens on the current definition. It is
        // then opened in Modify mode under the same number, so a save or a delete targets that
        // record.
        definition_ = reports::ReportFile(urpPath()).load(recordNumber);
        auto window = designer(TUserReport::Mode::Modify, recordNumber);
        window->show();
        return window;
    }

    QTemporaryDir folder_;
    core::Settings settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
    dbase::Table table_;
    ReportDefinition definition_;
    // How many times the designer asked for the layout editor. SpecifyButtonClick raises it only
    // when the number of lines passes its check.
    int layoutsOpened_ = 0;
    // Set by reportWindow's designer hook after `work` has run.
    bool designerStayedOpen_ = false;
};

TEST_F(DesignerTest, ANewReportIsAppendedListedLastAndSelected) {
    // Starting at row 3 means a selection at row 8 afterwards can only come from the save.
    settings_.LastReport = 3;
    auto window = reportWindow([&](TUserReport& designer) {
        EXPECT_EQ(designer.windowTitle(), QStringLiteral("Report Definition"));
        // The new-report defaults, as the boxes show them.
        EXPECT_TRUE(child<QRadioButton>(designer, "Chars90")->isChecked());
        EXPECT_EQ(child<QLineEdit>(designer, "NumLines")->text(), QStringLiteral("1"));
        EXPECT_EQ(child<QLineEdit>(designer, "TopMargin")->text(), QStringLiteral("0.50"));
        EXPECT_EQ(child<QLineEdit>(designer, "RepBodyDataFont")->text(),
                  QStringLiteral("Courier New 10pt"));
        EXPECT_FALSE(child<QPushButton>(designer, "DeleteButton")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(designer, "Level2Group")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(designer, "Level2Group")->isEnabled());
        // The spaces around the name are stripped on save: the file and the list both read "Garage
        // Things".
        setText(designer, "ReportName", QStringLiteral("  Garage Things  "));
        designer.UpdateButtonClick();
    });
    child<QPushButton>(*window, "NewButton")->click();

    std::vector<std::string> expected = builtInNames();
    expected.push_back("Garage Things");
    // The new report is appended after every built-in report, in file order, and the list selects
    // it.
    EXPECT_EQ(storedNames(), expected);
    auto* list = child<QListWidget>(*window, "ReportBox");
    ASSERT_EQ(list->count(), 9);
    EXPECT_EQ(list->item(8)->text(), QStringLiteral("Garage Things"));
    EXPECT_EQ(list->currentRow(), 8);
    EXPECT_FALSE(designerStayedOpen_);
    EXPECT_TRUE(messages_.messages().empty());
}

// A renamed report: Yes keeps the old record and appends the new name, No writes the new name
// over the old record, Cancel writes nothing and leaves the designer open.
TEST_F(DesignerTest, RenameAnsweredYesNoAndCancel) {
    // Each case holds the answer queued for the rename question, the names expected in the file,
    // the list row expected to be selected, and whether the designer is still visible when `work`
    // returns.
    struct Case {
        const char* name;
        MessageButton answer;
        std::vector<std::string> names;
        int selected;
        bool stayedOpen;
    };
    // The opened report is record 2 (LastReport = 2). No therefore replaces the name at index 2,
    // and Yes appends at index 8 after the eight built-ins.
    std::vector<std::string> appended = builtInNames();
    appended.push_back("Renamed Report");
    std::vector<std::string> overwritten = builtInNames();
    overwritten[2] = "Renamed Report";
    const Case cases[] = {
        {"yes saves as new", MessageButton::Yes, appended, 8, false},
        {"no overwrites", MessageButton::No, overwritten, 2, false},
        {"cancel writes nothing", MessageButton::Cancel, builtInNames(), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file for each case, so an earlier case's append or overwrite cannot shift the
        // records.
        ASSERT_TRUE(QFile::remove(urpPath()));
        reports::EnsureReportFile(folder_.path());
        messages_.clear();
        messages_.queueAnswer(c.answer);
        settings_.LastReport = 2;
        auto window = reportWindow([&](TUserReport& designer) {
            EXPECT_EQ(designer.mode(), TUserReport::Mode::Modify);
            setText(designer, "ReportName", QStringLiteral("Renamed Report"));
            designer.UpdateButtonClick();
        });
        window->ModifyButtonClick();
        // The rename question, asked with Yes, No and Cancel, is the only message.
        ASSERT_EQ(messages_.messages().size(), 1u);
        EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(messages_.messages()[0].buttons, core::MessageButtons::YesNoCancel);
        EXPECT_EQ(storedNames(), c.names);
        EXPECT_EQ(child<QListWidget>(*window, "ReportBox")->currentRow(), c.selected);
        EXPECT_EQ(designerStayedOpen_, c.stayedOpen);
    }
    // The record written under the new name is the report that was opened.
    const ReportDefinition written = reports::ReportFile(urpPath()).load(2);
    // The file checked here is the one left by the last case, Cancel, so record 2 still holds the
    // opened report under its stored name.
    EXPECT_EQ(written.ReportName, "Medium Report");
}

TEST_F(DesignerTest, DeleteIsOfferedOnlyUnderTheNameTheReportWasOpenedWith) {
    // Record 1 is the one whose name the Delete button is matched against.
    auto window = modifying(1);
    auto* name = child<QLineEdit>(*window, "ReportName");
    auto* remove = child<QPushButton>(*window, "DeleteButton");
    EXPECT_TRUE(remove->isEnabled());
    name->setText(QStringLiteral("Another Name"));
    window->ReportNameExit();
    // ReportNameExit copies the box into definition_.ReportName. Delete stays enabled only while
    // that name matches the opened one.
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(definition_.ReportName, "Another Name");
    // A trailing space is ignored in the match, so "Short Wide Report " enables Delete again.
    name->setText(QStringLiteral("Short Wide Report "));
    window->ReportNameExit();
    EXPECT_TRUE(remove->isEnabled());

    // The question defaults to No. Answering No leaves the file as it was and the designer open.
    messages_.queueAnswer(MessageButton::No);
    window->DeleteButtonClick();
    EXPECT_EQ(storedNames(), builtInNames());
    EXPECT_EQ(messages_.messages()[0].defaultButton, MessageButton::No);
    EXPECT_TRUE(window->isVisible());

    // Yes removes record 1 from the file, reports the file as changed, and closes the designer.
    messages_.queueAnswer(MessageButton::Yes);
    window->DeleteButtonClick();
    std::vector<std::string> expected = builtInNames();
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(storedNames(), expected);
    EXPECT_TRUE(window->fileChanged());
    EXPECT_FALSE(window->isVisible());
}

// The Part's example lines: each switch fits body lines 1..NumLines to the new width, asks
// first where the lines may be cut, and sets the body font size that goes with the width.
TEST_F(DesignerTest, WidthSwitchesFitTheBodyLines) {
    using enum reports::TotalKind;
    struct Case {
        const char* name;
        int from, to;
        std::initializer_list<ReportItem> items;
        std::optional<MessageButton> answer; // the confirmation, where one is asked
        std::vector<int> expected;           // widths of the first four slots
        int bodySize;
        QString notice;
    };
    const QString notice8 =
        QStringLiteral("The Report Body font size has been set to a 8 Point default size as.");
    const QString notice6 = QStringLiteral(
        "The Report Body font size has been set to a 6 Point default size as a result of "
        "switching to 150 characters per line.");
    // Worked widths: 120 to 90 keeps Item at 60 and cuts Location to the 30 columns left, once Yes
    // is given. 90 to 150 puts the 60 new columns in the slot after Location (40 + 50 + 60). 90 to
    // 120 adds 30 there without asking. 150 to 120 drops the filler of 30. The body size follows
    // the width: 10 at 90, 8 at 120, 6 at 150.
    const Case cases[] = {
        {"120 to 90 cuts Location to 30",
         120,
         90,
         {field("Item", 60), field("Location", 60)},
         MessageButton::Yes,
         {60, 30, 0, 0},
         10,
         {}},
        {"90 to 150 widens the slot after Location",
         90,
         150,
         {field("Item", 40), field("Location", 50)},
         std::nullopt,
         {40, 50, 60, 0},
         6,
         notice6},
        {"150 to 120 removes the filler",
         150,
         120,
         {field("Item", 100), field("Location", 20), filler(30)},
         MessageButton::Yes,
         {100, 20, 0, 0},
         8,
         notice8},
        {"90 to 120 asks nothing",
         90,
         120,
         {field("Item", 40), field("Location", 50)},
         std::nullopt,
         {40, 50, 30, 0},
         8,
         notice8},
        {"No keeps 150",
         150,
         120,
         {field("Item", 100), field("Location", 20), filler(30)},
         MessageButton::No,
         {100, 20, 30, 0},
         6,
         {}},
        {"No keeps 120",
         120,
         90,
         {field("Item", 60), field("Location", 60)},
         MessageButton::No,
         {60, 60, 0, 0},
         8,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        definition_ = reports::NewReportDefaults();
        definition_.CharsPerLine = static_cast<int16_t>(c.from);
        definition_.BodyFont.FontSize = static_cast<int16_t>(reports::BodyFontSizeForWidth(c.from));
        // Every body line's first slot is zeroed, so only the lines a case sets hold any width.
        for (ReportLine& line : definition_.BodyLines)
            line[0].ItemWidth = 0;
        putItems(definition_.BodyLines[0], c.items);
        putItems(definition_.BodyLines[1], {field("Owner", 5)}); // beyond NumLines: untouched
        // Copied so the test can check that no switch touches the totals line.
        const ReportLine totals = definition_.TotalsLine;
        messages_.clear();
        // Only cases that narrow the line queue an answer. pendingAnswers must reach 0 afterwards,
        // so a question that was never asked leaves its answer unused.
        if (c.answer) messages_.queueAnswer(*c.answer);

        auto window = designer(TUserReport::Mode::NewReport, -1);
        window->show();
        // Clicking the target width's radio button is what runs the switch.
        const char* button = c.to == 90 ? "Chars90" : c.to == 120 ? "Chars120" : "Chars150";
        child<QRadioButton>(*window, button)->click();

        std::vector<int> first4 = widths(definition_.BodyLines[0]);
        first4.resize(4);
        EXPECT_EQ(first4, c.expected);
        EXPECT_EQ(definition_.BodyLines[1][0].ItemWidth, 5);
        EXPECT_EQ(definition_.BodyLines[1][1].ItemWidth, 0);
        EXPECT_EQ(definition_.TotalsLine, totals);
        // On No, the old width, its radio button and its font size all stay.
        const bool refused = c.answer == MessageButton::No;
        EXPECT_EQ(definition_.CharsPerLine, refused ? c.from : c.to);
        EXPECT_EQ(definition_.BodyFont.FontSize, c.bodySize);
        const char* ticked = refused ? (c.from == 150 ? "Chars150" : "Chars120") : button;
        EXPECT_TRUE(child<QRadioButton>(*window, ticked)->isChecked());
        EXPECT_EQ(child<QLineEdit>(*window, "RepBodyDataFont")->text(),
                  QStringLiteral("Courier New %1pt").arg(c.bodySize));
        EXPECT_EQ(messages_.pendingAnswers(), 0);
        std::vector<QString> texts;
        // Only notices are gathered. The Warning question, when there is one, is the first
        // message.
        for (const core::Message& message : messages_.messages())
            if (message.caption == QStringLiteral("Notice")) texts.push_back(message.text);
        EXPECT_EQ(texts,
                  c.notice.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.notice});
        if (c.answer) {
            EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Warning"));
            EXPECT_EQ(messages_.messages()[0].defaultButton, MessageButton::No);
        }
    }
}

TEST_F(DesignerTest, NumberOfLinesIsCheckedAndSetsTheOneLineOptions) {
    definition_ = reports::NewReportDefaults();
    auto window = designer(TUserReport::Mode::NewReport, -1);
    window->show();
    auto* lines = child<QLineEdit>(*window, "NumLines");
    const std::vector<QCheckBox*> oneLine = {child<QCheckBox>(*window, "ColumnHeaders"),
                                             child<QCheckBox>(*window, "HorzLines"),
                                             child<QCheckBox>(*window, "VertLines")};
    // Two lines disable column headers, horizontal lines and vertical lines; going back to one
    // line enables them again.
    lines->setText(QStringLiteral("2"));
    window->NumLinesExit();
    for (QCheckBox* box : oneLine)
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    lines->setText(QStringLiteral("1"));
    window->NumLinesExit();
    for (QCheckBox* box : oneLine)
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();

    // 13 and 99 are above 12, and -1 is below 0. Each is refused before the layout editor opens,
    // the focus goes back to the box, and a save tried afterwards writes nothing.
    for (const char* text : {"13", "-1", "99"}) {
        SCOPED_TRACE(text);
        messages_.clear();
        lines->setText(QString::fromLatin1(text));
        window->SpecifyButtonClick();
        EXPECT_EQ(layoutsOpened_, 0);
        ASSERT_EQ(messages_.messages().size(), 1u);
        EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Notice"));
        EXPECT_EQ(messages_.messages()[0].text,
                  QStringLiteral("Number of lines must be in range of 0 to 12.  Please correct."));
        EXPECT_EQ(window->focusWidget(), lines);
        // Nor is it saved.
        window->UpdateButtonClick();
        EXPECT_EQ(storedNames(), builtInNames());
    }
    // Text without digits reads as 0, which is a number of lines the report may have.
    messages_.clear();
    lines->setText(QStringLiteral("x"));
    window->SpecifyButtonClick();
    // The layout editor opens once, and the corrected 0 is written back to both the box and the
    // definition.
    EXPECT_EQ(layoutsOpened_, 1);
    EXPECT_EQ(lines->text(), QStringLiteral("0"));
    EXPECT_EQ(definition_.NumLines, 0);

    auto* level1 = child<QCheckBox>(*window, "Level1Group");
    // Each click of Level1Group flips whether Level2Group can be chosen.
    level1->click();
    EXPECT_FALSE(child<QCheckBox>(*window, "Level2Group")->isEnabled());
    level1->click();
    EXPECT_TRUE(child<QCheckBox>(*window, "Level2Group")->isEnabled());
}

TEST_F(DesignerTest, MarginsThatCannotBePrintedAreRefused) {
    struct Case {
        const char* name;
        const char *top, *bottom, *left, *right;
        bool landscape;
        const char* focus; // the box refused, or nullptr when the report is saved
        const char* says;
    };
    // Portrait paper is taken as 8.5 by 11 inches. Left plus right must stay below 8.5 and top
    // plus bottom below 11, and each single margin must lie from 0 to 100. Each case names the box
    // that gets the focus and a phrase from the error.
    const Case cases[] = {
        {"not a number", "abc", "0.5", "0.5", "0.5", false, "TopMargin", "top margin"},
        {"a comma is no point", "0.5", "0,5", "0.5", "0.5", false, "BottomMargin", "bottom margin"},
        {"empty", "0.5", "0.5", "", "0.5", false, "LeftMargin", "left margin"},
        {"negative", "0.5", "0.5", "-1", "0.5", false, "LeftMargin", "from 0 to 100"},
        {"beyond what the file holds", "0.5", "0.5", "0.5", "101", false, "RightMargin",
         "from 0 to 100"},
        // 4.5 + 4 = 8.5: the whole width of letter paper.
        {"left and right take the width", "0.5", "0.5", "4.5", "4", false, "RightMargin",
         "right margin"},
        {"left alone takes the width", "0.5", "0.5", "9", "0", false, "LeftMargin", "left margin"},
        // 11 high: a body from 1.25 inches down to 0.75 above a 9-inch margin has no room.
        {"bottom leaves no body", "0.5", "9", "0.5", "0.5", false, "BottomMargin", "bottom margin"},
        {"top and bottom take the height", "6", "5", "0.5", "0.5", false, "BottomMargin",
         "bottom margin"},
        {"landscape paper is 11 wide", "0.5", "0.5", "5", "5", true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        definition_ = reports::NewReportDefaults();
        messages_.clear();
        auto window = designer(TUserReport::Mode::NewReport, -1);
        window->show();
        setText(*window, "ReportName", QStringLiteral("Margins"));
        setText(*window, "TopMargin", QString::fromLatin1(c.top));
        setText(*window, "BottomMargin", QString::fromLatin1(c.bottom));
        setText(*window, "LeftMargin", QString::fromLatin1(c.left));
        setText(*window, "RightMargin", QString::fromLatin1(c.right));
        child<QCheckBox>(*window, "LandOrient")->setChecked(c.landscape);
        window->UpdateButtonClick();
        // A case that is saved leaves no message and adds its report as the last one in the file.
        if (!c.focus) {
            EXPECT_TRUE(messages_.messages().empty());
            EXPECT_EQ(storedNames().back(), "Margins");
            continue;
        }
        ASSERT_EQ(messages_.messages().size(), 1u);
        EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
        EXPECT_TRUE(messages_.messages()[0].text.contains(QString::fromLatin1(c.says)))
            << messages_.messages()[0].text.toStdString();
        EXPECT_EQ(window->focusWidget(), child<QLineEdit>(*window, c.focus));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(storedNames(), builtInNames());
        // A refused save leaves definition_ with the empty default name; the typed name is not
        // copied into it.
        EXPECT_EQ(definition_.ReportName, "");
    }
}

// Another copy of the program deleted a report after this one's list was read: the record
// at the opened number is now another report, which neither a save nor a delete may touch.
TEST_F(DesignerTest, AFileChangedByAnotherCopyIsNotWrittenOver) {
    auto window = modifying(3);
    // Removing record 0 behind the window moves every later record down one place, so number 3 now
    // holds the report that was number 4.
    reports::ReportFile(urpPath()).remove(0);
    // The bytes as they were before both attempts; the save and the delete must each leave them
    // unchanged.
    const QByteArray before = readFile(urpPath());

    setText(*window, "Title1", QStringLiteral("Changed"));
    window->UpdateButtonClick();
    messages_.queueAnswer(MessageButton::Yes);
    window->DeleteButtonClick();
    EXPECT_EQ(readFile(urpPath()), before);
    EXPECT_TRUE(window->isVisible());
    std::vector<QString> errors;
    for (const core::Message& message : messages_.messages())
        if (message.caption == QStringLiteral("Error")) errors.push_back(message.text);
    // Two errors: the save's first, then the delete's.
    ASSERT_EQ(errors.size(), 2u);
    for (const QString& text : errors) {
        EXPECT_TRUE(text.contains(QStringLiteral("changed by another user"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\"Medium Large Report\""))) << text.toStdString();
    }
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Nothing was saved.")));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("Nothing was deleted.")));

    // Saved as a new report under another name it is kept all the same.
    messages_.clear();
    // Yes answers the rename question, so the report is appended rather than written over record
    // 3. After the removal seven records come before it, so it lands at number 7.
    messages_.queueAnswer(MessageButton::Yes);
    setText(*window, "ReportName", QStringLiteral("Medium Large Copy"));
    window->UpdateButtonClick();
    EXPECT_EQ(storedNames().back(), "Medium Large Copy");
    EXPECT_EQ(window->RecordNumber(), 7);
}

// A file the system refuses to write is told; the designer stays open with what was typed.
TEST_F(DesignerTest, AFileThatCannotBeWrittenIsTold) {
    ASSERT_TRUE(QFile::remove(urpPath()));
    // A folder with the report file's name makes every attempt to open it for writing fail.
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("TALBEX.URP")));
    definition_ = reports::NewReportDefaults();
    auto window = designer(TUserReport::Mode::NewReport, -1);
    window->show();
    setText(*window, "ReportName", QStringLiteral("Kept"));
    window->UpdateButtonClick();
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("TALBEX.URP")))
        << messages_.messages()[0].text.toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->fileChanged());
    EXPECT_EQ(child<QLineEdit>(*window, "ReportName")->text(), QStringLiteral("Kept"));
}

// The fonts window changes the definition; the designer shows the four fonts again.
TEST_F(DesignerTest, FontsAreShownAgainAfterTheFontsWindow) {
    definition_ = reports::NewReportDefaults();
    auto window = designer(TUserReport::Mode::NewReport, -1);
    // The hook changes definition_ the way the fonts window would. SetFontsClick must then fill
    // the four read-only font boxes from it again.
    window->showFonts = [this] {
        definition_.TitleFont = {.FontName = "Arial", .FontSize = 14, .Bold = true};
        definition_.FootnoteFont.FontSize = 7;
    };
    window->show();
    window->SetFontsClick();
    EXPECT_EQ(child<QLineEdit>(*window, "TitleLineFont")->text(), QStringLiteral("Arial 14pt"));
    // The footnote font keeps its default name, so only the size changes in its box.
    EXPECT_EQ(child<QLineEdit>(*window, "FootnoteFont")->text(), QStringLiteral("Courier New 7pt"));
    EXPECT_TRUE(child<QLineEdit>(*window, "TitleLineFont")->isReadOnly());
}

// The sample is the first page of the report as the boxes describe it, from the open table,
// with nothing saved and the current definition as it was.
TEST_F(DesignerTest, SampleShowsTheFirstPageOnly) {
    // Three hundred more rows in one more category give the report more than one page, while the
    // sample must still stop after the first.
    for (int n = 0; n < 300; ++n) {
        table_.insert();
        table_.setText(kItem, "More " + std::to_string(n));
        table_.setText(kCategory, "Zeta");
        table_.post();
    }
    table_.first();
    definition_ = reports::ReportFile(urpPath()).load(0);
    // Kept so the test can show that the sample neither changes the definition nor saves the typed
    // name.
    const ReportDefinition before = definition_;
    auto window = designer(TUserReport::Mode::Modify, 0);
    std::vector<int> pages;
    std::string shownName;
    window->showSample = [&](const reports::ReportPages& shown, const std::string& name) {
        pages.push_back(shown.pageCount());
        shownName = name;
    };
    window->show();
    setText(*window, "ReportName", QStringLiteral("Not Yet Saved"));
    // The sample is built from the boxes, so the typed name reaches showSample even though nothing
    // was saved.
    child<QPushButton>(*window, "SampleButton")->click();
    EXPECT_EQ(pages, std::vector<int>{1});
    EXPECT_EQ(shownName, "Not Yet Saved");
    EXPECT_EQ(definition_, before);
    EXPECT_EQ(storedNames(), builtInNames());
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(table_.recno(), 1u);

    // What would not print is not sampled either.
    setText(*window, "LeftMargin", QStringLiteral("9"));
    window->SampleButtonClick();
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(messages_.messages().size(), 1u);
}

// A report made through the windows (the layout editor's part done as it does it, on the
// definition), saved, chosen again from the list and printed to a text file. The golden file
// is data/golden/designed-report.txt; VANTOREL_REGENERATE_GOLDEN=1 writes it anew.
TEST_F(DesignerTest, ADesignedReportPrintsAsTheGoldenFile) {
    using enum reports::TotalKind;
    auto window = reportWindow([&](TUserReport& designer) {
        setText(designer, "ReportName", QStringLiteral("Designed Report"));
        setText(designer, "Title1", QStringLiteral("Household Inventory"));
        setText(designer, "Title2", QStringLiteral("Caf\u00e9 and Kitchen"));
        child<QRadioButton>(designer, "Chars90")->click();
        child<QCheckBox>(designer, "UseTotals")->setChecked(true);
        child<QCheckBox>(designer, "VertLines")->setChecked(false);
        // Replaces the counting hook. SpecifyButtonClick calls it, and it fills the lines as the
        // layout editor would. The body widths 6 + 30 + 4 + 20 + 10 + 20 add up to the 90
        // characters chosen above.
        designer.showLayout = [this] {
            ReportLine& body = definition_.BodyLines[0];
            putItems(body, {label("Item:", 6), field("Item", 30), filler(4), field("Location", 20),
                            field("Quantity", 10), field("Cost", 20)});
            putItems(definition_.TotalsLine, {label("Quantity:", 10), total(Quantity, 10),
                                              filler(10), label("Cost:", 6), total(Cost, 20)});
        };
        designer.SpecifyButtonClick();
        designer.UpdateButtonClick();
    });
    // NewButtonClick opens the designer through showDesigner, which runs `work` and then closes
    // the designer.
    window->NewButtonClick();
    ASSERT_TRUE(messages_.messages().empty()) << messages_.messages()[0].text.toStdString();
    auto* list = child<QListWidget>(*window, "ReportBox");
    ASSERT_EQ(list->currentRow(), 8);

    // Cleared so the checks below prove that FileButtonClick loaded the report from the file.
    definition_ = {}; // what prints is read back from the file
    const QString path = folder_.filePath(QStringLiteral("DESIGNED.TXT"));
    dialogs_.queueFileName(path);
    window->FileButtonClick();
    ASSERT_TRUE(messages_.messages().empty()) << messages_.messages()[0].text.toStdString();
    EXPECT_EQ(definition_.ReportName, "Designed Report");
    EXPECT_EQ(definition_.CharsPerLine, 90);

    // REPORTS_TEST_DATA comes from the build, not from this file.
    const QString golden = QStringLiteral(REPORTS_TEST_DATA "/golden/designed-report.txt");
    const QByteArray text = readFile(path);
    ASSERT_FALSE(text.isEmpty());
    // When the regenerate variable is set, the output becomes the new golden file and nothing is
    // compared.
    if (qEnvironmentVariableIsSet("VANTOREL_REGENERATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    } else {
        EXPECT_EQ(text.toStdString(), readFile(golden).toStdString())
            << "compare with " << golden.toStdString();
    }
}

// Pictures of the window for people to look at: written when VANTOREL_SCREENSHOTS names a folder.
TEST_F(DesignerTest, Screenshots) {
    const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "VANTOREL_SCREENSHOTS not set";
    definition_ = reports::ReportFile(urpPath()).load(2);
    auto window = modifying(2);
    // The short wait lets the window lay itself out and paint before grab copies it.
    QTest::qWait(50);
    window->grab().save(folder + QStringLiteral("/report-designer.png"));
}

} // namespace
