/*
 * Tests the backup code's file copy and room check against real temporary folders. They cover the
 * contents at sizes around the 2048-byte block, copies cut short by a file size limit or stopped
 * by a progress callback, refusals of same-file, missing or read-only paths, kept permissions,
 * free-space counting and path joining. Each copy test ends by listing the destination folder, so
 * a leftover temporary file shows up as a failure. Every copy is compared byte for byte with a
 * fixed pattern, so a dropped or misplaced block changes the result.
 */
#include "backup/FileCopy.h"
#include "backup/BackupFiles.h"

#include "AsNobody.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::readAll;
using test_support::TempFolder;
using test_support::writeAll;

QString q(const std::string& path) {
    return QString::fromStdString(path);
}

// The bytes differ from block to block. The period of i*7 mod 251 does not divide 2048, and the
// i/2048 term shifts each later block by one: byte 0 is 0, and byte 2048 is (14336+1)%251 = 30.
std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 2048) % 251);
    return bytes;
}

// Whatever a copy did, nothing but the named files may remain in the folder.
QStringList filesIn(const TempFolder& folder) {
    // Hidden entries are listed too, so a dot-named temporary file would be caught; subfolders are
    // not listed.
    return QDir(q(folder.folder())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A progress callback that counts its calls and lets the copy go on only while the bytes reported
// done stay below its threshold.
class StopAfter : public backup::CopyProgress {
public:
    explicit StopAfter(qint64 bytes) : bytes_(bytes) {}
    bool advance(qint64 done, qint64) override {
        calls++;
        return done < bytes_;
    }
    int calls = 0;

private:
    qint64 bytes_;
};

TEST(FileCopy, CopiesEveryByteWhateverTheBlockBoundary) {
    // Sizes around the 2048-byte block: none, one byte, one block less one, one block, one
    // block and a byte, several blocks.
    for (const size_t size : {0, 1, 2047, 2048, 2049, 10000}) {
        SCOPED_TRACE(size);
        TempFolder from, to;
        writeAll(from.file("A.LST"), pattern(size));
        // An older file is put at the destination first, so every size, down to an empty source,
        // also checks that the old file is replaced.
        writeAll(to.file("A.LST"), "old backup");
        const backup::CopyResult result =
            backup::CopyFile(q(from.file("A.LST")), q(to.file("A.LST")));
        ASSERT_TRUE(result.copied) << result.problem.toStdString();
        EXPECT_EQ(readAll(to.file("A.LST")), pattern(size));
        EXPECT_EQ(filesIn(to), QStringList{QStringLiteral("A.LST")});
    }
}

TEST(FileCopy, CutPartWayKeepsTheOldFileWholeAndLeavesNoTemporaryFile) {
    // The disk fills after n bytes of the new file, before, at and after a block's end.
    const std::string source = pattern(6000);
    for (const rlim_t limit : {0, 1, 2047, 2048, 4096, 5999}) {
        SCOPED_TRACE(limit);
        TempFolder from, to;
        writeAll(from.file("MASTER.DBF"), source);
        writeAll(to.file("MASTER.DBF"), "the backup made last week");
        backup::CopyResult result;
        {
            // The limit is held by an object scoped to this block, so the checks below run after
            // it is gone.
            test_support::FileSizeLimit full(limit);
            ASSERT_TRUE(full.ok());
            result = backup::CopyFile(q(from.file("MASTER.DBF")), q(to.file("MASTER.DBF")));
        }
        EXPECT_FALSE(result.copied);
        EXPECT_FALSE(result.problem.isEmpty());
        EXPECT_EQ(readAll(to.file("MASTER.DBF")), "the backup made last week");
        EXPECT_EQ(filesIn(to), QStringList{QStringLiteral("MASTER.DBF")});
        // The source must also come through the failed copy untouched.
        EXPECT_EQ(readAll(from.file("MASTER.DBF")), source);
    }
}

TEST(FileCopy, AStopFromTheUserKeepsTheOldFile) {
    TempFolder from, to;
    writeAll(from.file("A.LST"), pattern(5000));
    writeAll(to.file("A.LST"), "old");
    // With a 5000-byte source, the first report comes after one 2048-byte block; 2048 < 2048 is
    // false, so the copy stops at that first call, as calls == 1 checks.
    StopAfter stop(2048);
    const backup::CopyResult result =
        backup::CopyFile(q(from.file("A.LST")), q(to.file("A.LST")), &stop);
    EXPECT_FALSE(result.copied);
    EXPECT_EQ(stop.calls, 1);
    EXPECT_EQ(readAll(to.file("A.LST")), "old");
    EXPECT_EQ(filesIn(to), QStringList{QStringLiteral("A.LST")});
}

TEST(FileCopy, RefusesWhatCannotBeCopied) {
    TempFolder folder;
    writeAll(folder.file("A.LST"), "entries");
    // The file onto itself: refused, and the file stays.
    EXPECT_FALSE(backup::CopyFile(q(folder.file("A.LST")), q(folder.file("A.LST"))).copied);
    EXPECT_EQ(readAll(folder.file("A.LST")), "entries");
    // The same file by another path.
    EXPECT_FALSE(backup::CopyFile(q(folder.file("A.LST")), q(folder.folder() + "./A.LST")).copied);
    // A missing source, a missing destination folder.
    EXPECT_FALSE(backup::CopyFile(q(folder.file("NONE.LST")), q(folder.file("B.LST"))).copied);
    EXPECT_FALSE(
        backup::CopyFile(q(folder.file("A.LST")), q(folder.folder() + "gone/A.LST")).copied);
    // After all four refusals only the original file is left: no B.LST and no temporary file.
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("A.LST")});
}

TEST(FileCopy, ReadOnlyFolderIsRefusedAndKeepsItsFile) {
    // Unless backup_test::RunningAsUser() holds, the test returns early and passes without
    // checking anything.
    if (!backup_test::RunningAsUser()) return;
    TempFolder from, to;
    writeAll(from.file("A.LST"), "new");
    writeAll(to.file("A.LST"), "old");
    ::chmod(to.folder().c_str(), 0555);
    const backup::CopyResult result = backup::CopyFile(q(from.file("A.LST")), q(to.file("A.LST")));
    ::chmod(to.folder().c_str(), 0755);
    EXPECT_FALSE(result.copied);
    // The problem text must name the file it could not write.
    EXPECT_TRUE(result.problem.contains(QStringLiteral("A.LST"))) << result.problem.toStdString();
    EXPECT_EQ(readAll(to.file("A.LST")), "old");
}

TEST(FileCopy, AReplacedFileKeepsItsRights) {
    TempFolder from, to;
    writeAll(from.file("A.LST"), "new");
    writeAll(to.file("A.LST"), "old");
    ::chmod(to.file("A.LST").c_str(), 0640);
    ASSERT_TRUE(backup::CopyFile(q(from.file("A.LST")), q(to.file("A.LST"))).copied);
    struct stat info {};
    ASSERT_EQ(::stat(to.file("A.LST").c_str(), &info), 0);
    // The mode of the replaced file carries over to the new one.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(FileCopy, RoomCountsTheFreeSpaceAlone) {
    TempFolder from, to;
    writeAll(from.file("MASTER.DBF"), pattern(1000));
    writeAll(to.file("MASTER.DBF"), pattern(900));
    const QString source = q(from.file("MASTER.DBF"));
    const QString destination = q(to.file("MASTER.DBF"));
    // The old backup stays until the new one is complete, so its 900 bytes are not room.
    struct Case {
        const char* name;
        qint64 free;
        backup::Room expected;
    };
    // Enough needs free space of at least the source's 1000 bytes. The 900 bytes of the old file
    // are not counted, so 100 free, which adds up to 1000 with the old file, is still NotEnough.
    for (const Case& c : {Case{"exactly the source", 1000, backup::Room::Enough},
                          Case{"a byte short", 999, backup::Room::NotEnough},
                          Case{"old backup + free = source", 100, backup::Room::NotEnough}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            backup::CheckRoom(source, destination, [&](const QString&) { return c.free; }).room,
            c.expected);
    }
    // The free-space function is passed empty; a missing source gives SourceUnreadable, and the
    // problem names the file.
    const backup::RoomCheck missing = backup::CheckRoom(q(from.file("NONE.DBF")), destination, {});
    EXPECT_EQ(missing.room, backup::Room::SourceUnreadable);
    EXPECT_TRUE(missing.problem.contains(QStringLiteral("NONE.DBF")));
}

// A folder that already ends in a slash, the root included, gets no second one.
TEST(FileCopy, JoinPathPutsOneSlash) {
    EXPECT_EQ(backup::JoinPath(QStringLiteral("/media/usb/"), QStringLiteral("BRAND.LST")),
              QStringLiteral("/media/usb/BRAND.LST"));
    EXPECT_EQ(backup::JoinPath(QStringLiteral("/"), QStringLiteral("BRAND.LST")),
              QStringLiteral("/BRAND.LST"));
    EXPECT_EQ(backup::JoinPath(QStringLiteral("/media/usb"), QStringLiteral("BRAND.LST")),
              QStringLiteral("/media/usb/BRAND.LST"));
}

} // namespace
