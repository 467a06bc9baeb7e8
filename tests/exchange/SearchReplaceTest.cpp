/*
 * Tests the search-and-replace run on an inventory table. ReadReplaceValues turns the typed search
 * and replacement into values for one field, or into a refusal that names the box at fault.
 * CheckReplacementFits refuses a replacement the column cannot hold. A SearchReplace object then
 * walks the table, counting records visited, matches and changes, and may ask a confirm callback
 * before each change. The fixture builds the table, adds the Brand sort index tag and selects it;
 * the tests then check that the tag is selected and sound again after the run completes, is
 * cancelled or throws.
 */
#include "exchange/SearchReplace.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "core/TextFormat.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using exchange::ReplaceCounts;
using exchange::ReplaceInput;
using exchange::ReplaceRefusal;
using exchange::ReplaceValues;
using exchange::SearchReplace;

// Catalogue numbers, which count from 1; makeTable and column turn them into table columns through
// CatalogueName.
constexpr int kBrand = 2;
constexpr int kQuantity = 9;
constexpr int kPurchDate = 10;
constexpr int kCost = 11;

// The sort index key is the upper-cased first 20 characters of Brand; expectSortIndexBack checks
// the order with UpperAscii to match it.
const char* const kSortExpression = "Upper(Left(Brand,20))";

// Converts a UTF-8 literal to the Windows-1252 bytes a table stores, so a case can state accented
// values; the result is dereferenced, and the callers pass only text the code page holds.
std::string bytes(const char* utf8) {
    return *core::toTableText(QString::fromUtf8(utf8));
}

// Turns a refusal into an exception, so a case whose input is unexpectedly refused fails with the
// refusal's message instead of a bad variant access.
ReplaceValues read(int field, const char* search, const char* replacement,
                   const dbase::DateFormat& format = {}) {
    auto result = exchange::ReadReplaceValues(field, QString::fromUtf8(search),
                                              QString::fromUtf8(replacement), format);
    if (auto* refusal = std::get_if<ReplaceRefusal>(&result))
        throw std::runtime_error("refused: " + refusal->message.toStdString());
    return std::get<ReplaceValues>(result);
}

// Stops the run once it has visited this many records.
class StopAfter : public exchange::ExchangeProgress {
public:
    explicit StopAfter(int64_t records) : records_(records) {}
    // Returning false stops the run. With 2, the call after the second record gets done == 2 and
    // the run ends Cancelled.
    bool advance(int64_t done) override { return done < records_; }

private:
    int64_t records_;
};

// An inventory table whose records are "r1", "r2", ... with the given values in one field, the
// sort index tag on the Brand, open for sole use as the run needs it.
class SearchReplaceTest : public testing::Test {
protected:
    // Call once per test, before column or expectSortIndexBack. Item (column 0) is filled with r1,
    // r2, ... so the confirm tests can tell records apart. The tag is added after the inserts and
    // left selected, which is the state the run starts from.
    void makeTable(int field, const std::vector<std::string>& values) {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path().toStdString() + "/MASTER.DBF";
        dbase::Table::create(path_, core::InventoryColumns());
        table_.openFile(path_, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        const int column = table_.fieldIndex(core::CatalogueName(field));
        for (size_t i = 0; i < values.size(); ++i) {
            table_.insert();
            table_.setText(0, "r" + std::to_string(i + 1));
            table_.setText(column, values[i]);
            table_.post();
        }
        table_.addIndex(exchange::kSortIndexTag, kSortExpression);
        table_.selectIndex(exchange::kSortIndexTag);
    }

    // The field of every record, in record order.
    std::vector<std::string> column(int field) {
        // Reading with no tag selected gives record order, which is the order the expected vectors
        // are written in. The tag is then reselected so a later expectSortIndexBack still sees it
        // selected.
        const int index = table_.fieldIndex(core::CatalogueName(field));
        const std::string selected = table_.selectedIndex();
        table_.selectIndex({});
        std::vector<std::string> values;
        for (table_.first(); !table_.eof(); table_.next())
            values.push_back(table_.text(index));
        table_.selectIndex(selected);
        return values;
    }

    // The sort index tag is there, selected, sound, and reads the records in Brand order.
    void expectSortIndexBack() {
        // Checks for both the name and the expression, so a tag rebuilt on any other key does not
        // pass.
        bool present = false;
        for (const dbase::IndexDefinition& tag : table_.indexes())
            present = present || (tag.name == "NEWINDEX" && tag.expression == kSortExpression);
        EXPECT_TRUE(present);
        EXPECT_EQ(table_.selectedIndex(), "NEWINDEX");
        // An empty string from verifyIndexes means no index fault was found.
        EXPECT_EQ(table_.verifyIndexes(), "");
        const int brand = table_.fieldIndex("Brand");
        // Starts from the empty string, which no key sorts below, so the first record always
        // passes.
        std::string previous;
        for (table_.first(); !table_.eof(); table_.next()) {
            const std::string key = core::UpperAscii(table_.text(brand));
            EXPECT_LE(previous, key);
            previous = key;
        }
    }

    QTemporaryDir dir_;
    std::string path_;
    dbase::Table table_;
    exchange::NoProgress noProgress_;
};

// ---------------------------------------------------------------------------------------------
// What matches and what is written

struct RunCase {
    const char* name;
    int field;
    std::vector<std::string> before;
    const char* search;
    const char* replacement;
    std::vector<std::string> after;
    // Counts in order: records visited, records matched, records changed. The first always equals
    // the number of records, since every run here goes to the end.
    ReplaceCounts counts;
};

class ReplaceRuns : public SearchReplaceTest, public testing::WithParamInterface<RunCase> {};

// Runs with no confirm callback, so every match is changed and matched equals changed in every
// case.
TEST_P(ReplaceRuns, ChangesExactlyTheMatchingValues) {
    const RunCase& c = GetParam();
    makeTable(c.field, c.before);
    SearchReplace run(table_, read(c.field, c.search, c.replacement));
    EXPECT_EQ(run.run(kSortExpression, noProgress_), SearchReplace::Outcome::Completed);
    EXPECT_EQ(column(c.field), c.after);
    EXPECT_EQ(run.counts(), c.counts);
    EXPECT_EQ(run.stage(), SearchReplace::Stage::Finished);
}

INSTANTIATE_TEST_SUITE_P(
    SearchReplace, ReplaceRuns,
    testing::Values(
        // The whole value must match, a to z in any case; "TV stand" merely contains it. The
        // blanks typed around both texts do not count; the replacement keeps its own case.
        RunCase{"TextWholeValueAnyCase",
                kBrand,
                {"TV", "Tv", "TV stand", "tv", "Radio"},
                "  tv ",
                " SoNy  ",
                {"SoNy", "SoNy", "TV stand", "SoNy", "Radio"},
                {5, 3, 3}},
        // Only a to z change case: "é" in the search is not "É" in the table.
        RunCase{"TextCapitalsOfAToZOnly",
                kBrand,
                {bytes("Café"), bytes("CAFÉ")},
                "café",
                "Bar",
                {"Bar", bytes("CAFÉ")},
                {2, 1, 1}},
        RunCase{"EmptySearchFindsEmptyText",
                kBrand,
                {"", "Acme", ""},
                "",
                "Unknown",
                {"Unknown", "Acme", "Unknown"},
                {3, 2, 2}},
        // An empty replacement empties the field.
        RunCase{"EmptyReplacementEmptiesText",
                kBrand,
                {"Acme", "acme"},
                "ACME",
                "",
                {"", ""},
                {2, 2, 2}},
        // An empty quantity reads as 0.
        RunCase{"ZeroFindsEmptyNumbers",
                kQuantity,
                {"", "0", "3"},
                "0",
                "1",
                {"1", "1", "3"},
                {3, 2, 2}},
        // 12.50 typed is the number stored as 12.5; 12.51 and -12.5 are other numbers.
        RunCase{"NumbersEqualExactly",
                kCost,
                {"12.5", "12.51", "-12.5"},
                "12.50",
                "13.25",
                {"13.25", "12.51", "-12.5"},
                {3, 1, 1}},
        // The search date as the box shows it (leading zeros); an empty date never matches.
        RunCase{"DatesEqualEmptyNever",
                kPurchDate,
                {"1/2/2020", "", "2/1/2020", "1/2/2020"},
                "01/02/2020",
                "12/31/2021",
                {"12/31/2021", "", "2/1/2020", "12/31/2021"},
                {4, 2, 2}},
        RunCase{"NothingMatches", kBrand, {"Acme"}, "Zeta", "Omega", {"Acme"}, {1, 0, 0}}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The callback receives the table positioned on the matched record, so reading Item tells which
// records were asked about. A no still counts the record as matched, but not as changed.
TEST_F(SearchReplaceTest, ConfirmAnsweredNoCountsTheMatchesAndChangesNothing) {
    makeTable(kBrand, {"TV", "Radio", "tv"});
    std::vector<std::string> asked;
    const int item = table_.fieldIndex("Item");
    SearchReplace run(table_, read(kBrand, "tv", "Sony"));
    run.run(kSortExpression, noProgress_, [&](const dbase::Table& t) {
        asked.push_back(t.text(item));
        return false;
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"r1", "r3"}));
    EXPECT_EQ(run.counts(), (ReplaceCounts{3, 2, 0}));
    EXPECT_EQ(column(kBrand), (std::vector<std::string>{"TV", "Radio", "tv"}));
}

// The answers are taken in the order the matches are asked. The second match is refused: three
// matched, two changed.
TEST_F(SearchReplaceTest, ConfirmChangesOnlyTheRecordsAnsweredYes) {
    makeTable(kBrand, {"TV", "TV", "TV"});
    std::vector<bool> answers{true, false, true};
    size_t next = 0;
    SearchReplace run(table_, read(kBrand, "tv", "Sony"));
    run.run(kSortExpression, noProgress_, [&](const dbase::Table&) { return answers[next++]; });
    EXPECT_EQ(run.counts(), (ReplaceCounts{3, 3, 2}));
    EXPECT_EQ(column(kBrand), (std::vector<std::string>{"Sony", "TV", "Sony"}));
}

// ---------------------------------------------------------------------------------------------
// The sort index tag comes back however the run ends

// Every record is replaced by "Z", which would move each changed record behind the ones still
// to come if the run walked the sort order: each must be visited exactly once all the same.
TEST_F(SearchReplaceTest, SortIndexIsBackAfterAFullRun) {
    // All three records become "Z", and visited stays 3, so no record is skipped or walked twice.
    makeTable(kBrand, {"B", "B", "B"});
    SearchReplace run(table_, read(kBrand, "b", "Z"));
    run.run(kSortExpression, noProgress_);
    EXPECT_EQ(run.counts(), (ReplaceCounts{3, 3, 3}));
    expectSortIndexBack();
}

TEST_F(SearchReplaceTest, SortIndexIsBackAfterACancel) {
    // Only record 1 is changed before the stop, because the second record visited does not match.
    makeTable(kBrand, {"B", "A", "B", "B"});
    StopAfter stop(2);
    SearchReplace run(table_, read(kBrand, "b", "Z"));
    EXPECT_EQ(run.run(kSortExpression, stop), SearchReplace::Outcome::Cancelled);
    // Stopped after the second record: the first change stays, the rest is untouched.
    EXPECT_EQ(run.counts(), (ReplaceCounts{2, 1, 1}));
    EXPECT_EQ(column(kBrand), (std::vector<std::string>{"Z", "A", "B", "B"}));
    expectSortIndexBack();
}

TEST_F(SearchReplaceTest, SortIndexIsBackAfterAnErrorPartWay) {
    makeTable(kBrand, {"B", "B", "B"});
    int asked = 0;
    SearchReplace run(table_, read(kBrand, "b", "Z"));
    // The exception from the callback passes out of run. The stage still reads Walking, and the
    // one change already made stays.
    EXPECT_THROW(run.run(kSortExpression, noProgress_,
                         [&](const dbase::Table&) {
                             if (++asked == 2) throw std::runtime_error("lost the screen");
                             return true;
                         }),
                 std::runtime_error);
    EXPECT_EQ(run.stage(), SearchReplace::Stage::Walking);
    EXPECT_EQ(run.counts().changed, 1);
    EXPECT_EQ(column(kBrand), (std::vector<std::string>{"Z", "B", "B"}));
    expectSortIndexBack();
}

// Reopened shared, with the tag selected again, as it was before the reopen. The run throws while
// still Preparing, so the data and the selected tag are as they were.
TEST_F(SearchReplaceTest, RefusesATableNotOpenForSoleUse) {
    makeTable(kBrand, {"B"});
    table_.close();
    table_.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    table_.selectIndex(exchange::kSortIndexTag);
    SearchReplace run(table_, read(kBrand, "b", "Z"));
    EXPECT_THROW(run.run(kSortExpression, noProgress_), dbase::Error);
    EXPECT_EQ(run.stage(), SearchReplace::Stage::Preparing);
    EXPECT_EQ(column(kBrand), (std::vector<std::string>{"B"}));
    EXPECT_EQ(table_.selectedIndex(), "NEWINDEX");
}

// ---------------------------------------------------------------------------------------------
// Reading what was typed

struct ReadCase {
    const char* name;
    int field;
    const char* search;
    const char* replacement;
    char separator;
    const char* message; // nullptr: accepted
    ReplaceInput input;
};

class ReadValues : public testing::TestWithParam<ReadCase> {};

// Needs no table: reading depends only on the field, the typed texts and the date separator. A
// null message means the input must be accepted. Otherwise the refusal must carry both the exact
// message and the box it names.
TEST_P(ReadValues, RefusesWithTheMessageOfTheBox) {
    const ReadCase& c = GetParam();
    dbase::DateFormat format;
    format.separator = c.separator;
    const auto result = exchange::ReadReplaceValues(c.field, QString::fromUtf8(c.search),
                                                    QString::fromUtf8(c.replacement), format);
    if (!c.message) {
        EXPECT_TRUE(std::holds_alternative<ReplaceValues>(result));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<ReplaceRefusal>(result));
    EXPECT_EQ(std::get<ReplaceRefusal>(result),
              (ReplaceRefusal{QString::fromLatin1(c.message), c.input}));
}

const char* const kNoField = "No field has been selected.";
const char* const kSearchValue = "Invalid search value entered.  Please correct.";
const char* const kReplacementValue = "Invalid replacement value entered.  Please correct.";
const char* const kSearchDate = "Invalid search date entered.  Please correct.";
const char* const kReplacementDate = "Invalid replacement date entered.  Please correct.";

using enum ReplaceInput;
INSTANTIATE_TEST_SUITE_P(
    SearchReplace, ReadValues,
    testing::Values(
        ReadCase{"NoField", 0, "a", "b", '/', kNoField, Field},
        ReadCase{"TextAnything", kBrand, "", "  ", '/', nullptr, Search},
        // The tables hold Windows-1252 text: Greek can be neither found nor stored.
        ReadCase{"TextSearchOutsideCodePage", kBrand, "Ω", "b", '/', kSearchValue, Search},
        ReadCase{"TextReplacementOutsideCodePage", kBrand, "a", "Ω", '/', kReplacementValue,
                 Replacement},
        ReadCase{"NumberEmptySearch", kCost, "   ", "1", '/', kSearchValue, Search},
        ReadCase{"NumberCommaIsNoPoint", kCost, "1,5", "1", '/', kSearchValue, Search},
        ReadCase{"NumberWithPointAndBlanks", kCost, " 1.5 ", " -2 ", '/', nullptr, Search},
        ReadCase{"NumberBadReplacement", kQuantity, "1", "two", '/', kReplacementValue,
                 Replacement},
        ReadCase{"NumberEmptyReplacement", kQuantity, "1", "", '/', kReplacementValue, Replacement},
        ReadCase{"DateEmptySearch", kPurchDate, "", "1/1/2020", '/', kSearchDate, Search},
        ReadCase{"DateBlankSearchSlash", kPurchDate, "  /  /    ", "1/1/2020", '/', kSearchDate,
                 Search},
        ReadCase{"DateBlankSearchDash", kPurchDate, "  -  -    ", "1-1-2020", '-', kSearchDate,
                 Search},
        ReadCase{"DateBlankSearchDot", kPurchDate, "  .  .    ", "1.1.2020", '.', kSearchDate,
                 Search},
        ReadCase{"DateNoSuchDay", kPurchDate, "02/30/2020", "1/1/2020", '/', kSearchDate, Search},
        ReadCase{"DateOtherSeparator", kPurchDate, "01-02-2020", "1/1/2020", '/', kSearchDate,
                 Search},
        ReadCase{"DateAsTheMaskLeavesIt", kPurchDate, "1 /2 /2020", "12/31/2021", '/', nullptr,
                 Search},
        ReadCase{"DateBlankReplacement", kPurchDate, "1/1/2020", "  /  /    ", '/',
                 kReplacementDate, Replacement}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A replacement the column cannot take is refused before the run

struct FitCase {
    const char* name;
    int field;
    const char* search;
    const char* replacement;
    bool fits;
};

class ReplacementFits : public SearchReplaceTest, public testing::WithParamInterface<FitCase> {};

// An empty table is enough, since only the column definitions are checked. No value means the
// replacement fits.
TEST_P(ReplacementFits, RefusesWhatTheColumnCannotHold) {
    const FitCase& c = GetParam();
    makeTable(c.field, {});
    const auto refusal =
        exchange::CheckReplacementFits(read(c.field, c.search, c.replacement), table_);
    if (c.fits) {
        EXPECT_FALSE(refusal.has_value());
    } else {
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, QLatin1String(kReplacementValue));
        EXPECT_EQ(refusal->input, Replacement);
    }
}

// The Brand column holds 20 characters and Quantity whole numbers only. For Cost, 1e14 has 15
// digits before the point and fits, and 1e16 has 17 and does not.
INSTANTIATE_TEST_SUITE_P(
    SearchReplace, ReplacementFits,
    testing::Values(FitCase{"BrandOfTwentyCharacters", kBrand, "a", "12345678901234567890", true},
                    FitCase{"BrandOfTwentyOne", kBrand, "a", "123456789012345678901", false},
                    FitCase{"QuantityWhole", kQuantity, "1", "12", true},
                    FitCase{"QuantityFraction", kQuantity, "1", "1.5", false},
                    FitCase{"QuantityExponent", kQuantity, "1", "1e3", false},
                    // A money column holds 15 digits before the point (N 20.4).
                    FitCase{"CostOfFifteenDigits", kCost, "1", "1e14", true},
                    FitCase{"CostOfSeventeenDigits", kCost, "1", "1e16", false}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// The run checks too, before it changes anything: a record is never left half-way.
TEST_F(SearchReplaceTest, RunRefusesAReplacementThatDoesNotFitBeforeChangingAnything) {
    // "2.5" reads as a valid number, so read accepts it. The run itself refuses it while
    // Preparing, before touching either record, and the sort tag is back afterwards.
    makeTable(kQuantity, {"1", "1"});
    SearchReplace run(table_, read(kQuantity, "1", "2.5"));
    EXPECT_THROW(run.run(kSortExpression, noProgress_), dbase::Error);
    EXPECT_EQ(run.stage(), SearchReplace::Stage::Preparing);
    EXPECT_EQ(column(kQuantity), (std::vector<std::string>{"1", "1"}));
    expectSortIndexBack();
}

} // namespace
