/*
 * Reads a table back after its workers stop. scanRecords moves to every record number in turn and
 * keeps its deletion mark and parsed signature. walkTags selects each tag in turn and walks it
 * with first and next. Each record met must be in range and met only once, and its key, computed
 * from the tag's compiled expression, must not be lower than the key before it. At the end of each
 * walk, the count of records met must equal the count of records not deleted. At most 10 problems
 * are kept per tag, and listed formats them for a failure message.
 */
#include "TableAudit.h"

#include "dbase/KeyExpression.h"

namespace stress {

namespace {

// Control bytes print as '?' and trailing blanks are cut, so a padded key reads as 'KESTREL'.
std::string printable(const std::string& key) {
    std::string out;
    for (char c : key)
        out.push_back(static_cast<unsigned char>(c) < 32 ? '?' : c);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return "'" + out + "'";
}

} // namespace

std::string RecordState::describe() const {
    std::string text = "record " + std::to_string(recno);
    if (!signature) return text + " (no signature)";
    return text + " (origin " + signature->origin.text() + ", version " +
           std::to_string(signature->version) + (deleted ? ", deleted" : "") + ")";
}

std::vector<RecordState> scanRecords(dbase::Table& table) {
    std::vector<RecordState> records;
    records.reserve(table.recordCount());
    // Each gotoBookmark moves the table's cursor, which is left on the last record.
    for (uint32_t r = 1; r <= table.recordCount(); ++r) {
        table.gotoBookmark(dbase::Bookmark{r});
        RecordState state;
        state.recno = r;
        state.deleted = table.record().isDeleted();
        state.signature = signatureOf(table.record());
        records.push_back(std::move(state));
    }
    return records;
}

std::vector<std::string> walkTags(dbase::Table& table) {
    std::vector<std::string> problems;
    // The live count is taken before any tag is selected, so it does not depend on the tags being
    // whole.
    table.selectIndex("");
    const uint32_t live = table.countVisible();
    const uint32_t count = table.recordCount();
    for (const dbase::IndexDefinition& definition : table.indexes()) {
        const std::string tag = "tag " + definition.name + ": ";
        const auto expression =
            dbase::KeyExpression::compile(definition.expression, table.fields());
        const bool text = expression.type() == dbase::KeyType::Character;
        // Indexed by record number 1..count; slot 0 is unused.
        std::vector<uint8_t> seen(size_t(count) + 1, 0);
        uint32_t met = 0;
        std::string key;
        std::string previous;
        double number = 0;
        double previousNumber = 0;
        const size_t before = problems.size();
        try {
            table.selectIndex(definition.name);
            for (table.first(); !table.isEmpty() && !table.eof(); table.next()) {
                // Stops this tag's walk once it has added 10 problems.
                if (problems.size() - before >= 10) break;
                const uint32_t r = table.recno();
                if (r < 1 || r > count) {
                    problems.push_back(tag + "its order leads to record " + std::to_string(r) +
                                       ", which does not exist");
                    continue;
                }
                // Tests and marks the record in one step; a repeated record is reported but does
                // not enter the key order.
                if (seen[r]++) {
                    problems.push_back(tag + "record " + std::to_string(r) +
                                       " comes twice in its order");
                    continue;
                }
                ++met;
                expression.evaluate(table.record(), key);
                if (!text) number = expression.evaluateNumber(table.record());
                // Character keys compare as std::string, which orders bytes as unsigned, so bytes
                // above 127 sort after ASCII. Other keys compare as numbers. Equal keys pass,
                // since only a strictly lower key counts as backwards.
                const bool backwards = met > 1 && (text ? key < previous : number < previousNumber);
                if (backwards)
                    problems.push_back(
                        tag + "record " + std::to_string(r) + " with key " +
                        (text ? printable(key) : std::to_string(number)) + " comes after key " +
                        (text ? printable(previous) : std::to_string(previousNumber)));
                previous = key;
                previousNumber = number;
            }
        } catch (const dbase::Error& e) {
            // A throw ends this tag's walk and skips its count check; the next tag is still
            // walked.
            problems.push_back(tag + "walking its order: " + e.what());
            continue;
        }
        // Names the first record that is not deleted and was not met. When the walk met deleted
        // records instead, no such record may exist, and missing stays 0.
        if (met != live && problems.size() - before < 10) {
            uint32_t missing = 0;
            for (uint32_t r = 1; r <= count && !missing; ++r) {
                table.gotoBookmark(dbase::Bookmark{r});
                if (!seen[r] && !table.record().isDeleted()) missing = r;
            }
            problems.push_back(
                tag + "a walk in its order meets " + std::to_string(met) +
                " records, the table has " + std::to_string(live) + " that are not deleted" +
                (missing ? "; record " + std::to_string(missing) + " is not met" : ""));
        }
    }
    // Leaves no tag selected for the caller.
    table.selectIndex("");
    return problems;
}

// Each problem goes on its own indented line; 15 problems with shown = 12 give 12 lines and then
// "... and 3 more".
std::string listed(const std::vector<std::string>& problems, size_t shown) {
    std::string text;
    for (size_t i = 0; i < problems.size() && i < shown; ++i)
        text += "\n  " + problems[i];
    if (problems.size() > shown)
        text += "\n  ... and " + std::to_string(problems.size() - shown) + " more";
    return text;
}

} // namespace stress
