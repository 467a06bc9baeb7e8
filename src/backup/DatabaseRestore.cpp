#include "backup/BackupOperations.h"

#include "backup/FileCopy.h"
#include "core/InventoryFile.h"
#include "core/MessageService.h"
#include "core/Settings.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <optional>

// The restore of a database: the copy is made and checked beside the program's files before
// anything is replaced, the replaced database and its index are kept aside until the restored
// one is open, and any failure on the way puts them back.
namespace backup {
namespace {

const QString kRestoreNoRoom = QStringLiteral(
    "There is not enough room on the destination drive to perform a restore.  You will need to "
    "free up hard drive space before completing the restore.");
const QString kRestoreInUse =
    QStringLiteral("Unable to restore the database.  Make sure the database is not in use by any "
                   "other users or by another copy of the software.");

void error(Host& host, const QString& text) {
    host.messages.show(
        {.caption = QStringLiteral("Error"), .text = text, .icon = core::MessageIcon::Error});
}

void failed(Host& host, const QString& name, const QString& reason, const QString& kept) {
    error(host, RestoreFailedText() +
                    QStringLiteral("\n\nNot copied: %1 (%2).\n%3").arg(name, reason, kept));
}

bool renameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A file of the program's folder moved out of the way under "<name>.BAK", to be put back when
// the restore fails and removed when it succeeds.
struct SetAside {
    QString original;
    QString aside;

    static std::optional<SetAside> move(const QString& path) {
        const SetAside file{path, path + QStringLiteral(".BAK")};
        if (!renameFile(file.original, file.aside)) return std::nullopt;
        return file;
    }
    bool putBack() const { return renameFile(aside, original); }
    void drop() const { QFile::remove(aside); }
};

bool reopen(Host& host, bool rebuildIndex) {
    try {
        host.openMainTableShared(rebuildIndex);
    } catch (const std::exception& e) {
        error(host, QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (host.SetViewerOptions) host.SetViewerOptions();
    return true;
}

} // namespace

bool RestoreDatabase(Host& host, const QString& chosenFile) {
    // A search belongs to the database it was made on; it stays off after a restore.
    if (host.searchActive && host.searchActive()) host.endSearch();

    const QString name = QFileInfo(chosenFile).fileName();
    const QString destination = JoinPath(host.settings.ProgramDirectory, name);
    const QString kept = QStringLiteral("The database in the program's folder was kept as it was.");
    if (SameFile(chosenFile, destination)) {
        failed(host, name, QStringLiteral("the chosen file is the one in the program's folder"),
               kept);
        return false;
    }

    const RoomCheck room = CheckRoom(chosenFile, destination, host.freeSpace);
    if (room.room != Room::Enough) {
        error(host, room.room == Room::NotEnough ? kRestoreNoRoom : room.problem);
        return false;
    }

    // The copy is checked, not the chosen file: checking may mark a table's header, and the
    // backup stays as the user made it.
    StagedCopy copy(chosenFile, destination);
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const CopyResult staged = copy.stage(host.progress);
        QGuiApplication::restoreOverrideCursor();
        if (!staged.copied) {
            failed(host, name, staged.problem, kept);
            return false;
        }
    }
    try {
        if (!core::CheckDBaseFormat(host.messages, copy.stagedPath())) return false;
    } catch (const std::exception& e) {
        failed(host, name,
               QStringLiteral("not a database this program can read: %1")
                   .arg(QString::fromLocal8Bit(e.what())),
               kept);
        return false;
    }

    // Whatever database is open, it is closed for the switch. A file about to be replaced must
    // be free of every other user.
    host.closeMainTable();
    if (QFileInfo::exists(destination) && host.inUse(destination)) {
        host.messages.show({.text = kRestoreInUse});
        reopen(host, false);
        return false;
    }

    // The replaced table's index describes its records, not the restored ones: both go aside,
    // and the restored table is opened with a new index.
    const core::TableLocation location = core::LocateTable(destination);
    std::vector<SetAside> asides;
    auto putBack = [&] {
        for (const SetAside& file : asides)
            file.putBack();
    };
    std::vector<QString> toMove;
    if (QFileInfo::exists(destination)) toMove.push_back(destination);
    if (const auto index =
            core::FindCompanionFile(location.folder, location.tableName + QStringLiteral(".MDX")))
        toMove.push_back(*index);
    for (const QString& path : toMove) {
        if (const auto aside = SetAside::move(path)) {
            asides.push_back(*aside);
        } else {
            putBack();
            failed(host, name, QStringLiteral("%1 could not be set aside").arg(path), kept);
            reopen(host, false);
            return false;
        }
    }
    if (const CopyResult placed = copy.commit(); !placed.copied) {
        putBack();
        failed(host, name, placed.problem, kept);
        reopen(host, false);
        return false;
    }

    const std::string previousLast = host.settings.LastDatabase;
    const QString previousPath = host.databasePath;
    host.settings.LastDatabase = core::toNativePath(QFileInfo(destination).absoluteFilePath());
    host.databasePath = destination;
    try {
        host.openMainTableShared(true);
    } catch (const std::exception& e) {
        // Back to the database that was open: the restored file and any index made for it go.
        host.closeMainTable();
        QFile::remove(destination);
        if (const auto index = core::FindCompanionFile(location.folder,
                                                       location.tableName + QStringLiteral(".MDX")))
            QFile::remove(*index);
        putBack();
        host.settings.LastDatabase = previousLast;
        host.databasePath = previousPath;
        failed(host, name,
               QStringLiteral("the restored database could not be opened: %1")
                   .arg(QString::fromLocal8Bit(e.what())),
               kept);
        reopen(host, false);
        return false;
    }
    for (const SetAside& file : asides)
        file.drop();
    if (host.SetViewerOptions) host.SetViewerOptions();
    host.messages.show({.caption = QStringLiteral("Notice"),
                        .text = QStringLiteral("Restore completed successfully."),
                        .icon = core::MessageIcon::Information});
    return true;
}

} // namespace backup
