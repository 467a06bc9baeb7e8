/*
 * Tests a CSV writer and reader pair by writing records into in-memory buffers or a temporary file
 * and reading them back. The written helper turns lists of strings into bytes through CsvWriter,
 * readAll drains a CsvReader until readRecord returns false, and texts reduces a record to its
 * value texts for comparison. The reader is checked for the separator and encoding it detects at
 * construction, the line each record and value starts on, and the exact message of each error it
 * throws.
 */
#include "exchange/CsvReader.h"
#include "exchange/CsvWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exchange::CsvEncoding;
using exchange::CsvReader;
using exchange::CsvRecord;
using exchange::CsvWriter;

// Encodes the records as one file with the given separator; flush comes before the return so the
// buffer holds everything the writer produced.
QByteArray written(const std::vector<QStringList>& records, QChar separator = QLatin1Char(',')) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    CsvWriter writer(out, separator);
    for (const QStringList& r : records)
        writer.writeRecord(r);
    writer.flush();
    return bytes;
}

// The same record object is passed to every call; push_back stores a copy, so later reads do not
// change entries already kept.
std::vector<CsvRecord> readAll(CsvReader& reader) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    while (reader.readRecord(record))
        records.push_back(record);
    return records;
}

// Keeps only each value's text and drops the line and column that values also carry, so a record
// compares against a plain string list.
QStringList texts(const CsvRecord& record) {
    QStringList list;
    for (const auto& v : record.values)
        list.append(v.text);
    return list;
}

// Only values holding the separator, a quote or a line break are quoted, with inner quotes
// doubled. Non-ASCII text is written as UTF-8 after a byte order mark, and each record ends in CR
// LF. An empty value stays empty, except when it is the record's only value: then it is written as
// two quotes so the line is not blank.
TEST(CsvWriter, QuotesOnlyWhereNeeded) {
    const QByteArray bytes = written({
        {QStringLiteral("plain"), QStringLiteral("a,b"), QStringLiteral("say \"hi\""),
         QStringLiteral("two\r\nlines"), QStringLiteral("caf\u00E9 \u20AC"), QString()},
        {QString()},
    });
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF"
                                "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\","
                                "caf\xC3\xA9 \xE2\x82\xAC,\r\n"
                                "\"\"\r\n"));
}

// Each record, written with three separators in turn, must come back value for value, including
// blanks, a lone quote, a tab, a lone LF or CR and records of empty values. The reader must also
// detect the separator and the mark without being told.
TEST(CsvFormat, WhatIsWrittenReadsBackExactly) {
    const std::vector<QStringList> records = {
        {QStringLiteral("Item"), QStringLiteral("Cost"), QStringLiteral("Notes")},
        {QStringLiteral("Chair \"A\""), QStringLiteral("1,234.5"), QStringLiteral("two\r\nlines")},
        {QStringLiteral("caf\u00E9 cr\u00E8me"), QStringLiteral("\u20AC 5; or so"),
         QStringLiteral("line\nfeed alone")},
        {QString(), QStringLiteral("\""), QStringLiteral("tab\there")},
        {QStringLiteral("  blanks kept  "), QStringLiteral("\u65E5\u672C"), QStringLiteral("\r")},
        {QString()},
        {QString(), QString(), QString()},
    };
    struct Case {
        const char* name;
        QChar separator;
    };
    const Case cases[] = {
        {"comma", QLatin1Char(',')}, {"semicolon", QLatin1Char(';')}, {"tab", QLatin1Char('\t')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = written(records, c.separator);
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        CsvReader reader(in);
        EXPECT_EQ(reader.separator(), c.separator);
        EXPECT_EQ(reader.encoding(), CsvEncoding::Utf8WithMark);
        const std::vector<CsvRecord> read = readAll(reader);
        ASSERT_EQ(read.size(), records.size());
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(texts(read[i]), records[i]) << "record " << i;
        // Each record starts on the line after the previous one's last line break: the
        // second record holds one line break, the third one, the fifth one (a lone CR).
        std::vector<int64_t> lines;
        for (const CsvRecord& r : read)
            lines.push_back(r.line);
        EXPECT_EQ(lines, (std::vector<int64_t>{1, 2, 4, 6, 7, 9, 10}));
        EXPECT_EQ(read[1].values[2].line, 2);
        EXPECT_EQ(read[1].values[2].column, 3);
    }
}

// Each case builds a reader over raw bytes, checks the separator and encoding it chose before any
// record is read, and then checks that the first record decodes under them.
TEST(CsvReader, DetectsSeparatorAndEncoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        char separator;
        CsvEncoding encoding;
        QStringList firstRecord;
    };
    // Past the 64 KB the separator is judged on: the encoding is judged on the whole file.
    QByteArray lateCp1252 = QByteArray("a;b\r\n") + QByteArray(70000, 'x') + "\r\n\xE9;1\r\n";
    // Commas inside quotes are not counted, a comma on only the first line loses to a semicolon on
    // every line, and a single column falls back to comma. In lateCp1252 the non-UTF-8 byte
    // follows 5 + 70,000 + 2 = 70,007 bytes, so only a check of the whole file finds it. An
    // overlong UTF-8 sequence makes the file Windows-1252 just as a stray high byte does.
    const Case cases[] = {
        {"utf8_with_mark_comma",
         "\xEF\xBB\xBFItem,Cost\r\nCaf\xC3\xA9,5\r\n",
         ',',
         CsvEncoding::Utf8WithMark,
         {QStringLiteral("Item"), QStringLiteral("Cost")}},
        {"utf8_without_mark_semicolon",
         "Caf\xC3\xA9;5\r\nTable;6\r\n",
         ';',
         CsvEncoding::Utf8,
         {QStringLiteral("Caf\u00E9"), QStringLiteral("5")}},
        {"windows_1252_tab",
         "Caf\xE9\t5\n\x80\t6\n",
         '\t',
         CsvEncoding::Windows1252,
         {QStringLiteral("Caf\u00E9"), QStringLiteral("5")}},
        {"plain_ascii_is_utf8",
         "a,b\r\n",
         ',',
         CsvEncoding::Utf8,
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"separator_inside_quotes_not_counted",
         "\"a,b\";c\r\n\"d,e\";f\r\n",
         ';',
         CsvEncoding::Utf8,
         {QStringLiteral("a,b"), QStringLiteral("c")}},
        {"the_separator_that_stands_on_every_line",
         "Description, with comma;Cost\r\nChair;12\r\n",
         ';',
         CsvEncoding::Utf8,
         {QStringLiteral("Description, with comma"), QStringLiteral("Cost")}},
        {"one_column_is_comma",
         "Item\r\nChair\r\n",
         ',',
         CsvEncoding::Utf8,
         {QStringLiteral("Item")}},
        {"a_late_byte_that_is_not_utf8",
         lateCp1252,
         ';',
         CsvEncoding::Windows1252,
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"overlong_utf8_is_not_utf8",
         "\xC0\xAF,x\r\n",
         ',',
         CsvEncoding::Windows1252,
         {QStringLiteral("\u00C0\u00AF"), QStringLiteral("x")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        CsvReader reader(in);
        EXPECT_EQ(reader.separator(), QLatin1Char(c.separator));
        EXPECT_EQ(reader.encoding(), c.encoding);
        CsvRecord record;
        ASSERT_TRUE(reader.readRecord(record));
        EXPECT_EQ(texts(record), c.firstRecord);
    }
}

TEST(CsvReader, RefusesWhatItCannotReadWithLineAndColumn) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {"quote_never_closed", "a,b\r\nc,\"d\r\ne,f\r\n",
         "Line 2, column 2: a quote is never closed."},
        {"marked_utf8_with_a_bad_byte",
         "\xEF\xBB\xBF"
         "a,b\r\nc,\xE9\r\n",
         "Line 2, column 2: the value is not valid UTF-8."},
        {"value_without_end", "a," + QByteArray(100000, 'x'),
         "Line 1, column 2: the value is longer than 65536 bytes."},
        {"line_of_too_many_values", QByteArray(5000, ','),
         "Line 1, column 4097: the line has more than 4096 values."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        CsvReader reader(in);
        try {
            readAll(reader);
            // Reached only if readAll returned without throwing, which fails the case.
            ADD_FAILURE() << "no error";
        } catch (const exchange::ExchangeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(CsvReader, ReadsAFileByItsPath) {
    // The whole file decides the encoding, and reading starts again at its first byte.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("DATA.CSV"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 2,000 lines of 40 bytes put the accented letter past the first 64 KB.
    QByteArray bytes("Item;Cost\r\n");
    for (int i = 0; i < 2000; ++i)
        bytes += QByteArray(36, 'x') + ";1\r\n";
    file.write(bytes + "Caf\xE9;2\r\n");
    file.close();
    CsvReader reader(path);
    EXPECT_EQ(reader.encoding(), CsvEncoding::Windows1252);
    EXPECT_EQ(reader.separator(), QLatin1Char(';'));
    const std::vector<CsvRecord> read = readAll(reader);
    ASSERT_EQ(read.size(), 2002u);
    EXPECT_EQ(texts(read[0]), (QStringList{QStringLiteral("Item"), QStringLiteral("Cost")}));
    EXPECT_EQ(read[2001].line, 2002);
    EXPECT_EQ(texts(read[2001]), (QStringList{QStringLiteral("Caf\u00E9"), QStringLiteral("2")}));

    // A path that does not exist fails in the constructor, before any read.
    EXPECT_THROW(CsvReader(folder.filePath(QStringLiteral("MISSING.CSV"))),
                 exchange::ExchangeError);
}

// Malformed but unambiguous input is read rather than refused. Text after a closing quote is
// appended to the value, a lone CR ends a line, blank lines give no record, and a last line
// without a line break is still a record.
TEST(CsvReader, ToleratesWhatLosesNothing) {
    QByteArray bytes = "a,\"b\"c,d\rnext\n\n\r\nlast";
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CsvReader reader(in);
    const std::vector<CsvRecord> read = readAll(reader);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(texts(read[0]),
              (QStringList{QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral("d")}));
    EXPECT_EQ(read[1].line, 2);
    EXPECT_EQ(texts(read[1]), QStringList{QStringLiteral("next")});
    EXPECT_EQ(read[2].line, 5);
}

} // namespace
