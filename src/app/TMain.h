#pragma once

#include "app/MainLayout.h"
#include "backup/TBackupWindow.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportNumbers.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MainCommands;
class MainGrid;
class MainOptions;

namespace Ui {
class TMain;
}
namespace core {
class DialogService;
class MessageService;
} // namespace core
namespace viewing {
class InventoryModel;
}
namespace editing {
class PickLists;
}
class TMyEdit;
class TMyLocateDialog;
class TMySearch;

class TMyReport;
struct MainTableHost;

// Names the program to the desktop and gives its windows the program's icon. No display name is
// set: the desktop would add it to every window title ("... (MASTER) - Vantorel Inventory").
void SetApplicationNames();

// The main window: it owns the open inventory database and shows it in the viewer grid,
// carries the menus and buttons and routes every command. Creating it is the program's
// start-up, closing it the shutdown. Its parts live beside it: the command table
// (MainCommands), the placing of its controls (MainLayout), the grid (MainGrid), the Options
// menu (MainOptions) and the opening of its database (MainDatabase).
class TMain : public QMainWindow {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
        QStringList arguments; // the command line after the program name
        // The screen as start-up measures it; tests may give their own.
        std::optional<QSize> screenSize{};
        // Shows the tip of the day when the window is first activated, while the settings ask
        // for it. Off for tests, which must not meet a window they did not open.
        bool offerTips = false;
    };

    explicit TMain(Services services, QWidget* parent = nullptr);
    ~TMain() override;

    // True when start-up could not give the program a database (the default one could not be
    // created, or the user cancelled choosing one): the program ends at once.
    bool startupFailed() const { return startupFailed_; }

    // True while the open database may not be written by this user (a read-only file or
    // folder): it is shown as in browse mode.
    bool databaseReadOnly() const { return databaseReadOnly_; }

    // The windows that live for the whole run, made after the main window (whose start-up
    // must not use them).
    void createWindows();

    // Commands.
    void DoAdd();
    void DoEdit();
    void DoCopy();
    void DoNew();
    void DoOpen();
    void OpenSaveFile(const QString& path);
    void DoDelete();
    void DoExit();
    void DisplayCount();
    void SetMenuLastFiles();
    void SetButtonBar();
    void SetViewerOptions();
    void DoViewer();
    void DoSortOrder();
    void DoFind();
    void DoFindNext();
    void MenuPackClick();
    void MenuRebuildClick();
    void DisableEndSearch();
    void EnableEndSearch();
    void DoEndSearch();
    void DoSearch();
    void DoReports();
    void DoExport();
    void DoImport();
    void MenuSearchReplaceClick();
    // The color configuration for one kind of window (1 main, 2 edit, 3 search, 4 reports,
    // 5 configuration windows, 6 all of them).
    void DoColors(int kind);
    void DoHelp(const QString& keyword);
    void DoBackup();
    void DoRestore();
    void DoTips();
    void DoAbout();
    // The user fonts onto the window's controls, at once after a font is chosen.
    void SetFonts();

    dbase::Table& table() { return table_; }
    viewing::InventoryModel* model();
    editing::PickLists* pickLists() { return pickLists_.get(); }
    const QString& mdxPath() const { return mdxPath_; }
    const std::string& sortExpression() const { return sortExpression_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startUp();
    void updateCommands();
    void updateBrowseMode();
    MainLayout::NavigatorActions navigatorActions();
    void openChosen(const QString& chosen);
    bool chooseStartDatabase();
    void switchMainTable(bool rebuildIndex, bool testInUse);
    void runEditWindow(int mode);
    MainTableHost mainTableHost();
    void createLocate();
    bool switchTo(const QString& path, bool testInUse);
    void openMainTable(bool rebuildIndex);
    void finishOpening();
    void applyBrowseMode();
    void SetColors();
    bool guarded(const std::function<void()>& command);
    void reportError(const std::exception& error);
    void ensureReportFile();
    dbase::Table::Filter searchFilter() const;
    void resumeSearch();
    QString viewerLabel(int catalogueNumber) const;
    TBackupWindow::Services backupServices();
    std::function<void(const QString&)> helpService();
    void releaseMainTable();
    void retakeMainTable(bool rebuildIndex);
    QString lastDatabase() const;
    void setLastDatabase(const QString& path);

    std::unique_ptr<Ui::TMain> ui;
    core::Settings& settings_;
    core::MessageService& messages_;
    core::DialogService& dialogs_;
    QStringList arguments_;
    std::optional<QSize> screenSize_;

    dbase::Table table_;       // MyTable
    MainGrid* grid_ = nullptr; // a child of the window
    std::unique_ptr<editing::PickLists> pickLists_;
    std::unique_ptr<TMyEdit> editWindow_;
    std::unique_ptr<TMyLocateDialog> locate_;
    std::unique_ptr<TMySearch> search_;
    std::unique_ptr<TMyReport> reports_;
    // The current report definition: loaded by the report window, printed by the generator.
    reports::ReportDefinition reportDefinition_;
    reports::IntlSettings intl_; // the desktop's number settings, read once at start-up
    uint32_t knownRecords_ = 0;  // the table's records when the edit window opened
    QString mdxPath_;
    std::string sortExpression_;
    bool startupFailed_ = false;
    bool shown_ = false;
    bool startedInBrowseMode_ = false; // "/BROWSE" on the command line
    bool offerTips_ = false;
    bool tipsOffered_ = false;
    bool databaseReadOnly_ = false;

    std::unique_ptr<MainLayout> layout_;
    std::unique_ptr<MainOptions> options_;
    std::unique_ptr<MainCommands> commands_;
};
