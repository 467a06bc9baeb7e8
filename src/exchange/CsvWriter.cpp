#include "exchange/CsvWriter.h"

namespace exchange {

CsvWriter::CsvWriter(QIODevice& device, QChar separator) : out_(device), separator_(separator) {
    out_.append("\xEF\xBB\xBF");
}

CsvWriter::~CsvWriter() = default;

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
    out_.append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    out_.written();
}

void CsvWriter::flush() {
    out_.flush();
}

} // namespace exchange
