#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace exchange {

// A file that cannot be opened or read, or bytes that are not the format asked for. The
// message is meant for the user as it stands.
class ExchangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes of a device in blocks of our own: the readers look at one byte at a time, and a call
// into QIODevice per byte would cost more than the parsing.
class ByteInput {
public:
    static constexpr int kEnd = -1;

    explicit ByteInput(QIODevice& device);
    // Opens the file for reading; ExchangeError with the system's reason when it cannot.
    explicit ByteInput(const QString& path);

    ByteInput(const ByteInput&) = delete;
    ByteInput& operator=(const ByteInput&) = delete;

    int peek() {
        if (next_ == size_ && !fill()) return kEnd;
        return static_cast<unsigned char>(buffer_[next_]);
    }
    int get() {
        if (next_ == size_ && !fill()) return kEnd;
        return static_cast<unsigned char>(buffer_[next_++]);
    }
    bool atEnd() { return peek() == kEnd; }

    QIODevice& device() { return *device_; }

private:
    bool fill();

    std::unique_ptr<QFile> file_;
    QIODevice* device_ = nullptr;
    std::vector<char> buffer_;
    size_t next_ = 0;
    size_t size_ = 0;
    bool ended_ = false;
};

} // namespace exchange
