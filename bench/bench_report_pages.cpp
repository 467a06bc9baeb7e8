// bench_report_pages: the recorded pages of a report (what the preview shows and the file
// printer prints): how fast pages are recorded, how much memory a page takes, how long the
// preview takes to draw a page at each zoom, and how long a PDF of the pages takes.
//
//   bench_report_pages record SOURCE        record the pages; memory per page
//   bench_report_pages show SOURCE          draw pages at 25, 100 and 200 percent
//   bench_report_pages pdf SOURCE OUT       save the pages as a PDF file
//
// SOURCE is hand:N, N dense pages built by hand through the page model as a one-line report
// lays them out (50 rows of 5 boxed columns), or table:FILE:REPORT, a built-in report run by
// the generator over a table that `bench_report create` made, in category order.
// Results are tab-separated lines: name, then figures named in the line.

#include "InventoryRecords.h"

#include "core/Settings.h"
#include "dbase/Table.h"
#include "reports/BuiltInReports.h"
#include "reports/FilePrinter.h"
#include "reports/RecordingCanvas.h"
#include "reports/ReportGenerator.h"
#include "reports/ReportPages.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Resident and peak resident memory of this process, in KB.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

reports::ReportFont font(const char* name, int size, bool bold) {
    reports::ReportFont f;
    f.FontName = name;
    f.FontSize = static_cast<int16_t>(size);
    f.Bold = bold;
    return f;
}

// What a record's columns hold: varied text, as an inventory has it.
std::string word(bench::Random& random) {
    static const char* const words[] = {
        "Television", "Sofa",   "Lamp",      "Camera",  "Refrigerator", "Bookcase", "Guitar",
        "Laptop",     "Rug",    "Microwave", "Bicycle", "Dining Table", "Mirror",   "Printer",
        "Samsung",    "Ikea",   "Sony",      "Canon",   "Whirlpool",    "Fender",   "Dell",
        "Living Rm",  "Garage", "Bedroom 2", "Kitchen", "Office",       "Basement", "Attic"};
    return words[random.below(static_cast<int>(std::size(words)))];
}

// Pages of a one-line report built by hand: title, column headers, 50 rows of 5 boxed columns
// and a footer on each page.
void recordByHand(reports::ReportPages& pages, int count) {
    reports::RecordingCanvas canvas(pages, 8.5, 11);
    bench::Random random(bench::kTableSeed);
    canvas.setMargins(0.5, 0.5, 0.5, 0.5);
    const double widths[] = {2.0, 1.5, 1.5, 1.5, 1.0};
    const char* const headers[] = {"Item", "Brand", "Location", "Serial Number", "Cost"};
    for (int page = 1; page <= count; ++page) {
        canvas.beginPage();
        canvas.setSection(0.5, 1.25);
        canvas.setFont(font("Arial", 14, true));
        canvas.printCentered("Household Inventory", 4.25);
        canvas.newLine();
        canvas.setSection(1.25, 9.75);
        canvas.clearTabs();
        double left = 0.5;
        for (const double width : widths) {
            canvas.addTab({.left = left, .width = width, .boxes = reports::BoxAll});
            left += width;
        }
        canvas.setFont(font("Arial", 10, true));
        for (const char* header : headers)
            canvas.printTab(header);
        canvas.newLine();
        canvas.setFont(font("Arial", 10, false));
        for (int row = 0; row < 50 && canvas.linesLeft() > 0; ++row) {
            canvas.printTab(word(random) + " " + std::to_string(random.below(100)));
            canvas.printTab(word(random));
            canvas.printTab(word(random));
            canvas.printTab("SN-" + std::to_string(100000 + random.below(900000)));
            canvas.printTab(std::to_string(random.below(5000)) + "." +
                            std::to_string(10 + random.below(90)));
            canvas.newLine();
        }
        canvas.setSection(10.0, 10.5);
        canvas.setFont(font("Arial", 8, true));
        canvas.printFooter("Page " + std::to_string(page), reports::Justify::Left);
        canvas.printFooter("Harbour Mutual    #HM-1", reports::Justify::Center);
        canvas.printFooter("03/04/2024", reports::Justify::Right);
        canvas.endPage();
    }
}

class NoProgress : public reports::ReportProgress {
public:
    void status(int, const QString&) override {}
    bool aborted() override { return false; }
};

void recordTable(reports::ReportPages& pages, const std::string& path, const std::string& report) {
    reports::ReportDefinition definition;
    bool found = false;
    for (const reports::ReportDefinition& builtIn : reports::BuiltInReports())
        if (builtIn.ReportName == report) definition = builtIn, found = true;
    if (!found) throw std::runtime_error("no built-in report named " + report);
    dbase::Table table;
    table.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    table.selectIndex("NEWINDEX");
    const core::Settings settings;
    const reports::ReportGenerator generator(definition, settings, reports::IntlSettings{},
                                             dbase::Date{2024, 3, 4});
    const bool landscape = definition.LandOrient;
    reports::RecordingCanvas canvas(pages, landscape ? 11 : 8.5, landscape ? 8.5 : 11);
    NoProgress progress;
    const reports::ReportResult result = generator.print(table, canvas, progress);
    if (!result.problem.isEmpty()) throw std::runtime_error(result.problem.toStdString());
}

// Records the source's pages; the seconds it took.
double record(reports::ReportPages& pages, const std::string& source) {
    const auto start = Clock::now();
    if (source.rfind("hand:", 0) == 0) {
        recordByHand(pages, std::stoi(source.substr(5)));
    } else if (source.rfind("table:", 0) == 0) {
        const size_t colon = source.find(':', 6);
        if (colon == std::string::npos) throw std::runtime_error("table:FILE:REPORT");
        recordTable(pages, source.substr(6, colon - 6), source.substr(colon + 1));
    } else {
        throw std::runtime_error("unknown source " + source);
    }
    return secondsSince(start);
}

int recordCommand(const std::string& source) {
    const long before = statusKb("VmRSS:");
    reports::ReportPages pages;
    const double seconds = record(pages, source);
    const long after = statusKb("VmRSS:");
    const int count = pages.pageCount();
    std::printf("record\tsource=%s\tpages=%d\tseconds=%.3f\tpages_per_second=%.0f\t"
                "stored_bytes_per_page=%.0f\trss_growth_bytes_per_page=%.0f\t"
                "rss_before_kb=%ld\trss_after_kb=%ld\tpeak_rss_kb=%ld\n",
                source.c_str(), count, seconds, count / seconds,
                static_cast<double>(pages.storedBytes()) / count, (after - before) * 1024.0 / count,
                before, after, statusKb("VmHWM:"));
    return 0;
}

// Draws pages as the preview does: the whole page at the zoom, on a screen of 96 dots to the
// inch, and the part a 700 x 500 viewing area shows. The fastest, median and slowest of the
// pages drawn, in milliseconds.
int showCommand(const std::string& source) {
    reports::ReportPages pages;
    record(pages, source);
    const int count = pages.pageCount();
    std::vector<int> sample = {1, 2, count / 2, count};
    bench::Random random(7);
    for (int i = 0; i < 16; ++i)
        sample.push_back(1 + random.below(count));
    for (const double zoom : {25.0, 100.0, 200.0}) {
        const double dpi = 96 * zoom / 100;
        for (const bool whole : {true, false}) {
            const QSize size = whole ? QSize(qCeil(pages.pageSize().width() * dpi),
                                             qCeil(pages.pageSize().height() * dpi))
                                     : QSize(700, 500);
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.setDotsPerMeterX(3780);
            image.setDotsPerMeterY(3780);
            std::vector<double> ms;
            for (const int page : sample) {
                const auto start = Clock::now();
                image.fill(Qt::white);
                QPainter painter(&image);
                pages.paintPage(page, painter, dpi, true);
                painter.end();
                ms.push_back(secondsSince(start) * 1000);
            }
            std::sort(ms.begin(), ms.end());
            std::printf("show\tsource=%s\tzoom=%.0f\tarea=%s\tpages_drawn=%zu\tfastest_ms=%.2f\t"
                        "median_ms=%.2f\tslowest_ms=%.2f\n",
                        source.c_str(), zoom, whole ? "page" : "700x500", ms.size(), ms.front(),
                        ms[ms.size() / 2], ms.back());
        }
    }
    return 0;
}

int pdfCommand(const std::string& source, const QString& out) {
    reports::ReportPages pages;
    record(pages, source);
    const auto start = Clock::now();
    reports::SavePdf(pages, out, QStringLiteral("Household Inventory"));
    const double seconds = secondsSince(start);
    std::printf("pdf\tsource=%s\tpages=%d\tseconds=%.3f\tbytes=%lld\tbytes_per_page=%.0f\n",
                source.c_str(), pages.pageCount(), seconds, QFileInfo(out).size(),
                static_cast<double>(QFileInfo(out).size()) / pages.pageCount());
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: bench_report_pages record SOURCE\n"
                         "       bench_report_pages show SOURCE\n"
                         "       bench_report_pages pdf SOURCE OUT\n"
                         "SOURCE: hand:N or table:FILE:REPORT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        if (args.size() == 3 && args[1] == QLatin1String("record"))
            return recordCommand(args[2].toStdString());
        if (args.size() == 3 && args[1] == QLatin1String("show"))
            return showCommand(args[2].toStdString());
        if (args.size() == 4 && args[1] == QLatin1String("pdf"))
            return pdfCommand(args[2].toStdString(), args[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_report_pages: %s\n", error.what());
        return 1;
    }
    return usage();
}
