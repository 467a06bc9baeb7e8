// The settings file reader and writer: any bytes read, written back and read again, and keys
// set in it. A crash, a sanitizer report, an exception other than the documented refusal of a
// name, or a broken property below is a fault.

#include "FuzzSupport.h"

#include "core/IniFile.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using core::IniFile;
using Names = std::vector<std::pair<std::string, std::string>>; // section, key

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A rough guess at the section and key names the file holds: the properties below ask the
// reader about them, so they need not be exact, only likely.
Names namesIn(std::string_view bytes) {
    Names names;
    std::string section;
    size_t start = 0;
    while (start < bytes.size() && names.size() < 16) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view content = trimmed(line);
        if (!content.empty() && content.front() == '[') {
            section = std::string(trimmed(content.substr(1, content.find(']') - 1)));
        } else if (const size_t equals = content.find('='); equals != std::string_view::npos) {
            names.emplace_back(section, trimmed(content.substr(0, equals)));
        }
        start = end + 1;
    }
    return names;
}

std::vector<std::optional<std::string>> valuesOf(const IniFile& ini, const Names& names) {
    std::vector<std::optional<std::string>> values;
    for (const auto& [section, key] : names)
        values.push_back(ini.value(section, key));
    return values;
}

bool sameName(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Sets the key and checks what must follow: the key reads back as the value (made one line,
// without the blanks around it), every other key reads as before, and the file written reads
// back the same.
void setAndCheck(IniFile& ini, const Names& names, const std::string& section,
                 const std::string& key, std::string_view value) {
    const auto before = valuesOf(ini, names);
    try {
        ini.setValue(section, key, value);
    } catch (const std::invalid_argument&) {
        FUZZ_CHECK(valuesOf(ini, names) == before, "a refused name changed the file");
        return;
    }
    std::string oneLine(value);
    for (char& c : oneLine)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    FUZZ_CHECK(ini.value(section, key) == std::string(trimmed(oneLine)),
               "[" + section + "] " + key + " does not read back as set");
    const auto after = valuesOf(ini, names);
    for (size_t i = 0; i < names.size(); ++i) {
        if (sameName(names[i].first, section) && sameName(names[i].second, key)) continue;
        FUZZ_CHECK(after[i] == before[i], "setting [" + section + "] " + key + " changed [" +
                                              names[i].first + "] " + names[i].second);
    }
    const std::string bytes = ini.toBytes();
    const IniFile reread = IniFile::fromBytes(bytes);
    FUZZ_CHECK(reread.toBytes() == bytes, "the file written does not read back");
    FUZZ_CHECK(valuesOf(reread, names) == after, "the file written reads other values");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    try {
        IniFile ini = IniFile::fromBytes(bytes);
        // Reading and writing an untouched file changes no byte: comments, blank lines, line
        // ends and spelling are the user's.
        FUZZ_CHECK(ini.toBytes() == bytes, "an untouched file is written differently");

        Names names = namesIn(bytes);
        const std::string_view value = bytes.substr(0, 40);
        names.emplace_back("Fuzzed", "Added");
        for (size_t i = 0; i + 1 < names.size() && i < 8; ++i)
            setAndCheck(ini, names, names[i].first, names[i].second, value);
        setAndCheck(ini, names, "Fuzzed", "Added", value);
        setAndCheck(ini, names, "Fuzzed", "Added", "again");
    } catch (const std::exception& e) {
        fuzz::broken(__FILE__, __LINE__, std::string("exception: ") + e.what());
    }
    return 0;
}
