#include "app/TMain.h"

#include "app/MainCommands.h"
#include "app/MainDatabase.h"
#include "app/MainGrid.h"
#include "app/MainOptions.h"
#include "app/RecentFiles.h"
#include "app/TMySortOrder.h"
#include "app/TableMaintenance.h"
#include "appearance/TColorConfig.h"
#include "backup/TMyBackup.h"
#include "backup/TMyRestore.h"
#include "core/Cp1252.h"
#include "core/DataFolders.h"
#include "core/DatabaseFiles.h"
#include "core/DateFormats.h"
#include "core/DialogService.h"
#include "core/FieldCatalogue.h"
#include "core/InventoryFile.h"
#include "core/MessageService.h"
#include "core/SortKey.h"
#include "core/TextFormat.h"
#include "editing/PickLists.h"
#include "editing/TMyEdit.h"
#include "exchange/TImportFormat.h"
#include "exchange/TMyExport.h"
#include "exchange/TSearchAndReplace.h"
#include "help/TAboutBox.h"
#include "help/THelpWindow.h"
#include "help/TTipOfDay.h"
#include "reports/ReportFile.h"
#include "reports/TMyReport.h"
#include "ui/WindowAppearance.h"
#include "ui_TMain.h"
#include "viewing/CellInput.h"
#include "viewing/InventoryModel.h"
#include "viewing/SearchCriteria.h"
#include "viewing/TMyLocateDialog.h"
#include "viewing/TMySearch.h"
#include "viewing/TViewConfig.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QTimer>

// The icons live in the app library, which a static library must register by hand.
static void initResources() {
    Q_INIT_RESOURCE(icons);
}

namespace {

const QString kCaption = QStringLiteral("Vantorel Inventory 95");

QString fromNative(const std::string& path) {
    return QString::fromLocal8Bit(path);
}

} // namespace

TMain::TMain(Services services, QWidget* parent)
    : QMainWindow(parent), ui((initResources(), std::make_unique<Ui::TMain>())),
      settings_(services.settings), messages_(services.messages), dialogs_(services.dialogs),
      arguments_(std::move(services.arguments)), screenSize_(services.screenSize),
      offerTips_(services.offerTips) {
    ui->setupUi(this);
    qApp->installEventFilter(this); // F1 for every window of the program
    QFont windowFont(QStringLiteral("Arial"));
    windowFont.setPixelSize(14);
    setFont(windowFont);
    grid_ = new MainGrid(*ui->ViewerGrid, *ui->MenuEdit, messages_, this);
    layout_ = std::make_unique<MainLayout>(*ui, settings_);
    layout_->buildNavigator(navigatorActions());
    options_ = std::make_unique<MainOptions>(*this, *ui,
                                             MainOptions::Services{settings_, messages_, dialogs_});
    commands_ = std::make_unique<MainCommands>(
        *this, *ui, MainCommands::Services{settings_, messages_, dialogs_, *options_, *layout_});
    updateCommands();
    startUp();
}

void SetApplicationNames() {
    initResources();
    QApplication::setApplicationName(QStringLiteral("Vantorel Inventory"));
    // The desktop finds the program's entry and icon by this name (on Wayland it is the app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vantorel.Inventory"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.vantorel.Inventory.svg")));
}

TMain::~TMain() = default;

viewing::InventoryModel* TMain::model() {
    return grid_->model();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TMain::startUp() {
    DisableEndSearch();
    setWindowTitle(kCaption);
    ui->ViewerLabel->setText(QStringLiteral("Inventory Viewer"));

    try {
        QString programDirectory = core::ProgramDirectory();
        if (programDirectory.endsWith(QLatin1Char('/'))) programDirectory.chop(1);
        settings_.ProgramDirectory = programDirectory;
        settings_.StartDirectory = QDir::currentPath();
        ensureReportFile();
        core::LoadSettings(settings_, core::SettingsFilePath());
        pickLists_ = std::make_unique<editing::PickLists>(settings_.ProgramDirectory);
    } catch (const std::exception& e) {
        // No folder for the program's files: there is nowhere to keep a database.
        reportError(e);
        startupFailed_ = true;
        return;
    }
    layout_->restoreWindow(*this);

    sortExpression_ = core::BuildSortString(settings_.SortLevels);
    options_->applyDateFormat(settings_.DateFormat, false);
    options_->checkNumberFormats();

    if (!chooseStartDatabase()) {
        startupFailed_ = true;
        return;
    }

    SetButtonBar();
    options_->applyScreenSize(screenSize_);
    intl_ = reports::ReadIntlSettings();
    SetMenuLastFiles();
    // Old databases are carried into a database we may change; otherwise they wait for a start
    // on one.
    if (!databaseReadOnly_) {
        try {
            if (core::CheckForConversion(messages_, settings_.ProgramDirectory, table_) > 0 &&
                model())
                model()->refresh();
        } catch (const std::exception& e) {
            reportError(e);
        }
    }
    createLocate();
    applyBrowseMode();
}

// The locate component, bound to the main table, listing fields by their grid titles.
void TMain::createLocate() {
    locate_ = std::make_unique<TMyLocateDialog>(settings_, messages_, this);
    locate_->Caption = QStringLiteral("Locate Field Value");
    locate_->SetDataSource(&table_);
    locate_->setFieldTitles([this] {
        std::vector<TMyLocateDialog::FieldTitle> titles;
        for (int n = 1; n <= core::kFieldCount; ++n)
            titles.push_back({std::string(core::CatalogueName(n)),
                              core::fromTableText(settings_.FieldDisplayNames[n]),
                              settings_.DisplayFields[n]});
        return titles;
    });
    locate_->setOnFound([this] {
        if (model()) model()->refresh();
        grid_->selectCurrent();
    });
}

void TMain::DoFind() {
    if (!locate_) return;
    guarded([&] { locate_->Execute(); });
}

void TMain::DoFindNext() {
    if (!locate_) return;
    guarded([&] { locate_->FindNext(); });
}

// Steps 13 to 15: the last database, or the default one (created when missing), and the open
// dialog until the user has chosen a database or cancels, which ends the program.
bool TMain::chooseStartDatabase() {
    if (!QFileInfo::exists(lastDatabase())) {
        setLastDatabase(settings_.ProgramDirectory + QStringLiteral("/MASTER.DBF"));
        if (!QFileInfo::exists(lastDatabase()) && !core::MakeNewDB(messages_, lastDatabase()))
            return false;
    }
    try {
        if (core::CheckDBaseFormat(messages_, lastDatabase())) {
            openMainTable(false);
            return true;
        }
        ShowLastDatabaseInvalid(messages_);
    } catch (const dbase::LockError& e) {
        // Another copy has it for its sole use: a sound database, only not now.
        reportError(e);
    } catch (const std::exception& e) {
        reportError(e);
        // A file we cannot read says nothing about its contents; one we can read but the engine
        // cannot is damaged.
        if (QFileInfo(lastDatabase()).isReadable()) ShowLastDatabaseInvalid(messages_);
    }
    table_.close();
    while (!table_.isOpen()) {
        const QString chosen = dialogs_.getOpenFileName(
            DatabaseDialog(settings_, QStringLiteral("Open Database File")));
        if (chosen.isEmpty()) return false;
        openChosen(chosen);
    }
    return true;
}

// Opens MyTable at LastDatabase with its sort index. At start-up an index that exists is used
// as it is; switching databases rebuilds it (rebuildIndex). The caption, the index path and the
// commands change only once the table is open, so a database that cannot be opened leaves
// everything as it was.
void TMain::openMainTable(bool rebuildIndex) {
    const OpenedDatabase opened =
        OpenMainTable(table_, lastDatabase(), sortExpression_, rebuildIndex);
    if (opened.indexError) reportError(*opened.indexError);
    mdxPath_ = opened.mdxPath;
    databaseReadOnly_ = opened.readOnly;
    setWindowTitle(kCaption + QStringLiteral(" (") + opened.tableName + QStringLiteral(")") +
                   (opened.readOnly ? QStringLiteral(" [Read-Only]") : QString()));
    updateBrowseMode();
    finishOpening();
}

// The cursor, date format and grid model of a table just opened.
void TMain::finishOpening() {
    table_.first(); // a table opens on the first record of its order
    if (const auto format = core::DateFormatFor(settings_.DateFormat))
        table_.setDateFormat(*format);
    if (!grid_->model()) {
        std::vector<QString> titles;
        for (int n = 1; n <= core::kFieldCount; ++n)
            titles.push_back(core::fromTableText(settings_.FieldDisplayNames[n]));
        grid_->attach(table_, std::move(titles), [this] { DisplayCount(); });
    }
}

// The shared switch of DoOpen, DoNew and OpenSaveFile; LastDatabase holds the new path.
void TMain::switchMainTable(bool rebuildIndex, bool testInUse) {
    table_.close();
    bool rebuild = rebuildIndex;
    if (rebuild && testInUse && core::DBaseInUse(lastDatabase())) rebuild = false;
    openMainTable(rebuild);
    if (model()) model()->reset(); // another table: count its rows again
    SetViewerOptions();
}

void TMain::applyBrowseMode() {
    if (arguments_.isEmpty()) return;
    QString first = arguments_.front().left(30);
    if (core::UpperAscii(first.toStdString()) != "/BROWSE") return;
    startedInBrowseMode_ = true;
    updateBrowseMode();
}

// Browse mode holds for the whole run after "/BROWSE", and for as long as a database this user
// may not write is open. The grid's field editing is put aside while it lasts and put back
// after it (and at shutdown), so browse mode never changes the stored setting.
void TMain::updateBrowseMode() {
    const bool browse = startedInBrowseMode_ || databaseReadOnly_;
    if (browse != settings_.BrowseMode) {
        if (browse) {
            settings_.SavedFieldEditing = settings_.GridFieldEditing;
            settings_.GridFieldEditing = false;
        } else {
            settings_.GridFieldEditing = settings_.SavedFieldEditing;
        }
        settings_.BrowseMode = browse;
    }
    updateCommands();
}

// ---------------------------------------------------------------------------------------------
// Showing, resizing, closing

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    SetFonts();
    SetViewerOptions();
    ui->ViewerGrid->setFocus(); // whatever the button bar, the keyboard starts in the records
    SetColors();
    // The grid's copies of the pick lists, read from their files each time the window shows.
    if (pickLists_)
        for (int i = 0; i < editing::kPickListCount; ++i)
            pickLists_->LoadGridList(static_cast<editing::PickList>(i));
    DisplayCount();
}

void TMain::SetFonts() {
    ui::SetFonts(this, ui::UserFont::fromSettings(settings_.LabelFont),
                 ui::UserFont::fromSettings(settings_.EditFont),
                 ui::UserFont::fromSettings(settings_.ButtonFont));
    // The search mark takes the label font's face but stays bold whatever its weight: while a
    // search hides records it must catch the eye.
    QFont mark = ui->SearchOnLabel->font();
    mark.setBold(true);
    ui->SearchOnLabel->setFont(mark);
    layout_->place(); // the labels and buttons take the room their fonts need
}

void TMain::SetColors() {
    const auto colors = ui::WindowColors::fromSettings(settings_.MainWindowColors);
    ui::PaintControl(ui->ClientArea, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->ViewerLabel, colors, ui::ColorPart::Headline);
    ui::PaintControl(ui->NavigatorLabel, colors, ui::ColorPart::Label);
}

void TMain::SetViewerOptions() {
    if (!model()) return;
    grid_->applyViewerOptions(settings_, pickLists_.get());
    DisplayCount();
}

void TMain::DoViewer() {
    if (settings_.BrowseMode) return;
    TViewConfig::run(this, settings_, messages_, dialogs_, helpService());
    SetViewerOptions();
}

void TMain::closeEvent(QCloseEvent* event) {
    settings_.SearchActive = false;
    const QRect frame = frameGeometry();
    settings_.MainWindowLeft = frame.left();
    settings_.MainWindowTop = frame.top();
    settings_.MainWindowWidth = width();
    settings_.MainWindowHeight = height();
    if (settings_.BrowseMode) settings_.GridFieldEditing = settings_.SavedFieldEditing;
    if (!startupFailed_) {
        try {
            core::SaveSettings(settings_, core::SettingsFilePath());
        } catch (const std::exception&) {
            // Settings that cannot be written are lost without a message, as ever.
        }
    }
    table_.close();
    event->accept();
}

void TMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layout_->place();
}

void TMain::SetButtonBar() {
    const int mode = settings_.ButtonBar;
    ui->MenuSpeed->setChecked(mode == 1);
    ui->MenuButtons->setChecked(mode == 2);
    ui->MenuNoButtons->setChecked(mode == 3);
    layout_->showButtonBar();
}

void TMain::DisableEndSearch() {
    settings_.SearchActive = false;
    ui->SearchOnLabel->hide();
    updateCommands();
}

void TMain::EnableEndSearch() {
    settings_.SearchActive = true;
    ui->SearchOnLabel->show();
    updateCommands();
}

// The search ends: every record shows again (the filter passes all while no search is on).
void TMain::DoEndSearch() {
    DisableEndSearch();
    guarded([&] {
        openMainTable(false);
        if (model()) model()->reset();
    });
    SetViewerOptions();
    DisplayCount();
}

void TMain::DoSearch() {
    if (!search_) return;
    guarded([&] {
        search_->run();
        if (model()) model()->reset();
        grid_->selectCurrent();
    });
    DisplayCount();
}

// ---------------------------------------------------------------------------------------------
// Commands

// LastDatabase becomes the path, the main table switches to it, and the database left goes on
// top of the recent files. A database that cannot be opened is reported and the one open before
// stays open, so the caption, the grid and the commands always belong to one database.
bool TMain::switchTo(const QString& path, bool testInUse) {
    if (settings_.SearchActive) DoEndSearch();
    const QString previous = lastDatabase();
    const bool hadDatabase = table_.isOpen();
    setLastDatabase(path);
    try {
        switchMainTable(true, testInUse);
    } catch (const std::exception& e) {
        reportError(e);
        table_.close();
        settings_.LastDatabase = core::toNativePath(previous);
        if (hadDatabase) {
            guarded([&] { switchMainTable(false, false); });
        }
        return false;
    }
    app::DoLastFiles(settings_.RecentFiles, core::toNativePath(previous),
                     core::toNativePath(lastDatabase()));
    SetMenuLastFiles();
    return true;
}

void TMain::DoOpen() {
    core::FileDialogRequest request =
        DatabaseDialog(settings_, QStringLiteral("Open Database File"));
    request.fileMustExist = true;
    openChosen(dialogs_.getOpenFileName(request));
    DisplayCount();
}

// Steps 2 to 6 of opening: the name, the file and the switch.
void TMain::openChosen(const QString& chosen) {
    guarded([&] {
        if (chosen.isEmpty() || !HasDatabaseExtension(messages_, chosen)) return;
        if (core::CheckDBaseFormat(messages_, chosen)) switchTo(chosen, true);
    });
}

void TMain::DoNew() {
    core::FileDialogRequest request =
        DatabaseDialog(settings_, QStringLiteral("New Database File"));
    request.pathMustExist = true;
    request.promptOverwrite = true;
    const QString chosen = dialogs_.getSaveFileName(request);
    guarded([&] {
        if (chosen.isEmpty() || !HasDatabaseExtension(messages_, chosen)) return;
        if (core::MakeNewDB(messages_, chosen)) switchTo(chosen, false);
    });
    DisplayCount();
}

void TMain::OpenSaveFile(const QString& path) {
    guarded([&] {
        if (core::CheckDBaseFormat(messages_, path)) switchTo(path, true);
    });
    DisplayCount();
}

void TMain::DoDelete() {
    if (settings_.BrowseMode || !model() || model()->rowCount() == 0) return;
    const auto answer = messages_.show({.caption = QStringLiteral("Confirm"),
                                        .text = QStringLiteral("Delete this record?"),
                                        .buttons = core::MessageButtons::YesNo,
                                        .icon = core::MessageIcon::Question});
    if (answer == core::MessageButton::Yes) {
        guarded([&] {
            grid_->syncCursor();
            table_.remove();
            model()->refresh();
            grid_->selectCurrent();
        });
    }
    DisplayCount();
}

void TMain::createWindows() {
    if (editWindow_ || !pickLists_) return;
    auto listOf = [](int number) {
        return static_cast<editing::PickList>(core::catalogueField(number).pickList - 1);
    };
    search_ = std::make_unique<TMySearch>(
        TMySearch::Services{
            .settings = settings_,
            .messages = messages_,
            .table = table_,
            .enableEndSearch = [this] { EnableEndSearch(); },
            .endSearch = [this] { DoEndSearch(); },
            .reopenTable =
                [this] {
                    openMainTable(false);
                    if (model()) model()->reset();
                    SetViewerOptions();
                },
            .pickEntries = [this, listOf](int number) { return pickLists_->edit(listOf(number)); },
            .showHelp = helpService()},
        this);
    // The table keeps its filter across closing and opening: once is enough.
    table_.setFilter(viewing::MakeSearchFilter(settings_, search_->criteria()));
    reports_ = std::make_unique<TMyReport>(
        TMyReport::Services{.settings = settings_,
                            .messages = messages_,
                            .dialogs = dialogs_,
                            .table = table_,
                            .definition = reportDefinition_,
                            .intl = intl_,
                            .searchActive = [this] { return settings_.SearchActive; },
                            .searchFilter = [this] { return searchFilter(); },
                            .endSearch = [this] { DoEndSearch(); },
                            .resumeSearch = [this] { resumeSearch(); },
                            .today = [] { return core::Today(); },
                            .help = helpService()},
        this);
    editWindow_ = std::make_unique<TMyEdit>(
        TMyEdit::Services{.settings = settings_,
                          .messages = messages_,
                          .table = table_,
                          .pickLists = *pickLists_,
                          .recordsChanged =
                              [this] {
                                  // An edit with no search on changes no count: the grid need
                                  // not count a large table again.
                                  const bool edited = table_.recordCount() == knownRecords_ &&
                                                      !settings_.SearchActive;
                                  knownRecords_ = table_.recordCount();
                                  if (model() && edited)
                                      model()->recordEdited(table_.movedInOrder());
                                  else if (model())
                                      model()->refresh();
                                  grid_->selectCurrent();
                                  DisplayCount();
                              },
                          .currentChanged = [this] { grid_->selectCurrent(); },
                          .showHelp = helpService()},
        this);
}

// The report window; a report of the whole database ends a running search for its run.
void TMain::DoReports() {
    if (!reports_) return;
    guarded([&] { reports_->run(); });
}

// The filter of the search in force, for a reader of the table's own (a report, an export).
dbase::Table::Filter TMain::searchFilter() const {
    return viewing::MakeSearchFilter(settings_, search_->criteria());
}

// After a run over the whole database that ended the search for its time: the search on again,
// and the grid showing its records.
void TMain::resumeSearch() {
    EnableEndSearch();
    guarded([&] {
        table_.refresh();
        if (model()) model()->reset();
    });
    DisplayCount();
}

// A field's name in the first line of an export: the grid's title for a field it shows, the
// table's column name for one it hides.
QString TMain::viewerLabel(int catalogueNumber) const {
    if (settings_.DisplayFields[catalogueNumber])
        return core::fromTableText(settings_.FieldDisplayNames[catalogueNumber]);
    return QString::fromLatin1(core::UpperAscii(core::CatalogueName(catalogueNumber)));
}

void TMain::DoExport() {
    if (!search_) return;
    guarded([&] {
        TMyExport::run(
            this, TMyExport::Services{.settings = settings_,
                                      .messages = messages_,
                                      .dialogs = dialogs_,
                                      .table = table_,
                                      .searchActive = [this] { return settings_.SearchActive; },
                                      .searchFilter = [this] { return searchFilter(); },
                                      .endSearch = [this] { DoEndSearch(); },
                                      .resumeSearch = [this] { resumeSearch(); },
                                      .fieldLabel = [this](int n) { return viewerLabel(n); },
                                      .help = helpService()});
    });
}

void TMain::DoImport() {
    if (settings_.BrowseMode) return;
    ImportServices services{.settings = settings_,
                            .messages = messages_,
                            .dialogs = dialogs_,
                            .databasePath = lastDatabase(),
                            .dateFormat = table_.dateFormat(),
                            .help = helpService()};
    services.releaseDatabase = [this] { releaseMainTable(); };
    services.reopenDatabase = [this] {
        retakeMainTable(false);
        SetViewerOptions();
    };
    guarded([&] { TImportFormat::run(this, std::move(services)); });
    DisplayCount();
}

// For a run that opens the database itself (an import, a backup or restore): the main table lets
// go of it, and the grid keeps showing the rows it holds without reading the table.
void TMain::releaseMainTable() {
    if (model()) model()->setSuspended(true);
    table_.close();
}

// After such a run: the database LastDatabase names open again (its sort index built anew when
// asked), and the grid reading it.
void TMain::retakeMainTable(bool rebuildIndex) {
    if (model()) model()->setSuspended(false);
    openMainTable(rebuildIndex);
    if (model()) model()->reset();
    grid_->selectCurrent();
    DisplayCount();
}

// What backup and restore need of the main window: the database closed and opened again (a
// restore may change which), the search ended for the run and back on afterwards, the pick
// lists and report definitions saved and read again.
TBackupWindow::Services TMain::backupServices() {
    TBackupWindow::Services services{.settings = settings_,
                                     .messages = messages_,
                                     .dialogs = dialogs_,
                                     .databasePath = lastDatabase()};
    services.inUse = [](const QString& path) { return core::DBaseInUse(path); };
    services.closeMainTable = [this] { releaseMainTable(); };
    services.openMainTableShared = [this](bool rebuildIndex) { retakeMainTable(rebuildIndex); };
    services.SetViewerOptions = [this] { SetViewerOptions(); };
    services.searchActive = [this] { return settings_.SearchActive; };
    services.endSearch = [this] { DoEndSearch(); };
    services.enableEndSearch = [this] { EnableEndSearch(); };
    services.saveLists = [this] {
        if (pickLists_) pickLists_->SaveAllLists();
    };
    services.reloadLists = [this] {
        if (!pickLists_) return;
        pickLists_->LoadAllList();
        for (int i = 0; i < editing::kPickListCount; ++i)
            pickLists_->LoadGridList(static_cast<editing::PickList>(i));
    };
    services.reloadReports = [this] {
        if (reports_) reports_->LoadReportBox();
    };
    services.help = helpService();
    return services;
}

// A restore may bring back another database: the main window follows LastDatabase.
// A run that failed to open the database again leaves it closed, but the grid reading again.
void TMain::DoBackup() {
    guarded([&] { TMyBackup::run(this, backupServices()); });
    if (model()) model()->setSuspended(false);
    DisplayCount();
}

void TMain::DoRestore() {
    guarded([&] { TMyRestore::run(this, backupServices()); });
    if (model()) model()->setSuspended(false);
    DisplayCount();
}

// What the windows call for their Help button.
std::function<void(const QString&)> TMain::helpService() {
    return [this](const QString& keyword) { DoHelp(keyword); };
}

// The help window at a keyword's topic; no keyword: its contents page.
void TMain::DoHelp(const QString& keyword) {
    ShowHelp(this, keyword);
}

void TMain::DoTips() {
    TTipOfDay::run(this, TTipOfDay::Services{.settings = settings_});
}

void TMain::DoAbout() {
    TAboutBox::run(this, TAboutBox::Services{.settings = settings_});
}

// F1 in any window of the program: the topic of that window, as its Help button or menu item
// opens it; the contents page for the main window and for windows without a topic of their own.
// The help window answers F1 itself.
bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
        return QMainWindow::eventFilter(watched, event);
    QWidget* window = QApplication::activeWindow();
    if (!window || qobject_cast<QDialog*>(window) == THelpWindow::instance())
        return QMainWindow::eventFilter(watched, event);
    if (window != this) {
        auto* button = window->findChild<QAbstractButton*>(QStringLiteral("HelpButton"));
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
        auto* item = window->findChild<QAction*>(QStringLiteral("MenuHelp"));
        if (item && item->isEnabled()) {
            item->trigger();
            return true;
        }
    }
    DoHelp(QString());
    return true;
}

// The tip of the day once, when the window first becomes the active one, after it has painted.
bool TMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && offerTips_ && !tipsOffered_ && !startupFailed_) {
        tipsOffered_ = true;
        if (settings_.ShowTips) QTimer::singleShot(0, this, [this] { DoTips(); });
    }
    return QMainWindow::event(event);
}

// Other windows take their colors each time they show; the main window takes its own again now.
void TMain::DoColors(int kind) {
    const bool changed = TColorConfig::run(
        this, TColorConfig::Services{
                  .settings = settings_, .messages = messages_, .dialogs = dialogs_, .kind = kind});
    if (changed) SetColors();
}

// The run has the database to itself: the grid leaves the table alone until it is open again.
void TMain::MenuSearchReplaceClick() {
    if (settings_.BrowseMode || !search_) return;
    MainTableHost host = mainTableHost();
    if (model()) model()->setSuspended(true);
    guarded([&] {
        TSearchAndReplace::run(
            this, TSearchAndReplace::Services{
                      .settings = settings_,
                      .messages = messages_,
                      .table = table_,
                      .databasePath = lastDatabase(),
                      .inUse = [](const QString& path) { return core::DBaseInUse(path); },
                      .closeMainTable = host.closeMainTable,
                      .openMainTableShared = host.openMainTableShared,
                      .SetViewerOptions = host.SetViewerOptions,
                      .searchActive = [this] { return settings_.SearchActive; },
                      .endSearch = [this] { DoEndSearch(); },
                      .enableEndSearch = [this] { EnableEndSearch(); },
                      .sortExpression = sortExpression_});
    });
    if (model()) {
        model()->setSuspended(false);
        model()->reset();
    }
    grid_->selectCurrent();
    DisplayCount();
}

// The built-in reports are written when the report file is missing; reports of the previous
// version are carried over. Neither stops the start: the report window tells what is amiss.
void TMain::ensureReportFile() {
    try {
        const reports::ReportFileSetup setup =
            reports::EnsureReportFile(settings_.ProgramDirectory);
        for (const QString& problem : setup.problems) {
            messages_.show({.caption = QStringLiteral("Error"),
                            .text = problem,
                            .icon = core::MessageIcon::Warning});
        }
    } catch (const std::exception& e) {
        reportError(e);
    }
}

// Add, Edit and Copy: the edit window on the grid's current record.
void TMain::runEditWindow(int mode) {
    if (!editWindow_ || (settings_.BrowseMode && mode != TMyEdit::EditMode)) return;
    knownRecords_ = table_.recordCount();
    guarded([&] {
        grid_->syncCursor();
        editWindow_->run(mode);
    });
    DisplayCount();
}

void TMain::DoAdd() {
    runEditWindow(TMyEdit::AddMode);
}
void TMain::DoEdit() {
    runEditWindow(TMyEdit::EditMode);
}
void TMain::DoCopy() {
    runEditWindow(TMyEdit::CopyMode);
}

// How the sort order window and the maintenance commands close and reopen the main table.
MainTableHost TMain::mainTableHost() {
    return MainTableHost{table_, lastDatabase(), [this] { table_.close(); },
                         [this] {
                             openMainTable(false);
                             if (model()) model()->reset();
                         },
                         [this] { SetViewerOptions(); }};
}

void TMain::DoSortOrder() {
    guarded([&] {
        MainTableHost host = mainTableHost();
        TMySortOrder::run(this,
                          SortOrderHost{host, settings_, sortExpression_, core::SettingsFilePath()},
                          messages_);
    });
    DisplayCount();
}

void TMain::MenuPackClick() {
    guarded([&] {
        MainTableHost host = mainTableHost();
        ::MenuPackClick(host, messages_);
    });
    DisplayCount();
}

void TMain::MenuRebuildClick() {
    guarded([&] {
        MainTableHost host = mainTableHost();
        ::MenuRebuildClick(host, messages_);
    });
    DisplayCount();
}

void TMain::DoExit() {
    close();
}

void TMain::DisplayCount() {
    ui->CountLabel->setText(
        QString::fromStdString(core::FormatFixed(model() ? model()->rowCount() : 0, 1, 0)));
}

void TMain::SetMenuLastFiles() {
    const bool any = app::HasRecentFiles(settings_.RecentFiles);
    QAction* const lastFiles[] = {ui->MenuLastFile1, ui->MenuLastFile2, ui->MenuLastFile3,
                                  ui->MenuLastFile4, ui->MenuLastFile5};
    ui->MenuExitSep->setVisible(any);
    for (int i = 1; i <= core::kRecentFileCount; ++i) {
        QAction* item = lastFiles[i - 1];
        const std::string& entry = settings_.RecentFiles[i];
        item->setVisible(any && !entry.empty());
        item->setText(QStringLiteral("&%1   ").arg(i) + fromNative(entry));
    }
}

// ---------------------------------------------------------------------------------------------
// Commands and the navigator

// The one place that enables and disables commands, from browse mode (and a database that may
// not be written), a running search and the windows that exist.
void TMain::updateCommands() {
    commands_->update({.browseMode = settings_.BrowseMode,
                       .databaseReadOnly = databaseReadOnly_,
                       .searchActive = settings_.SearchActive});
    layout_->showNavigatorEditing(!settings_.BrowseMode);
}

// The navigator's editing buttons; insert and delete are commands of the table.
MainLayout::NavigatorActions TMain::navigatorActions() {
    return {.edit = [this] { grid_->editCurrent(settings_.GridFieldEditing); },
            .post = [this] { grid_->postEdit(); },
            .cancel = [this] { grid_->cancelEdit(); },
            // What other users changed.
            .refresh =
                [this] {
                    guarded([&] {
                        table_.refresh();
                        if (model()) model()->refresh();
                        grid_->selectCurrent();
                    });
                    DisplayCount();
                }};
}

// ---------------------------------------------------------------------------------------------
// Errors

// Errors that no command catches end the command with the message in a box, as the general
// error report of a desktop program does.
bool TMain::guarded(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        reportError(e);
        return false;
    }
}

void TMain::reportError(const std::exception& error) {
    messages_.show({.caption = QStringLiteral("Error"),
                    .text = viewing::EngineMessage(error),
                    .icon = core::MessageIcon::Error});
}

QString TMain::lastDatabase() const {
    return fromNative(settings_.LastDatabase);
}

void TMain::setLastDatabase(const QString& path) {
    settings_.LastDatabase = core::toNativePath(QFileInfo(path).absoluteFilePath());
}
