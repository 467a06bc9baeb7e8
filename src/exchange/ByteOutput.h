#pragma once

#include <QIODevice>

#include <string>
#include <string_view>

namespace exchange {

// Bytes for a device, gathered into blocks of our own: the writers make a line at a time, and
// a write into the device per line would cost more than making it. The destructor hands over
// what is left but cannot report a failure; callers that care call flush() themselves.
class ByteOutput {
public:
    explicit ByteOutput(QIODevice& device);
    ~ByteOutput();
    ByteOutput(const ByteOutput&) = delete;
    ByteOutput& operator=(const ByteOutput&) = delete;

    // Where the next bytes go; call written() after adding to it.
    std::string& buffer() { return pending_; }
    void append(std::string_view bytes) { pending_.append(bytes); }
    // Hands the buffer to the device once it holds a block.
    void written();
    // Hands what is buffered to the device; ExchangeError when the device refuses it.
    void flush();

private:
    QIODevice& device_;
    std::string pending_;
};

} // namespace exchange
