#include "exchange/DelimitedReader.h"

namespace exchange {
namespace {

constexpr int kQuote = '"';
constexpr int kComma = ',';
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kCtrlZ = 26;

bool isLineEnd(int c) {
    return c == kCarriageReturn || c == kLineFeed || c == kCtrlZ || c == ByteInput::kEnd;
}

} // namespace

DelimitedReader::DelimitedReader(QIODevice& device) : input_(device) {
    value_.reserve(kMaxValueLength);
}

DelimitedReader::DelimitedReader(const QString& path) : input_(path) {
    value_.reserve(kMaxValueLength);
}

std::string DelimitedReader::ImportFieldName(const std::string& value) {
    if (value.empty()) return "<BLANK FIELD>";
    return value.substr(0, 20);
}

void DelimitedReader::consumeLineEnd() {
    const int c = input_.get();
    if (c == ByteInput::kEnd) return;
    if (c == kCarriageReturn && input_.peek() == kLineFeed) input_.get();
    ++line_;
}

DelimitedReader::ValueEnd DelimitedReader::readValue(bool lineByLine) {
    ValueEnd end;
    value_.clear();
    auto append = [&](char c) {
        if (value_.size() < kMaxValueLength)
            value_.push_back(c);
        else
            end.tooLong = true;
    };
    for (;;) {
        const int c = input_.peek();
        const bool breaksLine = end.quoted && !lineByLine ? c == ByteInput::kEnd : isLineEnd(c);
        if (breaksLine) {
            end.lineEnded = true;
            return end;
        }
        input_.get();
        if (c == kQuote) {
            if (!end.quoted) {
                end.quoted = true;
                continue;
            }
            const int d = input_.peek();
            if (isLineEnd(d)) {
                end.closed = end.lineEnded = true;
                return end;
            }
            if (d == kComma) {
                input_.get();
                end.closed = true;
                return end;
            }
            if (d == kQuote) input_.get();
            append('"');
            continue;
        }
        if (c < 32) {
            if (!end.quoted || lineByLine) continue;
            // A line break inside quotes belongs to the value; it still moves the line count
            // on, so that later records are reported at the line an editor shows.
            append(static_cast<char>(c));
            if (c == kCarriageReturn) {
                if (input_.peek() == kLineFeed) append(static_cast<char>(input_.get()));
                ++line_;
            } else if (c == kLineFeed) {
                ++line_;
            }
            continue;
        }
        append(static_cast<char>(c));
    }
}

FirstLine DelimitedReader::GetFirstLine() {
    FirstLine result;
    for (;;) {
        if (result.values.size() == kMaxFirstLineValues) {
            result.code = FirstLineCode::TooManyValues;
            return result;
        }
        const ValueEnd end = readValue(true);
        if (end.tooLong) {
            result.code = FirstLineCode::ValueTooLong;
            return result;
        }
        if (end.lineEnded && !end.closed) {
            // Nothing at all after the last comma is the accepted trailing comma; anything
            // else left open (an unquoted line, an unmatched quote, an empty line) is not our
            // format.
            const bool trailingComma = !result.values.empty() && value_.empty() && !end.quoted;
            if (!trailingComma) result.code = FirstLineCode::UnexpectedEndOfLine;
            break;
        }
        result.values.push_back(value_);
        if (end.lineEnded) break;
        if (isLineEnd(input_.peek())) break; // a trailing comma
    }
    if (result.code == FirstLineCode::Ok) consumeLineEnd();
    return result;
}

bool DelimitedReader::ReadInAsciiRecord(size_t count, DelimitedRecord& record) {
    record.line = line_;
    record.values.clear();
    record.cutValues = 0;
    bool lineEnded = false;
    while (record.values.size() < count) {
        const ValueEnd end = readValue(false);
        if (end.lineEnded && !end.closed && !end.quoted && value_.empty()) {
            lineEnded = true; // a blank line, or nothing after a trailing comma
            break;
        }
        if (end.tooLong) ++record.cutValues;
        record.values.push_back(value_);
        if (end.lineEnded || isLineEnd(input_.peek())) {
            lineEnded = true;
            break;
        }
    }
    // Surplus values are dropped with the rest of their line, read by the same rules so that
    // a quoted line break among them does not start a record of its own.
    while (!lineEnded)
        lineEnded = readValue(false).lineEnded;
    consumeLineEnd();
    return !record.values.empty();
}

} // namespace exchange
