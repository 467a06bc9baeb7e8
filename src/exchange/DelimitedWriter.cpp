#include "exchange/DelimitedWriter.h"

#include "exchange/ByteInput.h"

#include <QString>

namespace exchange {
namespace {

constexpr size_t kFlushSize = 64 * 1024;

} // namespace

DelimitedWriter::DelimitedWriter(QIODevice& device) : device_(device) {
    pending_.reserve(kFlushSize + 4096);
}

DelimitedWriter::~DelimitedWriter() {
    // A destructor cannot report a failed write; callers that care call flush() themselves.
    try {
        flush();
    } catch (const ExchangeError&) {
    }
}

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
    appendLine(pending_, values);
    if (pending_.size() >= kFlushSize) flush();
}

void DelimitedWriter::flush() {
    if (pending_.empty()) return;
    const qint64 wrote = device_.write(pending_.data(), static_cast<qint64>(pending_.size()));
    if (wrote != static_cast<qint64>(pending_.size())) {
        pending_.clear();
        throw ExchangeError(
            QStringLiteral("Cannot write the file: %1").arg(device_.errorString()).toStdString());
    }
    pending_.clear();
}

} // namespace exchange
