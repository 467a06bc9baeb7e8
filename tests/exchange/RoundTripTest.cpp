// Export and import together: every record that leaves in one of the three formats comes back
// value for value, quotes, commas, line breaks, accented letters and empty dates included; and a
// spreadsheet program reads our CSV into the right columns (where LibreOffice is installed).

#include "exchange/Exporter.h"
#include "exchange/Importer.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "support/Files.h"
#include "support/RunProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>; // the 22 fields as the table gives them, Windows-1252

// Table positions: catalogue number - 1.
constexpr int kItem = 0, kBrand = 1, kDescription = 5, kQuantity = 8, kPurchDate = 9, kCost = 10,
              kWarranty = 13, kWarDate = 14, kValue = 17;

// Records that take every quoting path of the three formats.
std::vector<Row> awkwardRows() {
    std::vector<Row> rows(5, Row(core::kFieldCount));
    rows[0][kItem] = "Chair \"A\"";
    rows[0][kBrand] = "Oak, Sons & Co";
    rows[0][kDescription] = "two\r\nlines, \"quoted\"";
    rows[0][kQuantity] = "2";
    rows[0][kPurchDate] = "03/07/2024";
    rows[0][kCost] = "1234.5";
    rows[0][kWarranty] = "Yes";
    rows[0][kWarDate] = "12/31/1999";
    rows[0][kValue] = "-12.25";
    rows[1][kItem] = "Caf\xE9 table \x80 \xFC"; // café, the euro sign, ü
    rows[1][kBrand] = "'a' ; b\tc";
    rows[1][kQuantity] = "-7";
    rows[1][kCost] = "0.01";
    rows[2][kItem] = "\"\""; // nothing but quotes
    rows[2][kDescription] = ",";
    rows[3][kItem] = "=1+1"; // what a spreadsheet would take for a formula
    rows[4][kItem] = "Last"; // every other field empty
    return rows;
}

std::string makeTable(const QString& path, const std::vector<Row>& rows) {
    const std::string native = path.toStdString();
    dbase::Table::create(native, core::InventoryColumns());
    dbase::Table table;
    table.openFile(native, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    for (const Row& row : rows) {
        table.insert();
        for (int i = 0; i < core::kFieldCount; ++i)
            if (!row[i].empty()) table.setText(i, row[i]);
        table.post();
    }
    return native;
}

std::vector<Row> readTable(const QString& path) {
    dbase::Table table;
    table.openFile(path.toStdString(), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    std::vector<Row> rows;
    for (table.first(); !table.eof(); table.next()) {
        Row row;
        for (int i = 0; i < core::kFieldCount; ++i)
            row.push_back(table.text(i));
        rows.push_back(row);
    }
    return rows;
}

exchange::ExportJob everyField(exchange::ExportFormat format, const QString& path) {
    exchange::ExportJob job;
    for (int n = 1; n <= core::kFieldCount; ++n) {
        job.fields.push_back(n);
        job.labels.push_back(core::fromTableText(core::DefaultCaption(n)));
    }
    job.format = format;
    job.path = path;
    return job;
}

struct Format {
    const char* name;
    exchange::ExportFormat exportFormat;
    exchange::ImportSource importSource;
    const char* file;
};

class RoundTrip : public testing::TestWithParam<Format> {};

TEST_P(RoundTrip, EveryRecordComesBackValueForValue) {
    const Format& format = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Row> rows = awkwardRows();
    const QString source = dir.filePath(QStringLiteral("SOURCE.DBF"));
    makeTable(source, rows);
    const QString exported = dir.filePath(QString::fromLatin1(format.file));
    {
        dbase::Table table;
        table.openFile(source.toStdString(), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        exchange::NoProgress progress;
        const auto written =
            exchange::RunExport(table, everyField(format.exportFormat, exported), progress);
        ASSERT_EQ(written.written, static_cast<int64_t>(rows.size()));
    }

    const QString target = dir.filePath(QStringLiteral("TARGET.DBF"));
    makeTable(target, {});
    exchange::ImportOptions options;
    options.source = format.importSource;
    options.sourcePath = exported;
    options.databasePath = target;
    options.skipFirst = true;
    for (int n = 1; n <= core::kFieldCount; ++n)
        options.mapping.push_back(n);
    exchange::NoProgress progress;
    const exchange::ImportResult result = exchange::RunImport(options, progress);
    EXPECT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
    EXPECT_EQ(result.imported, static_cast<int64_t>(rows.size()));
    EXPECT_EQ(result.cut.count + result.zeroed.count + result.leftEmpty.count, 0);

    const std::vector<Row> before = readTable(source);
    const std::vector<Row> back = readTable(target);
    ASSERT_EQ(back.size(), before.size());
    for (size_t r = 0; r < before.size(); ++r)
        for (int i = 0; i < core::kFieldCount; ++i)
            EXPECT_EQ(back[r][i], before[r][i])
                << format.name << ": record " << r + 1 << ", field " << core::CatalogueName(i + 1);
}

INSTANTIATE_TEST_SUITE_P(Exchange, RoundTrip,
                         testing::Values(Format{"delimited", exchange::ExportFormat::Delimited,
                                                exchange::ImportSource::Delimited, "OUT.TXT"},
                                         Format{"csv", exchange::ExportFormat::Csv,
                                                exchange::ImportSource::Csv, "OUT.CSV"},
                                         Format{"dbase", exchange::ExportFormat::DBase,
                                                exchange::ImportSource::DBase, "OUT.DBF"}),
                         [](const testing::TestParamInfo<Format>& info) {
                             return std::string(info.param.name);
                         });

// The CSV as LibreOffice reads it when told nothing but that it is UTF-8 text separated by
// commas (what its import dialog offers for a file with a byte-order mark), written out again
// tab-separated: the columns and values must be ours.
TEST(SpreadsheetCsv, OpensInLibreOfficeWithTheRightColumns) {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Row> rows = awkwardRows();
    const QString source = dir.filePath(QStringLiteral("SOURCE.DBF"));
    makeTable(source, rows);
    const QString csv = dir.filePath(QStringLiteral("OUT.CSV"));
    {
        dbase::Table table;
        table.openFile(source.toStdString(), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        exchange::NoProgress progress;
        exchange::RunExport(table, everyField(exchange::ExportFormat::Csv, csv), progress);
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    const std::string command =
        "cd '" + dir.path().toStdString() + "' && '" + office.toStdString() +
        "' -env:UserInstallation=file://" + dir.path().toStdString() +
        "/profile --headless --infilter=CSV:44,34,76 "
        "--convert-to 'csv:Text - txt - csv (StarCalc):9,34,76' --outdir '" +
        out.toStdString() + "' OUT.CSV";
    const test_support::ProcessResult run = test_support::runCommand(command);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    QFile converted(out + QStringLiteral("/OUT.csv"));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly)) << run.output;
    const QString text = QString::fromUtf8(converted.readAll());

    // LibreOffice writes tab-separated lines, quoting a value with a line break or a quote.
    std::vector<QStringList> lines;
    QStringList values;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                value += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'\t') {
            values.append(value);
            value.clear();
        } else if (c == u'\n') {
            values.append(value);
            value.clear();
            lines.push_back(values);
            values.clear();
        } else if (c != u'\r') {
            value += c;
        }
    }
    ASSERT_EQ(lines.size(), rows.size() + 1) << text.toStdString();
    EXPECT_EQ(lines[0].size(), core::kFieldCount);
    EXPECT_EQ(lines[0][0], QStringLiteral("Item"));
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(lines[r + 1].size(), core::kFieldCount) << "record " << r + 1;
        for (int i : {kItem, kBrand, kDescription, kQuantity}) {
            QString expected = core::fromTableText(rows[r][i]);
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // A text that a spreadsheet would take for a formula goes out behind an apostrophe.
            if (expected.startsWith(u'=')) expected.prepend(u'\'');
            EXPECT_EQ(lines[r + 1][i].toStdString(), expected.toStdString())
                << "record " << r + 1 << ", field " << core::CatalogueName(i + 1);
        }
    }
    // A date goes in as a date: LibreOffice writes it back in its own date format.
    EXPECT_FALSE(lines[1][kPurchDate].isEmpty());
}

} // namespace
