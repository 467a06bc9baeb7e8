#pragma once

#include "exchange/ByteOutput.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// "Spreadsheet CSV": values separated by a comma (or the separator given), quoted only where
// they must be (a comma, semicolon, tab, double quote or line break inside; the quote
// doubled), lines
// ended by carriage return and line feed, UTF-8 behind a byte-order mark so that spreadsheet
// programs do not take the file for their local code page.
class CsvWriter {
public:
    explicit CsvWriter(QIODevice& device, QChar separator = QLatin1Char(','));
    ~CsvWriter();

    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void writeRecord(const QStringList& values);
    // The same for values in the tables' Windows-1252 bytes, written as UTF-8 without a detour
    // through QString: the export's way, a million records at a time.
    void writeTableRecord(const std::vector<std::string>& values);
    // Hands what is buffered to the device; ExchangeError when the device refuses it.
    void flush();

    // Whether a spreadsheet would take the text for a formula (it starts with =, +, -, @, a tab or
    // a carriage return), or is such a text behind apostrophes. The export writes these texts
    // with one more apostrophe in front, which spreadsheets show as text and do not evaluate;
    // the import takes that apostrophe away again, so the value comes back as it was.
    static bool NeedsFormulaGuard(std::string_view text);

private:
    // What a table byte asks of a value: nothing, quotes around it, or a longer UTF-8 form.
    enum : unsigned char { kPlain = 0, kQuote = 1, kWide = 2 };

    ByteOutput out_;
    std::array<unsigned char, 256> byteKinds_{};
    QChar separator_;
    QString line_;
};

} // namespace exchange
