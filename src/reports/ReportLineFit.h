#pragma once

#include "reports/ReportDefinition.h"

namespace reports {

// Makes a line exactly `width` characters wide. Walking from the first item, an item of width
// 0 or less (where the line used to end) first gets the whole width; the widths are added up
// until they reach `width` or item `lastItem` (1-based) is reached. The item reached is cut so
// that the sum is exactly `width`, or, when even item `lastItem` leaves the line short, widened
// to it; every item after it gets width 0, so the line ends there.
//
// A line shorter than the report is thus completed by the slot after its last item, whatever
// that slot holds (a filler for a slot never used), and a longer line is cut at the width.
void FitLine(ReportLine& line, int width, int lastItem = kItemsPerLine);

} // namespace reports
