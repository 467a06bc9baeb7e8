#include "reports/ReportLineFit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace reports {
namespace {

using Widths = std::vector<std::pair<std::string, int>>;

// A line of these items followed by fillers of width 0, as every stored line is.
ReportLine MakeLine(const Widths& items) {
    ReportLine line;
    for (size_t index = 0; index < items.size(); ++index) {
        line[index].ItemName = items[index].first;
        line[index].ItemWidth = static_cast<int16_t>(items[index].second);
    }
    return line;
}

// The items up to the end of the line, with their widths.
Widths UsedItems(const ReportLine& line) {
    Widths used;
    for (int index = 0; index < UsedItemCount(line); ++index)
        used.emplace_back(line[static_cast<size_t>(index)].ItemName,
                          line[static_cast<size_t>(index)].ItemWidth);
    return used;
}

TEST(FitLine, MakesTheLineExactlyTheReportWidth) {
    const struct {
        const char* name;
        Widths before;
        int width;
        Widths after;
    } cases[] = {
        // 60 + 60 = 120 > 90: Location is cut to 90 - 60 = 30.
        {"narrower cuts the item that passes the width",
         {{"Item", 60}, {"Location", 60}},
         90,
         {{"Item", 60}, {"Location", 30}}},
        // 40 + 50 = 90 < 150: the filler slot after Location (width 0) takes 150 and is cut
        // to 150 - 90 = 60.
        {"wider completes the line with the next slot",
         {{"Item", 40}, {"Location", 50}},
         150,
         {{"Item", 40}, {"Location", 50}, {"<FILLER>", 60}}},
        // 100 + 20 = 120 reaches the width exactly at Location: the filler after it ends.
        {"reaching the width exactly ends the line there",
         {{"Item", 100}, {"Location", 20}, {"<FILLER>", 30}},
         120,
         {{"Item", 100}, {"Location", 20}}},
        // Location set to 20 in a line of 90: 40 + 20 = 60, the next slot gets 90 - 60 = 30.
        {"a narrowed item leaves the rest to the next slot",
         {{"Item", 40}, {"Location", 20}},
         90,
         {{"Item", 40}, {"Location", 20}, {"<FILLER>", 30}}},
        // Location set to 0: it takes the width and is cut to 90 - 40 = 50.
        {"width 0 fills the rest of the line",
         {{"Item", 40}, {"Location", 0}, {"<FILLER>", 30}},
         90,
         {{"Item", 40}, {"Location", 50}}},
        // A negative width ends a line as 0 does, and the fit fills from there.
        {"a negative width is the open end too",
         {{"Item", 40}, {"Location", -5}, {"<FILLER>", 30}},
         90,
         {{"Item", 40}, {"Location", 50}}},
        {"an empty line becomes one item of the width", {}, 120, {{"<FILLER>", 120}}},
        {"a line already of the width is kept",
         {{"Item", 30}, {"Location", 60}},
         90,
         {{"Item", 30}, {"Location", 60}}},
    };
    for (const auto& c : cases) {
        ReportLine line = MakeLine(c.before);
        FitLine(line, c.width);
        EXPECT_EQ(UsedItems(line), c.after) << c.name;
        for (int index = UsedItemCount(line); index < kItemsPerLine; ++index)
            EXPECT_EQ(line[static_cast<size_t>(index)].ItemWidth, 0) << c.name << " item " << index;
    }
}

// Twenty items of 4 make 80: the line never reaches 90, so the 20th item is widened by 10.
TEST(FitLine, WidensTheTwentiethItemOfAShortFullLine) {
    ReportLine line;
    for (ReportItem& item : line)
        item.ItemWidth = 4;
    FitLine(line, 90);
    EXPECT_EQ(line[18].ItemWidth, 4);
    EXPECT_EQ(line[19].ItemWidth, 14);
}

} // namespace
} // namespace reports
