#include "exchange/CsvWriter.h"

#include "exchange/ByteInput.h"

namespace exchange {
namespace {

constexpr size_t kFlushSize = 64 * 1024;

} // namespace

CsvWriter::CsvWriter(QIODevice& device, QChar separator) : device_(device), separator_(separator) {
    pending_.reserve(kFlushSize + 4096);
    pending_.append("\xEF\xBB\xBF");
}

CsvWriter::~CsvWriter() {
    // A destructor cannot report a failed write; callers that care call flush() themselves.
    try {
        flush();
    } catch (const ExchangeError&) {
    }
}

void CsvWriter::writeRecord(const QStringList& values) {
    line_.clear();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString& value = values[i];
        if (i > 0) line_.append(separator_);
        // Every separator a reader might guess is quoted, not only ours: a comma file whose
        // texts hold semicolons must not read as a semicolon file.
        bool needsQuotes = value.contains(separator_);
        for (const QChar c : value) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
                c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('\t')) {
                needsQuotes = true;
                break;
            }
        }
        if (!needsQuotes) {
            line_.append(value);
            continue;
        }
        line_.append(QLatin1Char('"'));
        for (const QChar c : value) {
            line_.append(c);
            if (c == QLatin1Char('"')) line_.append(c);
        }
        line_.append(QLatin1Char('"'));
    }
    // A record of one empty value would be an empty line, which readers pass over as blank.
    if (values.size() == 1 && values[0].isEmpty()) line_.append(QLatin1String("\"\""));
    line_.append(QLatin1String("\r\n"));
    const QByteArray bytes = line_.toUtf8();
    pending_.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (pending_.size() >= kFlushSize) flush();
}

void CsvWriter::flush() {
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
