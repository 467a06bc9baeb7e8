#pragma once

#include "core/Cp1252.h"
#include "dbase/Error.h"
#include "dbase/File.h"
#include "reports/ReportFileError.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

// What the report-definition file and the conversion of the previous version's file share:
// paths for the engine's file primitives and the engine's errors as ReportFileError.
namespace reports::file_io {

inline std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The engine says "Cannot open PATH: reason"; our messages end their sentence.
inline QString sentence(const dbase::Error& error) {
    QString text = QString::fromLocal8Bit(error.what());
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

inline ReportFileError ioError(const dbase::Error& error) {
    return ReportFileError(ReportFileError::Reason::Io, sentence(error));
}

// A report's name as a message shows it. A damaged record's name may hold control bytes, NUL
// among them, which would cut the message short.
inline QString nameForMessage(const std::string& name) {
    QString text = core::fromTableText(name);
    for (QChar& c : text) {
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    }
    return text;
}

// Appends bytes to the new file of an AtomicFile, keeping track of where the next ones go.
class Appender {
public:
    explicit Appender(dbase::File& file) : file_(file) {}
    void write(std::string_view bytes) {
        file_.writeAt(bytes.data(), bytes.size(), offset_);
        offset_ += bytes.size();
    }
    // Copies `length` bytes of `from` at `offset`, a record at a time.
    void copy(const dbase::File& from, uint64_t offset, uint64_t length, std::string& buffer) {
        while (length > 0) {
            const size_t chunk = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
            from.readExact(buffer.data(), chunk, offset);
            write(std::string_view(buffer.data(), chunk));
            offset += chunk;
            length -= chunk;
        }
    }

private:
    dbase::File& file_;
    uint64_t offset_ = 0;
};

} // namespace reports::file_io
