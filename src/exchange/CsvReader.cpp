/*
 * Reads spreadsheet CSV records from a file or device through a ByteInput. The constructor calls
 * detect() once, before any byte goes through input_. detect() peeks at a sample to find the
 * byte-order mark, the encoding and the separator, then skips the mark. readRecord() then takes
 * bytes one at a time and gathers each value in bytes_, bounded by add() and converted by
 * decode(). Meanwhile line_ counts physical lines, including breaks inside quotes, so each value
 * and error names the line an editor shows.
 */
#include "exchange/CsvReader.h"

#include "core/Cp1252.h"

#include <array>

namespace exchange {
namespace {

constexpr int kQuote = '"';
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr qint64 kSampleSize = 64 * 1024;
constexpr int kSampleLines = 20;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// UTF-8 as the standard allows it: no overlong forms, no surrogates, nothing past U+10FFFF.
// Fed byte by byte, so a sequence may straddle two blocks of the file.
class Utf8Check {
public:
    // need_ counts the continuation bytes still owed; low_ and high_ bound only the next one and
    // go back to 80..BF after it.
    void feed(unsigned char b) {
        if (!ok_) return;
        if (need_ == 0) {
            if (b < 0x80) return;
            low_ = 0x80;
            high_ = 0xBF;
            // C0, C1, F5 to FF and a stray continuation byte reach the last branch, and ok_ never
            // turns true again.
            if (b >= 0xC2 && b <= 0xDF) {
                need_ = 1;
            } else if (b == 0xE0) {
                need_ = 2;
                // After E0 the next byte must be A0..BF, which shuts out overlong three-byte
                // forms. ED limits it to 80..9F, shutting out surrogates. F0 and F4 do the same
                // for overlong and above-U+10FFFF four-byte forms.
                low_ = 0xA0;
            } else if (b == 0xED) {
                need_ = 2;
                high_ = 0x9F;
            } else if (b >= 0xE1 && b <= 0xEF) {
                need_ = 2;
            } else if (b == 0xF0) {
                need_ = 3;
                low_ = 0x90;
            } else if (b >= 0xF1 && b <= 0xF3) {
                need_ = 3;
            } else if (b == 0xF4) {
                need_ = 3;
                high_ = 0x8F;
            } else {
                ok_ = false;
            }
            return;
        }
        if (b < low_ || b > high_) {
            ok_ = false;
            return;
        }
        low_ = 0x80;
        high_ = 0xBF;
        --need_;
    }
    // valid() also requires that no sequence is left unfinished; failed() reports only a bad byte,
    // which suits a sample cut mid-sequence.
    bool valid() const { return ok_ && need_ == 0; }
    bool failed() const { return !ok_; }

private:
    int need_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    bool ok_ = true;
};

bool isUtf8(std::string_view bytes) {
    Utf8Check check;
    for (const char c : bytes)
        check.feed(static_cast<unsigned char>(c));
    return check.valid();
}

// The separator is the candidate that stands the same number of times, outside quotes, on
// every line of the sample, the most often; failing that, the one most frequent on the first
// line; comma when there is none.
char detectSeparator(std::string_view sample, bool sampleIsWholeFile) {
    constexpr std::array<char, 3> candidates{',', ';', '\t'};
    std::vector<std::array<int, 3>> lines;
    std::array<int, 3> counts{};
    bool quoted = false;
    bool lineHasContent = false;
    size_t i = 0;
    // The scan stops once kSampleLines lines are counted; the LF of a CR LF pair ends an empty
    // line, which is not counted.
    for (; i < sample.size() && lines.size() < kSampleLines; ++i) {
        const char c = sample[i];
        // A doubled quote toggles twice and leaves the state unchanged, so line breaks and
        // candidates inside quotes are skipped.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\r' || c == '\n')) {
            if (lineHasContent) lines.push_back(counts);
            counts = {};
            lineHasContent = false;
            continue;
        }
        lineHasContent = true;
        if (quoted) continue;
        for (size_t k = 0; k < candidates.size(); ++k)
            if (c == candidates[k]) ++counts[k];
    }
    // A last line cut by the end of the sample would count too few.
    if (lineHasContent && (lines.empty() || sampleIsWholeFile)) lines.push_back(counts);
    if (lines.empty()) return ',';

    int best = -1;
    // Example: lines a;b,c and d;e count comma 1 then 0 and semicolon 1 then 1, so semicolon wins.
    // Among steady candidates the higher first-line count wins, and a tie keeps the earlier one.
    for (size_t k = 0; k < candidates.size(); ++k) {
        const int first = lines.front()[k];
        if (first == 0) continue;
        bool same = true;
        for (const auto& line : lines)
            same = same && line[k] == first;
        if (same && (best < 0 || first > lines.front()[static_cast<size_t>(best)]))
            best = static_cast<int>(k);
    }
    if (best < 0) {
        // With no steady candidate, the most frequent one on the first line wins, with ties again
        // going to the earlier one.
        for (size_t k = 0; k < candidates.size(); ++k)
            if (lines.front()[k] > 0 &&
                (best < 0 || lines.front()[k] > lines.front()[static_cast<size_t>(best)]))
                best = static_cast<int>(k);
    }
    return best < 0 ? ',' : candidates[static_cast<size_t>(best)];
}

} // namespace

CsvReader::CsvReader(QIODevice& device) : input_(device) {
    detect(device);
}

CsvReader::CsvReader(const QString& path) : input_(path) {
    detect(input_.device());
}

QString CsvReader::encodingName(CsvEncoding encoding) {
    switch (encoding) {
    case CsvEncoding::Utf8WithMark:
        return QStringLiteral("UTF-8 with byte-order mark");
    case CsvEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case CsvEncoding::Windows1252:
        break;
    }
    return QStringLiteral("Windows-1252");
}

QString CsvReader::separatorName(QChar separator) {
    if (separator == QLatin1Char(';')) return QStringLiteral("semicolon");
    if (separator == QLatin1Char('\t')) return QStringLiteral("tab");
    return QStringLiteral("comma");
}

void CsvReader::detect(QIODevice& device) {
    // Nothing has been read through input_ yet: the sample comes straight from the device,
    // which then goes back to where it was.
    const QByteArray sample = device.peek(kSampleSize);
    std::string_view head(sample.constData(), static_cast<size_t>(sample.size()));
    const bool marked = head.starts_with(kByteOrderMark);
    if (marked) head.remove_prefix(3);

    // A sample shorter than kSampleSize is taken as the whole file, so its last line and its last
    // UTF-8 sequence count in full.
    bool wholeFileSeen = sample.size() < kSampleSize;
    if (marked) {
        encoding_ = CsvEncoding::Utf8WithMark;
    } else if (device.isSequential()) {
        // A pipe cannot be read twice: the sample decides, and a later byte that is not UTF-8
        // is reported where it stands.
        Utf8Check check;
        for (const char c : head)
            check.feed(static_cast<unsigned char>(c));
        // With only part of the file seen, a sequence cut at the sample's end must not count
        // against UTF-8.
        const bool utf8 = wholeFileSeen ? check.valid() : !check.failed();
        encoding_ = utf8 ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
    } else {
        // One byte that is not UTF-8 anywhere in the file makes it Windows-1252; deciding on
        // the head alone would turn an accented letter near the end into an error.
        const qint64 start = device.pos();
        Utf8Check check;
        QByteArray block;
        while (!check.failed()) {
            block = device.read(kSampleSize);
            if (block.isEmpty()) break;
            for (const char c : block)
                check.feed(static_cast<unsigned char>(c));
        }
        // The device must be back at start, or input_ would begin reading past the bytes just
        // checked.
        if (!device.seek(start))
            throw ExchangeError(
                QStringLiteral("Cannot read the file: %1").arg(device.errorString()).toStdString());
        encoding_ = check.valid() ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
    }
    separator_ = detectSeparator(head, wholeFileSeen);
    // Skipped through input_ so that the first value does not begin with the mark's three bytes.
    if (marked) {
        for (int i = 0; i < 3; ++i)
            input_.get();
    }
}

void CsvReader::fail(int64_t line, int column, const QString& what) const {
    throw ExchangeError(
        QStringLiteral("Line %1, column %2: %3").arg(line).arg(column).arg(what).toStdString());
}

void CsvReader::add(int c, int64_t line, int column) {
    // Checked before appending, so a value of exactly kMaxValueBytes bytes passes and the next
    // byte fails.
    if (bytes_.size() == kMaxValueBytes)
        fail(line, column,
             QStringLiteral("the value is longer than %1 bytes.").arg(kMaxValueBytes));
    bytes_.push_back(static_cast<char>(c));
}

QString CsvReader::decode(int64_t line, int column) const {
    // Windows-1252 takes every byte. Both UTF-8 encodings check each value here, and this is where
    // a pipe judged on its sample reports a later byte that is not UTF-8.
    if (encoding_ == CsvEncoding::Windows1252) return core::fromTableText(bytes_);
    if (!isUtf8(bytes_)) fail(line, column, QStringLiteral("the value is not valid UTF-8."));
    return QString::fromUtf8(bytes_.data(), static_cast<qsizetype>(bytes_.size()));
}

bool CsvReader::readRecord(CsvRecord& record) {
    record.values.clear();
    // Blank lines are skipped here, CR LF counting as one line, so a record's line is that of its
    // first value.
    for (;;) {
        const int c = input_.peek();
        if (c == ByteInput::kEnd) return false;
        if (c != kCarriageReturn && c != kLineFeed) break;
        input_.get();
        if (c == kCarriageReturn && input_.peek() == kLineFeed) input_.get();
        ++line_;
    }
    record.line = line_;
    const int separator = static_cast<unsigned char>(separator_);
    for (;;) {
        const int column = static_cast<int>(record.values.size()) + 1;
        if (record.values.size() == kMaxValues)
            fail(line_, column,
                 QStringLiteral("the line has more than %1 values.").arg(kMaxValues));
        // A quoted value may span lines; the value and its errors name the line where it began.
        const int64_t valueLine = line_;
        bytes_.clear();
        if (input_.peek() == kQuote) {
            input_.get();
            for (;;) {
                const int q = input_.get();
                if (q == ByteInput::kEnd)
                    fail(valueLine, column, QStringLiteral("a quote is never closed."));
                // Example: "a""b"x,c gives a"bx and c. A doubled quote keeps one quote, a single
                // one closes, and what follows the close up to the separator is appended unquoted.
                if (q == kQuote) {
                    if (input_.peek() != kQuote) break;
                    input_.get();
                } else if (q == kCarriageReturn) {
                    if (input_.peek() != kLineFeed) ++line_;
                } else if (q == kLineFeed) {
                    ++line_;
                }
                add(q, valueLine, column);
            }
        }
        for (;;) {
            const int u = input_.peek();
            if (u == separator || u == kCarriageReturn || u == kLineFeed || u == ByteInput::kEnd)
                break;
            add(input_.get(), valueLine, column);
        }
        record.values.push_back({decode(valueLine, column), valueLine, column});
        // Takes the separator or line end that stopped the loop; a separator just before a line
        // end gives an empty last value on the next turn.
        const int end = input_.get();
        if (end == separator) continue;
        if (end == kCarriageReturn && input_.peek() == kLineFeed) input_.get();
        if (end != ByteInput::kEnd) ++line_;
        return true;
    }
}

} // namespace exchange
