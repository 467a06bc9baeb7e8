#pragma once

#include <QSaveFile>
#include <QString>

#include <string>
#include <string_view>

// The text file of a report: 8-bit lines ending in CR LF. It is written beside its final name
// and only takes that name when the report has ended, so a run that fails or is cancelled
// leaves whatever was there before, never half a report.
namespace reports {

class ReportTextFile {
public:
    // Throws ReportError with the system's reason when the file cannot be created.
    explicit ReportTextFile(const QString& path);
    // Without commit() the new text is thrown away.
    ~ReportTextFile();
    ReportTextFile(const ReportTextFile&) = delete;
    ReportTextFile& operator=(const ReportTextFile&) = delete;

    // One line; CR LF is added. Throws ReportError when the system refuses the write.
    void writeLine(std::string_view line) {
        buffer_.append(line);
        endLine();
    }
    // The same in two steps, for a line built in place: append its text to line(), then
    // endLine(). A report of a million records writes its lines without copying them.
    std::string& line() { return buffer_; }
    void endLine() {
        buffer_.append("\r\n");
        if (buffer_.size() >= kBlockSize) flush();
    }
    // Gives the file its name. Throws ReportError when the last writes or the rename fail.
    void commit();

private:
    // Lines are gathered and written in blocks of this size.
    static constexpr size_t kBlockSize = size_t{1} << 20;

    void flush();
    [[noreturn]] void fail();

    QString path_;
    QSaveFile file_;
    std::string buffer_;
};

} // namespace reports
