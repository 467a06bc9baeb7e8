#include "core/Settings.h"

#include "core/DataFolders.h"
#include "core/IniFile.h"
#include "core/InventoryFile.h"
#include "core/TextFormat.h"

#include <optional>
#include <utility>

namespace core {
namespace {

// How much of a value is looked at, as the profile functions' buffers did. Paths get their full
// length, so that every path the record can hold reads back whole.
constexpr size_t kNumberBuffer = 14; // numbers and flags
constexpr size_t kTextBuffer = 249;  // report texts
constexpr size_t kNameBuffer = 149;  // display names, font names, font sizes and colors
constexpr size_t kPathBuffer = kPathLength;

constexpr std::array<std::string_view, WindowColor::Count> kColorKeys = {
    "Main Background", "Major Title",      "Minor Title", "Edit Background",
    "Edit Text",       "Combo Background", "Combo Text",  "List Box Background",
    "List Box Text",   "Radio Background", "Radio Text",  "Check Background",
    "Check Text"};

constexpr std::array<std::string_view, 5> kColorSections = {
    "Main Window Color", "Edit Window Color", "Search Window Color", "Report Window Color",
    "Configure Window Color"};

constexpr std::array<std::string_view, 4> kSortKeys = {"Primary Sort", "Secondary Sort",
                                                       "Third Level Sort", "Fourth Level Sort"};

std::string cut(std::string_view text, size_t length) {
    return std::string(text.substr(0, length));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits. Reading
// stops at the first character that is not part of the number, and also before a digit that
// would no longer fit in 32 bits; what was read so far counts, nothing gives 0. Hexadecimal is
// a bit pattern ("$FFFFFFFF" is -1), as colors are often written.
int32_t parseNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    uint32_t magnitude = 0;
    if (i < text.size() && text[i] == '$') {
        for (++i; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
            if (magnitude > 0x0FFFFFFFu) break;
            magnitude = magnitude * 16 + static_cast<uint32_t>(hexDigit(text[i]));
        }
    } else {
        const uint32_t limit = negative ? 2147483648u : 2147483647u;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            const auto digit = static_cast<uint32_t>(text[i] - '0');
            if (magnitude > (limit - digit) / 10) break;
            magnitude = magnitude * 10 + digit;
        }
    }
    // Unsigned arithmetic wraps; the conversion to int32_t keeps the bit pattern.
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

std::string formatNumber(int32_t number) {
    return FormatFixed(number, 1, 0);
}

const char* formatFlag(bool flag) {
    return flag ? "Yes" : "No";
}

// Reads values with the rules of the settings file: a missing key gives the default, a present
// one is cut to its buffer and then converted.
class Reader {
public:
    explicit Reader(const IniFile& ini) : ini_(ini) {}

    int32_t number(std::string_view section, std::string_view key, int32_t fallback,
                   size_t buffer = kNumberBuffer) const {
        const std::optional<std::string> value = ini_.value(section, key);
        return value ? parseNumber(cut(*value, buffer)) : fallback;
    }

    bool flag(std::string_view section, std::string_view key, bool fallback) const {
        const std::optional<std::string> value = ini_.value(section, key);
        return value ? UpperAscii(cut(*value, kNumberBuffer)) == "YES" : fallback;
    }

    std::string text(std::string_view section, std::string_view key, std::string_view fallback,
                     size_t buffer, size_t length) const {
        const std::optional<std::string> value = ini_.value(section, key);
        return cut(cut(value ? *value : fallback, buffer), length);
    }

private:
    const IniFile& ini_;
};

class Writer {
public:
    explicit Writer(IniFile& ini) : ini_(ini) {}

    void number(std::string_view section, std::string_view key, int32_t value) {
        ini_.setValue(section, key, formatNumber(value));
    }
    void flag(std::string_view section, std::string_view key, bool value) {
        ini_.setValue(section, key, formatFlag(value));
    }
    void text(std::string_view section, std::string_view key, std::string_view value,
              size_t length) {
        ini_.setValue(section, key, value.substr(0, length));
    }

private:
    IniFile& ini_;
};

std::string recentFileKey(int number) {
    return "Last File " + std::to_string(number);
}

// How a key's value is written in the file and how much of it is looked at.
struct Number {
    size_t buffer = kNumberBuffer;
};
struct Flag {};
struct Text {
    size_t buffer; // of the value read
    size_t length; // kept in the record, and written
    // A missing key gives the start folder rather than the member's default.
    bool startFolderByDefault = false;
};

constexpr Text kPath{.buffer = kPathBuffer, .length = kPathLength};
constexpr Text kStartFolderPath{
    .buffer = kPathBuffer, .length = kPathLength, .startFolderByDefault = true};

// The grid fonts keep everything; the window fonts only their name, bold and italic.
enum class FontKeys { All, NameAndStyle };

template <typename Visit, typename... Fonts>
void forEachFontKey(Visit& key, std::string_view section, FontKeys keys, Fonts&... font) {
    const Number wide{kNameBuffer};
    if (keys == FontKeys::All) key(section, "Color", wide, font.color...);
    key(section, "Font Name", Text{kNameBuffer, kNameBuffer}, font.name...);
    if (keys == FontKeys::All) key(section, "Size", wide, font.size...);
    key(section, "Bold", Flag{}, font.bold...);
    key(section, "Italic", Flag{}, font.italic...);
    if (keys == FontKeys::All) {
        key(section, "Underline", Flag{}, font.underline...);
        key(section, "Strikeout", Flag{}, font.strikeout...);
    }
}

template <typename Visit, typename... Sets>
void forEachColorKey(Visit& key, std::string_view section, Sets&... set) {
    for (size_t i = 0; i < kColorKeys.size(); ++i)
        key(section, kColorKeys[i], Number{}, set[i]...);
}

// Every stored key: its section, its name, its format and the member that holds it, in the
// order of the file. Loading and saving both walk this one table, so that a key cannot be read
// under one name and written under another, nor be forgotten by one of them. `key` is called
// once per key with that member of each record given: loading gives the record it fills and a
// record of defaults, saving the record it writes.
template <typename Visit, typename... Records> void forEachKey(Visit&& key, Records&... r) {
    const std::string_view misc = "Misc";
    key(misc, "Button Bar", Number{}, r.ButtonBar...);
    key(misc, "Main Window Left", Number{}, r.MainWindowLeft...);
    key(misc, "Main Window Top", Number{}, r.MainWindowTop...);
    key(misc, "Main Window Width", Number{}, r.MainWindowWidth...);
    key(misc, "Main Window Height", Number{}, r.MainWindowHeight...);
    key(misc, "Last Import File", kStartFolderPath, r.LastImportFile...);
    key(misc, "Last Export File", kStartFolderPath, r.LastExportFile...);
    key(misc, "Last Database", kPath, r.LastDatabase...);
    for (int n = 1; n <= kRecentFileCount; ++n)
        key(misc, recentFileKey(n), kPath, r.RecentFiles[n]...);
    key(misc, "Show Tips", Flag{}, r.ShowTips...);
    key(misc, "Window Size", Number{}, r.WindowSize...);
    key(misc, "Date Format", Number{}, r.DateFormat...);
    key(misc, "Currency Format", Number{}, r.CurrencyFormat...);
    key(misc, "Numeric Format", Number{}, r.NumericFormat...);

    // One section per array, each for all the fields before the next, keyed by catalogue name.
    const Text displayName{kNameBuffer, kDisplayNameLength};
    for (int n = 1; n <= kFieldCount; ++n)
        key("Field Names", CatalogueName(n), displayName, r.FieldDisplayNames[n]...);
    for (int n = 1; n <= kFieldCount; ++n)
        key("Display Fields", CatalogueName(n), Flag{}, r.DisplayFields[n]...);
    for (int n = 1; n <= kFieldCount; ++n)
        key("Field Width", CatalogueName(n), Number{}, r.FieldWidths[n]...);
    for (int n = 1; n <= kFieldCount; ++n)
        key("Field Order", CatalogueName(n), Number{}, r.FieldOrder[n]...);
    for (int n = 1; n <= kFieldCount; ++n)
        key("Export Fields", CatalogueName(n), Flag{}, r.ExportFields[n]...);
    for (int n = 1; n <= kFieldCount; ++n)
        key("Export Order", CatalogueName(n), Number{}, r.ExportOrder[n]...);

    key("Export", "First Row", Flag{}, r.ExportFirstRow...);
    key("Export", "File Type", Number{}, r.ExportFileType...);
    key("Import", "Skip First", Flag{}, r.ImportSkipFirst...);
    key("Import", "File Type", Number{}, r.ImportFileType...);

    for (size_t level = 0; level < kSortKeys.size(); ++level)
        key("Sort Order", kSortKeys[level], Number{}, r.SortLevels[level]...);

    forEachColorKey(key, kColorSections[0], r.MainWindowColors...);
    forEachColorKey(key, kColorSections[1], r.EditWindowColors...);
    forEachColorKey(key, kColorSections[2], r.SearchWindowColors...);
    forEachColorKey(key, kColorSections[3], r.ReportWindowColors...);
    forEachColorKey(key, kColorSections[4], r.ConfigureWindowColors...);

    key("Grid Title", "Show Titles", Flag{}, r.GridShowTitles...);
    key("Grid Title", "Background Color", Number{}, r.GridTitleColor...);
    key("Grid Title", "Alignment", Number{}, r.GridTitleAlignment...);
    forEachFontKey(key, "Grid Title Font", FontKeys::All, r.GridTitleFont...);
    forEachFontKey(key, "Grid Font", FontKeys::All, r.GridFont...);

    key("Grid Options", "Cell Color", Number{}, r.GridCellColor...);
    key("Grid Options", "Column Lines", Flag{}, r.GridColumnLines...);
    key("Grid Options", "Row Lines", Flag{}, r.GridRowLines...);
    key("Grid Options", "Row Indicator", Flag{}, r.GridRowIndicator...);
    key("Grid Options", "Field Editing", Flag{}, r.GridFieldEditing...);

    // Size and color of these three are not stored: they keep what the record holds.
    forEachFontKey(key, "Edit Font", FontKeys::NameAndStyle, r.EditFont...);
    forEachFontKey(key, "Label Font", FontKeys::NameAndStyle, r.LabelFont...);
    forEachFontKey(key, "Button Font", FontKeys::NameAndStyle, r.ButtonFont...);

    const std::string_view reports = "Reports";
    key(reports, "Last Report", Number{}, r.LastReport...);
    key(reports, "Print Insurance Company", Flag{}, r.PrintInsuranceCompany...);
    key(reports, "Print Policy Number", Flag{}, r.PrintPolicyNumber...);
    key(reports, "Print Statement", Flag{}, r.PrintStatement...);
    key(reports, "Insurance Company", Text{kTextBuffer, kInsuranceCompanyLength},
        r.InsuranceCompany...);
    key(reports, "Policy Number", Text{kTextBuffer, kPolicyNumberLength}, r.PolicyNumber...);
    key(reports, "Your Name", Text{kTextBuffer, kYourNameLength}, r.YourName...);
    key(reports, "Report Viewing Window Left", Number{}, r.ReportWindowLeft...);
    key(reports, "Report Viewing Window Top", Number{}, r.ReportWindowTop...);
    key(reports, "Report Viewing Window Width", Number{}, r.ReportWindowWidth...);
    key(reports, "Report Viewing Window Height", Number{}, r.ReportWindowHeight...);
}

// Fills each member from its key, or from the default record where the key is missing.
class Loader {
public:
    Loader(const IniFile& ini, std::string startDirectory)
        : in_(ini), startDirectory_(std::move(startDirectory)) {}

    void operator()(std::string_view section, std::string_view key, Number format, int32_t& member,
                    int32_t fallback) const {
        member = in_.number(section, key, fallback, format.buffer);
    }
    void operator()(std::string_view section, std::string_view key, Flag, bool& member,
                    bool fallback) const {
        member = in_.flag(section, key, fallback);
    }
    void operator()(std::string_view section, std::string_view key, const Text& format,
                    std::string& member, const std::string& fallback) const {
        member = in_.text(section, key, format.startFolderByDefault ? startDirectory_ : fallback,
                          format.buffer, format.length);
    }

private:
    Reader in_;
    std::string startDirectory_;
};

class Saver {
public:
    explicit Saver(IniFile& ini) : out_(ini) {}

    void operator()(std::string_view section, std::string_view key, Number, int32_t value) {
        out_.number(section, key, value);
    }
    void operator()(std::string_view section, std::string_view key, Flag, bool value) {
        out_.flag(section, key, value);
    }
    void operator()(std::string_view section, std::string_view key, const Text& format,
                    const std::string& value) {
        out_.text(section, key, value, format.length);
    }

private:
    Writer out_;
};

} // namespace

Settings::Settings() {
    for (int n = 1; n <= kFieldCount; ++n) {
        FieldDisplayNames[n] = std::string(DefaultCaption(n));
        DisplayFields[n] = true;
        FieldWidths[n] = 15;
        FieldOrder[n] = n;
        ExportFields[n] = true;
        ExportOrder[n] = n;
    }
}

void LoadColorSet(const IniFile& ini, std::string_view section, WindowColorSet& set) {
    Loader loader(ini, {});
    forEachColorKey(loader, section, set, kDefaultWindowColors);
}

void SaveColorSet(const WindowColorSet& set, std::string_view section, IniFile& ini) {
    Saver saver(ini);
    forEachColorKey(saver, section, set);
}

void LoadSettings(Settings& s, const QString& iniPath) {
    IniFile ini;
    // A file that cannot be read gives the defaults, as a missing one does.
    ini.load(iniPath);
    const Settings defaults;
    forEachKey(Loader(ini, toNativePath(s.StartDirectory)), s, defaults);
}

bool SaveSettings(const Settings& s, const QString& iniPath) {
    IniFile ini;
    // Writing over a file we could not read would throw away whatever else it holds.
    if (!ini.load(iniPath)) return false;
    forEachKey(Saver(ini), s);
    return ini.save(iniPath);
}

QString SettingsFilePath() {
    return SettingsDirectory() + QStringLiteral("TALBEX.INI");
}

} // namespace core
