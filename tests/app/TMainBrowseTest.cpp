// Browse mode, and a database the user may not write, change nothing whatever the user does.

#include "app/MainWindowFixture.h"
#include "core/IniFile.h"
#include "support/RunProcess.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

using test_support::MainWindowTest;
using test_support::ModalWatcher;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Everything a change could reach: the table, its index and the settings the viewer keeps.
struct Snapshot {
    QByteArray table, index, settings;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const QString& table, const QString& index, const core::Settings& settings,
                  const QString& scratch) {
    core::SaveSettings(settings, scratch);
    return {bytesOf(table), bytesOf(index), bytesOf(scratch)};
}

// The record-changing commands of the main window: the menu item, its speed and lettered button.
struct Way {
    const char* item;
    const char* speed;
    const char* button;
};
constexpr Way kChanges[] = {
    {"MenuAdd", "AddSpeed", "AddButton"},
    {"MenuCopy", "CopySpeed", "CopyButton"},
    {"MenuDelete", "DeleteSpeed", "DeleteButton"},
    {"MenuImport", "ImportSpeed", nullptr},
    {"MenuViewer", "ViewerSpeed", "ViewerButton"},
    {"MenuBackup", nullptr, nullptr},
    {"MenuRestore", nullptr, nullptr},
    {"MenuSearchReplace", nullptr, nullptr},
    {"MenuMaintainBrand", nullptr, nullptr},
    {"MenuMaintainLocation", nullptr, nullptr},
    {"MenuMaintainBought", nullptr, nullptr},
    {"MenuMaintainCategory", nullptr, nullptr},
    {"MenuMaintainOwner", nullptr, nullptr},
};

void activate(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

// Every way to change a record or the viewer is tried in browse mode: menu items, their
// shortcuts, speed buttons, lettered buttons, navigator buttons, the grid's editing keys and a
// double click. The table's bytes and the settings stay as they were; only the read-only edit
// window and the search window (a kept command, to show that shortcuts do arrive) open.
TEST_F(MainWindowTest, BrowseModeChangesNothingWhateverTheUserDoes) {
    const QString path =
        makeDatabase(QStringLiteral("HOME.DBF"), {{"Lamp", "Lighting"}, {"Chair", "Furniture"}});
    saveSettings(path, [](core::Settings& s) { s.GridFieldEditing = true; });
    auto main = start({QStringLiteral("/BROWSE")});
    activate(*main);
    auto* grid = child<QTableView>(*main, "ViewerGrid");
    const QString scratch = file(QStringLiteral("settings.ini"));
    const Snapshot before = snapshot(path, file(QStringLiteral("HOME.MDX")), *settings_, scratch);
    for (int i = 0; i < 20; ++i)
        messages_.queueAnswer(core::MessageButton::Yes); // a delete that asks gets Yes
    ModalWatcher watcher([](QWidget* window) { QTest::keyClicks(window, QStringLiteral("zz")); });
    // Shortcuts reach the window: the search, which browse mode keeps, opens.
    auto shortcutsArrive = [&] {
        watcher.clear();
        activate(*main);
        QTest::keySequence(main.get(), child<QAction>(*main, "MenuSearch")->shortcut());
        EXPECT_EQ(watcher.opened(), QStringList({QStringLiteral("TMySearch")}));
        watcher.clear();
        activate(*main);
    };

    shortcutsArrive();
    for (const Way& way : kChanges) {
        QAction* item = child<QAction>(*main, way.item);
        EXPECT_FALSE(item->isEnabled()) << way.item;
        item->trigger();
        if (!item->shortcut().isEmpty()) QTest::keySequence(main.get(), item->shortcut());
    }
    shortcutsArrive();
    EXPECT_FALSE(child<QMenu>(*main, "MenuMaintain")->menuAction()->isEnabled());
    for (int mode = 1; mode <= 2; ++mode) {
        child<QAction>(*main, mode == 1 ? "MenuSpeed" : "MenuButtons")->trigger();
        for (const Way& way : kChanges) {
            const char* name = mode == 1 ? way.speed : way.button;
            if (!name) continue;
            auto* button = child<QAbstractButton>(*main, name);
            EXPECT_TRUE(button->isVisible()) << name;
            EXPECT_FALSE(button->isEnabled()) << name;
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    for (const char* name :
         {"NavInsert", "NavDelete", "NavEdit", "NavPost", "NavCancel", "NavRefresh"}) {
        auto* button = child<QToolButton>(*main, name);
        EXPECT_TRUE(button->isHidden()) << name;
        button->click(); // what a hidden button would do if it could be reached
    }
    EXPECT_EQ(watcher.opened(), QStringList());

    // The keys must reach the grid itself: an editor that opened would take the focus from it.
    activate(*main);
    grid->setFocus();
    for (int i = 0; i < 100 && QApplication::focusWidget() != grid; ++i) QTest::qWait(10);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    grid->setCurrentIndex(main->model()->index(0, 0));
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_X), QKeySequence(Qt::Key_Space),
          QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Delete),
          QKeySequence(Qt::Key_Insert), QKeySequence(Qt::Key_Backspace)}) {
        QTest::keySequence(grid, key);
        EXPECT_EQ(QApplication::focusWidget(), grid)
            << key.toString().toStdString() << " opened a cell editor";
    }
    const int warranty = [&] {
        for (int c = 0; c < main->model()->columnCount(); ++c)
            if (main->model()->headerData(c, Qt::Horizontal).toString() ==
                QStringLiteral("Warranty"))
                return c;
        return 0;
    }();
    for (int column : {0, warranty}) {
        const QRect cell = grid->visualRect(main->model()->index(1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    activate(*main);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(watcher.opened(), QStringList({QStringLiteral("TMyEdit"), QStringLiteral("TMyEdit"),
                                             QStringLiteral("TMyEdit")}));

    for (const char* kept : {"MenuOpen", "MenuNew", "MenuEdit", "MenuSearch", "MenuFind",
                             "MenuFindNext", "MenuSortOrder", "MenuPack", "MenuRebuild"})
        EXPECT_TRUE(child<QAction>(*main, kept)->isEnabled()) << kept;
    EXPECT_EQ(count(*main), QStringLiteral("2"));
    child<QAction>(*main, "MenuSpeed")->trigger(); // the button bar as it was
    main->table().close();                         // nothing held back in the engine
    EXPECT_TRUE(snapshot(path, file(QStringLiteral("HOME.MDX")), *settings_, scratch) == before);
}

namespace {

// Tests of file permissions mean nothing to root, who may write anything: as root they run
// again as the user "nobody", and pass or fail with that run.
test_support::ProcessResult runAsNobody() {
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {127, "/proc/self/exe is missing"};
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return test_support::runCommand(std::string("cd / && /usr/sbin/runuser -u nobody -- '") + self +
                                    "' --gtest_filter=" + test->test_suite_name() + "." +
                                    test->name());
}

} // namespace

// A database in a folder the user may not write opens read-only, as in browse mode, and says so
// in the caption; a database the user may not even read is refused and the open one stays. Never
// is either called invalid, and the next start opens it again.
TEST_F(MainWindowTest, ADatabaseTheUserMayNotWriteOpensReadOnly) {
    if (::geteuid() == 0) {
        if (::access("/usr/sbin/runuser", X_OK) != 0)
            GTEST_SKIP() << "running as root and runuser is missing";
        const test_support::ProcessResult run = runAsNobody();
        // 126 and 127: "nobody" may not run this program (a build folder closed to others).
        if (run.exitCode == 126 || run.exitCode == 127)
            GTEST_SKIP() << "cannot run as nobody: " << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return;
    }
    const QString home = makeDatabase(QStringLiteral("HOME.DBF"), {{"Lamp", "Lighting"}});
    ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("shared")));
    const QString locked = makeDatabase(QStringLiteral("shared/LOCKED.DBF"),
                                        {{"Vase", "Pottery"}, {"Desk", "Furniture"}});
    {
        dbase::Table t;
        t.openFile(locked.toStdString(), dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        t.addIndex("NEWINDEX", "Upper(Left(Category,20))");
    }
    const QString lockedIndex = file(QStringLiteral("shared/LOCKED.MDX"));
    const QString unreadable = makeDatabase(QStringLiteral("SECRET.DBF"), {{"Ring", "Jewellery"}});
    ::chmod(QFile::encodeName(unreadable).constData(), 0);
    for (const QString& f : {locked, lockedIndex})
        ::chmod(QFile::encodeName(f).constData(), 0444);
    ::chmod(QFile::encodeName(file(QStringLiteral("shared"))).constData(), 0555);
    const QByteArray lockedBytes = bytesOf(locked), indexBytes = bytesOf(lockedIndex);

    saveSettings(locked, [](core::Settings& s) { s.GridFieldEditing = true; });
    for (int run = 0; run < 2; ++run) { // the next start opens it the same way
        auto main = start();
        ASSERT_FALSE(main->startupFailed());
        main->show();
        EXPECT_TRUE(messages_.messages().empty())
            << messages_.messages().front().text.toStdString();
        EXPECT_EQ(main->windowTitle(),
                  QStringLiteral("Vantorel Inventory 95 (LOCKED) [Read-Only]"));
        EXPECT_TRUE(main->databaseReadOnly());
        EXPECT_EQ(count(*main), QStringLiteral("2"));
        EXPECT_EQ(column0(*main, 0), QStringLiteral("Desk")); // in its index's order
        for (const char* off : {"MenuAdd", "MenuCopy", "MenuDelete", "MenuViewer", "MenuSortOrder",
                                "MenuPack", "MenuRebuild"})
            EXPECT_FALSE(child<QAction>(*main, off)->isEnabled()) << off;
        EXPECT_TRUE(child<QAction>(*main, "MenuEdit")->isEnabled()); // read-only in the edit window
        EXPECT_FALSE(settings_->GridFieldEditing);

        if (run == 0) {
            // Away to a database we may write: everything comes back.
            dialogs_.queueFileName(home);
            main->DoOpen();
            EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel Inventory 95 (HOME)"));
            EXPECT_FALSE(main->databaseReadOnly());
            EXPECT_TRUE(child<QAction>(*main, "MenuAdd")->isEnabled());
            EXPECT_TRUE(settings_->GridFieldEditing);
            // One we may not read is refused with the system's reason; HOME stays open.
            dialogs_.queueFileName(unreadable);
            main->DoOpen();
            ASSERT_EQ(messages_.messages().size(), 1u);
            EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("Permission denied")))
                << messages_.messages()[0].text.toStdString();
            EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantorel Inventory 95 (HOME)"));
            EXPECT_EQ(count(*main), QStringLiteral("1"));
            EXPECT_EQ(settings_->LastDatabase, home.toStdString());
            main->OpenSaveFile(locked);
            EXPECT_EQ(main->windowTitle(),
                      QStringLiteral("Vantorel Inventory 95 (LOCKED) [Read-Only]"));
            messages_.clear();
        }
        main->close();
        core::IniFile ini;
        ASSERT_TRUE(ini.load(iniPath()));
        EXPECT_EQ(ini.value("Grid Options", "Field Editing"), "Yes"); // the stored setting is kept
    }
    EXPECT_EQ(bytesOf(locked), lockedBytes);
    EXPECT_EQ(bytesOf(lockedIndex), indexBytes);

    // At start-up, one we may not read is not called invalid either, and the open dialog can be
    // cancelled.
    saveSettings(unreadable);
    messages_.clear();
    dialogs_.queueFileName(QString());
    auto main = start();
    EXPECT_TRUE(main->startupFailed());
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("Permission denied")));
    ::chmod(QFile::encodeName(file(QStringLiteral("shared"))).constData(),
            0755); // so the scratch folder goes
}
