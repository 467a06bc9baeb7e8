#pragma once

// What the parts of Table share: its private state and a few small helpers. Only the Table*.cpp
// files include this.

#include "Table.h"

#include "Bytes.h"
#include "DbfLayout.h"
#include "File.h"
#include "MdxFile.h"
#include "RangeLock.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace dbase::table_detail {

constexpr size_t kCacheBytes = 256 * 1024;

using bytes::get16;
using bytes::get32;
using bytes::put16;
using bytes::put32;

inline char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

inline std::string inQuotes(std::string_view value) { return "'" + std::string(value) + "'"; }

inline void stampToday(unsigned char* header) {
    using namespace std::chrono;
    const year_month_day today{floor<days>(system_clock::now())};
    header[layout::kUpdateYear] = static_cast<unsigned char>(static_cast<int>(today.year()) - 1900);
    header[layout::kUpdateMonth] = static_cast<unsigned char>(static_cast<unsigned>(today.month()));
    header[layout::kUpdateDay] = static_cast<unsigned char>(static_cast<unsigned>(today.day()));
}

// Language drivers whose text order is the order of the bytes. Other drivers sort by a
// collation of their own, which this engine does not keep.
inline bool sortsByBytes(uint8_t driver) { return driver == 0 || driver == layout::kLanguageDriver1252; }

// Windows code pages of the language driver ids met in dBASE files.
inline int codePageOf(uint8_t driver) {
    switch (driver) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18:
    case 0x19: case 0x1B: return 437;
    case 0x02: case 0x0A: case 0x0C: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16:
    case 0x1A: case 0x1D: case 0x37: return 850;
    case 0x03: case 0x57: case 0x58: case 0x59: case 0x61: case 0x62: return 1252;
    case 0x64: case 0x1F: case 0x22: case 0x23: case 0x87: return 852;
    case 0x65: case 0x26: return 866;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    case 0xCA: return 1254;
    case 0xCB: return 1253;
    default: return 0;
    }
}


} // namespace dbase::table_detail

namespace dbase {

// The tags of an index being built: each record's keys are added, then sorted and written.
class IndexBuilder {
public:
    // Compiles the expressions: throws for one the engine cannot evaluate.
    IndexBuilder(const std::vector<std::pair<std::string, std::string>>& definitions,
                 const std::vector<FieldDef>& fields, int codePage, uint32_t records);
    bool empty() const { return builds_.empty(); }
    void add(const Record& record, uint32_t recno);
    void write(File& out, const std::string& tableName, uint8_t languageDriver);

private:
    std::vector<KeyExpression> expressions_;
    std::vector<TagBuild> builds_;
    std::string key_;
};

struct Table::Impl {
    File file;
    // A window of consecutive records read in one go; passes over the table read from here.
    std::vector<char> cache;
    uint32_t cacheFirst = 0;
    uint32_t cacheCount = 0;
    Record candidate; // the record a filter or a scan is looking at
    bool modified = false;
    RangeLock recordLock; // the record being edited, while others share the table
    bool tailCut = false;      // nothing follows the last record (exclusive use)
    std::string appendBuffer; // a record and the end-of-file byte
    // A bulk append: the records posted and not yet written, from record bulkFirst on, and
    // the tags to build at its end.
    bool bulk = false;
    std::string bulkRecords;
    uint32_t bulkFirst = 0;
    std::vector<std::pair<std::string, std::string>> bulkTags;

    Mapping map; // the records known when it was made, for reading out of order

    MdxFile mdx;
    MdxCursor cursor;         // where the current record stands in the selected tag
    bool cursorStale = true;  // the tag changed since, or the cursor is off its entry
    Record scratch;           // the record before an edit, for its old keys
    std::string key;

    void dropCache() { cacheCount = 0; }
};

} // namespace dbase
