#include "exchange/Exporter.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "core/InventoryFile.h"
#include "core/TextFormat.h"
#include "exchange/ByteInput.h"
#include "exchange/CsvWriter.h"
#include "exchange/DelimitedWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace exchange {
namespace {

// A field of the export list as the reader holds it.
struct Source {
    int number = 0; // catalogue number
    int index = 0;  // position in the reader's record
    char type = 'C';
};

std::vector<Source> sourcesOf(const dbase::Table& reader, const std::vector<int>& fields) {
    std::vector<Source> sources;
    sources.reserve(fields.size());
    for (const int number : fields) {
        // A table without one of the catalogue's columns is told here, before any file is made.
        const int index = reader.fieldIndex(core::CatalogueName(number));
        sources.push_back({number, index, reader.field(index).type});
    }
    return sources;
}

bool isNumeric(char type) {
    return type == 'N' || type == 'F';
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString label(const ExportJob& job, size_t position) {
    if (position < job.labels.size()) return job.labels[position];
    return QString::fromLatin1(core::UpperAscii(core::CatalogueName(job.fields[position])));
}

[[noreturn]] void cannotCreate(const QString& path, const QString& reason) {
    throw ExchangeError(QStringLiteral("Cannot create %1: %2")
                            .arg(QDir::toNativeSeparators(path), reason)
                            .toStdString());
}

// Visits the records of the view in order, stopping when the progress says so.
template <typename WriteRecord>
ExportResult walk(dbase::Table& reader, ExchangeProgress& progress, WriteRecord writeRecord) {
    progress.start(reader.countVisible());
    ExportResult result;
    for (reader.first(); !reader.eof(); reader.next()) {
        writeRecord(reader.record());
        ++result.written;
        if (!progress.advance(result.written)) {
            result.cancelled = true;
            break;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Text formats

ExportResult writeDelimited(QIODevice& device, dbase::Table& reader, const ExportJob& job,
                            const std::vector<Source>& sources, ExchangeProgress& progress) {
    DelimitedWriter writer(device);
    std::vector<std::string> values(sources.size());
    if (job.firstRow) {
        for (size_t i = 0; i < sources.size(); ++i) {
            const QString name = label(job, i);
            const std::optional<std::string> bytes = core::toTableText(name);
            if (!bytes) {
                throw ExchangeError(
                    QStringLiteral("The field name \"%1\" cannot be written to this file.")
                        .arg(name)
                        .toStdString());
            }
            values[i] = core::TrimBlanks(*bytes);
        }
        writer.writeLine(values);
    }
    const ExportResult result = walk(reader, progress, [&](const dbase::Record& record) {
        for (size_t i = 0; i < sources.size(); ++i) {
            std::string& value = values[i];
            value.clear();
            record.appendText(sources[i].index, value);
            // Doubling quotes never touches the blanks at either end, so trimming first gives
            // the same entry. Only the space character is a blank here.
            const size_t end = value.find_last_not_of(' ');
            if (end == std::string::npos) {
                value.clear();
                continue;
            }
            value.erase(end + 1);
            value.erase(0, value.find_first_not_of(' '));
        }
        writer.writeLine(values);
    });
    writer.flush();
    return result;
}

ExportResult writeCsv(QIODevice& device, dbase::Table& reader, const ExportJob& job,
                      const std::vector<Source>& sources, ExchangeProgress& progress) {
    CsvWriter writer(device);
    if (job.firstRow) {
        QStringList names;
        for (size_t i = 0; i < sources.size(); ++i)
            names.append(label(job, i));
        writer.writeRecord(names);
    }
    std::vector<std::string> values(sources.size());
    const ExportResult result = walk(reader, progress, [&](const dbase::Record& record) {
        for (size_t i = 0; i < sources.size(); ++i) {
            const Source& source = sources[i];
            std::string& value = values[i];
            value.clear();
            if (source.type == 'D') {
                // Spreadsheets take YYYY-MM-DD for a date whatever their locale.
                const dbase::Date date = record.date(source.index);
                if (!date.isEmpty()) {
                    const int parts[] = {date.year / 100, date.year % 100, date.month, date.day};
                    for (size_t p = 0; p < 4; ++p) {
                        if (p >= 2) value.push_back('-');
                        value.push_back(static_cast<char>('0' + parts[p] / 10));
                        value.push_back(static_cast<char>('0' + parts[p] % 10));
                    }
                }
                continue;
            }
            record.appendText(source.index, value);
            // A text a spreadsheet would evaluate as a formula goes out as text.
            if (source.type == 'C' && CsvWriter::NeedsFormulaGuard(value)) value.insert(0, 1, '\'');
        }
        writer.writeTableRecord(values);
    });
    writer.flush();
    return result;
}

ExportResult writeTextFile(dbase::Table& reader, const ExportJob& job,
                           const std::vector<Source>& sources, ExchangeProgress& progress) {
    QSaveFile file(job.path);
    // Unbuffered: the writers gather blocks of their own, and a write that fails inside
    // QFileDevice's buffer is found only at close, where QSaveFile does not see it and would
    // put a cut file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cannotCreate(job.path, file.errorString());
    const ExportResult result = job.format == ExportFormat::Csv
                                    ? writeCsv(file, reader, job, sources, progress)
                                    : writeDelimited(file, reader, job, sources, progress);
    if (result.cancelled) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) cannotCreate(job.path, file.errorString());
    return result;
}

// ---------------------------------------------------------------------------------------------
// dBASE

dbase::ColumnDef columnOf(int number) {
    dbase::ColumnDef column;
    column.name = std::string(core::CatalogueName(number));
    switch (core::KindOfField(number)) {
    case core::FieldKind::Text:
        column.kind = dbase::ColumnKind::Character;
        column.width = core::FieldWidth(number);
        break;
    case core::FieldKind::WholeNumber:
        column.kind = dbase::ColumnKind::Integer;
        break;
    case core::FieldKind::Money:
        column.kind = dbase::ColumnKind::Float;
        break;
    case core::FieldKind::Date:
        column.kind = dbase::ColumnKind::Date;
        break;
    }
    return column;
}

// A table someone has open (the database itself, or an export another program is reading)
// is not replaced under them.
void requireNotInUse(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    dbase::Table probe;
    try {
        probe.openFile(localPath(path), dbase::ShareMode::Exclusive, dbase::Access::ReadOnly);
    } catch (const dbase::LockError& error) {
        throw ExchangeError(error.what());
    } catch (const dbase::Error&) {
        // Not a table at all: replaced like any other file the user chose to overwrite.
    }
}

// Removes the temporary table unless the export has put it in place.
class TemporaryTable {
public:
    explicit TemporaryTable(std::string path) : path_(std::move(path)) {}
    ~TemporaryTable() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    TemporaryTable(const TemporaryTable&) = delete;
    TemporaryTable& operator=(const TemporaryTable&) = delete;
    const std::string& path() const { return path_; }
    void release() { path_.clear(); }

private:
    std::string path_;
};

void copyRecord(const dbase::Record& record, const std::vector<Source>& sources,
                const std::vector<dbase::ColumnDef>& columns, dbase::Table& out) {
    out.insert();
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& source = sources[i];
        if (record.isBlank(source.index)) continue;
        const int column = static_cast<int>(i);
        switch (columns[i].kind) {
        case dbase::ColumnKind::Character:
            out.setText(column, record.text(source.index));
            break;
        case dbase::ColumnKind::Integer:
            if (isNumeric(source.type)) {
                out.setInteger(column, std::llround(record.number(source.index)));
            } else {
                out.setText(column, record.text(source.index));
            }
            break;
        case dbase::ColumnKind::Float:
            if (isNumeric(source.type)) {
                out.setNumber(column, record.number(source.index));
            } else {
                out.setText(column, record.text(source.index));
            }
            break;
        case dbase::ColumnKind::Date:
            if (source.type == 'D') {
                const dbase::Date date = record.date(source.index);
                if (!date.isEmpty()) out.setDate(column, date);
            } else {
                out.setText(column, record.text(source.index));
            }
            break;
        }
    }
    out.post();
}

// The index of a table the export replaces would describe records that are gone.
// Best effort: the new table carries no index flag, so a leftover index is never read. The
// name is compared, not used as a pattern: a "[" in it must not reach other files.
void removeOldIndex(const QFileInfo& target) {
    const QDir folder = target.absoluteDir();
    const QString index = target.completeBaseName() + QStringLiteral(".MDX");
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (name.compare(index, Qt::CaseInsensitive) == 0) QFile::remove(folder.filePath(name));
    }
}

// A name of its own in the target's folder, so that the rename over the target stays on one
// file system. Not a QTemporaryFile: the engine keeps the mode of the file it replaces, and
// that would leave the export readable by its owner alone.
QString temporaryNameBeside(const QFileInfo& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            target.absolutePath() + QStringLiteral("/.export-") +
            QString::number(QRandomGenerator::global()->generate64() % 2176782336u, 36) +
            QStringLiteral(".DBF");
        if (!QFileInfo::exists(name)) return name;
    }
    cannotCreate(target.filePath(), QStringLiteral("no free name for a temporary file"));
}

// The records reach the disk before the rename makes them the file of that name: after a crash
// the name holds the old file or the whole export.
void syncToDisk(const std::string& path, const QString& target) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!synced) cannotCreate(target, QString::fromLocal8Bit(std::strerror(error)));
}

ExportResult writeDBaseFile(dbase::Table& reader, const ExportJob& job,
                            const std::vector<Source>& sources, ExchangeProgress& progress) {
    requireNotInUse(job.path);
    std::vector<dbase::ColumnDef> columns;
    columns.reserve(sources.size());
    for (const Source& source : sources)
        columns.push_back(columnOf(source.number));

    const QFileInfo target(job.path);
    TemporaryTable temporary(localPath(temporaryNameBeside(target)));
    dbase::Table::create(temporary.path(), columns);
    ExportResult result;
    {
        dbase::Table out;
        out.openFile(temporary.path(), dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        // A new table nobody else sees yet: its records go out in blocks.
        out.beginBulkAppend();
        result = walk(reader, progress, [&](const dbase::Record& record) {
            copyRecord(record, sources, columns, out);
        });
        out.endBulkAppend();
        out.close();
    }
    if (result.cancelled) return result;
    // An export that replaces a file keeps who may read it; a new one gets the usual rights.
    if (target.exists())
        QFile::setPermissions(QFile::decodeName(temporary.path().c_str()), target.permissions());
    syncToDisk(temporary.path(), job.path);
    if (std::rename(temporary.path().c_str(), localPath(job.path).c_str()) != 0)
        cannotCreate(job.path, QString::fromLocal8Bit(std::strerror(errno)));
    temporary.release();
    removeOldIndex(target);
    return result;
}

} // namespace

ExportResult RunExport(const dbase::Table& table, const ExportJob& job,
                       ExchangeProgress& progress) {
    // Writing over the open database would replace its records with the export's.
    const QString database = QFileInfo(QFile::decodeName(table.path().c_str())).canonicalFilePath();
    if (!database.isEmpty() && QFileInfo(job.path).canonicalFilePath() == database) {
        throw ExchangeError(QStringLiteral("Cannot export to %1: it is the open database.")
                                .arg(QDir::toNativeSeparators(job.path))
                                .toStdString());
    }
    std::unique_ptr<dbase::Table> reader = core::OpenReader(table, job.filter);
    reader->setBulkReading(true);
    const std::vector<Source> sources = sourcesOf(*reader, job.fields);
    if (job.format == ExportFormat::DBase) return writeDBaseFile(*reader, job, sources, progress);
    return writeTextFile(*reader, job, sources, progress);
}

} // namespace exchange
