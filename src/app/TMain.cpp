#include "app/TMain.h"

#include "app/RecentFiles.h"
#include "app/TMySortOrder.h"
#include "app/TableMaintenance.h"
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
#include "editing/TMyEditBox.h"
#include "ui/WindowAppearance.h"
#include "ui_TMain.h"
#include "viewing/CellInput.h"
#include "viewing/InventoryModel.h"
#include "viewing/SearchCriteria.h"
#include "viewing/TMyLocateDialog.h"
#include "viewing/TMySearch.h"
#include "viewing/TViewConfig.h"
#include "viewing/ViewerOptions.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>


// The icons live in the app library, which a static library must register by hand.
static void initResources() {
    Q_INIT_RESOURCE(icons);
}

namespace {

const QString kCaption = QStringLiteral("Vantorel Inventory 95");
const char* const kSortTag = "NewIndex";

QString fromNative(const std::string& path) {
    return QString::fromLocal8Bit(path);
}

// Screen sizes of the Options menu and the scale each gives.
struct ScreenSize {
    int width;
    int height;
    double factor;
};
constexpr ScreenSize kScreenSizes[] = {
    {640, 480, 1.0}, {800, 600, 1.25}, {1024, 768, 1.6}, {1280, 1024, 2.0}};

} // namespace

TMain::TMain(Services services, QWidget* parent)
    : QMainWindow(parent), ui((initResources(), std::make_unique<Ui::TMain>())),
      settings_(services.settings), messages_(services.messages), dialogs_(services.dialogs),
      arguments_(std::move(services.arguments)), screenSize_(services.screenSize) {
    ui->setupUi(this);
    QFont windowFont(QStringLiteral("Arial"));
    windowFont.setPixelSize(14);
    setFont(windowFont);
    QFont title = ui->ViewerLabel->font();
    title.setPixelSize(19);
    title.setBold(true);
    ui->ViewerLabel->setFont(title);
    for (QLabel* small : {ui->CountLabel, ui->Count2Label}) {
        QFont f = small->font();
        f.setPixelSize(11);
        small->setFont(f);
    }
    ui->ViewerGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->ViewerGrid->verticalHeader()->setDefaultSectionSize(20);
    ui->ViewerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->ViewerGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->ViewerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lastFileItems_ = {ui->MenuLastFile1, ui->MenuLastFile2, ui->MenuLastFile3, ui->MenuLastFile4,
                      ui->MenuLastFile5};
    dateItems_ = {ui->MenuDateMDYSlash,   ui->MenuDateMDYDash,   ui->MenuDateMDYDot,
                  ui->MenuDateDMYSlash,   ui->MenuDateDMYDash,   ui->MenuDateDMYDot,
                  ui->MenuDateMDYSlashYr, ui->MenuDateMDYDashYr, ui->MenuDateMDYDotYr,
                  ui->MenuDateDMYSlashYr, ui->MenuDateDMYDashYr, ui->MenuDateDMYDotYr};
    setUpNavigator();
    connectCommands();
    bindCommands();
    setUpSpeedButtons();
    // Enter or a double click on a row opens the record in the edit window.
    ui->ViewerGrid->installEventFilter(this);
    connect(ui->ViewerGrid, &QAbstractItemView::doubleClicked, this, [this] {
        // Where a double click edits the cell in place, the grid has it.
        if (!(ui->ViewerGrid->editTriggers() & QAbstractItemView::DoubleClicked)) openGridRecord();
    });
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
        core::LoadSettings(settings_, core::SettingsFilePath());
        pickLists_ = std::make_unique<editing::PickLists>(settings_.ProgramDirectory);
    } catch (const std::exception& e) {
        // No folder for the program's files: there is nowhere to keep a database.
        reportError(e);
        startupFailed_ = true;
        return;
    }
    // A width or height the window cannot take (a damaged settings file) falls back to the
    // designed size, so the window can always be seen.
    const int width = settings_.MainWindowWidth >= 200 && settings_.MainWindowWidth <= 10000
                          ? settings_.MainWindowWidth
                          : 640;
    const int height = settings_.MainWindowHeight >= 150 && settings_.MainWindowHeight <= 10000
                           ? settings_.MainWindowHeight
                           : 480;
    move(settings_.MainWindowLeft, settings_.MainWindowTop);
    resize(width, height);

    sortExpression_ = core::BuildSortString(settings_.SortLevels);
    applyDateFormat(settings_.DateFormat, false);
    checkNumberFormats();

    if (!chooseStartDatabase()) {
        startupFailed_ = true;
        return;
    }

    SetButtonBar();
    applyScreenSize();
    SetMenuLastFiles();
    // Old databases are carried into a database we may change; otherwise they wait for a start
    // on one.
    if (!databaseReadOnly_) {
        try {
            if (core::CheckForConversion(messages_, settings_.ProgramDirectory, table_) > 0 &&
                model_)
                model_->refresh();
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
        if (model_) model_->refresh();
        selectCurrentRecord();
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
        showLastDatabaseInvalid();
    } catch (const dbase::LockError& e) {
        // Another copy has it for its sole use: a sound database, only not now.
        reportError(e);
    } catch (const std::exception& e) {
        reportError(e);
        // A file we cannot read says nothing about its contents; one we can read but the engine
        // cannot is damaged.
        if (QFileInfo(lastDatabase()).isReadable()) showLastDatabaseInvalid();
    }
    table_.close();
    while (!table_.isOpen()) {
        const QString chosen =
            dialogs_.getOpenFileName(databaseDialog(QStringLiteral("Open Database File")));
        if (chosen.isEmpty()) return false;
        openChosen(chosen);
    }
    return true;
}

void TMain::showLastDatabaseInvalid() {
    messages_.show(
        {.caption = QStringLiteral("Error"),
         .text = QStringLiteral("The last database used as recorded in the INI file is not a "
                                "valid Vantorel Inventory 95 file.  You will need to choose a "
                                "new file."),
         .buttons = core::MessageButtons::Ok,
         .icon = core::MessageIcon::Error});
}

// Opens MyTable at LastDatabase with its sort index. At start-up an index that exists is used
// as it is; switching databases rebuilds it (rebuildIndex).
void TMain::openMainTable(bool rebuildIndex) {
    table_.close();
    const core::TableLocation location = core::LocateTable(lastDatabase());
    const QString mdxPath =
        core::FindCompanionFile(location.folder, location.tableName + QStringLiteral(".MDX"))
            .value_or(location.indexPath());
    const bool wantIndex = !sortExpression_.empty();
    // The caption, the index path and the commands change only once the table is open, so a
    // database that cannot be opened leaves everything as it was.
    auto opened = [&](bool readOnly) {
        mdxPath_ = mdxPath;
        databaseReadOnly_ = readOnly;
        setWindowTitle(kCaption + QStringLiteral(" (") + location.tableName + QStringLiteral(")") +
                       (readOnly ? QStringLiteral(" [Read-Only]") : QString()));
        updateBrowseMode();
    };

    if (!core::MayWriteDatabase(lastDatabase())) {
        // A database this user may not change is shown as in browse mode, in whatever order its
        // index gives: its sort index cannot be built here.
        core::OpenTable(table_, location, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        try {
            table_.selectIndex(wantIndex ? std::string(kSortTag) : std::string());
        } catch (const dbase::Error&) {
            table_.selectIndex({});
        }
        opened(true);
        finishOpening();
        return;
    }

    auto withSoleUse = [&](const std::function<void()>& work) {
        core::OpenTable(table_, location, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        try {
            work();
        } catch (...) {
            table_.close();
            throw;
        }
        table_.close();
    };
    if (rebuildIndex) {
        withSoleUse([&] {
            if (QFileInfo::exists(mdxPath)) {
                table_.selectIndex({});
                for (const dbase::IndexDefinition& d : table_.indexes())
                    if (d.name == "NEWINDEX") table_.deleteIndex(kSortTag);
            }
            if (wantIndex) table_.addIndex(kSortTag, sortExpression_);
        });
    }

    core::OpenTable(table_, location, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    if (wantIndex) {
        try {
            table_.selectIndex(kSortTag);
        } catch (const dbase::Error&) {
            // No such tag, or an index that cannot be read: build the tag, when no one else
            // has the table; otherwise show the records in record order.
            table_.close();
            try {
                withSoleUse([&] { table_.addIndex(kSortTag, sortExpression_); });
            } catch (const dbase::LockError&) {
            }
            core::OpenTable(table_, location, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
            try {
                table_.selectIndex(kSortTag);
            } catch (const dbase::Error& e) {
                reportError(e);
            }
        }
    } else {
        table_.selectIndex({});
    }
    opened(false);
    finishOpening();
}

// The cursor, date format and grid model of a table just opened.
void TMain::finishOpening() {
    table_.first(); // a table opens on the first record of its order
    if (const auto format = core::DateFormatFor(settings_.DateFormat))
        table_.setDateFormat(*format);
    if (!model_) {
        std::vector<QString> names;
        for (int n = 1; n <= core::kFieldCount; ++n)
            names.push_back(core::fromTableText(settings_.FieldDisplayNames[n]));
        model_ = new viewing::InventoryModel(table_, std::move(names), this);
        ui->ViewerGrid->setModel(model_);
        connect(ui->ViewerGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { syncCursorToGrid(); });
        model_->setMessageService(&messages_);
        connect(model_, &viewing::InventoryModel::recordStored, this, [this] {
            selectCurrentRecord();
            DisplayCount();
        });
        connect(model_, &viewing::InventoryModel::readFailed, this, [this](const QString& message) {
            messages_.show({.caption = QStringLiteral("Error"),
                            .text = message,
                            .icon = core::MessageIcon::Error});
        });
    }
}

// The shared switch of DoOpen, DoNew and OpenSaveFile; LastDatabase holds the new path.
void TMain::switchMainTable(bool rebuildIndex, bool testInUse) {
    table_.close();
    bool rebuild = rebuildIndex;
    if (rebuild && testInUse && core::DBaseInUse(lastDatabase())) rebuild = false;
    openMainTable(rebuild);
    if (model_) model_->reset(); // another table: count its rows again
    SetViewerOptions();
}

// Enter or a double click on a row: the record in the edit window (read-only in browse mode).
void TMain::openGridRecord() {
    if (!ui->ViewerGrid->currentIndex().isValid()) return;
    ui->MenuEdit->trigger(); // follows the command's state like every other way to it
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ViewerGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // While a cell is being edited, Enter belongs to its editor (the key reaches the grid
        // only as it passes up from the editor, which holds the focus).
        const QWidget* focus = QApplication::focusWidget();
        bool editing = focus && focus != ui->ViewerGrid && ui->ViewerGrid->isAncestorOf(focus);
        for (const QWidget* editor :
             ui->ViewerGrid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            editing = editing || editor->isVisible();
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !editing) {
            openGridRecord();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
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
    layoutViewer(); // the labels and buttons take the room their fonts need
}

void TMain::SetColors() {
    const auto colors = ui::WindowColors::fromSettings(settings_.MainWindowColors);
    ui::PaintControl(ui->ClientArea, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->ViewerLabel, colors, ui::ColorPart::Headline);
    ui::PaintControl(ui->NavigatorLabel, colors, ui::ColorPart::Label);
}

// The viewer configuration onto the grid (reads no record); the grid's combo boxes take the
// grid's copies of the pick lists, and a value typed into one joins that copy.
void TMain::SetViewerOptions() {
    if (!model_) return;
    auto listOf = [](int number) {
        return static_cast<editing::PickList>(core::catalogueField(number).pickList - 1);
    };
    viewing::GridPickLists lists;
    if (pickLists_) {
        lists.entries = [this, listOf](int number) { return pickLists_->grid(listOf(number)); };
        lists.offer = [this, listOf](int number, const std::string& value) {
            pickLists_->AddToListTwwDB(listOf(number), value);
        };
    }
    viewing::ApplyViewerOptions(*ui->ViewerGrid, *model_, settings_, std::move(lists));
    selectCurrentRecord();
    DisplayCount();
}

void TMain::DoViewer() {
    if (settings_.BrowseMode) return;
    TViewConfig::run(this, settings_, messages_, dialogs_);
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
    layoutViewer();
}

namespace {

// Where the viewer area begins in each button bar mode (speed buttons, lettered buttons, none).
struct ViewerTops {
    int bevel, label, grid;
};
constexpr ViewerTops kViewerTops[] = {{34, 38, 70}, {86, 90, 122}, {4, 8, 40}};

constexpr int kLetteredRight = 395; // the right edge of the last lettered button frame
constexpr int kSpeedRight = 420;    // the right edge of the last speed button
constexpr int kGap = 8;             // between neighbouring controls
constexpr int kMargin = 10;         // between the controls and the viewer frame
constexpr int kGridRows = 3;        // rows the grid shows at the smallest window

int widthOf(const QWidget* w) {
    return w->sizeHint().width();
}

} // namespace

// The header row of the viewer area: the search mark at the left, the count and (without
// lettered buttons, which have a place of their own for it) the navigator at the right, and the
// title centred in the window where there is room, else between its neighbours.
struct TMain::HeaderRow {
    int searchWidth, titleWidth, countWidth, navigatorWidth;
    bool navigatorInRow;
    int minimumWidth() const {
        return kMargin + searchWidth + kGap + titleWidth + kGap + countWidth +
               (navigatorInRow ? kGap + navigatorWidth : 0) + kMargin;
    }
};

TMain::HeaderRow TMain::headerRow() const {
    const int mode = buttonBarMode();
    // The count keeps room for eight digits, so a growing table does not push it over the title.
    const int countWidth =
        std::max({widthOf(ui->CountLabel), widthOf(ui->Count2Label),
                  ui->CountLabel->fontMetrics().horizontalAdvance(QStringLiteral("00000000"))});
    return {widthOf(ui->SearchOnLabel), widthOf(ui->ViewerLabel), countWidth,
            widthOf(ui->MyNavigator), mode != 2};
}

int TMain::buttonBarMode() const {
    return settings_.ButtonBar >= 1 && settings_.ButtonBar <= 3 ? settings_.ButtonBar : 1;
}

// The smallest client area in which every control of the mode has the room it needs.
QSize TMain::minimumClientSize() const {
    const int mode = buttonBarMode();
    int width = headerRow().minimumWidth();
    if (mode == 1) width = std::max(width, kSpeedRight + kMargin);
    if (mode == 2)
        width = std::max(
            width, kLetteredRight + kGap +
                       std::max(widthOf(ui->NavigatorLabel), widthOf(ui->MyNavigator)) + kMargin);
    const QTableView* grid = ui->ViewerGrid;
    const int gridHeight = grid->horizontalHeader()->sizeHint().height() +
                           kGridRows * grid->verticalHeader()->defaultSectionSize() +
                           2 * grid->frameWidth() +
                           grid->horizontalScrollBar()->sizeHint().height();
    return {width, kViewerTops[mode - 1].grid + gridHeight + 7};
}

// The viewer area and the controls whose place depends on the button bar mode. Each control
// gets the size it asks for; the window's minimum size leaves room for all of them, so nothing
// overlaps at any size the window can take.
void TMain::layoutViewer() {
    const int mode = buttonBarMode();
    ui->ClientArea->setMinimumSize(minimumClientSize());
    const int cw = ui->ClientArea->width();
    const int ch = ui->ClientArea->height();
    const ViewerTops& top = kViewerTops[mode - 1];
    ui->SpeedPanel->setGeometry(0, 0, cw, 31);
    ui->ViewerBevel->setGeometry(3, top.bevel, cw - 6, ch - top.bevel - 3);
    ui->ViewerGrid->setGeometry(7, top.grid, cw - 14, ch - top.grid - 7);

    const HeaderRow row = headerRow();
    const int rowHeight = top.grid - top.label;
    auto placeLabel = [&](QLabel* label, int x, int y, int width) {
        label->setGeometry(x, y, width, label->sizeHint().height());
    };
    placeLabel(ui->SearchOnLabel, kMargin,
               top.label + (rowHeight - ui->SearchOnLabel->sizeHint().height()) / 2,
               row.searchWidth);
    int right = cw - kMargin;
    const QSize navigator = ui->MyNavigator->sizeHint();
    if (row.navigatorInRow) {
        right -= navigator.width();
        ui->MyNavigator->setGeometry(right, top.label + (rowHeight - navigator.height()) / 2,
                                     navigator.width(), navigator.height());
        right -= kGap;
    } else {
        // Beside the lettered buttons, under its caption.
        const int width = std::max(navigator.width(), widthOf(ui->NavigatorLabel));
        const int left = kLetteredRight + kGap;
        placeLabel(ui->NavigatorLabel, left, 20, width);
        ui->MyNavigator->setGeometry(left + (width - navigator.width()) / 2, 47, navigator.width(),
                                     navigator.height());
    }
    right -= row.countWidth;
    const int countHeight = ui->CountLabel->sizeHint().height();
    const int countTop = top.label + std::max(0, (rowHeight - 2 * countHeight) / 2);
    placeLabel(ui->CountLabel, right, countTop, row.countWidth);
    placeLabel(ui->Count2Label, right, countTop + countHeight, row.countWidth);
    right -= kGap;
    const int leftEnd = kMargin + row.searchWidth + kGap;
    const int title =
        std::max(leftEnd, std::min((cw - row.titleWidth) / 2, right - row.titleWidth));
    placeLabel(ui->ViewerLabel, title, top.label, row.titleWidth);
}

void TMain::SetButtonBar() {
    const int mode = settings_.ButtonBar;
    ui->SpeedPanel->setVisible(mode == 1);
    ui->SpeedPanel->setEnabled(mode == 1);
    // Hidden buttons take no clicks and no mnemonics; their enabled state is their command's.
    const bool lettered = mode == 2;
    for (QPushButton* b :
         {ui->AddButton, ui->EditButton, ui->CopyButton, ui->DeleteButton, ui->SearchButton,
          ui->EndSearchButton, ui->ReportButton, ui->ViewerButton, ui->HelpButton, ui->ButtonExit})
        b->setVisible(lettered);
    for (QFrame* bevel : {ui->Bevel1, ui->Bevel2, ui->Bevel3, ui->Bevel4})
        bevel->setVisible(lettered);
    ui->NavigatorLabel->setVisible(lettered);
    ui->MenuSpeed->setChecked(mode == 1);
    ui->MenuButtons->setChecked(mode == 2);
    ui->MenuNoButtons->setChecked(mode == 3);
    layoutViewer();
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
        if (model_) model_->reset();
    });
    SetViewerOptions();
    DisplayCount();
}

void TMain::DoSearch() {
    if (!search_) return;
    guarded([&] {
        search_->run();
        if (model_) model_->reset();
        selectCurrentRecord();
    });
    DisplayCount();
}

// ---------------------------------------------------------------------------------------------
// Options

void TMain::applyDateFormat(int number, bool refresh) {
    for (size_t i = 0; i < dateItems_.size(); ++i)
        dateItems_[i]->setChecked(static_cast<int>(i) + 1 == number);
    const auto format = core::DateFormatFor(number);
    if (!format) return;
    settings_.DateFormat = number;
    table_.setDateFormat(*format);
    if (refresh && model_) model_->refresh();
}

void TMain::checkNumberFormats() {
    ui->MenuCurrencyUS->setChecked(settings_.CurrencyFormat == 1);
    ui->MenuCurrencyWin->setChecked(settings_.CurrencyFormat == 2);
    ui->MenuNumericUS->setChecked(settings_.NumericFormat == 1);
    ui->MenuNumericWin->setChecked(settings_.NumericFormat == 2);
}

// Measures the screen once and takes the scale of the stored size when the screen can show it.
void TMain::applyScreenSize() {
    QSize screen = screenSize_.value_or(QSize());
    if (!screenSize_) {
        if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->size();
    }
    settings_.ScreenWidth = screen.width();
    settings_.ScreenHeight = screen.height();
    settings_.ScaleFactor = 1.0;
    int checked = 640;
    for (const ScreenSize& s : kScreenSizes) {
        if (s.width == settings_.WindowSize && screen.width() >= s.width &&
            screen.height() >= s.height) {
            settings_.ScaleFactor = s.factor;
            checked = s.width;
        }
    }
    ui->N640x480->setChecked(checked == 640);
    ui->N800x600->setChecked(checked == 800);
    ui->N1024x768->setChecked(checked == 1024);
    ui->N1280x1024->setChecked(checked == 1280);
}

void TMain::chooseScreenSize(int size) {
    QAction* items[] = {ui->N640x480, ui->N800x600, ui->N1024x768, ui->N1280x1024};
    auto recheck = [&] {
        for (size_t i = 0; i < 4; ++i)
            items[i]->setChecked(kScreenSizes[i].factor == settings_.ScaleFactor);
    };
    if (settings_.WindowSize == size) {
        recheck();
        return;
    }
    for (const ScreenSize& s : kScreenSizes) {
        if (s.width != size) continue;
        if (settings_.ScreenWidth < s.width || settings_.ScreenHeight < s.height) {
            messages_.show(
                {.caption = QStringLiteral("Error"),
                 .text = QStringLiteral(
                             "Your current screen resolution does not support %1 x %2 pixels.")
                             .arg(s.width)
                             .arg(s.height),
                 .icon = core::MessageIcon::Error});
            recheck();
            return;
        }
        settings_.WindowSize = size;
        settings_.ScaleFactor = s.factor;
    }
    recheck();
}

void TMain::chooseButtonBar(int mode) {
    settings_.ButtonBar = mode;
    SetButtonBar();
    ui->ViewerGrid->setFocus();
}

void TMain::chooseFont(core::FontSpec& spec) {
    QFont font(core::fromTableText(spec.name));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeout);
    const auto choice = dialogs_.getFont({.font = font});
    if (!choice) return;
    if (const auto name = core::toTableText(choice->font.family())) spec.name = *name;
    spec.bold = choice->font.bold();
    spec.italic = choice->font.italic();
    spec.underline = choice->font.underline();
    spec.strikeout = choice->font.strikeOut();
    SetFonts();
}

// ---------------------------------------------------------------------------------------------
// Commands

// A chosen name must end in ".DBF" (any case); otherwise the user is told.
bool TMain::hasDatabaseExtension(const QString& path) {
    if (path.right(4).toUpper() == QStringLiteral(".DBF")) return true;
    messages_.show({.caption = QStringLiteral("Error"),
                    .text = QStringLiteral("Invalid file type selected."),
                    .icon = core::MessageIcon::Error});
    return false;
}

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

// The file dialogs start in the open database's folder (the data folder before there is one):
// the data folder is hidden in the user's home, and they would not find it from elsewhere.
core::FileDialogRequest TMain::databaseDialog(const QString& title) const {
    QString folder = settings_.ProgramDirectory;
    if (!settings_.LastDatabase.empty()) {
        const QString open = QFileInfo(lastDatabase()).absolutePath();
        if (QFileInfo(open).isDir()) folder = open;
    }
    return {.title = title,
            .filter = QStringLiteral("Database Files (*.DBF)"),
            .defaultSuffix = QStringLiteral("DBF"),
            .directory = folder};
}

void TMain::DoOpen() {
    core::FileDialogRequest request = databaseDialog(QStringLiteral("Open Database File"));
    request.fileMustExist = true;
    openChosen(dialogs_.getOpenFileName(request));
    DisplayCount();
}

// Steps 2 to 6 of opening: the name, the file and the switch.
void TMain::openChosen(const QString& chosen) {
    guarded([&] {
        if (chosen.isEmpty() || !hasDatabaseExtension(chosen)) return;
        if (core::CheckDBaseFormat(messages_, chosen)) switchTo(chosen, true);
    });
}

void TMain::DoNew() {
    core::FileDialogRequest request = databaseDialog(QStringLiteral("New Database File"));
    request.pathMustExist = true;
    request.promptOverwrite = true;
    const QString chosen = dialogs_.getSaveFileName(request);
    guarded([&] {
        if (chosen.isEmpty() || !hasDatabaseExtension(chosen)) return;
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
    if (settings_.BrowseMode || !model_ || model_->rowCount() == 0) return;
    const auto answer = messages_.show({.caption = QStringLiteral("Confirm"),
                                        .text = QStringLiteral("Delete this record?"),
                                        .buttons = core::MessageButtons::YesNo,
                                        .icon = core::MessageIcon::Question});
    if (answer == core::MessageButton::Yes) {
        guarded([&] {
            syncCursorToGrid();
            table_.remove();
            model_->refresh();
            selectCurrentRecord();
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
                    if (model_) model_->reset();
                    SetViewerOptions();
                },
            .pickEntries = [this, listOf](int number) { return pickLists_->edit(listOf(number)); }},
        this);
    // The table keeps its filter across closing and opening: once is enough.
    table_.setFilter(viewing::MakeSearchFilter(settings_, search_->criteria()));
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
                                  if (model_ && edited)
                                      model_->recordEdited(table_.movedInOrder());
                                  else if (model_)
                                      model_->refresh();
                                  selectCurrentRecord();
                                  DisplayCount();
                              },
                          .currentChanged = [this] { selectCurrentRecord(); }},
        this);
}

// Add, Edit and Copy: the edit window on the grid's current record.
void TMain::runEditWindow(int mode) {
    if (!editWindow_ || (settings_.BrowseMode && mode != TMyEdit::EditMode)) return;
    knownRecords_ = table_.recordCount();
    guarded([&] {
        syncCursorToGrid();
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
                             if (model_) model_->reset();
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
        QString::fromStdString(core::FormatFixed(model_ ? model_->rowCount() : 0, 1, 0)));
}

void TMain::SetMenuLastFiles() {
    const bool any = app::HasRecentFiles(settings_.RecentFiles);
    ui->MenuExitSep->setVisible(any);
    for (int i = 1; i <= core::kRecentFileCount; ++i) {
        QAction* item = lastFileItems_[static_cast<size_t>(i - 1)];
        const std::string& entry = settings_.RecentFiles[i];
        item->setVisible(any && !entry.empty());
        item->setText(QStringLiteral("&%1   ").arg(i) + fromNative(entry));
    }
}

// ---------------------------------------------------------------------------------------------
// The grid and its cursor

// The table's cursor follows the grid's current row, so commands act on the record shown.
void TMain::syncCursorToGrid() {
    if (!model_) return;
    const QModelIndex current = ui->ViewerGrid->currentIndex();
    if (current.isValid()) model_->moveTo(current.row());
}

void TMain::selectCurrentRecord() {
    if (!model_ || model_->rowCount() == 0) return;
    const int row = std::max(0, model_->rowOfCurrent());
    const QModelIndex index =
        model_->index(row, std::max(0, ui->ViewerGrid->currentIndex().column()));
    ui->ViewerGrid->setCurrentIndex(index);
    ui->ViewerGrid->scrollTo(index);
}

void TMain::setUpNavigator() {
    auto* layout = new QHBoxLayout(ui->MyNavigator);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct Step {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
    };
    const Step steps[] = {{"NavFirst", QStyle::SP_MediaSkipBackward, "First record"},
                          {"NavPrior", QStyle::SP_MediaSeekBackward, "Prior record"},
                          {"NavNext", QStyle::SP_MediaSeekForward, "Next record"},
                          {"NavLast", QStyle::SP_MediaSkipForward, "Last record"}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        auto* button = new QToolButton(ui->MyNavigator);
        button->setObjectName(QLatin1String(steps[i].name));
        button->setIcon(style()->standardIcon(steps[i].icon));
        button->setToolTip(QLatin1String(steps[i].hint));
        button->setAccessibleName(QLatin1String(steps[i].hint));
        button->setAutoRaise(true);
        // Small and close together, so that the navigator fits beside the title at 640 pixels.
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(22, 22);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] {
            if (!model_ || model_->rowCount() == 0) return;
            const int last = model_->rowCount() - 1;
            const int current = ui->ViewerGrid->currentIndex().row();
            const int row = i == 0   ? 0
                            : i == 1 ? std::max(0, current - 1)
                            : i == 2 ? std::min(last, current + 1)
                                     : last;
            const QModelIndex index =
                model_->index(row, std::max(0, ui->ViewerGrid->currentIndex().column()));
            ui->ViewerGrid->setCurrentIndex(index);
            ui->ViewerGrid->scrollTo(index);
        });
    }
    // The editing buttons: insert and delete are the Add and Delete commands (bindCommands),
    // edit opens the edit window (or, with field editing on, edits the cell in place); post and
    // cancel end an edit in the grid; refresh shows what other users changed. Browse mode shows
    // none of them.
    struct Action {
        const char* name;
        QIcon icon;
        const char* hint;
        std::function<void()> run;
    };
    const Action actions[] = {
        {"NavInsert", QIcon(QStringLiteral(":/icons/add-record.svg")), "Insert record", {}},
        {"NavDelete", QIcon(QStringLiteral(":/icons/delete-record.svg")), "Delete record", {}},
        {"NavEdit", QIcon(QStringLiteral(":/icons/edit-record.svg")), "Edit record",
         [this] {
             if (settings_.GridFieldEditing && ui->ViewerGrid->currentIndex().isValid())
                 ui->ViewerGrid->edit(ui->ViewerGrid->currentIndex());
             else
                 DoEdit();
         }},
        {"NavPost", style()->standardIcon(QStyle::SP_DialogApplyButton), "Post edit",
         [this] { ui->ViewerGrid->setFocus(); }}, // the open cell editor commits as it loses focus
        {"NavCancel", style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel edit",
         [this] {
             if (QWidget* editor = QApplication::focusWidget();
                 editor && ui->ViewerGrid->isAncestorOf(editor)) {
                 QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                 QApplication::sendEvent(editor, &escape); // the delegate drops the change
             }
         }},
        {"NavRefresh", style()->standardIcon(QStyle::SP_BrowserReload), "Refresh data", [this] {
             guarded([&] {
                 table_.refresh();
                 if (model_) model_->refresh();
                 selectCurrentRecord();
             });
             DisplayCount();
         }}};
    for (const Action& action : actions) {
        auto* button = new QToolButton(ui->MyNavigator);
        button->setObjectName(QLatin1String(action.name));
        button->setIcon(action.icon);
        button->setToolTip(QLatin1String(action.hint));
        button->setAccessibleName(QLatin1String(action.hint));
        button->setAutoRaise(true);
        // Small and close together, so that the navigator fits beside the title at 640 pixels.
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(22, 22);
        layout->addWidget(button);
        if (action.run) connect(button, &QToolButton::clicked, this, action.run);
    }
    layout->addStretch();
}

// Icons from the desktop's theme where it has a fitting one, our own otherwise. They belong to
// the commands, which give them to their speed buttons; the menus stay text alone.
void TMain::setUpSpeedButtons() {
    struct Icon {
        QAction* command;
        const char* theme;
        const char* own;
    };
    const Icon icons[] = {{ui->MenuNew, "document-new", "new-database"},
                          {ui->MenuOpen, "document-open", "open-database"},
                          {ui->MenuAdd, "list-add", "add-record"},
                          {ui->MenuEdit, "document-edit", "edit-record"},
                          {ui->MenuCopy, "edit-copy", "copy-record"},
                          {ui->MenuDelete, "edit-delete", "delete-record"},
                          {ui->MenuImport, "document-import", "import-records"},
                          {ui->MenuExport, "document-export", "export-records"},
                          {ui->MenuSearch, "edit-find", "search-records"},
                          {ui->MenuEndSearch, "edit-clear", "end-search"},
                          {ui->MenuFind, "go-jump", "locate-record"},
                          {ui->MenuFindNext, "go-next", "locate-next"},
                          {ui->MenuReports, "document-print", "reports"},
                          {ui->MenuViewer, "view-list-details", "viewer-configuration"},
                          {ui->MenuAllColor, "preferences-desktop-color", "color-setup"},
                          {ui->MenuSortOrder, "view-sort-ascending", "sort-order"},
                          {ui->MenuContents, "help-contents", "help"}};
    for (const Icon& icon : icons) {
        const QIcon own(QStringLiteral(":/icons/") + QLatin1String(icon.own) +
                        QStringLiteral(".svg"));
        icon.command->setIcon(QIcon::fromTheme(QLatin1String(icon.theme), own));
        icon.command->setIconVisibleInMenu(false);
    }
}

// Each command is one QAction: its menu item, and the speed button and lettered button that
// share it, run it; its shortcut works while it is enabled.
void TMain::connectCommands() {
    const std::pair<QAction*, void (TMain::*)()> commands[] = {
        {ui->MenuNew, &TMain::DoNew},
        {ui->MenuOpen, &TMain::DoOpen},
        {ui->MenuAdd, &TMain::DoAdd},
        {ui->MenuEdit, &TMain::DoEdit},
        {ui->MenuCopy, &TMain::DoCopy},
        {ui->MenuDelete, &TMain::DoDelete},
        {ui->MenuExit, &TMain::DoExit},
        {ui->MenuSearch, &TMain::DoSearch},
        {ui->MenuEndSearch, &TMain::DoEndSearch},
        {ui->MenuFind, &TMain::DoFind},
        {ui->MenuFindNext, &TMain::DoFindNext},
        {ui->MenuSortOrder, &TMain::DoSortOrder},
        {ui->MenuPack, &TMain::MenuPackClick},
        {ui->MenuRebuild, &TMain::MenuRebuildClick},
        {ui->MenuViewer, &TMain::DoViewer}};
    for (const auto& [action, command] : commands)
        connect(action, &QAction::triggered, this, command);
    connect(ui->MenuPrinterSetup, &QAction::triggered, this, [this] { dialogs_.printerSetup(); });
    for (int i = 1; i <= core::kRecentFileCount; ++i)
        connect(lastFileItems_[static_cast<size_t>(i - 1)], &QAction::triggered, this,
                [this, i] { OpenSaveFile(fromNative(settings_.RecentFiles[i])); });

    for (size_t i = 0; i < dateItems_.size(); ++i) {
        connect(dateItems_[i], &QAction::triggered, this, [this, i] {
            const int number = static_cast<int>(i) + 1;
            // Choosing the format in force changes nothing (the item stays checked).
            if (settings_.DateFormat == number) {
                dateItems_[i]->setChecked(true);
                return;
            }
            applyDateFormat(number, true);
        });
    }
    connect(ui->MenuCurrencyUS, &QAction::triggered, this, [this] {
        settings_.CurrencyFormat = 1;
        checkNumberFormats();
    });
    connect(ui->MenuCurrencyWin, &QAction::triggered, this, [this] {
        settings_.CurrencyFormat = 2;
        checkNumberFormats();
    });
    connect(ui->MenuNumericUS, &QAction::triggered, this, [this] {
        settings_.NumericFormat = 1;
        checkNumberFormats();
    });
    connect(ui->MenuNumericWin, &QAction::triggered, this, [this] {
        settings_.NumericFormat = 2;
        checkNumberFormats();
    });
    connect(ui->N640x480, &QAction::triggered, this, [this] { chooseScreenSize(640); });
    connect(ui->N800x600, &QAction::triggered, this, [this] { chooseScreenSize(800); });
    connect(ui->N1024x768, &QAction::triggered, this, [this] { chooseScreenSize(1024); });
    connect(ui->N1280x1024, &QAction::triggered, this, [this] { chooseScreenSize(1280); });
    connect(ui->MenuSpeed, &QAction::triggered, this, [this] { chooseButtonBar(1); });
    connect(ui->MenuButtons, &QAction::triggered, this, [this] { chooseButtonBar(2); });
    connect(ui->MenuNoButtons, &QAction::triggered, this, [this] { chooseButtonBar(3); });
    connect(ui->MenuLabelFont, &QAction::triggered, this,
            [this] { chooseFont(settings_.LabelFont); });
    connect(ui->MenuEditFont, &QAction::triggered, this,
            [this] { chooseFont(settings_.EditFont); });
    connect(ui->MenuButtonFont, &QAction::triggered, this,
            [this] { chooseFont(settings_.ButtonFont); });

    // List maintenance: the title word is the item's caption, the longest entry the width of
    // the list's field.
    const std::pair<QAction*, editing::PickList> lists[] = {
        {ui->MenuMaintainBrand, editing::PickList::Brand},
        {ui->MenuMaintainLocation, editing::PickList::Location},
        {ui->MenuMaintainBought, editing::PickList::PurchasedFrom},
        {ui->MenuMaintainCategory, editing::PickList::Category},
        {ui->MenuMaintainOwner, editing::PickList::Owner}};
    for (const auto& [item, list] : lists) {
        connect(item, &QAction::triggered, this, [this, item, list] {
            if (!pickLists_) return;
            TMyEditBox::editList(this, *pickLists_, list, item->text(),
                                 core::FieldWidth(editing::PickLists::catalogueNumber(list)),
                                 settings_, messages_);
        });
    }
}

// The speed buttons take their command as their default action (icon, hint, enabled state);
// the lettered buttons and the navigator's insert and delete run their command and follow its
// enabled state.
void TMain::bindCommands() {
    const std::pair<QToolButton*, QAction*> speeds[] = {
        {ui->NewSpeed, ui->MenuNew},        {ui->OpenSpeed, ui->MenuOpen},
        {ui->AddSpeed, ui->MenuAdd},        {ui->EditSpeed, ui->MenuEdit},
        {ui->CopySpeed, ui->MenuCopy},      {ui->DeleteSpeed, ui->MenuDelete},
        {ui->ImportSpeed, ui->MenuImport},  {ui->ExportSpeed, ui->MenuExport},
        {ui->SearchSpeed, ui->MenuSearch},  {ui->EndSearchSpeed, ui->MenuEndSearch},
        {ui->LocateSpeed, ui->MenuFind},    {ui->LocateNextSpeed, ui->MenuFindNext},
        {ui->ReportSpeed, ui->MenuReports}, {ui->ViewerSpeed, ui->MenuViewer},
        {ui->ColorSpeed, ui->MenuAllColor}, {ui->SpeedSetOrder, ui->MenuSortOrder},
        {ui->HelpSpeed, ui->MenuContents}};
    for (const auto& [speed, action] : speeds) {
        action->setToolTip(speed->toolTip()); // the button's hint, which menus do not show
        speed->setDefaultAction(action);
    }
    const std::pair<QAbstractButton*, QAction*> buttons[] = {
        {ui->AddButton, ui->MenuAdd},
        {ui->EditButton, ui->MenuEdit},
        {ui->CopyButton, ui->MenuCopy},
        {ui->DeleteButton, ui->MenuDelete},
        {ui->SearchButton, ui->MenuSearch},
        {ui->EndSearchButton, ui->MenuEndSearch},
        {ui->ReportButton, ui->MenuReports},
        {ui->ViewerButton, ui->MenuViewer},
        {ui->HelpButton, ui->MenuContents},
        {ui->ButtonExit, ui->MenuExit},
        {navigatorButton("NavInsert"), ui->MenuAdd},
        {navigatorButton("NavDelete"), ui->MenuDelete}};
    for (const auto& [button, action] : buttons) {
        connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
        button->setEnabled(action->isEnabled());
    }

    // What each command needs; updateCommands() applies it. Browse mode keeps opening and
    // creating databases, export, search, locate, reports, sort order, pack and rebuild.
    commands_ = {
        {.action = ui->MenuBackup, .changesData = true, .built = false},
        {.action = ui->MenuRestore, .changesData = true, .built = false},
        {.action = ui->MenuPrint, .built = false},
        {.action = ui->MenuAdd, .changesData = true},
        {.action = ui->MenuCopy, .changesData = true},
        {.action = ui->MenuDelete, .changesData = true},
        {.action = ui->MenuImport, .changesData = true, .built = false},
        {.action = ui->MenuExport, .built = false},
        {.action = ui->MenuEndSearch, .needsSearch = true},
        {.action = ui->MenuReports, .built = false},
        {.action = ui->MenuViewer, .changesData = true},
        {.action = ui->MenuSortOrder, .writesTable = true},
        {.action = ui->MenuRebuild, .writesTable = true},
        {.action = ui->MenuPack, .writesTable = true},
        {.action = ui->MenuSearchReplace, .changesData = true, .built = false},
        {.action = ui->MenuMaintain->menuAction(), .changesData = true},
        // Help has no topics yet: its commands wait for them.
        {.action = ui->MenuContents, .built = false},
        {.action = ui->MenuTips, .built = false},
        {.action = ui->MenuAbout, .built = false},
        {.action = ui->MenuOtherProd, .built = false},
        {.action = ui->MenuOrder, .built = false},
    };
    for (QAction* item : ui->MenuMaintain->actions())
        commands_.push_back({.action = item, .changesData = true});
    for (QAction* item : {ui->MenuMainColor, ui->MenuEditColor, ui->MenuSearchColor,
                          ui->MenuReportColor, ui->MenuConfigureColor, ui->MenuAllColor})
        commands_.push_back({.action = item, .built = false});
    updateCommands();
}

// The one place that enables and disables commands, from browse mode (and a database that may
// not be written), a running search and the windows that exist.
void TMain::updateCommands() {
    for (const Command& command : commands_) {
        bool enabled = command.built;
        if (command.changesData && settings_.BrowseMode) enabled = false;
        if (command.writesTable && databaseReadOnly_) enabled = false;
        if (command.needsSearch && !settings_.SearchActive) enabled = false;
        command.action->setEnabled(enabled);
    }
    // Browse mode shows the navigator's moves alone.
    for (const char* name :
         {"NavInsert", "NavDelete", "NavEdit", "NavPost", "NavCancel", "NavRefresh"})
        navigatorButton(name)->setVisible(!settings_.BrowseMode);
    for (const char* name : {"NavEdit", "NavPost", "NavCancel", "NavRefresh"})
        navigatorButton(name)->setEnabled(!settings_.BrowseMode);
    layoutViewer(); // the navigator's width follows its buttons
}

QToolButton* TMain::navigatorButton(const char* name) const {
    return ui->MyNavigator->findChild<QToolButton*>(QLatin1String(name));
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
