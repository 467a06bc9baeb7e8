#include "backup/TMyBackup.h"

#include "ui_TMyBackup.h"

#include "backup/BackupOperations.h"
#include "core/Settings.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>

TMyBackup::TMyBackup(Services services, QWidget* parent)
    : TBackupWindow(std::move(services), parent), ui(std::make_unique<Ui::TMyBackup>()) {
    ui->setupUi(this);
    QFont title = designFont(13);
    title.setBold(true);
    for (QLabel* label : {ui->Label1, ui->Label2})
        label->setFont(title);

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setReadOnly(true);
    ui->DirBox->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column)
        ui->DirBox->hideColumn(column);

    finishDesign({.fontPixels = 13});
    setUpButtons(ui->StartButton, ui->CancelButton, ui->HelpButton);
    connect(ui->StartButton, &QPushButton::clicked, this, &TMyBackup::StartButtonClick);
    connect(ui->DriveBox, &QComboBox::currentIndexChanged, this, &TMyBackup::DriveBoxChange);
    // The model reads and sorts folders in the background: the chosen folder is brought into
    // view again each time its neighbours arrive or move.
    auto keepInView = [this] {
        QTimer::singleShot(0, this, [this] {
            if (ui->DirBox->currentIndex().isValid())
                ui->DirBox->scrollTo(ui->DirBox->currentIndex(),
                                     QAbstractItemView::PositionAtCenter);
        });
    };
    connect(folders_, &QFileSystemModel::directoryLoaded, this, keepInView);
    connect(folders_, &QFileSystemModel::layoutChanged, this, keepInView);
}

TMyBackup::~TMyBackup() = default;

void TMyBackup::run(QWidget* parent, Services services) {
    TMyBackup window(std::move(services), parent);
    window.exec();
}

void TMyBackup::FormShow() {
    SetColors();
    ui->BackDBF->setChecked(true);
    ui->BackDBF->setFocus();
    // The list starts on the volume of the program's folder, in the folder the program was
    // started from when that is on it, as a drive's current folder would be.
    const QString start = services_.settings.StartDirectory;
    const QStorageInfo programVolume(services_.settings.ProgramDirectory);
    const QString folder =
        !start.isEmpty() && QStorageInfo(start) == programVolume ? start : programVolume.rootPath();
    setDestinationFolder(folder);
}

void TMyBackup::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControls({this, ui->Panel1, ui->Panel2}, colors, ui::ColorPart::Window);
    ui::PaintControls({ui->Label1, ui->Label2}, colors, ui::ColorPart::Headline);
    ui::PaintControls({ui->BackDBF, ui->BackLST, ui->BackURP}, colors, ui::ColorPart::Radio);
    ui::PaintControl(ui->DirBox, colors, ui::ColorPart::List);
    ui::PaintControl(ui->DriveBox, colors, ui::ColorPart::Combo);
}

void TMyBackup::fillDrives() {
    const QSignalBlocker quiet(ui->DriveBox);
    ui->DriveBox->clear();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // A volume that cannot take a file (a read-only medium, a single file mounted on its
        // own) is no place for a backup.
        if (!volume.isValid() || !volume.isReady() || volume.isReadOnly() ||
            !QFileInfo(volume.rootPath()).isDir())
            continue;
        // Removable media are known by their names; the path tells where they are mounted.
        const QString name = volume.displayName();
        const QString text = name == volume.rootPath()
                                 ? name
                                 : QStringLiteral("%1 (%2)").arg(name, volume.rootPath());
        ui->DriveBox->addItem(text, volume.rootPath());
    }
}

void TMyBackup::showDrive(const QString& rootPath, const QString& folder) {
    folders_->setRootPath(rootPath);
    ui->DirBox->setRootIndex(folders_->index(rootPath));
    const QModelIndex current = folders_->index(folder);
    if (current.isValid()) {
        ui->DirBox->setCurrentIndex(current);
        ui->DirBox->scrollTo(current);
        ui->DirBox->expand(current);
    } else {
        ui->DirBox->setCurrentIndex({});
    }
}

void TMyBackup::setDestinationFolder(const QString& folder) {
    fillDrives();
    const QString root = QStorageInfo(folder).rootPath();
    int index = ui->DriveBox->findData(root);
    if (index < 0) {
        // A volume the list leaves out (not ready, or filtered by the system) is still offered.
        ui->DriveBox->addItem(root, root);
        index = ui->DriveBox->count() - 1;
    }
    {
        const QSignalBlocker quiet(ui->DriveBox);
        ui->DriveBox->setCurrentIndex(index);
    }
    showDrive(root, QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

void TMyBackup::DriveBoxChange(int index) {
    const QString root = ui->DriveBox->itemData(index).toString();
    if (!root.isEmpty()) showDrive(root, root);
}

QString TMyBackup::destinationFolder() const {
    const QModelIndex current = ui->DirBox->currentIndex();
    if (current.isValid()) return folders_->filePath(current);
    return ui->DriveBox->currentData().toString();
}

void TMyBackup::StartButtonClick() {
    const QString folder = destinationFolder();
    if (ui->BackDBF->isChecked()) {
        runOperation([&](backup::Host& host) { return backup::BackUpDatabase(host, folder); });
    } else if (ui->BackLST->isChecked()) {
        runOperation([&](backup::Host& host) { return backup::BackUpLists(host, folder); });
    } else {
        runOperation([&](backup::Host& host) { return backup::BackUpReports(host, folder); });
    }
}
