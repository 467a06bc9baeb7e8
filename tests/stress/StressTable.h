#pragma once

// The table the multi-process tests share and the records their workers write. Every record
// carries its signature: who appended it (writer and sequence number, its identity for life,
// whatever pack does to its record number), how often it was changed since, and a checksum
// over all its other bytes, so that a record made of two writes shows as torn.

#include "dbase/Table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stress {

// Inventory columns the workers write, by catalogue number minus one.
constexpr int kItem = 0;
constexpr int kBrand = 1;
constexpr int kModel = 2;
constexpr int kSerial = 3;
constexpr int kLocation = 4;
constexpr int kDescription = 5;
constexpr int kQuantity = 8;
constexpr int kPurchDate = 9;
constexpr int kCost = 10;
constexpr int kOwner = 16;
constexpr int kOrigin = 18;   // UserDef1: "writer.sequence"
constexpr int kVersion = 19;  // UserDef2: "V<changes> W<last writer>"
constexpr int kChecksum = 21; // UserDef4: 16 hexadecimal digits

// The tags the workers keep up to date. Edits change Brand, Quantity and PurchDate, so keys
// move within both tags all the time.
constexpr const char* kBrandTag = "BRANDQTY";
constexpr const char* kBrandExpression = "Upper(Left(Brand,20))+STR(Quantity,8,0)";
constexpr const char* kDateTag = "PURCHDATE";
constexpr const char* kDateExpression = "DTOS(PurchDate)";

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() { // splitmix64
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    bool chance(uint32_t percent) { return below(100) < percent; }

private:
    uint64_t state_;
};

struct Identity {
    uint32_t writer = 0;
    uint32_t sequence = 0;
    std::string text() const { return std::to_string(writer) + "." + std::to_string(sequence); }
    static std::optional<Identity> parse(std::string_view text);
    friend auto operator<=>(const Identity&, const Identity&) = default;
};

struct Signature {
    Identity origin;
    uint32_t version = 0;    // changes since the append
    uint32_t lastWriter = 0; // who wrote the current version
    std::string checksum;    // as stored
    bool sealed = false;     // the stored checksum is the one the bytes give
};

// The checksum of a record: every byte but the deletion mark and the checksum field itself.
std::string checksumOf(const dbase::Record& record);
// The record's signature; nullopt when the origin or version field does not parse (a record
// no worker wrote, or one torn beyond recognition).
std::optional<Signature> signatureOf(const dbase::Record& record);

// Fills the record being inserted: varied text in most columns, a brand and quantity from
// short lists so that many keys are equal, and the signature of version 0.
void fillNew(dbase::Table& table, Random& random, const Identity& origin);
// Changes the record being edited: a new brand, quantity or purchase date (moving its keys),
// sometimes new text, and the next version signed by `writer`. Returns the new version.
uint32_t changeForEdit(dbase::Table& table, Random& random, uint32_t writer);
// Stores the checksum of the record being edited or inserted; returns it.
std::string seal(dbase::Table& table);

// A key of the brand tag as a lookup wants it: a brand prefix for findNearest.
std::string brandPrefix(Random& random);

// Creates the inventory table with `records` records of writer 0 and both tags.
void createTable(const std::string& path, uint32_t records, uint64_t seed);

// One line of a worker's log. The log is written line by line with write(2), so what a killed
// worker logged before it died is all there.
//   A recno origin version checksum      an append whose post() returned
//   E recno origin version checksum      an edit whose post() returned
//   D recno origin version checksum      a delete whose remove() returned
//   P op recno origin version checksum   about to post op (A, E or D): it may or may not land
//   U origin                             a post that threw: whether it landed is unknown
//   X text                               an error a worker should never see
//   S appends edits deletes reads busy   the counts, at a normal end
struct LogEntry {
    char kind = 0;
    char op = 0; // of a P line
    uint32_t recno = 0;
    Identity origin;
    uint32_t version = 0;
    std::string checksum;
    std::string text;                     // of an X line
    uint64_t counts[5] = {0, 0, 0, 0, 0}; // of an S line
};

class Log {
public:
    explicit Log(const std::string& path);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    void commit(char kind, uint32_t recno, const Identity& origin, uint32_t version,
                const std::string& checksum);
    void pending(char op, uint32_t recno, const Identity& origin, uint32_t version,
                 const std::string& checksum);
    void uncertain(const Identity& origin);
    void error(const std::string& text);
    void summary(const uint64_t (&counts)[5]);

private:
    void line(const std::string& text);
    int fd_ = -1;
};

std::vector<LogEntry> readLog(const std::string& path);

} // namespace stress
