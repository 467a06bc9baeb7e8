#include "exchange/DelimitedWriter.h"

namespace exchange {

DelimitedWriter::DelimitedWriter(QIODevice& device) : out_(device) {}

DelimitedWriter::~DelimitedWriter() = default;

void DelimitedWriter::appendLine(std::string& out, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out.push_back(',');
        out.push_back('"');
        for (const char c : values[i]) {
            out.push_back(c);
            if (c == '"') out.push_back('"');
        }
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
