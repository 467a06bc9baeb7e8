#pragma once

#include "exchange/ByteInput.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace exchange {

enum class CsvEncoding { Utf8WithMark, Utf8, Windows1252 };

struct CsvValue {
    QString text;
    int64_t line = 0; // where the value starts, counted from 1
    int column = 0;   // its place in the record, counted from 1
};

struct CsvRecord {
    int64_t line = 0;
    std::vector<CsvValue> values;
};

// Reads "Spreadsheet CSV" as spreadsheet programs write it: RFC 4180 with the separator
// (comma, semicolon or tab) and the encoding (UTF-8 with or without a byte-order mark, else
// Windows-1252) found from the file itself. Lines may end in CR LF, LF or CR. Lenient where
// nothing is lost (characters after a closing quote are kept); a quote never closed, a value
// of more than kMaxValueBytes or a record of more than kMaxValues values is an ExchangeError
// naming its line and column, so a hostile file cannot take unbounded memory.
class CsvReader {
public:
    static constexpr size_t kMaxValueBytes = 64 * 1024;
    static constexpr size_t kMaxValues = 4096;

    explicit CsvReader(QIODevice& device);
    // Opens the file; ExchangeError with the system's reason when it cannot.
    explicit CsvReader(const QString& path);

    QChar separator() const { return QLatin1Char(separator_); }
    CsvEncoding encoding() const { return encoding_; }

    // The next record; false at the end of the file. Empty lines are no record.
    bool readRecord(CsvRecord& record);

    static QString encodingName(CsvEncoding encoding);
    static QString separatorName(QChar separator);

private:
    void detect(QIODevice& device);
    QString decode(int64_t line, int column) const;
    [[noreturn]] void fail(int64_t line, int column, const QString& what) const;
    void add(int c, int64_t line, int column);

    ByteInput input_;
    char separator_ = ',';
    CsvEncoding encoding_ = CsvEncoding::Utf8;
    std::string bytes_;
    int64_t line_ = 1;
};

} // namespace exchange
