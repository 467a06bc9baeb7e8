#pragma once

#include "dbase/Table.h"

#include <QString>

#include <optional>
#include <string>

namespace core {
class MessageService;
struct FileDialogRequest;
struct Settings;
} // namespace core

// The database the main window shows: how its file is chosen and how its table is opened.

// The main table as opened: what the window's caption and commands need to know of it.
struct OpenedDatabase {
    QString tableName; // the file name without ".DBF", for the caption
    QString mdxPath;   // its production index, where it is or would be made
    bool readOnly = false;
    // The sort index that could not be selected: the records show in record order.
    std::optional<dbase::Error> indexError{};
};

// Opens the (closed) table of the database at the path, shared, with the sort index of the
// expression selected; an empty expression selects none. A database this user may not write is
// opened read-only in whatever order its index gives, since its sort index cannot be built
// here. Otherwise the sort index is built anew when asked (rebuildIndex, on switching
// databases) and whenever it is missing or cannot be read, provided no one else has the table.
// Engine failures throw, leaving the table closed.
OpenedDatabase OpenMainTable(dbase::Table& table, const QString& path,
                             const std::string& sortExpression, bool rebuildIndex);

// The open and new-database dialogs start in the open database's folder (the data folder before
// there is one): the data folder is hidden in the user's home, and they would not find it from
// elsewhere.
core::FileDialogRequest DatabaseDialog(const core::Settings& settings, const QString& title);

// A chosen name must end in ".DBF" (any case); otherwise the user is told and it is false.
bool HasDatabaseExtension(core::MessageService& messages, const QString& path);

// The last database the settings name cannot be used: the user is told to choose another.
void ShowLastDatabaseInvalid(core::MessageService& messages);
