// The report window over a real report file and a real table: the messages of its buttons,
// what it shows on opening, the search kept or suspended around a report, and a cancelled run.
// The status window is worked by the test instead of shown modally.

#include "reports/TMyReport.h"

#include "core/DialogService.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "reports/ReportFile.h"
#include "reports/ReportPages.h"
#include "reports/TReportForm.h"
#include "reports/TUserReport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for QString values.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kItem = 0; // table positions: catalogue number - 1
constexpr int kQuantity = 8;
constexpr int kCost = 10;
constexpr int kCategory = 11;

template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ReportWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        settings_.ProgramDirectory = folder_.path();
        reports::EnsureReportFile(folder_.path());
        const std::string path = folder_.filePath(QStringLiteral("MASTER.DBF")).toStdString();
        dbase::Table::create(path, core::InventoryColumns());
        table_.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
        const char* categories[] = {"Books", "Tools", "Books", "Garden"};
        for (int n = 0; n < 4; ++n) {
            table_.insert();
            table_.setText(kItem, "Thing " + std::to_string(n + 1));
            table_.setText(kCategory, categories[n]);
            table_.setText(kQuantity, "1");
            table_.setText(kCost, "10.00");
            table_.post();
        }
        table_.first();
    }

    TMyReport::Services services() {
        return {.settings = settings_,
                .messages = messages_,
                .dialogs = dialogs_,
                .table = table_,
                .definition = definition_,
                .searchActive = [this] { return searching_; },
                .searchFilter =
                    []() {
                        return dbase::Table::Filter([](const dbase::Record& record) {
                            return record.text(kCategory).starts_with("Books");
                        });
                    },
                .endSearch = [this] { calls_.push_back("end search"); },
                .resumeSearch = [this] { calls_.push_back("resume search"); },
                .today =
                    [] {
                        return dbase::Date{2026, 12, 13};
                    }};
    }

    // The window, with the status window run to its end (or cancelled first) and closed, and
    // the preview's pages counted instead of shown.
    std::unique_ptr<TMyReport> makeWindow(bool cancel = false) {
        auto window = std::make_unique<TMyReport>(services());
        window->showModal = [this, cancel](QDialog& dialog) {
            dialog.show();
            if (auto* status = dynamic_cast<TReportForm*>(&dialog)) {
                if (cancel) status->BitBtn1Click();
                status->FormActivate();
                statusText_ = child<QLabel>(dialog, "Label1")->text();
                status->BitBtn1Click();
            }
            dialog.close();
        };
        window->showPreview = [this](const reports::ReportPages& pages) {
            previews_.push_back(pages.pageCount());
        };
        window->showDesigner = [this](TUserReport&) { calls_.push_back("designer"); };
        return window;
    }

    QTemporaryDir folder_;
    core::Settings settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
    dbase::Table table_;
    reports::ReportDefinition definition_;
    bool searching_ = false;
    std::vector<std::string> calls_;
    std::vector<int> previews_;
    QString statusText_;
};

TEST_F(ReportWindowTest, OpensOnTheStoredReportsSortOrderAndSearchChoice) {
    settings_.SortLevels = {12, 0, 5, 0};
    settings_.LastReport = 4;
    auto window = makeWindow();
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Reports"));
    auto* list = child<QListWidget>(*window, "ReportBox");
    ASSERT_EQ(list->count(), 8);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Short Narrow Report"));
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(child<QLabel>(*window, "SortOrderLabel")->text(),
              QStringLiteral("Category, Location"));
    // No search: the whole table, and the search choice cannot be made.
    EXPECT_TRUE(child<QRadioButton>(*window, "ExportEntire")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(*window, "ExportSearch")->isEnabled());

    list->setCurrentRow(2);
    window->close();
    EXPECT_EQ(settings_.LastReport, 2);

    settings_.SortLevels = {0, 0, 0, 0};
    searching_ = true;
    window->show();
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(child<QLabel>(*window, "SortOrderLabel")->text(),
              QStringLiteral("No Sort Order Selected"));
    EXPECT_TRUE(child<QRadioButton>(*window, "ExportSearch")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(*window, "ExportSearch")->isEnabled());
}

TEST_F(ReportWindowTest, TellsWhenNoReportIsChosenOrTheFileIsGone) {
    settings_.LastReport = -1;
    auto window = makeWindow();
    window->show();
    window->ViewButtonClick();
    window->FileButtonClick();
    window->ModifyButtonClick();
    ASSERT_EQ(messages_.messages().size(), 3u);
    for (const core::Message& message : messages_.messages()) {
        EXPECT_EQ(message.caption, QStringLiteral("Error"));
        EXPECT_EQ(message.text, QStringLiteral("No Report has been selected.  Please choose one."));
    }

    messages_.clear();
    child<QListWidget>(*window, "ReportBox")->setCurrentRow(0);
    ASSERT_TRUE(QFile::remove(reports::ReportFilePath(folder_.path())));
    window->ViewButtonClick();
    window->ModifyButtonClick();
    ASSERT_EQ(messages_.messages().size(), 2u);
    EXPECT_EQ(messages_.messages()[0].text, QStringLiteral("Report format could not be located."));
    EXPECT_EQ(messages_.messages()[1].text, QStringLiteral("Report format could not be located."));
    // Nothing was loaded, so there is nothing to design.
    EXPECT_TRUE(calls_.empty());

    // A file that is no report file lists nothing, and says why when a report is asked for.
    messages_.clear();
    {
        QFile damaged(reports::ReportFilePath(folder_.path()));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a report file");
    }
    window->LoadReportBox();
    EXPECT_EQ(child<QListWidget>(*window, "ReportBox")->count(), 0);
    window->ViewButtonClick();
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("TALBEX.URP")))
        << messages_.messages()[0].text.toStdString();
    EXPECT_TRUE(previews_.empty());
}

// A report of the whole database while a search is on ends the search for the run and starts
// it again afterwards; a report of the search's records keeps it, and prints only them.
TEST_F(ReportWindowTest, SuspendsTheSearchOnlyForTheWholeDatabase) {
    searching_ = true;
    settings_.LastReport = 0;
    auto window = makeWindow();
    window->show();
    const QString whole = folder_.filePath(QStringLiteral("WHOLE.TXT"));
    const QString found = folder_.filePath(QStringLiteral("FOUND.TXT"));

    child<QRadioButton>(*window, "ExportEntire")->setChecked(true);
    dialogs_.queueFileName(whole);
    window->FileButtonClick();
    EXPECT_EQ(calls_, (std::vector<std::string>{"end search", "resume search"}));

    calls_.clear();
    child<QRadioButton>(*window, "ExportSearch")->setChecked(true);
    dialogs_.queueFileName(found);
    window->FileButtonClick();
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(messages_.messages().empty());

    const auto read = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromLatin1(file.readAll());
    };
    const QString all = read(whole);
    const QString books = read(found);
    for (const char* thing : {"Thing 1", "Thing 2", "Thing 3", "Thing 4"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(thing))) << thing;
    EXPECT_TRUE(books.contains(QStringLiteral("Thing 1")));
    EXPECT_TRUE(books.contains(QStringLiteral("Thing 3")));
    EXPECT_FALSE(books.contains(QStringLiteral("Thing 2")));
    EXPECT_FALSE(books.contains(QStringLiteral("Thing 4")));
    // The grid's cursor was not moved by either report.
    EXPECT_EQ(table_.recno(), 1u);
}

// Enter on the list views the report once: the list and the default button must not both run
// it.
TEST_F(ReportWindowTest, EnterOnTheListViewsTheReportOnce) {
    settings_.LastReport = 0;
    auto window = makeWindow();
    window->show();
    auto* list = child<QListWidget>(*window, "ReportBox");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(previews_.size(), 1u);
    // A double click is a press and release, then the second press.
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(previews_.size(), 2u);
    EXPECT_EQ(definition_.ReportName, "Short Wide Report");
}

TEST_F(ReportWindowTest, ACompletedPreviewIsShownACancelledOneIsNot) {
    settings_.LastReport = 1;
    auto window = makeWindow();
    window->show();
    window->ViewButtonClick();
    ASSERT_EQ(previews_.size(), 1u);
    EXPECT_EQ(previews_[0], 1);
    EXPECT_EQ(statusText_, QStringLiteral("\nReport Completed!"));
    EXPECT_EQ(definition_.ReportName, "Short Wide Report");

    // A run is stopped between pages: enough records for several.
    for (int n = 0; n < 300; ++n) {
        table_.insert();
        table_.setText(kItem, "More " + std::to_string(n));
        table_.post();
    }
    auto cancelling = makeWindow(true);
    cancelling->show();
    cancelling->ViewButtonClick();
    EXPECT_EQ(previews_.size(), 1u);
    EXPECT_EQ(statusText_, QStringLiteral("\nReport Canceled!"));
}

// A text file that cannot be written is told, and the run counts as cancelled.
TEST_F(ReportWindowTest, ATextFileThatCannotBeWrittenIsTold) {
    settings_.LastReport = 0;
    auto window = makeWindow();
    window->show();
    dialogs_.queueFileName(folder_.filePath(QStringLiteral("no/such/folder/R.TXT")));
    window->FileButtonClick();
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(statusText_, QStringLiteral("\nReport Canceled!"));
}

} // namespace
