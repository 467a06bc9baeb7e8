/*
 * Reads and rewrites a file of fixed-size report-definition records. Each public operation opens
 * the file again through openExisting or openRequired and counts the records with recordCount,
 * which refuses a size that is not whole records. It then checks the asked-for number and decodes
 * and validates records with readRecord. Writes build a complete new file through rewrite: an
 * Appender fills an AtomicFile, untouched records are copied byte for byte by copyRecords, and the
 * result is committed. Engine errors become ReportFileError with reason Io, and EnsureReportFile
 * seeds a new file with the built-in reports before handing it to the conversion of the previous
 * file.
 */
#include "reports/ReportFile.h"

#include "reports/BuiltInReports.h"
#include "reports/ReportConversion.h"
#include "reports/ReportFileIo.h"
#include "reports/ReportLayout.h"
#include "reports/ReportRecord.h"

#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <optional>

namespace reports {
namespace {

using file_io::Appender;
using file_io::ioError;
using file_io::localPath;
using Reason = ReportFileError::Reason;

constexpr uint64_t kRecordSize = layout::kRecordSize;

// The file opened for reading; nullopt when it does not exist. Any other refusal (no
// permission, a folder in its place) is an error: treating it as missing would show an empty
// list, and a later save would replace a file nobody could read.
std::optional<dbase::File> openExisting(const QString& path) {
    dbase::File file;
    if (file.tryOpen(localPath(path), dbase::File::Mode::Read)) return file;
    // Only "no such file" counts as missing; every other failure goes on to the throwing open
    // below.
    if (errno == ENOENT) return std::nullopt;
    try {
        // Opened a second time with the throwing call so that the error carries the engine's own
        // wording of the system's reason.
        file.open(localPath(path), dbase::File::Mode::Read);
        return file;
    } catch (const dbase::Error& e) {
        throw ioError(e);
    }
}

dbase::File openRequired(const QString& path) {
    std::optional<dbase::File> file = openExisting(path);
    if (!file) {
        throw ReportFileError(Reason::Missing,
                              QStringLiteral("The report file %1 does not exist.").arg(path));
    }
    return std::move(*file);
}

int recordCount(const dbase::File& file, const QString& path) {
    uint64_t size = 0;
    try {
        size = file.size();
    } catch (const dbase::Error& e) {
        throw ioError(e);
    }
    // The INT_MAX bound keeps the count within an int. Example: a file of two records plus 5 bytes
    // is Damaged, not read as two reports.
    if (size % kRecordSize != 0 || size / kRecordSize > INT_MAX) {
        throw ReportFileError(
            Reason::Damaged,
            QStringLiteral("%1 is not a file of report definitions: its %2 bytes are not a whole "
                           "number of %3-byte records.")
                .arg(path)
                .arg(size)
                .arg(kRecordSize));
    }
    return static_cast<int>(size / kRecordSize);
}

void checkRecordNumber(int recordNumber, int count, int allowed, const QString& path) {
    // `allowed` lets replace accept one past the last record. With 3 records, load and remove
    // accept 0 to 2, and replace accepts 0 to 3.
    if (recordNumber >= 0 && recordNumber < allowed) return;
    throw ReportFileError(Reason::Invalid,
                          QStringLiteral("The report file %1 has no report %2; it holds %3.")
                              .arg(path)
                              .arg(static_cast<qint64>(recordNumber) + 1)
                              .arg(count));
}

ReportDefinition readRecord(const dbase::File& file, int recordNumber, const QString& path) {
    std::string bytes(kRecordSize, '\0');
    try {
        // The offset is computed in 64 bits, so a record number near INT_MAX cannot overflow the
        // multiplication.
        file.readExact(bytes.data(), bytes.size(),
                       kRecordSize * static_cast<uint64_t>(recordNumber));
    } catch (const dbase::Error& e) {
        throw ioError(e);
    }
    ReportDefinition definition = DecodeReport(bytes);
    // Every decoded record is validated, so values that no report can have are reported as Damaged
    // with the report's number and name rather than returned.
    if (const auto problem = ReportProblem(definition)) {
        throw ReportFileError(Reason::Damaged,
                              QStringLiteral("Report %1 (\"%2\") of %3 is damaged: %4.")
                                  .arg(recordNumber + 1)
                                  .arg(file_io::nameForMessage(definition.ReportName), path,
                                       QString::fromStdString(*problem)));
    }
    return definition;
}

// Writes the file anew through `fill` and puts it in the old one's place.
template <typename Fill> void rewrite(const QString& path, Fill fill) {
    try {
        dbase::AtomicFile out(localPath(path));
        Appender appender(out.file());
        // commit is reached only after `fill` has written everything; a dbase::Error thrown on the
        // way skips it and becomes an Io error.
        fill(appender);
        out.commit();
    } catch (const dbase::Error& e) {
        throw ioError(e);
    }
}

// Copies records [first, last) of the old file.
void copyRecords(Appender& out, const dbase::File& from, int first, int last) {
    if (last <= first) return;
    // The buffer is one record long, so copy moves the range a record at a time whatever its
    // length.
    std::string buffer(kRecordSize, '\0');
    out.copy(from, kRecordSize * static_cast<uint64_t>(first),
             kRecordSize * static_cast<uint64_t>(last - first), buffer);
}

} // namespace

QString ReportFilePath(const QString& programDirectory) {
    QString path = programDirectory;
    // Example: "/opt/prog" gives "/opt/prog/TALBEX.URP"; an empty folder gives the bare name,
    // relative to the working directory.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path + QStringLiteral("TALBEX.URP");
}

int ReportFile::count() const {
    const std::optional<dbase::File> file = openExisting(path_);
    return file ? recordCount(*file, path_) : 0;
}

std::vector<std::string> ReportFile::listNames() const {
    std::vector<std::string> names;
    const std::optional<dbase::File> file = openExisting(path_);
    if (!file) return names;
    const int count = recordCount(*file, path_);
    names.reserve(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
        names.push_back(readRecord(*file, n, path_).ReportName);
    return names;
}

ReportDefinition ReportFile::load(int recordNumber) const {
    const dbase::File file = openRequired(path_);
    const int count = recordCount(file, path_);
    checkRecordNumber(recordNumber, count, count, path_);
    return readRecord(file, recordNumber, path_);
}

int ReportFile::append(const ReportDefinition& definition) {
    const std::string record = EncodeReport(definition);
    const std::optional<dbase::File> old = openExisting(path_);
    // The old file's size is checked before writing; its records are then copied without being
    // decoded.
    const int count = old ? recordCount(*old, path_) : 0;
    rewrite(path_, [&](Appender& out) {
        if (old) copyRecords(out, *old, 0, count);
        out.write(record);
    });
    // The count before appending is the new record's number: a file of 5 records gets record 5.
    return count;
}

void ReportFile::replace(int recordNumber, const ReportDefinition& definition) {
    const std::string record = EncodeReport(definition);
    const std::optional<dbase::File> old = openExisting(path_);
    const int count = old ? recordCount(*old, path_) : 0;
    // One past the last is an append; anything further would leave a gap of records that
    // hold nothing.
    checkRecordNumber(recordNumber, count, count + 1, path_);
    rewrite(path_, [&](Appender& out) {
        // Example with 4 records and number 1: record 0 is copied, the new one written, then
        // records 2 and 3. For number 4 the second copy is the empty range [5, 4).
        if (old) copyRecords(out, *old, 0, recordNumber);
        out.write(record);
        if (old) copyRecords(out, *old, recordNumber + 1, count);
    });
}

void ReportFile::remove(int recordNumber) {
    // Removing needs an existing file, so a missing one is reported as Missing rather than
    // created.
    const dbase::File old = openRequired(path_);
    const int count = recordCount(old, path_);
    checkRecordNumber(recordNumber, count, count, path_);
    rewrite(path_, [&](Appender& out) {
        // Example: removing record 2 of 5 copies records 0 and 1, then 3 and 4.
        copyRecords(out, old, 0, recordNumber);
        copyRecords(out, old, recordNumber + 1, count);
    });
}

ReportFileSetup EnsureReportFile(const QString& programDirectory) {
    ReportFileSetup setup;
    const QString path = ReportFilePath(programDirectory);
    if (!QFileInfo::exists(path)) {
        std::string records;
        for (const ReportDefinition& report : BuiltInReports())
            records += EncodeReport(report);
        // All built-in records are encoded first and written in a single rewrite, so a failed
        // encoding or write creates no file at all.
        rewrite(path, [&](Appender& out) { out.write(records); });
        setup.created = true;
    }
    // The conversion runs on every start, whether or not the file was just created.
    ConvertPreviousReports(programDirectory, ReportFile(path), setup);
    return setup;
}

} // namespace reports
