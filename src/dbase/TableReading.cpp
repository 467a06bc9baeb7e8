#include "TableInternals.h"

#include "IndexKey.h"
#include "MdxLayout.h"
#include "NumberText.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace dbase {

using namespace table_detail;

// ---------------------------------------------------------------------------------------------
// Reading records

// Reads record recno into the candidate, from the cache when it holds it. Returns false when
// the record is past the end of the file.
bool Table::readRecord(uint32_t recno, bool forceDisk, bool sequential) {
    Impl& d = *impl_;
    if (!d.bulkRecords.empty()) flushBulk(); // records of a bulk append are read from the file
    std::string& bytes = d.candidate.bytes();
    bytes.resize(recordLength_);
    if (recno < 1 || recno > recordCount_) return false;
    const bool cached = recno >= d.cacheFirst && recno < d.cacheFirst + d.cacheCount;
    if (!sequential && !forceDisk && !cached) {
        // Index order jumps about the file: take just this record, from the mapped file when
        // it covers it (a system call per record would cost more than the record).
        const uint64_t offset = headerLength_ + uint64_t(recno - 1) * recordLength_;
        if (bulkReading_ && offset + recordLength_ > d.map.length()) mapRecords();
        // A record the mapping cannot give (the file was cut under us) is read from the file,
        // which reports the damage as an error.
        if (!d.map.copy(bytes.data(), offset, recordLength_))
            d.file.readExact(bytes.data(), recordLength_, offset);
        return true;
    }
    if (forceDisk || !cached) {
        if (forceDisk) {
            d.file.readExact(bytes.data(), recordLength_, headerLength_ + uint64_t(recno - 1) * recordLength_);
            d.dropCache();
            return true;
        }
        const uint32_t perCache = std::max<uint32_t>(1, kCacheBytes / recordLength_);
        // Centre nothing: a pass runs forwards or backwards, so read in the direction of travel.
        uint32_t start = recno;
        if (recno + 1 == d.cacheFirst && recno > perCache) start = recno - perCache + 1;
        else if (recno + 1 == d.cacheFirst) start = 1;
        const uint32_t count = std::min(perCache, recordCount_ - start + 1);
        d.cache.resize(size_t(count) * recordLength_);
        const size_t got =
            d.file.readAt(d.cache.data(), d.cache.size(), headerLength_ + uint64_t(start - 1) * recordLength_);
        d.cacheFirst = start;
        d.cacheCount = static_cast<uint32_t>(got / recordLength_);
        if (recno >= d.cacheFirst + d.cacheCount) {
            d.dropCache();
            throw Error(path_ + " is damaged: record " + std::to_string(recno) + " cannot be read");
        }
    }
    std::memcpy(bytes.data(), d.cache.data() + size_t(recno - d.cacheFirst) * recordLength_, recordLength_);
    return true;
}

void Table::setBulkReading(bool on) {
    bulkReading_ = on;
    if (!on) impl_->map.reset();
}

// Maps the records counted so far. Records others append later are read from the file until
// the next remap; no one cuts a table while it is open (packing needs sole use).
void Table::mapRecords() {
    Impl& d = *impl_;
    const uint64_t wanted = headerLength_ + uint64_t(recordCount_) * recordLength_;
    if (wanted <= d.map.length()) return;
    // With room to grow, so a table that others fill while it is read is not remapped per
    // record. The room past the end of the file is never read before records fill it.
    d.map.map(d.file, wanted + wanted / 8);
}

bool Table::visible(uint32_t recno, bool sequential) {
    if (!readRecord(recno, false, sequential)) return false;
    const Record& r = impl_->candidate;
    if (r.isDeleted()) return false;
    return !filter_ || filter_(r);
}

uint32_t Table::scanFrom(uint32_t start, int step) {
    for (int64_t r = start; r >= 1 && r <= recordCount_; r += step)
        if (visible(static_cast<uint32_t>(r))) return static_cast<uint32_t>(r);
    return 0;
}

// Makes recno (already read into the candidate) the current record.
void Table::positionOn(uint32_t recno) {
    recno_ = recno;
    current_.bytes() = impl_->candidate.bytes();
}

void Table::clearPosition() {
    recno_ = 0;
    current_.bytes().assign(recordLength_, ' ');
    bof_ = eof_ = true;
}

// The first (or last) visible record in the current order; 0 when there is none. The
// candidate holds it, and in index order the cursor stands on its entry.
uint32_t Table::firstInOrder(bool fromEnd) {
    if (!indexed()) return scanFrom(fromEnd ? recordCount_ : 1, fromEnd ? -1 : 1);
    Impl& d = *impl_;
    const bool on = fromEnd ? d.mdx.last(selectedTag_, d.cursor) : d.mdx.first(selectedTag_, d.cursor);
    return walkIndex(on, fromEnd ? -1 : 1);
}

// The next (step 1) or previous (step -1) visible record after the current one.
uint32_t Table::stepInOrder(int step) {
    if (!indexed()) {
        if (step < 0 && recno_ <= 1) return 0;
        return scanFrom(recno_ + static_cast<uint32_t>(step), step);
    }
    Impl& d = *impl_;
    if (d.cursorStale && !locateCurrent()) {
        // The cursor stands where the record's entry would be: on the entry after it.
        const bool there = d.cursor.onEntry();
        if (step > 0) return walkIndex(there, step);
        return walkIndex(there ? d.mdx.prior(d.cursor) : d.mdx.last(selectedTag_, d.cursor), step);
    }
    const bool on = step > 0 ? d.mdx.next(d.cursor) : d.mdx.prior(d.cursor);
    return walkIndex(on, step);
}

uint32_t Table::walkIndex(bool onEntry, int step) {
    Impl& d = *impl_;
    for (bool on = onEntry; on; on = step > 0 ? d.mdx.next(d.cursor) : d.mdx.prior(d.cursor)) {
        const uint32_t r = d.mdx.recno(d.cursor);
        checkIndexedRecord(r);
        // The records of the entries a little ahead lie anywhere in the file: ask for them now,
        // so they are in the processor's cache when their turn comes.
        if (const uint32_t ahead = d.mdx.recnoAhead(d.cursor, 6 * step); ahead != 0) {
            const uint64_t offset = headerLength_ + uint64_t(ahead - 1) * recordLength_;
            if (offset + recordLength_ <= d.map.length()) __builtin_prefetch(d.map.data() + offset);
        }
        if (visible(r, false)) {
            d.cursorStale = false;
            return r;
        }
    }
    // Off the end: the cursor no longer stands on the current record's entry.
    d.cursorStale = true;
    return 0;
}

// A record number from the index must name a record of the table. Another user may have
// appended it a moment ago; otherwise the index does not belong to these records.
void Table::checkIndexedRecord(uint32_t recno) {
    if (recno >= 1 && recno <= recordCount_) return;
    if (share_ == ShareMode::Shared) {
        syncRecordCount();
        if (recno >= 1 && recno <= recordCount_) return;
    }
    throw Error("The index " + impl_->mdx.path() + " names record " + std::to_string(recno) + " but " +
                path_ + " holds " + std::to_string(recordCount_) + "; rebuild the indexes");
}

// Puts the index cursor on the entry of the current record and returns true. When others share
// the table, the entry may be gone: another user changed the record's key since it was read.
// The cursor then stands on the first entry at or after the key the record had, and the answer
// is false. For the sole user a missing entry means a damaged index.
bool Table::locateCurrent() {
    Impl& d = *impl_;
    if (recno_ == 0) return true;
    tagExpressions_[static_cast<size_t>(selectedTag_)].evaluate(current_, d.key);
    d.cursorStale = false;
    if (d.mdx.locate(selectedTag_, d.key, recno_, d.cursor)) return true;
    if (share_ == ShareMode::Exclusive) {
        d.cursorStale = true;
        throw Error("Record " + std::to_string(recno_) + " of " + path_ + " is missing from the index " +
                    d.mdx.path() + "; rebuild the indexes");
    }
    d.mdx.seek(selectedTag_, d.key, d.cursor);
    return false;
}

void Table::first() {
    requireOpen();
    if (state_ != State::Browse) post();
    if (const uint32_t r = firstInOrder(false)) {
        positionOn(r);
        bof_ = true;
        eof_ = false;
    } else {
        clearPosition();
    }
}

void Table::last() {
    requireOpen();
    if (state_ != State::Browse) post();
    if (const uint32_t r = firstInOrder(true)) {
        positionOn(r);
        bof_ = false;
        eof_ = true;
    } else {
        clearPosition();
    }
}

void Table::next() {
    requireOpen();
    if (state_ != State::Browse) post();
    if (eof_) return;
    if (const uint32_t r = stepInOrder(1)) {
        positionOn(r);
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void Table::prior() {
    requireOpen();
    if (state_ != State::Browse) post();
    if (bof_) return;
    if (const uint32_t r = stepInOrder(-1)) {
        positionOn(r);
        eof_ = false;
    } else {
        bof_ = true;
    }
}

bool Table::isEmpty() const { return recno_ == 0; }

bool Table::isDeleted() const { return current_.isDeleted(); }

void Table::gotoBookmark(Bookmark bookmark) {
    requireOpen();
    if (state_ != State::Browse) post();
    if (!bookmark || !readRecord(bookmark.recno, false, false))
        throw Error("Record " + std::to_string(bookmark.recno) + " not found in " + path_);
    positionOn(bookmark.recno);
    bof_ = eof_ = false;
    impl_->cursorStale = true;
}

Bookmark Table::scanForward(const Filter& found) {
    requireOpen();
    if (!indexed()) {
        for (uint32_t r = recno_ + 1; r <= recordCount_; ++r) {
            if (!visible(r)) continue;
            if (found(impl_->candidate)) return Bookmark{r};
        }
        return {};
    }
    Impl& d = *impl_;
    if (recno_ == 0) return {};
    const bool onCurrent = !d.cursorStale || locateCurrent();
    MdxCursor ahead = d.cursor; // the visible cursor stays where it is
    for (bool on = onCurrent ? d.mdx.next(ahead) : ahead.onEntry(); on; on = d.mdx.next(ahead)) {
        const uint32_t r = d.mdx.recno(ahead);
        checkIndexedRecord(r);
        if (visible(r, false) && found(d.candidate)) return Bookmark{r};
    }
    return {};
}

uint32_t Table::countVisible() {
    requireOpen();
    uint32_t n = 0;
    for (uint32_t r = 1; r <= recordCount_; ++r)
        if (visible(r)) ++n;
    return n;
}

uint32_t Table::countDeleted() {
    requireOpen();
    uint32_t n = 0;
    for (uint32_t r = 1; r <= recordCount_; ++r)
        if (readRecord(r) && impl_->candidate.isDeleted()) ++n;
    return n;
}

uint32_t Table::firstBadRecord() {
    requireOpen();
    for (uint32_t r = 1; r <= recordCount_; ++r) {
        readRecord(r);
        const char mark = impl_->candidate.bytes()[0];
        if (mark != char(layout::kLiveMark) && mark != char(layout::kDeletedMark)) return r;
    }
    return 0;
}

void Table::setFilter(Filter filter) {
    requireOpen();
    filter_ = std::move(filter);
}

void Table::refresh() {
    requireOpen();
    if (state_ != State::Browse) post();
    impl_->dropCache();
    syncRecordCount();
    const uint32_t at = recno_;
    if (at != 0 && visible(at, false)) {
        positionOn(at);
        impl_->cursorStale = true;
        return;
    }
    // The current record left the view: go on to the next one, or the last before it. When
    // neither exists the view is empty, and looking again from the start would only walk the
    // whole table once more.
    uint32_t r = 0;
    bool searched = false;
    // Whether the view holds any record at all is quickest to learn in record order, reading
    // the file front to back and stopping at the first: an empty view (a search that finds
    // nothing) is then known without a walk through the whole index.
    if (at != 0 && scanFrom(1, 1) == 0) {
        clearPosition();
        return;
    }
    if (at != 0) {
        // With a narrow filter the nearest record in the view may lie far away: read as a pass
        // does for this walk.
        const bool wasBulk = bulkReading_;
        bulkReading_ = true;
        try {
            r = stepInOrder(1);
            if (r == 0) r = stepInOrder(-1);
            searched = true;
        } catch (const Error&) {
            r = 0; // its old key is gone from the index too
        }
        setBulkReading(wasBulk);
    }
    if (r != 0) {
        positionOn(r);
        bof_ = eof_ = false;
    } else if (searched) {
        clearPosition();
    } else {
        first();
    }
}

} // namespace dbase
