/*
 * Builds the fixture table on disk: creates it with fixtureFields, opens it exclusively for
 * writing, inserts and posts each record, deletes every tenth by bookmark, then adds each tag and
 * closes. Every value comes from the record's number alone, so one count always gives one table.
 */
#include "FixtureTable.h"

#include <cstdio>

namespace fuzz {

std::vector<dbase::FieldDef> fixtureFields() {
    return {
        {"ITEM", 'C', 12, 0, 0}, {"CATEGORY", 'C', 10, 0, 0}, {"QTY", 'N', 11, 0, 0},
        {"COST", 'N', 20, 4, 0}, {"BOUGHT", 'D', 8, 0, 0},    {"INSURED", 'L', 1, 0, 0},
    };
}

void makeFixtureTable(const std::string& path, int records, const TagList& tags) {
    dbase::Table::create(path, fixtureFields());
    dbase::Table t;
    t.openFile(path, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    // Two categories differ only in case and one is empty, so text keys meet both.
    static const char* const kCategories[] = {"Tools", "tools",   "Garden",
                                              "",      "Kitchen", "\xC9t\xE9"};
    for (int i = 1; i <= records; ++i) {
        t.insert();
        char item[16];
        // Not in record order, with repeats, so that equal keys and reordering both occur.
        std::snprintf(item, sizeof item, i % 7 == 0 ? "item %03d" : "Item %03d", (i * 37) % 61);
        t.setText(0, item);
        t.setText(1, kCategories[i % 6]);
        // Every eleventh, thirteenth and ninth record leaves quantity, cost and date unset.
        if (i % 11 != 0) t.setInteger(2, (i * 7) % 23 - 5);
        if (i % 13 != 0) t.setNumber(3, i * 12.345 - 300);
        if (i % 9 != 0) t.setDate(4, dbase::Date{1990 + i % 30, 1 + i % 12, 1 + i % 28});
        t.setText(5, i % 2 ? "T" : "F");
        t.post();
    }
    // Deleting after every insert, bookmark 10 is the tenth record inserted.
    for (int i = 10; i <= records; i += 10) {
        t.gotoBookmark(dbase::Bookmark{static_cast<uint32_t>(i)});
        t.remove();
    }
    // Tags come last, so each is built over every record, the deleted ones included.
    for (const auto& [name, expression] : tags)
        t.addIndex(name, expression);
    t.close();
}

} // namespace fuzz
