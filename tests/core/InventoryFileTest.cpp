/*
 * Tests how the program decides whether a dBASE file is an inventory table, and how it treats the
 * production-index flag in the file's header. CheckDBaseFormat accepts a table only when its
 * column names match the catalogue in order, ignoring case. It shows exactly one error message
 * otherwise. When no index file lies beside the table, it clears the header's index flag, but only
 * if the whole header is sound. Errors from the engine reach the caller as dbase::Error. Each test
 * uses the fixture's temporary folder and a scripted message service that records messages instead
 * of showing them; helpers create tables and read or patch their raw bytes.
 */
#include "core/InventoryFile.h"

#include "core/DatabaseFiles.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "dbase/DbfLayout.h"
#include "dbase/Error.h"
#include "dbase/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using core::CheckDBaseFormat;

// Compared character for character with the text of the one message a rejected table produces, so
// the wording here and in the check must stay identical.
const QString kNotOurs = QStringLiteral(
    "This DBase file was not created with Vantorel Inventory 95.  It cannot be opened.  You may, "
    "however, import data from this file using the import function.");

// The catalogue's columns, their names optionally rewritten by `rename` as another dBASE tool or
// an older version of the program might have written them.
std::vector<dbase::FieldDef>
catalogueFields(const std::function<std::string(std::string)>& rename = {}) {
    // Each catalogue column is turned into a field by dbase::columnFor; `rename` receives the
    // catalogue's own name, and an empty std::function tests false, so by default the names stay
    // as they are.
    std::vector<dbase::FieldDef> fields;
    for (const dbase::ColumnDef& column : core::InventoryColumns()) {
        dbase::FieldDef field = dbase::columnFor(column);
        if (rename) field.name = rename(column.name);
        fields.push_back(field);
    }
    return fields;
}

// Lowers only the ASCII letters A to Z and leaves every other byte alone, the counterpart of
// core::UpperAscii for the lower-case case.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Every path the helpers build lies inside dir_, so the files of one test never meet those of
// another and vanish with the fixture.
class InventoryFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const char* name) const {
        return dir_.path() + QLatin1Char('/') + QString::fromLatin1(name);
    }

    // The column-set loop calls this on the same name for every case, each time expecting a new
    // table with the given fields.
    void create(const char* name, const std::vector<dbase::FieldDef>& fields) const {
        dbase::Table::create(core::toNativePath(path(name)), fields);
    }
    void createInventory(const char* name) const {
        dbase::Table::create(core::toNativePath(path(name)), core::InventoryColumns());
    }

    // EXPECT rather than ASSERT, since ASSERT only works in functions returning void; a failed
    // open yields an empty array, and the test then fails at its comparison.
    QByteArray contents(const char* name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // WriteOnly truncates an existing file, so the file holds exactly `bytes` afterwards.
    void writeFile(const char* name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    char indexFlag(const char* name) const { return contents(name).at(dbase::layout::kMdxFlag); }
    // ReadWrite opens without truncating, so only the one flag byte changes and the rest of the
    // header stays as written.
    void setIndexFlag(const char* name) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(dbase::layout::kMdxFlag));
        ASSERT_EQ(file.write("\x01", 1), 1);
    }

    QTemporaryDir dir_;
    core::ScriptedMessageService messages_;
};

// Each case rewrites TABLE.DBF and clears the recorded messages. A passing case must leave no
// message; a failing one must leave exactly one, with caption "Error", the text kNotOurs and only
// an Ok button.
TEST_F(InventoryFile, ColumnSetsThatPassAndFail) {
    struct Case {
        const char* name;
        std::vector<dbase::FieldDef> fields;
        bool passes;
    };
    std::vector<Case> cases;
    cases.push_back({"catalogue_names", catalogueFields(), true});
    cases.push_back({"upper_case_names", catalogueFields(core::UpperAscii), true});
    cases.push_back({"lower_case_names", catalogueFields(lower), true});
    // Only names and their order count: every column as text of width 10 still passes.
    std::vector<dbase::FieldDef> allText = catalogueFields();
    for (dbase::FieldDef& field : allText)
        field = {field.name, 'C', 10, 0, 0};
    cases.push_back({"types_and_widths_differ", allText, true});

    std::vector<dbase::FieldDef> extra = catalogueFields();
    extra.push_back({"Extra", 'C', 10, 0, 0});
    cases.push_back({"twenty_three_columns", extra, false});
    std::vector<dbase::FieldDef> missing = catalogueFields();
    missing.pop_back();
    cases.push_back({"twenty_one_columns", missing, false});
    std::vector<dbase::FieldDef> swapped = catalogueFields();
    // Same names, different order: order alone is enough to fail.
    std::swap(swapped[2], swapped[3]);
    cases.push_back({"model_and_serial_swapped", swapped, false});
    std::vector<dbase::FieldDef> renamed = catalogueFields();
    renamed[5].name = "Descript";
    cases.push_back({"one_name_differs", renamed, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so the count checked below belongs to this case only.
        messages_.clear();
        create("TABLE.DBF", c.fields);
        EXPECT_EQ(CheckDBaseFormat(messages_, path("TABLE.DBF")), c.passes);
        if (c.passes) {
            EXPECT_TRUE(messages_.messages().empty());
        } else {
            ASSERT_EQ(messages_.messages().size(), 1u);
            const core::Message& m = messages_.messages().front();
            EXPECT_EQ(m.caption, QStringLiteral("Error"));
            EXPECT_EQ(m.text, kNotOurs);
            EXPECT_EQ(m.buttons, core::MessageButtons::Ok);
        }
    }
}

// A table whose .MDX is gone still opens: the flag that promises an index is cleared first,
// in the file the path leads to however the path is written.
TEST_F(InventoryFile, MissingIndexClearsTheFlagOfTheTableOpened) {
    // The table is created again and flagged on each pass because the previous pass cleared the
    // flag; each spelling must lead to MASTER.DBF, the file checked afterwards.
    for (const char* given : {"MASTER.DBF", "master.dbf", "MASTER", "master"}) {
        SCOPED_TRACE(given);
        createInventory("MASTER.DBF");
        setIndexFlag("MASTER.DBF");
        EXPECT_TRUE(CheckDBaseFormat(messages_, path(given)));
        EXPECT_EQ(indexFlag("MASTER.DBF"), 0);
        EXPECT_TRUE(messages_.messages().empty());
    }
}

TEST_F(InventoryFile, PresentIndexKeepsTheFlag) {
    createInventory("MASTER.DBF");
    setIndexFlag("MASTER.DBF");
    // Only a lower-case index name exists here; it is still found, so the flag must stay 1.
    writeFile("master.mdx", QByteArray()); // other dBASE tools write the name in lower case
    EXPECT_TRUE(CheckDBaseFormat(messages_, path("MASTER.DBF")));
    EXPECT_EQ(indexFlag("MASTER.DBF"), 1);
}

// Only the ".dbf" is taken off the file name: a dotted name opens its own table, not the one
// named by the part before its first dot.
TEST_F(InventoryFile, DottedNameOpensItsOwnTable) {
    // home.DBF has one Name column and fails the catalogue check, while home.2024.DBF is a full
    // inventory table. If the name were cut at its first dot, the first call would reach home.DBF
    // and fail too.
    create("home.DBF", {{"Name", 'C', 10, 0, 0}});
    createInventory("home.2024.DBF");
    EXPECT_TRUE(CheckDBaseFormat(messages_, path("home.2024.dbf")));
    EXPECT_FALSE(CheckDBaseFormat(messages_, path("home.dbf")));
}

// The engine's refusal reaches the caller's general error report; nothing is shown here and
// nothing is written into a file that is not a table.
TEST_F(InventoryFile, FileTheEngineCannotOpenThrows) {
    // For both a text file and an absent file the engine throws; no message is recorded, the text
    // file keeps its bytes, and the absent file is not created.
    const QByteArray text("This is a text file that only carries a table's name.\n");
    writeFile("NOTES.DBF", text);
    EXPECT_THROW(CheckDBaseFormat(messages_, path("NOTES.DBF")), dbase::Error);
    EXPECT_THROW(CheckDBaseFormat(messages_, path("ABSENT.DBF")), dbase::Error);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(contents("NOTES.DBF"), text);
    EXPECT_FALSE(QFile::exists(path("ABSENT.DBF")));
}

// Little-endian, low byte first: 4000 is 0x0FA0 and is written as A0 0F.
void put16(QByteArray& bytes, size_t at, int value) {
    bytes[static_cast<qsizetype>(at)] = static_cast<char>(value & 0xFF);
    bytes[static_cast<qsizetype>(at + 1)] = static_cast<char>((value >> 8) & 0xFF);
}

// Two 16-bit halves, low half first: 2 becomes 02 00 00 00.
void put32(QByteArray& bytes, size_t at, int value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, (value >> 16) & 0xFFFF);
}

// Byte positions in the small table below.
constexpr size_t kFirstDescriptor = dbase::layout::kHeaderSize;
// Each descriptor follows the previous one by kDescriptorSize bytes; the terminator byte comes
// after the third, and the header length counts it.
constexpr size_t kCountDescriptor = kFirstDescriptor + dbase::layout::kDescriptorSize;
constexpr size_t kBoughtDescriptor = kCountDescriptor + dbase::layout::kDescriptorSize;
constexpr size_t kTerminator = kBoughtDescriptor + dbase::layout::kDescriptorSize; // 128
constexpr int kSmallHeaderLength = static_cast<int>(kTerminator) + 1;              // 129
// Deletion mark 1, Name 10, Count 5 and Bought 8 make 24 bytes per record.
constexpr int kSmallRecordLength = 1 + 10 + 5 + 8;                                 // 24

// Whether the production-index flag may be cleared is decided on the whole header: a file that
// merely starts like a table (a text file named .DBF, a table cut short or damaged) is left byte
// for byte as it was, whichever way the check reaches it.
TEST_F(InventoryFile, IndexFlagIsClearedOnlyInASoundTable) {
    // Name C 10, Count N 5, Bought D 8 and two records, promising an index that is not there.
    create("SMALL.DBF",
           {{"Name", 'C', 10, 0, 0}, {"Count", 'N', 5, 0, 0}, {"Bought", 'D', 8, 0, 0}});
    // The table is kept only as bytes; each case writes its own TABLE.DBF from this copy. The size
    // check shows the engine wrote a header plus one end-of-file byte and no records.
    QByteArray sound = contents("SMALL.DBF");
    ASSERT_TRUE(QFile::remove(path("SMALL.DBF")));
    ASSERT_EQ(sound.size(), kSmallHeaderLength + 1);
    sound.chop(1); // the end-of-file byte, written again after the records
    // Deletion mark, Name, Count, Bought.
    sound.append(QByteArray(" ") + "Lamp      " + "    1" + "19940307");
    sound.append(QByteArray(" ") + "Chair     " + "    2" + "        ");
    sound.append('\x1A');
    // The count in the header is made to match the two records, and the flag is set so that every
    // case has a flag that could be cleared.
    put32(sound, dbase::layout::kRecordCount, 2);
    sound[dbase::layout::kMdxFlag] = 1;

    using Change = std::function<void(QByteArray&)>;
    struct Case {
        const char* name;
        Change change;
        bool cleared;
    };
    // The bytes are captured by value, so the change they return replaces the whole file with text
    // that is no table at all.
    const auto replaceWith = [](const QByteArray& other) {
        return [other](QByteArray& bytes) { bytes = other; };
    };
    // The first three cases keep a sound header: a trailing partial record and a missing
    // end-of-file byte are tolerated. Each later case damages one header or descriptor value,
    // adjusting the record length where needed so that only one thing is wrong.
    const Case cases[] = {
        {"sound_table", [](QByteArray&) {}, true},
        {"crash_left_a_partial_record_after_the_counted_ones",
         [](QByteArray& bytes) { bytes.insert(bytes.size() - 1, " Des"); }, true},
        {"no_end_of_file_byte", [](QByteArray& bytes) { bytes.chop(1); }, true},

        // 'S' is 0x53: its low three bits are those of a dBASE III/IV version byte.
        {"text_file_named_dbf",
         replaceWith("Shopping list for the weekend: bread, milk, lamp oil, two chairs, a "
                     "drawer for the hall.\n"),
         false},
        {"version_byte_then_text_shorter_than_one_field",
         replaceWith(QByteArray("\x03") + QByteArray(40, 'x')), false},
        {"header_length_past_the_end_of_the_file",
         [](QByteArray& bytes) { put16(bytes, dbase::layout::kHeaderLength, 4000); }, false},
        {"header_length_shorter_than_one_field",
         [](QByteArray& bytes) { put16(bytes, dbase::layout::kHeaderLength, 40); }, false},
        {"header_length_one_past_the_terminator",
         [](QByteArray& bytes) {
             // 130, one byte past the terminator, though the descriptors still end at 128.
             put16(bytes, dbase::layout::kHeaderLength, kSmallHeaderLength + 1);
         },
         false},
        {"terminator_missing", [](QByteArray& bytes) { bytes[kTerminator] = 'x'; }, false},
        {"record_length_is_not_the_sum_of_the_widths_plus_one",
         [](QByteArray& bytes) {
             // 25 where the widths sum to 24.
             put16(bytes, dbase::layout::kRecordLength, kSmallRecordLength + 1);
         },
         false},
        {"record_length_zero",
         [](QByteArray& bytes) { put16(bytes, dbase::layout::kRecordLength, 0); }, false},
        {"unknown_field_type",
         [](QByteArray& bytes) { bytes[kCountDescriptor + dbase::layout::kFieldType] = 'X'; },
         false},
        {"empty_field_name",
         [](QByteArray& bytes) {
             // All name bytes of the Count descriptor are set to zero.
             for (size_t i = 0; i < dbase::layout::kFieldNameSize; ++i)
                 bytes[kCountDescriptor + i] = 0;
         },
         false},
        {"control_character_in_a_field_name",
         [](QByteArray& bytes) { bytes[kFirstDescriptor + 1] = '\x01'; }, false},
        {"field_of_width_zero",
         // Name 0 wide and the record length 10 shorter to match: only the width is wrong.
         [](QByteArray& bytes) {
             // Record length 24 minus 10 is 14, matching the zero-width Name.
             bytes[kFirstDescriptor + dbase::layout::kFieldWidth] = 0;
             put16(bytes, dbase::layout::kRecordLength, kSmallRecordLength - 10);
         },
         false},
        {"date_field_not_eight_wide",
         [](QByteArray& bytes) {
             // Bought becomes 6 wide, and the record length 22 matches it.
             bytes[kBoughtDescriptor + dbase::layout::kFieldWidth] = 6;
             put16(bytes, dbase::layout::kRecordLength, kSmallRecordLength - 2);
         },
         false},
        {"number_with_as_many_decimals_as_its_width",
         [](QByteArray& bytes) { bytes[kCountDescriptor + dbase::layout::kFieldDecimals] = 5; },
         false},
        {"more_records_counted_than_the_file_holds",
         [](QByteArray& bytes) { put32(bytes, dbase::layout::kRecordCount, 3); }, false},
        {"last_counted_record_cut_short",
         [](QByteArray& bytes) { bytes.truncate(kSmallHeaderLength + 2 * kSmallRecordLength - 1); },
         false},
    };

    struct Way {
        const char* name;
        std::function<void(const QString&)> run;
    };
    // All three entry points must leave the file the same way. CheckDBaseFormat may throw for a
    // damaged file, so its error is swallowed and only the bytes are judged.
    const Way ways[] = {
        {"RemoveMDXByte", [](const QString& file) { core::RemoveMDXByte(file); }},
        {"CheckDBaseFormat",
         [this](const QString& file) {
             try {
                 CheckDBaseFormat(messages_, file);
             } catch (const dbase::Error&) {
                 // The engine's refusal of a damaged file; what counts here is the file.
             }
         }},
        {"CheckDBaseFormatV1", [](const QString& file) { core::CheckDBaseFormatV1(file); }},
    };

    for (const Case& c : cases) {
        QByteArray before = sound;
        c.change(before);
        // Guards against a change that itself zeroes the flag; such a case would pass no matter
        // what the check did.
        ASSERT_NE(before.at(dbase::layout::kMdxFlag), 0) << c.name;
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(c.name) + " by " + way.name);
            // The file is written fresh for every way, since a run that clears the flag would
            // otherwise hand the next way an unflagged file. No index file exists in the folder,
            // so a sound table must always have its flag cleared.
            writeFile("TABLE.DBF", before);
            way.run(path("TABLE.DBF"));
            QByteArray expected = before;
            if (c.cleared) expected[dbase::layout::kMdxFlag] = 0;
            EXPECT_EQ(contents("TABLE.DBF"), expected);
        }
    }
}

// An absent path and a folder, neither of which can be opened as a file, must raise nothing and
// create nothing.
TEST_F(InventoryFile, RemoveMDXByteIgnoresWhatItCannotOpen) {
    EXPECT_NO_THROW(core::RemoveMDXByte(path("ABSENT.DBF")));
    EXPECT_FALSE(QFile::exists(path("ABSENT.DBF")));
    EXPECT_NO_THROW(core::RemoveMDXByte(dir_.path()));
}

TEST(TableLocation, SplitsFolderAndTableName) {
    struct Case {
        const char* name;
        QString path;
        QString folder;
        QString table;
    };
    // A relative path is resolved against the current folder, so the expected folder is built from
    // it at run time.
    const QString cwd = QDir::currentPath() + QLatin1Char('/');
    const Case cases[] = {
        {"upper_case_extension", QStringLiteral("/data/MASTER.DBF"), QStringLiteral("/data/"),
         QStringLiteral("MASTER")},
        {"lower_case_extension", QStringLiteral("/data/master.dbf"), QStringLiteral("/data/"),
         QStringLiteral("master")},
        {"no_extension", QStringLiteral("/data/MASTER"), QStringLiteral("/data/"),
         QStringLiteral("MASTER")},
        {"dotted_name", QStringLiteral("/data/home.2024.Dbf"), QStringLiteral("/data/"),
         QStringLiteral("home.2024")},
        {"other_extension_kept", QStringLiteral("/data/home.bak"), QStringLiteral("/data/"),
         QStringLiteral("home.bak")},
        {"dot_dot_resolved", QStringLiteral("/data/old/../MASTER.DBF"), QStringLiteral("/data/"),
         QStringLiteral("MASTER")},
        {"relative_made_full", QStringLiteral("MASTER.DBF"), cwd, QStringLiteral("MASTER")},
    };
    // Only a .dbf extension, in any case, is taken off; other extensions stay, ".." is resolved,
    // and the folder keeps its trailing '/'. The index path is always folder plus table plus an
    // upper-case ".MDX".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::TableLocation location = core::LocateTable(c.path);
        EXPECT_EQ(location.folder, c.folder);
        EXPECT_EQ(location.tableName, c.table);
        EXPECT_EQ(location.indexPath(), c.folder + c.table + QStringLiteral(".MDX"));
    }
}

// The lookup returns nothing when no file matches, and it ignores a folder that carries the name.
// A file differing only in case is returned under its name on disk; once a file of the exact name
// exists, that name is returned instead.
TEST_F(InventoryFile, CompanionFileExactNameFirstThenAnyCase) {
    const QString folder = dir_.path() + QLatin1Char('/');
    const QString mdx = QStringLiteral("MASTER.MDX");
    EXPECT_EQ(core::FindCompanionFile(folder, mdx), std::nullopt);

    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("master.mdx"))); // a folder is no index
    EXPECT_EQ(core::FindCompanionFile(folder, mdx), std::nullopt);

    writeFile("Master.Mdx", QByteArray());
    EXPECT_EQ(core::FindCompanionFile(folder, mdx), folder + QStringLiteral("Master.Mdx"));

    writeFile("MASTER.MDX", QByteArray());
    EXPECT_EQ(core::FindCompanionFile(folder, mdx), folder + mdx);
}

} // namespace
