/*
 * Builds lines of the quoted comma format: appendLine adds one line's bytes to any string,
 * writeLine builds straight into the ByteOutput's buffer and then reports it written, and flush
 * passes the buffer to the device.
 */
#include "exchange/DelimitedWriter.h"

namespace exchange {

DelimitedWriter::DelimitedWriter(QIODevice& device) : out_(device) {}

DelimitedWriter::~DelimitedWriter() = default;

void DelimitedWriter::appendLine(std::string& out, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out.push_back(',');
        out.push_back('"');
        // Whole stretches between quotes at a time: most values hold none.
        std::string_view rest = values[i];
        for (size_t quote; (quote = rest.find('"')) != std::string_view::npos;) {
            // The stretch goes out with its quote, then a second quote follows, so a"b becomes
            // a""b.
            out.append(rest.substr(0, quote + 1));
            out.push_back('"');
            rest.remove_prefix(quote + 1);
        }
        out.append(rest);
        out.push_back('"');
    }
    out.append("\r\n");
}

void DelimitedWriter::writeLine(const std::vector<std::string>& values) {
    appendLine(out_.buffer(), values);
    out_.written();
}

void DelimitedWriter::flush() {
    out_.flush();
}

} // namespace exchange
