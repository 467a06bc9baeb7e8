/*
 * Opens the database's main table for the window and supplies the dialog request and error
 * messages used when a database is chosen. OpenMainTable always closes the table first. A database
 * the user may not write is opened shared and read-only, with the sort tag selected where it can
 * be read. A writable one may first be opened exclusively so its sort tag can be dropped and
 * rebuilt, and is then reopened shared. The helpers keep no state of their own.
 */
#include "app/MainDatabase.h"

#include "core/DatabaseFiles.h"
#include "core/DialogService.h"
#include "core/InventoryFile.h"
#include "core/MessageService.h"
#include "core/Settings.h"

#include <QFileInfo>

#include <functional>

namespace {

// The one tag name used to add, select and delete the sort index.
const char* const kSortTag = "NewIndex";

} // namespace

OpenedDatabase OpenMainTable(dbase::Table& table, const QString& path,
                             const std::string& sortExpression, bool rebuildIndex) {
    table.close();
    const core::TableLocation location = core::LocateTable(path);
    // mdxPath is the companion .MDX file found in the table's folder, or else location.indexPath()
    // when none is found.
    OpenedDatabase opened{
        .tableName = location.tableName,
        .mdxPath =
            core::FindCompanionFile(location.folder, location.tableName + QStringLiteral(".MDX"))
                .value_or(location.indexPath())};
    // An empty expression means record order, with no index selected.
    const bool wantIndex = !sortExpression.empty();

    if (!core::MayWriteDatabase(path)) {
        core::OpenTable(table, location, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        try {
            // Selecting an empty name selects no index. A tag that is missing or unreadable falls
            // back to that, because a read-only table cannot build it.
            table.selectIndex(wantIndex ? std::string(kSortTag) : std::string());
        } catch (const dbase::Error&) {
            table.selectIndex({});
        }
        opened.readOnly = true;
        return opened;
    }

    // Opens the table exclusively, runs the work and closes it again, even when the work throws,
    // so the later shared open starts from a closed table. Exceptions pass on to the caller.
    auto withSoleUse = [&](const std::function<void()>& work) {
        core::OpenTable(table, location, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        try {
            work();
        } catch (...) {
            table.close();
            throw;
        }
        table.close();
    };
    if (rebuildIndex) {
        withSoleUse([&] {
            if (QFileInfo::exists(opened.mdxPath)) {
                // No index is selected while the old tag is deleted. This only happens when the
                // .MDX file exists, so a table without one goes straight to addIndex.
                table.selectIndex({});
                for (const dbase::IndexDefinition& d : table.indexes())
                    if (d.name == "NEWINDEX") table.deleteIndex(kSortTag);
            }
            // With an empty expression the old tag is only removed.
            if (wantIndex) table.addIndex(kSortTag, sortExpression);
        });
    }

    core::OpenTable(table, location, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    if (wantIndex) {
        try {
            table.selectIndex(kSortTag);
        } catch (const dbase::Error&) {
            // No such tag, or an index that cannot be read: build the tag, when no one else
            // has the table; otherwise show the records in record order.
            table.close();
            // A LockError here means the table could not be had alone. It is dropped, and the
            // shared reopen below then fails to select the tag.
            try {
                withSoleUse([&] { table.addIndex(kSortTag, sortExpression); });
            } catch (const dbase::LockError&) {
            }
            core::OpenTable(table, location, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
            try {
                table.selectIndex(kSortTag);
            } catch (const dbase::Error& e) {
                // The failure is returned instead of thrown, and the table stays open shared.
                opened.indexError = e;
            }
        }
    } else {
        // No expression: any tag the file has stays unselected.
        table.selectIndex({});
    }
    return opened;
}

core::FileDialogRequest DatabaseDialog(const core::Settings& settings, const QString& title) {
    // LastDatabase is held as a local 8-bit string, so it is converted before its folder is taken.
    QString folder = settings.ProgramDirectory;
    if (!settings.LastDatabase.empty()) {
        const QString open =
            QFileInfo(QString::fromLocal8Bit(settings.LastDatabase)).absolutePath();
        // The last database's folder is used only while it still exists as a directory, else the
        // program directory.
        if (QFileInfo(open).isDir()) folder = open;
    }
    return {.title = title,
            .filter = QStringLiteral("Database Files (*.DBF)"),
            .defaultSuffix = QStringLiteral("DBF"),
            .directory = folder};
}

bool HasDatabaseExtension(core::MessageService& messages, const QString& path) {
    // The test ignores case and looks only at the last four characters. For example, "stock.dbf"
    // passes and "stock.db" fails.
    if (path.right(4).toUpper() == QStringLiteral(".DBF")) return true;
    messages.show({.caption = QStringLiteral("Error"),
                   .text = QStringLiteral("Invalid file type selected."),
                   .icon = core::MessageIcon::Error});
    return false;
}

void ShowLastDatabaseInvalid(core::MessageService& messages) {
    messages.show(
        {.caption = QStringLiteral("Error"),
         .text = QStringLiteral("The last database used as recorded in the INI file is not a "
                                "valid Vantorel Inventory 95 file.  You will need to choose a "
                                "new file."),
         .buttons = core::MessageButtons::Ok,
         .icon = core::MessageIcon::Error});
}
