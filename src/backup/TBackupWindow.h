#pragma once

#include "backup/BackupOperations.h"
#include "backup/CopyProgress.h"
#include "ui/ProgramDialog.h"

#include <QString>

#include <functional>

class QPushButton;

namespace core {
class DialogService;
class MessageService;
struct Settings;
} // namespace core

// What the Backup and Restore windows share: the program around them, a run of one operation
// with the window kept alive and stoppable, "&Cancel" becoming "&Close" after a success, and
// the help button.
class TBackupWindow : public ui::ProgramDialog, private backup::CopyProgress {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
        QString databasePath{}; // LastDatabase
        // Whether someone holds a database file so that it cannot be had for sole use
        // (core::DBaseInUse). Asked with the main table closed.
        std::function<bool(const QString& path)> inUse{};
        std::function<void()> closeMainTable{};
        // Opens the database LastDatabase names, shared, with its sort index selected (built
        // anew when rebuildIndex is true: after a restore), sets the main window's caption and
        // makes the grid count its rows anew. May throw.
        std::function<void(bool rebuildIndex)> openMainTableShared{};
        std::function<void()> SetViewerOptions{};
        // The search in force: whether one is on, DoEndSearch and EnableEndSearch.
        std::function<bool()> searchActive{};
        std::function<void()> endSearch{};
        std::function<void()> enableEndSearch{};
        std::function<void()> saveLists{};     // SaveAllLists of the edit window
        std::function<void()> reloadLists{};   // LoadAllList of the edit window
        std::function<void()> reloadReports{}; // LoadReportBox of the report window
        // Opens the help topic of the keyword; none: the Help button is disabled.
        std::function<void(const QString& keyword)> help{};
        // Free bytes in a folder's file system; none: what the file system says.
        backup::FreeSpaceFunction freeSpace{};
    };

    // Closes the window; while a copy runs, stops it instead (nothing is replaced then).
    void CancelButtonClick();
    void HelpButtonClick();

    bool running() const { return running_; }
    // The database open now: a restore may have changed it.
    const QString& databasePath() const { return services_.databasePath; }

    void done(int result) override;

protected:
    TBackupWindow(Services services, QWidget* parent);

    // Connects the three buttons shared by both windows.
    void setUpButtons(QPushButton* start, QPushButton* cancel, QPushButton* help);
    // Runs one operation; after a success the Cancel button reads "&Close" and has the focus.
    void runOperation(const std::function<bool(backup::Host&)>& operation);

    Services services_;

private:
    bool advance(qint64 done, qint64 total) override;

    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool running_ = false;
    bool stopRequested_ = false;
};
