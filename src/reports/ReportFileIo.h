#pragma once

#include "core/Cp1252.h"
#include "dbase/Error.h"
#include "dbase/File.h"
#include "reports/ReportFileError.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <bit>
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

// Reads the little-endian numbers and length-prefixed texts of a record held in memory; the
// caller has checked that the record is whole.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data())) {}

    std::string text(size_t at, size_t size) const {
        const size_t length = std::min<size_t>(p_[at], size - 1);
        return std::string(reinterpret_cast<const char*>(p_ + at + 1), length);
    }
    bool flag(size_t at) const { return p_[at] != 0; }
    uint8_t byte(size_t at) const { return p_[at]; }
    int16_t int16(size_t at) const {
        return static_cast<int16_t>(static_cast<uint16_t>(p_[at] | (p_[at + 1] << 8)));
    }
    int32_t int32(size_t at) const {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(p_[at + i]) << (8 * i);
        return static_cast<int32_t>(v);
    }
    double real(size_t at) const {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(p_[at + i]) << (8 * i);
        return std::bit_cast<double>(v);
    }

private:
    const unsigned char* p_;
};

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
