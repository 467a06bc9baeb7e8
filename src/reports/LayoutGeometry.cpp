/*
 * Computes the layout editor's picture in window pixels. Fixed positions given at scale 1 are
 * multiplied by the screen's scale factor and rounded. rightBoundaries turns each line's item
 * widths into box edges, and both boxes() and CalcPosition() build on those edges and on
 * rowTop/rowBottom, so the box that is drawn and the box a click hits come from the same numbers.
 * The free functions pick a definition's line by its layout number, fit a box's text, and word an
 * item for a screen reader.
 */
#include "reports/LayoutGeometry.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "reports/ReportRecord.h"

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Rounds half away from zero, so at scale 1.5 a position of 629 becomes 944 rather than 943.
int Pixels(double value) {
    return static_cast<int>(std::lround(value));
}

const QColor kFillerColor(0, 128, 0);
const QColor kLabelColor(255, 0, 0);
const QColor kValueColor(0, 0, 0);

} // namespace

// A report width of 0 or less becomes 90, so rightBoundaries never divides by zero. totalsBottom_
// keeps one pixel more than its rounded position, and rowBottom takes that pixel back.
LayoutGeometry::LayoutGeometry(double scale, int reportWidth, int windowWidth, int numLines)
    : reportWidth_(reportWidth > 0 ? reportWidth : 90), windowWidth_(windowWidth),
      numLines_(std::clamp(numLines, 0, kBodyLineCount)), areaLeft_(Pixels(4 * scale)),
      areaRight_(Pixels(629 * scale)), bodyTop_(Pixels(75 * scale)),
      lineHeight_(Pixels(20 * scale)), totalsTop_(Pixels(355 * scale)),
      totalsBottom_(Pixels(375 * scale) + 1), fontPoints_(Pixels(8 * scale)) {}

std::vector<int> LayoutGeometry::rightBoundaries(const ReportLine& line) const {
    std::vector<int> rights(kItemsPerLine, 0);
    // The picture shows what is printed: the items before the first one narrower than 1. The
    // last of them reaches the area's right end, whatever the sum of the widths.
    const int used = UsedItemCount(line);
    // Edges come from the running sum of widths, so rounding does not add up across a line. With
    // report width 90, window width 600, left 4 and widths 30, 30, 30, the rights are 4 + 200 =
    // 204, then 4 + 400 = 404, then areaRight_.
    int sum = 0;
    for (int index = 0; index < used; ++index) {
        sum += line[static_cast<size_t>(index)].ItemWidth;
        if (index == used - 1) {
            rights[static_cast<size_t>(index)] = areaRight_;
        } else {
            // A line wider than the report would run past the area; its boxes stop at its end.
            const int right =
                areaLeft_ + Pixels(static_cast<double>(windowWidth_) * sum / reportWidth_);
            rights[static_cast<size_t>(index)] = std::min(right, areaRight_);
        }
    }
    return rights;
}

// kTotalsLineNumber selects the totals line, and every other number is taken as a 1-based body
// line.
const ReportLine& LayoutLine(const ReportDefinition& definition, int line) {
    if (line == kTotalsLineNumber) return definition.TotalsLine;
    return definition.BodyLines.at(static_cast<size_t>(line - 1));
}

ReportLine& LayoutLine(ReportDefinition& definition, int line) {
    if (line == kTotalsLineNumber) return definition.TotalsLine;
    return definition.BodyLines.at(static_cast<size_t>(line - 1));
}

int LayoutGeometry::rowTop(int line) const {
    if (line == kTotalsLineNumber) return totalsTop_;
    return bodyTop_ + (line - 1) * lineHeight_;
}

// A body row ends where the next one begins, so neighbouring rows share their edge pixel.
int LayoutGeometry::rowBottom(int line) const {
    if (line == kTotalsLineNumber) return totalsBottom_ - 1;
    return bodyTop_ + line * lineHeight_;
}

// Both edges are inclusive and items are tried from the left, so an x on a shared edge belongs to
// the left item. A line with no used items gives its line number with item -1.
LayoutPosition LayoutGeometry::itemAt(int x, const ReportLine& line, int lineNumber) const {
    const std::vector<int> rights = rightBoundaries(line);
    int left = areaLeft_;
    for (int index = 0; index < UsedItemCount(line); ++index) {
        const int right = rights[static_cast<size_t>(index)];
        if (x >= left && x <= right) return {lineNumber, index + 1};
        left = right;
    }
    return {lineNumber, -1};
}

LayoutPosition LayoutGeometry::CalcPosition(QPoint point,
                                            const ReportDefinition& definition) const {
    const int x = point.x();
    const int y = point.y();
    const bool inArea = x >= areaLeft_ && x <= areaRight_;
    if (inArea && numLines_ > 0 && y >= bodyTop_ && y <= bodyBottom()) {
        // The body's last pixel rows are the bottom edge of the last line's boxes: they
        // belong to it rather than to a line that is not there.
        const int line = std::min((y - bodyTop_) / lineHeight_ + 1, numLines_);
        return itemAt(x, LayoutLine(definition, line), line);
    }
    // A body hit always keeps its line number, but a miss on the totals line returns the all -1
    // position.
    if (!inArea || y < totalsTop_ || y > totalsBottom_) return {};
    const LayoutPosition hit = itemAt(x, definition.TotalsLine, kTotalsLineNumber);
    return hit.item > 0 ? hit : LayoutPosition{};
}

// A positive number from FieldNumberOfName indexes displayNames; otherwise the item's own name is
// shown.
QString FieldItemText(const ReportItem& item, const core::FieldArray<std::string>& displayNames) {
    const int number = FieldNumberOfName(item.ItemName);
    return core::fromTableText(number > 0 ? displayNames[number] : item.ItemName);
}

std::vector<LayoutBox>
LayoutGeometry::boxes(const ReportDefinition& definition, bool showTotals,
                      const core::FieldArray<std::string>& displayNames) const {
    std::vector<LayoutBox> result;
    // Each box starts where the line's previous box ended, and the first starts at areaLeft_, as
    // in itemAt.
    auto addLine = [&](int lineNumber) {
        const ReportLine& line = LayoutLine(definition, lineNumber);
        const std::vector<int> rights = rightBoundaries(line);
        int left = areaLeft_;
        for (int index = 0; index < UsedItemCount(line); ++index) {
            const ReportItem& item = line[static_cast<size_t>(index)];
            LayoutBox box{.position = {lineNumber, index + 1},
                          .left = left,
                          .right = rights[static_cast<size_t>(index)],
                          .top = rowTop(lineNumber),
                          .bottom = rowBottom(lineNumber)};
            left = box.right;
            switch (item.kind()) {
            case ReportItem::Kind::Filler:
                box.text = QStringLiteral("Filler");
                box.color = kFillerColor;
                box.alignment = Qt::AlignHCenter;
                break;
            case ReportItem::Kind::Label:
                box.text = core::fromTableText(item.LabelText);
                box.color = kLabelColor;
                box.alignment = Qt::AlignRight;
                break;
            case ReportItem::Kind::Value:
                // A value on the totals line shows the item's own name, never a display name.
                box.text = lineNumber == kTotalsLineNumber ? core::fromTableText(item.ItemName)
                                                           : FieldItemText(item, displayNames);
                box.color = kValueColor;
                box.alignment = Qt::AlignLeft;
                break;
            }
            box.alignment |= Qt::AlignVCenter;
            result.push_back(std::move(box));
        }
    };
    for (int line = 1; line <= numLines_; ++line)
        addLine(line);
    // The totals line comes last and is added only on request, although CalcPosition tests it
    // either way.
    if (showTotals) addLine(kTotalsLineNumber);
    return result;
}

// Chops one character at a time from the end until the text fits one pixel less than the box, so a
// 50-pixel box allows 49. The result may be empty, and cut is true whenever anything was removed.
FittedText FitBoxText(const QString& text, int boxWidth, const QFontMetrics& metrics) {
    const int room = boxWidth - 1;
    if (metrics.horizontalAdvance(text) <= room) return {text, false};
    QString cut = text;
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut) > room)
        cut.chop(1);
    return {cut, true};
}

QString DescribeItem(const ReportItem& item, LayoutPosition position,
                     const core::FieldArray<std::string>& displayNames) {
    QString where = position.line == kTotalsLineNumber
                        ? QStringLiteral("Totals line, item %1").arg(position.item)
                        : QStringLiteral("Line %1, item %2").arg(position.line).arg(position.item);
    QString what;
    switch (item.kind()) {
    case ReportItem::Kind::Filler:
        what = QStringLiteral("filler");
        break;
    case ReportItem::Kind::Label:
        what = QStringLiteral("label \u201c%1\u201d").arg(core::fromTableText(item.LabelText));
        break;
    case ReportItem::Kind::Value:
        what = position.line == kTotalsLineNumber
                   ? QStringLiteral("total %1").arg(core::fromTableText(item.ItemName))
                   : QStringLiteral("field %1").arg(FieldItemText(item, displayNames));
        break;
    }
    return QStringLiteral("%1: %2, width %3").arg(where, what).arg(item.ItemWidth);
}

} // namespace reports
