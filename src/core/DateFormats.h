#pragma once

#include "dbase/Date.h"

#include <optional>

namespace core {

// The engine's short date format for the date format setting 1..12: mm/dd/yy, mm-dd-yy,
// mm.dd.yy, dd/mm/yy, dd-mm-yy, dd.mm.yy, then the same six with four-digit years. Two-digit
// years are read within fifty years of today. Any other number gives nullopt: the format in
// force stays.
std::optional<dbase::DateFormat> DateFormatFor(int number);

// Today by the desktop's clock and time zone. Windows that print it take it through a function
// they are given, so that tests choose their own day.
dbase::Date Today();

} // namespace core
