#include "TableInternals.h"

#include "IndexKey.h"
#include "MdxLayout.h"
#include "NumberText.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>

namespace dbase {

using namespace table_detail;

// A bulk append writes its records in blocks of about this size.
constexpr size_t kBulkBytes = 1024 * 1024;

// ---------------------------------------------------------------------------------------------
// Editing
//
// The locks a change takes, in this order and never the other way round, so that no two users
// can wait for each other:
//   1. record n: from edit() to post() or cancel(). No one else changes the record meanwhile, so
//      the keys it had when edit() read it are the keys the index holds for it.
//   2. the index: for one post(), from before its first key is written until the record itself
//      is written. No one reads a tree half-changed, or finds a record's new keys without the
//      record (or the record without its keys).
//   3. header and appending: while a new record takes its number, is written and counted.
//   4. the new record: tried (never waited for) when it takes its number, held to the end of
//      post(), so that no one edits a record whose keys are not in yet.
// Readers take the index lock shared for each step that reads the tree; records are read
// without locks.

void Table::edit() {
    requireWritable();
    if (state_ == State::Edit || state_ == State::Insert) return;
    requireIndexUsable();
    if (recno_ == 0) throw Error("Cannot edit: there is no current record");
    Impl& d = *impl_;
    if (share_ == ShareMode::Shared) {
        d.recordLock = RangeLock::attempt(d.file, lock_range::record(recno_), 1, true);
        if (!d.recordLock) throw LockError("Record " + std::to_string(recno_) + " is locked by another user");
    }
    // Edit what is on disk now: another user may have changed the record since we read it.
    try {
        readRecord(recno_, true);
    } catch (...) {
        d.recordLock.release();
        throw;
    }
    positionOn(recno_);
    saved_ = current_.bytes();
    state_ = State::Edit;
}

void Table::insert() {
    requireWritable();
    requireIndexUsable();
    if (state_ != State::Browse) post();
    saved_ = current_.bytes();
    current_.bytes().assign(recordLength_, ' ');
    state_ = State::Insert;
}

// Saves the record: its keys first, then the record. A failure before anything is written leaves
// the files as they were and the table still editing (cancel() ends that); a failure half-way
// leaves the index marked for rebuilding.
void Table::post() {
    requireOpen();
    if (state_ == State::Browse) return;
    Impl& d = *impl_;
    const bool editing = state_ == State::Edit;
    MdxFile::Change change(d.mdx);
    RangeLock appending;
    RangeLock newRecord;
    uint32_t recno = recno_;
    if (!editing) {
        if (share_ == ShareMode::Shared) {
            appending = RangeLock::wait(d.file, lock_range::kHeader, lock_range::kHeaderLength, true);
            syncRecordCount(); // others may have appended since we last looked
        }
        recno = recordCount_ + 1;
        if (share_ == ShareMode::Shared) {
            newRecord = RangeLock::attempt(d.file, lock_range::record(recno), 1, true);
            if (!newRecord) throw LockError("Record " + std::to_string(recno) + " is locked by another user");
        }
        current_.bytes()[0] = static_cast<char>(layout::kLiveMark);
    }
    const bool moved = updateKeys(editing ? &saved_ : nullptr, recno);
    if (editing)
        writeCurrent(recno);
    else
        writeAppended(recno);
    appending.release();
    change.commit();
    d.recordLock.release();
    recno_ = recno;
    movedInOrder_ = !editing || moved; // a new record takes a place of its own
    state_ = State::Browse;
    d.modified = true;
    if (!editing) bof_ = eof_ = false;
}

void Table::cancel() {
    requireOpen();
    if (state_ == State::Browse) return;
    impl_->recordLock.release();
    current_.bytes() = saved_;
    state_ = State::Browse;
}

void Table::remove() {
    requireWritable();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (recno_ == 0) throw Error("Cannot delete: there is no current record");
    if (state_ == State::Browse) edit();
    current_.bytes()[0] = static_cast<char>(layout::kDeletedMark);
    try {
        post();
    } catch (...) {
        cancel(); // the record was not deleted: no deletion mark may linger in the buffer
        throw;
    }
    // The index keeps the deleted record's key, so the cursor can step on from its entry.
    if (const uint32_t r = stepInOrder(1)) {
        positionOn(r);
        bof_ = eof_ = false;
    } else if (const uint32_t p = stepInOrder(-1)) {
        positionOn(p);
        bof_ = false;
        eof_ = true;
    } else {
        clearPosition();
    }
}

void Table::writeCurrent(uint32_t recno) {
    const uint64_t offset = headerLength_ + uint64_t(recno - 1) * recordLength_;
    impl_->file.writeAt(current_.bytes().data(), recordLength_, offset);
    impl_->dropCache();
}

// Writes the current buffer as record recno, the one after the last (under the append lock when
// shared), and counts it.
void Table::writeAppended(uint32_t recno) {
    Impl& d = *impl_;
    if (d.bulk) {
        if (d.bulkRecords.empty()) d.bulkFirst = recno;
        d.bulkRecords += current_.bytes();
        recordCount_ = recno;
        if (d.bulkRecords.size() >= kBulkBytes) flushBulk();
        return;
    }
    const bool shared = share_ == ShareMode::Shared;
    std::string& out = d.appendBuffer;
    out = current_.bytes();
    out.push_back(static_cast<char>(layout::kEndOfFile));
    const uint64_t offset = headerLength_ + uint64_t(recno - 1) * recordLength_;
    d.file.writeAt(out.data(), out.size(), offset);
    // Cut what a crashed writer may have left after the last record. The sole user of the
    // table needs to look only once: after that only it appends.
    if (shared || !d.tailCut) {
        if (d.file.size() > offset + out.size()) d.file.truncate(offset + out.size());
        d.tailCut = !shared;
    }
    recordCount_ = recno;
    if (shared) {
        unsigned char h[layout::kHeaderSize];
        d.file.readExact(h, sizeof h, 0);
        put32(h + layout::kRecordCount, recno);
        stampToday(h);
        d.file.writeAt(h + layout::kUpdateYear, 7, layout::kUpdateYear);
    }
    d.dropCache();
}

void Table::setText(int index, std::string_view text) {
    requireEditing("assign a field");
    const FieldDef& f = field(index);
    std::string& bytes = current_.bytes();
    char* at = bytes.data() + f.offset;
    const auto width = static_cast<size_t>(f.width);
    auto invalid = [&](const char* what) {
        return Error(inQuotes(text) + " is not " + what + " for field " + f.name);
    };
    std::string_view trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);

    switch (f.type) {
    case 'C': {
        std::string_view value = text;
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        if (value.size() > width)
            throw Error(inQuotes(text) + " is too long for field " + f.name + " (" +
                        std::to_string(f.width) + " characters)");
        std::memset(at, ' ', width);
        std::memcpy(at, value.data(), value.size());
        return;
    }
    case 'N':
    case 'F': {
        if (trimmed.empty()) {
            std::memset(at, ' ', width);
            return;
        }
        if (f.decimals == 0 && !number_text::isWholeNumber(trimmed)) throw invalid("a whole number");
        const auto value = number_text::parse(trimmed);
        if (!value) throw invalid("a number");
        const auto stored = number_text::formatForField(*value, f.width, f.decimals);
        if (!stored) throw Error(inQuotes(text) + " does not fit field " + f.name);
        std::memcpy(at, stored->data(), stored->size());
        return;
    }
    case 'D': {
        if (trimmed.empty()) {
            std::memset(at, ' ', width);
            return;
        }
        const auto date = dateFormat_.parse(trimmed);
        if (!date) throw invalid("a valid date");
        setDate(index, *date);
        return;
    }
    case 'L': {
        const std::string upper = [&] {
            std::string u(trimmed);
            for (char& c : u) c = upperAscii(c);
            return u;
        }();
        if (upper.empty()) *at = ' ';
        else if (upper == "T" || upper == "TRUE" || upper == "Y" || upper == "YES") *at = 'T';
        else if (upper == "F" || upper == "FALSE" || upper == "N" || upper == "NO") *at = 'F';
        else throw invalid("a logical value");
        return;
    }
    default: throw Error("Field " + f.name + " cannot be assigned as text");
    }
}

void Table::setInteger(int index, int64_t value) { setNumber(index, static_cast<double>(value)); }

void Table::setNumber(int index, double value) {
    requireEditing("assign a field");
    const FieldDef& f = field(index);
    if (f.type != 'N' && f.type != 'F') throw Error("Field " + f.name + " does not hold numbers");
    const auto text = number_text::formatForField(value, f.width, f.decimals);
    if (!text) {
        std::string shown;
        number_text::appendShortest(std::to_string(value), shown);
        throw Error(inQuotes(shown) + " does not fit field " + f.name);
    }
    std::memcpy(current_.bytes().data() + f.offset, text->data(), text->size());
}

void Table::setDate(int index, const Date& value) {
    requireEditing("assign a field");
    const FieldDef& f = field(index);
    if (f.type != 'D') throw Error("Field " + f.name + " does not hold dates");
    if (!value.isValid())
        throw Error(inQuotes(std::to_string(value.year) + "-" + std::to_string(value.month) + "-" +
                           std::to_string(value.day)) +
                    " is not a valid date for field " + f.name);
    const std::string stored = value.toStorage();
    std::memcpy(current_.bytes().data() + f.offset, stored.data(), stored.size());
}

void Table::clear(int index) {
    requireEditing("clear a field");
    const FieldDef& f = field(index);
    std::memset(current_.bytes().data() + f.offset, ' ', static_cast<size_t>(f.width));
}

// ---------------------------------------------------------------------------------------------
// Bulk append

bool Table::bulkAppending() const {
    return impl_->bulk;
}

void Table::beginBulkAppend() {
    requireWritable();
    requireExclusive("append in bulk");
    requireIndexUsable();
    Impl& d = *impl_;
    if (d.bulk) return;
    if (state_ != State::Browse) post();
    d.bulkTags = indexDefinitionsForRebuild();
    if (d.mdx.isOpen()) {
        d.mdx.close();
        MdxFile::markChanging(indexPath());
    }
    // Until the end the records are read in record order: no tree describes them meanwhile.
    tagExpressions_.clear();
    tagProblems_.clear();
    selectedTag_ = -1;
    d.cursorStale = true;
    d.bulk = true;
}

// The records waiting, and the end-of-file byte after them, in one write. A write that fails
// takes the file back to the last whole record before the block, so no part of the block is
// taken for records later; the count goes back with it.
void Table::flushBulk() {
    Impl& d = *impl_;
    if (d.bulkRecords.empty()) return;
    const uint64_t offset = headerLength_ + uint64_t(d.bulkFirst - 1) * recordLength_;
    d.bulkRecords.push_back(static_cast<char>(layout::kEndOfFile));
    try {
        d.file.writeAt(d.bulkRecords.data(), d.bulkRecords.size(), offset);
        if (!d.tailCut) {
            const uint64_t end = offset + d.bulkRecords.size();
            if (d.file.size() > end) d.file.truncate(end);
            d.tailCut = true;
        }
    } catch (...) {
        d.bulkRecords.clear();
        recordCount_ = d.bulkFirst - 1;
        d.tailCut = false;
        d.dropCache();
        try {
            d.file.truncate(offset);
            const char end = static_cast<char>(layout::kEndOfFile);
            d.file.writeAt(&end, 1, offset);
        } catch (...) {
            // The count in the header is what others go by; it is written at the end.
        }
        throw;
    }
    d.bulkRecords.clear();
    d.dropCache();
}

void Table::endBulkAppend() {
    Impl& d = *impl_;
    if (!d.bulk) return;
    std::exception_ptr failure;
    try {
        if (state_ != State::Browse) post();
    } catch (...) {
        failure = std::current_exception();
        cancel();
    }
    d.bulk = false;
    try {
        flushBulk();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    try {
        writeHeaderUpdate();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    // The tags are built from what the file holds, whatever failed above. Should this fail too,
    // the index stays marked as being changed and is built again by the next opener.
    const auto tags = std::move(d.bulkTags);
    d.bulkTags.clear();
    if (!tags.empty())
        writeIndexFile(tags);
    else
        openIndex();
    if (failure) std::rethrow_exception(failure);
}

} // namespace dbase
