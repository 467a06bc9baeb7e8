/*
 * Checks backing up and restoring the inventory database, the LST lists and the report definitions
 * file. A real table sits in a temporary program folder, with a second temporary folder acting as
 * the backup drive. The operations reach the program through a Host of callbacks. The callbacks
 * close and reopen the fixture's main table, record each reopen and whether it asked for an index
 * rebuild, flip a search flag, and count list, report and viewer reloads, so each test can check
 * which of these an operation did. Tests that need a failure set their switches first
 * (failRebuild_, freeSpace_, another open handle, a size limit) and build the Host afterwards.
 */
#include "backup/BackupOperations.h"

#include "AsNobody.h"
#include "core/DatabaseFiles.h"
#include "core/FieldCatalogue.h"
#include "core/InventoryFile.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using test_support::readAll;
using test_support::TempFolder;
using test_support::writeAll;

QString q(const std::string& path) {
    return QString::fromStdString(path);
}

// An inventory table with one record per item.
void makeDatabase(const std::string& path, const std::vector<std::string>& items) {
    // Creates the table with the inventory columns, then writes each item into column 0 as a
    // record of its own.
    dbase::Table::create(path, core::InventoryColumns());
    dbase::Table table;
    table.openFile(path, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    for (const std::string& item : items) {
        table.insert();
        table.setText(0, item);
        table.post();
    }
}

// Hidden files count too, so a hidden temporary file left behind by a failed copy would break the
// expected listing. Names are sorted for comparison.
QStringList filesIn(const std::string& folder) {
    return QDir(q(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The program's folder with the open database MASTER.DBF (Lamp, Desk), the main table open on
// it as the main window holds it, and a backup folder beside it.
class BackupOperationsTest : public testing::Test {
protected:
    void SetUp() override {
        // The database is made before the main table opens it. The untouched bytes are kept in
        // original_, so later checks can show that a refused or failed operation left the file
        // byte-for-byte the same.
        settings_.ProgramDirectory = q(program_.folder()).chopped(1);
        database_ = program_.file("MASTER.DBF");
        makeDatabase(database_, {"Lamp", "Desk"});
        original_ = readAll(database_);
        settings_.LastDatabase = database_;
        openMain(false);
    }

    // Records every request, failed ones included, before acting. Only a rebuild request can fail,
    // so the open in SetUp always succeeds. It opens whatever LastDatabase names at that moment,
    // so after a restore under another name it follows the new file.
    void openMain(bool rebuildIndex) {
        rebuilds_.push_back(rebuildIndex);
        if (rebuildIndex && failRebuild_) throw std::runtime_error("the index cannot be built");
        core::OpenTable(main_, core::LocateTable(q(settings_.LastDatabase)),
                        dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    }

    // Each callback acts on the fixture. searching_ is read and changed live, so a test can see
    // whether the search was ended and whether it was started again.
    backup::Host host() {
        return {.settings = settings_,
                .messages = messages_,
                .databasePath = q(database_),
                .inUse = [](const QString& path) { return core::DBaseInUse(path); },
                .closeMainTable = [this] { main_.close(); },
                .openMainTableShared = [this](bool rebuild) { openMain(rebuild); },
                .SetViewerOptions = [this] { ++viewerOptions_; },
                .searchActive = [this] { return searching_; },
                .endSearch = [this] { searching_ = false; },
                .enableEndSearch = [this] { searching_ = true; },
                .saveLists = [this] { ++listSaves_; },
                .reloadLists = [this] { ++listLoads_; },
                .reloadReports = [this] { ++reportLoads_; },
                .freeSpace = freeSpace_};
    }

    // Each message as "caption: text", for example "Notice: Backup completed successfully.", so
    // captions and texts are checked together and in order.
    std::vector<QString> texts() const {
        std::vector<QString> all;
        for (const core::Message& m : messages_.messages())
            all.push_back(m.caption + QStringLiteral(": ") + m.text);
        return all;
    }
    // Empty when no message was shown.
    QString lastText() const {
        return messages_.messages().empty() ? QString() : messages_.messages().back().text;
    }

    TempFolder program_;
    TempFolder backups_;
    core::Settings settings_;
    core::ScriptedMessageService messages_;
    dbase::Table main_;
    std::string database_;
    std::string original_;
    // One entry per reopen of the main table, true when an index rebuild was asked for.
    std::vector<bool> rebuilds_;
    bool failRebuild_ = false;
    bool searching_ = false;
    int viewerOptions_ = 0;
    int listSaves_ = 0;
    int listLoads_ = 0;
    int reportLoads_ = 0;
    // Empty unless a test sets it to report how many bytes are free.
    backup::FreeSpaceFunction freeSpace_;
};

TEST_F(BackupOperationsTest, DatabaseBackupCopiesTheFileAndPutsTheSearchBack) {
    // A search that is running before the backup must be running again afterwards, and the main
    // table must be open again.
    searching_ = true;
    backup::Host h = host();
    ASSERT_TRUE(backup::BackUpDatabase(h, q(backups_.folder())));
    EXPECT_EQ(readAll(backups_.file("MASTER.DBF")), original_);
    EXPECT_EQ(texts(),
              std::vector<QString>{QStringLiteral("Notice: Backup completed successfully.")});
    EXPECT_TRUE(main_.isOpen());
    EXPECT_TRUE(searching_);
    EXPECT_EQ(viewerOptions_, 1);
}

TEST_F(BackupOperationsTest, TooLittleRoomIsRefusedAndNothingIsCopied) {
    writeAll(program_.file("TALBEX.URP"), std::string(3000, 'r'));
    struct Case {
        const char* name;
        bool (*operation)(backup::Host&, const QString&);
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"database", backup::BackUpDatabase, "MASTER.DBF",
         "There is not enough room on the destination drive to perform a backup.  If you are "
         "already using blank empty media, then you will need to use the ASCII Delimited "
         "Import/Export functions for backup and restore purposes."},
        {"report definitions", backup::BackUpReports, "TALBEX.URP",
         "There is not enough room on the destination drive to backup this file.  You will need "
         "to free up space on the destination drive or use an alternative method to backup the "
         "\"TALBEX.URP\" file.  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        // One byte less than the file.
        const qint64 size = QFile(q(program_.file(c.file))).size();
        freeSpace_ = [size](const QString&) { return size - 1; };
        backup::Host h = host();
        EXPECT_FALSE(c.operation(h, q(backups_.folder())));
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(messages_.messages().back().caption, QStringLiteral("Error"));
        // Refused before any copy starts: the backup folder stays empty and the main table is
        // still open.
        EXPECT_TRUE(filesIn(backups_.folder()).isEmpty());
        EXPECT_TRUE(main_.isOpen());
    }
}

TEST_F(BackupOperationsTest, DatabaseBackupNeedsTheDatabaseToItself) {
    dbase::Table other;
    // A second handle on the database, even a read-only shared one, is enough for the backup to
    // refuse.
    other.openFile(database_, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    searching_ = true;
    backup::Host h = host();
    EXPECT_FALSE(backup::BackUpDatabase(h, q(backups_.folder())));
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral(
                           "Error: Backing up the database requires exclusive use of the DBase "
                           "File.  Make sure that the DBase File is not in use by another program  "
                           "or that no other users are running the software or that no other "
                           "copies of the software are in use.")});
    EXPECT_TRUE(filesIn(backups_.folder()).isEmpty());
    EXPECT_TRUE(main_.isOpen());
    // A refusal leaves the search as it was.
    EXPECT_TRUE(searching_);
}

TEST_F(BackupOperationsTest, ABackupIntoTheFolderOfItsFilesIsRefused) {
    writeAll(program_.file("BRAND.LST"), "Acme\r\n");
    using Operation = bool (*)(backup::Host&, const QString&);
    for (const Operation operation :
         {Operation{backup::BackUpDatabase}, Operation{backup::BackUpLists}}) {
        messages_.clear();
        backup::Host h = host();
        // The destination is the program folder itself, where the files would be copied onto
        // themselves.
        EXPECT_FALSE(operation(h, q(program_.folder())));
        EXPECT_TRUE(lastText().startsWith(backup::BackupFailedText())) << lastText().toStdString();
        EXPECT_EQ(readAll(database_), original_);
        EXPECT_EQ(readAll(program_.file("BRAND.LST")), "Acme\r\n");
        EXPECT_TRUE(main_.isOpen());
    }
    // The list backup is refused before the lists are saved.
    EXPECT_EQ(listSaves_, 0);
}

TEST_F(BackupOperationsTest, ListBackupSavesTheListsAndCopiesThoseThatExist) {
    // Only three of the list files exist. The backup copies those and says nothing of the rest.
    for (const char* name : {"BRAND.LST", "BOUGHT.LST", "OWNER.LST"})
        writeAll(program_.file(name), std::string(name) + "\r\n");
    backup::Host h = host();
    ASSERT_TRUE(backup::BackUpLists(h, q(backups_.folder())));
    EXPECT_EQ(listSaves_, 1);
    EXPECT_EQ(filesIn(backups_.folder()),
              (QStringList{QStringLiteral("BOUGHT.LST"), QStringLiteral("BRAND.LST"),
                           QStringLiteral("OWNER.LST")}));
    EXPECT_EQ(readAll(backups_.file("OWNER.LST")), "OWNER.LST\r\n");
    EXPECT_EQ(lastText(), QStringLiteral("Backup completed successfully."));
}

TEST_F(BackupOperationsTest, ABackupToAReadOnlyFolderSaysWhatWasNotCopied) {
    // As root the test runs again as nobody and is judged by that run, so this run stops here.
    if (!backup_test::RunningAsUser()) return;
    for (const char* name : {"BRAND.LST", "LOCATION.LST"})
        writeAll(program_.file(name), "new\r\n");
    writeAll(backups_.file("BRAND.LST"), "old\r\n");
    ::chmod(backups_.folder().c_str(), 0555);
    backup::Host h = host();
    const bool done = backup::BackUpLists(h, q(backups_.folder()));
    ::chmod(backups_.folder().c_str(), 0755);
    EXPECT_FALSE(done);
    const QString text = lastText();
    EXPECT_TRUE(text.startsWith(backup::BackupFailedText() + QStringLiteral("\n\n")));
    // A file that has an older copy is reported with a reason in parentheses. A file that was
    // never there ends with a plain period.
    EXPECT_TRUE(text.contains(QStringLiteral("Not copied: BRAND.LST ("))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Not copied: LOCATION.LST."))) << text.toStdString();
    EXPECT_EQ(readAll(backups_.file("BRAND.LST")), "old\r\n");
}

TEST_F(BackupOperationsTest, ABackupCutByAFullDiskKeepsTheOlderBackup) {
    writeAll(backups_.file("MASTER.DBF"), "last week's backup");
    backup::Host h = host();
    bool done = true;
    {
        // Writes past half the database's size fail while the limit is in scope. It is lifted at
        // the closing brace, before the checks.
        test_support::FileSizeLimit full(original_.size() / 2);
        ASSERT_TRUE(full.ok());
        done = backup::BackUpDatabase(h, q(backups_.folder()));
    }
    EXPECT_FALSE(done);
    EXPECT_TRUE(lastText().startsWith(backup::BackupFailedText() +
                                      QStringLiteral("\n\nNot copied: MASTER.DBF (")))
        << lastText().toStdString();
    // The earlier backup survives whole, and no partial or temporary file is left beside it.
    EXPECT_EQ(readAll(backups_.file("MASTER.DBF")), "last week's backup");
    EXPECT_EQ(filesIn(backups_.folder()), QStringList{QStringLiteral("MASTER.DBF")});
    EXPECT_EQ(readAll(database_), original_);
    EXPECT_TRUE(main_.isOpen());
}

// ---- Restore of a database ----------------------------------------------------------------

TEST_F(BackupOperationsTest, RestoreOverTheOpenDatabaseReplacesItAndBuildsTheIndex) {
    {
        // The open database has an index, which describes its own records only.
        main_.close();
        dbase::Table t;
        // The index is added while the main table is closed, because the table is opened
        // exclusively.
        t.openFile(database_, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        t.addIndex("NEWINDEX", "Upper(Left(Item,20))");
        t.close();
        openMain(false);
    }
    const std::string backupFile = backups_.file("MASTER.DBF");
    // The backup holds one record, against the two in the open database.
    makeDatabase(backupFile, {"Vase"});
    const std::string restored = readAll(backupFile);
    searching_ = true;
    backup::Host h = host();
    ASSERT_TRUE(backup::RestoreDatabase(h, q(backupFile))) << lastText().toStdString();
    EXPECT_EQ(readAll(database_), restored);
    EXPECT_EQ(readAll(backupFile), restored); // the backup itself is never written
    EXPECT_EQ(filesIn(program_.folder()), QStringList{QStringLiteral("MASTER.DBF")});
    // The table is reopened with an index rebuild, since the old index describes records that are
    // gone.
    EXPECT_EQ(rebuilds_.back(), true);
    EXPECT_TRUE(main_.isOpen());
    EXPECT_EQ(main_.recordCount(), 1u);
    // The search is ended and not started again, because the records it found no longer exist.
    EXPECT_FALSE(searching_);
    EXPECT_EQ(lastText(), QStringLiteral("Restore completed successfully."));
}

TEST_F(BackupOperationsTest, RestoreOfAnotherNameMakesItTheOpenDatabase) {
    const std::string backupFile = backups_.file("OTHER.DBF");
    makeDatabase(backupFile, {"Vase", "Rug", "Chair"});
    backup::Host h = host();
    ASSERT_TRUE(backup::RestoreDatabase(h, q(backupFile)));
    const std::string destination = program_.file("OTHER.DBF");
    EXPECT_EQ(settings_.LastDatabase, destination);
    // h is passed by reference, and the restore updates both its database path and LastDatabase to
    // the copy in the program folder.
    EXPECT_EQ(h.databasePath, q(destination));
    EXPECT_EQ(readAll(destination), readAll(backupFile));
    // The old database is left in place, untouched.
    EXPECT_EQ(readAll(database_), original_);
    EXPECT_EQ(main_.recordCount(), 3u);
}

TEST_F(BackupOperationsTest, RestoreIsRefusedWhileAnotherUserHasTheDatabase) {
    const std::string backupFile = backups_.file("MASTER.DBF");
    makeDatabase(backupFile, {"Vase"});
    dbase::Table other;
    other.openFile(database_, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    backup::Host h = host();
    EXPECT_FALSE(backup::RestoreDatabase(h, q(backupFile)));
    // Exactly one message, and nothing in the program folder has changed.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("Unable to restore the database.  Make sure the database "
                                         "is not in use by any other users or by another copy of "
                                         "the software."));
    EXPECT_EQ(readAll(database_), original_);
    EXPECT_EQ(filesIn(program_.folder()), QStringList{QStringLiteral("MASTER.DBF")});
    EXPECT_TRUE(main_.isOpen());
    EXPECT_EQ(main_.recordCount(), 2u);
}

TEST_F(BackupOperationsTest, AFileThatIsNotAnInventoryDatabaseReplacesNothing) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* message; // the start of the message
    };
    const Case cases[] = {
        {"another program's table",
         [](const std::string& path) {
             // A valid table whose columns are not the inventory columns.
             dbase::Table::create(path,
                                  std::vector<dbase::ColumnDef>{{.name = "NAME", .width = 10}});
         },
         "This DBase file was not created with Vantorel Inventory 95."},
        {"a database cut inside its header",
         [](const std::string& path) {
             makeDatabase(path, {"Vase"});
             // Only the first 100 bytes of a real inventory table are kept.
             writeAll(path, readAll(path).substr(0, 100));
         },
         "An error occurred during restore.  Restore not completed."},
        {"not a table at all", [](const std::string& path) { writeAll(path, "plain text\n"); },
         "An error occurred during restore.  Restore not completed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        const std::string backupFile = backups_.file("MASTER.DBF");
        // Each case starts from an absent file, so the previous case's content cannot leak in.
        QFile::remove(q(backupFile));
        c.make(backupFile);
        const std::string chosen = readAll(backupFile);
        backup::Host h = host();
        EXPECT_FALSE(backup::RestoreDatabase(h, q(backupFile)));
        ASSERT_EQ(messages_.messages().size(), 1u);
        EXPECT_TRUE(lastText().startsWith(QString::fromUtf8(c.message)))
            << lastText().toStdString();
        EXPECT_EQ(readAll(database_), original_);
        // The chosen file is only read.
        EXPECT_EQ(readAll(backupFile), chosen);
        EXPECT_EQ(filesIn(program_.folder()), QStringList{QStringLiteral("MASTER.DBF")});
        EXPECT_TRUE(main_.isOpen());
    }
}

TEST_F(BackupOperationsTest, ARestoredDatabaseThatCannotBeOpenedGivesTheOldOneBack) {
    const std::string backupFile = backups_.file("MASTER.DBF");
    makeDatabase(backupFile, {"Vase"});
    // The reopen with a rebuild throws. The restore must then put the old file back and open it
    // again, which succeeds because that open asks for no rebuild.
    failRebuild_ = true;
    backup::Host h = host();
    EXPECT_FALSE(backup::RestoreDatabase(h, q(backupFile)));
    EXPECT_TRUE(lastText().contains(QStringLiteral("could not be opened")))
        << lastText().toStdString();
    EXPECT_EQ(readAll(database_), original_);
    EXPECT_EQ(filesIn(program_.folder()), QStringList{QStringLiteral("MASTER.DBF")});
    EXPECT_EQ(settings_.LastDatabase, database_);
    EXPECT_TRUE(main_.isOpen());
    EXPECT_EQ(main_.recordCount(), 2u);
}

TEST_F(BackupOperationsTest, ARestoreCutByAFullDiskKeepsTheOpenDatabase) {
    const std::string backupFile = backups_.file("MASTER.DBF");
    makeDatabase(backupFile, {"Vase", "Rug", "Chair", "Clock"});
    backup::Host h = host();
    bool done = true;
    {
        // Half the original size lets the restore begin writing but not finish.
        test_support::FileSizeLimit full(original_.size() / 2);
        ASSERT_TRUE(full.ok());
        done = backup::RestoreDatabase(h, q(backupFile));
    }
    EXPECT_FALSE(done);
    EXPECT_TRUE(lastText().startsWith(backup::RestoreFailedText())) << lastText().toStdString();
    EXPECT_EQ(readAll(database_), original_);
    EXPECT_EQ(filesIn(program_.folder()), QStringList{QStringLiteral("MASTER.DBF")});
    EXPECT_TRUE(main_.isOpen());
}

TEST_F(BackupOperationsTest, RestoreOfTheProgramsOwnFileIsRefused) {
    backup::Host h = host();
    // The source is the open database itself.
    EXPECT_FALSE(backup::RestoreDatabase(h, q(database_)));
    EXPECT_TRUE(lastText().startsWith(backup::RestoreFailedText()));
    EXPECT_EQ(readAll(database_), original_);
    EXPECT_TRUE(main_.isOpen());
}

// ---- Restore of lists and report definitions ----------------------------------------------

TEST_F(BackupOperationsTest, ListRestoreWarnsOfEachMissingFileAndCopiesTheRestWhole) {
    // A line longer than any entry: the reader cuts it, the copy does not.
    const std::string brand = std::string(300, 'B') + "\r\nAcme\r\n";
    writeAll(backups_.file("BRAND.LST"), brand);
    writeAll(backups_.file("LOCATION.LST"), "Attic\r\n");
    writeAll(backups_.file("CATEGORY.LST"), "");
    writeAll(program_.file("OWNER.LST"), "kept\r\n");
    backup::Host h = host();
    // The chosen file only names the source folder. BOUGHT.LST and OWNER.LST are missing there,
    // and each gives its own warning in list order. The files that do exist are still copied, even
    // the empty CATEGORY.LST, and the existing OWNER.LST is kept. The lists are reloaded once even
    // though the call returns false.
    EXPECT_FALSE(backup::RestoreLists(h, q(backups_.file("LOCATION.LST"))));
    EXPECT_EQ(texts(),
              (std::vector<QString>{
                  QStringLiteral("Warning: The following file \"BOUGHT.LST\" could not be located "
                                 "on the specified source drive.  "),
                  QStringLiteral("Warning: The following file \"OWNER.LST\" could not be located "
                                 "on the specified source drive.  "),
                  QStringLiteral("Notice: One or more files were not restored.  Restore may not "
                                 "have completed successfully.")}));
    EXPECT_EQ(readAll(program_.file("BRAND.LST")), brand);
    EXPECT_EQ(readAll(program_.file("LOCATION.LST")), "Attic\r\n");
    EXPECT_EQ(readAll(program_.file("CATEGORY.LST")), "");
    EXPECT_EQ(readAll(program_.file("OWNER.LST")), "kept\r\n");
    EXPECT_EQ(listLoads_, 1);

    messages_.clear();
    for (const char* name : {"BOUGHT.LST", "OWNER.LST"})
        writeAll(backups_.file(name), "x\r\n");
    // With every list now in the folder, the same call succeeds, gives the single success notice
    // and reloads again.
    EXPECT_TRUE(backup::RestoreLists(h, q(backups_.file("BRAND.LST"))));
    EXPECT_EQ(texts(), std::vector<QString>{
                           QStringLiteral("Notice: ALL proper LST files restored successfully.")});
    EXPECT_EQ(listLoads_, 2);
}

TEST_F(BackupOperationsTest, ReportRestoreTakesTalbexFromTheChosenFolder) {
    backup::Host h = host();
    // Only the folder of the chosen file is used. The file taken from it is always TALBEX.URP.
    // When that file is missing, the call shows an error and does not reload the reports.
    EXPECT_FALSE(backup::RestoreReports(h, q(backups_.file("OTHER.URP"))));
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral(
                           "Error: The Report Definitions file \"TALBEX.URP\" could not be  "
                           "located on the specified source drive.  ")});
    EXPECT_EQ(reportLoads_, 0);

    messages_.clear();
    writeAll(backups_.file("TALBEX.URP"), "definitions");
    EXPECT_TRUE(backup::RestoreReports(h, q(backups_.file("OTHER.URP"))));
    EXPECT_EQ(readAll(program_.file("TALBEX.URP")), "definitions");
    EXPECT_EQ(reportLoads_, 1);
    EXPECT_EQ(lastText(), QStringLiteral("Restore completed successfully."));
}

} // namespace
