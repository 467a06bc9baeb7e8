// The spreadsheet CSV reader: any bytes as a file to import, read to the end or refused with a
// message, then what was read written and read again. A crash, a sanitizer report, an
// exception other than the reader's refusal, or a broken property below is a fault.

#include "FuzzSupport.h"

#include "exchange/CsvReader.h"
#include "exchange/CsvWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringList>

#include <exception>
#include <vector>

namespace {

using exchange::CsvReader;
using exchange::CsvRecord;

std::vector<QStringList> readRecords(QByteArray& bytes) {
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CsvReader reader(in);
    std::vector<QStringList> records;
    CsvRecord record;
    int64_t lastLine = 0;
    while (reader.readRecord(record)) {
        FUZZ_CHECK(record.line > lastLine, "records out of line order");
        lastLine = record.line;
        FUZZ_CHECK(!record.values.empty() && record.values.size() <= CsvReader::kMaxValues,
                   "a record of " + std::to_string(record.values.size()) + " values");
        QStringList texts;
        for (size_t i = 0; i < record.values.size(); ++i) {
            FUZZ_CHECK(record.values[i].column == static_cast<int>(i) + 1, "a wrong column");
            FUZZ_CHECK(record.values[i].line >= record.line, "a value before its record");
            texts.append(record.values[i].text);
        }
        records.push_back(texts);
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<QStringList> records;
    try {
        records = readRecords(bytes);
    } catch (const exchange::ExchangeError& e) {
        fuzz::refused(e);
        return 0;
    }
    try {
        // Whatever was read is written so that it reads back value for value. A value may
        // grow in UTF-8 past what the reader takes; such inputs are large and prove nothing
        // more.
        if (size > CsvReader::kMaxValueBytes / 4) return 0;
        QByteArray copy;
        {
            QBuffer out(&copy);
            out.open(QIODevice::WriteOnly);
            exchange::CsvWriter writer(out);
            for (const QStringList& r : records)
                writer.writeRecord(r);
            writer.flush();
        }
        FUZZ_CHECK(readRecords(copy) == records, "records changed in a round trip");
    } catch (const std::exception& e) {
        fuzz::broken(__FILE__, __LINE__, std::string("exception: ") + e.what());
    }
    return 0;
}
