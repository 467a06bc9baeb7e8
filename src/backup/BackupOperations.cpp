/*
 * Backs up the database, pick-list and report files, and restores the list and report files,
 * working only through the Host's callbacks and message service. Each operation first refuses a
 * same-folder target, then checks room or sole use, and copies under an hourglass that is released
 * before any message is shown. The result is either a closing notice or a failure message built
 * from a CopyLog, which names the files copied, the one that failed and those left untried. The
 * database backup closes the main table at the start, and every exit after that reopens it.
 */
#include "backup/BackupOperations.h"

#include "backup/FileCopy.h"
#include "core/InventoryFile.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "dbase/Error.h"
#include "dbase/Table.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <exception>

namespace backup {
namespace {

const QString kBackupFailed =
    QStringLiteral("An error occurred during backup.  Backup not completed.");
const QString kRestoreFailed =
    QStringLiteral("An error occurred during restore.  Restore not completed.");
const QString kBackupNoRoom = QStringLiteral(
    "There is not enough room on the destination drive to perform a backup.  If you are already "
    "using blank empty media, then you will need to use the ASCII Delimited Import/Export "
    "functions for backup and restore purposes.");
const QString kReportBackupNoRoom = QStringLiteral(
    "There is not enough room on the destination drive to backup this file.  You will need to "
    "free up space on the destination drive or use an alternative method to backup the "
    "\"TALBEX.URP\" file.  ");
const QString kRestoreNoRoom = QStringLiteral(
    "There is not enough room on the destination drive to perform a restore.  You will need to "
    "free up hard drive space before completing the restore.");
const QString kBackupExclusive = QStringLiteral(
    "Backing up the database requires exclusive use of the DBase File.  Make sure that the "
    "DBase File is not in use by another program  or that no other users are running the "
    "software or that no other copies of the software are in use.");

// The hourglass for the length of a copy; gone again before any message is shown.
class WaitCursor {
public:
    // Override cursors stack in Qt and each restore removes one, so active_ lets release run
    // early, before a message box, without the destructor removing a second cursor.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void release() {
        if (active_) QGuiApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

void show(Host& host, const QString& caption, const QString& text,
          core::MessageIcon icon = core::MessageIcon::Error) {
    host.messages.show({.caption = caption, .text = text, .icon = icon});
}

void notice(Host& host, const QString& text) {
    show(host, QStringLiteral("Notice"), text, core::MessageIcon::Information);
}

// Which files of an operation reached their destination and which did not, for the message
// that tells of a failure.
struct CopyLog {
    QStringList copied{};
    QString failedFile{};
    QString reason{};
    QStringList notCopied{}; // after the failure, not tried

    // Example: copied {A, B}, C failing for reason R and D untried give "Copied: A, B.", "Not
    // copied: C (R).", "Not copied: D.", then the closing sentence. That sentence is added even
    // when the log is empty.
    QString text() const {
        QString text;
        if (!copied.isEmpty())
            text += QStringLiteral("Copied: %1.\n").arg(copied.join(QStringLiteral(", ")));
        if (!failedFile.isEmpty())
            text += QStringLiteral("Not copied: %1 (%2).\n").arg(failedFile, reason);
        if (!notCopied.isEmpty())
            text += QStringLiteral("Not copied: %1.\n").arg(notCopied.join(QStringLiteral(", ")));
        text += QStringLiteral("A file that was not copied was left as it was at the destination.");
        return text;
    }
};

void failure(Host& host, const QString& headline, const CopyLog& log) {
    show(host, QStringLiteral("Error"), headline + QStringLiteral("\n\n") + log.text());
}

// Opens the main table again; a failure is told, since the window cannot go on without it.
bool reopen(Host& host, bool rebuildIndex) {
    try {
        host.openMainTableShared(rebuildIndex);
    } catch (const std::exception& error) {
        show(host, QStringLiteral("Error"), QString::fromLocal8Bit(error.what()));
        return false;
    }
    // The viewer options are applied only after a successful open, and only when the host supplied
    // the callback.
    if (host.SetViewerOptions) host.SetViewerOptions();
    return true;
}

// A backup never goes into the folder its file comes from: it would replace the file with
// itself, or stand beside it on the same disk, which is no backup at all.
bool refuseSameFolder(Host& host, const QString& sourceFolder, const QString& folder,
                      const QStringList& files) {
    // False means the backup may go on. When the folders match, the first name is reported as the
    // failed file and the rest as untried. For the five lists, BRAND.LST fails and the other four
    // are listed. The list must not be empty, since front() is read.
    if (!SameFolder(sourceFolder, folder)) return false;
    CopyLog log;
    log.failedFile = files.front();
    log.reason = QStringLiteral("the chosen folder is the one the file is kept in");
    log.notCopied = files.mid(1);
    failure(host, kBackupFailed, log);
    return true;
}

} // namespace

QString BackupFailedText() {
    return kBackupFailed;
}

QString RestoreFailedText() {
    return kRestoreFailed;
}

bool BackUpDatabase(Host& host, const QString& folder) {
    // The search is ended before the table closes and remembered in searched. resume turns it back
    // on only when the reopen worked.
    const bool searched = host.searchActive && host.searchActive();
    if (searched) host.endSearch();
    // resume is called on every return after closeMainTable, success included, so the window is
    // not left without its main table.
    auto resume = [&] {
        const bool opened = reopen(host, false);
        if (searched && opened) host.enableEndSearch();
    };

    // The copy is taken with the table closed, and only when no one else could be changing it.
    host.closeMainTable();
    // The check comes after the program's own table is closed, so a holder found now is another
    // user and the backup is refused.
    if (host.inUse(host.databasePath)) {
        show(host, QStringLiteral("Error"), kBackupExclusive);
        resume();
        return false;
    }

    const QString& source = host.databasePath;
    // The backup is named after the table plus ".DBF", not after the source file's own name.
    const QString name = core::LocateTable(source).tableName + QStringLiteral(".DBF");
    const QString destination = JoinPath(folder, name);
    if (refuseSameFolder(host, FolderOf(source), folder, {name})) {
        resume();
        return false;
    }
    // An empty host.freeSpace falls back to the file system's figure inside CheckRoom.
    // SourceUnreadable shows the system's reason instead of the no-room text.
    const RoomCheck room = CheckRoom(source, destination, host.freeSpace);
    if (room.room != Room::Enough) {
        show(host, QStringLiteral("Error"),
             room.room == Room::NotEnough ? kBackupNoRoom : room.problem);
        resume();
        return false;
    }

    WaitCursor wait;
    CopyResult copy;
    {
        // Held for sole use while it is read, so that no one changes it half-way through the
        // copy; a file the engine cannot open is copied as it is.
        dbase::Table hold;
        // The exclusive open checks sole use a second time. A LockError means someone took the
        // file after inUse answered, and the hourglass is dropped before that message.
        try {
            core::OpenTable(hold, core::LocateTable(source), dbase::ShareMode::Exclusive,
                            dbase::Access::ReadOnly);
        } catch (const dbase::LockError&) {
            wait.release();
            show(host, QStringLiteral("Error"), kBackupExclusive);
            resume();
            return false;
        } catch (const dbase::Error&) {
        }
        // The copy runs while hold is still in scope. hold leaves scope at the closing brace,
        // before resume reopens the table shared.
        copy = CopyFile(source, destination, host.progress);
    }
    wait.release();
    if (!copy.copied) {
        failure(host, kBackupFailed, {.failedFile = name, .reason = copy.problem});
        resume();
        return false;
    }
    // The table is reopened before the notice, so the grid is back by the time the user reads it.
    resume();
    notice(host, QStringLiteral("Backup completed successfully."));
    return true;
}

bool BackUpLists(Host& host, const QString& folder) {
    const QString& programFolder = host.settings.ProgramDirectory;
    const QStringList all(kListFiles.begin(), kListFiles.end());
    if (refuseSameFolder(host, programFolder, folder, all)) return false;

    WaitCursor wait;
    // saveLists runs only after the same-folder check, so a refused backup writes nothing. The
    // copies then hold the entries now in memory.
    if (host.saveLists) host.saveLists();
    CopyLog log;
    // Files go in kListFiles order, and the first failure ends the loop. Of the later names, only
    // those with a file are listed as untried, since the others would have been skipped anyway.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString source = JoinPath(programFolder, all[i]);
        // A list never saved has no file, and nothing to back up.
        if (!QFileInfo::exists(source)) continue;
        const CopyResult copy = CopyFile(source, JoinPath(folder, all[i]), host.progress);
        if (!copy.copied) {
            wait.release();
            log.failedFile = all[i];
            log.reason = copy.problem;
            for (const QString& rest : all.mid(i + 1))
                if (QFileInfo::exists(JoinPath(programFolder, rest))) log.notCopied << rest;
            failure(host, kBackupFailed, log);
            return false;
        }
        log.copied << all[i];
    }
    wait.release();
    notice(host, QStringLiteral("Backup completed successfully."));
    return true;
}

bool BackUpReports(Host& host, const QString& folder) {
    const QString source = JoinPath(host.settings.ProgramDirectory, kReportFile);
    const QString destination = JoinPath(folder, kReportFile);
    // The same-folder refusal comes before the room check, so a same-folder target gets the
    // failure message and not a no-room one.
    if (refuseSameFolder(host, host.settings.ProgramDirectory, folder, {kReportFile})) return false;
    const RoomCheck room = CheckRoom(source, destination, host.freeSpace);
    if (room.room != Room::Enough) {
        show(host, QStringLiteral("Error"),
             room.room == Room::NotEnough ? kReportBackupNoRoom : room.problem);
        return false;
    }
    WaitCursor wait;
    const CopyResult copy = CopyFile(source, destination, host.progress);
    wait.release();
    if (!copy.copied) {
        failure(host, kBackupFailed, {.failedFile = kReportFile, .reason = copy.problem});
        return false;
    }
    notice(host, QStringLiteral("Backup completed successfully."));
    return true;
}

bool RestoreLists(Host& host, const QString& chosenFile) {
    // Only the chosen file's folder matters: all five list files are looked for there, whatever
    // file was picked.
    const QString folder = FolderOf(chosenFile);
    const QString& programFolder = host.settings.ProgramDirectory;
    const QStringList all(kListFiles.begin(), kListFiles.end());
    if (SameFolder(folder, programFolder)) {
        // All five names are joined into one failed entry, because nothing was tried.
        failure(host, kRestoreFailed,
                {.failedFile = all.join(QStringLiteral(", ")),
                 .reason = QStringLiteral("the chosen folder is the program's own")});
        return false;
    }

    WaitCursor wait;
    bool missing = false;
    CopyLog log;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString source = JoinPath(folder, all[i]);
        // A missing list is warned about and skipped while the others are still restored. The
        // result is then false, and the closing notice says the restore may be incomplete.
        if (!QFileInfo::exists(source)) {
            wait.release();
            show(host, QStringLiteral("Warning"),
                 QStringLiteral("The following file \"%1\" could not be located on the specified "
                                "source drive.  ")
                     .arg(all[i]),
                 core::MessageIcon::Warning);
            missing = true;
            continue;
        }
        const CopyResult copy = CopyFile(source, JoinPath(programFolder, all[i]), host.progress);
        if (!copy.copied) {
            wait.release();
            log.failedFile = all[i];
            log.reason = copy.problem;
            // Unlike the list backup, every later name counts as untried here, whether or not its
            // file exists in the source folder.
            log.notCopied = all.mid(i + 1);
            failure(host, kRestoreFailed, log);
            // The lists in memory follow the files, or the next save of the lists would put the
            // old entries back over those already restored.
            if (!log.copied.isEmpty() && host.reloadLists) host.reloadLists();
            return false;
        }
        log.copied << all[i];
    }
    wait.release();
    notice(host, missing ? QStringLiteral("One or more files were not restored.  Restore may not "
                                          "have completed successfully.")
                         : QStringLiteral("ALL proper LST files restored successfully."));
    // The lists are reloaded even when some files were missing, so those that were restored take
    // effect.
    if (host.reloadLists) host.reloadLists();
    return !missing;
}

bool RestoreReports(Host& host, const QString& chosenFile) {
    // As with the lists, the chosen file names only the folder, and TALBEX.URP is taken from it.
    const QString source = JoinPath(FolderOf(chosenFile), kReportFile);
    const QString destination = JoinPath(host.settings.ProgramDirectory, kReportFile);
    if (!QFileInfo::exists(source)) {
        show(host, QStringLiteral("Error"),
             QStringLiteral("The Report Definitions file \"TALBEX.URP\" could not be  located on "
                            "the specified source drive.  "));
        return false;
    }
    // A file chosen from the program's own folder would be copied onto itself, so it is refused
    // before the room check.
    if (SameFile(source, destination)) {
        failure(host, kRestoreFailed,
                {.failedFile = kReportFile,
                 .reason = QStringLiteral("the chosen file is the one the program uses")});
        return false;
    }
    const RoomCheck room = CheckRoom(source, destination, host.freeSpace);
    if (room.room != Room::Enough) {
        show(host, QStringLiteral("Error"),
             room.room == Room::NotEnough ? kRestoreNoRoom : room.problem);
        return false;
    }
    WaitCursor wait;
    const CopyResult copy = CopyFile(source, destination, host.progress);
    if (!copy.copied) {
        wait.release();
        failure(host, kRestoreFailed, {.failedFile = kReportFile, .reason = copy.problem});
        return false;
    }
    // The reports are reloaded only after a complete copy, with the hourglass still up, and before
    // the notice.
    if (host.reloadReports) host.reloadReports();
    wait.release();
    notice(host, QStringLiteral("Restore completed successfully."));
    return true;
}

} // namespace backup
