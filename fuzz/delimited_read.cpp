// The delimited text reader: any bytes as a file to import, its first line checked and its
// records read, then what was read written and read again. A crash, a sanitizer report, an
// exception or a broken property below is a fault.

#include "FuzzSupport.h"

#include "exchange/DelimitedReader.h"
#include "exchange/DelimitedWriter.h"

#include <QBuffer>
#include <QByteArray>

#include <exception>
#include <vector>

namespace {

using exchange::DelimitedReader;
using exchange::DelimitedRecord;

// Reads until the reader reports its end, asking each time for at most `count` values; a call that
// yields no record must still move the line on, or the loop would never end.
std::vector<DelimitedRecord> readRecords(QByteArray& bytes, size_t count) {
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    DelimitedReader reader(in);
    std::vector<DelimitedRecord> records;
    DelimitedRecord record;
    int64_t lastLine = 0;
    while (!reader.atEnd()) {
        const int64_t before = reader.line();
        const bool read = reader.ReadInAsciiRecord(count, record);
        FUZZ_CHECK(reader.line() > before || reader.atEnd(), "a record that moves no line on");
        // A line that gives no record leaves lastLine as it was, so order is checked across the
        // records only.
        if (!read) continue;
        FUZZ_CHECK(record.line > lastLine, "records out of line order");
        lastLine = record.line;
        FUZZ_CHECK(!record.values.empty() && record.values.size() <= count,
                   std::to_string(record.values.size()) + " values for a count of " +
                       std::to_string(count));
        for (const std::string& v : record.values)
            FUZZ_CHECK(v.size() <= DelimitedReader::kMaxValueLength, "a value over 255");
        records.push_back(record);
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        // The count asked for when the first line is not accepted.
        size_t count = 22;
        {
            // This reader of its own reads only the first line; readRecords then reads every
            // record from the start with a fresh reader.
            QBuffer in(&bytes);
            in.open(QIODevice::ReadOnly);
            DelimitedReader reader(in);
            const exchange::FirstLine first = reader.GetFirstLine();
            FUZZ_CHECK(first.values.size() <= DelimitedReader::kMaxFirstLineValues,
                       "more than 32 first-line values");
            // Only an accepted first line sets the count: a first line of five values makes each
            // record take at most five.
            if (first.code == exchange::FirstLineCode::Ok) {
                FUZZ_CHECK(!first.values.empty(), "an accepted first line without values");
                count = first.values.size();
            }
        }
        const std::vector<DelimitedRecord> records = readRecords(bytes, count);

        // Whatever was read is written so that it reads back value for value.
        QByteArray copy;
        {
            QBuffer out(&copy);
            out.open(QIODevice::WriteOnly);
            // The writer is scoped so that its buffer is closed before the copy is read.
            exchange::DelimitedWriter writer(out);
            for (const DelimitedRecord& r : records)
                writer.writeLine(r.values);
            writer.flush();
        }
        // Read back with the same count, so no record written is cut short by a smaller limit.
        const std::vector<DelimitedRecord> again = readRecords(copy, count);
        FUZZ_CHECK(again.size() == records.size(), "records lost in a round trip");
        for (size_t i = 0; i < records.size(); ++i)
            FUZZ_CHECK(again[i].values == records[i].values, "a record changed in a round trip");
    } catch (const std::exception& e) {
        fuzz::broken(__FILE__, __LINE__, std::string("exception: ") + e.what());
    }
    return 0;
}
