// The index under several users (here several Table and MdxFile objects, which lock each other
// out as processes do) and after a writer that stopped half-way.

#include "dbase/Bytes.h"
#include "dbase/MdxFile.h"
#include "dbase/MdxLayout.h"
#include "dbase/Table.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using dbase::Access;
using dbase::ColumnDef;
using dbase::ColumnKind;
using dbase::Error;
using dbase::MdxFile;
using dbase::ShareMode;
using dbase::Table;

namespace {

using test_support::readAll;
using test_support::TempFolder;
using test_support::writeAll;

const std::vector<ColumnDef> kColumns = {{"Name", ColumnKind::Character, 10},
                                         {"Qty", ColumnKind::Integer}};
constexpr int kName = 0, kQty = 1;

std::string name(int i) {
    std::string s = std::to_string(i);
    return std::string(6 - s.size(), '0') + s; // "000042": text order is number order
}

void append(Table& t, const std::string& key, int qty) {
    t.insert();
    t.setText(kName, key);
    t.setInteger(kQty, qty);
    t.post();
}

// A table of `count` records keyed "000000", "000002", ... (even numbers, so that keys can be
// added between them) with the tag BYNAME on Name.
std::string makeTable(const TempFolder& dir, int count) {
    const std::string path = dir.file("SHARED.DBF");
    Table::create(path, kColumns);
    Table t;
    t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    for (int i = 0; i < count; ++i)
        append(t, name(2 * i), i);
    t.addIndex("BYNAME", "Name");
    return path;
}

std::string check(const std::string& path) {
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadOnly);
    return t.verifyIndexes();
}

} // namespace

// One user empties the last leaf, so the root gives way to its one remaining child; the header
// of the file does not change otherwise. Another user, whose tags still name the old root, must
// not insert into the abandoned tree, where no one would ever find the key.
TEST(SharedIndex, ARootThatGaveWayIsSeenByTheOtherUsers) {
    TempFolder dir;
    const std::string path = dir.file("TREE.MDX");
    // Name keys of 10 bytes: 63 entries fill a leaf, so 64 make a root over two leaves, the
    // second holding one entry.
    dbase::TagBuild tag;
    tag.name = "BYNAME";
    tag.expression = "Name";
    tag.keyLength = 10;
    for (int i = 0; i < 64; ++i) {
        tag.keys += name(i) + "    ";
        tag.recnos.push_back(static_cast<uint32_t>(i + 1));
    }
    MdxFile::write(path, 0x57, {tag});

    MdxFile a, b;
    a.open(path, true, true);
    b.open(path, true, true);
    dbase::MdxCursor cursor;
    ASSERT_TRUE(a.first(0, cursor)); // a has read the tags and their roots
    {
        MdxFile::Change change(b);
        ASSERT_TRUE(b.remove(0, name(63) + "    ", 64));
        change.commit();
    }
    {
        MdxFile::Change change(a);
        a.insert(0, name(99) + "    ", 100);
        change.commit();
    }
    MdxFile fresh;
    fresh.open(path, false, true);
    std::set<uint32_t> records;
    fresh.walk(0, [&](uint32_t recno, std::string_view) { records.insert(recno); });
    EXPECT_EQ(records.size(), 64u);
    EXPECT_EQ(records.count(100), 1u) << "the key went into a tree no one reads";
    EXPECT_EQ(records.count(64), 0u);
}

// A reader walks the tag while another user adds keys before and after it, splitting the leaves
// and the nodes above them. The reader finds its way by key: never a damage error, keys in order,
// and every record that was there before it started exactly once.
TEST(SharedIndex, AWalkGoesOnThroughOtherUsersSplits) {
    TempFolder dir;
    const int count = 3000;
    const std::string path = makeTable(dir, count);
    Table reader, writer;
    reader.openFile(path, ShareMode::Shared, Access::ReadOnly);
    writer.openFile(path, ShareMode::Shared, Access::ReadWrite);
    reader.selectIndex("BYNAME");
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "forwards");
        std::multiset<int> seen;
        std::string previous;
        int added = 0;
        int steps = 0;
        backwards ? reader.last() : reader.first();
        while (!reader.isEmpty() && !(backwards ? reader.bof() : reader.eof())) {
            const std::string key = reader.text(kName);
            EXPECT_TRUE(previous.empty() || (backwards ? key <= previous : key >= previous)) << key;
            previous = key;
            seen.insert(static_cast<int>(reader.number(kQty)));
            // Every few steps a burst of odd keys around the reader and far from it.
            if (++steps % 7 == 0) {
                const int at = std::stoi(key);
                for (int k : {at - 1, at + 1, at + 41, at - 41, 1, 2 * count - 1}) {
                    if (k < 0) continue;
                    append(writer, name(k | 1), 100000 + added++);
                }
            }
            ASSERT_NO_THROW(backwards ? reader.prior() : reader.next());
        }
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(seen.count(i), 1u) << "record " << i + 1;
    }
    EXPECT_EQ(check(path), "");
}

// Another user changes the key of the record the reader stands on: the reader's next step goes
// on from where the record was, instead of calling the index damaged.
TEST(SharedIndex, TheCurrentRecordsKeyChangedByAnotherUser) {
    TempFolder dir;
    const std::string path = makeTable(dir, 10);
    Table reader, writer;
    reader.openFile(path, ShareMode::Shared, Access::ReadOnly);
    writer.openFile(path, ShareMode::Shared, Access::ReadWrite);
    reader.selectIndex("BYNAME");
    writer.selectIndex("BYNAME");
    reader.first();
    reader.next();
    reader.next();    // on "000004"
    reader.refresh(); // forgets where its cursor stood in the tree
    writer.first();
    writer.next();
    writer.next();
    writer.edit();
    writer.setText(kName, "999999");
    writer.post();
    ASSERT_NO_THROW(reader.next());
    EXPECT_EQ(reader.text(kName), "000006");
    ASSERT_NO_THROW(reader.prior());
    EXPECT_EQ(reader.text(kName), "000002");
}

// What a writer killed in the middle of a change leaves: the mark in the index header and trees
// that may be anything (here a page count past the end of the file, as a kill between taking a
// page and writing it once left).
TEST(SharedIndex, AChangeLeftHalfDoneIsRepairedWhenTheTableCanBeHadAlone) {
    TempFolder dir;
    const std::string path = makeTable(dir, 500);
    const std::string mdxPath = dir.file("SHARED.MDX");
    std::string bytes = readAll(mdxPath);
    bytes[dbase::mdx::kChanging] = 1;
    dbase::bytes::put32(reinterpret_cast<unsigned char*>(bytes.data()) + dbase::mdx::kPageCount,
                        900000);
    auto interrupt = [&] { writeAll(mdxPath, bytes); };

    interrupt();
    {
        // Read-only: the records in record order, and the reason the index is not used.
        Table t;
        t.openFile(path, ShareMode::Shared, Access::ReadOnly);
        EXPECT_NE(t.indexProblem().find("half-changed"), std::string::npos) << t.indexProblem();
        EXPECT_EQ(t.countVisible(), 500u);
        EXPECT_NE(check(path), "");
    }
    {
        // Shared while someone else has the table: no one may change records meanwhile.
        Table other;
        other.openFile(path, ShareMode::Shared, Access::ReadOnly);
        Table t;
        t.openFile(path, ShareMode::Shared, Access::ReadWrite);
        EXPECT_NE(t.indexProblem(), "");
        EXPECT_THROW(t.insert(), Error);
    }
    for (ShareMode share : {ShareMode::Shared, ShareMode::Exclusive}) {
        interrupt();
        Table t;
        t.openFile(path, share, Access::ReadWrite); // alone: built again as it opens
        EXPECT_EQ(t.indexProblem(), "");
        EXPECT_EQ(t.verifyIndexes(), "");
        append(t, "000001", 1);
        if (share == ShareMode::Shared) {
            // Back to shared use: another user can join.
            Table other;
            EXPECT_NO_THROW(other.openFile(path, ShareMode::Shared, Access::ReadOnly));
        }
    }
    EXPECT_EQ(check(path), "");
    EXPECT_EQ(readAll(mdxPath)[dbase::mdx::kChanging], 0);
}

// A change that fails half-way (here the disk refuses to grow the index when a leaf splits)
// leaves the index marked, so that neither this user nor the next trusts it until it is built
// again; the record whose keys could not go in is not written.
TEST(SharedIndex, AFailedChangeLeavesTheIndexMarked) {
    TempFolder dir;
    const std::string path = makeTable(dir, 63); // one full leaf: the next key splits it
    const std::string before = readAll(path);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    {
        test_support::FileSizeLimit cut(fs::file_size(dir.file("SHARED.MDX")));
        ASSERT_TRUE(cut.ok());
        EXPECT_THROW(append(t, "000001", 1), Error);
    }
    t.cancel();
    EXPECT_EQ(readAll(path), before);
    EXPECT_THROW(append(t, "000003", 1), dbase::IndexInterrupted);
    t.cancel();
    Table other;
    other.openFile(path, ShareMode::Shared, Access::ReadOnly);
    EXPECT_NE(other.indexProblem().find("half-changed"), std::string::npos) << other.indexProblem();
}

// A delete that the index refuses (here: another writer stopped half-way through a change)
// deletes nothing: the keys go first, so the record is never marked while the caller is told
// that the delete failed, and no deletion mark lingers in the buffer.
TEST(SharedIndex, ADeleteTheIndexRefusesLeavesTheRecord) {
    TempFolder dir;
    const std::string path = makeTable(dir, 10);
    Table t;
    t.openFile(path, ShareMode::Shared, Access::ReadWrite);
    t.edit();
    t.setText(kName, "000099"); // an edit before the delete moves the record's key
    std::string bytes = readAll(dir.file("SHARED.MDX"));
    bytes[dbase::mdx::kChanging] = 1;
    writeAll(dir.file("SHARED.MDX"), bytes);
    const std::string before = readAll(path);
    EXPECT_THROW(t.remove(), dbase::IndexInterrupted);
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(t.state(), Table::State::Browse);
    EXPECT_FALSE(t.isDeleted());
    EXPECT_EQ(t.text(kName), "000000");
}

TEST(SharedIndex, AnIndexMadeForAnotherTableIsNotUsed) {
    TempFolder dir;
    makeTable(dir, 20);
    fs::copy_file(dir.file("SHARED.DBF"), dir.file("OTHER.DBF"));
    fs::copy_file(dir.file("SHARED.MDX"), dir.file("OTHER.MDX"));
    Table t;
    t.openFile(dir.file("OTHER.DBF"), ShareMode::Exclusive, Access::ReadWrite);
    EXPECT_NE(t.indexProblem().find("made for table SHARED"), std::string::npos)
        << t.indexProblem();
    EXPECT_THROW(t.selectIndex("BYNAME"), Error);
    t.reindex();
    EXPECT_EQ(t.indexProblem(), "");
    EXPECT_EQ(t.verifyIndexes(), "");
}

TEST(SharedIndex, AnExpressionLongerThanATagHoldsIsRefusedBeforeAnythingIsWritten) {
    TempFolder dir;
    const std::string path = makeTable(dir, 5);
    // Valid expressions of 11 + 16 * 13 = 219 characters (the most a tag holds) and of
    // 11 + 13 + 14 * 14 = 220.
    std::string fits = "Upper(Name)";
    for (int i = 0; i < 16; ++i)
        fits += "+Left(Name,1)";
    std::string tooLong = "Upper(Name)+Left(Name,1)";
    for (int i = 0; i < 14; ++i)
        tooLong += "+Left(Name,01)";
    ASSERT_EQ(fits.size(), 219u);
    ASSERT_EQ(tooLong.size(), 220u);
    Table t;
    t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    ASSERT_NO_THROW(dbase::KeyExpression::compile(tooLong, t.fields()));
    const std::string before = readAll(dir.file("SHARED.MDX"));
    try {
        t.addIndex("LONG", tooLong);
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("219"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readAll(dir.file("SHARED.MDX")), before);
    t.addIndex("LONG", fits);
    t.close();
    Table again;
    again.openFile(path, ShareMode::Shared, Access::ReadOnly);
    again.selectIndex("LONG"); // the whole expression came back
    EXPECT_EQ(again.selectedDefinition()->expression, fits);
    EXPECT_EQ(again.verifyIndexes(), "");
}

// A pack renumbers the records; the index built for the old numbers must never be taken for
// the new table, whether the pack finishes, stops after the rename or finds a broken index.
TEST(SharedIndex, PackNeverLeavesAnIndexOfTheOldNumbers) {
    TempFolder dir;
    const std::string path = makeTable(dir, 200);
    {
        Table t;
        t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
        for (int i = 0; i < 50; ++i)
            t.remove();
        t.pack();
        EXPECT_EQ(t.recordCount(), 150u);
        EXPECT_EQ(t.verifyIndexes(), "");
        // The trees are broken, the definitions readable: the pack rebuilds from those.
        t.close();
        std::string bytes = readAll(dir.file("SHARED.MDX"));
        dbase::bytes::put32(reinterpret_cast<unsigned char*>(bytes.data()) + dbase::mdx::kPageCount,
                            900000);
        writeAll(dir.file("SHARED.MDX"), bytes);
        t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
        EXPECT_NE(t.indexProblem(), "");
        t.pack();
        EXPECT_EQ(t.indexProblem(), "");
        EXPECT_EQ(t.verifyIndexes(), "");
    }
    // Nothing to rebuild from: the pack is refused before anything is written.
    writeAll(dir.file("SHARED.MDX"), std::string(3000, '\0'));
    const std::string before = readAll(path);
    Table t;
    t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    EXPECT_THROW(t.pack(), Error);
    t.close();
    EXPECT_EQ(readAll(path), before);
}
