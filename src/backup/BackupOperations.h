#pragma once

#include "backup/BackupFiles.h"
#include "backup/CopyProgress.h"

#include <QString>

#include <functional>

namespace core {
class MessageService;
struct Settings;
} // namespace core

// The three backups and three restores, each told to the user from start to end: every refusal
// and failure has its message, and a failure also says which files were copied and which were
// not. Files at the destination are only ever replaced by complete, checked copies.
namespace backup {

// What the operations need of the program around them.
struct Host {
    core::Settings& settings;
    core::MessageService& messages;
    QString databasePath{}; // the open database (LastDatabase); a restore changes it
    // Whether someone holds the database file so that it cannot be had for sole use
    // (core::DBaseInUse). Asked with the main table closed.
    std::function<bool(const QString& path)> inUse{};
    std::function<void()> closeMainTable{};
    // Opens the database LastDatabase names, shared, with its sort index selected and the
    // caption and grid following it; rebuildIndex builds the sort index anew (after a
    // restore). May throw.
    std::function<void(bool rebuildIndex)> openMainTableShared{};
    std::function<void()> SetViewerOptions{};
    // The search in force: whether one is on, DoEndSearch and EnableEndSearch.
    std::function<bool()> searchActive{};
    std::function<void()> endSearch{};
    std::function<void()> enableEndSearch{};
    std::function<void()> saveLists{};     // SaveAllLists: the lists in memory to their files
    std::function<void()> reloadLists{};   // LoadAllList: the list files into memory
    std::function<void()> reloadReports{}; // LoadReportBox
    FreeSpaceFunction freeSpace{};         // none: the file system's own figure
    CopyProgress* progress = nullptr;      // told of each block; may stop a copy
};

// Each returns true when the whole operation succeeded and the closing notice was shown.
// Backups take the destination folder; restores the file the user chose.
bool BackUpDatabase(Host& host, const QString& folder);
bool BackUpLists(Host& host, const QString& folder);
bool BackUpReports(Host& host, const QString& folder);
bool RestoreDatabase(Host& host, const QString& chosenFile);
bool RestoreLists(Host& host, const QString& chosenFile);
bool RestoreReports(Host& host, const QString& chosenFile);

// The message texts, for the windows' tests.
QString BackupFailedText();
QString RestoreFailedText();

} // namespace backup
