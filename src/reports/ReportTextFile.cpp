#include "reports/ReportTextFile.h"

#include "reports/ReportError.h"

#include <QDir>

namespace reports {

ReportTextFile::ReportTextFile(const QString& path) : path_(path), file_(path) {
    // Whole blocks are written at once: Qt's own buffer would only copy them again.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw ReportError(QStringLiteral("%1 could not be created: %2.")
                              .arg(QDir::toNativeSeparators(path_), file_.errorString()));
    }
    buffer_.reserve(kBlockSize + 4096);
}

ReportTextFile::~ReportTextFile() {
    if (file_.isOpen()) file_.cancelWriting();
}

void ReportTextFile::flush() {
    if (buffer_.empty()) return;
    // A write can stop short (the disk filled up as it went); the next one then fails with the
    // system's reason.
    const char* data = buffer_.data();
    auto left = static_cast<qint64>(buffer_.size());
    while (left > 0) {
        const qint64 written = file_.write(data, left);
        if (written <= 0) fail();
        data += written;
        left -= written;
    }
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
