/*
 * Exercises the dbase Table engine end to end through real files in a temporary folder: creating
 * tables, writing and reading each column kind, navigating, deleting and packing, filtering, and
 * sharing one file between Table objects and between two processes. Most tests start from
 * makeFive, which creates the four-column layout in kColumns and appends five rows through addRow,
 * then reopen the file with the share mode and access they need. Byte-level checks read the file
 * back with readAll and compare offsets inside the 32-byte header, the 32-byte field descriptors
 * and the 50-byte records. Damage tests rewrite a good file's bytes with writeAll and expect
 * openFile to refuse it and leave it unchanged.
 */
#include "dbase/Table.h"
#include "dbase/DbfHeader.h"
#include "dbase/DbfLayout.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using dbase::ColumnDef;
using dbase::ColumnKind;
using dbase::Date;
using dbase::Error;
using dbase::FieldDef;
using dbase::ShareMode;
using dbase::Table;
using Access = dbase::Access;

namespace {

using test_support::readAll;
using test_support::TempFolder;
using test_support::writeAll;

// Name C10, Qty integer, Price float, Bought date: one column of each kind.
const std::vector<ColumnDef> kColumns = {{"Name", ColumnKind::Character, 10},
                                         {"Qty", ColumnKind::Integer},
                                         {"Price", ColumnKind::Float},
                                         {"Bought", ColumnKind::Date}};
// Column positions in kColumns order; the tests address fields by these indexes rather than by
// name.
constexpr int kName = 0, kQty = 1, kPrice = 2, kBought = 3;
// Deletion mark plus the four column widths: Name 10, Qty 11 (N 11.0), Price 20 (N 20.4), Bought
// 8, so 50 bytes a record.
constexpr uint64_t kRecordLength = 1 + 10 + 11 + 20 + 8;

// Appends one row through the insert, set, post cycle; a defaulted argument sets that field's text
// to empty, which the round-trip test shows reads back as an empty value.
void addRow(Table& t, const std::string& name, const std::string& qty = "",
            const std::string& price = "", const std::string& bought = "") {
    t.insert();
    t.setText(kName, name);
    t.setText(kQty, qty);
    t.setText(kPrice, price);
    t.setText(kBought, bought);
    // Until post the row is only pending; the edit and cancel test shows cancel would drop it
    // without touching the file.
    t.post();
}

// Collects the Name of each record in the current view, in cursor order, moving the cursor as it
// goes; the isEmpty check stops at once on an empty view.
std::vector<std::string> names(Table& t) {
    std::vector<std::string> out;
    for (t.first(); !t.isEmpty() && !t.eof(); t.next()) out.push_back(t.text(kName));
    return out;
}

// A table with rows "a".."e" (record numbers 1..5).
std::string makeFive(const TempFolder& dir) {
    // The table is created, then opened exclusively to append; each row gets Qty 1, and append
    // order gives records a..e the numbers 1..5.
    const std::string path = dir.file("FIVE.DBF");
    Table::create(path, kColumns);
    Table t;
    t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    for (const char* n : {"a", "b", "c", "d", "e"}) addRow(t, n, "1");
    // Closed before returning so each caller can open it in whatever share mode it tests.
    t.close();
    return path;
}

} // namespace

TEST(Table, CreatedFileHasTheExactDbaseLayout) {
    TempFolder dir;
    const std::string path = dir.file("NEW.DBF");
    Table::create(path, kColumns);
    // Right after create only the header exists: 32 + 4 × 32 + 1 = 161 bytes, plus the end-of-file
    // byte makes 162.
    const std::string bytes = readAll(path);
    // 32 header + 4 descriptors of 32 + terminator, then the end-of-file byte.
    ASSERT_EQ(bytes.size(), 32u + 4 * 32 + 1 + 1);
    EXPECT_EQ(uint8_t(bytes[0]), 0x03);
    // Two-byte values are rebuilt little-endian from the low and high byte.
    EXPECT_EQ(uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8, 161);       // header length
    EXPECT_EQ(uint8_t(bytes[10]) | uint8_t(bytes[11]) << 8, kRecordLength);
    EXPECT_EQ(uint8_t(bytes[28]), 0);    // no production index
    EXPECT_EQ(uint8_t(bytes[29]), 0x57); // Windows ANSI
    // The second descriptor starts at 32 + 32 = 64; the name sits at its start and the type letter
    // at offset 11.
    EXPECT_EQ(bytes.substr(32 + 32, 3), std::string("Qty", 3));
    EXPECT_EQ(bytes[32 + 32 + 11], 'N');
    // The third descriptor's width and decimal count sit at offsets 16 and 17.
    EXPECT_EQ(uint8_t(bytes[32 + 64 + 16]), 20); // Price N 20.4
    EXPECT_EQ(uint8_t(bytes[32 + 64 + 17]), 4);
    // Byte 160 ends the descriptors, and byte 161 is the end-of-file byte because no record
    // follows yet.
    EXPECT_EQ(uint8_t(bytes[160]), 0x0D);
    EXPECT_EQ(uint8_t(bytes[161]), 0x1A);

    Table t;
    t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    // The date is entered as month/day/year text.
    addRow(t, "x", "1", "2.5", "3/7/1996");
    t.close();
    // One record, still followed by the end-of-file byte, count 1 in the header.
    const std::string after = readAll(path);
    // 161 + 50 + 1 = 212 bytes.
    ASSERT_EQ(after.size(), 161u + kRecordLength + 1);
    // Only the low byte of the record count is checked; a count of one fits in it.
    EXPECT_EQ(uint8_t(after[4]), 1);
    // Fields are stored as fixed-width text: character values padded on the right, numbers
    // right-aligned with the column's decimals, so 2.5 becomes 2.5000, and the date as year, month
    // and day digits.
    EXPECT_EQ(after.substr(161, kRecordLength), std::string(" x         ") + // mark, C10
                                                    "          1" +     // N 11.0
                                                    "              2.5000" + // N 20.4
                                                    "19960307");
    EXPECT_EQ(uint8_t(after.back()), 0x1A);
}

TEST(Table, ValuesOfEveryKindRoundTrip) {
    TempFolder dir;
    const std::string path = dir.file("VALUES.DBF");
    Table::create(path, kColumns);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    // The lowest 32-bit integer, a fifteen-digit price and a leap day, all entered as text.
    addRow(t, "Lamp  ", "-2147483648", "999999999999.99", "2/29/2000");
    t.insert();
    t.setText(kName, "Chair");
    // The typed setters are tested beside the text ones; this is the highest 32-bit integer.
    t.setInteger(kQty, 2147483647);
    t.setNumber(kPrice, -0.01);
    t.setDate(kBought, Date{1996, 3, 7});
    t.post();
    addRow(t, "", "", "", ""); // every field empty
    t.close();

    // Reopened read-only so the values come back from the file rather than from the writer's
    // record buffer.
    t.openFile(path, ShareMode::Shared, Access::ReadOnly);
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_EQ(t.text(kName), "Lamp"); // trailing blanks carry no meaning
    EXPECT_EQ(t.text(kQty), "-2147483648");
    EXPECT_EQ(t.text(kPrice), "999999999999.99");
    EXPECT_EQ(t.number(kPrice), 999999999999.99);
    EXPECT_EQ(t.text(kBought), "2/29/2000");
    EXPECT_EQ(t.date(kBought), (Date{2000, 2, 29}));
    t.next();
    EXPECT_EQ(t.text(kQty), "2147483647");
    // The stored value carries four decimals, but text drops the trailing zeros, as with 12.5 in
    // the refusal test.
    EXPECT_EQ(t.text(kPrice), "-0.01");
    // Changing the date format on the open table changes how text shows the date of the current
    // record: 7 March 1996 now reads 7.3.1996.
    t.setDateFormat({'.', dbase::DateFormat::Order::DayMonthYear, true, 1950});
    EXPECT_EQ(t.text(kBought), "7.3.1996");
    t.next();
    EXPECT_EQ(t.text(kName), "");
    EXPECT_EQ(t.text(kQty), "");
    // An empty number field reads as 0 through number while its text stays empty.
    EXPECT_EQ(t.number(kPrice), 0);
    EXPECT_EQ(t.text(kBought), "");
    EXPECT_TRUE(t.date(kBought).isEmpty());
}

TEST(Table, FieldsByNameIgnoreCaseAndAMissingNameIsNamed) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadOnly);
    EXPECT_EQ(t.fieldCount(), 4);
    // Lookup ignores case: PRICE finds Price and bought finds Bought.
    EXPECT_EQ(t.fieldIndex("PRICE"), kPrice);
    EXPECT_EQ(t.fieldIndex("bought"), kBought);
    // The Integer kind is stored under the N type letter, as the descriptor bytes in the layout
    // test show.
    EXPECT_EQ(t.field(kQty).type, 'N');
    try {
        t.fieldIndex("Colour");
        FAIL() << "no error";
    } catch (const Error& e) {
        // The error message has to name the field that was asked for.
        EXPECT_NE(std::string(e.what()).find("Colour"), std::string::npos) << e.what();
    }
    // Index 4 is one past the last of the four fields; both it and -1 are refused.
    EXPECT_THROW(t.field(4), Error);
    EXPECT_THROW(t.text(-1), Error);
}

TEST(Table, AValueThatDoesNotConvertOrFitIsRefusedAndTheFieldKeepsItsValue) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    // edit starts changing record 1; the two good values set next are what the refused ones must
    // not disturb.
    t.edit();
    t.setText(kPrice, "12.5");
    t.setText(kBought, "1/2/2003");
    struct Bad {
        int field;
        const char* value;
    };
    // Each case is refused for one reason: too long for C10, a fraction in a whole-number column,
    // 14 digits in an 11-wide column, no number at all, a comma decimal, a value far wider than N
    // 20.4, a day that does not exist, and a date in another order.
    const Bad cases[] = {
        {kName, "eleven chars"},  // C10
        {kQty, "12.5"},           // whole numbers only
        {kQty, "99999999999999"}, // wider than the column
        {kQty, "ten"},
        {kPrice, "1,5"}, // the decimal point is "." only
        {kPrice, "1e300"},
        {kBought, "2/30/1996"},
        {kBought, "1996-01-02"},
    };
    for (const Bad& c : cases) {
        // raw gives the stored bytes of one field, so the check covers the record buffer and not
        // only the formatted text.
        const std::string before(t.record().raw(c.field));
        try {
            t.setText(c.field, c.value);
            ADD_FAILURE() << "accepted " << c.value;
        } catch (const Error& e) {
            const std::string message = e.what();
            // The message must quote both the refused value and the field's name.
            EXPECT_NE(message.find(c.value), std::string::npos) << message;
            EXPECT_NE(message.find(t.field(c.field).name), std::string::npos) << message;
        }
        EXPECT_EQ(t.record().raw(c.field), before) << c.value;
    }
    // 1999 is not a leap year, so the typed date setter refuses as well; setNumber refuses a
    // number for a character column.
    EXPECT_THROW(t.setDate(kBought, Date{1999, 2, 29}), Error);
    EXPECT_THROW(t.setNumber(kName, 1), Error);
    // The post still writes the two good values despite the refused attempts in between.
    t.post();
    EXPECT_EQ(t.text(kPrice), "12.5");
    EXPECT_EQ(t.text(kBought), "1/2/2003");
}

TEST(Table, NavigationFlagsAndBookmarks) {
    TempFolder dir;
    const std::string empty = dir.file("EMPTY.DBF");
    Table::create(empty, kColumns);
    Table t;
    t.openFile(empty, ShareMode::Shared, Access::ReadOnly);
    // An empty table is at bof and eof at once, and the moves that follow change neither flag.
    EXPECT_TRUE(t.bof() && t.eof() && t.isEmpty());
    t.next();
    t.prior();
    t.last();
    EXPECT_TRUE(t.bof() && t.eof());
    // edit needs ReadWrite access.
    EXPECT_THROW(t.edit(), Error); // read-only
    t.close();

    t.openFile(makeFive(dir), ShareMode::Shared, Access::ReadOnly);
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    t.next();
    t.next();
    // first, then two nexts: the cursor is on c, record 3.
    const dbase::Bookmark atC = t.bookmark();
    t.last();
    EXPECT_EQ(t.text(kName), "e");
    // On the last record eof is already set.
    EXPECT_TRUE(t.eof());
    t.next(); // stays on the last record
    EXPECT_EQ(t.text(kName), "e");
    t.prior();
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.text(kName), "d");
    t.gotoBookmark(atC);
    EXPECT_EQ(t.text(kName), "c");
    // Record 99 does not exist in a five-record table.
    EXPECT_THROW(t.gotoBookmark(dbase::Bookmark{99}), Error);
    // Walking backwards through a table larger than one read-ahead block.
    std::vector<std::string> back;
    for (t.last(); !t.bof(); t.prior()) back.push_back(t.text(kName));
    EXPECT_EQ(back, (std::vector<std::string>{"e", "d", "c", "b", "a"}));
}

TEST(Table, LongPassesAcrossReadAheadBlocks) {
    TempFolder dir;
    const std::string path = dir.file("MANY.DBF");
    Table::create(path, kColumns);
    Table t;
    t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    // Each record's Qty equals its record number, so both passes check order just by counting.
    const int n = 20000; // 51-byte records: several 256 KiB blocks
    for (int i = 1; i <= n; ++i) {
        t.insert();
        t.setInteger(kQty, i);
        t.post();
    }
    int expect = 1;
    // ASSERT stops at the first out-of-order record instead of reporting thousands of failures.
    for (t.first(); !t.eof(); t.next()) ASSERT_EQ(t.number(kQty), expect++);
    EXPECT_EQ(expect, n + 1);
    // The backward pass counts down from n to 1 over the same records.
    for (t.last(); !t.bof(); t.prior()) ASSERT_EQ(t.number(kQty), --expect);
    EXPECT_EQ(expect, 1);
}

TEST(Table, DeleteHidesAndPackRemovesForGood) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    // From a, one next lands on b, record 2.
    t.next(); // b
    // remove only marks the record deleted: it stays in the file, so recordCount below still
    // counts 5 while the view skips it.
    t.remove();
    EXPECT_EQ(t.text(kName), "c"); // the cursor moves on
    t.last();
    t.remove();
    EXPECT_EQ(t.text(kName), "d"); // at the end it moves back
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "c", "d"}));
    // recordCount counts stored records, deleted ones included; countDeleted counts the marked
    // ones.
    EXPECT_EQ(t.recordCount(), 5u);
    EXPECT_EQ(t.countDeleted(), 2u);
    // This Table was opened shared, so pack refuses.
    EXPECT_THROW(t.pack(), Error); // needs exclusive use
    t.close();

    const auto sizeBefore = fs::file_size(path);
    t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    // pack rewrites the file without the two deleted records, so it shrinks by 2 × 50 = 100 bytes.
    t.pack();
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "c", "d"}));
    t.close();
    EXPECT_EQ(fs::file_size(path), sizeBefore - 2 * kRecordLength);
    // A successful pack leaves no .pack file behind.
    EXPECT_FALSE(fs::exists(path + ".pack"));
    t.openFile(path, ShareMode::Shared, Access::ReadOnly);
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_EQ(t.countDeleted(), 0u);
}

TEST(Table, EditCancelAndInsertCancelLeaveTheFileAlone) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    // The whole file is kept so the final comparison proves neither cancel wrote anything.
    const std::string before = readAll(path);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    t.edit();
    t.setText(kName, "changed");
    EXPECT_EQ(t.text(kName), "changed");
    t.cancel();
    // cancel restores the value the record had before edit.
    EXPECT_EQ(t.text(kName), "a");
    t.insert();
    t.setText(kName, "new");
    t.cancel();
    // After an insert is cancelled the cursor is back on the record it was on.
    EXPECT_EQ(t.text(kName), "a");
    // The setters throw when no edit or insert is in progress.
    EXPECT_THROW(t.setText(kName, "x"), Error); // not editing
    t.close();
    EXPECT_EQ(readAll(path), before);
}

TEST(Table, FilterReadsTheCandidateAndScanLeavesTheCursor) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    // The filter is handed each candidate record and reads its fields through Record::text.
    t.setFilter([](const dbase::Record& r) { return r.text(kName) != "b" && r.text(kName) != "d"; });
    // refresh applies the new filter to the view.
    t.refresh();
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(t.countVisible(), 3u);
    t.first();
    const dbase::Bookmark found =
        t.scanForward([](const dbase::Record& r) { return r.text(kName) == "e"; });
    EXPECT_EQ(found.recno, 5u);
    EXPECT_EQ(t.text(kName), "a"); // the cursor did not move
    // b is filtered out, so the scan finds nothing and the returned bookmark tests false.
    EXPECT_FALSE(t.scanForward([](const dbase::Record& r) { return r.text(kName) == "b"; }));
    // A record edited out of the filter leaves the view on refresh.
    t.next(); // c
    // c edited to b no longer passes the filter; after refresh the cursor lands on the next
    // visible record, e.
    t.edit();
    t.setText(kName, "b");
    t.post();
    t.refresh();
    EXPECT_EQ(t.text(kName), "e");
    // A filter nothing passes: the view is empty after the refresh.
    t.setFilter([](const dbase::Record&) { return false; });
    t.refresh();
    EXPECT_TRUE(t.isEmpty() && t.bof() && t.eof());
    t.setFilter(nullptr);
    t.refresh();
    // With the filter cleared all five show again, including the edited record now named b.
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "b", "b", "d", "e"}));
}

TEST(Table, SharedAndExclusiveUseExcludeEachOther) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    Table shared1, shared2, exclusive;
    shared1.openFile(path, ShareMode::Shared, Access::ReadWrite);
    shared2.openFile(path, ShareMode::Shared, Access::ReadOnly);
    // Any exclusive open, even a read-only one, fails while shared users hold the file.
    EXPECT_THROW(exclusive.openFile(path, ShareMode::Exclusive, Access::ReadWrite), dbase::LockError);
    EXPECT_THROW(exclusive.openFile(path, ShareMode::Exclusive, Access::ReadOnly), dbase::LockError);
    // create is refused too while the table is open.
    EXPECT_THROW(Table::create(path, kColumns), dbase::LockError); // never replaces a table in use
    shared1.close();
    shared2.close();
    exclusive.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    EXPECT_THROW(shared1.openFile(path, ShareMode::Shared, Access::ReadOnly), dbase::LockError);
    // A failed open leaves the Table closed.
    EXPECT_FALSE(shared1.isOpen());
    exclusive.close();
    // Once the exclusive user closes, shared opens work again.
    shared1.openFile(path, ShareMode::Shared, Access::ReadOnly);
}

TEST(Table, ARecordBeingEditedIsLockedForOtherUsers) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    Table one, two;
    one.openFile(path, ShareMode::Shared, Access::ReadWrite);
    two.openFile(path, ShareMode::Shared, Access::ReadWrite);
    one.edit();
    // The lock is per record: two cannot edit record 1 while one is editing it.
    EXPECT_THROW(two.edit(), dbase::LockError);
    two.next();
    two.edit(); // another record is free
    two.setText(kName, "B");
    two.post();
    // one's edit, begun before two's post, is still live; posting it writes A to record 1.
    one.setText(kName, "A");
    one.post();
    two.first();
    two.edit(); // free again after the post
    // two's edit reads the record from disk, so it sees one's post without a refresh.
    EXPECT_EQ(two.text(kName), "A"); // and editing starts from what is on disk now
    two.cancel();
    // one needs a refresh to see two's change to record 2.
    one.refresh();
    one.next();
    EXPECT_EQ(one.text(kName), "B");
}

TEST(Table, TwoProcessesInsertAndEditTheSameTable) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    constexpr int kPerProcess = 300;
    // Runs in both processes: 300 inserts each, and every tenth insert also adds one to record 1's
    // Qty, retrying edit while the other process holds that record's lock.
    auto work = [&](const std::string& tag) {
        Table t;
        t.openFile(path, ShareMode::Shared, Access::ReadWrite);
        for (int i = 0; i < kPerProcess; ++i) {
            t.insert();
            t.setText(kName, tag + std::to_string(i));
            t.setInteger(kQty, i);
            t.post();
            // i = 0, 10, …, 290: 30 edits per process.
            if (i % 10 == 0) { // also edit a shared record now and then
                t.first();
                for (;;) {
                    try {
                        t.edit();
                        break;
                    } catch (const Error&) {
                        ::usleep(100); // the other process holds it: try again
                    }
                }
                // The value is read after edit has taken the record lock, which is what lets the
                // final check expect no lost update.
                t.setInteger(kQty, static_cast<int64_t>(t.number(kQty)) + 1);
                t.post();
            }
        }
        t.close();
    };
    // After fork the child opens its own Table on the same file; it reports failure only through
    // its exit code, since its test assertions would not reach the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the child's copy of the test framework's teardown and static destructors.
    if (child == 0) {
        try {
            work("child");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    work("parent");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have finished every insert and edit without an error.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Table t;
    // Opened exclusively to check the file as a whole once both writers are done.
    t.openFile(path, ShareMode::Exclusive, Access::ReadOnly);
    // 5 + 2 × 300 = 605 records.
    EXPECT_EQ(t.recordCount(), 5u + 2 * kPerProcess);
    // The check expects firstBadRecord to report 0 for a file both processes wrote into.
    EXPECT_EQ(t.firstBadRecord(), 0u);
    std::set<std::string> seen;
    for (t.first(); !t.eof(); t.next()) seen.insert(t.text(kName));
    for (int i = 0; i < kPerProcess; ++i) {
        EXPECT_TRUE(seen.count("child" + std::to_string(i))) << i;
        EXPECT_TRUE(seen.count("parent" + std::to_string(i))) << i;
    }
    t.first();
    // Each process added one to the first record's quantity every tenth insert: no lost update.
    EXPECT_EQ(t.number(kQty), 1 + 2 * (kPerProcess / 10));
    // The header count is exact: the file ends right after the last record.
    EXPECT_EQ(fs::file_size(path), t.headerLength() + t.recordCount() * kRecordLength + 1);
}

TEST(Table, OtherUsersRecordsAppearAfterARefresh) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    Table reader, writer;
    reader.openFile(path, ShareMode::Shared, Access::ReadOnly);
    writer.openFile(path, ShareMode::Shared, Access::ReadWrite);
    // writer appends f as record 6 and changes record 1 to A.
    addRow(writer, "f");
    writer.first();
    writer.edit();
    writer.setText(kName, "A");
    writer.post();
    // reader still holds the count it saw when it opened.
    EXPECT_EQ(reader.recordCount(), 5u);
    reader.refresh();
    // refresh rereads the count and the records.
    EXPECT_EQ(reader.recordCount(), 6u);
    EXPECT_EQ(names(reader), (std::vector<std::string>{"A", "b", "c", "d", "e", "f"}));
}

namespace {

// Byte surgery on a good file, each a way files get damaged or are not tables at all.
struct Damage {
    const char* name;
    // Turns a copy of the good file's bytes into the damaged form.
    std::function<void(std::string&)> apply;
    // Text the error message must contain.
    const char* messagePart;
};

// Writes a 16-bit value low byte first, the way the header's lengths are stored.
void put16(std::string& b, size_t at, int v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

} // namespace

TEST(Table, DamagedAndForeignFilesAreRefusedWithoutBeingTouched) {
    // Offsets follow the layout: count at 4, header length at 8, record length at 10, descriptors
    // from 32 at 32 bytes each with type at 11, width at 16 and decimals at 17, terminator at 160.
    // A count of 9 needs 450 bytes of records where 250 exist; cutting 60 bytes leaves 190, short
    // of 5 × 50.
    const Damage cases[] = {
        {"empty_file", [](std::string& b) { b.clear(); }, "too short"},
        {"truncated_header", [](std::string& b) { b.resize(40); }, "too short"},
        {"text_file", [](std::string& b) { b = std::string(300, 'x'); }, "not a dBASE table"},
        {"count_past_end", [](std::string& b) { b[4] = 9; }, "header counts 9"},
        {"truncated_records", [](std::string& b) { b.resize(b.size() - 60); }, "header counts 5"},
        {"record_length_wrong", [](std::string& b) { put16(b, 10, 49); }, "record length"},
        {"header_length_past_end", [](std::string& b) { put16(b, 8, 60000); }, "header length"},
        {"bad_field_type", [](std::string& b) { b[32 + 11] = 'Q'; }, "field 1"},
        {"zero_width_field", [](std::string& b) { b[32 + 32 + 16] = 0; }, "field 2"},
        {"no_terminator", [](std::string& b) { b[160] = 'X'; }, "not terminated"},
        {"no_fields", [](std::string& b) { b[32] = 0x0D; }, "no fields"},
        {"decimals_past_width", [](std::string& b) { b[32 + 64 + 17] = char(255); }, "field 3"},
        // A one-character date with the record length to match: 50 - 8 + 1 = 43.
        {"date_of_width_1", [](std::string& b) { b[32 + 96 + 16] = 1; put16(b, 10, 43); }, "field 4"},
        // Records would start one byte into the first record: its deletion mark is no padding.
        {"header_one_byte_long", [](std::string& b) { put16(b, 8, 162); }, "header length"},
    };
    TempFolder dir;
    // makeFive's file: 161 + 250 + 1 = 412 bytes.
    const std::string good = readAll(makeFive(dir));
    for (const Damage& c : cases) {
        std::string bytes = good;
        c.apply(bytes);
        const std::string path = dir.file(std::string(c.name) + ".DBF");
        writeAll(path, bytes);
        // Both share modes must refuse, so neither open path skips the checks.
        for (ShareMode share : {ShareMode::Shared, ShareMode::Exclusive}) {
            Table t;
            try {
                t.openFile(path, share, Access::ReadWrite);
                ADD_FAILURE() << c.name << " opened";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos)
                    << c.name << ": " << e.what();
                // The message names the file's path too.
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            }
            EXPECT_FALSE(t.isOpen());
        }
        // The refused file must be byte for byte what was written: no open attempt may repair it.
        EXPECT_EQ(readAll(path), bytes) << c.name;
    }
    Table t;
    // A missing file and a folder are refused as well.
    EXPECT_THROW(t.openFile(dir.file("MISSING.DBF"), ShareMode::Shared, Access::ReadOnly), Error);
    EXPECT_THROW(t.openFile(dir.folder(), ShareMode::Shared, Access::ReadOnly), Error);
}

// The header check others run before they write into a header: it reads the fields as the
// engine does, keeps to the bytes it is given, and tells dBASE headers from FoxPro ones.
TEST(DbfHeader, ReadsTheFieldsAndNothingBeyondTheBytesGiven) {
    TempFolder dir;
    const std::string good = readAll(makeFive(dir));
    // check takes a span over the first given bytes plus the full file size, so a header can be
    // judged from a prefix before the whole file is read.
    const auto check = [&](const std::string& bytes, size_t given) {
        return dbase::DbfHeader::check(
            std::span(reinterpret_cast<const unsigned char*>(bytes.data()), given), good.size());
    };
    const dbase::DbfHeader h = check(good, good.size());
    // problem holds the reason when sound is false and is printed if the assertion fails.
    ASSERT_TRUE(h.sound()) << h.problem;
    EXPECT_TRUE(h.isDbase());
    EXPECT_EQ(h.recordCount, 5u);
    // Offsets after the deletion mark: Name 1, Qty 1 + 10, Price 11 + 11, Bought 22 + 20.
    std::vector<std::pair<std::string, int>> fields;
    for (const FieldDef& f : h.fields)
        fields.emplace_back(f.name, f.offset);
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, int>>{
                          {"Name", 1}, {"Qty", 11}, {"Price", 22}, {"Bought", 42}}));
    EXPECT_EQ(h.recordLength, kRecordLength);

    // 100 bytes given of a 161-byte header: refused as a header longer than the file.
    EXPECT_NE(check(good, 100).problem.find("header length"), std::string::npos);

    // Visual FoxPro keeps other flags in the byte of the production-index flag.
    std::string foxPro = good;
    // Only the version byte changes; the header stays sound but is no longer taken as dBASE.
    foxPro[dbase::layout::kVersion] = 0x30;
    const dbase::DbfHeader fox = check(foxPro, foxPro.size());
    EXPECT_TRUE(fox.sound()) << fox.problem;
    EXPECT_FALSE(fox.isDbase());
}

TEST(Table, RecordsBeyondALowHeaderCountAreRecovered) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    std::string bytes = readAll(path);
    bytes[4] = 3; // a writer crashed after writing records 4 and 5 but before the count
    bytes.pop_back(); // and before the end-of-file byte
    bytes += std::string(20, '\0'); // with a torn, unmarked piece after them
    writeAll(path, bytes);
    Table t;
    // The open finds records past the count: 250 bytes of whole records follow the header, and the
    // 20-byte piece is too short to be a sixth.
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    EXPECT_EQ(t.recordCount(), 5u);
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    addRow(t, "f"); // the next append cuts the torn piece and fixes the count
    t.close();
    const std::string after = readAll(path);
    EXPECT_EQ(uint8_t(after[4]), 6);
    // 161 + 6 × 50 + 1 = 462: the 20 stray bytes are gone.
    EXPECT_EQ(after.size(), 161u + 6 * kRecordLength + 1);
}

TEST(Table, ProductionIndexFlagNeedsTheIndexFile) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    std::string bytes = readAll(path);
    // With the production-index flag set, open requires the table's FIVE.MDX beside it.
    bytes[dbase::layout::kMdxFlag] = 1;
    writeAll(path, bytes);
    Table t;
    try {
        // open takes a folder and a table name, unlike openFile, which takes a path.
        t.open(dir.folder(), "FIVE", ShareMode::Shared, Access::ReadOnly);
        FAIL() << "opened without its index";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("FIVE.MDX"), std::string::npos) << e.what();
    }
    bytes[dbase::layout::kMdxFlag] = 0;
    writeAll(path, bytes);
    t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    // addIndex writes FIVE.MDX, and the reopen below shows the flag is set again.
    t.addIndex("NEWINDEX", "Name");
    t.close();
    fs::rename(dir.file("FIVE.MDX"), dir.file("five.mdx")); // other tools write it in lower case
    // Both the table name and the index file are found in another case.
    t.open(dir.folder(), "five", ShareMode::Shared, Access::ReadOnly);
    EXPECT_TRUE(t.hasProductionIndexFlag());
    // Selecting the Name index orders the view by name, so last is e.
    t.selectIndex("NEWINDEX");
    t.last();
    EXPECT_EQ(t.text(kName), "e");
}

TEST(Table, CreateReplacesATableAndDropsItsOldIndex) {
    TempFolder dir;
    const std::string path = makeFive(dir);
    writeAll(dir.file("FIVE.mdx"), "stale");
    // create over an existing table writes the new one and deletes the table's index file, found
    // here under a mixed-case name.
    Table::create(path, std::vector<FieldDef>{{"Only", 'C', 5, 0, 0}});
    EXPECT_FALSE(fs::exists(dir.file("FIVE.mdx")));
    // No temporary .new file remains.
    EXPECT_FALSE(fs::exists(path + ".new"));
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadOnly);
    EXPECT_EQ(t.fieldCount(), 1);
    EXPECT_EQ(t.recordCount(), 0u);
    t.close();

    // Each definition is refused: no fields, an empty name, an eleven-character name, zero width,
    // character width 255, numeric width 21, date width 9, an unknown type, a name repeated in
    // another case, and a name with a blank.
    const std::vector<FieldDef> bad[] = {
        {},
        {{"", 'C', 5, 0, 0}},
        {{"ELEVENCHARS", 'C', 5, 0, 0}},
        {{"A", 'C', 0, 0, 0}},
        {{"A", 'C', 255, 0, 0}},
        {{"A", 'N', 21, 0, 0}},
        {{"A", 'D', 9, 0, 0}},
        {{"A", 'X', 5, 0, 0}},
        {{"A", 'C', 5, 0, 0}, {"a", 'C', 5, 0, 0}},
        {{"A B", 'C', 5, 0, 0}},
    };
    for (const auto& fields : bad) EXPECT_THROW(Table::create(dir.file("BAD.DBF"), fields), Error);
    // A refused create leaves no file behind.
    EXPECT_FALSE(fs::exists(dir.file("BAD.DBF")));
}
