/*
 * Keeps two in-memory copies of each pick list, read from one text file per list in folder_: edit_
 * is what the input window offers and what gets saved, while grid_ starts equal and takes
 * additions of its own that are never written. LoadList fills both copies from the file, and
 * LoadGridList refreshes only the grid copy. The files hold one entry per line, ended by CR, LF or
 * CRLF, and reading stops at an end-of-file byte. SaveList rewrites a whole file through
 * AtomicFile.
 */
#include "editing/PickLists.h"

#include "core/FieldCatalogue.h"
#include "core/InventoryFile.h"
#include "core/TextFormat.h"
#include "dbase/Error.h"
#include "dbase/File.h"

#include <algorithm>
#include <fstream>

namespace editing {

namespace {

// Longer lines are cut to this many bytes when read; writing cuts nothing.
constexpr size_t kLineLength = 255;
// A byte of this value ends the list; nothing after it is read.
constexpr char kEndOfFile = 26;

// The enum value is the slot in edit_ and grid_, and LoadAllList and SaveAllLists walk the slots 0
// to kPickListCount-1 by casting back.
size_t index(PickList list) { return static_cast<size_t>(list); }

} // namespace

PickLists::PickLists(QString folder) : folder_(std::move(folder)) {
    // The trailing slash lets filePath append a bare name; an empty folder is left empty, so the
    // name is used as it is.
    if (!folder_.isEmpty() && !folder_.endsWith(QLatin1Char('/'))) folder_ += QLatin1Char('/');
}

QString PickLists::filePath(PickList list) const {
    // core numbers the lists from 1, while the enum counts from 0.
    return folder_ + QString::fromLatin1(core::PickListFile(static_cast<int>(list) + 1));
}

int PickLists::catalogueNumber(PickList list) { return core::PickListField(static_cast<int>(list) + 1); }

const Entries& PickLists::edit(PickList list) const { return edit_[index(list)]; }
const Entries& PickLists::grid(PickList list) const { return grid_[index(list)]; }

void PickLists::LoadList(PickList list) {
    edit_[index(list)] = ReadListFile(filePath(list));
    // The grid copy is a separate copy, so later additions to one list do not reach the other.
    grid_[index(list)] = edit_[index(list)];
}

void PickLists::LoadAllList() {
    for (int i = 0; i < kPickListCount; ++i) LoadList(static_cast<PickList>(i));
}

// Entries that were added only to the grid copy are dropped here, because SaveList never writes
// them.
void PickLists::LoadGridList(PickList list) { grid_[index(list)] = ReadListFile(filePath(list)); }

// Only the edit copy is written. SaveAllLists ignores each result.
bool PickLists::SaveList(PickList list) const { return WriteListFile(filePath(list), edit_[index(list)]); }

void PickLists::SaveAllLists() const {
    for (int i = 0; i < kPickListCount; ++i) SaveList(static_cast<PickList>(i));
}

void PickLists::AddToList(PickList list, const std::string& text) {
    // The entry is trimmed, blank text is not added, and duplicates are found by exact,
    // case-sensitive comparison.
    const std::string value = core::TrimBlanks(text);
    Entries& entries = edit_[index(list)];
    if (!value.empty() && std::find(entries.begin(), entries.end(), value) == entries.end())
        entries.push_back(value);
}

void PickLists::AddToListTwwDB(PickList list, const std::string& text) {
    // The text is not trimmed here; the caller does it.
    Entries& entries = grid_[index(list)];
    if (!text.empty() && std::find(entries.begin(), entries.end(), text) == entries.end())
        entries.push_back(text);
}

void PickLists::Replace(PickList list, Entries entries) {
    // The grid takes its copy before the edit copy takes the moved vector.
    grid_[index(list)] = entries;
    edit_[index(list)] = std::move(entries);
}

Entries ReadListFile(const QString& path) {
    Entries entries;
    std::ifstream in(core::toNativePath(path), std::ios::binary);
    // A missing or unreadable file gives an empty list.
    if (!in) return entries;
    std::string line;
    bool ended = false;
    auto take = [&] {
        if (line.size() > kLineLength) line.resize(kLineLength);
        // Lines of only blanks are dropped, but kept lines keep their own blanks.
        if (!core::TrimBlanks(line).empty()) entries.push_back(line);
        line.clear();
    };
    char c;
    while (!ended && in.get(c)) {
        if (c == kEndOfFile) {
            ended = true;
        } else if (c == '\r' || c == '\n') {
            // A line ends at its carriage return; the line feed after it (or a lone one, as
            // other systems write) ends nothing more.
            if (c == '\r' && in.peek() == '\n') in.get(c);
            take();
        } else {
            line.push_back(c);
        }
    }
    // This catches a last line that has no line end. After a final line end the line is empty and
    // is dropped, so "A\r\nB" gives A and B, and "A\r\n" gives only A.
    take();
    return entries;
}

bool WriteListFile(const QString& path, const Entries& entries) {
    std::string bytes;
    // Each entry ends with CRLF and no end-of-file byte is written. An empty list writes an empty
    // file.
    for (const std::string& e : entries) bytes += e + "\r\n";
    // A failed write never leaves half a list: the old file stays until the new one is whole.
    try {
        dbase::AtomicFile file(core::toNativePath(path));
        file.file().writeAt(bytes.data(), bytes.size(), 0);
        file.commit();
        return true;
    } catch (const dbase::Error&) {
        // Only dbase::Error becomes false; any other exception passes to the caller.
        return false;
    }
}

} // namespace editing
