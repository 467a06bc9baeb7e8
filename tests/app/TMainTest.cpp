/*
 * GoogleTest cases drive the main window through the MainWindowTest fixture: each test writes
 * settings and small databases into the fixture's folders, calls start() to build a window, then
 * checks titles, record counts, sort order, menu and button states, the recent-files list and the
 * settings written on close. Message boxes and file or font dialogs are answered from queues on
 * messages_ and dialogs_, filled before the call that asks, and what was shown is read back
 * afterwards, so the queue order must match the order in which the window asks. settings_ is read
 * after each start() as the settings of the window just started. ModalWatcher collects the names
 * of modal windows opened during a test, and can inspect each one as it opens. The last test only
 * writes screenshots when an environment variable names a folder.
 */
#include "app/MainWindowFixture.h"
#include "core/FieldCatalogue.h"
#include "core/IniFile.h"
#include "help/HelpTopics.h"
#include "help/THelpWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using test_support::MainWindowTest;
using test_support::ModalWatcher;

// With no settings file, start-up creates MASTER.DBF in the data folder, selects NEWINDEX and
// shows no message; closing the window writes the settings file that is checked at the end.
TEST_F(MainWindowTest, FirstStartCreatesTheDefaultDatabaseSortedByCategory) {
    auto main = start();
    ASSERT_FALSE(main->startupFailed());
    main->show();
    EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/MASTER.DBF")));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel Inventory 95 (MASTER)"));
    EXPECT_EQ(main->table().selectedIndex(), "NEWINDEX");
    EXPECT_EQ(main->sortExpression(), "Upper(Left(Category,20))");
    EXPECT_EQ(count(*main), QStringLiteral("0"));
    // With an empty recent-files list, the separator and the recent file items stay hidden; items
    // 1 and 5 are checked here.
    EXPECT_FALSE(child<QAction>(*main, "MenuExitSep")->isVisible());
    for (const char* item : {"MenuLastFile1", "MenuLastFile5"})
        EXPECT_FALSE(child<QAction>(*main, item)->isVisible());
    EXPECT_TRUE(messages_.messages().empty());
    main->close();
    // The first shutdown writes a complete settings file naming the database.
    core::IniFile ini;
    ASSERT_TRUE(ini.load(iniPath()));
    EXPECT_EQ(ini.value("Misc", "Last Database"),
              (dataFolder() + QStringLiteral("/MASTER.DBF")).toStdString());
    EXPECT_EQ(ini.value("Sort Order", "Primary Sort"), "12");
}

// The categories differ only in case, so the sort on Upper(Left(Category,20)) puts both Furniture
// rows before Lighting.
TEST_F(MainWindowTest, RecordsShowInSortOrderAndDeleteAsksFirst) {
    const QString path =
        makeDatabase(QStringLiteral("HOME.DBF"),
                     {{"Lamp", "Lighting"}, {"Chair", "Furniture"}, {"Desk", "furniture"}});
    {
        // Settings saved before start() name HOME.DBF as the last database, so start-up opens it
        // instead of creating MASTER; the block keeps the local copy out of the rest of the test.
        core::Settings settings;
        settings.LastDatabase = path.toStdString();
        settings.StartDirectory = QDir::currentPath();
        ASSERT_TRUE(core::SaveSettings(settings, core::SettingsFilePath()));
    }
    auto main = start();
    main->show();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel Inventory 95 (HOME)"));
    EXPECT_EQ(count(*main), QStringLiteral("3"));
    EXPECT_EQ(column0(*main, 0), QStringLiteral("Chair")); // Furniture, case-blind
    EXPECT_EQ(column0(*main, 1), QStringLiteral("Desk"));
    EXPECT_EQ(column0(*main, 2), QStringLiteral("Lamp"));

    // The queued No answers the confirmation, so this DoDelete records the message but leaves all
    // three records.
    messages_.queueAnswer(core::MessageButton::No);
    main->DoDelete();
    EXPECT_EQ(messages_.messages().back().text, QStringLiteral("Delete this record?"));
    EXPECT_EQ(messages_.messages().back().caption, QStringLiteral("Confirm"));
    EXPECT_EQ(count(*main), QStringLiteral("3"));
    // With Yes queued, the current row is deleted; at start it is row 0, so Desk moves up into row
    // 0.
    messages_.queueAnswer(core::MessageButton::Yes);
    main->DoDelete(); // the first row, Chair
    EXPECT_EQ(count(*main), QStringLiteral("2"));
    EXPECT_EQ(column0(*main, 0), QStringLiteral("Desk"));
}

// A second Table opened shared on the same file adds a record; the main window shows it only after
// its navigator's refresh button is clicked.
TEST_F(MainWindowTest, TheNavigatorsRefreshShowsWhatAnotherCopyAdded) {
    const QString path = makeDatabase(QStringLiteral("HOME.DBF"), {{"Lamp", "Lighting"}});
    {
        core::Settings settings;
        settings.LastDatabase = path.toStdString();
        settings.StartDirectory = QDir::currentPath();
        ASSERT_TRUE(core::SaveSettings(settings, core::SettingsFilePath()));
    }
    auto main = start();
    main->show();
    EXPECT_EQ(count(*main), QStringLiteral("1"));
    {
        // The inner block destroys this table before the refresh, so its insert has been posted
        // and the table released.
        dbase::Table other; // another copy of the program, sharing the table
        other.openFile(path.toStdString(), dbase::ShareMode::Shared, dbase::Access::ReadWrite);
        other.selectIndex("NEWINDEX");
        other.insert();
        other.setText(other.fieldIndex("Item"), "Armchair");
        other.setText(other.fieldIndex("Category"), "Furniture");
        other.post();
    }
    child<QToolButton>(*main, "NavRefresh")->click();
    EXPECT_EQ(count(*main), QStringLiteral("2"));
    // Armchair's category, Furniture, sorts before Lighting, so the new record takes row 0 ahead
    // of Lamp.
    EXPECT_EQ(column0(*main, 0), QStringLiteral("Armchair"));
}

TEST_F(MainWindowTest, EndSearchControlsFollowTheSearch) {
    auto main = start();
    main->show();
    // Lettered-button mode is chosen so that EndSearchButton is one of the controls whose state is
    // checked.
    child<QAction>(*main, "MenuButtons")->trigger();
    EXPECT_FALSE(child<QAction>(*main, "MenuEndSearch")->isEnabled());
    EXPECT_FALSE(child<QLabel>(*main, "SearchOnLabel")->isVisible());
    // EnableEndSearch sets SearchActive and enables the menu item and the button, and shows the
    // search label; DoEndSearch undoes each of these.
    main->EnableEndSearch();
    EXPECT_TRUE(settings_->SearchActive);
    EXPECT_TRUE(child<QAction>(*main, "MenuEndSearch")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*main, "EndSearchButton")->isEnabled());
    EXPECT_TRUE(child<QLabel>(*main, "SearchOnLabel")->isVisible());
    main->DoEndSearch();
    EXPECT_FALSE(settings_->SearchActive);
    EXPECT_FALSE(child<QToolButton>(*main, "EndSearchSpeed")->isEnabled());
    EXPECT_FALSE(child<QLabel>(*main, "SearchOnLabel")->isVisible());
    // Ending a search leaves the database open.
    EXPECT_TRUE(main->table().isOpen());
}

// The label font gives every label its face and weight; the search mark takes the face but
// stays bold, at the first showing and after a label font is chosen.
TEST_F(MainWindowTest, TheSearchMarkStaysBoldWhateverTheLabelFont) {
    auto main = start();
    main->show();
    // The mark only shows during a search, so one is started before its font is checked.
    main->EnableEndSearch();
    auto* mark = child<QLabel>(*main, "SearchOnLabel");
    EXPECT_TRUE(mark->font().bold()) << "the plain label font of the first start";
    struct Case {
        const char* name;
        bool bold;
        bool italic;
    };
    // Three chosen fonts: plain, italic only, and bold only; the mark must come out bold in every
    // case.
    const Case cases[] = {{"plain", false, false}, {"italic", false, true}, {"bold", true, false}};
    for (const Case& c : cases) {
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setBold(c.bold);
        chosen.setItalic(c.italic);
        // The queued choice answers the font dialog that MenuLabelFont opens next, with black as
        // the color.
        dialogs_.queueFont(core::FontChoice{chosen, Qt::black});
        child<QAction>(*main, "MenuLabelFont")->trigger();
        EXPECT_EQ(mark->font().family(), QStringLiteral("DejaVu Serif")) << c.name;
        EXPECT_EQ(mark->font().italic(), c.italic) << c.name;
        EXPECT_TRUE(mark->font().bold()) << c.name;
        // QFontInfo reports the font as resolved for drawing, so this checks the weight actually
        // used and not only the requested flag.
        EXPECT_TRUE(QFontInfo(mark->font()).bold()) << c.name << ": drawn bold";
        // The other labels follow the label font, weight and all.
        EXPECT_EQ(child<QLabel>(*main, "CountLabel")->font().bold(), c.bold) << c.name;
    }
}

// The recent-files list counts from slot 1; opening a database pushes the one that was open into
// slot 1 and moves the others down.
TEST_F(MainWindowTest, SwitchingDatabasesKeepsTheRecentFilesList) {
    const QString a = makeDatabase(QStringLiteral("A.DBF"), {{"Alpha", "X"}});
    const QString b = makeDatabase(QStringLiteral("B.DBF"), {{"Beta", "Y"}, {"Gamma", "Z"}});
    // FOREIGN.DBF is a dBase table with a single Name field, which the program refuses further
    // down.
    dbase::Table::create(file(QStringLiteral("FOREIGN.DBF")).toStdString(),
                         std::vector<dbase::FieldDef>{{"Name", 'C', 10, 0, 0}});
    auto main = start();
    main->show();
    const QString master = dataFolder() + QStringLiteral("/MASTER.DBF");

    dialogs_.queueFileName(a);
    main->DoOpen();
    // The dialog starts where the open database is, here the data folder.
    EXPECT_EQ(dialogs_.fileDialogs().back().request.directory, dataFolder());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel Inventory 95 (A)"));
    // MASTER was open before A, so it now fills slot 1, and the first recent item shows "&1   "
    // followed by its path, the ampersand giving the item its keyboard mnemonic.
    EXPECT_EQ(settings_->RecentFiles[1], master.toStdString());
    EXPECT_TRUE(child<QAction>(*main, "MenuExitSep")->isVisible());
    EXPECT_EQ(child<QAction>(*main, "MenuLastFile1")->text(), QStringLiteral("&1   ") + master);

    dialogs_.queueFileName(b);
    main->DoOpen();
    EXPECT_EQ(count(*main), QStringLiteral("2"));
    // After opening A and then B, the list reads 1 = A and 2 = MASTER.
    EXPECT_EQ(settings_->RecentFiles[1], a.toStdString());
    EXPECT_EQ(settings_->RecentFiles[2], master.toStdString());

    main->OpenSaveFile(a); // back to A: B on top, A leaves the list
    // Before this call B is open and the list reads 1 = A, 2 = MASTER; opening A puts B first and
    // drops A, so MASTER stays second and slot 3 is empty.
    EXPECT_EQ(settings_->RecentFiles[1], b.toStdString());
    EXPECT_EQ(settings_->RecentFiles[2], master.toStdString());
    EXPECT_EQ(settings_->RecentFiles[3], "");

    // Refusals change nothing.
    dialogs_.queueFileName(file(QStringLiteral("NOTES.TXT")));
    // A file that is not .DBF is refused on its type alone; FOREIGN.DBF is refused for its layout
    // with a different message.
    main->DoOpen();
    EXPECT_EQ(messages_.messages().back().text, QStringLiteral("Invalid file type selected."));
    dialogs_.queueFileName(file(QStringLiteral("FOREIGN.DBF")));
    main->DoOpen();
    EXPECT_TRUE(messages_.messages().back().text.startsWith(
        QStringLiteral("This DBase file was not created")));
    // An empty name stands for a cancelled dialog; the title afterwards shows that A is still open
    // after all three refusals.
    dialogs_.queueFileName(QString()); // cancelled
    main->DoOpen();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel Inventory 95 (A)"));

    // A new database replaces the open one and is empty.
    dialogs_.queueFileName(file(QStringLiteral("NEW.DBF")));
    main->DoNew();
    EXPECT_EQ(dialogs_.fileDialogs().back().request.directory, home_.path()); // where A is
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel Inventory 95 (NEW)"));
    EXPECT_EQ(count(*main), QStringLiteral("0"));
    // DoNew also pushes the database that was open, A, into slot 1.
    EXPECT_EQ(settings_->RecentFiles[1], a.toStdString());
}

// A foreign last database gives its own message, then the prompt to choose a new file, then the
// open dialog; picking the foreign file again repeats the first message, and GOOD ends the loop.
TEST_F(MainWindowTest, AnInvalidLastDatabaseAsksForAnotherUntilOneIsValid) {
    const QString foreign = file(QStringLiteral("FOREIGN.DBF"));
    dbase::Table::create(foreign.toStdString(),
                         std::vector<dbase::FieldDef>{{"Name", 'C', 10, 0, 0}});
    const QString good = makeDatabase(QStringLiteral("GOOD.DBF"), {{"Item", "Cat"}});
    {
        core::Settings settings;
        settings.LastDatabase = foreign.toStdString();
        settings.StartDirectory = QDir::currentPath();
        ASSERT_TRUE(core::SaveSettings(settings, core::SettingsFilePath()));
    }
    dialogs_.queueFileName(foreign); // another foreign file does not leave the loop
    dialogs_.queueFileName(good);
    auto main = start();
    ASSERT_FALSE(main->startupFailed());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel Inventory 95 (GOOD)"));
    const auto& shown = messages_.messages();
    // Exactly three messages, in the order: the foreign file, the prompt, the foreign file chosen
    // again.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("This DBase file was not created")));
    EXPECT_EQ(shown[1].text,
              QStringLiteral("The last database used as recorded in the INI file is not a valid "
                             "Vantorel Inventory 95 file.  You will need to choose a new file."));
    EXPECT_TRUE(shown[2].text.startsWith(QStringLiteral("This DBase file was not created")));
    // No queued answers are left, so the dialog was asked twice: once for the foreign file and
    // once for GOOD.
    EXPECT_EQ(dialogs_.pendingAnswers(), 0);
}

// Cancelling the start-up open dialog is the way out: the program ends and leaves the settings
// file as it was.
TEST_F(MainWindowTest, CancellingTheStartUpOpenDialogEndsTheProgram) {
    const QString foreign = file(QStringLiteral("FOREIGN.DBF"));
    dbase::Table::create(foreign.toStdString(),
                         std::vector<dbase::FieldDef>{{"Name", 'C', 10, 0, 0}});
    // saveSettings writes settings that name the foreign file as the last database.
    saveSettings(foreign);
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The settings file's bytes are kept from before start() so they can be compared once the
    // window has closed.
    const QByteArray before = ini.readAll();
    ini.close();
    dialogs_.queueFileName(QString());
    auto main = start();
    EXPECT_TRUE(main->startupFailed());
    EXPECT_EQ(dialogs_.pendingAnswers(), 0);
    // Two messages, the foreign-file one and the prompt, come before the cancelled dialog.
    EXPECT_EQ(messages_.messages().size(), 2u);
    main->close();
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The file is byte for byte as before, so closing after a failed start writes no settings.
    EXPECT_EQ(ini.readAll(), before);
}

// A table that another copy holds exclusively cannot be opened; start-up reports it once, naming
// the file, and the open dialog then supplies FREE.
TEST_F(MainWindowTest, ADatabaseAnotherCopyHoldsAloneIsReportedAndAnotherChosen) {
    const QString held = makeDatabase(QStringLiteral("HELD.DBF"), {{"Item", "Cat"}});
    const QString free = makeDatabase(QStringLiteral("FREE.DBF"), {{"Other", "Cat"}});
    {
        core::Settings settings;
        settings.LastDatabase = held.toStdString();
        settings.StartDirectory = QDir::currentPath();
        ASSERT_TRUE(core::SaveSettings(settings, core::SettingsFilePath()));
    }
    dbase::Table other; // another copy of the program, with the table for its sole use
    // This table stays open until the test ends, so the lock is held throughout start().
    other.openFile(held.toStdString(), dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    dialogs_.queueFileName(free);
    auto main = start();
    ASSERT_FALSE(main->startupFailed());
    // Only one message is expected, so a held file does not also get the invalid-file prompt.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel Inventory 95 (FREE)"));
    // Held is not invalid: the user is told who has it, and nothing else.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("HELD.DBF")))
        << messages_.messages()[0].text.toStdString();
}

// The /browse switch turns BrowseMode on and turns grid editing off for this run only; the stored
// Yes for field editing survives the close.
TEST_F(MainWindowTest, BrowseModeDisablesChangesButKeepsTheStoredGridSetting) {
    {
        core::Settings settings;
        settings.StartDirectory = QDir::currentPath();
        settings.GridFieldEditing = true;
        ASSERT_TRUE(core::SaveSettings(settings, core::SettingsFilePath()));
    }
    auto main = start({QStringLiteral("/browse")});
    EXPECT_TRUE(settings_->BrowseMode);
    EXPECT_FALSE(settings_->GridFieldEditing);
    // Every command that changes data or files is disabled; opening another database stays
    // allowed.
    for (const char* item : {"MenuAdd", "MenuCopy", "MenuDelete", "MenuBackup", "MenuRestore",
                             "MenuViewer", "MenuImport", "MenuSearchReplace"})
        EXPECT_FALSE(child<QAction>(*main, item)->isEnabled()) << item;
    EXPECT_FALSE(child<QToolButton>(*main, "DeleteSpeed")->isEnabled());
    // The navigator hides its editing and refresh buttons but keeps the movement buttons such as
    // NavNext.
    for (const char* button :
         {"NavInsert", "NavDelete", "NavEdit", "NavPost", "NavCancel", "NavRefresh"})
        EXPECT_TRUE(child<QToolButton>(*main, button)->isHidden()) << button;
    EXPECT_FALSE(child<QToolButton>(*main, "NavNext")->isHidden());
    EXPECT_TRUE(child<QAction>(*main, "MenuOpen")->isEnabled());
    main->close();
    core::IniFile ini;
    ASSERT_TRUE(ini.load(iniPath()));
    EXPECT_EQ(ini.value("Grid Options", "Field Editing"), "Yes");

    // /browse and /BROWSE both switch browse mode on, but /BROWSEX does not, so the whole switch
    // has to match.
    auto other = start({QStringLiteral("/BROWSEX")});
    EXPECT_FALSE(settings_->BrowseMode);
    EXPECT_TRUE(child<QAction>(*other, "MenuDelete")->isEnabled());
}

TEST_F(MainWindowTest, OptionsSurviveARestart) {
    // The size given to start() is the screen size that the resolution options are checked
    // against.
    auto main = start({}, QSize(800, 600));
    main->show();
    child<QAction>(*main, "MenuButtons")->trigger();
    EXPECT_TRUE(child<QPushButton>(*main, "AddButton")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*main, "EndSearchButton")->isEnabled()); // no search yet
    // In lettered-button mode the speed panel is hidden.
    EXPECT_FALSE(child<QWidget>(*main, "SpeedPanel")->isVisible());
    child<QAction>(*main, "MenuDateDMYDotYr")->trigger();
    // An 800 by 600 screen refuses 1024 by 768 with a message and keeps the 640 by 480 check that
    // was already set.
    child<QAction>(*main, "N1024x768")->trigger(); // too big for this screen
    EXPECT_EQ(messages_.messages().back().text,
              QStringLiteral("Your current screen resolution does not support 1024 x 768 pixels."));
    EXPECT_TRUE(child<QAction>(*main, "N640x480")->isChecked());
    child<QAction>(*main, "N800x600")->trigger();
    EXPECT_EQ(settings_->ScaleFactor, 1.25);
    // The window is resized before closing so that the restart can show that its width was stored.
    main->resize(700, 500);
    main->close();

    auto again = start({}, QSize(800, 600));
    // ButtonBar is 2 for the lettered buttons chosen above; the date menu choice is stored as 12
    // and restored as checked.
    EXPECT_EQ(settings_->ButtonBar, 2);
    EXPECT_EQ(settings_->DateFormat, 12);
    EXPECT_TRUE(child<QAction>(*again, "MenuDateDMYDotYr")->isChecked());
    EXPECT_TRUE(child<QAction>(*again, "N800x600")->isChecked());
    EXPECT_EQ(again->width(), 700);
    // On a smaller screen the stored size stays stored but the run uses 640.
    again->close();
    auto small = start({}, QSize(640, 480));
    EXPECT_TRUE(child<QAction>(*small, "N640x480")->isChecked());
    // On a 640 by 480 screen the 800 size cannot be used, so 640 is checked while WindowSize still
    // holds 800.
    EXPECT_EQ(settings_->WindowSize, 800);
}

// The index file is overwritten with junk after the index is added; start-up rebuilds it, so the
// sort puts "a" (category 1) before "b" and verification finds nothing wrong.
TEST_F(MainWindowTest, ADamagedIndexIsRebuiltAtStartUp) {
    const QString path = makeDatabase(QStringLiteral("HOME.DBF"), {{"b", "2"}, {"a", "1"}});
    {
        dbase::Table t;
        t.openFile(path.toStdString(), dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        t.addIndex("NEWINDEX", "Upper(Left(Category,20))");
    }
    QFile mdx(file(QStringLiteral("HOME.MDX")));
    ASSERT_TRUE(mdx.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mdx.write("garbage");
    mdx.close();
    {
        core::Settings settings;
        settings.LastDatabase = path.toStdString();
        settings.StartDirectory = QDir::currentPath();
        ASSERT_TRUE(core::SaveSettings(settings, core::SettingsFilePath()));
    }
    auto main = start();
    main->show();
    EXPECT_EQ(main->table().selectedIndex(), "NEWINDEX");
    EXPECT_EQ(column0(*main, 0), QStringLiteral("a"));
    EXPECT_EQ(main->table().verifyIndexes(), "");
}

TEST_F(MainWindowTest, AnUnwritableDataFolderEndsTheProgramWithAMessage) {
    // A plain file named data sits where the data folder has to be created, so start-up fails.
    QFile blocker(file(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the data folder should go
    blocker.close();
    auto main = start();
    EXPECT_TRUE(main->startupFailed());
    // The failure gives one message, captioned Error, whose text contains the folder's name.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("vantorel-inventory")));
}

// A command is one QAction: its speed button carries it, its lettered button (and the
// navigator's insert and delete) run it, and all follow its enabled state.
TEST_F(MainWindowTest, MenuItemSpeedButtonAndLetteredButtonShareOneCommand) {
    auto main = start();
    main->show();
    // Lettered-button mode is switched on before the buttons listed below are checked.
    child<QAction>(*main, "MenuButtons")->trigger();
    struct Way {
        const char* item;
        const char* speed;
        const char* button;
    };
    // Each row pairs a menu action with its speed button and its lettered or navigator button,
    // where null means it has none; MenuAdd and MenuDelete come twice, the second time for the
    // navigator.
    const Way ways[] = {{"MenuNew", "NewSpeed", nullptr},
                        {"MenuOpen", "OpenSpeed", nullptr},
                        {"MenuAdd", "AddSpeed", "AddButton"},
                        {"MenuEdit", "EditSpeed", "EditButton"},
                        {"MenuCopy", "CopySpeed", "CopyButton"},
                        {"MenuDelete", "DeleteSpeed", "DeleteButton"},
                        {"MenuImport", "ImportSpeed", nullptr},
                        {"MenuExport", "ExportSpeed", nullptr},
                        {"MenuSearch", "SearchSpeed", "SearchButton"},
                        {"MenuEndSearch", "EndSearchSpeed", "EndSearchButton"},
                        {"MenuFind", "LocateSpeed", nullptr},
                        {"MenuFindNext", "LocateNextSpeed", nullptr},
                        {"MenuReports", "ReportSpeed", "ReportButton"},
                        {"MenuViewer", "ViewerSpeed", "ViewerButton"},
                        {"MenuAllColor", "ColorSpeed", nullptr},
                        {"MenuSortOrder", "SpeedSetOrder", nullptr},
                        {"MenuContents", "HelpSpeed", "HelpButton"},
                        {"MenuExit", nullptr, "ButtonExit"},
                        {"MenuAdd", nullptr, "NavInsert"},
                        {"MenuDelete", nullptr, "NavDelete"}};
    for (const Way& way : ways) {
        QAction* action = child<QAction>(*main, way.item);
        if (way.speed) {
            auto* speed = child<QToolButton>(*main, way.speed);
            EXPECT_EQ(speed->defaultAction(), action) << way.speed;
            // The speed button's hint serves as both its tool tip and its accessible name.
            EXPECT_EQ(speed->toolTip(), speed->accessibleName()) << way.speed; // the hint
        }
        if (!way.button) continue;
        auto* button = child<QAbstractButton>(*main, way.button);
        // Cutting the action's connections to the window keeps the command's handler from running,
        // so the spy counts only triggers.
        action->disconnect(main.get()); // the command itself need not run here
        QSignalSpy ran(action, &QAction::triggered);
        // The click while enabled triggers the action; the click after disabling must not, so the
        // count has to be exactly 1.
        action->setEnabled(true);
        EXPECT_TRUE(button->isEnabled()) << way.button;
        button->click();
        action->setEnabled(false);
        EXPECT_FALSE(button->isEnabled()) << way.button;
        button->click();
        EXPECT_EQ(ran.count(), 1) << way.button;
    }
}

// The first start writes the built-in reports; Reports and File, Print show the report window,
// in browse mode too.
TEST_F(MainWindowTest, ReportsOpenTheReportWindowWithTheBuiltInReports) {
    saveSettings(
        makeDatabase(QStringLiteral("HOME.DBF"), {{"Lamp", "Lights"}, {"Desk", "Office"}}));
    // Browse mode is on here, yet Reports and Print stay enabled.
    auto main = start({QStringLiteral("/BROWSE")});
    main->show();
    // The built-in reports file written at first start must have exactly this size.
    EXPECT_EQ(QFileInfo(dataFolder() + QStringLiteral("/TALBEX.URP")).size(), 164976);
    QStringList reportNames;
    // Each modal window that has a ReportBox list adds that list's names, so the names from both
    // openings pile up.
    test_support::ModalWatcher watcher([&](QWidget* window) {
        if (auto* list = window->findChild<QListWidget*>(QStringLiteral("ReportBox")))
            for (int i = 0; i < list->count(); ++i)
                reportNames << list->item(i)->text();
    });
    for (const char* item : {"MenuReports", "MenuPrint"}) {
        QAction* action = child<QAction>(*main, item);
        EXPECT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }
    EXPECT_EQ(watcher.opened(),
              (QStringList{QStringLiteral("TMyReport"), QStringLiteral("TMyReport")}));
    // Two openings give 16 names; the eighth is the Statistics/Summary Report.
    ASSERT_EQ(reportNames.size(), 16);
    EXPECT_EQ(reportNames[7], QStringLiteral("Statistics/Summary Report"));
    EXPECT_TRUE(messages_.messages().empty());
}

// Every way to the help opens its contents page; the tips and the about box open their windows.
// The two product information items have nothing to show yet.
TEST_F(MainWindowTest, HelpOpensItsContentsAndTheInformationWindows) {
    auto main = start();
    main->show();
    test_support::ModalWatcher watcher;
    // The enable states of the help items are the same in speed-button mode and in lettered-button
    // mode.
    for (const char* mode : {"MenuSpeed", "MenuButtons"}) {
        child<QAction>(*main, mode)->trigger();
        for (const char* item : {"MenuOtherProd", "MenuOrder"})
            EXPECT_FALSE(child<QAction>(*main, item)->isEnabled()) << item;
        for (const char* item : {"MenuContents", "MenuTips", "MenuAbout"})
            EXPECT_TRUE(child<QAction>(*main, item)->isEnabled()) << item;
    }
    child<QPushButton>(*main, "HelpButton")->click();
    // The help window is a single instance, found through THelpWindow::instance() after each way
    // of opening it.
    ASSERT_NE(THelpWindow::instance(), nullptr);
    EXPECT_TRUE(THelpWindow::instance()->isVisible());
    EXPECT_EQ(THelpWindow::instance()->currentTopic(), help::ContentsTopic());
    THelpWindow::instance()->close();
    // Speed-button mode is needed for HelpSpeed; the help window was closed, so it is visible
    // again only if the click reopened it.
    child<QAction>(*main, "MenuSpeed")->trigger();
    child<QToolButton>(*main, "HelpSpeed")->click();
    EXPECT_TRUE(THelpWindow::instance()->isVisible());
    THelpWindow::instance()->close();

    // F1 anywhere in the main window: its help.
    QApplication::setActiveWindow(main.get());
    // F1 is sent to the grid, which has the focus, with the main window made active first.
    QTest::keyClick(main->findChild<QTableView*>(QStringLiteral("ViewerGrid")), Qt::Key_F1);
    EXPECT_TRUE(THelpWindow::instance()->isVisible());
    THelpWindow::instance()->close();

    child<QAction>(*main, "MenuTips")->trigger();
    child<QAction>(*main, "MenuAbout")->trigger();
    // Tips and About each open one modal window, recorded in the order they were triggered.
    EXPECT_EQ(watcher.opened(),
              (QStringList{QStringLiteral("TTipOfDay"), QStringLiteral("TAboutBox")}));
}

// The desktop adds a display name to every window title; the program sets none, so the title is
// "Vantorel Inventory 95 (MASTER)" alone.
TEST(ApplicationNamesTest, NoDisplayNameForTheDesktopToAddToTitles) {
    // SetApplicationNames sets the application name and the desktop file name, and gives the
    // application a window icon.
    SetApplicationNames();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Vantorel Inventory"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.vantorel.Inventory"));
    EXPECT_FALSE(QApplication::windowIcon().pixmap(32, 32).isNull());
    // A display name that was never set follows the application name.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    // The names are set again for the tests that follow.
    SetApplicationNames();
}

// Whatever the button bar, the keyboard starts in the records; Enter or a double click opens the
// current record in the edit window.
TEST_F(MainWindowTest, EnterOrADoubleClickOnARowOpensItsRecord) {
    const QString path =
        makeDatabase(QStringLiteral("HOME.DBF"), {{"Lamp", "Lighting"}, {"Chair", "Furniture"}});
    // Modes 1 to 3 cover the speed buttons, the lettered buttons and no buttons, as the screenshot
    // loop maps them; the grid must have the focus in each.
    for (int mode = 1; mode <= 3; ++mode) {
        saveSettings(path, [&](core::Settings& s) { s.ButtonBar = mode; });
        auto main = start();
        main->show();
        EXPECT_EQ(main->focusWidget(), child<QTableView>(*main, "ViewerGrid"))
            << "button bar " << mode;
        main->close();
    }
    auto main = start();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    auto* grid = child<QTableView>(*main, "ViewerGrid");
    QStringList items;
    ModalWatcher watcher([&](QWidget* window) {
        if (auto* item = window->findChild<QLineEdit*>(QStringLiteral("Item")))
            items << item->text();
    });
    // Row 1 holds Lamp, because Chair's category, Furniture, sorts first.
    grid->setCurrentIndex(main->model()->index(1, 0)); // Lamp, after Chair (Furniture)
    QTest::keyClick(grid, Qt::Key_Return);
    const QPoint chair = grid->visualRect(main->model()->index(0, 0)).center();
    // The single click makes Chair current, and the double click on it then opens its record.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, chair);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, chair);
    EXPECT_EQ(watcher.opened(),
              QStringList({QStringLiteral("TMyEdit"), QStringLiteral("TMyEdit")}));
    // Each edit window's Item field showed the record it was opened for: Lamp by Enter, Chair by
    // the double click.
    EXPECT_EQ(items, QStringList({QStringLiteral("Lamp"), QStringLiteral("Chair")}));
}

// Where the grid edits cells in place, a double click edits the cell and Enter ends that edit;
// neither opens the edit window.
TEST_F(MainWindowTest, EnterInACellBeingEditedStaysInTheGrid) {
    const QString path = makeDatabase(QStringLiteral("HOME.DBF"), {{"Lamp", "Lighting"}});
    // GridFieldEditing makes the grid edit cells in place.
    saveSettings(path, [](core::Settings& s) { s.GridFieldEditing = true; });
    auto main = start();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    auto* grid = child<QTableView>(*main, "ViewerGrid");
    ModalWatcher watcher;
    const QModelIndex cell = main->model()->index(0, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    // The double click moved the focus to an editor inside the grid, which the keys below are sent
    // to.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    ASSERT_TRUE(grid->isAncestorOf(editor));
    // End followed by "s" appends to the text, and Return commits the edit, turning Lamp into
    // Lamps.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("s"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The short wait lets the committed edit reach the model before it is read.
    QTest::qWait(50);
    EXPECT_EQ(watcher.opened(), QStringList());
    EXPECT_EQ(column0(*main, 0), QStringLiteral("Lamps"));
}

// Pictures of the window for people to look at: written when VANTOREL_SCREENSHOTS names a folder.
TEST_F(MainWindowTest, Screenshots) {
    const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "VANTOREL_SCREENSHOTS not set";
    const QString path = makeDatabase(QStringLiteral("HOME.DBF"), {{"Lamp", "Lighting"},
                                                                   {"Armchair", "Furniture"},
                                                                   {"Television", "Electronics"},
                                                                   {"Caf\xe9 table", "Furniture"}});
    saveSettings(path);
    auto main = start();
    main->resize(640, 480);
    main->show();
    main->EnableEndSearch(); // every control of the header row in its place
    for (int mode = 1; mode <= 3; ++mode) {
        // Mode 1 is speed buttons, 2 is lettered buttons and 3 is no buttons; each mode gets a
        // full-size shot and a smallest-size shot.
        child<QAction>(*main, mode == 1   ? "MenuSpeed"
                              : mode == 2 ? "MenuButtons"
                                          : "MenuNoButtons")
            ->trigger();
        main->resize(640, 480);
        // Each wait lets the layout settle after the resize before grab() takes the picture.
        QTest::qWait(50);
        main->grab().save(folder + QStringLiteral("/main-mode%1.png").arg(mode));
        main->resize(1, 1); // as small as the window allows
        QTest::qWait(50);
        main->grab().save(folder + QStringLiteral("/main-mode%1-smallest.png").arg(mode));
    }
    // The search is ended before the larger shot, so this picture shows the header row without the
    // search controls.
    main->DoEndSearch();
    main->resize(900, 600);
    QTest::qWait(50);
    main->grab().save(folder + QStringLiteral("/main-resized.png"));
}
