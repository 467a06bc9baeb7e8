// A dBASE export read by Free Pascal's TDbf: the table the export makes (a chosen set of the
// inventory's columns, in the user's order) is one another dBASE program opens and reads as
// our engine does.

#include "TdbfHarness.h"

#include "core/FieldCatalogue.h"
#include "dbase/Table.h"
#include "exchange/Exporter.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using interop::kTdbfTool;
using interop::kVantorelDbf;
using interop::Output;
using interop::run;

using TdbfExport = interop::ScratchFolder;

// Table positions: catalogue number - 1.
constexpr int kItem = 0, kBrand = 1, kQuantity = 8, kPurchDate = 9, kCost = 10, kWarranty = 13,
              kValue = 17;

TEST_F(TdbfExport, TdbfReadsTheExportedTable) {
    const std::string database = path("MASTER.DBF");
    dbase::Table::create(database, core::InventoryColumns());
    dbase::Table table;
    table.openFile(database, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    const std::vector<std::vector<std::pair<int, std::string>>> records = {
        {{kItem, "  Chair \"A\" "},
         {kQuantity, "2"},
         {kCost, "1234.5"},
         {kWarranty, "Yes"},
         {kValue, "999999999.99"}},
        {{kItem, "Lamp, brass"},
         {kQuantity, "-1"},
         {kPurchDate, "2/29/2000"},
         {kCost, "-0.01"},
         {kBrand, "Caf\xE9 Cr\xE8me"}},
        {{kItem, "Nothing else"}},
    };
    for (const auto& values : records) {
        table.insert();
        for (const auto& [field, text] : values)
            table.setText(field, text);
        table.post();
    }

    exchange::ExportJob job;
    job.fields = {11, 1, 9, 10,
                  14, 2, 18}; // Cost, Item, Quantity, PurchDate, Warranty, Brand, Value
    job.format = exchange::ExportFormat::DBase;
    job.path = QFile::decodeName(path("EXPORT.DBF").c_str());
    exchange::NoProgress progress;
    ASSERT_EQ(exchange::RunExport(table, job, progress).written, 3);

    // Blank numbers and dates dump as empty text, money with two decimals.
    const std::string expected = "COST\tITEM\tQUANTITY\tPURCHDATE\tWARRANTY\tBRAND\tVALUE\n"
                                 "1234.50\t  Chair \"A\"\t2\t\tYes\t\t999999999.99\n"
                                 "-0.01\tLamp, brass\t-1\t2000-02-29\t\tCaf\xE9 Cr\xE8me\t\n"
                                 "\tNothing else\t\t\t\t\t\n";
    const Output tdbf = run(kTdbfTool, {"dump", path("EXPORT.DBF")});
    ASSERT_EQ(tdbf.status, 0);
    EXPECT_EQ(tdbf.out, expected);
    const Output ours = run(kVantorelDbf, {"dump", path("EXPORT.DBF")});
    ASSERT_EQ(ours.status, 0);
    EXPECT_EQ(ours.out, expected);
}

} // namespace
