#pragma once

#include "File.h"

#include <cstdint>
#include <utility>

namespace dbase {

// A lock on a byte range of an open file (see lock_range), held for the life of the object or
// until release(): no early return or exception can leave it behind. Move-only.
class RangeLock {
public:
    RangeLock() = default;
    ~RangeLock() { release(); }
    RangeLock(RangeLock&& other) noexcept { *this = std::move(other); }
    RangeLock& operator=(RangeLock&& other) noexcept {
        if (this != &other) {
            release();
            file_ = std::exchange(other.file_, nullptr);
            start_ = other.start_;
            length_ = other.length_;
        }
        return *this;
    }
    RangeLock(const RangeLock&) = delete;
    RangeLock& operator=(const RangeLock&) = delete;

    // Waits until the range can be locked.
    static RangeLock wait(File& file, uint64_t start, uint64_t length, bool exclusive) {
        file.waitLock(start, length, exclusive);
        return RangeLock(file, start, length);
    }
    // Locks the range if no one else holds it; an empty lock otherwise.
    static RangeLock attempt(File& file, uint64_t start, uint64_t length, bool exclusive) {
        if (!file.tryLock(start, length, exclusive)) return {};
        return RangeLock(file, start, length);
    }

    bool held() const { return file_ != nullptr; }
    explicit operator bool() const { return held(); }

    void release() noexcept {
        if (!file_) return;
        try {
            file_->unlock(start_, length_);
        } catch (...) {
            // The lock goes with the file's descriptor at the latest; nothing to do here.
        }
        file_ = nullptr;
    }

private:
    RangeLock(File& file, uint64_t start, uint64_t length)
        : file_(&file), start_(start), length_(length) {}

    File* file_ = nullptr;
    uint64_t start_ = 0;
    uint64_t length_ = 0;
};

} // namespace dbase
