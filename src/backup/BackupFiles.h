#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// What a backup holds and where its files live, and whether a destination has room for one.
namespace backup {

// The pick-list files, in the order they are saved, backed up and restored.
inline const std::array<QString, 5> kListFiles{
    QStringLiteral("BRAND.LST"),    QStringLiteral("LOCATION.LST"), QStringLiteral("BOUGHT.LST"),
    QStringLiteral("CATEGORY.LST"), QStringLiteral("OWNER.LST"),
};

// The report definitions.
inline const QString kReportFile = QStringLiteral("TALBEX.URP");

// A folder and a file name joined by one "/", however the folder ends.
QString JoinPath(const QString& folder, const QString& fileName);

// The folder that holds the file, as a full path without a trailing "/".
QString FolderOf(const QString& filePath);

// True when the two folders are one and the same (through links too).
bool SameFolder(const QString& a, const QString& b);

// Bytes the user may still write in the folder's file system; tests give their own figure.
using FreeSpaceFunction = std::function<qint64(const QString& folder)>;
qint64 FreeSpace(const QString& folder);

enum class Room { Enough, NotEnough, SourceUnreadable };

struct RoomCheck {
    Room room = Room::Enough;
    QString problem{}; // for SourceUnreadable: the system's reason
};

// Whether the destination's folder can take a copy of the source. The copy is written in full
// beside the file it replaces before that one goes, so the old file's size does not count as
// room: the free space alone must hold the source.
RoomCheck CheckRoom(const QString& source, const QString& destination,
                    const FreeSpaceFunction& freeSpace);

} // namespace backup
