#pragma once

#include "exchange/ByteOutput.h"

#include <QIODevice>

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// The program's own text format: every value between double quotes, a double quote inside a
// value doubled, values separated by commas, each line ended by carriage return and line feed.
// Bytes in, bytes out: the values are the table's Windows-1252 text, written unchanged, so
// that DelimitedReader gives back exactly what was written.
class DelimitedWriter {
public:
    explicit DelimitedWriter(QIODevice& device);
    ~DelimitedWriter();

    DelimitedWriter(const DelimitedWriter&) = delete;
    DelimitedWriter& operator=(const DelimitedWriter&) = delete;

    void writeLine(const std::vector<std::string>& values);
    // Hands what is buffered to the device; ExchangeError when the device refuses it.
    void flush();

    // One line as written, ending included.
    static void appendLine(std::string& out, const std::vector<std::string>& values);

private:
    ByteOutput out_;
};

} // namespace exchange
