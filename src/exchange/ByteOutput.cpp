/*
 * Collects bytes in pending_ and hands them to the device in one write once kFlushSize have
 * gathered (through written()), when flush() is called, or on destruction, where a failure is
 * swallowed.
 */
#include "exchange/ByteOutput.h"

#include "exchange/ByteInput.h"

#include <QString>

namespace exchange {
namespace {

constexpr size_t kFlushSize = 64 * 1024;

} // namespace

ByteOutput::ByteOutput(QIODevice& device) : device_(device) {
    pending_.reserve(kFlushSize + 4096);
}

ByteOutput::~ByteOutput() {
    try {
        flush();
    } catch (const ExchangeError&) {
    }
}

void ByteOutput::written() {
    if (pending_.size() >= kFlushSize) flush();
}

void ByteOutput::flush() {
    if (pending_.empty()) return;
    const qint64 wrote = device_.write(pending_.data(), static_cast<qint64>(pending_.size()));
    if (wrote != static_cast<qint64>(pending_.size())) {
        // Cleared before throwing, so that the destructor does not try to write the same bytes
        // again.
        pending_.clear();
        throw ExchangeError(
            QStringLiteral("Cannot write the file: %1").arg(device_.errorString()).toStdString());
    }
    pending_.clear();
}

} // namespace exchange
