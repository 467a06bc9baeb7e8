// bench_report: how fast the report generator turns a large inventory table into pages and
// into a text file. run_report_bench.sh drives it and sets the figures beside `vantorel-dbf
// dump` of the same table.
//
//   bench_report create FILE N                     an inventory table of N records with the
//                                                  category index the program sorts by
//   bench_report text FILE REPORT OUT [REPEAT]     the built-in report as a text file
//   bench_report pages FILE REPORT [REPEAT]        the built-in report laid out on pages that
//                                                  are measured but not drawn
//
// The reports run in category order and grouped by category, as the program's default sort
// order has them. Each result is one tab-separated line: name, report, records, seconds (the
// fastest of REPEAT runs), pages, bytes written.

#include "InventoryRecords.h"

#include "core/FieldCatalogue.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "reports/BuiltInReports.h"
#include "reports/PageCanvas.h"
#include "reports/ReportGenerator.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kSortTag = "NEWINDEX";
const std::string kSortKey = "Upper(Left(Category,20))";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class NoProgress : public reports::ReportProgress {
public:
    void status(int, const QString&) override {}
    bool aborted() override { return false; }
};

int create(const std::string& path, uint32_t count) {
    const auto start = Clock::now();
    dbase::Table::create(path, core::InventoryColumns());
    dbase::Table table;
    table.openFile(path, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    bench::Random random(bench::kTableSeed);
    std::string text;
    for (uint32_t n = 1; n <= count; ++n) {
        table.insert();
        bench::fillInventoryRecord(table, random, n, text);
        table.post();
    }
    table.addIndex(kSortTag, kSortKey);
    table.close();
    std::printf("create\t-\t%u\t%.6f\t0\t0\n", count, secondsSince(start));
    return 0;
}

reports::ReportDefinition builtIn(const std::string& name) {
    for (const reports::ReportDefinition& definition : reports::BuiltInReports())
        if (definition.ReportName == name) return definition;
    throw std::runtime_error("no built-in report named " + name);
}

struct Run {
    double seconds = 0;
    int pages = 0;
    long long bytes = 0;
};

// One report over the table in category order; `out` empty lays out pages only.
Run runReport(const std::string& path, const reports::ReportDefinition& definition,
              const QString& out) {
    dbase::Table table;
    table.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    table.selectIndex(kSortTag);
    const core::Settings settings; // grouped by category, U.S. numbers
    const reports::ReportGenerator generator(definition, settings, reports::IntlSettings{},
                                             dbase::Date{2024, 3, 4});
    const double width = definition.LandOrient ? 11 : 8.5;
    reports::PageCanvas canvas(width, definition.LandOrient ? 8.5 : 11);
    NoProgress progress;
    Run run;
    const auto start = Clock::now();
    const reports::ReportResult result =
        out.isEmpty() ? generator.print(table, canvas, progress)
                      : generator.writeTextFile(table, canvas, out, progress);
    run.seconds = secondsSince(start);
    run.pages = result.pages;
    if (!out.isEmpty()) run.bytes = QFileInfo(out).size();
    if (!result.problem.isEmpty()) throw std::runtime_error(result.problem.toStdString());
    return run;
}

int measure(const char* name, const std::string& path, const std::string& report,
            const QString& out, int repeat) {
    const reports::ReportDefinition definition = builtIn(report);
    Run best;
    for (int i = 0; i < repeat; ++i) {
        const Run run = runReport(path, definition, out);
        if (i == 0 || run.seconds < best.seconds) best = run;
    }
    dbase::Table table;
    table.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    std::printf("%s\t%s\t%u\t%.6f\t%d\t%lld\n", name, report.c_str(), table.recordCount(),
                best.seconds, best.pages, best.bytes);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: bench_report create FILE N\n"
                         "       bench_report text FILE REPORT OUT [REPEAT]\n"
                         "       bench_report pages FILE REPORT [REPEAT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("create"))
            return create(args[2].toStdString(), args[3].toUInt());
        if ((args.size() == 5 || args.size() == 6) && args[1] == QLatin1String("text"))
            return measure("text", args[2].toStdString(), args[3].toStdString(), args[4],
                           args.size() == 6 ? args[5].toInt() : 1);
        if ((args.size() == 4 || args.size() == 5) && args[1] == QLatin1String("pages"))
            return measure("pages", args[2].toStdString(), args[3].toStdString(), {},
                           args.size() == 5 ? args[4].toInt() : 1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_report: %s\n", error.what());
        return 1;
    }
    return usage();
}
