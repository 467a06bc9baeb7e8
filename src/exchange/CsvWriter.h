#pragma once

#include "exchange/ByteOutput.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <string>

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
    // Hands what is buffered to the device; ExchangeError when the device refuses it.
    void flush();

private:
    ByteOutput out_;
    QChar separator_;
    QString line_;
};

} // namespace exchange
