/*
 * Gives an item its kind from its name and counts how many items of a line are printed.
 */
#include "reports/ReportDefinition.h"

namespace reports {

ReportItem::Kind ReportItem::kind() const {
    if (ItemName == "<FILLER>") {
        return Kind::Filler;
    }
    if (ItemName == "<LABEL>") {
        return Kind::Label;
    }
    return Kind::Value;
}

int UsedItemCount(const ReportLine& line) {
    int count = 0;
    // Counting stops at the first narrow item: widths 12, 0, 8 count 1.
    while (count < kItemsPerLine && line[static_cast<size_t>(count)].ItemWidth >= 1) {
        ++count;
    }
    return count;
}

} // namespace reports
