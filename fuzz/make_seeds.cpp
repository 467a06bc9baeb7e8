// Writes the seed tables and indexes of the fuzz corpora: fuzz_make_seeds FOLDER makes
// FOLDER/dbf_read/*.dbf and FOLDER/mdx_walk/*.mdx. The text seeds (expressions, settings and
// pick lists) are written by hand.

#include "FixtureTable.h"

#include "core/FieldCatalogue.h"
#include "dbase/DbfLayout.h"
#include "dbase/Table.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RawField {
    const char* name;
    char type;
    int width;
    int decimals;
};

void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// A table written byte by byte, to hold what the engine would never write itself.
std::string rawTable(uint8_t version, uint32_t headerCount, const std::vector<RawField>& fields,
                     const std::vector<std::string>& records, bool endOfFile) {
    namespace layout = dbase::layout;
    const size_t headerLength = layout::kHeaderSize + fields.size() * layout::kDescriptorSize + 1;
    std::string s(headerLength, '\0');
    s[layout::kVersion] = static_cast<char>(version);
    s[layout::kUpdateYear] = 124;
    s[layout::kUpdateMonth] = 2;
    s[layout::kUpdateDay] = 29;
    for (int i = 0; i < 4; ++i)
        s[layout::kRecordCount + i] = static_cast<char>(headerCount >> (8 * i));
    put16(s, layout::kHeaderLength, static_cast<uint32_t>(headerLength));
    uint32_t recordLength = 1;
    for (const RawField& f : fields)
        recordLength += static_cast<uint32_t>(f.width + (f.type == 'C' ? 256 * f.decimals : 0));
    put16(s, layout::kRecordLength, recordLength);
    s[layout::kLanguageDriver] = static_cast<char>(layout::kLanguageDriver1252);
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t d = layout::kHeaderSize + i * layout::kDescriptorSize;
        s.replace(d + layout::kFieldName, std::string(fields[i].name).size(), fields[i].name);
        s[d + layout::kFieldType] = fields[i].type;
        s[d + layout::kFieldWidth] = static_cast<char>(fields[i].width);
        s[d + layout::kFieldDecimals] = static_cast<char>(fields[i].decimals);
    }
    s[headerLength - 1] = static_cast<char>(layout::kHeaderTerminator);
    for (const std::string& r : records) {
        if (r.size() != recordLength)
            throw std::runtime_error("seed record of the wrong length: " + r);
        s += r;
    }
    if (endOfFile) s += static_cast<char>(layout::kEndOfFile);
    return s;
}

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void makeTableSeeds(const fs::path& out, const fs::path& work) {
    // An inventory table as the program makes it: one record filled, one nearly empty, one
    // deleted.
    const std::string inventory = (work / "INVENTORY.DBF").string();
    dbase::Table::create(inventory, core::InventoryColumns());
    {
        dbase::Table t;
        t.openFile(inventory, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        t.insert();
        t.setText(t.fieldIndex("Item"), "Cordless drill");
        t.setText(t.fieldIndex("Brand"), "Norvik");
        t.setInteger(t.fieldIndex("Quantity"), 2);
        t.setDate(t.fieldIndex("PurchDate"), dbase::Date{1996, 3, 7});
        t.setNumber(t.fieldIndex("Cost"), 129.95);
        t.setText(t.fieldIndex("Category"), "Tools");
        t.setText(t.fieldIndex("Warranty"), "Yes");
        t.setText(t.fieldIndex("Owner"), "\xC9lise");
        t.post();
        t.insert();
        t.setText(t.fieldIndex("Item"), "Lamp");
        t.post();
        t.insert();
        t.setText(t.fieldIndex("Item"), "Broken chair");
        t.setNumber(t.fieldIndex("Value"), -1.5);
        t.post();
        t.remove();
        t.close();
    }
    write(out / "inventory.dbf", slurp(inventory));

    // Fields of every kind with values other writers leave: numbers that are no numbers, an
    // impossible date, zeros for an empty date, NUL padding, a text wider than 255.
    const std::vector<RawField> odd = {
        {"NAME", 'C', 6, 0}, {"QTY", 'N', 5, 0},   {"RATE", 'F', 8, 3}, {"WHEN", 'D', 8, 0},
        {"OK", 'L', 1, 0},   {"MEMO", 'M', 10, 0}, {"LONG", 'C', 4, 1}};
    auto oddRecord = [](std::string mark, std::string name, std::string qty, std::string rate,
                        std::string when, std::string ok, std::string memo) {
        return mark + name + qty + rate + when + ok + memo + std::string(260, 'x');
    };
    write(out / "oddities.dbf",
          rawTable(0x83, 5, odd,
                   {oddRecord(" ", "plain ", "   12", "   1.500", "19991231", "T", "         1"),
                    oddRecord(" ", std::string("n\0l\0\0\0", 6), "  12a", "    -.5 ", "20000230",
                              "?", "          "),
                    oddRecord("*", "gone  ", "*****", "  1e300 ", "00000000", "n", "        22"),
                    oddRecord(" ", "      ", "     ", "        ", "        ", " ", "          "),
                    oddRecord("#", "badmrk", "-0   ", "+.5     ", "0001010 ", "Y", "abcdefghij")},
                   true));

    // Two records present beyond the header's count of one (a writer stopped between writing
    // a record and counting it), and no end-of-file byte.
    const std::vector<RawField> small = {{"ITEM", 'C', 5, 0}, {"COST", 'N', 6, 2}};
    write(out / "uncounted.dbf",
          rawTable(0x03, 1, small, {" chair 12.50", " table  3.00", "*stool  0.10"}, false));

    // The table the index target runs on, with ten records.
    const std::string fixture = (work / "FIXTURE.DBF").string();
    fuzz::makeFixtureTable(fixture, 10, {});
    write(out / "fixture.dbf", slurp(fixture));
}

void makeIndexSeeds(const fs::path& out, const fs::path& work) {
    // Each is the index of the 90-record table the index target makes (FixtureTable.cpp).
    const struct {
        const char* file;
        fuzz::TagList tags;
    } seeds[] = {
        {"item.mdx", {{"ITEM", "ITEM"}}},
        {"category.mdx", {{"CATITEM", "UPPER(CATEGORY)+LEFT(ITEM,6)"}}},
        {"qty.mdx", {{"QTY", "QTY"}}},
        {"bought.mdx", {{"BOUGHT", "BOUGHT"}}},
        {"two.mdx", {{"DATEITEM", "DTOS(BOUGHT)+TRIM(ITEM)"}, {"SUM", "QTY+COST"}}},
    };
    const std::string table = (work / "FIXTURE.DBF").string();
    for (const auto& seed : seeds) {
        fuzz::makeFixtureTable(table, 90, seed.tags);
        write(out / seed.file, slurp(work / "FIXTURE.MDX"));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const fs::path out = argv[1];
        const fs::path work = fs::temp_directory_path() / "vantorel-fuzz-seeds";
        fs::remove_all(work);
        fs::create_directories(work);
        fs::create_directories(out / "dbf_read");
        fs::create_directories(out / "mdx_walk");
        makeTableSeeds(out / "dbf_read", work);
        makeIndexSeeds(out / "mdx_walk", work);
        fs::remove_all(work);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
