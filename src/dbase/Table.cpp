#include "TableInternals.h"

#include "DbfHeader.h"
#include "IndexKey.h"
#include "MdxLayout.h"
#include "NumberText.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace dbase {

using namespace table_detail;

namespace {

void validateFieldDefs(const std::string& path, const std::vector<FieldDef>& fields) {
    if (fields.empty() || fields.size() > 255)
        throw Error("Cannot create " + path + ": a table needs 1 to 255 fields");
    uint32_t length = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        const std::string where = "Cannot create " + path + ": field " + inQuotes(f.name);
        if (f.name.empty() || f.name.size() > layout::kMaxFieldNameLength)
            throw Error(where + " needs a name of 1 to 10 characters");
        for (char c : f.name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_'))
                throw Error(where + " has a character that is not allowed in a field name");
        for (size_t j = 0; j < i; ++j)
            if (sameName(fields[j].name, f.name)) throw Error(where + " is defined twice");
        bool ok = false;
        switch (f.type) {
        case 'C': ok = f.width >= 1 && f.width <= layout::kMaxCharacterWidth && f.decimals == 0; break;
        case 'N':
        case 'F':
            ok = f.width >= 1 && f.width <= layout::kMaxNumericWidth && f.decimals >= 0 &&
                 (f.decimals == 0 || f.decimals <= f.width - 2);
            break;
        case 'D': ok = f.width == 8 && f.decimals == 0; break;
        case 'L': ok = f.width == 1 && f.decimals == 0; break;
        default: ok = false;
        }
        if (!ok) throw Error(where + " has an invalid type, width or decimals");
        length += static_cast<uint32_t>(f.width);
    }
    if (length > layout::kMaxRecordLength) throw Error("Cannot create " + path + ": records too long");
}

} // namespace

FieldDef columnFor(const ColumnDef& column) {
    switch (column.kind) {
    case ColumnKind::Character: return FieldDef{column.name, 'C', column.width, 0, 0};
    case ColumnKind::Integer: return FieldDef{column.name, 'N', 11, 0, 0};
    case ColumnKind::Float: return FieldDef{column.name, 'N', 20, 4, 0};
    case ColumnKind::Date: return FieldDef{column.name, 'D', 8, 0, 0};
    }
    return {};
}

Table::Table() : impl_(std::make_unique<Impl>()) {}

Table::~Table() {
    try {
        close();
    } catch (...) {
        // A destructor cannot report; close() explicitly to see the error.
    }
}

// ---------------------------------------------------------------------------------------------
// Creating

void Table::create(const std::string& path, const std::vector<ColumnDef>& columns) {
    std::vector<FieldDef> fields;
    fields.reserve(columns.size());
    for (const ColumnDef& c : columns) fields.push_back(columnFor(c));
    create(path, fields);
}

void Table::create(const std::string& path, const std::vector<FieldDef>& fields) {
    validateFieldDefs(path, fields);
    const std::string folder = folderOf(path);

    // Never replace a table someone has open.
    {
        File existing;
        if (existing.tryOpen(path, File::Mode::ReadWrite) &&
            !existing.tryLock(lock_range::kWholeFileStart, lock_range::kWholeFileLength, true))
            throw LockError("Cannot replace " + path + ": the table is in use");
    }

    const size_t headerLength = layout::kHeaderSize + fields.size() * layout::kDescriptorSize + 1;
    std::vector<unsigned char> bytes(headerLength + 1, 0);
    unsigned char* h = bytes.data();
    h[layout::kVersion] = layout::kVersionDbase;
    stampToday(h);
    put32(h + layout::kRecordCount, 0);
    put16(h + layout::kHeaderLength, static_cast<uint32_t>(headerLength));
    uint32_t recordLength = 1;
    for (const FieldDef& f : fields) recordLength += static_cast<uint32_t>(f.width);
    put16(h + layout::kRecordLength, recordLength);
    h[layout::kLanguageDriver] = layout::kLanguageDriver1252;
    for (size_t i = 0; i < fields.size(); ++i) {
        unsigned char* d = h + layout::kHeaderSize + i * layout::kDescriptorSize;
        std::memcpy(d + layout::kFieldName, fields[i].name.data(), fields[i].name.size());
        d[layout::kFieldType] = static_cast<unsigned char>(fields[i].type);
        d[layout::kFieldWidth] = static_cast<unsigned char>(fields[i].width);
        d[layout::kFieldDecimals] = static_cast<unsigned char>(fields[i].decimals);
    }
    bytes[headerLength - 1] = layout::kHeaderTerminator;
    bytes[headerLength] = layout::kEndOfFile;

    AtomicFile out(path);
    out.file().writeAt(bytes.data(), bytes.size(), 0);
    out.commit();

    // An index left by the table this one replaces would describe records that are gone.
    if (auto mdx = findFileIgnoringCase(folder, tableNameOf(path) + ".MDX")) {
        std::error_code ec;
        std::filesystem::remove(*mdx, ec);
        if (ec) throw Error("Cannot remove the old index " + *mdx + ": " + ec.message());
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void Table::open(const std::string& folder, const std::string& name, ShareMode share,
                 Access access) {
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    const auto found = findFileIgnoringCase(dir, name + ".DBF");
    openFile(found ? *found : dir + name + ".DBF", share, access);
}

void Table::openFile(const std::string& path, ShareMode share, Access access) {
    close();
    File& file = impl_->file;
    const bool writable = access == Access::ReadWrite;
    // An exclusive lock needs a descriptor open for writing, even for reading alone.
    bool canWrite = writable || share == ShareMode::Exclusive;
    if (!file.tryOpen(path, canWrite ? File::Mode::ReadWrite : File::Mode::Read)) {
        if (writable || !file.tryOpen(path, File::Mode::Read))
            file.open(path, writable ? File::Mode::ReadWrite : File::Mode::Read);
        canWrite = false;
    }
    const bool locked =
        share == ShareMode::Exclusive
            ? file.tryLock(lock_range::kWholeFileStart, lock_range::kWholeFileLength, canWrite)
            : file.tryLock(lock_range::kOpenMarker, 1, false);
    if (!locked) {
        file.close();
        throw LockError(share == ShareMode::Exclusive
                            ? "Cannot open " + path + " for exclusive use: the table is in use"
                            : "Cannot open " + path + ": the table is in exclusive use");
    }
    path_ = path;
    share_ = share;
    access_ = access;
    try {
        loadHeader();
    } catch (...) {
        file.close();
        path_.clear();
        throw;
    }
    impl_->modified = false;
    impl_->recordLock.release();
    current_ = Record(fields_, &dateFormat_);
    impl_->candidate = Record(fields_, &dateFormat_);
    impl_->scratch = Record(fields_, &dateFormat_);
    try {
        openIndex();
        state_ = State::Browse;
        repairInterruptedIndex();
    } catch (...) {
        state_ = State::Closed;
        impl_->mdx.close();
        file.close();
        path_.clear();
        throw;
    }
    first();
}

void Table::close() {
    if (state_ == State::Closed) return;
    if (state_ == State::Edit || state_ == State::Insert) cancel();
    File& file = impl_->file;
    std::string error;
    if (impl_->bulk) {
        try {
            endBulkAppend();
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    if (impl_->modified && access_ == Access::ReadWrite) {
        try {
            writeHeaderUpdate();
        } catch (const Error& e) {
            error = e.what();
        }
    }
    impl_->map.reset();
    file.close();
    impl_->mdx.close();
    tagExpressions_.clear();
    selectedTag_ = -1;
    selectedName_.clear();
    state_ = State::Closed;
    impl_->dropCache();
    impl_->modified = false;
    recno_ = 0;
    bof_ = eof_ = true;
    if (!error.empty()) throw Error(error);
}

// Validates the header and field descriptors and finds the number of records present.
void Table::loadHeader() {
    File& file = impl_->file;
    std::vector<unsigned char> first(
        static_cast<size_t>(std::min<uint64_t>(file.size(), DbfHeader::kLongestHeader)));
    first.resize(file.readAt(first.data(), first.size(), 0));
    // The size is measured after the header was read: a shared user may append meanwhile, and
    // the file only grows under a count once it holds the record that count includes.
    DbfHeader h = DbfHeader::check(first, file.size());
    if (!h.sound()) throw Error(path_ + " " + h.problem);

    version_ = h.version;
    headerLength_ = h.headerLength;
    recordLength_ = h.recordLength;
    languageDriver_ = h.languageDriver;
    mdxFlag_ = h.mdxFlag;
    lastUpdate_ = h.lastUpdate;
    fields_ = std::make_shared<const std::vector<FieldDef>>(std::move(h.fields));
    impl_->dropCache();
    impl_->tailCut = false;
    recordCount_ = h.recordCount;
    syncRecordCount();

    if (mdxFlag_ != 0) {
        const std::string folder = folderOf(path_);
        const std::string stem = tableNameOf(path_);
        if (!findFileIgnoringCase(folder, stem + ".MDX"))
            throw Error("The production index " + folder + stem + ".MDX of " + path_ +
                        " is missing");
    }
}

// The records present: the header's count, and after it every whole record that a writer
// appended without getting to update the count (a crash between the two writes). A record is
// taken only when it starts with a deletion mark, so trailing bytes that are not records (an
// end-of-file byte, padding) never become records.
void Table::syncRecordCount() {
    File& file = impl_->file;
    unsigned char h[layout::kHeaderSize];
    file.readExact(h, sizeof h, 0);
    uint32_t count = get32(h + layout::kRecordCount);
    const uint64_t present = (file.size() - headerLength_) / recordLength_;
    while (count < present) {
        unsigned char mark = 0;
        file.readAt(&mark, 1, headerLength_ + uint64_t(count) * recordLength_);
        if (mark != layout::kLiveMark && mark != layout::kDeletedMark) break;
        ++count;
    }
    recordCount_ = count;
}

// Writes the date of this change and, for the sole user, the record count: shared writers keep
// the count right as they append, an exclusive one writes it when it is done.
void Table::writeHeaderUpdate() {
    File& file = impl_->file;
    const bool shared = share_ == ShareMode::Shared;
    RangeLock header;
    if (shared) header = RangeLock::wait(file, lock_range::kHeader, lock_range::kHeaderLength, true);
    unsigned char h[layout::kHeaderSize];
    file.readExact(h, sizeof h, 0);
    if (!shared) put32(h + layout::kRecordCount, recordCount_);
    stampToday(h);
    file.writeAt(h + layout::kUpdateYear, 7, layout::kUpdateYear);
}

int Table::codePage() const { return codePageOf(languageDriver_); }

void Table::requireOpen() const {
    if (state_ == State::Closed) throw Error("The table is not open");
}

void Table::requireWritable() const {
    requireOpen();
    if (access_ == Access::ReadOnly) throw Error("Cannot modify " + path_ + ": it is open read-only");
}

void Table::requireEditing(const char* operation) const {
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(std::string("Cannot ") + operation + ": the table is not being edited");
}

// ---------------------------------------------------------------------------------------------
// Fields

const FieldDef& Table::field(int index) const {
    requireOpen();
    if (index < 0 || index >= fieldCount())
        throw Error("Field number " + std::to_string(index + 1) + " does not exist in " + path_);
    return (*fields_)[static_cast<size_t>(index)];
}

int Table::findField(std::string_view name) const {
    if (!fields_) return -1;
    for (size_t i = 0; i < fields_->size(); ++i)
        if (sameName((*fields_)[i].name, name)) return static_cast<int>(i);
    return -1;
}

int Table::fieldIndex(std::string_view name) const {
    requireOpen();
    const int index = findField(name);
    if (index < 0) throw Error("Field " + inQuotes(name) + " not found in " + path_);
    return index;
}

void Table::setDateFormat(const DateFormat& format) { dateFormat_ = format; }

std::string Table::text(int index) const {
    field(index); // throws for a field that does not exist
    return current_.text(index);
}

double Table::number(int index) const {
    field(index);
    return current_.number(index);
}

Date Table::date(int index) const {
    field(index);
    return current_.date(index);
}


// ---------------------------------------------------------------------------------------------
// Pack

void Table::pack() {
    requireWritable();
    if (share_ != ShareMode::Exclusive) throw Error("Packing " + path_ + " needs exclusive use");
    if (state_ != State::Browse) post();
    Impl& d = *impl_;
    // Record numbers change, so every tag is built again, from the records as they are copied.
    // The expressions are compiled (and a broken index's definitions read) before anything is
    // written.
    IndexBuilder tags(indexDefinitionsForRebuild(), *fields_, codePage(), recordCount_);
    AtomicFile table(path_);
    // Whoever opens the path after the rename finds the new file already taken.
    table.file().tryLock(lock_range::kWholeFileStart, lock_range::kWholeFileLength, true);
    std::vector<unsigned char> header(headerLength_);
    d.file.readExact(header.data(), header.size(), 0);
    uint32_t kept = 0;
    uint64_t offset = headerLength_;
    std::string block;
    for (uint32_t r = 1; r <= recordCount_; ++r) {
        readRecord(r);
        const std::string& bytes = d.candidate.bytes();
        if (bytes[0] == static_cast<char>(layout::kDeletedMark)) continue;
        block += bytes;
        tags.add(d.candidate, ++kept);
        if (block.size() >= kCacheBytes) {
            table.file().writeAt(block.data(), block.size(), offset);
            offset += block.size();
            block.clear();
        }
    }
    block.push_back(static_cast<char>(layout::kEndOfFile));
    table.file().writeAt(block.data(), block.size(), offset);
    put32(header.data() + layout::kRecordCount, kept);
    stampToday(header.data());
    table.file().writeAt(header.data(), header.size(), 0);
    // Both new files are whole before either takes the place of the old one: a full disk leaves
    // the old table and index as they were.
    std::optional<AtomicFile> index;
    if (!tags.empty()) {
        index.emplace(indexPath());
        tags.write(index->file(), tableNameOf(path_), languageDriver_);
    }
    // Between the two renames the old index names records by their old numbers: should the
    // program stop there, the next opener must know.
    if (index) {
        d.mdx.close();
        MdxFile::markChanging(indexPath());
    }
    table.commit();
    d.map.reset();
    d.file = table.release();
    d.modified = false;
    loadHeader();
    if (index) index->commit();
    openIndex();
    first();
    if (!indexProblem_.empty()) throw Error(indexProblem_);
}

} // namespace dbase
