#include "TableInternals.h"

#include "IndexKey.h"
#include "MdxLayout.h"
#include "NumberText.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace dbase {

using namespace table_detail;

static_assert(Table::kMaxExpressionLength == mdx::kTagExpressionSize - 1, "the expression and its NUL");

// ---------------------------------------------------------------------------------------------
// The production index

std::string Table::indexPath() const {
    const std::string folder = folderOf(path_);
    const std::string name = tableNameOf(path_) + ".MDX";
    return findFileIgnoringCase(folder, name).value_or(folder + name);
}

// Opens the production index the header announces and compiles its tags' expressions. An
// index that cannot be read, or holds a tag whose expression the engine cannot evaluate, does
// not keep the records from being read: the table opens, and everything that would use or
// change the index reports the problem until a new index replaces it. A tag whose stored key
// size does not match its expression is likewise unusable until the indexes are rebuilt.
void Table::openIndex() {
    Impl& d = *impl_;
    d.mdx.close();
    tagExpressions_.clear();
    tagProblems_.clear();
    indexProblem_.clear();
    collationProblem_.clear();
    indexInterrupted_ = false;
    selectedTag_ = -1;
    d.cursorStale = true;
    if (mdxFlag_ == 0) {
        selectedName_.clear();
        return;
    }
    try {
        d.mdx.open(indexPath(), access_ == Access::ReadWrite, share_ == ShareMode::Shared);
        // A table's index is named after it, and says so inside: an index copied or renamed
        // beside another table describes other records.
        const std::string& madeFor = d.mdx.tableName();
        const std::string name = tableNameOf(path_).substr(0, mdx::kFileNameSize - 1);
        if (!madeFor.empty() && !sameName(madeFor, name))
            throw Error("The index " + d.mdx.path() + " was made for table " + madeFor + ", not " + name +
                        "; rebuild the indexes");
        // The index says how it sorts; an index this engine rebuilt says 0 when the table's
        // driver sorts otherwise.
        const uint8_t driver = d.mdx.languageDriver();
        d.mdx.setByteOrder(sortsByBytes(driver));
        if (!d.mdx.isByteOrder())
            collationProblem_ = "The index " + d.mdx.path() + " sorts text by language driver " +
                                std::to_string(driver) +
                                ", which this program cannot keep up to date; rebuild the indexes";
        const bool ansi = codePage() == 1252 || codePage() == 0;
        for (const MdxTag& tag : d.mdx.tags()) {
            try {
                tagExpressions_.push_back(KeyExpression::compile(tag.expression, *fields_, ansi));
            } catch (const Error& e) {
                throw Error("Tag " + tag.name + " of " + d.mdx.path() + " cannot be used: " + e.what());
            }
            const KeyExpression& e = tagExpressions_.back();
            std::string problem;
            if (static_cast<char>(e.type()) != tag.keyType || e.length() != tag.keyLength)
                problem = "Tag " + tag.name + " of " + d.mdx.path() + " does not match its expression " +
                          tag.expression + "; rebuild the indexes";
            tagProblems_.push_back(problem);
        }
    } catch (const Error& e) {
        indexProblem_ = e.what();
        indexInterrupted_ = dynamic_cast<const IndexInterrupted*>(&e) != nullptr;
        d.mdx.close();
        tagExpressions_.clear();
        tagProblems_.clear();
        selectedName_.clear();
        return;
    }
    const int t = selectedName_.empty() ? -1 : d.mdx.findTag(selectedName_);
    if (t >= 0 && tagProblems_[static_cast<size_t>(t)].empty())
        selectedTag_ = t;
    else
        selectedName_.clear();
}

void Table::requireExclusive(const char* operation) const {
    requireWritable();
    if (share_ != ShareMode::Exclusive)
        throw Error(std::string("Cannot ") + operation + ": " + path_ + " needs exclusive use");
}

void Table::requireIndexUsable() const {
    if (!indexProblem_.empty()) throw Error(indexProblem_);
    if (!collationProblem_.empty()) throw Error(collationProblem_);
    for (const std::string& problem : tagProblems_)
        if (!problem.empty()) throw Error(problem);
}

void Table::setIndexFlag(bool on) {
    const unsigned char flag = on ? 1 : 0;
    impl_->file.writeAt(&flag, 1, layout::kMdxFlag);
    mdxFlag_ = flag;
}

// The keys of the record about to be saved as recno: its new keys in every tag, and for an edit
// the old ones out where they differ. Returns whether its place in the selected tag changes.
bool Table::updateKeys(const std::string* before, uint32_t recno) {
    Impl& d = *impl_;
    if (!d.mdx.isOpen()) return false;
    bool moved = false;
    std::string oldKey;
    for (size_t t = 0; t < tagExpressions_.size(); ++t) {
        const KeyExpression& e = tagExpressions_[t];
        e.evaluate(current_, d.key);
        if (before) {
            d.scratch.bytes() = *before;
            e.evaluate(d.scratch, oldKey);
            if (oldKey == d.key) continue;
            // An entry that is not there (an index another program kept differently) is no
            // reason to refuse the change: the new key goes in all the same.
            d.mdx.remove(static_cast<int>(t), oldKey, recno);
        }
        if (static_cast<int>(t) == selectedTag_) moved = true;
        d.mdx.insert(static_cast<int>(t), d.key, recno);
    }
    d.cursorStale = true;
    return moved;
}

IndexBuilder::IndexBuilder(const std::vector<std::pair<std::string, std::string>>& definitions,
                           const std::vector<FieldDef>& fields, int codePage, uint32_t records) {
    const bool ansi = codePage == 1252 || codePage == 0;
    for (const auto& [name, expression] : definitions) {
        expressions_.push_back(KeyExpression::compile(expression, fields, ansi));
        const KeyExpression& e = expressions_.back();
        TagBuild b;
        b.name = name;
        b.expression = expression;
        b.keyType = static_cast<char>(e.type());
        b.keyLength = e.length();
        b.fieldTag = e.fields().size() == 1;
        b.keys.reserve(size_t(records) * static_cast<size_t>(b.keyLength));
        b.recnos.reserve(records);
        builds_.push_back(std::move(b));
    }
}

void IndexBuilder::add(const Record& record, uint32_t recno) {
    for (size_t t = 0; t < builds_.size(); ++t) {
        expressions_[t].evaluate(record, key_);
        builds_[t].keys += key_;
        builds_[t].recnos.push_back(recno);
    }
}

void IndexBuilder::write(File& out, const std::string& tableName, uint8_t languageDriver) {
    for (TagBuild& b : builds_) {
        // Equal keys keep record order, as dBASE builds them.
        const auto len = static_cast<size_t>(b.keyLength);
        std::vector<uint32_t> order(b.recnos.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        const char* keys = b.keys.data();
        if (b.keyType == 'C')
            std::stable_sort(order.begin(), order.end(), [keys, len](uint32_t x, uint32_t y) {
                return std::memcmp(keys + x * len, keys + y * len, len) < 0;
            });
        else
            std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
                return index_key::compare(b.keyType, std::string_view(keys + x * len, len),
                                          std::string_view(keys + y * len, len)) < 0;
            });
        std::string sorted;
        sorted.reserve(b.keys.size());
        std::vector<uint32_t> recnos;
        recnos.reserve(order.size());
        for (uint32_t i : order) {
            sorted.append(keys + i * len, len);
            recnos.push_back(b.recnos[i]);
        }
        b.keys = std::move(sorted);
        b.recnos = std::move(recnos);
    }
    // An index this engine keeps sorts by bytes; one made for a driver that sorts otherwise says
    // so with language 0.
    MdxFile::write(out, tableName, sortsByBytes(languageDriver) ? languageDriver : 0, builds_);
}

// Writes a new index file with these tags (name, expression) built from every record, deleted
// ones included, and opens it. No tags: the index file goes and the flag is cleared.
void Table::writeIndexFile(const std::vector<std::pair<std::string, std::string>>& definitions) {
    requireExclusive("change the indexes");
    Impl& d = *impl_;
    IndexBuilder tags(definitions, *fields_, codePage(), recordCount_);
    if (tags.empty()) {
        d.mdx.close();
        setIndexFlag(false);
        std::error_code ec;
        std::filesystem::remove(indexPath(), ec);
        openIndex();
        return;
    }
    for (uint32_t r = 1; r <= recordCount_; ++r) {
        readRecord(r);
        tags.add(d.candidate, r);
    }
    AtomicFile out(indexPath());
    tags.write(out.file(), tableNameOf(path_), languageDriver_);
    out.commit();
    if (!mdxFlag_) setIndexFlag(true);
    openIndex();
}

IndexDefinition Table::definitionOf(int t) const {
    const MdxTag& tag = impl_->mdx.tags()[static_cast<size_t>(t)];
    const KeyExpression& e = tagExpressions_[static_cast<size_t>(t)];
    return IndexDefinition{tag.name, tag.expression, static_cast<KeyType>(tag.keyType), tag.keyLength,
                           e.fields(), e.isCaseInsensitive()};
}

std::vector<IndexDefinition> Table::indexes() const {
    std::vector<IndexDefinition> out;
    for (size_t t = 0; t < tagExpressions_.size(); ++t) out.push_back(definitionOf(static_cast<int>(t)));
    return out;
}

void Table::addIndex(const std::string& name, const std::string& expression) {
    requireExclusive("add an index");
    const bool nameOk = !name.empty() && name.size() <= 10 &&
                        std::all_of(name.begin(), name.end(), [](char c) {
                            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                   (c >= '0' && c <= '9') || c == '_';
                        }) &&
                        !(name[0] >= '0' && name[0] <= '9');
    if (!nameOk) throw Error("Index tag name " + inQuotes(name) + " is not 1 to 10 letters, digits or _");
    if (expression.size() > kMaxExpressionLength)
        throw Error("The index expression is " + std::to_string(expression.size()) +
                    " characters long; an index tag holds at most " +
                    std::to_string(kMaxExpressionLength));
    KeyExpression::compile(expression, *fields_); // fails before anything is written
    std::vector<std::pair<std::string, std::string>> definitions;
    for (const IndexDefinition& d : indexes())
        if (!sameName(d.name, name)) definitions.emplace_back(d.name, d.expression);
    if (definitions.size() >= static_cast<size_t>(mdx::kMaxTags))
        throw Error("Cannot add index tag " + name + ": " + indexPath() + " is full");
    definitions.emplace_back(name, expression);
    writeIndexFile(definitions);
}

void Table::deleteIndex(const std::string& name) {
    requireExclusive("delete an index");
    std::vector<std::pair<std::string, std::string>> definitions;
    bool found = false;
    for (const IndexDefinition& d : indexes()) {
        if (sameName(d.name, name))
            found = true;
        else
            definitions.emplace_back(d.name, d.expression);
    }
    if (!found) throw Error("Index tag " + inQuotes(name) + " not found in " + path_);
    if (sameName(selectedName_, name)) selectedName_.clear();
    writeIndexFile(definitions);
}

void Table::reindex() {
    requireExclusive("rebuild the indexes");
    if (state_ != State::Browse) post();
    const auto definitions = indexDefinitionsForRebuild();
    if (!definitions.empty()) writeIndexFile(definitions);
}

// The tags to build again: as the open index has them, or, when it cannot be used (trees damaged,
// a change left half-done), as its file still lists them.
std::vector<std::pair<std::string, std::string>> Table::indexDefinitionsForRebuild() {
    std::vector<std::pair<std::string, std::string>> definitions;
    if (indexProblem_.empty()) {
        for (const IndexDefinition& d : indexes()) definitions.emplace_back(d.name, d.expression);
    } else if (mdxFlag_ != 0) {
        definitions = MdxFile::readDefinitions(indexPath());
    }
    return definitions;
}

// Builds the tags again when a program stopped in the middle of changing them. The sole user does
// it at once; a shared user does it when no one else has the table open, taking it for sole use
// for that long. Otherwise the index stays unusable until someone rebuilds it.
void Table::repairInterruptedIndex() {
    if (!indexInterrupted_ || access_ != Access::ReadWrite) return;
    File& file = impl_->file;
    if (share_ == ShareMode::Exclusive) {
        reindex();
        return;
    }
    // Our own shared lock turns into the exclusive one when no one else holds a lock.
    if (!file.tryLock(lock_range::kWholeFileStart, lock_range::kWholeFileLength, true)) return;
    share_ = ShareMode::Exclusive;
    std::string failure;
    try {
        reindex();
    } catch (const Error& e) {
        failure = e.what();
    }
    share_ = ShareMode::Shared;
    // Back to shared use without letting go in between.
    file.tryLock(lock_range::kOpenMarker, 1, false);
    file.unlock(lock_range::kOpenMarker + 1, lock_range::kWholeFileLength - 1);
    openIndex(); // the index as shared users keep it
    if (!failure.empty() && indexProblem_.empty()) indexProblem_ = failure;
}

void Table::selectIndex(const std::string& name) {
    requireOpen();
    if (state_ != State::Browse) post();
    if (name.empty()) {
        selectedTag_ = -1;
        selectedName_.clear();
        return;
    }
    if (!indexProblem_.empty()) throw Error(indexProblem_);
    const int t = impl_->mdx.isOpen() ? impl_->mdx.findTag(name) : -1;
    if (t < 0) throw Error("Index tag " + inQuotes(name) + " not found in " + path_);
    if (!tagProblems_[static_cast<size_t>(t)].empty()) throw Error(tagProblems_[static_cast<size_t>(t)]);
    selectedTag_ = t;
    selectedName_ = impl_->mdx.tags()[static_cast<size_t>(t)].name;
    impl_->cursorStale = true;
    if (recno_ == 0) first();
}

std::optional<IndexDefinition> Table::selectedDefinition() const {
    if (!indexed()) return std::nullopt;
    return definitionOf(selectedTag_);
}

std::string Table::keyForLookup(std::string_view value, bool pad) const {
    const MdxTag& tag = impl_->mdx.tags()[static_cast<size_t>(selectedTag_)];
    switch (tag.keyType) {
    case 'N': {
        if (!number_text::parse(value)) throw Error(inQuotes(value) + " is not a number");
        return index_key::numericFromText(value);
    }
    case 'D': {
        std::string_view v = value;
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        if (v.empty()) return index_key::dateKey(Date{});
        const auto date = dateFormat_.parse(v);
        if (!date) throw Error(inQuotes(value) + " is not a valid date");
        return index_key::dateKey(*date);
    }
    default: {
        std::string key(value.substr(0, static_cast<size_t>(tag.keyLength)));
        if (pad) key.resize(static_cast<size_t>(tag.keyLength), ' ');
        return key;
    }
    }
}

bool Table::findKey(std::string_view value) {
    requireOpen();
    if (!indexed()) throw Error("Cannot look up a key: no index is selected for " + path_);
    if (state_ != State::Browse) post();
    Impl& d = *impl_;
    const std::string key = keyForLookup(value, true);
    const MdxTag tag = d.mdx.tags()[static_cast<size_t>(selectedTag_)];
    MdxCursor c;
    for (bool on = d.mdx.seek(selectedTag_, key, c); on; on = d.mdx.next(c)) {
        if (d.mdx.compare(tag, d.mdx.key(c), key) != 0) break;
        const uint32_t r = d.mdx.recno(c);
        checkIndexedRecord(r);
        if (!visible(r, false)) continue;
        d.cursor = std::move(c);
        d.cursorStale = false;
        positionOn(r);
        bof_ = eof_ = false;
        return true;
    }
    return false;
}

bool Table::findNearest(std::string_view value) {
    requireOpen();
    if (!indexed()) throw Error("Cannot look up a key: no index is selected for " + path_);
    if (state_ != State::Browse) post();
    Impl& d = *impl_;
    const std::string key = keyForLookup(value, false);
    if (const uint32_t r = walkIndex(d.mdx.seek(selectedTag_, key, d.cursor), 1)) {
        positionOn(r);
        bof_ = eof_ = false;
        return true;
    }
    last();
    return false;
}

std::string Table::verifyIndexes() {
    requireOpen();
    Impl& d = *impl_;
    if (!indexProblem_.empty()) return indexProblem_;
    if (!d.mdx.isOpen()) return {};
    for (size_t t = 0; t < tagExpressions_.size(); ++t) {
        if (!tagProblems_[t].empty()) return tagProblems_[t];
        const std::string name = d.mdx.tags()[t].name;
        std::vector<uint8_t> seen(size_t(recordCount_) + 1, 0);
        uint32_t count = 0;
        std::string fault;
        try {
            d.mdx.walk(static_cast<int>(t), [&](uint32_t r, std::string_view key) {
                if (!fault.empty()) return;
                if (r < 1 || r > recordCount_) {
                    fault = "it names record " + std::to_string(r) + ", which does not exist";
                    return;
                }
                if (seen[r]) {
                    fault = "record " + std::to_string(r) + " appears twice";
                    return;
                }
                seen[r] = 1;
                ++count;
                readRecord(r, false, false);
                tagExpressions_[t].evaluate(d.candidate, d.key);
                if (d.key != key) fault = "the key of record " + std::to_string(r) + " is not the one its fields give";
            });
        } catch (const Error& e) {
            return e.what();
        }
        if (fault.empty() && count != recordCount_) {
            uint32_t missing = 1;
            while (missing <= recordCount_ && seen[missing]) ++missing;
            fault = "record " + std::to_string(missing) + " is missing";
        }
        if (!fault.empty()) return "Tag " + name + " of " + d.mdx.path() + ": " + fault;
    }
    return {};
}

} // namespace dbase
