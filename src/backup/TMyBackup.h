#pragma once

#include "backup/TBackupWindow.h"

#include <QString>

#include <memory>

namespace Ui {
class TMyBackup;
}
class QFileSystemModel;

// The Backup window: copies the open database, the five pick lists or the report definitions
// into a folder the user picks on one of the machine's mounted volumes.
class TMyBackup : public TBackupWindow {
public:
    explicit TMyBackup(Services services, QWidget* parent = nullptr);
    ~TMyBackup() override;

    // The Backup command: shows the window modally until the user closes it.
    static void run(QWidget* parent, Services services);

    // Handlers, named after their control and event.
    void DriveBoxChange(int index);
    void StartButtonClick();
    void SetColors();

    // The folder a backup goes to: the one selected in DirBox, else the drive's top folder.
    QString destinationFolder() const;
    // Shows the drive that holds the folder and selects the folder.
    void setDestinationFolder(const QString& folder);

protected:
    void FormShow() override;

private:
    void fillDrives();
    void showDrive(const QString& rootPath, const QString& folder);

    std::unique_ptr<Ui::TMyBackup> ui;
    QFileSystemModel* folders_ = nullptr;
};
