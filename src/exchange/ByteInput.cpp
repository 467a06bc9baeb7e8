#include "exchange/ByteInput.h"

namespace exchange {
namespace {

constexpr size_t kBlockSize = 64 * 1024;

} // namespace

ByteInput::ByteInput(QIODevice& device) : device_(&device), buffer_(kBlockSize) {}

ByteInput::ByteInput(const QString& path)
    : file_(std::make_unique<QFile>(path)), device_(file_.get()), buffer_(kBlockSize) {
    if (!file_->open(QIODevice::ReadOnly)) {
        throw ExchangeError(
            QStringLiteral("Cannot open %1: %2").arg(path, file_->errorString()).toStdString());
    }
}

bool ByteInput::fill() {
    if (ended_) return false;
    const qint64 got = device_->read(buffer_.data(), static_cast<qint64>(buffer_.size()));
    if (got < 0) {
        // A read that fails part-way must not look like the end of the file: what follows
        // would be silently missing.
        throw ExchangeError(
            QStringLiteral("Cannot read %1: %2")
                .arg(file_ ? file_->fileName() : QStringLiteral("the file"), device_->errorString())
                .toStdString());
    }
    if (got == 0) {
        ended_ = true;
        return false;
    }
    next_ = 0;
    size_ = static_cast<size_t>(got);
    return true;
}

} // namespace exchange
