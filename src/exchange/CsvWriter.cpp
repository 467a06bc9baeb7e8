/*
 * Writes spreadsheet CSV to a ByteOutput. The constructor puts the byte-order mark first and
 * builds byteKinds_. Each record is then appended as one line ending in CR LF and passed on
 * through written(). writeRecord goes through QString and converts the line to UTF-8, while
 * writeTableRecord works on table bytes directly using byteKinds_ and a per-byte UTF-8 table.
 */
#include "exchange/CsvWriter.h"

#include "core/Cp1252.h"

#include <array>

namespace exchange {

CsvWriter::CsvWriter(QIODevice& device, QChar separator) : out_(device), separator_(separator) {
    out_.append("\xEF\xBB\xBF");
    byteKinds_.fill(kPlain);
    // Every byte from 80 up needs a longer UTF-8 form; quotes, line breaks and all three
    // separators, ours included, force quoting.
    for (size_t b = 0x80; b < byteKinds_.size(); ++b)
        byteKinds_[b] = kWide;
    for (const char c : {'"', '\r', '\n', ',', ';', '\t', static_cast<char>(separator.unicode())})
        byteKinds_[static_cast<unsigned char>(c)] = kQuote;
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
        // Example: a"b is written as "a""b".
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

namespace {

// Each Windows-1252 byte as UTF-8.
const std::array<std::string, 256>& utf8OfTableBytes() {
    // Built once, on first use, by converting each single byte through fromTableText.
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> bytes;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            bytes[static_cast<size_t>(b)] =
                core::fromTableText(std::string_view(&byte, 1)).toUtf8().toStdString();
        }
        return bytes;
    }();
    return table;
}

} // namespace

void CsvWriter::writeTableRecord(const std::vector<std::string>& values) {
    const auto& utf8 = utf8OfTableBytes();
    const char separator = static_cast<char>(separator_.unicode());
    std::string& out = out_.buffer();
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& value = values[i];
        if (i > 0) out.push_back(separator);
        unsigned char kind = kPlain;
        // OR-ing the kinds of all bytes: a value with letters from 80 up but nothing to quote is
        // only kWide and gets its UTF-8 form without quotes, while a comma adds kQuote.
        for (const char c : value)
            kind |= byteKinds_[static_cast<unsigned char>(c)];
        if (kind == kPlain) {
            out.append(value); // most values: ASCII with nothing to quote
            continue;
        }
        const bool quoted = (kind & kQuote) != 0;
        if (quoted) out.push_back('"');
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            // ASCII bytes stay as they are; the others are replaced by their UTF-8 form.
            if (byte < 0x80)
                out.push_back(c);
            else
                out.append(utf8[byte]);
            // A double quote sets kQuote, so this doubling happens only inside quotes.
            if (c == '"') out.push_back('"');
        }
        if (quoted) out.push_back('"');
    }
    // As in writeRecord, a lone empty value is written as two quotes so that the line is not
    // blank.
    if (values.size() == 1 && values[0].empty()) out.append("\"\"");
    out.append("\r\n");
    out_.written();
}

bool CsvWriter::NeedsFormulaGuard(std::string_view text) {
    size_t at = 0;
    // Leading apostrophes are skipped so that an already guarded text is recognised again: '=1 and
    // ''=1 both give true, while an empty text or one of only apostrophes gives false.
    while (at < text.size() && text[at] == '\'')
        ++at;
    if (at == text.size()) return false;
    const char c = text[at];
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

void CsvWriter::flush() {
    out_.flush();
}

} // namespace exchange
