// The pick-list (.LST) reader: any bytes as a list file, its entries written and read again.
// A crash, a sanitizer report, an exception or a broken property below is a fault.

#include "FuzzSupport.h"

#include "editing/PickLists.h"

#include <QString>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const std::string path = fuzz::scratchFolder() + "BRAND.LST";
    const std::string copy = fuzz::scratchFolder() + "COPY.LST";
    fuzz::writeFile(path, bytes);
    try {
        const editing::Entries entries = editing::ReadListFile(QString::fromStdString(path));
        for (const std::string& e : entries) {
            FUZZ_CHECK(!e.empty() && e.size() <= 255,
                       "an entry of " + std::to_string(e.size()) + " characters");
            FUZZ_CHECK(e.find_first_not_of(' ') != std::string::npos, "an entry of blanks only");
            FUZZ_CHECK(e.find_first_of("\r\n\x1a") == std::string::npos,
                       "a line end inside an entry");
            FUZZ_CHECK(bytes.find(e) != std::string_view::npos,
                       "an entry that is not in the file: " + e);
        }
        // What the list maintenance window saves is read back as it was.
        FUZZ_CHECK(editing::WriteListFile(QString::fromStdString(copy), entries),
                   "the list cannot be written");
        FUZZ_CHECK(editing::ReadListFile(QString::fromStdString(copy)) == entries,
                   "a list written does not read back");
    } catch (const std::exception& e) {
        fuzz::broken(__FILE__, __LINE__, std::string("exception: ") + e.what());
    }
    return 0;
}
