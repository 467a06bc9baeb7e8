#pragma once

#include "exchange/ByteInput.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace exchange {

// What the check of a file's first line found. The numbers are the codes the import window
// turns into its messages.
enum class FirstLineCode {
    Ok = 0,
    ValueTooLong = 1,        // a value grew past 255 characters
    UnexpectedEndOfLine = 2, // the line ended while a value was still open, or held nothing
    TooManyValues = 3,       // a 33rd value was about to be read
};

struct FirstLine {
    FirstLineCode code = FirstLineCode::Ok;
    std::vector<std::string> values; // as read, each at most 255 characters
};

struct DelimitedRecord {
    int64_t line = 0;                // where the record starts, counted from 1
    std::vector<std::string> values; // at most the count asked for; fewer on a short line
    int cutValues = 0;               // values longer than 255 characters, cut to 255
};

// Reads the program's own delimited text (see DelimitedWriter) the way files of earlier
// versions were read, so that their files keep importing, with these choices of ours where
// the old reading lost data:
// - a doubled quote inside a quoted value is one quote, and a lone quote inside a quoted value
//   that is followed by neither a comma nor the line end is kept as it stands;
// - inside a quoted value of a record, line breaks and other control characters are part of
//   the value (outside quotes they are dropped), so a value holding a line break comes back
//   whole; the first line is checked line by line, so an unmatched quote there is caught;
// - a line ends at carriage return, line feed or Ctrl+Z, so files with Linux line ends read
//   record by record as well;
// - values beyond the count asked for are dropped with the rest of their line, and a value
//   longer than 255 characters is cut to 255 and counted, so no line, however long, takes
//   more memory than 255 characters a value.
class DelimitedReader {
public:
    static constexpr size_t kMaxValueLength = 255;
    static constexpr size_t kMaxFirstLineValues = 32;

    explicit DelimitedReader(QIODevice& device);
    // Opens the file; ExchangeError with the system's reason when it cannot.
    explicit DelimitedReader(const QString& path);

    // Checks the first line of a freshly opened file and gives its values.
    FirstLine GetFirstLine();

    // Reads the next line's values for import fields 1..count into `record`. False when the
    // line holds nothing (a blank line: no record); the caller reads until atEnd().
    bool ReadInAsciiRecord(size_t count, DelimitedRecord& record);

    bool atEnd() { return input_.atEnd(); }
    // The line the next byte stands on, counted from 1.
    int64_t line() const { return line_; }

    // The name an import field gets from its first-line value: its first 20 characters, or
    // "<BLANK FIELD>" for an empty value.
    static std::string ImportFieldName(const std::string& value);

private:
    struct ValueEnd {
        bool closed = false;    // completed by its closing quote
        bool lineEnded = false; // no further value on this line
        bool quoted = false;
        bool tooLong = false;
    };

    ValueEnd readValue(bool lineByLine);
    void consumeLineEnd();

    ByteInput input_;
    std::string value_;
    int64_t line_ = 1;
};

} // namespace exchange
