#include "reports/ReportTextFile.h"

#include "reports/ReportError.h"

#include <QDir>

namespace reports {

namespace {

// Lines are gathered and written in blocks of this size: a report of a million records writes
// tens of millions of short lines.
constexpr size_t kBlockSize = 1 << 20;

} // namespace

ReportTextFile::ReportTextFile(const QString& path) : path_(path), file_(path) {
    if (!file_.open(QIODevice::WriteOnly)) {
        throw ReportError(QStringLiteral("%1 could not be created: %2.")
                              .arg(QDir::toNativeSeparators(path_), file_.errorString()));
    }
    buffer_.reserve(kBlockSize + 4096);
}

ReportTextFile::~ReportTextFile() {
    if (file_.isOpen()) file_.cancelWriting();
}

void ReportTextFile::writeLine(std::string_view line) {
    buffer_.append(line);
    buffer_.append("\r\n");
    if (buffer_.size() >= kBlockSize) flush();
}

void ReportTextFile::flush() {
    if (buffer_.empty()) return;
    const auto size = static_cast<qint64>(buffer_.size());
    if (file_.write(buffer_.data(), size) != size) fail();
    buffer_.clear();
}

void ReportTextFile::fail() {
    const QString reason = file_.errorString();
    file_.cancelWriting();
    throw ReportError(QStringLiteral("%1 could not be written: %2.")
                          .arg(QDir::toNativeSeparators(path_), reason));
}

void ReportTextFile::commit() {
    flush();
    if (!file_.commit()) {
        const QString reason = file_.errorString();
        throw ReportError(QStringLiteral("%1 could not be written: %2.")
                              .arg(QDir::toNativeSeparators(path_), reason));
    }
}

} // namespace reports
