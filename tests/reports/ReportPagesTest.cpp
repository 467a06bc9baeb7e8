// The recorded pages of a report: recording through the page model, drawing a page at any
// zoom, the file printer's page ranges and copies, and the PDF file.
#include "reports/ReportPages.h"
#include "reports/FilePrinter.h"
#include "reports/PaintingCanvas.h"
#include "reports/RecordingCanvas.h"

#include "../support/FileSizeLimit.h"
#include "../support/Files.h"
#include "HandMadePages.h"
#include "PdfPages.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

namespace {

using reports::FilePrinter;
using reports::ReportPages;
using test_pages::CountingPdf;
using test_pages::font;
using test_pages::havePoppler;
using test_pages::layOutPages;
using test_pages::pdfFooters;
using test_pages::pdfInfo;
using test_pages::pdfText;
using test_pages::recorded;

QImage paint(const ReportPages& pages, int page, double dotsPerInch, bool color = true) {
    QImage image(qCeil(pages.pageSize().width() * dotsPerInch),
                 qCeil(pages.pageSize().height() * dotsPerInch), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi, a screen's
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    pages.paintPage(page, painter, dotsPerInch, color);
    return image;
}

// The smallest rectangle holding every pixel that is not white, and how many are red.
struct Ink {
    QRect bounds;
    int red = 0;
    int coloured = 0;
};

Ink inkOf(const QImage& image, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == Qt::white) continue;
            ink.bounds |= QRect(x, y, 1, 1);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++ink.red;
            if (c.red() != c.green() || c.green() != c.blue()) ++ink.coloured;
        }
    }
    return ink;
}

TEST(ReportPages, RecordsWhatThePageModelDraws) {
    const ReportPages report = recorded(2);
    ASSERT_EQ(report.pageCount(), 2);
    EXPECT_EQ(report.pageSize(), QSizeF(8.5, 11));

    const std::vector<ReportPages::TextRun> texts = report.pageTexts(2);
    // Title, three rows of three cells, footer.
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Household Inventory"));
    EXPECT_EQ(report.fonts()[static_cast<size_t>(texts[0].font)], font("Arial", 14, true, 0xFF));
    // Windows-1252 bytes come back as the characters they stand for.
    EXPECT_EQ(texts[2].text, QStringLiteral("p2 r1 Caf\u00E9"));
    EXPECT_EQ(texts[10].text, QStringLiteral("Page 2"));

    // Each cell keeps its column's inner rectangle (2 hundredths of an inch inside the tab)
    // and justification, to a 1/1200 inch.
    struct Cell {
        size_t run;
        double left;
        Qt::Alignment horizontal;
    };
    const Cell cells[] = {
        {1, 0.52, Qt::AlignLeft}, {2, 3.02, Qt::AlignHCenter}, {3, 5.52, Qt::AlignRight}};
    for (const Cell& cell : cells) {
        SCOPED_TRACE(texts[cell.run].text.toStdString());
        EXPECT_NEAR(texts[cell.run].inches.left(), cell.left, 1.0 / 1200);
        EXPECT_NEAR(texts[cell.run].inches.width(), 2.46, 1.0 / 1200);
        EXPECT_EQ(texts[cell.run].alignment & Qt::AlignHorizontal_Mask, cell.horizontal);
    }
    EXPECT_TRUE(report.pageTexts(0).empty());
    EXPECT_TRUE(report.pageTexts(3).empty());
}

TEST(ReportPages, KeepsTextOutsideWindows1252AsItIs) {
    ReportPages report;
    report.beginPage();
    report.setFont(font("Arial", 10));
    const QString text = QStringLiteral("Caf\u00E9 \u20AC 5 \u0141\u00F3d\u017A");
    report.drawText(QRectF(1, 1, 3, 0.2), Qt::AlignLeft | Qt::AlignTop, text);
    report.endPage();
    ASSERT_EQ(report.pageTexts(1).size(), 1u);
    EXPECT_EQ(report.pageTexts(1)[0].text, text);
}

// A page full of boxed columns, the densest a one-line report writes, stays well under the
// 8 KB a page that lets 20,000 pages stay in memory.
TEST(ReportPages, DensePageIsStoredCompactly) {
    ReportPages report;
    reports::RecordingCanvas canvas(report, 8.5, 11);
    layOutPages(canvas, 20, 50);
    EXPECT_LT(report.storedBytes() / 20, 8u * 1024);
}

TEST(ReportPages, PaintsAtTheZoomItIsGiven) {
    const ReportPages report = recorded(1);
    const Ink atFull = inkOf(paint(report, 1, 96));
    const Ink atDouble = inkOf(paint(report, 1, 192));
    ASSERT_FALSE(atFull.bounds.isEmpty());
    // The box lines start half an inch in and the footer ends in the bottom margin's band.
    EXPECT_NEAR(atFull.bounds.left(), 48, 2);
    EXPECT_NEAR(atDouble.bounds.left(), 96, 3);
    EXPECT_NEAR(atDouble.bounds.width(), 2 * atFull.bounds.width(), 4);
    EXPECT_NEAR(atDouble.bounds.height(), 2 * atFull.bounds.height(), 4);
    // An empty page number draws nothing.
    EXPECT_TRUE(inkOf(paint(report, 2, 96)).bounds.isEmpty());
}

TEST(ReportPages, ColourOffDrawsGrey) {
    const ReportPages report = recorded(1);
    // The title's band only: red text in colour, grey without.
    const QRect title(0, 40, 816, 40);
    const Ink colour = inkOf(paint(report, 1, 96, true), title);
    const Ink grey = inkOf(paint(report, 1, 96, false), title);
    EXPECT_GT(colour.red, 20);
    EXPECT_FALSE(grey.bounds.isEmpty());
    EXPECT_EQ(grey.coloured, 0);
}

TEST(FilePrinter, PrintsTheRangeAndCopiesAsked) {
    const ReportPages report = recorded(5);
    test_support::TempFolder folder;
    struct Case {
        const char* name;
        FilePrinter::Job job;
        int pages;
        const char* expected; // the footers, in order
    };
    const Case cases[] = {
        {"pages 2 to 3", {.first = 2, .last = 3}, 2, "Page 2|Page 3|"},
        {"one page", {.first = 5, .last = 5}, 1, "Page 5|"},
        {"all pages", {.first = 1, .last = 5}, 5, "Page 1|Page 2|Page 3|Page 4|Page 5|"},
        {"two copies, collated",
         {.first = 1, .last = 2, .copies = 2},
         4,
         "Page 1|Page 2|Page 1|Page 2|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("range.pdf");
        int printed = 0;
        {
            CountingPdf pdf(QString::fromStdString(path));
            FilePrinter printer;
            printed = printer.print(report, pdf, c.job);
            EXPECT_EQ(pdf.newPages, c.pages - 1);
        }
        EXPECT_EQ(printed, c.pages);
        // Which pages they were: the footers, read back from the file.
        if (havePoppler()) {
            EXPECT_EQ(pdfFooters(path), c.expected);
        }
    }
    if (!havePoppler()) GTEST_SKIP() << "pdftotext is not installed: page contents unchecked";
}

TEST(FilePrinter, RefusesPagesOutsideTheReportAndStopsWhenAsked) {
    const ReportPages report = recorded(3);
    test_support::TempFolder folder;
    CountingPdf pdf(QString::fromStdString(folder.file("x.pdf")));
    FilePrinter printer;
    for (const auto& [first, last] : {std::pair{0, 2}, {2, 4}, {3, 2}})
        EXPECT_THROW(printer.print(report, pdf, {.first = first, .last = last}),
                     std::invalid_argument);
    EXPECT_FALSE(printer.printing());

    // A stop asked after the first page ends the job there; the job was running meanwhile.
    bool runningMeanwhile = false;
    const int printed = printer.print(report, pdf, {.first = 1, .last = 3}, [&](int) {
        runningMeanwhile = printer.printing();
        return false;
    });
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(runningMeanwhile);
    EXPECT_FALSE(printer.printing());
}

TEST(SavePdf, WritesSearchableTextInEmbeddedFontsPageForPage) {
    if (!havePoppler()) GTEST_SKIP() << "poppler's pdftotext, pdffonts and pdfinfo are missing";
    test_support::TempFolder folder;
    const ReportPages report = recorded(3);
    const std::string saved = folder.file("report.pdf");
    reports::SavePdf(report, QString::fromStdString(saved), QStringLiteral("Full Report"));

    EXPECT_EQ(pdfInfo(saved, "Pages"), "3");
    EXPECT_EQ(pdfInfo(saved, "Title"), "Full Report");
    EXPECT_EQ(pdfInfo(saved, "Page size"), "612 x 792 pts (letter)"); // the page, no margins
    const std::string text = pdfText(saved);
    EXPECT_NE(text.find("Household Inventory"), std::string::npos) << text;
    EXPECT_NE(text.find("p3 r2 Caf\xC3\xA9"), std::string::npos) << text; // UTF-8 out
    // Every font is embedded: pdffonts' "emb" column reads "yes" on each font line.
    const std::string fonts = test_pages::run("pdffonts " + saved);
    const size_t table = fonts.find("---");
    ASSERT_NE(table, std::string::npos) << fonts;
    int fontLines = 0;
    size_t at = fonts.find('\n', table);
    while (at != std::string::npos && at + 1 < fonts.size()) {
        const size_t end = fonts.find('\n', at + 1);
        const std::string line = fonts.substr(at + 1, end - at - 1);
        if (!line.empty()) {
            ++fontLines;
            EXPECT_NE(line.find(" yes "), std::string::npos) << line;
        }
        at = end;
    }
    EXPECT_GE(fontLines, 2) << fonts;

    // Painted straight onto a PDF while the report runs, the pages are the same.
    const std::string direct = folder.file("direct.pdf");
    {
        QPdfWriter pdf(QString::fromStdString(direct));
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        reports::PaintingCanvas canvas(pdf);
        layOutPages(canvas, 3);
        canvas.finish();
    }
    EXPECT_EQ(pdfText(direct), text);
}

TEST(SavePdf, AFailedSaveLeavesTheOldFile) {
    test_support::TempFolder folder;
    const ReportPages report = recorded(40, 50);
    const std::string path = folder.file("report.pdf");
    test_support::writeAll(path, "the old file");

    // A full disk: the new file cannot grow past a few kilobytes.
    {
        test_support::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        EXPECT_THROW(reports::SavePdf(report, QString::fromStdString(path), QString()),
                     reports::PrintError);
    }
    EXPECT_EQ(test_support::readAll(path), "the old file");
    // A disk that fills up within the last few kilobytes, which the file's own buffer holds
    // until it is closed.
    const std::string whole = folder.file("whole.pdf");
    reports::SavePdf(report, QString::fromStdString(whole), QString());
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(whole));
    for (const rlim_t limit : {size - 1, size - 100, size - 3000}) {
        {
            test_support::FileSizeLimit cut(limit);
            ASSERT_TRUE(cut.ok());
            EXPECT_THROW(reports::SavePdf(report, QString::fromStdString(path), QString()),
                         reports::PrintError)
                << "limit " << limit << " of " << size;
        }
        EXPECT_TRUE(test_support::readAll(path) == "the old file") << "limit " << limit;
    }

    try {
        reports::SavePdf(report, QString::fromStdString(folder.file("no/such/folder/r.pdf")),
                         QString());
        ADD_FAILURE() << "saved into a folder that does not exist";
    } catch (const reports::PrintError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no/such/folder/r.pdf")))
            << e.message().toStdString();
    }
    EXPECT_THROW(reports::SavePdf(ReportPages(), QString::fromStdString(path), QString()),
                 reports::PrintError);
}

} // namespace
