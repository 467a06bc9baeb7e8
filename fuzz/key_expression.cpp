// The key-expression compiler on the inventory table's fields, and the compiled key on a few
// records. The input is the expression; bytes after a NUL, if any, become one more record.
// Every refusal must be a dbase::Error; a crash, a hang, a sanitizer report, any other exception
// or a broken property below is a fault.

#include "FuzzSupport.h"

#include "core/FieldCatalogue.h"
#include "dbase/IndexKey.h"
#include "dbase/KeyExpression.h"
#include "dbase/NumberText.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

using dbase::FieldDef;
using dbase::KeyExpression;
using dbase::KeyType;
using dbase::Record;

// The inventory columns, and a few kinds they lack: a float, a logical, a memo and the widest
// text, so that every branch of a field reference is reached.
std::shared_ptr<const std::vector<FieldDef>> makeFields() {
    std::vector<FieldDef> fields;
    for (const dbase::ColumnDef& c : core::InventoryColumns())
        fields.push_back(dbase::columnFor(c));
    fields.push_back({"Ratio", 'F', 12, 3, 0});
    fields.push_back({"Insured", 'L', 1, 0, 0});
    fields.push_back({"Notes", 'M', 10, 0, 0});
    fields.push_back({"Wide", 'C', 254, 0, 0});
    int offset = 1;
    for (FieldDef& f : fields) {
        f.offset = offset;
        offset += f.width;
    }
    return std::make_shared<const std::vector<FieldDef>>(std::move(fields));
}

const auto kFields = makeFields();

int recordLength() {
    return kFields->back().offset + kFields->back().width;
}

// A record whose fields hold these texts (right-aligned for numbers), the rest blank.
Record recordOf(const std::vector<std::pair<std::string, std::string>>& values) {
    Record r(kFields, nullptr);
    r.bytes().assign(static_cast<size_t>(recordLength()), ' ');
    for (const auto& [name, value] : values)
        for (const FieldDef& f : *kFields)
            if (f.name == name) {
                const size_t width = static_cast<size_t>(f.width);
                const std::string v = value.substr(0, width);
                const size_t at =
                    static_cast<size_t>(f.offset) + (f.type == 'C' ? 0 : width - v.size());
                r.bytes().replace(at, v.size(), v);
            }
    return r;
}

std::vector<Record> fixedRecords() {
    return {
        recordOf({{"Item", "Cordless drill with spare battery"},
                  {"Brand", "\xE9t\xE9 \xFF\x9A"},
                  {"Quantity", "-3"},
                  {"PurchDate", "19960307"},
                  {"Cost", "1234.5000"},
                  {"Category", "Power tools and more"},
                  {"Ratio", "0.125"},
                  {"Insured", "T"},
                  {"Wide", std::string(254, 'w')}}),
        recordOf({}), // every field blank
        // What a foreign writer might leave: digits that are no number, an impossible date,
        // numbers at the edge of their fields, NULs for padding.
        recordOf({{"Item", std::string("nul\0pad", 7)},
                  {"Quantity", "12a"},
                  {"PurchDate", "20000230"},
                  {"Cost", "99999999999999999999"},
                  {"RepCost", "-.5"},
                  {"Value", "1e300"},
                  {"WarDate", "00000000"},
                  {"Ratio", "-999999.999"}}),
    };
}

// Numeric keys hold exponents of about -50 to 200; dates are far inside.
bool inKeyRange(double v) {
    return std::isfinite(v) && (v == 0 || (std::fabs(v) > 1e-40 && std::fabs(v) < 1e100));
}

bool agree(double key, double value) {
    return key == value ||
           std::fabs(key - value) <= 1e-12 * std::max(std::fabs(key), std::fabs(value));
}

void checkKeys(const KeyExpression& e, const std::vector<Record>& records) {
    FUZZ_CHECK(e.length() >= 1, "a key of no bytes");
    if (e.type() == KeyType::Character)
        FUZZ_CHECK(e.length() <= KeyExpression::kMaxKeyLength, "a key longer than the most");
    for (int f : e.fields())
        FUZZ_CHECK(f >= 0 && f < static_cast<int>(kFields->size()), "a field that is not there");

    std::vector<std::string> keys;
    std::vector<double> values;
    for (const Record& r : records) {
        std::string key;
        e.evaluate(r, key);
        FUZZ_CHECK(key.size() == static_cast<size_t>(e.length()), "a key of the wrong length");
        if (e.isCaseInsensitive())
            FUZZ_CHECK(
                std::none_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
                "a lower-case letter in a key said to hold none: " + key);
        if (e.type() == KeyType::Character && !e.fields().empty()) {
            // A key on plain fields is their stored characters, which is what lets a lookup
            // build it from the fields' values.
            std::string joined;
            for (int f : e.fields())
                joined += r.raw(f);
            joined.resize(key.size(), ' ');
            FUZZ_CHECK(key == joined, "a key on plain fields that is not their characters");
        }
        double value = e.evaluateNumber(r);
        // A key on a number field is made from its digits, the value read through a double: for
        // digits that are no number ("12a") the two differ by design, so only numbers compare.
        if (e.type() == KeyType::Numeric && e.fields().size() == 1 && !r.isBlank(e.fields()[0]) &&
            !dbase::number_text::parse(r.raw(e.fields()[0])))
            value = NAN;
        if (e.type() == KeyType::Numeric && inKeyRange(value))
            FUZZ_CHECK(agree(dbase::index_key::numericValue(key), value),
                       "a numeric key that is not its value " + std::to_string(value));
        keys.push_back(std::move(key));
        values.push_back(value);
    }
    // Keys of numbers and dates sort as their values do.
    if (e.type() == KeyType::Character) return;
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = 0; j < keys.size(); ++j) {
            const double a = values[i], b = values[j];
            if (!inKeyRange(a) || !inKeyRange(b) || agree(a, b)) continue;
            const int order =
                dbase::index_key::compare(static_cast<char>(e.type()), keys[i], keys[j]);
            FUZZ_CHECK((order < 0) == (a < b) && order != 0, "keys of " + std::to_string(a) +
                                                                 " and " + std::to_string(b) +
                                                                 " sort wrongly");
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<Record> kRecords = fixedRecords();
    const std::string_view input = fuzz::asText(data, size);
    const size_t nul = input.find('\0');
    const std::string_view text = input.substr(0, nul);
    std::vector<Record> records = kRecords;
    if (nul != std::string_view::npos) {
        Record r(kFields, nullptr);
        r.bytes().assign(input.substr(nul + 1));
        r.bytes().resize(static_cast<size_t>(recordLength()), ' ');
        records.push_back(std::move(r));
    }
    for (bool ansi : {true, false}) {
        try {
            const KeyExpression e = KeyExpression::compile(text, *kFields, ansi);
            FUZZ_CHECK(e.text() == text, "the expression's text is not what was compiled");
            checkKeys(e, records);
        } catch (const dbase::Error& e) {
            fuzz::refused(e);
            // Refused with a message: what should happen to an expression the engine cannot use.
        } catch (const std::exception& e) {
            fuzz::broken(__FILE__, __LINE__, std::string("not a dbase::Error: ") + e.what());
        }
    }
    return 0;
}
