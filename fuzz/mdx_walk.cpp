// A production index from anywhere beside a sound table: every tag selected, walked both ways
// and searched, the index checked, then records changed through it. Every failure must be a
// dbase::Error; a crash, a hang, a sanitizer report, any other exception or a broken property
// below is a fault.
//
// The table is made once by the engine (fixture below); the input is the whole .MDX, so the
// fuzzer works on the index alone and the seeds are indexes the engine wrote for that table.

#include "FixtureTable.h"
#include "FuzzSupport.h"

#include "dbase/KeyExpression.h"
#include "dbase/Table.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>

namespace {

struct Fixture {
    std::string table;
    std::string index;
    std::string tableBytes; // as made, before an input's changes
    Fixture() {
        table = fuzz::scratchFolder() + "FIXTURE.DBF";
        index = fuzz::scratchFolder() + "FIXTURE.MDX";
        // A tag sets the table's production index flag; the input replaces its index.
        fuzz::makeFixtureTable(table, 90, {{"ITEM", "ITEM"}});
        std::ifstream in(table, std::ios::binary);
        tableBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Values looked up in every tag: text, numbers and dates, fitting and not.
const char* const kLookups[] = {"",   "Item 0", "item 036", "Item 999", "\xFF",       "0",
                                "-5", "12.345", "1e300",    "3/4/1995", "12/31/2019", "junk"};

// On a sound character tag lookups find what the walk saw: the key of a record listed is
// found, on the first record of that key, and a part of a key is found at the first key
// at or after it. `keys` are the keys of the records walked, in order.
void checkLookups(dbase::Table& t, const dbase::KeyExpression& e,
                  const std::vector<std::string>& keys) {
    FUZZ_CHECK(std::is_sorted(keys.begin(), keys.end()), "a sound tag walks out of order");
    if (keys.empty()) return;
    std::string key;
    // Keys from all along the tag, so that every leaf of a small tree has one looked up.
    std::vector<std::string> lookups;
    for (size_t i = 0; i < 8; ++i)
        lookups.push_back(keys[i * keys.size() / 8]);
    lookups.push_back(keys.back());
    for (const std::string& wanted : lookups) {
        FUZZ_CHECK(t.findKey(wanted),
                   "a sound tag does not find the key of a record it lists: \"" + wanted + "\"");
        e.evaluate(t.record(), key);
        FUZZ_CHECK(key == wanted, "looking up a key stops on a record of another key");
        t.prior();
        if (!t.bof()) {
            e.evaluate(t.record(), key);
            FUZZ_CHECK(key < wanted, "looking up a key stops after the first record of that key");
        }
        const std::string part = wanted.substr(0, 3);
        FUZZ_CHECK(t.findNearest(part), "a part of a listed key is after every key");
        e.evaluate(t.record(), key);
        FUZZ_CHECK(key.compare(0, part.size(), part) >= 0,
                   "a nearest key before the one looked up");
        t.prior();
        if (!t.bof()) {
            e.evaluate(t.record(), key);
            FUZZ_CHECK(key.compare(0, part.size(), part) < 0,
                       "a nearest key that is not the first");
        }
    }
}

// The keys of the records in the order of the selected tag. `entries`: the most entries the
// index can hold (a damaged one may list a record many times).
std::vector<std::string> walkKeys(dbase::Table& t, const dbase::KeyExpression& e, size_t entries) {
    std::vector<std::string> keys;
    std::string key;
    for (t.first(); !t.eof(); t.next()) {
        FUZZ_CHECK(keys.size() < entries, "walking the tag does not end");
        e.evaluate(t.record(), key);
        keys.push_back(key);
    }
    return keys;
}

// `entries`: the most entries the index can hold (a damaged one may list a record many times).
void walkEveryTag(dbase::Table& t, size_t entries) {
    const uint32_t live = t.countVisible();
    const bool sound = t.verifyIndexes().empty();
    for (const dbase::IndexDefinition& tag : t.indexes()) {
        try {
            t.selectIndex(tag.name);
        } catch (const dbase::Error& e) {
            fuzz::refused(e);
            continue; // a tag the engine cannot use is refused; the others still are tried
        }
        try {
            const auto e = dbase::KeyExpression::compile(tag.expression, t.fields());
            const std::vector<std::string> keys = walkKeys(t, e, entries);
            // Records read from a mapping of the file are the records read from the file.
            t.setBulkReading(true);
            const std::vector<std::string> mapped = walkKeys(t, e, entries);
            t.setBulkReading(false);
            FUZZ_CHECK(mapped == keys, "tag " + tag.name + " reads otherwise from a mapping");
            uint32_t backward = 0;
            for (t.last(); !t.bof(); t.prior())
                FUZZ_CHECK(++backward <= entries, "walking tag " + tag.name + " back does not end");
            if (sound) {
                // A sound tag lists each live record once, whichever way it is walked.
                FUZZ_CHECK(keys.size() == live, "a sound tag " + tag.name + " walks past " +
                                                    std::to_string(keys.size()) + " of " +
                                                    std::to_string(live));
                FUZZ_CHECK(backward == live, "a sound tag " + tag.name + " walks back past " +
                                                 std::to_string(backward) + " of " +
                                                 std::to_string(live));
                if (e.type() == dbase::KeyType::Character) checkLookups(t, e, keys);
            }
        } catch (const dbase::Error& e) {
            fuzz::refused(e);
        }
        for (const char* value : kLookups) {
            try {
                if (t.findKey(value))
                    FUZZ_CHECK(!t.eof() && t.recno() != 0, "found, but on no record");
                t.findNearest(value);
            } catch (const dbase::Error&) {
            }
        }
    }
}

// Changes through the index: a sound index must stay sound.
void changeRecords(dbase::Table& t) {
    const bool soundBefore = t.verifyIndexes().empty();
    const auto tags = t.indexes();
    t.selectIndex(tags.empty() ? std::string() : tags.front().name);
    t.first();
    if (!t.eof()) {
        t.edit();
        t.setText(0, "Changed");
        t.setInteger(2, 42);
        t.post();
        t.remove();
    }
    t.insert();
    t.setText(0, "Added");
    t.setText(1, "Tools");
    t.setDate(4, dbase::Date{2001, 2, 3});
    t.post();
    if (soundBefore) {
        const std::string fault = t.verifyIndexes();
        FUZZ_CHECK(fault.empty(), "a sound index is damaged by changes: " + fault);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Fixture fixture;
    fuzz::writeFile(fixture.table, fixture.tableBytes);
    fuzz::writeFile(fixture.index, fuzz::asText(data, size));
    try {
        {
            dbase::Table t;
            t.openFile(fixture.table, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
            // Entries are at least 8 bytes.
            walkEveryTag(t, size / 8 + 1);
            if (const std::string fault = t.verifyIndexes(); !fault.empty())
                fuzz::refused(dbase::Error(fault));
        }
        dbase::Table t;
        t.openFile(fixture.table, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        changeRecords(t);
    } catch (const dbase::Error& e) {
        fuzz::refused(e);
        // A damaged index is refused with a message: what should happen.
    } catch (const std::exception& e) {
        fuzz::broken(__FILE__, __LINE__, std::string("not a dbase::Error: ") + e.what());
    }
    return 0;
}
