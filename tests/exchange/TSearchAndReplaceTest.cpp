/*
 * Tests the search-and-replace dialog against a real dBase table kept in a temporary folder. The
 * fixture builds the table and opens it shared the way the main window does. It then hands the
 * dialog a Services bundle of lambdas that close, reopen, end and re-enable the search, each
 * adding a word to events_, so a test can check the order of those calls as one string. Message
 * answers are queued before Start is pressed, and texts() flattens what was shown into "Caption:
 * text". Tests drive the dialog through its named child controls and its button slots, then read
 * the file afresh through brands().
 */
#include "exchange/TSearchAndReplace.h"

#include "core/DatabaseFiles.h"
#include "core/InventoryFile.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "core/TextFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using core::MessageButton;

// Compared whole, as the first message of a run refused because the database is held elsewhere.
const char* const kInUse =
    "Search and Replace requires exclusive use of the DBase File.  Make sure that the DBase File "
    "is not in use by another program  or that no other users are running the software or that "
    "no other copies of the software are in use.";
// Compared whole when the run is abandoned before any change, and as a prefix when a count of
// changed records follows it.
const char* const kRunError =
    "Error in running search and replace.  Search and replace will be aborted.";

// Field numbers counted from 1; the combo box index is one less, as fill sets it.
constexpr int kBrand = 2;
constexpr int kQuantity = 9;
constexpr int kPurchDate = 10;
constexpr int kCost = 11;

// Answers from the script, and lets a test act at the moment a question is asked (as a user
// pressing Cancel while the question is on the screen).
class Messages : public core::ScriptedMessageService {
public:
    // Called before the scripted answer is taken, so a test can act while the question is still
    // pending.
    std::function<void()> onQuestion;
    MessageButton show(const core::Message& message) override {
        // Only Yes/No questions trigger it; errors and notices go straight to the script.
        if (onQuestion && message.buttons == core::MessageButtons::YesNo) onQuestion();
        return ScriptedMessageService::show(message);
    }
};

// Records r1..r4 with the brands TV, TV stand, Tv, Radio; the sort index on the Brand. The main
// window's part is played as it plays it: the table opens shared with "NewIndex" selected, and
// ending a search opens the table again.
class SearchAndReplaceWindowTest : public testing::Test {
protected:
    // Writes four records with sole access, then adds the index after them so that it covers all
    // four, and closes the file before the fixture's own table opens it shared.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path() + QStringLiteral("/MASTER.DBF");
        // A separate service, so anything said while the database is made does not show up in
        // messages_.
        core::ScriptedMessageService quiet;
        ASSERT_TRUE(core::MakeNewDB(quiet, path_));
        dbase::Table t;
        t.openFile(path_.toStdString(), dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        const char* brands[] = {"TV", "TV stand", "Tv", "Radio"};
        for (int i = 0; i < 4; ++i) {
            t.insert();
            t.setText(t.fieldIndex("Item"), "r" + std::to_string(i + 1));
            t.setText(t.fieldIndex("Brand"), brands[i]);
            // r1 keeps an empty Quantity while r2 to r4 get 1 to 3, which
            // ZeroFindsTheEmptyQuantity relies on.
            t.setText(t.fieldIndex("Quantity"), i == 0 ? "" : std::to_string(i));
            t.post();
        }
        // The same expression is passed to the dialog as sortExpression.
        t.addIndex("NewIndex", kSortExpression);
        t.close();
        openShared();
    }

    // Plays the main window's reopening: shared, sort index selected, on the first record, and
    // logs "open ".
    void openShared() {
        core::OpenTable(table_, core::LocateTable(path_), dbase::ShareMode::Shared,
                        dbase::Access::ReadWrite);
        table_.selectIndex("NewIndex");
        table_.first();
        events_ += "open ";
    }

    // Each lambda logs one word in events_, so a run's calls read back as, for example, "close
    // close open viewer ". The dialog is shown so that isVisible checks mean something.
    std::unique_ptr<TSearchAndReplace> window() {
        auto w = std::make_unique<TSearchAndReplace>(
            TSearchAndReplace::Services{.settings = settings_,
                                        .messages = messages_,
                                        .table = table_,
                                        .databasePath = path_,
                                        .inUse = inUse_,
                                        .closeMainTable =
                                            [this] {
                                                table_.close();
                                                events_ += "close ";
                                            },
                                        .openMainTableShared = [this] { openShared(); },
                                        .SetViewerOptions = [this] { events_ += "viewer "; },
                                        .searchActive = [this] { return settings_.SearchActive; },
                                        .endSearch =
                                            [this] {
                                                // The flag is cleared first, then the table is
                                                // reopened the way the main window does, so this
                                                // call reads "end-search open " in events_.
                                                settings_.SearchActive = false;
                                                events_ += "end-search ";
                                                table_.close();
                                                openShared();
                                            },
                                        .enableEndSearch =
                                            [this] {
                                                // Only sets the flag again; unlike endSearch it does
                                                // not reopen the table.
                                                settings_.SearchActive = true;
                                                events_ += "enable-search ";
                                            },
                                        .sortExpression = kSortExpression});
        w->show();
        return w;
    }

    // Finds a child by its object name; gives nullptr if no child of that type has the name.
    template <typename T> T* control(TSearchAndReplace& w, const char* name) {
        return w.findChild<T*>(QLatin1String(name));
    }

    // Chooses the field and types the two texts.
    void fill(TSearchAndReplace& w, int field, const QString& search, const QString& replacement,
              bool confirm = false) {
        // Choosing the field empties both boxes (see FieldChoiceSetsTheBoxes), so the texts are
        // typed only after it.
        control<QComboBox>(w, "FieldBox")->setCurrentIndex(field - 1);
        control<QLineEdit>(w, "SearchText")->setText(search);
        control<QLineEdit>(w, "ReplaceText")->setText(replacement);
        control<QCheckBox>(w, "ConfirmBox")->setChecked(confirm);
    }

    // Reads through a handle of its own, apart from table_, so it shows what is in the file. With
    // no index selected the values come in the order written, r1 to r4, which is the order the
    // expected vectors use rather than the index's.
    std::vector<std::string> brands() {
        dbase::Table t;
        t.openFile(path_.toStdString(), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        std::vector<std::string> values;
        for (t.first(); !t.eof(); t.next())
            values.push_back(t.text(t.fieldIndex("Brand")));
        return values;
    }

    // Open shared again with the sort index back, sound and selected.
    void expectSharedWithSortIndex() {
        // Checks that the table is shared, that NEWINDEX is selected (upper case, as the table
        // reports it) and that verifyIndexes returns "".
        ASSERT_TRUE(table_.isOpen());
        EXPECT_FALSE(table_.isExclusive());
        EXPECT_EQ(table_.selectedIndex(), "NEWINDEX");
        EXPECT_EQ(table_.verifyIndexes(), "");
        std::string previous;
        // Walks the index and checks the upper-cased brands never go down, e.g. after tv becomes
        // Sony: RADIO, SONY, SONY, TV STAND.
        for (table_.first(); !table_.eof(); table_.next()) {
            const std::string key = core::UpperAscii(table_.text(table_.fieldIndex("Brand")));
            EXPECT_LE(previous, key);
            previous = key;
        }
    }

    // Joins caption and text with ": ", so an error reads "Error: ..." and a confirmation reads
    // "Confirm: ...".
    QStringList texts() const {
        QStringList all;
        for (const core::Message& m : messages_.messages())
            all.push_back(m.caption + QStringLiteral(": ") + m.text);
        return all;
    }

    // Upper-cases the brand, so TV and Tv sort side by side under the index.
    static constexpr const char* kSortExpression = "Upper(Left(Brand,20))";
    QTemporaryDir dir_;
    QString path_;
    dbase::Table table_;
    core::Settings settings_;
    Messages messages_;
    // The real check by default; a test replaces it before calling window().
    std::function<bool(const QString&)> inUse_ = [](const QString& path) {
        return core::DBaseInUse(path);
    };
    std::string events_;
};

TEST_F(SearchAndReplaceWindowTest, ShowsItsControlsWithNoFieldChosen) {
    // Set before the window is built, so item 1 (field 2) shows the renamed field.
    settings_.FieldDisplayNames[kBrand] = "Maker";
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Search and Replace"));
    EXPECT_EQ(control<QLabel>(*w, "FieldLabel")->text(), QStringLiteral("Field "));
    EXPECT_EQ(control<QLabel>(*w, "SearchLabel")->text(), QStringLiteral("Text To Search For"));
    EXPECT_EQ(control<QLabel>(*w, "ReplaceLabel")->text(), QStringLiteral("Replacement Text"));
    EXPECT_EQ(control<QCheckBox>(*w, "ConfirmBox")->text(),
              QStringLiteral("Confirm Before Replacing"));
    EXPECT_FALSE(control<QCheckBox>(*w, "ConfirmBox")->isChecked());
    EXPECT_EQ(control<QPushButton>(*w, "StartButton")->text(), QStringLiteral("&Start Search"));
    EXPECT_EQ(control<QPushButton>(*w, "CancelButton")->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(w->findChildren<QPushButton*>().size(), 2); // no help button
    const QStringList counters{QStringLiteral("Processed"), QStringLiteral("Found"),
                               QStringLiteral("Changed")};
    for (int i = 0; i < 3; ++i) {
        const std::string name = counters[i].toStdString();
        EXPECT_EQ(control<QLabel>(*w, (name + "Label").c_str())->text(), counters[i]);
        // shownCount takes 0 for Processed, 1 for Found and 2 for Changed.
        EXPECT_EQ(w->shownCount(i), QStringLiteral("0"));
    }
    QComboBox* box = control<QComboBox>(*w, "FieldBox");
    // The box lists 22 fields with none chosen, so chosenField gives 0.
    ASSERT_EQ(box->count(), 22);
    EXPECT_EQ(box->itemText(1), QStringLiteral("Maker"));
    EXPECT_EQ(box->maxVisibleItems(), 15);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(w->chosenField(), 0);
}

// Each type of field gives both boxes its own input: text as long as the column, a date mask
// with the current date separator, nine characters for a number. Choosing a field empties them.
TEST_F(SearchAndReplaceWindowTest, FieldChoiceSetsTheBoxes) {
    // The expected date mask is built with '-' to match this setting.
    settings_.DateFormat = 5; // dd-mm-yy
    auto w = window();
    QLineEdit* search = control<QLineEdit>(*w, "SearchText");
    QLineEdit* replace = control<QLineEdit>(*w, "ReplaceText");
    search->setText(QStringLiteral("old"));
    struct Case {
        int field;
        QString mask;
        int maxLength;
    };
    // Turns an edit mask into Qt's input-mask form with the given date separator.
    const auto qtMask = [](const char16_t* mask, char separator = '/') {
        return ui::InputMask::fromEditMask(mask, QLatin1Char(separator)).qtMask();
    };
    // Brand and field 1 are text columns of 20 and 40 with no mask. The date and cost fields get
    // masks, and -1 leaves their length unchecked.
    for (const Case& c : {Case{kBrand, QString(), 20}, Case{1, QString(), 40},
                          Case{kPurchDate, qtMask(u"99/99/0000;1", '-'), -1},
                          Case{kCost, qtMask(u"ccccccccc;1"), -1}}) {
        control<QComboBox>(*w, "FieldBox")->setCurrentIndex(c.field - 1);
        EXPECT_EQ(w->chosenField(), c.field);
        for (QLineEdit* b : {search, replace}) {
            EXPECT_EQ(b->inputMask(), c.mask) << c.field;
            if (c.maxLength > 0) {
                EXPECT_EQ(b->maxLength(), c.maxLength) << c.field;
            }
            // A masked box still holds its separators and blanks, so they are trimmed and stripped
            // before the box is checked for emptiness.
            EXPECT_EQ(core::TrimBlanks(b->text()).remove(QLatin1Char('-')), QString()) << c.field;
        }
        // Gives the next choice some text to empty.
        search->setText(QStringLiteral("1"));
    }
}

// name becomes the test's name suffix, message is shown under the caption Error, and focus is the
// object name of the box that should get the focus.
struct Refusal {
    const char* name;
    int field; // 0: none chosen
    const char* search;
    const char* replacement;
    const char* message;
    const char* focus;
};

class Refusals : public SearchAndReplaceWindowTest, public testing::WithParamInterface<Refusal> {};

// Refused input is told, the focus goes to its box, and the table is not even closed.
TEST_P(Refusals, TellAndFocusTheBox) {
    const Refusal& c = GetParam();
    auto w = window();
    if (c.field > 0)
        fill(*w, c.field, QString::fromUtf8(c.search), QString::fromUtf8(c.replacement));
    // Cleared after fill, so any close or reopen during the refusal would show.
    events_.clear();
    w->StartButtonClick();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Error: ") + QString::fromLatin1(c.message)});
    EXPECT_EQ(w->focusWidget(), control<QWidget>(*w, c.focus));
    EXPECT_EQ(events_, "");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(brands(), (std::vector<std::string>{"TV", "TV stand", "Tv", "Radio"}));
}

// The generator uses param.name, so each name must be unique and a valid test name.
INSTANTIATE_TEST_SUITE_P(
    SearchAndReplace, Refusals,
    testing::Values(Refusal{"NoField", 0, "", "", "No field has been selected.", "FieldBox"},
                    Refusal{"BadSearchNumber", kCost, "1,5", "2",
                            "Invalid search value entered.  Please correct.", "SearchText"},
                    Refusal{"EmptySearchNumber", kCost, "", "2",
                            "Invalid search value entered.  Please correct.", "SearchText"},
                    Refusal{"BadReplacementNumber", kCost, "1", "x",
                            "Invalid replacement value entered.  Please correct.", "ReplaceText"},
                    Refusal{"BlankSearchDate", kPurchDate, "", "01/01/2020",
                            "Invalid search date entered.  Please correct.", "SearchText"},
                    Refusal{"NoSuchSearchDate", kPurchDate, "13/01/2020", "01/01/2020",
                            "Invalid search date entered.  Please correct.", "SearchText"},
                    Refusal{"BlankReplacementDate", kPurchDate, "01/01/2020", "",
                            "Invalid replacement date entered.  Please correct.", "ReplaceText"},
                    // What the column cannot hold is refused before the table is touched.
                    Refusal{"FractionForQuantity", kQuantity, "1", "1.5",
                            "Invalid replacement value entered.  Please correct.", "ReplaceText"},
                    Refusal{"TextOutsideCodePage", kBrand, "tv", "Ω",
                            "Invalid replacement value entered.  Please correct.", "ReplaceText"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Another user or program holds the database: the user is told, the table is opened again for
// the grid and the window stays open for another try. One who holds it for sole use keeps this
// program out altogether, which is told after.
TEST_F(SearchAndReplaceWindowTest, DatabaseHeldElsewhereIsToldAndTheWindowStaysOpen) {
    // First another program shares the file, then it holds the file for sole use.
    for (const auto share : {dbase::ShareMode::Shared, dbase::ShareMode::Exclusive}) {
        const bool sole = share == dbase::ShareMode::Exclusive;
        messages_.clear();
        // Reopens the fixture's table if an earlier pass left it closed.
        if (!table_.isOpen()) openShared();
        auto w = window();
        fill(*w, kBrand, QStringLiteral("tv"), QStringLiteral("Sony"));
        events_.clear();
        if (sole) table_.close(); // or the other could not have it for sole use
        dbase::Table other;
        other.openFile(path_.toStdString(), share, dbase::Access::ReadOnly);
        w->StartButtonClick();
        // For a sole holder a second message follows the in-use one.
        ASSERT_EQ(messages_.messages().size(), sole ? 2u : 1u);
        EXPECT_EQ(texts().front(), QStringLiteral("Error: ") + QLatin1String(kInUse));
        EXPECT_TRUE(w->isVisible());
        // With a shared holder the table is reopened for the grid; with a sole holder no open is
        // logged.
        EXPECT_EQ(events_, sole ? "close close viewer " : "close close open viewer ");
        other.close();
        EXPECT_EQ(brands(), (std::vector<std::string>{"TV", "TV stand", "Tv", "Radio"}));
    }
}

// Someone takes the database between the check and the opening for sole use: the run is
// abandoned before anything changes, and the table is shared again.
TEST_F(SearchAndReplaceWindowTest, SoleUseRefusedAfterTheCheckAbortsTheRun) {
    // The check passes, so it is the other shared handle that makes the open for sole use fail.
    inUse_ = [](const QString&) { return false; };
    auto w = window();
    fill(*w, kBrand, QStringLiteral("tv"), QStringLiteral("Sony"));
    dbase::Table other;
    other.openFile(path_.toStdString(), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    w->StartButtonClick();
    other.close();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Error: ") + QLatin1String(kRunError)});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(brands(), (std::vector<std::string>{"TV", "TV stand", "Tv", "Radio"}));
    expectSharedWithSortIndex();
}

TEST_F(SearchAndReplaceWindowTest, ReplacesAndCloses) {
    auto w = window();
    // Blanks around both texts are dropped and the match is case-blind on the whole value. So "tv"
    // changes TV and Tv but not "TV stand": 4 processed, 2 found, 2 changed.
    fill(*w, kBrand, QStringLiteral("  tv "), QStringLiteral(" Sony  "));
    events_.clear();
    w->StartButtonClick();
    EXPECT_EQ(texts(),
              QStringList{QStringLiteral("Finished: Global Search and Replace Complete.")});
    EXPECT_EQ(brands(), (std::vector<std::string>{"Sony", "TV stand", "Sony", "Radio"}));
    EXPECT_EQ(w->shownCount(0), QStringLiteral("4"));
    EXPECT_EQ(w->shownCount(1), QStringLiteral("2"));
    EXPECT_EQ(w->shownCount(2), QStringLiteral("2"));
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(events_, "close close open viewer ");
    expectSharedWithSortIndex();
}

// A search for 0 matches r1's empty Quantity. With the index cleared, the first record is r1 again
// and now holds 5.
TEST_F(SearchAndReplaceWindowTest, ZeroFindsTheEmptyQuantity) {
    auto w = window();
    fill(*w, kQuantity, QStringLiteral("0"), QStringLiteral("5"));
    w->StartButtonClick();
    EXPECT_EQ(w->shownCount(2), QStringLiteral("1"));
    table_.selectIndex({});
    table_.first();
    EXPECT_EQ(table_.text(table_.fieldIndex("Quantity")), "5");
}

// A search in force is ended for the run and on again afterwards, before the table is opened
// for the grid, so that the grid shows it filtered.
TEST_F(SearchAndReplaceWindowTest, SearchInForceIsOnAgainAfterwards) {
    // The events read: close, the search ended with its reopen, close for the run, the search on
    // again, then close, open and viewer for the grid.
    settings_.SearchActive = true;
    auto w = window();
    fill(*w, kBrand, QStringLiteral("radio"), QStringLiteral("Aerial"));
    events_.clear();
    w->StartButtonClick();
    EXPECT_TRUE(settings_.SearchActive);
    EXPECT_EQ(events_, "close end-search open close enable-search close open viewer ");
    EXPECT_EQ(brands(), (std::vector<std::string>{"TV", "TV stand", "Tv", "Aerial"}));
}

// Only r1 and r3 match, so two questions are asked. The third message follows the run, and Found
// is 2 while Changed is 0.
TEST_F(SearchAndReplaceWindowTest, ConfirmAnsweredNoChangesNothing) {
    auto w = window();
    fill(*w, kBrand, QStringLiteral("tv"), QStringLiteral("Sony"), true);
    messages_.queueAnswer(MessageButton::No);
    messages_.queueAnswer(MessageButton::No);
    w->StartButtonClick();
    ASSERT_EQ(messages_.messages().size(), 3u);
    for (int i : {0, 1}) {
        const core::Message& question = messages_.messages()[static_cast<size_t>(i)];
        EXPECT_EQ(question.caption, QStringLiteral("Confirm"));
        EXPECT_EQ(question.buttons, core::MessageButtons::YesNo);
    }
    EXPECT_EQ(messages_.messages()[0].text, QStringLiteral("Item = \"r1\".  Change this record?"));
    EXPECT_EQ(messages_.messages()[1].text, QStringLiteral("Item = \"r3\".  Change this record?"));
    EXPECT_EQ(w->shownCount(1), QStringLiteral("2"));
    EXPECT_EQ(w->shownCount(2), QStringLiteral("0"));
    EXPECT_EQ(brands(), (std::vector<std::string>{"TV", "TV stand", "Tv", "Radio"}));
}

// Cancel pressed during the run (here while the first question is on the screen) stops it after
// that record: its change stays, the sort index is back, the table is shared again.
TEST_F(SearchAndReplaceWindowTest, CancelDuringTheRunStopsAfterTheRecordInHand) {
    auto w = window();
    fill(*w, kBrand, QStringLiteral("tv"), QStringLiteral("Sony"), true);
    // Presses Cancel while the question is shown; the queued Yes still answers it, so r1 is
    // changed before the run stops.
    messages_.onQuestion = [&] {
        EXPECT_TRUE(w->running());
        w->CancelButtonClick();
    };
    messages_.queueAnswer(MessageButton::Yes);
    w->StartButtonClick();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Confirm: Item = \"r1\".  Change this record?"),
                                    QStringLiteral("Notice: Search and replace stopped.  1 record "
                                                   "was changed.")}));
    EXPECT_EQ(brands(), (std::vector<std::string>{"Sony", "TV stand", "Tv", "Radio"}));
    EXPECT_EQ(w->result(), QDialog::Accepted);
    expectSharedWithSortIndex();
}

// A failure part-way (here a question nobody answers) keeps the changes made so far, puts the
// sort index back, says how many records were changed, and leaves the window open.
TEST_F(SearchAndReplaceWindowTest, FailurePartWayKeepsTheChangesAndTheSortIndex) {
    auto w = window();
    fill(*w, kBrand, QStringLiteral("tv"), QStringLiteral("Sony"), true);
    // The scripted service has nothing for the second question (r3), so the run fails after r1 was
    // changed.
    messages_.queueAnswer(MessageButton::Yes); // the second question has no answer: it throws
    w->StartButtonClick();
    ASSERT_EQ(messages_.messages().size(), 3u);
    const core::Message& error = messages_.messages()[2];
    EXPECT_EQ(error.caption, QStringLiteral("Error"));
    EXPECT_TRUE(
        error.text.startsWith(QLatin1String(kRunError) + QStringLiteral("  1 record was changed.")))
        << error.text.toStdString();
    EXPECT_EQ(brands(), (std::vector<std::string>{"Sony", "TV stand", "Tv", "Radio"}));
    EXPECT_TRUE(w->isVisible());
    // After a failure the dialog is no longer running and Start can be pressed again.
    EXPECT_FALSE(w->running());
    EXPECT_TRUE(control<QPushButton>(*w, "StartButton")->isEnabled());
    expectSharedWithSortIndex();
}

// With no run in progress Cancel rejects the dialog and says nothing.
TEST_F(SearchAndReplaceWindowTest, CancelWithoutARunClosesTheWindow) {
    auto w = window();
    w->CancelButtonClick();
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages_.messages().empty());
}

} // namespace
