#pragma once

#include "core/Settings.h"
#include "reports/ReportDefinition.h"

#include <QColor>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

// The picture of the layout editor: each body line and the totals line drawn as a row of boxes,
// one per item, as wide as the item's share of the report width. Everything is in the editor
// window's pixels, so that drawing and hit-testing use the same numbers at every screen size.
namespace reports {

// The line number of the totals line in a layout selection; body lines are 1..12.
constexpr int kTotalsLineNumber = 100;

// A line and an item (1..20) of the picture; line -1 and item -1 when outside every box.
struct LayoutPosition {
    int line = -1;
    int item = -1;

    bool valid() const { return line > 0 && item > 0; }
    bool operator==(const LayoutPosition&) const = default;
};

// An item's box in the picture: what it shows and where.
struct LayoutBox {
    LayoutPosition position;
    int left = 0; // window pixels; the box spans left..right and its row's top..bottom
    int right = 0;
    int top = 0;
    int bottom = 0;
    QString text{};
    QColor color{};
    Qt::Alignment alignment{};
};

class LayoutGeometry {
public:
    // The picture at the scale factor of the screen size, for a report `reportWidth` characters
    // wide, in a window `windowWidth` pixels wide, with `numLines` body lines.
    LayoutGeometry(double scale, int reportWidth, int windowWidth, int numLines);

    int areaLeft() const { return areaLeft_; }
    int areaRight() const { return areaRight_; }
    int areaWidth() const { return areaRight_ - areaLeft_; }
    int bodyTop() const { return bodyTop_; }
    int lineHeight() const { return lineHeight_; }
    int bodyBottom() const { return bodyTop_ + lineHeight_ * numLines_ + 1; }
    int totalsTop() const { return totalsTop_; }
    int totalsBottom() const { return totalsBottom_; }
    // The point size of the picture's text (Arial).
    int fontPointSize() const { return fontPoints_; }

    // The right boundary of each item of the line, 0 for the items after its end. An item's
    // left boundary is the right one of the item before it, the area's left for the first.
    std::vector<int> rightBoundaries(const ReportLine& line) const;

    // The line and item under the point (window pixels): a body line 1..NumLines, the totals
    // line (kTotalsLineNumber, tested whether or not it is drawn) or -1 for both.
    LayoutPosition CalcPosition(QPoint point, const ReportDefinition& definition) const;

    // The top and bottom of a line's row: body line 1..12 or the totals line.
    int rowTop(int line) const;
    int rowBottom(int line) const;

    // The boxes of the picture: every body line up to NumLines, then the totals line when it
    // is shown. Field names are shown by their display names.
    std::vector<LayoutBox> boxes(const ReportDefinition& definition, bool showTotals,
                                 const core::FieldArray<std::string>& displayNames) const;

private:
    LayoutPosition itemAt(int x, const ReportLine& line, int lineNumber) const;

    int reportWidth_;
    int windowWidth_;
    int numLines_;
    int areaLeft_;
    int areaRight_;
    int bodyTop_;
    int lineHeight_;
    int totalsTop_;
    int totalsBottom_;
    int fontPoints_;
};

// The line of a definition a layout position names: a body line 1..12 or the totals line.
const ReportLine& LayoutLine(const ReportDefinition& definition, int line);
ReportLine& LayoutLine(ReportDefinition& definition, int line);

// A box's text as the picture writes it: cut from its end until it fits the box less one
// pixel. Whether it was cut decides where it is written (from the box's left edge + 1).
struct FittedText {
    QString text{};
    bool cut = false;
};
FittedText FitBoxText(const QString& text, int boxWidth, const QFontMetrics& metrics);

// What a screen reader says of a box: "Line 2, item 3: field Location, width 17".
QString DescribeItem(const ReportItem& item, LayoutPosition position,
                     const core::FieldArray<std::string>& displayNames);

// The name a field item shows: its display name when the item's name is a catalogue column
// name (letter case ignored), the item's name itself otherwise.
QString FieldItemText(const ReportItem& item, const core::FieldArray<std::string>& displayNames);

} // namespace reports
