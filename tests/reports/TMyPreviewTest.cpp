// The preview window and its page range window: paging, zooming, the edits, printing the
// page, the report or a range from the recorded pages, the busy message, "Use Color", "Save as
// PDF", and the window's place in the settings.

#include "reports/TMyPreview.h"
#include "reports/TPrintRange.h"

#include "core/DialogService.h"
#include "core/MessageService.h"
#include "core/Settings.h"

#include "../support/Files.h"
#include "HandMadePages.h"
#include "PdfPages.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using test_pages::CountingPdf;

// Same lookup as the insurance test. It is recursive by object name, and a miss fails without
// stopping the test.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Acts on the modal window that the next statement opens, once it is open.
template <typename T> void whenModal(std::function<void(T*)> action, int triesLeft = 200) {
    // A modal window's exec blocks the statement that opens it, so the action is posted first and
    // runs from inside the modal loop. The timer retries every 10 ms, up to 200 times, and the
    // dynamic_cast skips any other modal widget. If no T appears within those tries, the action
    // never runs.
    QTimer::singleShot(10, [action, triesLeft] {
        if (auto* window = dynamic_cast<T*>(QApplication::activeModalWidget()))
            action(window);
        else if (triesLeft > 0)
            whenModal<T>(action, triesLeft - 1);
    });
}

// Selecting all first makes the typed text replace the edit's content rather than add to it.
// Return is what makes the window act on the new value.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Places the preview window through the four report-window settings, and answers its dialogs and
// messages through scripted services that record each request.
class PreviewTest : public testing::Test {
protected:
    // A 700 by 520 window at 40, 30. The first test checks that it opens exactly there.
    void SetUp() override {
        settings_.ReportWindowLeft = 40;
        settings_.ReportWindowTop = 30;
        settings_.ReportWindowWidth = 700;
        settings_.ReportWindowHeight = 520;
    }

    // The pages are kept in the fixture rather than in a local, so they last as long as the
    // fixture, whatever the window keeps of them. The title is passed with é as the single byte
    // 0xE9.
    std::unique_ptr<TMyPreview> open(int pages) {
        pages_ = test_pages::recorded(pages);
        auto window = std::make_unique<TMyPreview>(
            TMyPreview::Services{settings_, messages_, dialogs_}, pages_, "Caf\xE9 Report");
        window->show();
        return window;
    }

    QString zoomShown(TMyPreview& window) { return child<QLineEdit>(window, "ZoomEdit")->text(); }
    QString pageShown(TMyPreview& window) { return child<QLabel>(window, "PageLabel")->text(); }

    // The next print dialog is answered with a PDF file in the scratch folder.
    CountingPdf& queuePdf() {
        // Replacing pdf_ destroys any earlier writer, which finishes its file, before the next one
        // is made at the same path. The fixture keeps ownership, and the dialog service only gets
        // the raw pointer.
        pdf_ = std::make_unique<CountingPdf>(QString::fromStdString(pdfPath()));
        dialogs_.queuePrinter(core::PrintTarget{.device = pdf_.get()});
        return *pdf_;
    }
    std::string pdfPath() const { return folder_.file("printed.pdf"); }
    // The printed pages, once the writer has finished the file.
    std::string printedFooters() {
        // Destroying the writer completes the file before it is read back. Any reference taken
        // from queuePdf must not be used after this.
        pdf_.reset();
        return test_pages::pdfFooters(pdfPath());
    }

    core::Settings settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
    reports::ReportPages pages_;
    test_support::TempFolder folder_;
    // Members are destroyed in reverse order, so this writer goes before folder_ and finishes its
    // file while the folder still exists.
    std::unique_ptr<CountingPdf> pdf_;
};

TEST_F(PreviewTest, OpensOnTheFirstPageWhereItWasLeftAndStoresItsPlace) {
    auto window = open(5);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Caf\u00E9 Report"));
    // Size and position come from the four settings SetUp wrote.
    EXPECT_EQ(window->size(), QSize(700, 520));
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(40, 30));
    EXPECT_EQ(pageShown(*window), QStringLiteral("Page 1 of 5"));
    EXPECT_EQ(child<QLineEdit>(*window, "PageEdit")->text(), QStringLiteral("1"));
    EXPECT_EQ(zoomShown(*window), QStringLiteral("100.0"));

    window->resize(800, 600);
    window->move(60, 50);
    child<QToolButton>(*window, "SBDone")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings_.ReportWindowWidth, 800);
    EXPECT_EQ(settings_.ReportWindowHeight, 600);
    // The stored place is compared with where the window really is, not with 60, 50, since the
    // window system may place a moved window elsewhere.
    EXPECT_EQ(settings_.ReportWindowLeft, window->frameGeometry().left());
    EXPECT_EQ(settings_.ReportWindowTop, window->frameGeometry().top());
    EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(PreviewTest, CarriesEveryMenuItemAndSpeedButton) {
    auto window = open(1);
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    // An empty shortcut string means the item has no shortcut.
    const Item items[] = {
        {"MenuPrintPage", "&Print Page", "Ctrl+P"},
        {"MenuPrintReport", "Print &Report", "Ctrl+R"},
        {"MenuPrintRange", "Print Ran&ge", "Ctrl+G"},
        {"MenuPrintSetup", "Printer &Setup", "Ctrl+S"},
        {"MenuSavePdf", "Save as &PDF...", ""},
        {"MenuExit", "E&xit", "Ctrl+X"},
        {"MenuPrevPage", "&Previous Page", "Ctrl+E"},
        {"MenuNextPage", "&Next Page", "Ctrl+N"},
        {"MenuFirstPage", "&First Page", "Ctrl+F"},
        {"MenuLastPage", "&Last Page", "Ctrl+L"},
        {"MenuColor", "Use Color", "Ctrl+C"},
        {"ZoomIn1", "&1 : 1", ""},
        {"ZoomIn2", "&2 : 1", ""},
        {"ZoomOut1", "1 : &1", ""},
        {"ZoomOut2", "1 : &2", ""},
        {"ZoomOut3", "1 : &3", ""},
        {"ZoomOut4", "1 : &4", ""},
        {"ZoomOut5", "1 : &5", ""},
        {"ZoomPageWidth", "Zoom &Page Width", "Ctrl+Z"},
        {"ZoomWholePage", "Zoom &Whole Page", "Ctrl+W"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        // ASSERT leaves the whole test at the first missing action, so the loop never dereferences
        // null.
        auto* action = child<QAction>(*window, item.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(item.caption));
        EXPECT_EQ(action->shortcut().toString(), QString::fromLatin1(item.shortcut));
    }
    const std::pair<const char*, const char*> menus[] = {{"MenuFile", "&File"},
                                                         {"MenuNavigate", "&Navigate"},
                                                         {"MenuOptions", "&View"},
                                                         {"MenuZoomIn", "Zoom &In"},
                                                         {"MenuZoomOut", "Zoom &Out"}};
    for (const auto& [name, title] : menus)
        EXPECT_EQ(child<QMenu>(*window, name)->title(), QString::fromLatin1(title)) << name;
    // Use Color starts ticked.
    EXPECT_TRUE(child<QAction>(*window, "MenuColor")->isChecked());

    const std::pair<const char*, const char*> buttons[] = {{"SBZoomIn", "Zoom In"},
                                                           {"SBZoomOut", "Zoom Out"},
                                                           {"SBZoomPageWidth", "Zoom Page Width"},
                                                           {"SBZoomPage", "Zoom Whole Page"},
                                                           {"SBPrevPage", "Prev Page"},
                                                           {"SBNextPage", "Next Page"},
                                                           {"SBPrint", "Print Page"},
                                                           {"SBDone", "Done"}};
    for (const auto& [name, hint] : buttons) {
        auto* button = child<QToolButton>(*window, name);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(hint)) << name;
        // A speed button shows a picture only: its hint is what a screen reader says.
        EXPECT_EQ(button->accessibleName(), QString::fromLatin1(hint)) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
    EXPECT_EQ(child<QLabel>(*window, "Label1")->text(), QStringLiteral("Zoom %"));
    EXPECT_EQ(child<QLabel>(*window, "Label2")->text(), QStringLiteral("Page #"));
}

TEST_F(PreviewTest, PagesThroughTheReport) {
    // With a single page, next and previous both stay on page 1.
    auto window = open(1);
    // One page: next and previous stay on it.
    child<QToolButton>(*window, "SBNextPage")->click();
    child<QToolButton>(*window, "SBPrevPage")->click();
    EXPECT_EQ(pageShown(*window), QStringLiteral("Page 1 of 1"));
    EXPECT_EQ(window->preview().currentPage(), 1);

    window.reset();
    window = open(5);
    auto* pageEdit = child<QLineEdit>(*window, "PageEdit");
    struct Step {
        const char* what;
        std::function<void()> act;
        int page;
    };
    // Spaces around a typed page are ignored. Letters, a page past the end and page 0 all leave
    // the report on page 2.
    const Step steps[] = {
        {"next page", [&] { child<QToolButton>(*window, "SBNextPage")->click(); }, 2},
        {"last page", [&] { child<QAction>(*window, "MenuLastPage")->trigger(); }, 5},
        {"next stays on the last", [&] { child<QAction>(*window, "MenuNextPage")->trigger(); }, 5},
        {"previous page", [&] { child<QAction>(*window, "MenuPrevPage")->trigger(); }, 4},
        {"page typed", [&] { typeInto(pageEdit, QStringLiteral(" 2 ")); }, 2},
        {"letters typed", [&] { typeInto(pageEdit, QStringLiteral("abc")); }, 2},
        {"page beyond the report", [&] { typeInto(pageEdit, QStringLiteral("9")); }, 2},
        {"page 0", [&] { typeInto(pageEdit, QStringLiteral("0")); }, 2},
        {"first page", [&] { child<QAction>(*window, "MenuFirstPage")->trigger(); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(window->preview().currentPage(), step.page);
        // The label counts from 1 against the report's 5 pages.
        EXPECT_EQ(pageShown(*window), QStringLiteral("Page %1 of 5").arg(step.page));
        // What does not lead to a page leaves the edit showing the page in force.
        EXPECT_EQ(pageEdit->text(), QString::number(step.page));
    }
}

TEST_F(PreviewTest, ZoomIsHeldWithin10And200) {
    auto window = open(2);
    auto* zoomEdit = child<QLineEdit>(*window, "ZoomEdit");
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* shown;
    };
    // The zoom buttons step by 10. Typed values above 200 are held at 200, and 15 minus 10 is held
    // at 10. Typed fractions show to one decimal place, so 72.25 shows as 72.3. The 1 : n items
    // set 100 / n, so 1 : 3 gives 33.3 and 1 : 5 gives 20.0. 2 : 1 gives 200.
    const Step steps[] = {
        {"150 typed", [&] { typeInto(zoomEdit, QStringLiteral("150")); }, "150.0"},
        {"zoom in by 10", [&] { child<QToolButton>(*window, "SBZoomIn")->click(); }, "160.0"},
        {"500 typed is held at 200", [&] { typeInto(zoomEdit, QStringLiteral("500")); }, "200.0"},
        {"zoom in at 200", [&] { window->SBZoomInClick(); }, "200.0"},
        {"15 typed", [&] { typeInto(zoomEdit, QStringLiteral("15")); }, "15.0"},
        {"zoom out from 15 gives 10", [&] { child<QToolButton>(*window, "SBZoomOut")->click(); },
         "10.0"},
        {"letters typed", [&] { typeInto(zoomEdit, QStringLiteral("big")); }, "10.0"},
        {"a comma is no decimal point", [&] { typeInto(zoomEdit, QStringLiteral("1,5")); }, "10.0"},
        {"fractions typed", [&] { typeInto(zoomEdit, QStringLiteral("72.25")); }, "72.3"},
        {"1 : 3", [&] { child<QAction>(*window, "ZoomOut3")->trigger(); }, "33.3"},
        {"1 : 5", [&] { child<QAction>(*window, "ZoomOut5")->trigger(); }, "20.0"},
        {"2 : 1", [&] { child<QAction>(*window, "ZoomIn2")->trigger(); }, "200.0"},
        {"1 : 1", [&] { child<QAction>(*window, "ZoomOut1")->trigger(); }, "100.0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(zoomShown(*window), QString::fromLatin1(step.shown));
    }
    // The zoom is held as a number, not only shown, so 1 : 1 sets exactly 100.
    EXPECT_DOUBLE_EQ(window->preview().zoom(), 100);

    // The whole page fits the box; at the page's width only the width does, and that is a
    // larger zoom for a page taller than it is wide.
    auto* box = child<QScrollArea>(*window, "ScrollBox1");
    child<QToolButton>(*window, "SBZoomPage")->click();
    const double whole = window->preview().zoom();
    EXPECT_LE(box->widget()->width(), box->maximumViewportSize().width());
    EXPECT_LE(box->widget()->height(), box->maximumViewportSize().height());
    // More than nine tenths of the height is filled, so the whole-page zoom is set by the page's
    // height.
    EXPECT_GT(box->widget()->height(), box->maximumViewportSize().height() * 9 / 10);
    child<QAction>(*window, "ZoomPageWidth")->trigger();
    EXPECT_GT(window->preview().zoom(), whole);
    EXPECT_LE(box->widget()->width(), box->viewport()->width());
    EXPECT_GT(box->widget()->width(), box->viewport()->width() * 9 / 10);
}

TEST_F(PreviewTest, PrintsThePageTheReportOrARangeFromTheRecordedPages) {
    auto window = open(5);
    // Last page, then back one, leaves the preview on page 4. The prints must not change that.
    window->MenuLastPageClick();
    window->SBPrevPageClick(); // page 4

    struct Case {
        const char* what;
        std::function<void()> act;
        int from, to;
        bool oneCopy;
        int pages;
        const char* footers;
    };
    // from and to are what the print dialog is offered. Printing the page or a range asks for one
    // copy, and printing the report does not.
    const Case cases[] = {
        {"the current page", [&] { child<QToolButton>(*window, "SBPrint")->click(); }, 4, 4, true,
         1, "Page 4|"},
        {"the report", [&] { child<QAction>(*window, "MenuPrintReport")->trigger(); }, 1, 5, false,
         5, "Page 1|Page 2|Page 3|Page 4|Page 5|"},
        {"pages 2 to 3",
         [&] {
             // Queued before the trigger, since the range window is modal and the trigger returns
             // only once it has closed.
             whenModal<TPrintRange>([](TPrintRange* range) {
                 child<QLineEdit>(*range, "StartPage")->setText(QStringLiteral("2"));
                 child<QLineEdit>(*range, "EndPage")->setText(QStringLiteral("3"));
                 child<QPushButton>(*range, "PrintButton")->click();
             });
             child<QAction>(*window, "MenuPrintRange")->trigger();
         },
         2, 3, true, 2, "Page 2|Page 3|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing first makes printDialogs()[0] this case's own request.
        dialogs_.clear();
        CountingPdf& pdf = queuePdf();
        c.act();
        ASSERT_EQ(dialogs_.printDialogs().size(), 1u);
        // The dialog shows the report's title with é as a Unicode character.
        EXPECT_EQ(dialogs_.printDialogs()[0].title, QStringLiteral("Caf\u00E9 Report"));
        EXPECT_EQ(dialogs_.printDialogs()[0].fromPage, c.from);
        EXPECT_EQ(dialogs_.printDialogs()[0].toPage, c.to);
        EXPECT_EQ(dialogs_.printDialogs()[0].oneCopy, c.oneCopy);
        // The first page needs no newPage call, so a job of n pages makes n - 1 of them.
        EXPECT_EQ(pdf.newPages, c.pages - 1);
        if (test_pages::havePoppler()) {
            EXPECT_EQ(printedFooters(), c.footers);
        }
    }
    // The page the user was on is kept through every print.
    EXPECT_EQ(window->preview().currentPage(), 4);

    // Cancelling the range window, or the print dialog, prints nothing.
    dialogs_.clear();
    whenModal<TPrintRange>(
        [](TPrintRange* range) { child<QPushButton>(*range, "CancelButton")->click(); });
    window->MenuPrintRangeClick();
    // Cancelling leaves no range accepted, and no print dialog follows.
    EXPECT_FALSE(window->range.RangeAccepted);
    // An empty answer stands for the user cancelling the print dialog. The dialog is still asked
    // for once, and that answer is consumed.
    dialogs_.queuePrinter(std::nullopt);
    window->MenuPrintReportClick();
    EXPECT_EQ(dialogs_.printDialogs().size(), 1u);
    EXPECT_EQ(dialogs_.pendingAnswers(), 0);
    EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(PreviewTest, AReportWithoutPagesHasNothingToPrint) {
    // Zero pages. Since no printer answer is queued, any print dialog asked for would fail the
    // test.
    auto window = open(0);
    // No print dialog is queued: one asked for would fail the test.
    window->SBPrintClick();
    window->MenuPrintReportClick();
    EXPECT_TRUE(dialogs_.printDialogs().empty());
    dialogs_.queueFileName(QString::fromStdString(folder_.file("empty.pdf")));
    // A file name is given, but saving a report with no pages is refused with an Error message.
    window->MenuSavePdfClick();
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
}

TEST_F(PreviewTest, ASecondPrintWhileTheFirstIsPrintingIsRefused) {
    auto window = open(3);
    CountingPdf& pdf = queuePdf();
    bool printingMeanwhile = false;
    // Runs inside the print job at each page break. At the first one, page 1 is done and the job
    // is still running, and both a page print and printer setup are tried.
    pdf.onNewPage = [&] {
        if (pdf.newPages != 1) return;
        printingMeanwhile = window->filePrinter().printing();
        window->SBPrintClick();
        window->MenuPrintSetupClick();
    };
    window->MenuPrintReportClick();
    EXPECT_TRUE(printingMeanwhile);
    const QString busy =
        QStringLiteral("Previous print job has not yet finished.  Try again later.");
    // One busy message each for the page print and the setup.
    ASSERT_EQ(messages_.messages().size(), 2u);
    for (const core::Message& message : messages_.messages()) {
        EXPECT_EQ(message.caption, QStringLiteral("Error"));
        EXPECT_EQ(message.text, busy);
        EXPECT_EQ(message.buttons, core::MessageButtons::Ok);
    }
    // The first job went on to its end; no second dialog was asked for.
    EXPECT_EQ(pdf.newPages, 2);
    EXPECT_EQ(dialogs_.printDialogs().size(), 1u);
    EXPECT_EQ(dialogs_.printerSetups(), 0);
    EXPECT_FALSE(window->filePrinter().printing());

    // Once it has ended, printing is offered again.
    messages_.clear();
    // Replacing the writer ends the first file. With the first job over, a new page print raises
    // no busy message.
    queuePdf();
    window->SBPrintClick();
    EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(PreviewTest, ClosingWhilePrintingStopsTheJobAndThenCloses) {
    auto window = open(4);
    CountingPdf& pdf = queuePdf();
    // Done is clicked from inside the job at its first page break. The window stops the job and
    // closes only after print returns.
    pdf.onNewPage = [&] { window->SBDoneClick(); };
    window->MenuPrintReportClick();
    EXPECT_EQ(pdf.newPages, 1); // pages 1 and 2 printed, the job stopped before page 3
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PreviewTest, UseColorSwitchesTheRenderingAndItsTick) {
    auto window = open(2);
    auto* color = child<QAction>(*window, "MenuColor");
    window->SBNextPageClick();
    // Use Color starts ticked, so three switches give off, on, off. The tick and the preview's
    // colour change together each time.
    for (const bool expected : {false, true, false}) {
        color->trigger();
        EXPECT_EQ(window->preview().color(), expected);
        EXPECT_EQ(color->isChecked(), expected);
    }
    // Switching colour keeps the page the user was on.
    EXPECT_EQ(window->preview().currentPage(), 2);
}

TEST_F(PreviewTest, SavesTheReportAsPdf) {
    auto window = open(3);
    const std::string path = folder_.file("insurer.pdf");
    dialogs_.queueFileName(QString::fromStdString(path));
    child<QAction>(*window, "MenuSavePdf")->trigger();
    ASSERT_EQ(dialogs_.fileDialogs().size(), 1u);
    const core::FileDialogRequest& asked = dialogs_.fileDialogs()[0].request;
    EXPECT_EQ(dialogs_.fileDialogs()[0].kind, core::FileDialogKind::Save);
    // The offered name is the report's title, in Unicode, with .pdf added.
    EXPECT_EQ(asked.fileName, QStringLiteral("Caf\u00E9 Report.pdf"));
    EXPECT_TRUE(asked.promptOverwrite);
    // A PDF file starts with these five bytes.
    EXPECT_EQ(test_support::readAll(path).substr(0, 5), "%PDF-");
    if (test_pages::havePoppler()) {
        EXPECT_EQ(test_pages::pdfInfo(path, "Pages"), "3");
        // pdfinfo prints the title as UTF-8, so é comes out as two bytes.
        EXPECT_EQ(test_pages::pdfInfo(path, "Title"), "Caf\xC3\xA9 Report");
    }
    EXPECT_TRUE(messages_.messages().empty());

    // Cancelled: nothing; a folder that does not exist: a message naming the file.
    dialogs_.queueFileName(QString());
    window->MenuSavePdfClick();
    // A file in a missing folder cannot be written. The one message names that file.
    dialogs_.queueFileName(QString::fromStdString(folder_.file("gone/insurer.pdf")));
    window->MenuSavePdfClick();
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("gone/insurer.pdf")));
}

// ---------------------------------------------------------------------------------------------
// The page range window

TEST(PrintRange, AcceptsOnlyARangeWithinTheReport) {
    core::Settings settings;
    core::ScriptedMessageService messages;
    const QString badStart = QStringLiteral("Invalid Starting Page specified. Please correct.");
    const QString badEnd = QStringLiteral("Invalid Ending Page specified.  Please correct.");
    struct Case {
        const char* start;
        const char* end;
        QString message; // empty: accepted
        int from, to;
    };
    // A report of 5 pages.
    const Case cases[] = {
        {"1", "5", {}, 1, 5},        {"2", "3", {}, 2, 3},       {" 4 ", "4", {}, 4, 4},
        {"2x", "3y", {}, 2, 3}, // leading digits count
        {"0", "3", badStart, 0, 0},  {"6", "6", badStart, 6, 0}, {"", "3", badStart, 0, 0},
        {"x2", "3", badStart, 0, 0}, {"4", "3", badEnd, 4, 3},   {"3", "6", badEnd, 3, 6},
        {"3", "", badEnd, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        messages.clear();
        // Starting with RangeAccepted true shows that opening the window clears it.
        PageRangeChoice range{.RangeAccepted = true};
        TPrintRange window(settings, messages, range, 5);
        window.show();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Page Printing"));
        auto* start = child<QLineEdit>(window, "StartPage");
        auto* end = child<QLineEdit>(window, "EndPage");
        // It opens on the whole report, with no range accepted yet.
        EXPECT_EQ(start->text(), QStringLiteral("1"));
        EXPECT_EQ(end->text(), QStringLiteral("5"));
        EXPECT_FALSE(range.RangeAccepted);

        start->setText(QString::fromLatin1(c.start));
        end->setText(QString::fromLatin1(c.end));
        child<QPushButton>(window, "PrintButton")->click();
        // RangeStart holds the start as read even when the range is refused, so 6 stays 6 and x2
        // gives 0.
        EXPECT_EQ(range.RangeStart, c.from);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(range.RangeAccepted);
            EXPECT_EQ(range.RangeEnd, c.to);
            EXPECT_FALSE(window.isVisible());
            EXPECT_TRUE(messages.messages().empty());
            continue;
        }
        EXPECT_FALSE(range.RangeAccepted);
        EXPECT_TRUE(window.isVisible());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(messages.messages()[0].text, c.message);
        EXPECT_EQ(messages.messages()[0].icon, core::MessageIcon::None);
        // Focus goes to the edit holding the page that was refused, so the user can correct it at
        // once.
        EXPECT_EQ(window.focusWidget(), c.message == badStart ? start : end);
    }
    // Leading spaces are skipped and digits are read up to the first non-digit.
    EXPECT_EQ(TPrintRange::ReadPage(QStringLiteral("  12abc")), 12);
}

} // namespace
