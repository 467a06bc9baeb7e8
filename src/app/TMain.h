#pragma once

#include "core/Settings.h"
#include "dbase/Table.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;

namespace Ui {
class TMain;
}
namespace core {
class DialogService;
class MessageService;
struct FileDialogRequest;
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
struct MainTableHost;

// Names the program to the desktop and gives its windows the program's icon. No display name is
// set: the desktop would add it to every window title ("... (MASTER) - Vantorel Inventory").
void SetApplicationNames();

// The main window: it owns the open inventory database and shows it in the viewer grid,
// carries the menus and buttons and routes every command. Creating it is the program's
// start-up, closing it the shutdown.
class TMain : public QMainWindow {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
        QStringList arguments; // the command line after the program name
        // The screen as start-up measures it; tests may give their own.
        std::optional<QSize> screenSize{};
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

    dbase::Table& table() { return table_; }
    viewing::InventoryModel* model() { return model_; }
    editing::PickLists* pickLists() { return pickLists_.get(); }
    const QString& mdxPath() const { return mdxPath_; }
    const std::string& sortExpression() const { return sortExpression_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startUp();
    void connectCommands();
    void bindCommands();
    void updateCommands();
    void updateBrowseMode();
    QSize minimumClientSize() const;
    struct HeaderRow;
    HeaderRow headerRow() const;
    int buttonBarMode() const;
    QToolButton* navigatorButton(const char* name) const;
    core::FileDialogRequest databaseDialog(const QString& title) const;
    void openChosen(const QString& chosen);
    void showLastDatabaseInvalid();
    void setUpNavigator();
    void setUpSpeedButtons();
    void applyDateFormat(int number, bool refresh);
    void applyScreenSize();
    void chooseScreenSize(int size);
    void chooseButtonBar(int mode);
    void chooseFont(core::FontSpec& font);
    void checkNumberFormats();
    bool chooseStartDatabase();
    void switchMainTable(bool rebuildIndex, bool testInUse);
    void openGridRecord();
    bool hasDatabaseExtension(const QString& path);
    void runEditWindow(int mode);
    MainTableHost mainTableHost();
    void createLocate();
    bool switchTo(const QString& path, bool testInUse);
    void openMainTable(bool rebuildIndex);
    void finishOpening();
    void applyBrowseMode();
    void layoutViewer();
    void SetColors();
    void SetFonts();
    void syncCursorToGrid();
    void selectCurrentRecord();
    bool guarded(const std::function<void()>& command);
    void reportError(const std::exception& error);
    QString lastDatabase() const;
    void setLastDatabase(const QString& path);

    std::unique_ptr<Ui::TMain> ui;
    core::Settings& settings_;
    core::MessageService& messages_;
    core::DialogService& dialogs_;
    QStringList arguments_;
    std::optional<QSize> screenSize_;

    dbase::Table table_; // MyTable
    viewing::InventoryModel* model_ = nullptr;
    std::unique_ptr<editing::PickLists> pickLists_;
    std::unique_ptr<TMyEdit> editWindow_;
    std::unique_ptr<TMyLocateDialog> locate_;
    std::unique_ptr<TMySearch> search_;
    uint32_t knownRecords_ = 0; // the table's records when the edit window opened
    QString mdxPath_;
    std::string sortExpression_;
    bool startupFailed_ = false;
    bool shown_ = false;
    bool startedInBrowseMode_ = false; // "/BROWSE" on the command line
    bool databaseReadOnly_ = false;

    // What a command needs to be available (updateCommands).
    struct Command {
        QAction* action;
        bool changesData = false; // records, pick lists or the viewer: not in browse mode
        bool writesTable = false; // rewrites the table's files: not on a database we may not write
        bool needsSearch = false; // only while a search is on
        bool built = true;        // false while its window does not exist yet
    };
    std::vector<Command> commands_;
    std::vector<QAction*> lastFileItems_;
    std::vector<QAction*> dateItems_;
};
