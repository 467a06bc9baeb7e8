/*
 * Checks the two typed values and then replaces matching values in one column of a table.
 * ReadReplaceValues trims and parses both boxes according to the field's type letter. When a value
 * is refused, it names the box the focus should go to. CheckReplacementFits tests the replacement
 * against the open table's column, and run repeats that check before it touches anything. A
 * SearchReplace object keeps the column index, counters and stage across prepare, walk and
 * restoreSortIndex, which run in that order; restoreSortIndex also runs on the error path.
 */
#include "exchange/SearchReplace.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "core/TextFormat.h"
#include "dbase/NumberText.h"

namespace exchange {

namespace {

// Wraps a fixed message in a refusal; fromLatin1 is enough because every message below is plain
// ASCII.
ReplaceRefusal refuse(const char* message, ReplaceInput input) {
    return {QString::fromLatin1(message), input};
}

const char* const kNoField = "No field has been selected.";
const char* const kBadSearchValue = "Invalid search value entered.  Please correct.";
const char* const kBadReplacementValue = "Invalid replacement value entered.  Please correct.";
const char* const kBadSearchDate = "Invalid search date entered.  Please correct.";
const char* const kBadReplacementDate = "Invalid replacement date entered.  Please correct.";

// A number as typed: plain ASCII, "." as the decimal point. Text with any other character
// is no number at all.
std::optional<std::string> numberText(const QString& trimmed) {
    // Empty text is refused here, so a blank number box never reads as 0.
    if (trimmed.isEmpty()) return std::nullopt;
    // Any character above 127 is refused before toLatin1, so the parser sees exactly the
    // characters that were typed.
    for (const QChar c : trimmed)
        if (c.unicode() > 127) return std::nullopt;
    std::string text = trimmed.toLatin1().toStdString();
    // The text is parsed here only to check it. The text itself is returned, so the replacement
    // keeps the number as typed and the column converts it.
    if (!dbase::number_text::parse(text)) return std::nullopt;
    return text;
}

// A date box holds blanks where nothing was typed ("1 /5 /2024"); the date is the rest.
std::optional<dbase::Date> typedDate(const QString& trimmed, const dbase::DateFormat& format) {
    // A box showing only its separators is no date. It is refused rather than used to search for
    // empty dates.
    if (trimmed.isEmpty() || IsBlankDate(trimmed)) return std::nullopt;
    QString date = trimmed;
    // Blanks inside the date are dropped, so "1 /5 /2024" becomes "1/5/2024" before the format
    // parses it.
    date.remove(QLatin1Char(' '));
    for (const QChar c : date)
        if (c.unicode() > 127) return std::nullopt;
    // The order of day, month and year comes from the short date format the caller passed.
    return format.parse(date.toLatin1().toStdString());
}

} // namespace

// The trimmed text must equal one separator mask exactly, so a partly filled box such as "1 /  /"
// is not blank.
bool IsBlankDate(const QString& trimmed) {
    return trimmed == QLatin1String("/  /") || trimmed == QLatin1String("-  -") ||
           trimmed == QLatin1String(".  .");
}

std::variant<ReplaceValues, ReplaceRefusal> ReadReplaceValues(int field, const QString& searchText,
                                                              const QString& replacementText,
                                                              const dbase::DateFormat& dateFormat) {
    // 0, or any number past the catalogue, means no field was chosen; the refusal sends the focus
    // to the field box.
    if (field < 1 || field > core::kFieldCount) return refuse(kNoField, ReplaceInput::Field);
    ReplaceValues values;
    values.field = field;
    // The type letter picks the branch below; every letter other than N and D is read as text.
    values.type = core::TypeLetter(field);
    const QString search = core::TrimBlanks(searchText);
    const QString replacement = core::TrimBlanks(replacementText);

    switch (values.type) {
    case 'N': {
        const auto searchNumber = numberText(search);
        if (!searchNumber) return refuse(kBadSearchValue, ReplaceInput::Search);
        const auto replacementNumber = numberText(replacement);
        if (!replacementNumber) return refuse(kBadReplacementValue, ReplaceInput::Replacement);
        // numberText has already parsed this text, so parsing it again succeeds. The search value
        // is kept as a double for comparing with each record, while the replacement stays text.
        values.searchNumber = *dbase::number_text::parse(*searchNumber);
        values.replacement = *replacementNumber;
        return values;
    }
    case 'D': {
        const auto searchDate = typedDate(search, dateFormat);
        if (!searchDate) return refuse(kBadSearchDate, ReplaceInput::Search);
        const auto replacementDate = typedDate(replacement, dateFormat);
        if (!replacementDate) return refuse(kBadReplacementDate, ReplaceInput::Replacement);
        values.searchDate = *searchDate;
        values.replacementDate = *replacementDate;
        return values;
    }
    default: {
        // An empty search text is allowed: it finds the empty values.
        const auto searchBytes = core::toTableText(search);
        // toTableText gives nothing for text the table's code page cannot hold. Each refusal
        // points at the box that held the text.
        if (!searchBytes) return refuse(kBadSearchValue, ReplaceInput::Search);
        const auto replacementBytes = core::toTableText(replacement);
        if (!replacementBytes) return refuse(kBadReplacementValue, ReplaceInput::Replacement);
        // Only the search value is put in capitals, as matches() does with each stored value. A
        // search for "bolt" finds "BOLT" and "Bolt", and the replacement keeps its typed case.
        values.search = core::UpperAscii(*searchBytes);
        values.replacement = *replacementBytes;
        return values;
    }
    }
}

std::optional<ReplaceRefusal> CheckReplacementFits(const ReplaceValues& values,
                                                   const dbase::Table& table) {
    // The column is found by the field's catalogue name; a table without that column cannot take
    // the replacement.
    const int column = table.findField(core::CatalogueName(values.field));
    if (column < 0) return refuse(kBadReplacementValue, ReplaceInput::Replacement);
    const dbase::FieldDef& def = table.field(column);
    switch (values.type) {
    case 'N': {
        // The same rules the column applies when the text is stored.
        if (def.type != 'N' && def.type != 'F')
            return refuse(kBadReplacementValue, ReplaceInput::Replacement);
        // A column with no decimals takes only whole numbers, so "2.5" is refused there.
        if (def.decimals == 0 && !dbase::number_text::isWholeNumber(values.replacement))
            return refuse(kBadReplacementValue, ReplaceInput::Replacement);
        const auto number = dbase::number_text::parse(values.replacement);
        // formatForField must fit the number into the column's width and decimals. A number with
        // too many digits fails here rather than partway through the walk.
        if (!number || !dbase::number_text::formatForField(*number, def.width, def.decimals))
            return refuse(kBadReplacementValue, ReplaceInput::Replacement);
        return std::nullopt;
    }
    case 'D':
        // A date replacement only needs a date column; any date that parsed fits.
        if (def.type != 'D') return refuse(kBadReplacementDate, ReplaceInput::Replacement);
        return std::nullopt;
    default:
        // The length is counted in bytes of the table's code page, which is what the column
        // stores.
        if (def.type != 'C' || values.replacement.size() > static_cast<size_t>(def.width))
            return refuse(kBadReplacementValue, ReplaceInput::Replacement);
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// The run

SearchReplace::SearchReplace(dbase::Table& table, ReplaceValues values)
    : table_(table), values_(std::move(values)) {}

SearchReplace::Outcome SearchReplace::run(const std::string& sortExpression,
                                          ExchangeProgress& progress, const Confirm& confirm) {
    // Counters and stage are reset, so the same object can be run again.
    counts_ = {};
    stage_ = Stage::Preparing;
    // Without sole use the tag can neither be deleted nor built again: refuse before touching
    // anything.
    if (!table_.isOpen() || !table_.isExclusive() || table_.isReadOnly())
        throw dbase::Error("Search and replace needs " + table_.path() +
                           " open for exclusive, read-write use");
    // The fit is checked against this very table. Both checks throw before the sort tag is
    // touched.
    if (const auto refusal = CheckReplacementFits(values_, table_))
        throw dbase::Error(refusal->message.toStdString());

    Outcome outcome = Outcome::Completed;
    try {
        // prepare and walk run inside the try, so the sort tag is restored whichever of them
        // throws; stage_ tells the caller which one it was.
        prepare();
        stage_ = Stage::Walking;
        outcome = walk(progress, confirm);
    } catch (...) {
        // A record left in the middle of an edit is given up, so that it does not get posted
        // with half a change when the index is built.
        try {
            // Only a record still in Edit or Insert is cancelled; records already posted stay
            // changed.
            if (table_.state() == dbase::Table::State::Edit ||
                table_.state() == dbase::Table::State::Insert)
                table_.cancel();
            restoreSortIndex(sortExpression);
        } catch (...) {
            // The error that stopped the run is the one to report. Opening the table shared
            // afterwards builds a missing sort index again.
        }
        // The original exception is thrown on unchanged, after the restore has been attempted.
        throw;
    }
    // On the normal path, a failure to rebuild the tag propagates with the stage Rebuilding, and
    // the changed records stay changed.
    stage_ = Stage::Rebuilding;
    restoreSortIndex(sortExpression);
    stage_ = Stage::Finished;
    return outcome;
}

void SearchReplace::prepare() {
    // The column CheckReplacementFits found is looked up again by the same name, for use
    // throughout the walk.
    column_ = table_.fieldIndex(core::CatalogueName(values_.field));
    // No index is selected, which puts the walk in record order before the tag is deleted.
    table_.selectIndex({});
    // The tag is deleted only when the table lists it, and at most once.
    for (const dbase::IndexDefinition& tag : table_.indexes()) {
        if (tag.name == "NEWINDEX") {
            table_.deleteIndex(kSortIndexTag);
            break;
        }
    }
}

SearchReplace::Outcome SearchReplace::walk(ExchangeProgress& progress, const Confirm& confirm) {
    // The total is the record count at the start. The progress is then given the number of records
    // visited so far.
    progress.start(table_.recordCount());
    for (table_.first(); !table_.eof(); table_.next()) {
        if (matches()) {
            // Without a confirm function every match is changed. A match the user declines still
            // counts as found.
            if (!confirm || confirm(table_)) {
                change();
                ++counts_.changed;
            }
            ++counts_.found;
        }
        ++counts_.processed;
        // The progress is asked after each record, so a cancel takes effect only once the current
        // record is finished.
        if (!progress.advance(counts_.processed)) return Outcome::Cancelled;
    }
    return Outcome::Completed;
}

// Numbers are compared exactly as doubles, dates only when the record has one, and text as the
// whole value folded to capitals.
bool SearchReplace::matches() const {
    switch (values_.type) {
    case 'N':
        // An empty number reads as 0, so searching 0 finds the empty ones too.
        return table_.number(column_) == values_.searchNumber;
    case 'D': {
        // An empty date never matches, because the search date is always a real date.
        const dbase::Date date = table_.date(column_);
        return !date.isEmpty() && date == values_.searchDate;
    }
    default:
        // The whole value, without regard to the case of a to z.
        return core::UpperAscii(table_.text(column_)) == values_.search;
    }
}

// Each match is edited and posted at once, so a later error or cancel leaves earlier changes in
// place.
void SearchReplace::change() {
    table_.edit();
    switch (values_.type) {
    case 'D':
        table_.setDate(column_, values_.replacementDate);
        break;
    // Text and number columns both take the replacement as text; for N the column converts it,
    // within the limits CheckReplacementFits allowed.
    default:
        table_.setText(column_, values_.replacement);
        break;
    }
    table_.post();
}

void SearchReplace::restoreSortIndex(const std::string& sortExpression) {
    // An empty expression means record order: nothing is built and no index is selected.
    if (sortExpression.empty()) {
        table_.selectIndex({});
        return;
    }
    // The tag is built again from the expression, which orders the records by their changed
    // values, and is then selected.
    table_.addIndex(kSortIndexTag, sortExpression);
    table_.selectIndex(kSortIndexTag);
}

} // namespace exchange
