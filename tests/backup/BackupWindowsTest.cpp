/*
 * Drives the backup and restore windows through their Qt controls, looked up by object name, with
 * scripted message and dialog services that queue answers and record every message and file dialog
 * a window raised. The tests check captions and defaults, the refusal to back up into the
 * program's folder, the Cancel button turning into Close after a successful run, the file dialog
 * each restore choice opens, and the keyword sent for help. The fixture builds a fresh services
 * record for each window from its two temporary folders and its settings. Screenshots run only
 * when an environment variable names a folder for them.
 */
#include "backup/TMyBackup.h"
#include "backup/TMyRestore.h"

#include "core/DialogService.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "support/Files.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::readAll;
using test_support::TempFolder;
using test_support::writeAll;

QString q(const std::string& path) {
    return QString::fromStdString(path);
}

// Searches all descendants for the object name; a miss is recorded as a non-fatal failure and null
// is returned, so a caller that must go on checks it first, as the caption loop does with
// ASSERT_TRUE.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) ADD_FAILURE() << "no control " << name;
    return found;
}

class BackupWindowsTest : public testing::Test {
protected:
    // Both temporary folder paths end in a separator, and the settings hold them without it, e.g.
    // "/tmp/abc/" becomes "/tmp/abc".
    void SetUp() override {
        settings_.ProgramDirectory = q(program_.folder()).chopped(1);
        settings_.StartDirectory = q(backups_.folder()).chopped(1);
    }

    // help_ is read when this is called, so the help test sets help_ before it builds its windows;
    // reloadLists only counts its calls in listLoads_, so the restore test can see the lists were
    // read again.
    TBackupWindow::Services services() {
        return {.settings = settings_,
                .messages = messages_,
                .dialogs = dialogs_,
                .databasePath = q(program_.file("MASTER.DBF")),
                .reloadLists = [this] { ++listLoads_; },
                .help = help_};
    }

    TempFolder program_;
    TempFolder backups_;
    core::Settings settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
    std::function<void(const QString&)> help_;
    // Counts reloadLists calls; each test starts again from zero.
    int listLoads_ = 0;
};

TEST_F(BackupWindowsTest, BackupWindowShowsItsControlsAndStartsOnTheProgramsVolume) {
    TMyBackup window(services());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Backup"));
    const std::vector<std::pair<const char*, const char*>> captions{
        {"Label1", "What To Back Up"},
        {"Label2", "Where To Back Up To"},
        {"BackDBF", "Back Up Current Database (*.DBF)"},
        {"BackLST", "Back Up Lists (*.LST)"},
        {"BackURP", "Back Up Report Definitions (*.URP)"},
        {"StartButton", "&Start Back Up"},
        {"CancelButton", "&Cancel"},
        {"HelpButton", "&Help"},
    };
    // Every named control must be either a QLabel or a QAbstractButton, because the text is read
    // through one cast or the other.
    for (const auto& [name, text] : captions) {
        SCOPED_TRACE(name);
        QWidget* control = child<QWidget>(window, name);
        ASSERT_TRUE(control);
        const QString shown = qobject_cast<QLabel*>(control)
                                  ? qobject_cast<QLabel*>(control)->text()
                                  : qobject_cast<QAbstractButton*>(control)->text();
        EXPECT_EQ(shown, QString::fromUtf8(text));
    }
    EXPECT_TRUE(child<QRadioButton>(window, "BackDBF")->isChecked());
    EXPECT_GT(child<QComboBox>(window, "DriveBox")->count(), 0);
    EXPECT_TRUE(child<QPushButton>(window, "StartButton")->isDefault());
    // The folder the program was started from, on the same volume as its own folder.
    EXPECT_EQ(window.destinationFolder(), settings_.StartDirectory);
    // Here help_ is left empty and the button is disabled; the help test sets help_ first and
    // finds the button enabled.
    EXPECT_FALSE(child<QPushButton>(window, "HelpButton")->isEnabled());
}

TEST_F(BackupWindowsTest, ASuccessfulBackupTurnsCancelIntoClose) {
    writeAll(program_.file("BRAND.LST"), "Acme\r\n");
    TMyBackup window(services());
    window.show();
    QPushButton* cancel = child<QPushButton>(window, "CancelButton");

    // Into the program's own folder: refused, and the button stays.
    window.setDestinationFolder(settings_.ProgramDirectory);
    child<QRadioButton>(window, "BackLST")->setChecked(true);
    // Exactly one message is recorded at this point, so the refusal raises a single message, and
    // its caption is Error.
    window.StartButtonClick();
    EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages().back().caption, QStringLiteral("Error"));

    // The folder is given with its trailing separator and reads back without it.
    window.setDestinationFolder(q(backups_.folder()));
    EXPECT_EQ(window.destinationFolder(), q(backups_.folder()).chopped(1));
    window.StartButtonClick();
    EXPECT_EQ(messages_.messages().back().text, QStringLiteral("Backup completed successfully."));
    EXPECT_EQ(readAll(backups_.file("BRAND.LST")), "Acme\r\n");
    EXPECT_EQ(cancel->text(), QStringLiteral("&Close"));
    EXPECT_EQ(window.focusWidget(), cancel);
    EXPECT_TRUE(window.isVisible());
    // Once the button reads Close, the same click hides the window.
    window.CancelButtonClick();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(BackupWindowsTest, RestoreAsksForTheFileOfEachChoice) {
    TMyRestore window(services());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Restore"));
    EXPECT_TRUE(child<QRadioButton>(window, "RestoreDBF")->isChecked());
    EXPECT_EQ(child<QRadioButton>(window, "RestoreLST")->text(),
              QStringLiteral("Restore List Files (*.LST)"));
    EXPECT_EQ(child<QPushButton>(window, "StartButton")->text(), QStringLiteral("&Start Restore"));
    struct Case {
        const char* radio;
        const char* title;
        const char* filter;
        const char* suffix;
        const char* fileName;
    };
    const Case cases[] = {
        {"RestoreDBF", "Restore DBF File", "DBase Files (*.DBF)", "DBF", ""},
        {"RestoreLST", "Restore LST Files", "List Files (*.LST)", "LST", ""},
        {"RestoreURP", "Restore URP File", "Reports Files (*.URP)", "URP", "TALBEX.URP"},
    };
    // Each choice gets a cancelled dialog, so only the request it made is compared; of the three,
    // only the URP choice proposes a file name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        child<QRadioButton>(window, c.radio)->setChecked(true);
        dialogs_.queueFileName({}); // cancelled: nothing happens
        window.StartButtonClick();
        const core::FileDialogRequest& asked = dialogs_.fileDialogs().back().request;
        EXPECT_EQ(asked.title, QString::fromUtf8(c.title));
        EXPECT_EQ(asked.filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(asked.defaultSuffix, QString::fromUtf8(c.suffix));
        EXPECT_EQ(asked.fileName, QString::fromUtf8(c.fileName));
        EXPECT_TRUE(asked.fileMustExist);
    }
    // No dialog returned a file, so no message was raised and the button still reads Cancel.
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(child<QPushButton>(window, "CancelButton")->text(), QStringLiteral("&Cancel"));

    // Lists from a folder holding all five: restored, and the lists read again.
    for (const char* name :
         {"BRAND.LST", "LOCATION.LST", "BOUGHT.LST", "CATEGORY.LST", "OWNER.LST"})
        writeAll(backups_.file(name), "x\r\n");
    child<QRadioButton>(window, "RestoreLST")->setChecked(true);
    dialogs_.queueFileName(q(backups_.file("OWNER.LST")));
    window.StartButtonClick();
    EXPECT_EQ(messages_.messages().back().text,
              QStringLiteral("ALL proper LST files restored successfully."));
    // The lists are reloaded exactly once for the whole set of five files, not once for each file.
    EXPECT_EQ(listLoads_, 1);
    EXPECT_EQ(child<QPushButton>(window, "CancelButton")->text(), QStringLiteral("&Close"));
}

TEST_F(BackupWindowsTest, HelpOpensTheBackupTopic) {
    std::vector<QString> asked;
    help_ = [&](const QString& keyword) { asked.push_back(keyword); };
    TMyRestore restore(services());
    TMyBackup backup(services());
    // Restore is clicked first and backup second, and each click must reach help_ exactly once, so
    // the two recorded keywords must be equal.
    for (QWidget* window : {static_cast<QWidget*>(&restore), static_cast<QWidget*>(&backup)}) {
        window->show();
        QPushButton* help = child<QPushButton>(*window, "HelpButton");
        EXPECT_TRUE(help->isEnabled());
        help->click();
    }
    EXPECT_EQ(asked, (std::vector<QString>(2, QStringLiteral("Backup and Restore"))));
}

TEST_F(BackupWindowsTest, Screenshots) {
    const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "VANTOREL_SCREENSHOTS not set";
    // The scale goes into settings_ before each pair of windows is built. Scale 1.0 formats as
    // "1", which gives backup-1.png and then backup-1.6.png.
    for (const double scale : {1.0, 1.6}) {
        settings_.ScaleFactor = scale;
        TMyBackup backup(services());
        backup.show();
        QTest::qWait(500); // the folder view reads its folders in the background
        backup.grab().save(folder + QStringLiteral("/backup-%1.png").arg(scale));
        TMyRestore restore(services());
        restore.show();
        QTest::qWait(50);
        restore.grab().save(folder + QStringLiteral("/restore-%1.png").arg(scale));
    }
}

} // namespace
