/*
 * Reads HOME.URP record by record and turns each record into a ReportDefinition with
 * ConvertOldReport. Those that convert are appended to the target file, while skips, conversions
 * and problem sentences are collected in the setup. A done flag for each record then decides the
 * old file's fate. It is deleted when every record was handled and no bytes were left over. It is
 * rewritten to hold only the unhandled records and the trailing bytes when at least one report was
 * converted. Otherwise it is left as it was.
 */
#include "reports/ReportConversion.h"

#include "reports/ReportFileIo.h"
#include "reports/ReportLayout.h"
#include "reports/ReportRecord.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

namespace reports {
namespace {

using file_io::localPath;
using file_io::sentence;
using Outcome = OldReport::Outcome;

constexpr uint64_t kOldRecordSize = layout::kOldRecordSize;

// The previous version wrote these itself; the new built-in reports take their place.
constexpr std::array<std::string_view, 7> kOldBuiltInNames = {
    "90 Column 1 Line Report",   "120 Column 2 Line Report", "Full Report",
    "Statistics/Summary Report", "120 Column 1 Line Report", "120 Column 4 Line Report",
    "1 Line Warranty Report"};

// The item's number from its name; the old byte only for a name we do not know; 0 for none.
uint8_t numberOf(const std::string& name, uint8_t oldByte, bool totals) {
    // A lookup result of 0 means the name is unknown. Only then does the old byte count, and only
    // within 1..4 for totals or 1..22 for fields. An unknown field name with old byte 30 gets 0.
    const int byName = totals ? TotalKindOfName(name) : FieldNumberOfName(name);
    if (byName != 0) return static_cast<uint8_t>(byName);
    const int highest = totals ? 4 : 22;
    return oldByte >= 1 && oldByte <= highest ? oldByte : 0;
}

ReportLine convertLine(const file_io::RecordReader& in, size_t at, bool totals) {
    ReportLine line;
    // Old items are numbered from 1, so item j goes into line[j - 1]. Fillers and labels keep
    // ItemNumber 0.
    for (size_t j = 1; j <= layout::kLineItems; ++j) {
        const size_t base = at + layout::oldLineItem(j);
        ReportItem& item = line[j - 1];
        item.ItemName = in.text(base + layout::kOldItemName, layout::kItemNameSize);
        item.ItemWidth = in.int16(base + layout::kOldItemWidth);
        item.LabelText = in.text(base + layout::kOldLabelText, layout::kLabelTextSize);
        if (item.kind() == ReportItem::Kind::Value)
            item.ItemNumber =
                numberOf(item.ItemName, in.byte(base + layout::kOldItemNumber), totals);
    }
    return line;
}

// A printed field or total whose number could not be found: its value is unknown.
std::optional<std::string> unknownItem(const ReportLine& line, const std::string& name) {
    // Only printed items are checked, and the first unknown one is reported.
    const int used = UsedItemCount(line);
    for (int j = 0; j < used; ++j) {
        const ReportItem& item = line[static_cast<size_t>(j)];
        if (item.kind() == ReportItem::Kind::Value && item.ItemNumber == 0) {
            return "item " + std::to_string(j + 1) + " of " + name + ", \"" + item.ItemName +
                   "\", is no field or total this version knows";
        }
    }
    return std::nullopt;
}

QString reportText(int index, const std::string& name, const QString& file) {
    // Reports are counted from 1 in messages.
    return QStringLiteral("Report %1 (\"%2\") of %3")
        .arg(index + 1)
        .arg(file_io::nameForMessage(name), file);
}

} // namespace

OldReport ConvertOldReport(std::string_view record) {
    OldReport result;
    // Any other length leaves the outcome at its default of Refused.
    if (record.size() != kOldRecordSize) {
        result.problem = "it is not a whole record";
        return result;
    }
    const file_io::RecordReader in(record);
    ReportDefinition& d = result.definition;
    d.ReportName = in.text(layout::kOldName, layout::kReportNameSize);
    // Names are compared byte for byte, and a built-in is skipped before the rest of its record is
    // read.
    for (std::string_view name : kOldBuiltInNames) {
        if (d.ReportName == name) {
            result.outcome = Outcome::Skipped;
            return result;
        }
    }
    d.CharsPerLine = in.int16(layout::kOldCharsPerLine);
    d.ColumnHeaders = in.flag(layout::kOldColumnHeaders);
    d.PageNumbers = in.flag(layout::kOldPageNumbers);
    d.UseTotals = in.flag(layout::kOldUseTotals);
    d.NumLines = in.int16(layout::kOldNumLines);
    // Landscape off, date on, half-inch margins, no lines, grouped by the first sort level:
    // the definition's own defaults.
    d.Title1 = in.text(layout::oldTitle(1), layout::kTitleSize);
    d.Title2 = in.text(layout::oldTitle(2), layout::kTitleSize);
    d.Title3 = in.text(layout::oldTitle(3), layout::kTitleSize);
    // A 90-character report gets 10 points; 120 and 150 get 8.
    const int16_t size = d.CharsPerLine == 90 ? 10 : 8;
    for (ReportFont* font :
         {&d.TitleFont, &d.ColumnFont, &d.BodyFont, &d.SpareFont, &d.FootnoteFont}) {
        *font = ReportFont{};
        font->FontName = "Courier New";
        font->FontSize = size;
    }
    d.TitleFont.Bold = d.ColumnFont.Bold = d.FootnoteFont.Bold = true;
    d.TotalsLine = convertLine(in, layout::kOldTotalsLine, true);
    for (size_t i = 1; i <= layout::kBodyLineCount; ++i)
        d.BodyLines[i - 1] = convertLine(in, layout::oldBodyLine(i), false);

    // The totals line is checked first, then the body lines in order; ReportProblem is asked only
    // when every item is known.
    std::optional<std::string> problem = unknownItem(d.TotalsLine, "the totals line");
    for (size_t i = 0; !problem && i < d.BodyLines.size(); ++i)
        problem = unknownItem(d.BodyLines[i], "body line " + std::to_string(i + 1));
    if (!problem) problem = ReportProblem(d);
    if (problem) {
        result.problem = *problem;
        return result;
    }
    result.outcome = Outcome::Converted;
    return result;
}

void ConvertPreviousReports(const QString& programDirectory, ReportFile target,
                            ReportFileSetup& setup) {
    QString folder = programDirectory;
    // A slash is added so the file name can be joined to the folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    // Copied from another system, the file may be spelt home.urp.
    const std::optional<std::string> found =
        dbase::findFileIgnoringCase(localPath(folder), "HOME.URP");
    // Without HOME.URP the setup is left untouched.
    if (!found) return;
    const std::string& homeLocal = *found;
    const QString home = QFile::decodeName(homeLocal.c_str());
    // Set before any early return, so a failure below still reports the file as kept.
    setup.oldFile = ReportFileSetup::OldFile::Kept;

    dbase::File in;
    uint64_t size = 0;
    try {
        in.open(homeLocal, dbase::File::Mode::Read);
        size = in.size();
    } catch (const dbase::Error& e) {
        setup.problems.push_back(sentence(e));
        return;
    }
    // A file of 2 × 20,365 + 100 bytes gives 2 records and a tail of 100.
    const uint64_t records = size / kOldRecordSize;
    const uint64_t tail = size % kOldRecordSize;
    // The appends below never create TALBEX.URP: without it there is nothing to add to.
    const bool targetExists = QFileInfo::exists(target.path());

    // done marks records that need not stay in HOME.URP: those skipped and those appended.
    std::vector<bool> done(records, false);
    bool allRead = true;
    std::string bytes(kOldRecordSize, '\0');
    for (uint64_t k = 0; k < records; ++k) {
        try {
            // A failed read ends the loop; this record and all later ones stay not done, so the
            // file is not deleted.
            in.readExact(bytes.data(), bytes.size(), k * kOldRecordSize);
        } catch (const dbase::Error& e) {
            setup.problems.push_back(sentence(e));
            allRead = false;
            break;
        }
        const OldReport report = ConvertOldReport(bytes);
        const QString which = reportText(static_cast<int>(k), report.definition.ReportName, home);
        switch (report.outcome) {
        case Outcome::Skipped:
            ++setup.skipped;
            done[k] = true;
            break;
        case Outcome::Refused:
            setup.problems.push_back(QStringLiteral("%1 was not carried over: %2.")
                                         .arg(which, QString::fromStdString(report.problem)));
            break;
        case Outcome::Converted:
            // Without the target the report is not appended and stays in HOME.URP.
            if (!targetExists) {
                setup.problems.push_back(
                    QStringLiteral("%1 was not carried over: %2 does not exist.")
                        .arg(which, target.path()));
                break;
            }
            try {
                // If the append fails, the record is not marked done and is kept.
                target.append(report.definition);
                ++setup.converted;
                done[k] = true;
            } catch (const ReportFileError& e) {
                setup.problems.push_back(
                    QStringLiteral("%1 was not carried over: %2").arg(which, e.message()));
            }
            break;
        }
    }
    if (tail != 0) {
        setup.problems.push_back(
            QStringLiteral("The last %1 bytes of %2 are not a whole report; they are kept.")
                .arg(tail)
                .arg(home));
    }

    // An empty file has no records and no tail, so it counts as done and is deleted.
    bool everyReportDone = allRead && tail == 0;
    for (bool d : done)
        everyReportDone = everyReportDone && d;
    if (everyReportDone) {
        // Closed first, because the file is then removed by its path.
        in.close();
        QFile file(home);
        if (file.remove()) {
            setup.oldFile = ReportFileSetup::OldFile::Deleted;
        } else {
            setup.problems.push_back(
                QStringLiteral("%1 could not be deleted: %2.").arg(home, file.errorString()));
        }
        return;
    }
    // With nothing converted, HOME.URP keeps every record, skipped ones included.
    if (setup.converted == 0) return; // nothing to take out of it

    // Keep only what was not carried over, byte for byte, so that the next start neither
    // loses those reports nor appends the others a second time.
    try {
        // The kept bytes are copied through AtomicFile and committed only at the end; an error
        // before that goes to the catch.
        dbase::AtomicFile out(homeLocal);
        file_io::Appender appender(out.file());
        for (uint64_t k = 0; k < records; ++k) {
            // Unhandled records keep their original order.
            if (!done[k]) appender.copy(in, k * kOldRecordSize, kOldRecordSize, bytes);
        }
        if (tail != 0) appender.copy(in, records * kOldRecordSize, tail, bytes);
        out.commit();
    } catch (const dbase::Error& e) {
        // HOME.URP still holds the reports that were appended, so the next start appends them
        // again.
        setup.problems.push_back(
            QStringLiteral("%1 The reports carried over from it will be added again at the next "
                           "start.")
                .arg(sentence(e)));
    }
}

} // namespace reports
