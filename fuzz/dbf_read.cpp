// A .DBF from anywhere, read whole the way the viewer, the checks and the exports read it.
// Every failure must be a dbase::Error; a crash, a hang, a sanitizer report, any other exception
// or a broken property below is a fault.

#include "FuzzSupport.h"

#include "dbase/NumberText.h"
#include "dbase/Table.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Two readings of one number field must agree: its text read back as a number is the number.
bool sameNumber(double a, double b) {
    return a == b || std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b));
}

void readWhole(const std::string& path) {
    dbase::Table t;
    t.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    for (int i = 0; i < t.fieldCount(); ++i)
        FUZZ_CHECK(t.field(i).width > 0, "a field of no width");

    uint32_t walked = 0;
    for (t.first(); !t.eof(); t.next()) {
        FUZZ_CHECK(++walked <= t.recordCount(), "walking the records does not end");
        FUZZ_CHECK(!t.isDeleted(), "a deleted record in the view");
        for (int i = 0; i < t.fieldCount(); ++i) {
            const std::string text = t.text(i);
            const double number = t.number(i);
            const dbase::Date date = t.date(i);
            FUZZ_CHECK(date.isValid(), "an impossible date");
            const char type = t.field(i).type;
            if (type == 'N' || type == 'F') {
                // An unreadable number is empty text and 0, a readable one the same either way.
                const auto back = dbase::number_text::parse(text);
                FUZZ_CHECK(text.empty() ? number == 0 : back && sameNumber(*back, number),
                           "field " + t.field(i).name + ": text \"" + text + "\" but number " +
                               std::to_string(number));
            }
            if (type == 'D') {
                const auto back = t.dateFormat().parse(text);
                FUZZ_CHECK(text.empty() ? date.isEmpty() : back && *back == date,
                           "field " + t.field(i).name + ": text \"" + text + "\" is not its date");
            }
        }
    }
    uint32_t walkedBack = 0;
    for (t.last(); !t.bof(); t.prior())
        FUZZ_CHECK(++walkedBack <= walked, "walking back meets more records than walking forward");
    FUZZ_CHECK(walkedBack == walked, "walking back meets fewer records than walking forward");

    const uint32_t visible = t.countVisible();
    FUZZ_CHECK(visible == walked, "the count of the view is not the records walked");
    FUZZ_CHECK(visible + t.countDeleted() == t.recordCount(), "live and deleted do not add up");
    const uint32_t bad = t.firstBadRecord();
    FUZZ_CHECK(bad <= t.recordCount(), "a bad record beyond the last");
    t.verifyIndexes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratchFolder() + "T.DBF";
    fuzz::writeFile(path, fuzz::asText(data, size));
    try {
        readWhole(path);
    } catch (const dbase::Error& e) {
        fuzz::refused(e);
        // A damaged table is refused with a message: what should happen.
    } catch (const std::exception& e) {
        fuzz::broken(__FILE__, __LINE__, std::string("not a dbase::Error: ") + e.what());
    }
    return 0;
}
