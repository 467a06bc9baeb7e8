#include "reports/ReportDefinition.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

// Only the exact spellings make a filler or a label; any other name is a field or a total.
TEST(ReportItem, KindIsDecidedByTheExactName) {
    const struct {
        const char* name;
        ReportItem::Kind kind;
    } cases[] = {
        {"<FILLER>", ReportItem::Kind::Filler},  {"<LABEL>", ReportItem::Kind::Label},
        {"<label>", ReportItem::Kind::Value},    {"<LABEL> ", ReportItem::Kind::Value},
        {"Descriptio", ReportItem::Kind::Value},
    };
    for (const auto& c : cases) {
        ReportItem item;
        item.ItemName = c.name;
        EXPECT_EQ(item.kind(), c.kind) << c.name;
    }
}

// A line ends at its first item narrower than one character, whatever follows.
TEST(ReportLine, EndsAtTheFirstItemNarrowerThanOne) {
    ReportLine line;
    EXPECT_EQ(UsedItemCount(line), 0);
    line[0].ItemWidth = 10;
    line[1].ItemWidth = 5;
    line[3].ItemWidth = 7;
    EXPECT_EQ(UsedItemCount(line), 2);
    line[1].ItemWidth = -3;
    EXPECT_EQ(UsedItemCount(line), 1);
    for (auto& item : line) {
        item.ItemWidth = 1;
    }
    EXPECT_EQ(UsedItemCount(line), kItemsPerLine);
}

} // namespace
} // namespace reports
