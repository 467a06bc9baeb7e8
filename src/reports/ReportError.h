#pragma once

#include <QString>

#include <stdexcept>

namespace reports {

// A report that cannot be run or written: a definition that does not fit the table, a text
// file the system refuses. The message is a sentence for the user.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace reports
