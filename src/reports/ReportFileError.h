#pragma once

#include "reports/ReportError.h"

#include <QString>

namespace reports {

// Every failure of the report-definition file: the file is missing, damaged or not a file of
// report definitions at all, it cannot be read or written, or a caller asked for something it
// cannot hold. The message is meant for the user; it names the file and, where one is at fault,
// the report (counted from 1, as the report list shows them).
class ReportFileError : public ReportError {
public:
    enum class Reason {
        Missing, // the file does not exist
        Damaged, // its size or a record's values cannot be those of a report definition
        Io,      // the system refused a read or a write
        Invalid, // the caller's definition or record number cannot be stored
    };

    ReportFileError(Reason reason, const QString& message)
        : ReportError(message), reason_(reason) {}

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

} // namespace reports
