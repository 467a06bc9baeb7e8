/*
 * Turns what the report designer's boxes hold into numbers and applies the results to a
 * definition. ReadWholeNumber and ReadInches parse typed text, and FormatInches shows a margin
 * again. CheckMargins reads the four margin texts with ReadInches, then measures them against the
 * paper, turned to the report's orientation, and against the body height that
 * ReportGenerator::bodyHeight gives. ChangeReportWidth fits each existing body line with FitLine,
 * then stores the new width and the font size from BodyFontSizeForWidth.
 */
#include "reports/ReportDesign.h"

#include "core/TextFormat.h"
#include "reports/ReportGenerator.h"
#include "reports/ReportLineFit.h"
#include "reports/ReportRecord.h"

#include <QRegularExpression>

#include <algorithm>

namespace reports {
namespace {

// The lower-case word a message uses for the margin; a value outside the four enumerators gets the
// empty text.
const char* marginName(Margin margin) {
    switch (margin) {
    case Margin::Top:
        return "top";
    case Margin::Bottom:
        return "bottom";
    case Margin::Left:
        return "left";
    case Margin::Right:
        return "right";
    }
    return "";
}

QString inches(double value) {
    return FormatInches(value);
}

} // namespace

int ReadWholeNumber(const QString& text) {
    const QString trimmed = core::TrimBlanks(text);
    qsizetype i = 0;
    const bool negative = i < trimmed.size() && trimmed[i] == QLatin1Char('-');
    if (negative) ++i;
    // Worked example: " -12x" trims to "-12x", the sign is taken, the digits 1 and 2 give 12, and
    // "x" ends the loop, so the result is -12; "" and "-" both give 0.
    int value = 0;
    // Nine digits at most: a longer text must not overflow; no box holds that many anyway.
    for (int digits = 0; i < trimmed.size() && trimmed[i] >= QLatin1Char('0') &&
                         trimmed[i] <= QLatin1Char('9') && digits < 9;
         ++i, ++digits)
        value = value * 10 + (trimmed[i].unicode() - '0');
    return negative ? -value : value;
}

std::optional<double> ReadInches(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString trimmed = core::TrimBlanks(text);
    if (!number.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok); // the C locale: "." whatever the desktop says
    // A failed conversion is reported as not a number, the same as text the pattern refuses.
    if (!ok) return std::nullopt;
    return value;
}

QString FormatInches(double inches) {
    return QString::fromStdString(core::FormatFixed(inches, 1, 2));
}

std::optional<MarginProblem> CheckMargins(const std::array<QString, 4>& texts, QSizeF paper,
                                          bool landscape) {
    std::array<double, 4> value{};
    // Margins are read in Margin order and the first bad text is returned, so when the top and
    // left texts are both wrong the focus goes to the top one.
    for (int i = 0; i < 4; ++i) {
        const auto margin = static_cast<Margin>(i);
        const QString name = QString::fromLatin1(marginName(margin));
        const std::optional<double> read = ReadInches(texts[static_cast<size_t>(i)]);
        if (!read) {
            return MarginProblem{
                margin, QStringLiteral("The %1 margin \"%2\" is not a number.  Please type it in "
                                       "inches, for example 0.50.")
                            .arg(name, core::TrimBlanks(texts[static_cast<size_t>(i)]))};
        }
        // The report file holds margins from 0 to 100 inches; nothing else can be saved.
        if (*read < 0 || *read > kMaxMarginInches) {
            return MarginProblem{margin,
                                 QStringLiteral("The %1 margin must be from 0 to %2 inches.")
                                     .arg(name)
                                     .arg(kMaxMarginInches)};
        }
        value[static_cast<size_t>(i)] = *read;
    }
    // The paper may be given either way round: an 11 × 8.5 size becomes 8.5 × 11 upright, and a
    // landscape report turns it back to 11 × 8.5.
    const QSizeF upright = paper.width() <= paper.height() ? paper : paper.transposed();
    const QSizeF page = landscape ? upright.transposed() : upright;
    const double top = value[0], bottom = value[1], left = value[2], right = value[3];

    // Equal counts as a fault because no width is left. Example on 8.5-inch-wide paper: left 4.5
    // and right 4.25 make 8.75; the left alone is narrower than 8.5, so the right margin is named.
    // A left margin of 9 would be named itself.
    if (left + right >= page.width()) {
        // The margin that is too wide alone is the one to correct; else the right one, typed
        // last.
        const Margin at = left >= page.width() ? Margin::Left : Margin::Right;
        return MarginProblem{
            at, QStringLiteral("The %1 margin leaves no room to print: the left and right "
                               "margins (%2 and %3 inches) must together be less than the "
                               "paper's width of %4 inches.")
                    .arg(QString::fromLatin1(marginName(at)), inches(left), inches(right),
                         inches(page.width()))};
    }
    if (top + bottom >= page.height()) {
        // The same rule for height: the top margin is blamed only when it alone fills the page
        // height, otherwise the bottom margin.
        const Margin at = top >= page.height() ? Margin::Top : Margin::Bottom;
        return MarginProblem{
            at, QStringLiteral("The %1 margin leaves no room to print: the top and bottom "
                               "margins (%2 and %3 inches) must together be less than the "
                               "paper's height of %4 inches.")
                    .arg(QString::fromLatin1(marginName(at)), inches(top), inches(bottom),
                         inches(page.height()))};
    }
    // The body height is the page height less the bottom margin, the 0.75 inch kept above it and
    // the 1.25 inch where the body starts. Example: on 11-inch paper a bottom margin of 9 gives 11
    // − 9 − 0.75 − 1.25 = 0, a fault even when top plus bottom fits.
    if (ReportGenerator::bodyHeight(page.height(), bottom) <= 0) {
        return MarginProblem{
            Margin::Bottom,
            QStringLiteral("The bottom margin of %1 inches leaves no room for the report's "
                           "lines below its titles on paper %2 inches high.  Please make it "
                           "smaller.")
                .arg(inches(bottom), inches(page.height()))};
    }
    return std::nullopt;
}

int BodyFontSizeForWidth(int charsPerLine) {
    // 150 or more gives 6 points and 120 to 149 gives 8; everything narrower, 90 included, gives
    // 10.
    return charsPerLine >= 150 ? 6 : charsPerLine >= 120 ? 8 : 10;
}

void ChangeReportWidth(ReportDefinition& definition, int charsPerLine) {
    // The number of lines is whatever was typed until it is checked; only the lines that exist
    // are fitted.
    const int lines = std::clamp<int>(definition.NumLines, 0, kBodyLineCount);
    // The clamp keeps the index inside BodyLines, so a NumLines above kBodyLineCount fits only the
    // lines that exist, and a negative NumLines fits none.
    for (int i = 0; i < lines; ++i)
        FitLine(definition.BodyLines[static_cast<size_t>(i)], charsPerLine);
    definition.CharsPerLine = static_cast<int16_t>(charsPerLine);
    // The font size is set from the same width the lines were just fitted to, so the two always
    // agree after this call.
    definition.BodyFont.FontSize = static_cast<int16_t>(BodyFontSizeForWidth(charsPerLine));
}

} // namespace reports
