#pragma once

#include "reports/ReportDefinition.h"

#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

// What the report designer reads from its boxes and does to a definition, apart from the
// window: the numbers typed into it, the margins checked against the paper, and the change of a
// report's width.
namespace reports {

// A whole number as the designer reads a typed one: blanks around it removed, an optional "-"
// and then its leading digits ("2x" is 2); 0 where it starts with no digit.
int ReadWholeNumber(const QString& text);

// Inches as typed: blanks around removed, digits with at most one "." (never the locale's
// comma), an optional sign. nullopt for anything else, the empty text included.
std::optional<double> ReadInches(const QString& text);

// A margin as the designer shows it: two decimals, "." as the point (0.5 shows as "0.50").
QString FormatInches(double inches);

enum class Margin { Top = 0, Bottom = 1, Left = 2, Right = 3 };

struct MarginProblem {
    Margin margin; // the box to put the focus on
    QString message;
};

// The four margin texts (in Margin order) checked for printing on paper of that size (inches,
// upright; turned for a landscape report): each must be a number from 0 to 100 inches, left
// and right together must leave some width, and the bottom margin must leave room below the
// titles for the report's body. The first fault found, naming its margin; nullopt when the
// margins can be printed.
std::optional<MarginProblem> CheckMargins(const std::array<QString, 4>& texts, QSizeF paper,
                                          bool landscape);

// The body font size that goes with a width of 90, 120 or 150 characters: 10, 8 or 6 points.
int BodyFontSizeForWidth(int charsPerLine);

// Makes the report `charsPerLine` characters wide: fits each body line 1..NumLines to the new
// width (the lines after them and the totals line are left as they are), and sets the width
// and the body font size that goes with it.
void ChangeReportWidth(ReportDefinition& definition, int charsPerLine);

} // namespace reports
