/*
 * Builds the records that the stress workers write, checks them when read back, and keeps the
 * workers' logs. Random picks from short lists (pick, someText, someDate) feed fillNew and
 * changeForEdit, which set fields through a table that is inserting or editing. seal then stores a
 * checksum of the record's bytes, and signatureOf later parses origin and version back and
 * recomputes that checksum to see whether the stored one still matches. createTable fills a new
 * table this way and only then adds both tags. Log appends one text line per event, and readLog
 * parses the whole lines back into LogEntry values, dropping any it cannot read.
 */
#include "StressTable.h"

#include "core/FieldCatalogue.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace stress {

namespace {

// Brands that land all over the key range: lower-case ones meet their upper-case twins under
// Upper(), the accented ones sort after every ASCII letter (and é upper-cases to É in code
// page 1252), "A" and "ZZ" sit at the two ends.
constexpr std::array<std::string_view, 16> kBrands{
    "A",       "Axelby",      "brightmoor", "Brightmoor", "Corvane", "Dunmere",
    "Halvern", "kestrel",     "Orlind",     "Pellisar",   "Quillon", "Tamsworth",
    "Velto",   "Zephyr Home", "ZZ",         "\xE9toile"};
constexpr std::array<std::string_view, 8> kLocations{"Living room", "Kitchen",  "Garage", "Study",
                                                     "Attic",       "Basement", "Shed",   "Hall"};
constexpr std::array<std::string_view, 6> kOwners{"Family", "Robin", "Morgan",
                                                  "Jo",     "Sam",   "Lodger"};
constexpr std::array<std::string_view, 10> kWords{
    "spare", "boxed", "scratched", "serviced", "old", "new", "lent", "insured", "repaired", "gift"};

// below(N) is next() % N, so the index is always in 0..N-1.
template <size_t N>
std::string_view pick(Random& random, const std::array<std::string_view, N>& items) {
    return items[random.below(static_cast<uint32_t>(N))];
}

// Draws 1 to 12 words and stops at the first one that would push the length past maxLength,
// counting a separating space even before the first word. With maxLength 20, "scratched serviced"
// (18) stops before "old", since 18 + 3 + 1 = 22 > 20.
std::string someText(Random& random, size_t maxLength) {
    std::string text;
    const size_t words = 1 + random.below(12);
    for (size_t i = 0; i < words; ++i) {
        const std::string_view word = pick(random, kWords);
        if (text.size() + word.size() + 1 > maxLength) break;
        if (!text.empty()) text.push_back(' ');
        text.append(word);
    }
    return text;
}

// Days run only from 1 to 28, so every month and year gives a valid date; years run from 1990 to
// 2024.
dbase::Date someDate(Random& random) {
    return dbase::Date{1990 + static_cast<int>(random.below(35)),
                       1 + static_cast<int>(random.below(12)),
                       1 + static_cast<int>(random.below(28))};
}

// About one call in ten clears the date instead of setting it, so blank dates occur in both new
// and edited records.
void setPurchaseDate(dbase::Table& table, Random& random) {
    if (random.chance(10))
        table.clear(kPurchDate);
    else
        table.setDate(kPurchDate, someDate(random));
}

// Version 3 written by writer 7 gives "V3 W7", the form that signatureOf parses back.
std::string versionText(uint32_t version, uint32_t writer) {
    return "V" + std::to_string(version) + " W" + std::to_string(writer);
}

// Succeeds only when from_chars reads the whole text without error, so "", "12x", "+5" and values
// above the uint32_t range all fail.
bool parseNumber(std::string_view text, uint32_t& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

// Splits at the first dot: "3.40" gives writer 3 and sequence 40. "3.4.0" fails because "4.0" is
// not all digits, and text with no dot gives nullopt.
std::optional<Identity> Identity::parse(std::string_view text) {
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    Identity id;
    if (!parseNumber(text.substr(0, dot), id.writer) ||
        !parseNumber(text.substr(dot + 1), id.sequence))
        return std::nullopt;
    return id;
}

// FNV-1a over the record bytes, skipping byte 0 and the half-open range [offset, offset + width)
// of the checksum field. This lets seal store the result without changing it, and a delete mark
// does not change it either.
std::string checksumOf(const dbase::Record& record) {
    const std::string& bytes = record.bytes();
    const auto& field = record.field(kChecksum);
    const auto skipFrom = static_cast<size_t>(field.offset);
    const auto skipTo = skipFrom + static_cast<size_t>(field.width);
    uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a
    for (size_t i = 1; i < bytes.size(); ++i) {
        if (i >= skipFrom && i < skipTo) continue;
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ull;
    }
    // Sixteen zero-padded lowercase hex digits plus the terminating NUL fill all 17 chars.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Version text "V3 W7" gives space = 2, so the version is the text at [1, 2) = "3" and the last
// writer is the text after " W" = "7". The leading 'V' keeps space at 1 or more, and "V W7" fails
// because its version text is empty.
std::optional<Signature> signatureOf(const dbase::Record& record) {
    Signature s;
    const auto origin = Identity::parse(record.text(kOrigin));
    if (!origin) return std::nullopt;
    s.origin = *origin;
    const std::string version = record.text(kVersion);
    const size_t space = version.find(" W");
    if (version.size() < 4 || version[0] != 'V' || space == std::string::npos ||
        !parseNumber(std::string_view(version).substr(1, space - 1), s.version) ||
        !parseNumber(std::string_view(version).substr(space + 2), s.lastWriter))
        return std::nullopt;
    s.checksum = record.text(kChecksum);
    // Any byte outside the mark and the checksum that changed after seal, such as half of another
    // write, makes this false.
    s.sealed = s.checksum == checksumOf(record);
    return s;
}

// Puts the origin into the Item text and signs version 0 by the origin's writer. It stores no
// checksum, so seal must run after it and before post.
void fillNew(dbase::Table& table, Random& random, const Identity& origin) {
    table.setText(kItem, "Item " + origin.text() + " " + someText(random, 20));
    table.setText(kBrand, pick(random, kBrands));
    // A model is one capital letter, a dash and a number from 100 to 9999, for example "K-4521".
    table.setText(kModel, std::string(1, static_cast<char>('A' + random.below(26))) + "-" +
                              std::to_string(100 + random.below(9900)));
    table.setText(kSerial, "SN" + std::to_string(random.next() % 1000000007));
    table.setText(kLocation, pick(random, kLocations));
    table.setText(kDescription, someText(random, 110));
    // Quantities from 1 to 9999 fit the eight-character STR() in the brand tag's expression.
    table.setInteger(kQuantity, 1 + random.below(9999));
    setPurchaseDate(table, random);
    table.setNumber(kCost, static_cast<double>(random.below(1000000)) / 100);
    table.setText(kOwner, pick(random, kOwners));
    table.setText(kOrigin, origin.text());
    table.setText(kVersion, versionText(0, origin.writer));
}

// The new version is the parsed one plus 1, or 1 when the record has no readable signature. The
// four changes are drawn independently, so about 0.3 * 0.3 * 0.6 ≈ 5% of edits touch neither
// brand, quantity nor date.
uint32_t changeForEdit(dbase::Table& table, Random& random, uint32_t writer) {
    const auto before = signatureOf(table.record());
    const uint32_t version = before ? before->version + 1 : 1;
    // At least one key moves in most edits; some change only text outside the keys.
    if (random.chance(70)) table.setText(kBrand, pick(random, kBrands));
    if (random.chance(70)) table.setInteger(kQuantity, 1 + random.below(9999));
    if (random.chance(40)) setPurchaseDate(table, random);
    if (random.chance(30)) table.setText(kDescription, someText(random, 110));
    table.setText(kVersion, versionText(version, writer));
    return version;
}

std::string seal(dbase::Table& table) {
    // Fields are set through the table, which owns the buffer: blank the checksum first so
    // the text stored is exactly the one computed.
    table.clear(kChecksum);
    const std::string sum = checksumOf(table.record());
    table.setText(kChecksum, sum);
    return sum;
}

// Cuts a random brand to 1..full length and upper-cases it the way Upper() does for the tag:
// "kestrel" cut to 3 becomes "KES".
std::string brandPrefix(Random& random) {
    std::string prefix(pick(random, kBrands));
    prefix.resize(1 + random.below(static_cast<uint32_t>(prefix.size())));
    for (char& c : prefix) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c == '\xE9') c = '\xC9'; // as Upper() does in code page 1252
    }
    return prefix;
}

// Records get identities 0.0 to 0.(records-1) and are sealed before post. The tags are added only
// after every insert, while the table is open exclusively.
void createTable(const std::string& path, uint32_t records, uint64_t seed) {
    dbase::Table::create(path, core::InventoryColumns());
    dbase::Table table;
    table.openFile(path, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    Random random(seed);
    for (uint32_t i = 0; i < records; ++i) {
        table.insert();
        fillNew(table, random, Identity{0, i});
        seal(table);
        table.post();
    }
    table.addIndex(kBrandTag, kBrandExpression);
    table.addIndex(kDateTag, kDateExpression);
    table.close();
}

// ---------------------------------------------------------------------------------------------
// Logs

Log::Log(const std::string& path) {
    // O_APPEND puts every write at the current end of the file and keeps any earlier lines;
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) throw dbase::Error("Cannot write the log " + path);
}

Log::~Log() {
    if (fd_ >= 0) ::close(fd_);
}

// Repeats write() until the whole line is out and retries after EINTR. Any other error, or a write
// of zero bytes, drops the rest of the line without reporting it.
void Log::line(const std::string& text) {
    std::string out = text;
    out.push_back('\n');
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// An edit of record 12 gives "E 12 3.40 2 " followed by the checksum, the field order readLog
// expects.
void Log::commit(char kind, uint32_t recno, const Identity& origin, uint32_t version,
                 const std::string& checksum) {
    line(std::string(1, kind) + " " + std::to_string(recno) + " " + origin.text() + " " +
         std::to_string(version) + " " + checksum);
}

void Log::pending(char op, uint32_t recno, const Identity& origin, uint32_t version,
                  const std::string& checksum) {
    line(std::string("P ") + op + " " + std::to_string(recno) + " " + origin.text() + " " +
         std::to_string(version) + " " + checksum);
}

void Log::uncertain(const Identity& origin) {
    line("U " + origin.text());
}

// Newlines become spaces so the message stays one line, since readLog splits only on '\n'.
void Log::error(const std::string& text) {
    std::string flat = text;
    for (char& c : flat)
        if (c == '\n') c = ' ';
    line("X " + flat);
}

void Log::summary(const uint64_t (&counts)[5]) {
    std::string text = "S";
    for (uint64_t n : counts)
        text += " " + std::to_string(n);
    line(text);
}

// Reads the whole file at once; any text after the last '\n' is never parsed.
std::vector<LogEntry> readLog(const std::string& path) {
    std::vector<LogEntry> entries;
    std::ifstream in(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only whole lines count: a worker killed in the middle of one left the rest unwritten.
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string text = all.substr(start, end - start);
        if (text.empty()) continue;
        LogEntry e;
        e.kind = text[0];
        // The fields are read from after the kind letter.
        std::istringstream fields(text.substr(1));
        std::string origin;
        switch (e.kind) {
        case 'A':
        case 'E':
        case 'D':
            fields >> e.recno >> origin >> e.version >> e.checksum;
            break;
        case 'P':
            fields >> e.op >> e.recno >> origin >> e.version >> e.checksum;
            break;
        case 'U':
            fields >> origin;
            break;
        case 'X':
            // Skips the "X " prefix; a bare "X" gives empty text.
            e.text = text.size() > 2 ? text.substr(2) : "";
            break;
        case 'S':
            for (uint64_t& n : e.counts)
                fields >> n;
            break;
        default:
            continue; // a line cut short by a kill
        }
        // A, E, D, P and U lines name an origin; a line whose origin does not parse is dropped.
        if (!origin.empty()) {
            const auto id = Identity::parse(origin);
            if (!id) continue;
            e.origin = *id;
        }
        // A line of kind A, E, D or P is dropped when any of its fields was missing or unreadable.
        // S lines are kept even when counts are missing, and those counts read as 0.
        if (e.kind != 'X' && e.kind != 'S' && e.kind != 'U' && !fields) continue;
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace stress
