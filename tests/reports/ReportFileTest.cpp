/*
 * Checks the report file from the record up: how one ReportDefinition is encoded and decoded, the
 * eight built-in reports a new file gets, listing, loading, appending, replacing and removing, the
 * errors each refusal raises, and carrying reports over from an old HOME.URP. The helpers read and
 * patch raw bytes at the offsets in `layout`: 16-bit values low byte first, and texts as a length
 * byte followed by the bytes it counts. Each ReportFileTest case runs in its own temporary folder,
 * and most end by comparing the files byte for byte with what they held before, to show a failure
 * changed nothing.
 */
#include "reports/ReportFile.h"

#include "reports/BuiltInReports.h"
#include "reports/ReportConversion.h"
#include "reports/ReportLayout.h"
#include "reports/ReportRecord.h"

#include "../support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace reports {
namespace {

namespace L = layout;
using Reason = ReportFileError::Reason;

// One encoded report; files are sliced by it and the write limits below are set around its
// multiples.
constexpr size_t kRecord = L::kRecordSize;

// A missing file reads as "<unreadable>", not as "", so a file that stays missing across an
// operation compares equal to itself, while an existing empty file still reads as "".
std::string readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Truncating lets shorter contents fully replace longer ones when a case rewrites the file.
void writeBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

// Hidden and system entries are listed too, so any file left beside the report file, dot-named or
// not, shows up; only "." and ".." are left out.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Low byte first: the bytes 5A 00 give 90. Each byte goes through uint8_t so a char above 127 does
// not sign-extend, and the result is taken as signed, so FF FF reads as -1.
int16_t get16(const std::string& bytes, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// The inverse of get16: 100 is written as 64 00 and -1 as FF FF.
void put16(std::string& bytes, size_t at, int16_t value) {
    bytes[at] = static_cast<char>(static_cast<uint16_t>(value) & 0xFF);
    bytes[at + 1] = static_cast<char>(static_cast<uint16_t>(value) >> 8);
}

// Bytes past the new text are left as they were, so writing a short text over a longer one leaves
// the old tail behind the length byte.
void putText(std::string& bytes, size_t at, const std::string& text) {
    bytes[at] = static_cast<char>(text.size());
    std::memcpy(bytes.data() + at + 1, text.data(), text.size());
}

// A string[n] as stored: its length byte and the bytes it counts.
std::string textAt(const std::string& bytes, size_t at) {
    // The length byte is read unsigned, so 200 counts 200 bytes rather than a negative number;
    // substr stops at the end of `bytes`.
    return bytes.substr(at + 1, static_cast<uint8_t>(bytes[at]));
}

// The stored item j (1..20) of a line starting at `line`.
struct StoredItem {
    std::string name;
    // Read as an unsigned byte, so 0 to 255.
    int number;
    // Read as a signed 16-bit value, so a stored -4 comes back as -4.
    int width;
    std::string label;
    // Member-wise equality lets EXPECT_EQ compare whole items, and the operator<< below prints
    // them when a comparison fails.
    bool operator==(const StoredItem&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StoredItem& item) {
    return out << '{' << item.name << ", " << item.number << ", " << item.width << ", "
               << item.label << '}';
}

// The item starts at the line's offset plus the offset of slot j; name, number, width and label
// then sit at fixed offsets inside it.
StoredItem itemAt(const std::string& bytes, size_t line, size_t j) {
    const size_t at = line + L::lineItem(j);
    return {textAt(bytes, at + L::kItemName), static_cast<uint8_t>(bytes[at + L::kItemNumber]),
            get16(bytes, at + L::kItemWidth), textAt(bytes, at + L::kLabelText)};
}

// The order the new file stores them in: record 4 is "Full Report", 5 "Warranty Report" and 7
// "Statistics/Summary Report", as the checks below rely on.
const std::vector<std::string> kBuiltInNames = {"Short Narrow Report",
                                                "Short Wide Report",
                                                "Medium Report",
                                                "Medium Large Report",
                                                "Full Report",
                                                "Warranty Report",
                                                "Location & Owner Report",
                                                "Statistics/Summary Report"};

// A definition with a value of its own in every member, to see each one survive.
ReportDefinition unusualDefinition() {
    // Many values sit at the edge of what the reader accepts: a 30-character name (31 is refused),
    // 150 characters per line, font sizes 200 and 1 within 1 to 200, and 12 lines, the most
    // allowed.
    ReportDefinition d;
    d.ReportName = std::string(30, 'N');
    d.CharsPerLine = 150;
    d.TitleFont = {std::string(50, 'F'), 200, true, false, true, false, -1};
    d.ColumnFont = {"Courier New", 1, false, true, false, true, 0x00123456};
    d.BodyFont.FontSize = 6;
    d.SpareFont.Bold = true;
    // A byte above 127 in a font name and in a title has to come back unchanged.
    d.FootnoteFont = {"Caf\xE9", 12, true, true, true, true, 0x00FF0000};
    d.ColumnHeaders = false;
    d.PageNumbers = false;
    d.LandOrient = true;
    d.DateOnPage = false;
    d.UseTotals = false;
    d.NumLines = 12;
    d.TopMargin = 0;
    d.BottomMargin = 0.1;
    d.LeftMargin = 1.25;
    d.RightMargin = kMaxMarginInches;
    d.VertLines = true;
    d.HorzLines = true;
    d.Title1 = std::string(80, 'T');
    d.Title2 = "Second \xE9";
    d.Level1Group = false;
    d.Level2Group = true;
    // Total kind 4 is the highest of 1 to 4.
    d.TotalsLine[0] = {"Quantity", 4, 150, ""};
    for (size_t i = 0; i < d.BodyLines.size(); ++i) {
        ReportLine& line = d.BodyLines[i];
        line[0] = {"<LABEL>", 0, 10, std::string(40, 'L')};
        // Field 22 is the highest of 1 to 22, and a width of i + 1 makes each body line differ
        // from the others.
        line[1] = {"UserDef4", 22, static_cast<int16_t>(i + 1), ""};
        line[2] = {"<FILLER>", 77, -4, ""}; // ends the line; its number is kept as it was
        // Beyond the end of the line, a number of 200 still comes back as stored; only the widths
        // of such items are checked (see "item of 151 after the end" below).
        line[3] = {"anything", 200, 150, "after the end"};
    }
    return d;
}

// ---- the record

TEST(ReportRecord, EveryMemberSurvivesARoundTrip) {
    // An edge-case definition, the designer's defaults, and the built-in "Full Report".
    for (const ReportDefinition& d :
         {unusualDefinition(), NewReportDefaults(), BuiltInReports().at(4)}) {
        const std::string record = EncodeReport(d);
        ASSERT_EQ(record.size(), kRecord);
        EXPECT_EQ(DecodeReport(record), d) << d.ReportName;
        // The reserved tail of the record is always written as zeros.
        EXPECT_EQ(record.substr(L::kReserved), std::string(L::kReservedSize, '\0'));
    }
}

// Reading takes what other writers may leave: a length byte beyond its string, flags other
// than 1, bytes after a text. Writing then stores the tidy form.
TEST(ReportRecord, ReadingIsLenientWritingIsTidy) {
    std::string record = EncodeReport(NewReportDefaults());
    // A length byte of 200 is more than kMaxReportName, so reading stops at 30 bytes: the name
    // comes back as 30 'x'.
    record[L::kReportName] = static_cast<char>(200);
    std::memset(record.data() + L::kReportName + 1, 'x', L::kMaxReportName);
    putText(record, L::kTitle1, "Title");
    record[L::kTitle1 + 1 + 5] = 'z'; // after the text: not part of it
    // Any flag byte other than zero reads as true; 0x80 gives true here.
    record[L::kLandOrient] = static_cast<char>(0x80);
    record[L::kReserved + 7] = 5;

    const ReportDefinition d = DecodeReport(record);
    EXPECT_EQ(d.ReportName, std::string(30, 'x'));
    EXPECT_EQ(d.Title1, "Title");
    EXPECT_TRUE(d.LandOrient);

    // Re-encoding stores the clamped length 30, the flag as 1, and zeros after the title and in
    // the reserved bytes.
    const std::string written = EncodeReport(d);
    EXPECT_EQ(static_cast<uint8_t>(written[L::kReportName]), 30);
    EXPECT_EQ(written[L::kLandOrient], 1);
    EXPECT_EQ(written[L::kTitle1 + 1 + 5], 0);
    EXPECT_EQ(written[L::kReserved + 7], 0);
}

// The designer's defaults for a new report: narrow, lined, Courier New with bold headings.
TEST(ReportRecord, NewReportDefaults) {
    const ReportDefinition d = NewReportDefaults();
    EXPECT_EQ(d.ReportName, "");
    EXPECT_EQ(d.CharsPerLine, 90);
    EXPECT_TRUE(d.HorzLines && d.VertLines && d.ColumnHeaders && d.UseTotals);
    EXPECT_EQ(d.NumLines, 1);
    const ReportFont* fonts[] = {&d.TitleFont, &d.ColumnFont, &d.BodyFont, &d.SpareFont,
                                 &d.FootnoteFont};
    const bool bold[] = {true, true, false, false, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(fonts[i]->FontName, "Courier New");
        EXPECT_EQ(fonts[i]->FontSize, 10);
        EXPECT_EQ(fonts[i]->Bold, bold[i]) << i;
        EXPECT_FALSE(fonts[i]->Italic || fonts[i]->Underline || fonts[i]->StrikeOut);
    }
    // The totals line and every body line each hold one 150-wide item and nothing more.
    std::vector<const ReportLine*> lines = {&d.TotalsLine};
    for (const ReportLine& body : d.BodyLines)
        lines.push_back(&body);
    for (const ReportLine* line : lines) {
        EXPECT_EQ(UsedItemCount(*line), 1);
        EXPECT_EQ((*line)[0].ItemWidth, 150);
    }
}

// A definition the reader would refuse is never written.
TEST(ReportRecord, AnImpossibleDefinitionIsNotEncoded) {
    const struct {
        const char* name;
        std::function<void(ReportDefinition&)> damage;
        const char* message;
    } cases[] = {
        {"name of 31", [](ReportDefinition& d) { d.ReportName.assign(31, 'n'); },
         "the name is 31 characters long, more than 30"},
        {"width 100", [](ReportDefinition& d) { d.CharsPerLine = 100; }, "not 90, 120 or 150"},
        {"field 23",
         [](ReportDefinition& d) {
             // Field numbers run from 1 to 22, so 23 is out of range.
             d.BodyLines[0][0] = {"Item", 23, 10, ""};
         },
         "item 1 of body line 1 is field number 23, not 1 to 22"},
        {"NaN margin",
         [](ReportDefinition& d) { d.LeftMargin = std::numeric_limits<double>::quiet_NaN(); },
         "the left margin is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportDefinition d = NewReportDefaults();
        c.damage(d);
        // EncodeReport has to throw Invalid, with a message naming the bad member, instead of
        // returning a record.
        try {
            EncodeReport(d);
            ADD_FAILURE() << "encoded";
        } catch (const ReportFileError& e) {
            EXPECT_EQ(e.reason(), Reason::Invalid);
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << e.what();
        }
    }
}

// ---- the built-in reports

class ReportFileTest : public testing::Test {
protected:
    QString folder() const { return dir_.path(); }
    // Unless given another name, paths point at TALBEX.URP inside the temporary folder.
    QString path(const char* name = "TALBEX.URP") const {
        return dir_.filePath(QString::fromLatin1(name));
    }
    // QTemporaryDir deletes the folder and all it holds when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(ReportFileTest, ANewFileHoldsTheEightBuiltInReports) {
    // An empty folder gets a new file, and there is no old file to convert.
    const ReportFileSetup setup = EnsureReportFile(folder());
    EXPECT_TRUE(setup.created);
    EXPECT_EQ(setup.oldFile, ReportFileSetup::OldFile::Absent);
    const std::string bytes = readBytes(path());
    ASSERT_EQ(bytes.size(), 164976u); // 8 x 20622
    ReportFile file(path());
    EXPECT_EQ(file.listNames(), kBuiltInNames);
    const std::vector<ReportDefinition> builtIn = BuiltInReports();
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(file.load(n), builtIn[static_cast<size_t>(n)]) << n;

    // Record n is the n-th slice of kRecord bytes; record(4) starts at 4 * kRecord.
    auto record = [&](int n) { return bytes.substr(kRecord * static_cast<size_t>(n), kRecord); };
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(record(n).substr(L::kReserved), std::string(L::kReservedSize, '\0')) << n;
    }

    // "Short Narrow Report": 90 characters (little-endian), Arial 10, lines on (written as 1),
    // half-inch margins as IEEE doubles.
    const std::string narrow = record(0);
    // 90 is 0x5A, stored low byte first.
    EXPECT_EQ(narrow.substr(L::kCharsPerLine, 2), std::string("\x5A\x00", 2));
    EXPECT_EQ(textAt(narrow, L::kBodyFont + L::kFontName), "Arial");
    EXPECT_EQ(get16(narrow, L::kFootnoteFont + L::kFontSize), 10);
    EXPECT_EQ(narrow[L::kVertLines], 1);
    EXPECT_EQ(narrow[L::kHorzLines], 1);
    // 0.5 as an IEEE double is 3FE0000000000000, stored low byte first, so the last two bytes are
    // E0 3F.
    EXPECT_EQ(narrow.substr(L::kLeftMargin, 8), std::string("\0\0\0\0\0\0\xE0\x3F", 8));
    // Its line: 32 + 17 + 14 + 14 + 13 = 90, then the slot that ends it.
    EXPECT_EQ(itemAt(narrow, L::bodyLine(1), 5), (StoredItem{"Quantity", 9, 13, ""}));
    // Slot 6 is the 0-wide filler that ends the line after its five items.
    EXPECT_EQ(itemAt(narrow, L::bodyLine(1), 6), (StoredItem{"<FILLER>", 0, 0, ""}));
    // An unused body line holds a single filler 150 characters wide.
    EXPECT_EQ(itemAt(narrow, L::bodyLine(2), 1), (StoredItem{"<FILLER>", 0, 150, ""}));

    // The standard totals line: 10 + 1 + 12 + 19 + 1 + 12 + 8 + 1 + 12 + 60 = 136 characters.
    const StoredItem totals[] = {
        {"<LABEL>", 0, 10, "Cost:"}, {"<FILLER>", 0, 1, ""},
        {"Cost", 1, 12, ""},         {"<LABEL>", 0, 19, "Replacement Cost:"},
        {"<FILLER>", 0, 1, ""},      {"Replacement Cost", 3, 12, ""},
        {"<LABEL>", 0, 8, "Value:"}, {"<FILLER>", 0, 1, ""},
        {"Value", 2, 12, ""},        {"<FILLER>", 0, 60, ""},
        {"<FILLER>", 0, 0, ""}};
    // itemAt counts slots from 1, so slot j is compared with totals[j - 1].
    for (size_t j = 1; j <= std::size(totals); ++j) {
        EXPECT_EQ(itemAt(record(4), L::kTotalsLine, j), totals[j - 1]) << j;
    }

    // "Full Report", line 5: 11 + 1 + 11 + 12 + 1 + 3 + 19 + 1 + 11 + 18 + 1 + 30 = 119.
    const StoredItem fullLine5[] = {{"<LABEL>", 0, 11, "Purch Date:"},
                                    {"<FILLER>", 0, 1, ""},
                                    {"PurchDate", 10, 11, ""},
                                    {"<LABEL>", 0, 12, "Warranty:"},
                                    {"<FILLER>", 0, 1, ""},
                                    {"Warranty", 14, 3, ""},
                                    {"<LABEL>", 0, 19, "Expiration Date:"},
                                    {"<FILLER>", 0, 1, ""},
                                    {"WarDate", 15, 11, ""},
                                    {"<LABEL>", 0, 18, "Warranty Notes:"},
                                    {"<FILLER>", 0, 1, ""},
                                    {"WarNotes", 16, 30, ""},
                                    {"<FILLER>", 0, 0, ""}};
    for (size_t j = 1; j <= std::size(fullLine5); ++j) {
        EXPECT_EQ(itemAt(record(4), L::bodyLine(5), j), fullLine5[j - 1]) << j;
    }
    // "Full Report" prints 7 lines per record and no column headers.
    EXPECT_EQ(get16(record(4), L::kNumLines), 7);
    EXPECT_EQ(record(4)[L::kColumnHeaders], 0);
    EXPECT_EQ(itemAt(record(4), L::bodyLine(7), 1), (StoredItem{"<FILLER>", 0, 150, ""}));

    // "Warranty Report" adds nothing up: no totals, and its totals line is one filler.
    EXPECT_EQ(record(5)[L::kUseTotals], 0);
    EXPECT_EQ(itemAt(record(5), L::kTotalsLine, 1), (StoredItem{"<FILLER>", 0, 150, ""}));
    EXPECT_EQ(itemAt(record(5), L::kTotalsLine, 2), (StoredItem{"<FILLER>", 0, 0, ""}));

    // "Statistics/Summary Report" prints no record lines.
    EXPECT_EQ(get16(record(7), L::kNumLines), 0);
    EXPECT_EQ(itemAt(record(7), L::bodyLine(1), 1), (StoredItem{"<FILLER>", 0, 150, ""}));
    // It still uses totals even with no record lines.
    EXPECT_EQ(record(7)[L::kUseTotals], 1);

    // A second start leaves the file alone.
    EXPECT_FALSE(EnsureReportFile(folder()).created);
    EXPECT_EQ(readBytes(path()), bytes);
}

// ---- list, load, append, replace, remove

ReportDefinition named(const std::string& name) {
    // Records made this way differ only in their names.
    ReportDefinition d = NewReportDefaults();
    d.ReportName = name;
    return d;
}

TEST_F(ReportFileTest, AppendReplaceAndTheShiftingRemove) {
    ReportFile file(path());
    EXPECT_EQ(file.count(), 0);
    EXPECT_TRUE(file.listNames().empty());
    // append returns the new report's index, counting from 0.
    EXPECT_EQ(file.append(named("A")), 0); // creates the file
    EXPECT_EQ(file.append(named("B")), 1);
    file.replace(2, named("C")); // one past the last appends
    EXPECT_EQ(file.listNames(), (std::vector<std::string>{"A", "B", "C"}));
    file.replace(1, named("b"));
    EXPECT_EQ(file.load(1), named("b"));

    // Removing a report shifts the records after it down: removing report 0 of a, b, c leaves b +
    // c.
    const std::string a = EncodeReport(named("A")), b = EncodeReport(named("b")),
                      c = EncodeReport(named("C"));
    const struct {
        const char* name;
        int remove;
        std::vector<std::string> names;
        std::string bytes;
    } cases[] = {
        {"first of three", 0, {"b", "C"}, b + c},
        {"middle of three", 1, {"A", "C"}, a + c},
        {"last of three", 2, {"A", "b"}, a + b},
    };
    for (const auto& c3 : cases) {
        SCOPED_TRACE(c3.name);
        // The previous case removed a record, so each case starts again from three.
        writeBytes(path(), a + b + c);
        file.remove(c3.remove);
        EXPECT_EQ(file.listNames(), c3.names);
        EXPECT_EQ(readBytes(path()), c3.bytes);
    }
    // Removing the last two leaves an empty file rather than no file, and no temporary file beside
    // it.
    file.remove(1);
    file.remove(0);
    EXPECT_EQ(readBytes(path()), "");
    EXPECT_EQ(folderEntries(folder()), QStringList{QStringLiteral("TALBEX.URP")});
}

// Each refusal names the file, says why, and changes nothing.
TEST_F(ReportFileTest, RefusalsNameTheFileAndChangeNothing) {
    ReportFile file(path());
    // Snapshots the file, runs the operation, and expects a ReportFileError with the given reason,
    // a message naming the file and containing `says`, and the file's bytes unchanged.
    const auto expectError = [&](const std::function<void()>& operation, Reason reason,
                                 const char* says) {
        const std::string before = readBytes(path());
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const ReportFileError& e) {
            EXPECT_EQ(e.reason(), reason) << e.what();
            EXPECT_TRUE(e.message().contains(path())) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(says))) << e.what();
        }
        EXPECT_EQ(readBytes(path()), before);
    };
    // With no file, load and remove report Missing, but replace reports Invalid. Messages count
    // reports from 1, so index 1 appears as "report 2".
    expectError([&] { file.load(0); }, Reason::Missing, "does not exist");
    expectError([&] { file.remove(0); }, Reason::Missing, "does not exist");
    expectError([&] { file.replace(1, named("gap")); }, Reason::Invalid, "has no report 2");

    writeBytes(path(), EncodeReport(named("A")) + EncodeReport(named("B")));
    // With two reports, index 2 is "report 3" and the message gives the count; index -1 shows as
    // "report 0".
    expectError([&] { file.load(2); }, Reason::Invalid, "has no report 3; it holds 2");
    expectError([&] { file.load(-1); }, Reason::Invalid, "has no report 0");
    expectError([&] { file.remove(2); }, Reason::Invalid, "has no report 3");
    // replace accepts indexes up to the count, so index 3 of two reports is refused.
    expectError([&] { file.replace(3, named("gap")); }, Reason::Invalid, "has no report 4");

    // The permission checks run only for a user other than root, as root is not stopped by file
    // modes.
    if (geteuid() != 0) {
        // Write-only: reading fails, so listing and appending both fail with Io.
        ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::WriteOwner));
        expectError([&] { file.listNames(); }, Reason::Io, "Permission denied.");
        expectError([&] { file.append(named("C")); }, Reason::Io, "Permission denied.");
        // Restores read access so later steps and the folder's removal can read the file.
        ASSERT_TRUE(
            QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    ASSERT_TRUE(QFile::remove(path()));
    // A folder with the file's name: both reading and appending fail with Io.
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("TALBEX.URP")));
    expectError([&] { file.listNames(); }, Reason::Io, "Is a directory.");
    expectError([&] { file.append(named("C")); }, Reason::Io, "Is a directory.");
}

// A file that is not one of report definitions, or a record that cannot be one, is an error
// naming the file and the report; nothing, EnsureReportFile included, writes over it.
TEST_F(ReportFileTest, ADamagedFileIsAnErrorAndStaysAsItIs) {
    // The first record stays intact while the second is damaged, so errors that name a report name
    // report 2.
    const std::string good = EncodeReport(BuiltInReports().at(0));
    const size_t line1 = L::bodyLine(1);
    const struct {
        const char* name;
        std::function<void(std::string&)> damage; // to the second of two records
        const char* message;
    } cases[] = {
        {"one byte too many", [](std::string& r) { r += 'x'; }, "not a whole number"},
        {"one byte short", [](std::string& r) { r.pop_back(); }, "not a whole number"},
        {"width 100", [](std::string& r) { put16(r, L::kCharsPerLine, 100); },
         "the width in characters is 100, not 90, 120 or 150"},
        {"13 lines", [](std::string& r) { put16(r, L::kNumLines, 13); },
         "the number of lines is 13, not 0 to 12"},
        {"-1 lines", [](std::string& r) { put16(r, L::kNumLines, -1); }, "is -1"},
        {"font of 0 points", [](std::string& r) { put16(r, L::kBodyFont + L::kFontSize, 0); },
         "the body font is 0 points, not 1 to 200"},
        {"font of 201 points", [](std::string& r) { put16(r, L::kSpareFont + L::kFontSize, 201); },
         "201 points"},
        {"NaN margin",
         [](std::string& r) {
             // The bit pattern of a quiet NaN is copied into the 8 bytes of the top margin.
             const auto nan = std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN());
             std::memcpy(r.data() + L::kTopMargin, &nan, 8);
         },
         "the top margin is not a number"},
        {"negative margin",
         [](std::string& r) {
             const double minus = -0.5;
             std::memcpy(r.data() + L::kRightMargin, &minus, 8);
         },
         "the right margin is -0.5 inches"},
        {"absurd margin",
         [](std::string& r) {
             const double huge = 1e300;
             std::memcpy(r.data() + L::kBottomMargin, &huge, 8);
         },
         "the bottom margin is 1e+300 inches"},
        {"line of 93 + 17 + 14 + 14 + 13",
         [&](std::string& r) { put16(r, line1 + L::lineItem(1) + L::kItemWidth, 93); },
         "body line 1 is 151 characters wide"},
        {"item of 151 after the end",
         [&](std::string& r) { put16(r, line1 + L::lineItem(9) + L::kItemWidth, 151); },
         "item 9 of body line 1 is 151 characters wide"},
        {"field 0", [&](std::string& r) { r[line1 + L::lineItem(2) + L::kItemNumber] = 0; },
         "item 2 of body line 1 is field number 0, not 1 to 22"},
        {"field 23", [&](std::string& r) { r[line1 + L::lineItem(2) + L::kItemNumber] = 23; },
         "field number 23"},
        {"total kind 5",
         [](std::string& r) { r[L::kTotalsLine + L::lineItem(3) + L::kItemNumber] = 5; },
         "item 3 of the totals line is total kind 5, not 1 to 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string second = good;
        c.damage(second);
        const std::string bytes = good + second;
        writeBytes(path(), bytes);
        ReportFile file(path());
        // Listing the whole file and loading the damaged record must both fail.
        for (const std::function<void()>& read : {std::function<void()>([&] { file.listNames(); }),
                                                  std::function<void()>([&] { file.load(1); })}) {
            try {
                read();
                ADD_FAILURE() << "read";
            } catch (const ReportFileError& e) {
                EXPECT_EQ(e.reason(), Reason::Damaged);
                EXPECT_TRUE(e.message().contains(path())) << e.what();
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << e.what();
                // When the size is still a whole record, the message opens with the report's
                // number and name; a size error concerns the whole file and names no report.
                if (second.size() == kRecord) {
                    EXPECT_TRUE(e.message().startsWith(
                        QStringLiteral("Report 2 (\"Short Narrow Report\") of ")))
                        << e.what();
                }
            }
        }
        // EnsureReportFile does not replace a damaged file with a new one.
        EXPECT_FALSE(EnsureReportFile(folder()).created);
        if (second.size() == kRecord) {
            // A damaged record does not stop the intact record before it from loading.
            EXPECT_EQ(file.load(0).ReportName, "Short Narrow Report"); // the others still load
        } else {
            // With a bad size no rewrite is attempted: append and remove both throw.
            EXPECT_THROW(file.append(named("new")), ReportFileError);
            EXPECT_THROW(file.remove(0), ReportFileError);
        }
        EXPECT_EQ(readBytes(path()), bytes);
    }
}

// The disk refuses every byte past the limit, as a full disk would: however far a rewrite
// got, the old file is whole and nothing is left beside it.
TEST_F(ReportFileTest, ARewriteCutAnywhereKeepsTheOldFile) {
    const std::string old =
        EncodeReport(named("A")) + EncodeReport(named("B")) + EncodeReport(named("C"));
    // Limits at and around each record boundary, with stepped values between them added below.
    std::vector<rlim_t> limits = {0,           1,           kRecord - 1,
                                  kRecord,     kRecord + 1, 2 * kRecord - 1,
                                  2 * kRecord, 3 * kRecord, 4 * kRecord - 1};
    // Every 4999 bytes from 997, up to but not including 4 * kRecord.
    for (rlim_t limit = 997; limit < 4 * kRecord; limit += 4999)
        limits.push_back(limit);

    ReportFile file(path());
    const struct {
        const char* name;
        size_t newSize;
        std::function<void()> write;
    } operations[] = {
        {"remove", 2 * kRecord, [&] { file.remove(0); }},
        {"replace", 3 * kRecord, [&] { file.replace(1, named("b")); }},
        {"append", 4 * kRecord, [&] { file.append(named("D")); }},
    };
    for (const auto& operation : operations) {
        for (rlim_t limit : limits) {
            // A limit at or above the operation's new size would let the write succeed, so it is
            // skipped; for remove (2 * kRecord) that drops the last three fixed limits.
            if (limit >= operation.newSize) continue;
            SCOPED_TRACE(std::string(operation.name) + " cut at " + std::to_string(limit));
            writeBytes(path(), old);
            {
                // The limit applies only inside this block; the checks after it run once it has
                // gone.
                test_support::FileSizeLimit cap(limit);
                ASSERT_TRUE(cap.ok());
                EXPECT_THROW(operation.write(), ReportFileError);
            }
            // However far the write got, the old contents are whole and no temporary file remains.
            EXPECT_EQ(readBytes(path()), old);
            EXPECT_EQ(folderEntries(folder()), QStringList{QStringLiteral("TALBEX.URP")});
        }
    }
}

// ---- HOME.URP

// An old item of a HOME.URP record.
struct OldItem {
    std::string name;
    int16_t width;
    std::string label = {};
    uint8_t oldByte = 0; // the byte where the new number lies
};

std::string oldRecord(const std::string& name, int16_t charsPerLine, int16_t numLines,
                      const std::vector<OldItem>& line1, const std::vector<OldItem>& totals = {}) {
    // The record starts as zeros; only the members set below carry values.
    std::string r(L::kOldRecordSize, '\0');
    putText(r, L::kOldName, name);
    put16(r, L::kOldCharsPerLine, charsPerLine);
    // Column headers and totals on, page numbers off; the conversion checks below expect exactly
    // these.
    r[L::kOldColumnHeaders] = 1;
    r[L::kOldPageNumbers] = 0;
    r[L::kOldUseTotals] = 1;
    put16(r, L::kOldNumLines, numLines);
    std::memset(r.data() + L::kOldUnused1, 0x55, L::kOldUnused1Size); // not carried over
    putText(r, L::oldTitle(2), "Old title");
    const auto putLine = [&](size_t at, const std::vector<OldItem>& items) {
        std::vector<OldItem> all = items;
        // An empty line is written as one 150-wide filler, as unused lines are in new records.
        if (all.empty()) all.push_back({"<FILLER>", 150});
        for (size_t j = 1; j <= all.size(); ++j) {
            const size_t base = at + L::oldLineItem(j);
            putText(r, base + L::kOldItemName, all[j - 1].name);
            r[base + L::kOldItemNumber] = static_cast<char>(all[j - 1].oldByte);
            put16(r, base + L::kOldItemWidth, all[j - 1].width);
            putText(r, base + L::kOldLabelText, all[j - 1].label);
        }
    };
    putLine(L::kOldTotalsLine, totals);
    putLine(L::oldBodyLine(1), line1);
    for (size_t i = 2; i <= 12; ++i)
        putLine(L::oldBodyLine(i), {});
    return r;
}

TEST_F(ReportFileTest, TheOldBuiltInReportsAreNotCarriedOver) {
    std::string home;
    for (const char* name : {"90 Column 1 Line Report", "120 Column 2 Line Report", "Full Report",
                             "Statistics/Summary Report", "120 Column 1 Line Report",
                             "120 Column 4 Line Report", "1 Line Warranty Report"}) {
        // Each record is otherwise convertible (120 wide, one 120-wide item), so only its name
        // causes it to be skipped.
        home += oldRecord(name, 120, 1, {{"Item", 120}});
    }
    writeBytes(path("HOME.URP"), home);
    const ReportFileSetup setup = EnsureReportFile(folder());
    EXPECT_TRUE(setup.created);
    // All seven are skipped, none are problems, HOME.URP is deleted, and the new file holds only
    // the eight built-ins.
    EXPECT_EQ(setup.skipped, 7);
    EXPECT_EQ(setup.converted, 0);
    EXPECT_TRUE(setup.problems.empty());
    EXPECT_EQ(setup.oldFile, ReportFileSetup::OldFile::Deleted);
    EXPECT_FALSE(QFile::exists(path("HOME.URP")));
    EXPECT_EQ(readBytes(path()).size(), 164976u);
}

TEST_F(ReportFileTest, OldReportsAreAppendedInCourierNew) {
    const std::vector<OldItem> line = {
        {"Item", 40, "", 5},     // the name decides, not the old byte (5 is Location)
        {"<LABEL>", 10, "Qty:"}, // a label keeps its text
        {"quantity", 30},        // a column name in another letter case
        {"Mystery", 10, "", 17}, // no column: the old byte is all there is
        {"Nonsense", 0},         // ends the line: never read
    };
    const std::vector<OldItem> totals = {{"Replacement Cost", 20}, {"<FILLER>", 100}};
    // The old file is found under a lower-case name too. "Full Report" is skipped; the other two
    // are appended after the built-ins, as reports 8 and 9.
    writeBytes(path("home.urp"), oldRecord("Mine", 90, 1, line, totals) +
                                     oldRecord("Full Report", 120, 7, {}) +
                                     oldRecord("Wide one", 150, 3, {{"Brand", 150}}));
    const ReportFileSetup setup = EnsureReportFile(folder());
    EXPECT_EQ(setup.converted, 2);
    EXPECT_EQ(setup.skipped, 1);
    EXPECT_TRUE(setup.problems.empty()) << setup.problems.front().toStdString();
    EXPECT_FALSE(QFile::exists(path("home.urp")));

    ReportFile file(path());
    ASSERT_EQ(file.count(), 10);
    const ReportDefinition mine = file.load(8);
    EXPECT_EQ(mine.ReportName, "Mine");
    EXPECT_EQ(mine.CharsPerLine, 90);
    EXPECT_TRUE(mine.ColumnHeaders && mine.UseTotals && !mine.PageNumbers);
    EXPECT_EQ(mine.Title2, "Old title");
    // Members the old record lacks take the new-report defaults: date on, level 1 grouping,
    // portrait, no vertical lines, half-inch top margin.
    EXPECT_TRUE(mine.DateOnPage && mine.Level1Group && !mine.LandOrient && !mine.VertLines);
    EXPECT_EQ(mine.TopMargin, 0.5);
    const std::vector<std::pair<const ReportFont*, bool>> fonts = {{&mine.TitleFont, true},
                                                                   {&mine.ColumnFont, true},
                                                                   {&mine.BodyFont, false},
                                                                   {&mine.SpareFont, false},
                                                                   {&mine.FootnoteFont, true}};
    for (const auto& [font, bold] : fonts) {
        EXPECT_EQ(font->FontName, "Courier New");
        EXPECT_EQ(font->FontSize, 10);
        EXPECT_EQ(font->Bold, bold);
    }
    const ReportLine& body = mine.BodyLines[0];
    // Four items are used: the 0-wide "Nonsense" ends the line.
    EXPECT_EQ(UsedItemCount(body), 4);
    // "Item" maps to field 1 by name, overriding the old byte 5.
    EXPECT_EQ(body[0].ItemNumber, 1);
    EXPECT_EQ(body[1].LabelText, "Qty:");
    EXPECT_EQ(body[2].ItemName, "quantity");
    // The name is matched ignoring letter case: "quantity" becomes field 9, the same number
    // "Quantity" has in the built-in reports.
    EXPECT_EQ(body[2].ItemNumber, 9);
    // With no matching column, the old byte 17 is kept as the field number.
    EXPECT_EQ(body[3].ItemNumber, 17);
    // "Replacement Cost" on the totals line becomes total kind 3.
    EXPECT_EQ(mine.TotalsLine[0].ItemNumber, 3);
    // The blank second line becomes one 150-wide filler.
    EXPECT_EQ(mine.BodyLines[1][0].ItemWidth, 150);

    const ReportDefinition wide = file.load(9);
    EXPECT_EQ(wide.CharsPerLine, 150);
    EXPECT_EQ(wide.NumLines, 3);
    // A 150-character report is converted with 8-point body and title fonts instead of 10.
    EXPECT_EQ(wide.BodyFont.FontSize, 8);
    EXPECT_EQ(wide.TitleFont.FontSize, 8);
}

// A report that cannot be carried over stays in HOME.URP, and only it: the next start tries it
// again without appending the others a second time.
TEST_F(ReportFileTest, AReportThatCannotBeCarriedOverStaysInTheOldFile) {
    // "Colour" matches no field; the second record's items add up to 100 + 60 = 160 characters,
    // wider than 150.
    const std::string unknownField = oldRecord("Colours", 90, 1, {{"Colour", 90}});
    const std::string tooWide = oldRecord("Too wide", 120, 1, {{"Item", 100}, {"Brand", 60}});
    writeBytes(path("HOME.URP"), oldRecord("First", 90, 1, {{"Item", 90}}) + unknownField +
                                     oldRecord("Full Report", 120, 1, {}) + tooWide +
                                     oldRecord("Last", 120, 1, {{"Owner", 120}}) + "tail");
    const ReportFileSetup setup = EnsureReportFile(folder());
    EXPECT_EQ(setup.converted, 2);
    EXPECT_EQ(setup.skipped, 1);
    // Three problems: the unknown field, the width, and the tail; the skipped "Full Report" is not
    // one.
    ASSERT_EQ(setup.problems.size(), 3u);
    EXPECT_TRUE(setup.problems[0].contains(QStringLiteral("Report 2 (\"Colours\")")));
    EXPECT_TRUE(setup.problems[0].contains(QStringLiteral("\"Colour\", is no field or total")));
    EXPECT_TRUE(setup.problems[1].contains(QStringLiteral("160 characters wide")));
    EXPECT_TRUE(setup.problems[2].contains(QStringLiteral("last 4 bytes")));
    EXPECT_EQ(setup.oldFile, ReportFileSetup::OldFile::Kept);
    // HOME.URP is rewritten to hold only what could not be carried over, in the original order,
    // with the tail kept.
    EXPECT_EQ(readBytes(path("HOME.URP")), unknownField + tooWide + "tail");
    const std::vector<std::string> names = ReportFile(path()).listNames();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[8], "First");
    EXPECT_EQ(names[9], "Last");

    // A second run converts nothing, reports the same three problems, and changes neither file, so
    // "First" and "Last" are not appended again.
    const ReportFileSetup again = EnsureReportFile(folder());
    EXPECT_EQ(again.converted, 0);
    EXPECT_EQ(again.problems.size(), 3u);
    EXPECT_EQ(readBytes(path("HOME.URP")), unknownField + tooWide + "tail");
    EXPECT_EQ(ReportFile(path()).count(), 10);
}

// A damaged TALBEX.URP takes no converted report; HOME.URP keeps them all.
TEST_F(ReportFileTest, NoConversionIntoADamagedFile) {
    // One byte more than a whole record makes the file damaged.
    const std::string damaged = EncodeReport(named("A")) + "x";
    writeBytes(path(), damaged);
    const std::string home = oldRecord("Mine", 90, 1, {{"Item", 90}});
    writeBytes(path("HOME.URP"), home);
    const ReportFileSetup setup = EnsureReportFile(folder());
    // Nothing is created or converted; the damage is the single problem reported and both files
    // keep their bytes.
    EXPECT_FALSE(setup.created);
    EXPECT_EQ(setup.converted, 0);
    ASSERT_EQ(setup.problems.size(), 1u);
    EXPECT_TRUE(setup.problems[0].contains(QStringLiteral("not a whole number")));
    EXPECT_EQ(readBytes(path()), damaged);
    EXPECT_EQ(readBytes(path("HOME.URP")), home);
}

} // namespace
} // namespace reports
