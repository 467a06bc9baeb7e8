/*
 * Joins and compares paths and measures room for the backup and restore operations: FreeSpace asks
 * the destination's volume, and CheckRoom weighs that against the source file's full size.
 */
#include "backup/BackupFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace backup {

QString JoinPath(const QString& folder, const QString& fileName) {
    if (folder.endsWith(QLatin1Char('/'))) return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QString FolderOf(const QString& filePath) {
    return QFileInfo(filePath).absolutePath();
}

bool SameFolder(const QString& a, const QString& b) {
    const QString first = QFileInfo(a).canonicalFilePath();
    const QString second = QFileInfo(b).canonicalFilePath();
    // A path that does not exist has no canonical form, so then the two cleaned texts are compared
    // and links are no longer followed.
    if (first.isEmpty() || second.isEmpty()) return QDir::cleanPath(a) == QDir::cleanPath(b);
    return first == second;
}

qint64 FreeSpace(const QString& folder) {
    QStorageInfo storage(folder);
    storage.refresh();
    // An invalid volume reports 0 bytes, which CheckRoom counts as too little for any non-empty
    // source.
    return storage.isValid() ? storage.bytesAvailable() : 0;
}

RoomCheck CheckRoom(const QString& source, const QString& destination,
                    const FreeSpaceFunction& freeSpace) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        return {Room::SourceUnreadable, source + QStringLiteral(": ") + file.errorString()};
    }
    const qint64 needed = file.size();
    const qint64 free = (freeSpace ? freeSpace : FreeSpace)(FolderOf(destination));
    return {free >= needed ? Room::Enough : Room::NotEnough, {}};
}

} // namespace backup
