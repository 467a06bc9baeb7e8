/*
 * Turns the date format setting into an engine date format by arithmetic on its position, and
 * reads today's date from the desktop clock.
 */
#include "core/DateFormats.h"

#include <QDate>

namespace core {

std::optional<dbase::DateFormat> DateFormatFor(int number) {
    if (number < 1 || number > 12) return std::nullopt;
    static constexpr char kSeparators[3] = {'/', '-', '.'};
    const int i = number - 1;
    dbase::DateFormat format;
    // Setting 8 gives i = 7: separator '-', 7 % 6 = 1 so month first, and i >= 6 so four-digit
    // years.
    format.separator = kSeparators[i % 3];
    format.order = (i % 6) < 3 ? dbase::DateFormat::Order::MonthDayYear
                               : dbase::DateFormat::Order::DayMonthYear;
    format.fourDigitYear = i >= 6;
    format.pivotYear = dbase::currentCenturyPivot();
    return format;
}

dbase::Date Today() {
    const QDate today = QDate::currentDate();
    return {today.year(), today.month(), today.day()};
}

} // namespace core
