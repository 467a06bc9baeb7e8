#include "reports/LayoutGeometry.h"

#include "core/FieldCatalogue.h"
#include "reports/ReportRecord.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace reports {
namespace {

struct Item {
    std::string name;
    int width;
    std::string label = {};
};

ReportLine MakeLine(const std::vector<Item>& items) {
    ReportLine line;
    for (size_t index = 0; index < items.size(); ++index) {
        line[index].ItemName = items[index].name;
        line[index].ItemWidth = static_cast<int16_t>(items[index].width);
        line[index].LabelText = items[index].label;
    }
    return line;
}

// The designed window is 634 pixels wide at scale 1.0 and zoomed with it.
constexpr int kWindowWidth = 634;

TEST(LayoutGeometry, ScalesTheAreaAndBands) {
    const struct {
        double scale;
        int left, right, bodyTop, lineHeight, totalsTop, totalsBottom, points;
    } cases[] = {
        // 4, 629, 75, 20, 355 and 375 + 1 times the scale, to the nearest pixel; 8 points.
        {1.0, 4, 629, 75, 20, 355, 376, 8},
        // 5, 786.25 -> 786, 93.75 -> 94, 25, 443.75 -> 444, 468.75 -> 469 + 1; 10 points.
        {1.25, 5, 786, 94, 25, 444, 470, 10},
        // 6.4 -> 6, 1006.4 -> 1006, 120, 32, 568, 600 + 1; 12.8 -> 13 points.
        {1.6, 6, 1006, 120, 32, 568, 601, 13},
        {2.0, 8, 1258, 150, 40, 710, 751, 16},
    };
    for (const auto& c : cases) {
        const LayoutGeometry geometry(c.scale, 90, kWindowWidth, 3);
        EXPECT_EQ(geometry.areaLeft(), c.left) << c.scale;
        EXPECT_EQ(geometry.areaRight(), c.right) << c.scale;
        EXPECT_EQ(geometry.areaWidth(), c.right - c.left) << c.scale;
        EXPECT_EQ(geometry.bodyTop(), c.bodyTop) << c.scale;
        EXPECT_EQ(geometry.lineHeight(), c.lineHeight) << c.scale;
        EXPECT_EQ(geometry.bodyBottom(), c.bodyTop + 3 * c.lineHeight + 1) << c.scale;
        EXPECT_EQ(geometry.totalsTop(), c.totalsTop) << c.scale;
        EXPECT_EQ(geometry.totalsBottom(), c.totalsBottom) << c.scale;
        EXPECT_EQ(geometry.fontPointSize(), c.points) << c.scale;
    }
}

TEST(LayoutGeometry, RightBoundariesFollowTheRunningSum) {
    std::vector<Item> twenty(kItemsPerLine, Item{"<FILLER>", 6});
    const struct {
        const char* name;
        double scale;
        int reportWidth;
        std::vector<Item> items;
        std::vector<int> rights; // of the items up to the line's end
    } cases[] = {
        // 4 + 634 x 40 / 90 = 4 + 281.8 -> 286; the last item reaches the area's end.
        {"two items", 1.0, 90, {{"Item", 40}, {"Location", 50}}, {286, 629}},
        // 6 + 1014 x 40 / 90 = 6 + 450.7 -> 457.
        {"at scale 1.6", 1.6, 90, {{"Item", 40}, {"Location", 50}}, {457, 1006}},
        // An item before a width of 0 is the last: it reaches the area's end.
        {"ends at width 0", 1.0, 90, {{"Item", 40}, {"<FILLER>", 0}, {"Location", 50}}, {629}},
        // A negative width ends the line as the report does: Location is not drawn.
        {"ends at a negative width",
         1.0,
         90,
         {{"Item", 40}, {"<FILLER>", -3}, {"Location", 50}},
         {629}},
        // 136 characters in a 90 report: 4 + 634 x 100 / 90 = 708 is past the area (629), so
        // the boxes from there on stop at its end.
        {"wider than the report",
         1.0,
         90,
         {{"<LABEL>", 50}, {"Cost", 50}, {"<FILLER>", 36}},
         {356, 629, 629}},
        // Item 19 ends at 4 + 634 x 114 / 120 = 4 + 602.3 -> 606; item 20 at the area's end.
        {"twenty items", 1.0, 120, twenty, {}},
    };
    for (const auto& c : cases) {
        const LayoutGeometry geometry(c.scale, c.reportWidth,
                                      static_cast<int>(kWindowWidth * c.scale), 1);
        const std::vector<int> rights = geometry.rightBoundaries(MakeLine(c.items));
        if (c.rights.empty()) {
            EXPECT_EQ(rights[18], 606) << c.name;
            EXPECT_EQ(rights[19], 629) << c.name;
            continue;
        }
        for (size_t index = 0; index < c.rights.size(); ++index)
            EXPECT_EQ(rights[index], c.rights[index]) << c.name << " item " << index + 1;
        for (size_t index = c.rights.size(); index < kItemsPerLine; ++index)
            EXPECT_EQ(rights[index], 0) << c.name << " item " << index + 1;
    }
}

// Two body lines and a totals line in a 90-character report at scale 1.0: body top 75, lines
// of 20 (75..94, 95..114), body bottom 75 + 40 + 1 = 116, totals band 355..376.
ReportDefinition HitTestReport() {
    ReportDefinition definition;
    definition.CharsPerLine = 90;
    definition.NumLines = 2;
    definition.BodyLines[0] = MakeLine({{"Item", 40}, {"Location", 50}});         // 286 | 629
    definition.BodyLines[1] = MakeLine({{"<LABEL>", 10, "Item:"}, {"Item", 80}}); // 74 | 629
    definition.TotalsLine = MakeLine({{"<LABEL>", 10, "Cost:"}, {"Cost", 80}});   // 74 | 629
    return definition;
}

TEST(LayoutGeometry, CalcPositionFindsTheLineAndItemUnderThePoint) {
    const ReportDefinition definition = HitTestReport();
    const LayoutGeometry geometry(1.0, 90, kWindowWidth, definition.NumLines);
    const struct {
        const char* name;
        QPoint point;
        LayoutPosition expected;
    } cases[] = {
        {"first item", {10, 80}, {1, 1}},
        {"an item's right boundary is its own", {286, 80}, {1, 1}},
        {"the pixel after it is the next item", {287, 80}, {1, 2}},
        {"the area's left edge", {4, 75}, {1, 1}},
        {"the area's right edge, last pixel row of line 1", {629, 94}, {1, 2}},
        {"second line", {10, 95}, {2, 1}},
        // (115 - 75) div 20 + 1 = 3: the bottom edge of the last line's boxes, which belongs
        // to that line rather than to a line that is not drawn.
        {"the body's bottom pixels are the last line's", {100, 115}, {2, 2}},
        {"body bottom", {100, 116}, {2, 2}},
        {"below the body", {100, 117}, {-1, -1}},
        {"left of the area", {3, 80}, {-1, -1}},
        {"right of the area", {630, 80}, {-1, -1}},
        {"above the body", {10, 74}, {-1, -1}},
        {"totals band top", {10, 355}, {kTotalsLineNumber, 1}},
        {"totals band bottom", {200, 376}, {kTotalsLineNumber, 2}},
        {"above the totals band", {10, 354}, {-1, -1}},
        {"below the totals band", {10, 377}, {-1, -1}},
        {"totals band, outside the area", {630, 360}, {-1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geometry.CalcPosition(c.point, definition), c.expected) << c.name;
}

// Without body lines nothing of the body area is hit, but the totals band still is, drawn or
// not: the geometry does not know whether totals are used.
TEST(LayoutGeometry, HitsTheTotalsBandWithoutBodyLines) {
    ReportDefinition definition = HitTestReport();
    definition.NumLines = 0;
    const LayoutGeometry geometry(1.0, 90, kWindowWidth, definition.NumLines);
    EXPECT_EQ(geometry.CalcPosition({10, 80}, definition), LayoutPosition{});
    EXPECT_EQ(geometry.CalcPosition({10, 360}, definition), (LayoutPosition{100, 1}));
}

TEST(LayoutGeometry, BoxesShowEachKindInItsColorAndPlace) {
    core::FieldArray<std::string> names;
    for (int number = 1; number <= core::kFieldCount; ++number)
        names[number] = "Shown " + std::string(core::CatalogueName(number));
    ReportDefinition definition;
    definition.NumLines = 1;
    definition.BodyLines[0] = MakeLine(
        {{"<FILLER>", 10}, {"<LABEL>", 10, "Caf\xe9:"}, {"Location", 30}, {"Unknown", 40}});
    definition.TotalsLine = MakeLine({{"Replacement Cost", 90}});
    const LayoutGeometry geometry(1.0, 90, kWindowWidth, 1);

    const struct {
        QString text;
        QColor color;
        Qt::Alignment alignment;
    } expected[] = {
        {QStringLiteral("Filler"), QColor(0, 128, 0), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Caf\u00e9:"), QColor(255, 0, 0), Qt::AlignRight | Qt::AlignVCenter},
        // A column name shows its display name; any other name shows itself.
        {QStringLiteral("Shown Location"), QColor(0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Unknown"), QColor(0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter},
        // A total shows its own name.
        {QStringLiteral("Replacement Cost"), QColor(0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter},
    };
    const std::vector<LayoutBox> boxes = geometry.boxes(definition, true, names);
    ASSERT_EQ(boxes.size(), std::size(expected));
    for (size_t index = 0; index < boxes.size(); ++index) {
        EXPECT_EQ(boxes[index].text, expected[index].text) << index;
        EXPECT_EQ(boxes[index].color, expected[index].color) << index;
        EXPECT_EQ(boxes[index].alignment, expected[index].alignment) << index;
    }
    // Boxes touch: each starts where the one before it ends.
    EXPECT_EQ(boxes[0].left, 4);
    EXPECT_EQ(boxes[1].left, boxes[0].right);
    EXPECT_EQ(boxes[3].right, 629);
    EXPECT_EQ(boxes[0].top, 75);
    EXPECT_EQ(boxes[0].bottom, 95);
    EXPECT_EQ(boxes[4].position, (LayoutPosition{kTotalsLineNumber, 1}));
    EXPECT_EQ(boxes[4].top, 355);
    EXPECT_EQ(boxes[4].bottom, 375);

    // Without totals the totals line has no boxes.
    EXPECT_EQ(geometry.boxes(definition, false, names).size(), 4u);
}

TEST(LayoutGeometry, TextWiderThanItsBoxIsCutFromTheEnd) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("Replacement Cost");
    const int whole = metrics.horizontalAdvance(text);
    const FittedText fits = FitBoxText(text, whole + 1, metrics);
    EXPECT_EQ(fits.text, text);
    EXPECT_FALSE(fits.cut);
    const FittedText cut = FitBoxText(text, whole, metrics);
    EXPECT_TRUE(cut.cut);
    EXPECT_TRUE(text.startsWith(cut.text));
    EXPECT_LT(cut.text.size(), text.size());
    EXPECT_LE(metrics.horizontalAdvance(cut.text), whole - 1);
    EXPECT_EQ(FitBoxText(text, 0, metrics).text, QString());
}

TEST(LayoutGeometry, DescribesEachKindOfItem) {
    core::FieldArray<std::string> names;
    for (int number = 1; number <= core::kFieldCount; ++number)
        names[number] = std::string(core::CatalogueName(number));
    names[FieldNumberOfName("Location")] = "Where";
    const struct {
        Item item;
        LayoutPosition position;
        const char* expected;
    } cases[] = {
        {{"Location", 17}, {2, 3}, "Line 2, item 3: field Where, width 17"},
        {{"<FILLER>", 1}, {1, 2}, "Line 1, item 2: filler, width 1"},
        {{"<LABEL>", 10, "Cost:"}, {1, 1}, "Line 1, item 1: label \u201cCost:\u201d, width 10"},
        {{"Value", 12}, {100, 9}, "Totals line, item 9: total Value, width 12"},
    };
    for (const auto& c : cases) {
        const ReportLine line = MakeLine({c.item});
        EXPECT_EQ(DescribeItem(line[0], c.position, names), QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace reports
