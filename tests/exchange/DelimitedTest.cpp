/*
 * Tests a reader and writer of a stricter delimited format in which values are quoted and
 * separated by commas. GetFirstLine judges a header line against limits of 32 values of at most
 * 255 characters. ReadInAsciiRecord then reads one line at a time into a given number of values,
 * cutting long ones and counting the cuts, and DelimitedWriter quotes every value and ends lines
 * in CR LF. The reader is fed from in-memory buffers or from a device that fails after a set
 * number of bytes, and the tests check line numbers, values and thrown errors.
 */
#include "exchange/DelimitedReader.h"
#include "exchange/DelimitedWriter.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <string>
#include <vector>

namespace {

using exchange::DelimitedReader;
using exchange::DelimitedRecord;
using exchange::DelimitedWriter;
using exchange::FirstLineCode;
using Values = std::vector<std::string>;

// A line of n quoted values "F1","F2",...
std::string quotedLine(int n) {
    std::string line;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) line += ',';
        line += "\"F" + std::to_string(i) + "\"";
    }
    return line;
}

// Gives what quotedLine(n) reads back as, without quotes: F1 to Fn.
Values numberedValues(int n) {
    Values values;
    for (int i = 1; i <= n; ++i)
        values.push_back("F" + std::to_string(i));
    return values;
}

// bytes is declared before buffer, so it is built first and buffer points at a live array. The
// buffer is opened for reading in the constructor, so a Reading is ready to hand to a reader.
struct Reading {
    QByteArray bytes;
    QBuffer buffer;
    explicit Reading(const std::string& text)
        : bytes(text.data(), static_cast<qsizetype>(text.size())), buffer(&bytes) {
        buffer.open(QIODevice::ReadOnly);
    }
};

// The first line must hold at most 32 quoted values of at most 255 characters each; a trailing
// comma adds no value. An unquoted line, an unclosed quote, an empty file and a blank line all
// report UnexpectedEndOfLine. A lone LF, Ctrl-Z or the end of the data also end the line. A tab
// inside quotes is dropped here, although records keep it.
TEST(DelimitedReader, ChecksTheFirstLine) {
    struct Case {
        const char* name;
        std::string bytes;
        FirstLineCode code;
        Values values; // only compared when the check passes
    };
    const std::string v255(255, 'x');
    const Case cases[] = {
        {"two_values_and_a_trailing_comma",
         "\"Item\",\"Cost\",\r\n\"a\",\"b\"\r\n",
         FirstLineCode::Ok,
         {"Item", "Cost"}},
        {"32_values", quotedLine(32) + "\r\n", FirstLineCode::Ok, numberedValues(32)},
        {"32_values_and_a_trailing_comma", quotedLine(32) + ",\r\n", FirstLineCode::Ok,
         numberedValues(32)},
        {"33_values", quotedLine(33) + "\r\n", FirstLineCode::TooManyValues, {}},
        {"value_of_255_characters", "\"" + v255 + "\"\r\n", FirstLineCode::Ok, {v255}},
        {"value_of_256_characters", "\"" + v255 + "y\"\r\n", FirstLineCode::ValueTooLong, {}},
        {"unquoted_line", "abc,def,ghi\r\n", FirstLineCode::UnexpectedEndOfLine, {}},
        {"unmatched_quote", "\"Item\",\"Cost\r\n\"a\"\r\n", FirstLineCode::UnexpectedEndOfLine, {}},
        {"empty_file", "", FirstLineCode::UnexpectedEndOfLine, {}},
        {"blank_first_line", "\r\n\"a\"\r\n", FirstLineCode::UnexpectedEndOfLine, {}},
        {"empty_value_in_the_middle",
         "\"Item\",\"\",\"Cost\"\r\n",
         FirstLineCode::Ok,
         {"Item", "", "Cost"}},
        {"doubled_quote_is_one_quote",
         "\"A \"\"B\"\"\",\"C\"\r\n",
         FirstLineCode::Ok,
         {"A \"B\"", "C"}},
        {"blank_before_the_opening_quote_is_kept",
         "\"a\", \"b\"\r\n",
         FirstLineCode::Ok,
         {"a", " b"}},
        {"tab_inside_quotes_dropped", "\"a\tb\"\r\n", FirstLineCode::Ok, {"ab"}},
        {"line_feed_alone_ends_the_line", "\"a\",\"b\"\n\"c\"\n", FirstLineCode::Ok, {"a", "b"}},
        {"ctrl_z_ends_the_line", "\"a\"\x1A", FirstLineCode::Ok, {"a"}},
        {"no_line_end_at_all", "\"a\",\"b\"", FirstLineCode::Ok, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading in(c.bytes);
        DelimitedReader reader(in.buffer);
        const exchange::FirstLine first = reader.GetFirstLine();
        EXPECT_EQ(first.code, c.code);
        if (c.code == FirstLineCode::Ok) {
            EXPECT_EQ(first.values, c.values);
        }
    }
}

// Names are cut to their first 20 characters, so "Replacement Cost of the item" keeps "Replacement
// Cost of " with its trailing space; an empty name gets a fixed placeholder.
TEST(DelimitedReader, NamesImportFields) {
    EXPECT_EQ(DelimitedReader::ImportFieldName(""), "<BLANK FIELD>");
    EXPECT_EQ(DelimitedReader::ImportFieldName("Replacement Cost of the item"),
              "Replacement Cost of ");
    EXPECT_EQ(DelimitedReader::ImportFieldName("Cost"), "Cost");
}

// Each call reads one line into at most count values and returns false for a blank line. The loop
// runs until atEnd and keeps only the calls that returned a record.
TEST(DelimitedReader, ReadsRecordsLineByLine) {
    struct Expected {
        int64_t line;
        Values values;
        // The expected number of values in the record that were cut to 255 characters.
        int cut = 0;
    };
    struct Case {
        const char* name;
        std::string bytes;
        size_t count;
        std::vector<Expected> records;
    };
    const std::string v300(300, 'x');
    const Case cases[] = {
        {"blank_lines_are_no_record",
         "\"a\",\"b\"\r\n\r\n\r\n\"c\",\"d\"\r\n",
         2,
         {{1, {"a", "b"}}, {4, {"c", "d"}}}},
        {"short_line_leaves_the_rest_unread",
         "\"a\"\r\n\"b\",\"c\",\"d\"\r\n",
         3,
         {{1, {"a"}}, {2, {"b", "c", "d"}}}},
        {"surplus_values_dropped_with_their_line",
         "\"a\",\"b\",\"c\",\"d\"\r\n\"e\",\"f\"\r\n",
         2,
         {{1, {"a", "b"}}, {2, {"e", "f"}}}},
        {"trailing_comma_adds_no_value", "\"a\",\r\n", 3, {{1, {"a"}}}},
        {"value_over_255_cut_and_counted",
         "\"" + v300 + "\",\"b\"\r\n",
         2,
         {{1, {std::string(255, 'x'), "b"}, 1}}},
        {"line_break_inside_quotes_kept",
         "\"two\r\nlines\",\"c\"\r\n\"d\",\"e\"\r\n",
         2,
         {{1, {"two\r\nlines", "c"}}, {3, {"d", "e"}}}},
        {"quoted_line_break_in_a_dropped_value",
         "\"a\",\"b\r\nc\"\r\n\"d\"\r\n",
         1,
         {{1, {"a"}}, {3, {"d"}}}},
        {"doubled_quote_is_one_quote",
         "\"say \"\"hi\"\"\",\"x\"\r\n",
         2,
         {{1, {"say \"hi\"", "x"}}}},
        {"lone_quote_inside_kept", "\"5\" pipe\",\"x\"\r\n", 2, {{1, {"5\" pipe", "x"}}}},
        {"empty_quoted_value_is_a_record", "\"\"\r\n\"a\"\r\n", 1, {{1, {""}}, {2, {"a"}}}},
        {"control_characters_outside_quotes_dropped", "\t\"a\"\r\n", 1, {{1, {"a"}}}},
        {"unquoted_value_not_split_at_commas", "a,b\r\n", 2, {{1, {"a,b"}}}},
        {"linux_line_ends", "\"a\"\n\"b\"\n", 1, {{1, {"a"}}, {2, {"b"}}}},
        {"ctrl_z_at_the_end", "\"a\"\r\n\x1A", 1, {{1, {"a"}}}},
        {"no_line_end_at_the_end", "\"a\",\"b\"", 2, {{1, {"a", "b"}}}},
        {"quote_never_closed_runs_to_the_end", "\"a\r\n\"b\r\n", 2, {{1, {"a\r\n\"b\r\n"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading in(c.bytes);
        DelimitedReader reader(in.buffer);
        std::vector<DelimitedRecord> read;
        DelimitedRecord record;
        while (!reader.atEnd()) {
            if (reader.ReadInAsciiRecord(c.count, record)) read.push_back(record);
        }
        ASSERT_EQ(read.size(), c.records.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].line, c.records[i].line) << "record " << i;
            EXPECT_EQ(read[i].values, c.records[i].values) << "record " << i;
            EXPECT_EQ(read[i].cutValues, c.records[i].cut) << "record " << i;
        }
    }
}

TEST(DelimitedReader, ALineWithoutEndKeepsOneValueOf255) {
    // 4 MB without a line end or a closing quote: read as one value, cut, never held whole.
    Reading in("\"" + std::string(4 << 20, 'x'));
    DelimitedReader reader(in.buffer);
    DelimitedRecord record;
    ASSERT_TRUE(reader.ReadInAsciiRecord(22, record));
    EXPECT_EQ(record.values, Values{std::string(255, 'x')});
    EXPECT_EQ(record.cutValues, 1);
    EXPECT_TRUE(reader.atEnd());
}

// A device that gives `limit` bytes and then fails, reading or writing.
class FailingDevice : public QIODevice {
public:
    // limit counts bytes across all reads or all writes together; done_ records how many have
    // passed so far.
    FailingDevice(QByteArray data, qint64 limit) : data_(std::move(data)), limit_(limit) {}

protected:
    // Once limit_ bytes have gone out, every read returns -1. Before that, each read gives the
    // least of what the caller asked for, what the limit leaves and what the data holds.
    qint64 readData(char* out, qint64 max) override {
        if (done_ >= limit_) return -1;
        const qint64 n = std::min({max, limit_ - done_, data_.size() - done_});
        std::copy_n(data_.constData() + done_, n, out);
        done_ += n;
        return n;
    }
    // A write that would pass the limit is refused whole with -1, not written in part.
    qint64 writeData(const char*, qint64 size) override {
        if (done_ + size > limit_) return -1;
        done_ += size;
        return size;
    }

private:
    QByteArray data_;
    qint64 limit_;
    qint64 done_ = 0;
};

TEST(DelimitedFormat, AFailingDeviceIsAnErrorNotAnEnd) {
    // The read stops 10 bytes into a file of two records: what follows must not look like
    // the end of the file, or an import would report success with records missing.
    FailingDevice in(QByteArray("\"a\",\"b\"\r\n\"c\",\"d\"\r\n"), 10);
    // Unbuffered keeps QIODevice from reading ahead, so the limit applies to the reader's own
    // requests. The first record is 9 bytes, so the failure comes one byte into the second.
    in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    DelimitedReader reader(in);
    DelimitedRecord record;
    EXPECT_THROW(
        {
            while (!reader.atEnd())
                reader.ReadInAsciiRecord(2, record);
        },
        exchange::ExchangeError);

    FailingDevice out(QByteArray(), 5);
    out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    DelimitedWriter writer(out);
    // The 9-byte line exceeds the 5-byte limit. writeLine sits outside EXPECT_THROW, so it must
    // not throw, and the error must surface at flush.
    writer.writeLine({"a", "b"});
    EXPECT_THROW(writer.flush(), exchange::ExchangeError);
}

TEST(DelimitedReader, AMissingFileIsAnError) {
    EXPECT_THROW(DelimitedReader(QStringLiteral("/nonexistent/folder/DATA.TXT")),
                 exchange::ExchangeError);
}

TEST(DelimitedWriter, QuotesEveryValueAndDoublesQuotes) {
    // The item Chair "A", Quantity 2 and an empty date: each inner quote doubled.
    std::string line;
    // Called as a static member with no device; it adds the encoded line to the given string.
    DelimitedWriter::appendLine(line, {"Chair \"A\"", "2", ""});
    EXPECT_EQ(line, "\"Chair \"\"A\"\"\",\"2\",\"\"\r\n");
}

// Records round-trip unchanged through the writer and reader. Bytes above 127 pass through as they
// are, a value of exactly 255 characters is not cut, and tabs, Ctrl-Z, a lone CR or LF and quotes
// all survive inside quoted values. The header goes through GetFirstLine and the rest through
// ReadInAsciiRecord with a count of 3.
TEST(DelimitedFormat, WhatIsWrittenReadsBackExactly) {
    const std::vector<Values> records = {
        {"Item", "Cost", "Notes"},
        {"Chair \"A\"", "1,234.5", "two\r\nlines"},
        {"caf\xE9 cr\xE8me", "\x80 5", "line\nfeed alone"},
        {"", "\"", "\"\""},
        {"  blanks kept  ", "tab\there", "ends in a quote\""},
        {std::string(255, 'z'), "ctrl z \x1A inside", "\r"},
        {"", "", ""},
    };
    QByteArray bytes;
    {
        // Scoped so the writer and its buffer are gone before a second buffer reads the same
        // bytes.
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        DelimitedWriter writer(out);
        for (const Values& r : records)
            writer.writeLine(r);
        writer.flush();
    }
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    DelimitedReader reader(in);
    const exchange::FirstLine first = reader.GetFirstLine();
    ASSERT_EQ(first.code, FirstLineCode::Ok);
    EXPECT_EQ(first.values, records[0]);
    DelimitedRecord record;
    for (size_t i = 1; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.ReadInAsciiRecord(3, record));
        EXPECT_EQ(record.values, records[i]);
        EXPECT_EQ(record.cutValues, 0);
    }
    // After six records the reader is at the end; the line of three empty quoted values was a
    // record, not a blank line.
    EXPECT_TRUE(reader.atEnd());
}

} // namespace
