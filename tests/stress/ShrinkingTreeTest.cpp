// One user moves the keys at the top of a tag down into the rest of the tree, one record at a
// time, until the part of the tree that held them is gone and the tree is a level lower; the
// other user walks the tag after every move and must meet every record exactly once. Then the
// other user appends, and the tag must still be whole for anyone who opens the table.
//
// Two table objects of one process are two users to the engine (their locks exclude each other
// as two processes' do), and alternating them in one process makes the interleaving exact.

#include "StressTable.h"
#include "support/Files.h"

#include "core/FieldCatalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace stress;

// Ascending appends split the rightmost leaf again and again; this many make the tree three
// levels deep, with the newest keys under the root's second child.
constexpr uint32_t kRecords = 520;
constexpr uint32_t kMoved = 280; // more than the root's second child holds
constexpr int kStep = 100;       // between quantities, so that moved keys fit in between

void append(dbase::Table& t, int quantity) {
    t.insert();
    t.setText(kBrand, "Maker");
    t.setInteger(kQuantity, quantity);
    t.post();
}

// The records of a walk in the order of the selected tag; "" when each came exactly once.
std::string walkProblem(dbase::Table& t, uint32_t expected) {
    std::set<uint32_t> seen;
    try {
        for (t.first(); !t.isEmpty() && !t.eof(); t.next())
            if (!seen.insert(t.recno()).second)
                return "record " + std::to_string(t.recno()) + " comes twice";
    } catch (const dbase::Error& e) {
        return std::string("the walk fails: ") + e.what();
    }
    if (seen.size() != expected)
        return "the walk meets " + std::to_string(seen.size()) + " records of " +
               std::to_string(expected);
    return "";
}

TEST(ShrinkingTree, AnotherUserFollowsTheTreeWhenItLosesALevel) {
    test_support::TempFolder dir;
    const std::string path = dir.file("SHRINK.DBF");
    dbase::Table::create(path, core::InventoryColumns());
    {
        dbase::Table t;
        t.openFile(path, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        t.addIndex(kBrandTag, kBrandExpression);
    }
    dbase::Table mover;
    mover.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    mover.selectIndex(kBrandTag);
    for (uint32_t i = 1; i <= kRecords; ++i)
        append(mover, static_cast<int>(i) * kStep);

    dbase::Table reader;
    reader.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    reader.selectIndex(kBrandTag);
    ASSERT_EQ(walkProblem(reader, kRecords), "");

    Random random(17);
    for (uint32_t n = 0; n < kMoved; ++n) {
        // Record numbers follow the quantities: the highest key first.
        const uint32_t recno = kRecords - n;
        const int below = static_cast<int>(1 + random.below(kRecords - kMoved - 1)) * kStep;
        const int quantity = below + 1 + static_cast<int>(random.below(kStep - 1));
        mover.gotoBookmark(dbase::Bookmark{recno});
        mover.edit();
        mover.setInteger(kQuantity, quantity);
        mover.post();
        const std::string problem = walkProblem(reader, kRecords);
        ASSERT_EQ(problem, "") << "after record " << recno << " moved from quantity "
                               << recno * kStep << " to " << quantity << " (move " << n + 1
                               << " of " << kMoved << "), the other user's walk in tag "
                               << kBrandTag << " goes wrong";
    }

    // A key above all others, put in by the user who did not move anything.
    append(reader, static_cast<int>(kRecords + 1) * kStep);
    reader.close();
    mover.close();
    dbase::Table fresh;
    fresh.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    EXPECT_EQ(fresh.verifyIndexes(), "");
    fresh.selectIndex(kBrandTag);
    EXPECT_EQ(walkProblem(fresh, kRecords + 1), "");
}

} // namespace
