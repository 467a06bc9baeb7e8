/*
 * Keeps a settings file as its list of lines, each with its own line end, so saving writes every
 * line back unchanged except those setValue changed or added. Lookups parse lines on demand:
 * findSection gives a header and the lines up to the next header, findKey scans that range, and
 * names compare ignoring ASCII case. load replaces the whole object with the file's content, while
 * save writes the bytes through an atomic file with mode 0600. New lines take the line end first
 * met while reading.
 */
#include "core/IniFile.h"

#include "dbase/Error.h"
#include "dbase/File.h"

#include <QFile>

#include <cstddef>
#include <stdexcept>
#include <utility>

namespace core {
namespace {

constexpr std::string_view kBlanks = " \t";

// An all-blank text gives an empty view; otherwise spaces and tabs go from both ends, so "  a b
// \t" gives "a b".
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only A to Z fold; every other byte, including those of UTF-8 letters, must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

// What one line of the file is. Names and values point into the line's text.
struct ParsedLine {
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;
    std::string_view value;
    size_t valueStart = 0; // offset of the value's first character in the line (Key only)
};

// A line is a section when its first non-blank character is '[' and a ']' follows it, and anything
// after the ']' is ignored. Otherwise it is a key when an '=' has a non-blank name before it.
// Blank lines, lines starting with ';' and all else are Other.
ParsedLine parseLine(std::string_view text) {
    // A carriage return left at the end of a line (a last line cut after it, or a CR before the
    // CR LF) is part of the line end, never of the value.
    text = text.substr(0, text.find_last_not_of('\r') + 1);
    const std::string_view content = trimmed(text);
    if (content.empty() || content.front() == ';') return {};
    if (content.front() == '[') {
        const size_t close = content.find(']');
        if (close == std::string_view::npos) return {};
        return {ParsedLine::Section, trimmed(content.substr(1, close - 1)), {}, 0};
    }
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return {};
    const std::string_view name = trimmed(text.substr(0, equals));
    if (name.empty()) return {};
    // For "Key =  " no value character follows, so valueStart is the line's length and a new value
    // is appended after the spaces.
    size_t valueStart = text.find_first_not_of(kBlanks, equals + 1);
    if (valueStart == std::string_view::npos) valueStart = text.size();
    return {ParsedLine::Key, name, trimmed(text.substr(equals + 1)), valueStart};
}

bool hasLineBreak(std::string_view text) {
    // The explicit length of 3 keeps the NUL in the set; a plain literal would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool isPaddedOrEmpty(std::string_view name) {
    return name.empty() || trimmed(name) != name;
}

// Rejects names that would not read back as the same section and key: empty or padded names, line
// breaks, ']' in a section, and for a key an '=' or a leading ';' or '['.
void checkNames(std::string_view section, std::string_view key) {
    if (isPaddedOrEmpty(section) || hasLineBreak(section) ||
        section.find(']') != std::string_view::npos) {
        throw std::invalid_argument("Not a section name for a settings file: " +
                                    std::string(section));
    }
    if (isPaddedOrEmpty(key) || hasLineBreak(key) || key.find('=') != std::string_view::npos ||
        key.front() == ';' || key.front() == '[') {
        throw std::invalid_argument("Not a key name for a settings file: " + std::string(key));
    }
}

} // namespace

// The object is reset first, so a failed read leaves no old settings behind. A missing file loads
// as empty and succeeds; a file that cannot be opened or read fails.
bool IniFile::load(const QString& path) {
    *this = IniFile();
    QFile file(path);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;
    *this = fromBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return true;
}

bool IniFile::save(const QString& path) const {
    try {
        // A first settings file is the user's alone: it may hold names and folders.
        dbase::AtomicFile file(QFile::encodeName(path).toStdString(), 0600);
        const std::string bytes = toBytes();
        file.file().writeAt(bytes.data(), bytes.size(), 0);
        file.commit();
        return true;
    } catch (const dbase::Error&) {
        return false;
    }
}

// Splits at each LF, and a CR just before it belongs to the line end: "a\r\nb" gives "a" ending
// "\r\n" and "b" with no end. Bytes ending in LF add no empty last line.
IniFile IniFile::fromBytes(std::string_view bytes) {
    IniFile ini;
    bool newlineKnown = false;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t lf = bytes.find('\n', start);
        if (lf == std::string_view::npos) {
            ini.lines_.push_back({std::string(bytes.substr(start)), {}});
            break;
        }
        // lf > start keeps the check for a CR inside the current line.
        const bool crlf = lf > start && bytes[lf - 1] == '\r';
        const size_t textEnd = crlf ? lf - 1 : lf;
        ini.lines_.push_back({std::string(bytes.substr(start, textEnd - start)),
                              crlf ? std::string("\r\n") : std::string("\n")});
        if (!newlineKnown) {
            ini.newline_ = ini.lines_.back().end;
            newlineKnown = true;
        }
        start = lf + 1;
    }
    return ini;
}

std::string IniFile::toBytes() const {
    std::string bytes;
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += line.end;
    }
    return bytes;
}

std::optional<IniFile::SectionRange> IniFile::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine header = parseLine(lines_[i].text);
        if (header.kind != ParsedLine::Section || !sameName(header.name, section)) continue;
        size_t end = i + 1;
        while (end < lines_.size() && parseLine(lines_[end].text).kind != ParsedLine::Section) {
            ++end;
        }
        return SectionRange{i, end};
    }
    return std::nullopt;
}

// Only the lines between the header and the next section are searched; when a key repeats, the
// first one wins.
std::optional<size_t> IniFile::findKey(const SectionRange& range, std::string_view key) const {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        const ParsedLine line = parseLine(lines_[i].text);
        if (line.kind == ParsedLine::Key && sameName(line.name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const std::optional<SectionRange> range = findSection(section);
    if (!range) return std::nullopt;
    const std::optional<size_t> index = findKey(*range, key);
    if (!index) return std::nullopt;
    return std::string(parseLine(lines_[*index].text).value);
}

// There are three cases. An unknown section is appended at the end with its key. A known key has
// its value replaced in place. A new key in a known section goes after that section's last key, or
// right after the header when it has none, so comments and blank lines at the section's end stay
// there.
void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    checkNames(section, key);
    std::string oneLine(value);
    for (char& c : oneLine) {
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    }

    const std::optional<SectionRange> range = findSection(section);
    if (!range) {
        // A blank line between sections, as people write them.
        if (!lines_.empty() && !trimmed(lines_.back().text).empty()) {
            insertLine(lines_.size(), {});
        }
        insertLine(lines_.size(), "[" + std::string(section) + "]");
        insertLine(lines_.size(), std::string(key) + "=" + oneLine);
        return;
    }

    if (const std::optional<size_t> index = findKey(*range, key)) {
        std::string& text = lines_[*index].text;
        const ParsedLine line = parseLine(text);
        // An unchanged value leaves the line as it was, including any blanks after the value.
        if (line.value == oneLine) return;
        // Keep the key as it was spelt and spaced; only the value changes.
        text = text.substr(0, line.valueStart) + oneLine;
        return;
    }

    size_t after = range->header;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        if (parseLine(lines_[i].text).kind == ParsedLine::Key) after = i;
    }
    insertLine(after + 1, std::string(key) + "=" + oneLine);
}

void IniFile::insertLine(size_t position, std::string text) {
    // Only the last line of a file can be without a line end; it gets one when a line follows.
    if (position > 0 && lines_[position - 1].end.empty()) lines_[position - 1].end = newline_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position),
                  Line{std::move(text), newline_});
}

} // namespace core
