#include "reports/ReportLineFit.h"

#include <algorithm>

namespace reports {

void FitLine(ReportLine& line, int width, int lastItem) {
    lastItem = std::clamp(lastItem, 1, kItemsPerLine);
    int sum = 0;
    int reached = lastItem - 1;
    for (int index = 0; index < lastItem; ++index) {
        ReportItem& item = line[static_cast<size_t>(index)];
        // A negative width ends a line just as 0 does; the fit treats both as the open end,
        // so that no negative width is ever carried into the sum.
        if (item.ItemWidth <= 0) item.ItemWidth = static_cast<int16_t>(width);
        sum += item.ItemWidth;
        if (sum >= width) {
            reached = index;
            break;
        }
    }
    // Cut the item reached back to the width, or widen the last item up to it.
    ReportItem& end = line[static_cast<size_t>(reached)];
    end.ItemWidth = static_cast<int16_t>(end.ItemWidth + (width - sum));
    for (int index = reached + 1; index < kItemsPerLine; ++index)
        line[static_cast<size_t>(index)].ItemWidth = 0;
}

} // namespace reports
