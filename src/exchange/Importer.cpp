#include "exchange/Importer.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "core/TextFormat.h"
#include "dbase/Table.h"
#include "exchange/ImportConversion.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <new>
#include <optional>

namespace exchange {
namespace {

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString engineText(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}

QString count(int64_t n) {
    return QString::fromStdString(core::FormatThousands(static_cast<double>(n), 1, 0));
}

// "1 record was imported." / "12 records were imported."
QString recordsImported(int64_t n) {
    return n == 1 ? QStringLiteral("1 record was imported.")
                  : QStringLiteral("%1 records were imported.").arg(count(n));
}

// One run of the import: the destination table, the filler and what has happened so far.
class Run {
public:
    Run(const ImportOptions& options, ExchangeProgress& progress)
        : options_(options), progress_(progress) {}

    ImportResult go() {
        try {
            // A dBASE source is open before the database is: it may be the database itself.
            if (options_.source == ImportSource::DBase) {
                source_.openFile(nativePath(options_.sourcePath), dbase::ShareMode::Shared,
                                 dbase::Access::ReadOnly);
            }
            openDatabase();
            switch (options_.source) {
            case ImportSource::Delimited:
                importDelimited();
                break;
            case ImportSource::DBase:
                importDBase();
                break;
            case ImportSource::Csv:
                importCsv();
                break;
            }
        } catch (const InvalidDateError& error) {
            stop(
                QStringLiteral("'%1' is not a valid date").arg(core::fromTableText(error.value())));
        } catch (const ExchangeError& error) {
            stop(QString::fromStdString(error.what()));
        } catch (const dbase::Error& error) {
            stop(engineText(error));
        } catch (const std::bad_alloc&) {
            stop(QStringLiteral("There is not enough memory to go on."));
        }
        finishBulk();
        if (options_.source == ImportSource::Csv && options_.checkingFile && checking_)
            options_.checkingFile(false);
        return std::move(result_);
    }

private:
    // The database for sole use when no one else has it open: its records then go out in
    // blocks and its index is built once at the end, several times faster than record by
    // record. While the program shows it (or another user has it open), shared use.
    void openDatabase() {
        const std::string path = nativePath(options_.databasePath);
        try {
            table_.openFile(path, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        } catch (const dbase::Error&) {
            table_.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
        }
        table_.setDateFormat(options_.dateFormat);
        filler_.emplace(table_, options_.mapping);
        startCount_ = table_.recordCount();
    }

    // Called when the first record is about to be read for good.
    void beginAppending() {
        if (table_.isExclusive()) table_.beginBulkAppend();
    }

    // Writes the records a bulk append still holds. Should that fail (a full disk), the
    // engine takes the file back to its last whole record: the count and the line where the
    // import stopped are then those of the records the file really holds.
    void finishBulk() {
        if (!table_.isOpen() || !table_.bulkAppending()) return;
        if (table_.state() == dbase::Table::State::Insert) table_.cancel();
        QString failure;
        try {
            table_.endBulkAppend();
        } catch (const dbase::Error& error) {
            failure = engineText(error);
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("There is not enough memory to go on.");
        }
        const int64_t kept = static_cast<int64_t>(table_.recordCount()) - startCount_;
        if (kept < result_.imported) {
            result_.stoppedAt = recordLines_[static_cast<size_t>(std::max<int64_t>(kept, 0))];
            result_.imported = std::max<int64_t>(kept, 0);
            result_.completed = false;
            result_.cancelled = false;
            if (result_.failure.isEmpty()) result_.failure = failure;
        } else if (!failure.isEmpty() && result_.failure.isEmpty()) {
            // The records are all there; the index is built again by the next opener.
            result_.failure = failure;
            result_.completed = false;
        }
    }

    // Ends the run on a failure: the record being filled is dropped, the ones posted stay.
    void stop(const QString& message) {
        if (table_.isOpen() && table_.state() == dbase::Table::State::Insert) table_.cancel();
        result_.failure = message;
        result_.stoppedAt = at_;
        result_.completed = false;
    }

    void note(ValueFate fate, int64_t line) {
        switch (fate) {
        case ValueFate::Stored:
            return;
        case ValueFate::Cut:
            result_.cut.note(line);
            return;
        case ValueFate::Zeroed:
            result_.zeroed.note(line);
            return;
        case ValueFate::LeftEmpty:
            result_.leftEmpty.note(line);
            return;
        }
    }

    // Posts the filled record and counts it; false when the user wants to stop.
    bool posted() {
        table_.post();
        if (table_.bulkAppending()) recordLines_.push_back(at_);
        ++result_.imported;
        if (progress_.advance(result_.imported)) return true;
        result_.cancelled = true;
        return false;
    }

    void importDelimited() {
        DelimitedReader reader(options_.sourcePath);
        DelimitedRecord record;
        const size_t fields = filler_->fieldCount();
        progress_.start(0);
        at_ = reader.line();
        if (options_.skipFirst && !reader.atEnd()) reader.ReadInAsciiRecord(fields, record);
        beginAppending();
        for (;;) {
            at_ = reader.line();
            if (reader.atEnd()) break;
            if (!reader.ReadInAsciiRecord(fields, record)) continue; // a blank line
            at_ = record.line;
            table_.insert();
            for (size_t i = 0; i < record.values.size(); ++i) {
                if (!filler_->mapped(i)) continue;
                const std::string& value = record.values[i];
                ValueFate fate = filler_->store(i, value);
                // The reader cut this value to 255 characters already.
                if (fate == ValueFate::Stored && record.cutValues > 0 &&
                    value.size() == DelimitedReader::kMaxValueLength)
                    fate = ValueFate::Cut;
                note(fate, record.line);
            }
            if (!posted()) return;
        }
        result_.completed = true;
    }

    void importDBase() {
        dbase::Table& source = source_;
        // Dates come out in the format they are read back in.
        source.setDateFormat(options_.dateFormat);
        // Rows appended while the import runs are not read: when the source is the database
        // itself, the import would otherwise read its own records for ever.
        const uint32_t rows = source.recordCount();
        const size_t fields =
            std::min(filler_->fieldCount(), static_cast<size_t>(source.fieldCount()));
        progress_.start(rows);
        beginAppending();
        std::string value;
        value.reserve(DelimitedReader::kMaxValueLength + 64);
        for (source.first(); !source.eof() && source.recno() <= rows; source.next()) {
            at_ = source.recno();
            const dbase::Record& record = source.record();
            table_.insert();
            for (size_t i = 0; i < fields; ++i) {
                if (!filler_->mapped(i)) continue;
                value.clear();
                record.appendText(static_cast<int>(i), value);
                const bool tooLong = value.size() > DelimitedReader::kMaxValueLength;
                if (tooLong) value.resize(DelimitedReader::kMaxValueLength);
                const ValueFate fate = filler_->store(i, value);
                note(tooLong ? ValueFate::Cut : fate, at_);
            }
            if (!posted()) return;
        }
        result_.completed = true;
    }

    // Fills the record being inserted from a CSV record; every value that would not go in is
    // refused. Returns the number refused.
    int64_t fillCsv(const CsvRecord& record) {
        int64_t refused = 0;
        auto refuse = [&](const CsvValue& value, const QString& reason) {
            ++refused;
            ++result_.refusedCount;
            if (result_.refusals.size() < ImportResult::kRefusalsKept)
                result_.refusals.push_back({value.line, value.column, reason});
        };
        const size_t fields = filler_->fieldCount();
        for (size_t i = 0; i < record.values.size(); ++i) {
            const CsvValue& value = record.values[i];
            if (i >= fields) {
                if (!core::TrimBlanks(value.text).isEmpty())
                    refuse(value, QStringLiteral("\"%1\" stands in no column of the first line")
                                      .arg(value.text.left(40)));
                continue;
            }
            if (!filler_->mapped(i)) continue;
            if (const auto reason = filler_->storeExactly(i, value.text)) refuse(value, *reason);
        }
        return refused;
    }

    void importCsv() {
        progress_.start(0);
        // First every value is tried in the record buffer, which is cancelled each time:
        // nothing reaches the table unless the whole file can.
        checking_ = true;
        if (options_.checkingFile) options_.checkingFile(true);
        {
            CsvReader reader(options_.sourcePath);
            CsvRecord record;
            reader.readRecord(record); // the field names
            int64_t checked = 0;
            while (reader.readRecord(record)) {
                at_ = record.line;
                table_.insert();
                fillCsv(record);
                table_.cancel();
                if (!progress_.advance(++checked)) {
                    result_.cancelled = true;
                    break;
                }
            }
        }
        checking_ = false;
        if (options_.checkingFile) options_.checkingFile(false);
        at_ = 0;
        if (result_.cancelled || result_.refusedCount > 0) return;

        progress_.start(0);
        CsvReader reader(options_.sourcePath);
        CsvRecord record;
        reader.readRecord(record);
        beginAppending();
        while (reader.readRecord(record)) {
            at_ = record.line;
            table_.insert();
            if (fillCsv(record) > 0) {
                // Only a file changed since the check gets here.
                const CsvRefusal& first = result_.refusals.front();
                const QString reason = first.reason;
                result_.refusals.clear();
                result_.refusedCount = 0;
                stop(QStringLiteral("The file has changed since it was checked: %1.").arg(reason));
                return;
            }
            if (!posted()) return;
        }
        result_.completed = true;
    }

    const ImportOptions& options_;
    ExchangeProgress& progress_;
    ImportResult result_;
    dbase::Table source_; // a dBASE source
    dbase::Table table_;
    std::optional<RecordFiller> filler_;
    int64_t startCount_ = 0;
    // While appending in bulk: the line or row of each record posted, to tell where the
    // import stopped should the last block not reach the file.
    std::vector<int64_t> recordLines_;
    int64_t at_ = 0; // the line or row being read
    bool checking_ = false;
};

QString notesText(const ImportResult& result, ImportSource source) {
    const QString where =
        source == ImportSource::DBase ? QStringLiteral("row") : QStringLiteral("line");
    auto describe = [&](const ValueNotes& notes, const QString& one, const QString& many) {
        if (notes.count == 0) return QString();
        QStringList lines;
        for (const int64_t line : notes.lines)
            lines << QString::number(line);
        QString places = (notes.lines.size() == 1 ? where : where + QLatin1Char('s')) +
                         QLatin1Char(' ') + lines.join(QStringLiteral(", "));
        if (notes.moreLines) places += QStringLiteral(", ...");
        const QString text = notes.count == 1 ? one : many.arg(count(notes.count));
        return QStringLiteral("\n%1 (%2).").arg(text, places);
    };
    QString text;
    text += describe(result.cut, QStringLiteral("1 value was cut to fit its field"),
                     QStringLiteral("%1 values were cut to fit their fields"));
    text += describe(result.zeroed,
                     QStringLiteral("1 value was not a number its field holds and was stored as 0"),
                     QStringLiteral("%1 values were not numbers their fields hold and were "
                                    "stored as 0"));
    text +=
        describe(result.leftEmpty, QStringLiteral("1 date value was not a date and was left empty"),
                 QStringLiteral("%1 date values were not dates and were left empty"));
    if (!text.isEmpty()) text.prepend(QLatin1Char('\n'));
    return text;
}

} // namespace

void ValueNotes::note(int64_t line) {
    ++count;
    if (!lines.empty() && lines.back() == line) return;
    if (lines.size() < kLinesKept)
        lines.push_back(line);
    else
        moreLines = true;
}

ImportResult RunImport(const ImportOptions& options, ExchangeProgress& progress) {
    return Run(options, progress).go();
}

ImportMessage DescribeImport(const ImportResult& result, ImportSource source) {
    const QString notes = notesText(result, source);
    if (result.refusedCount > 0) {
        QString text =
            result.refusedCount == 1
                ? QStringLiteral("Nothing was imported: 1 value cannot be stored as it stands.\n")
                : QStringLiteral("Nothing was imported: %1 values cannot be stored as they "
                                 "stand.\n")
                      .arg(count(result.refusedCount));
        for (const CsvRefusal& refusal : result.refusals)
            text += QStringLiteral("\nLine %1, column %2: %3.")
                        .arg(refusal.line)
                        .arg(refusal.column)
                        .arg(refusal.reason);
        const int64_t more = result.refusedCount - static_cast<int64_t>(result.refusals.size());
        if (more > 0) text += QStringLiteral("\nand %1 more.").arg(count(more));
        return {QStringLiteral("Error"), text};
    }
    if (!result.failure.isEmpty()) {
        QString text = result.failure;
        if (result.stoppedAt > 0) {
            const QString where =
                source == ImportSource::DBase ? QStringLiteral("row") : QStringLiteral("line");
            text += QStringLiteral("\n\nThe import stopped at %1 %2.  %3")
                        .arg(where, QString::number(result.stoppedAt),
                             result.imported > 0 ? recordsImported(result.imported)
                                                 : QStringLiteral("Nothing was imported."));
        } else {
            text += QStringLiteral("\n\nNothing was imported.");
        }
        return {QStringLiteral("Error"), text + notes};
    }
    if (result.cancelled) {
        QString text = QStringLiteral("The import was stopped.  ");
        text += result.imported > 0 ? recordsImported(result.imported)
                                    : QStringLiteral("Nothing was imported.");
        return {QStringLiteral("Ok"), text + notes};
    }
    return {QStringLiteral("Ok"), QStringLiteral("Import Complete.") + notes};
}

} // namespace exchange
