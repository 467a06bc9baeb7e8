/*
 * Builds the main window's command table and keeps its enabled state. Each entry ties a menu
 * action to its run, the needs that can disable it, an optional speed button and icon names, and a
 * plain button. The constructor fills the table, then binds each entry: the action's trigger calls
 * the run, and the speed button and other buttons mirror the action. update() then sets every
 * action's enabled state from the window's state. Buttons get their enabled state only through
 * their action, so disabling the action is the only way to disable them.
 */
#include "app/MainCommands.h"

#include "app/MainLayout.h"
#include "app/MainOptions.h"
#include "app/TMain.h"
#include "core/DialogService.h"
#include "core/FieldCatalogue.h"
#include "core/Settings.h"
#include "editing/PickLists.h"
#include "editing/TMyEditBox.h"
#include "ui_TMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QIcon>
#include <QToolButton>

MainCommands::MainCommands(TMain& main, Ui::TMain& ui, Services services) : main_(main) {
    // Captured by the runs, which live as long as the window.
    TMain* m = &main;
    core::Settings* settings = &services.settings;
    core::MessageService* messages = &services.messages;
    core::DialogService* dialogs = &services.dialogs;
    MainOptions* options = &services.options;
    // Turns a TMain member function into a callable with no arguments, bound to the window. For
    // example, op(&TMain::DoNew) gives a lambda that calls m->DoNew().
    const auto op = [m](void (TMain::*operation)()) {
        return [m, operation] { (m->*operation)(); };
    };
    // A default Needs sets no flag, so update() judges such a command only on whether it has a run
    // or a submenu.
    constexpr Needs anytime{};
    constexpr Needs changesData{.changesData = true};
    constexpr Needs writesTable{.writesTable = true};
    constexpr Needs needsSearch{.needsSearch = true};

    // Browse mode keeps opening and creating databases, export, search, locate, reports, sort
    // order, pack and rebuild. A command whose window is still to come has no run yet; giving it
    // its run is all it takes to offer it.
    commands_ = {
        // File
        {ui.MenuNew, op(&TMain::DoNew), anytime, ui.NewSpeed, "document-new", "new-database"},
        {ui.MenuOpen, op(&TMain::DoOpen), anytime, ui.OpenSpeed, "document-open", "open-database"},
        {ui.MenuBackup, op(&TMain::DoBackup), changesData},
        {ui.MenuRestore, op(&TMain::DoRestore), changesData},
        {ui.MenuPrint, op(&TMain::DoReports)},
        {ui.MenuPrinterSetup, [dialogs] { dialogs->printerSetup(); }},
        {ui.MenuExit, op(&TMain::DoExit), anytime, nullptr, nullptr, nullptr, ui.ButtonExit},
        // Records
        {ui.MenuAdd, op(&TMain::DoAdd), changesData, ui.AddSpeed, "list-add", "add-record",
         ui.AddButton},
        {ui.MenuEdit, op(&TMain::DoEdit), anytime, ui.EditSpeed, "document-edit", "edit-record",
         ui.EditButton},
        {ui.MenuCopy, op(&TMain::DoCopy), changesData, ui.CopySpeed, "edit-copy", "copy-record",
         ui.CopyButton},
        {ui.MenuDelete, op(&TMain::DoDelete), changesData, ui.DeleteSpeed, "edit-delete",
         "delete-record", ui.DeleteButton},
        {ui.MenuImport, op(&TMain::DoImport), changesData, ui.ImportSpeed, "document-import",
         "import-records"},
        {ui.MenuExport, op(&TMain::DoExport), anytime, ui.ExportSpeed, "document-export",
         "export-records"},
        {ui.MenuSearch, op(&TMain::DoSearch), anytime, ui.SearchSpeed, "edit-find",
         "search-records", ui.SearchButton},
        {ui.MenuEndSearch, op(&TMain::DoEndSearch), needsSearch, ui.EndSearchSpeed, "edit-clear",
         "end-search", ui.EndSearchButton},
        {ui.MenuFind, op(&TMain::DoFind), anytime, ui.LocateSpeed, "go-jump", "locate-record"},
        {ui.MenuFindNext, op(&TMain::DoFindNext), anytime, ui.LocateNextSpeed, "go-next",
         "locate-next"},
        {ui.MenuReports, op(&TMain::DoReports), anytime, ui.ReportSpeed, "document-print",
         "reports", ui.ReportButton},
        {ui.MenuViewer, op(&TMain::DoViewer), changesData, ui.ViewerSpeed, "view-list-details",
         "viewer-configuration", ui.ViewerButton},
        // Options
        {ui.MenuCurrencyUS, [options] { options->chooseCurrencyFormat(1); }},
        {ui.MenuCurrencyWin, [options] { options->chooseCurrencyFormat(2); }},
        {ui.MenuNumericUS, [options] { options->chooseNumericFormat(1); }},
        {ui.MenuNumericWin, [options] { options->chooseNumericFormat(2); }},
        {ui.N640x480, [options] { options->chooseScreenSize(640); }},
        {ui.N800x600, [options] { options->chooseScreenSize(800); }},
        {ui.N1024x768, [options] { options->chooseScreenSize(1024); }},
        {ui.N1280x1024, [options] { options->chooseScreenSize(1280); }},
        {ui.MenuSpeed, [options] { options->chooseButtonBar(1); }},
        {ui.MenuButtons, [options] { options->chooseButtonBar(2); }},
        {ui.MenuNoButtons, [options] { options->chooseButtonBar(3); }},
        {ui.MenuMainColor, [m] { m->DoColors(1); }},
        {ui.MenuEditColor, [m] { m->DoColors(2); }},
        {ui.MenuSearchColor, [m] { m->DoColors(3); }},
        {ui.MenuReportColor, [m] { m->DoColors(4); }},
        {ui.MenuConfigureColor, [m] { m->DoColors(5); }},
        {ui.MenuAllColor, [m] { m->DoColors(6); }, anytime, ui.ColorSpeed,
         "preferences-desktop-color", "color-setup"},
        {ui.MenuLabelFont, [options, settings] { options->chooseFont(settings->LabelFont); }},
        {ui.MenuEditFont, [options, settings] { options->chooseFont(settings->EditFont); }},
        {ui.MenuButtonFont, [options, settings] { options->chooseFont(settings->ButtonFont); }},
        {ui.MenuSortOrder, op(&TMain::DoSortOrder), writesTable, ui.SpeedSetOrder,
         "view-sort-ascending", "sort-order"},
        // Utilities
        {ui.MenuMaintain->menuAction(), {}, changesData},
        {ui.MenuSearchReplace, op(&TMain::MenuSearchReplaceClick), changesData},
        {ui.MenuRebuild, op(&TMain::MenuRebuildClick), writesTable},
        {ui.MenuPack, op(&TMain::MenuPackClick), writesTable},
        {ui.MenuContents, [m] { m->DoHelp(QString()); }, anytime, ui.HelpSpeed, "help-contents",
         "help", ui.HelpButton},
        {ui.MenuTips, op(&TMain::DoTips)},
        {ui.MenuAbout, op(&TMain::DoAbout)},
        {ui.MenuOtherProd, {}},
        {ui.MenuOrder, {}},
    };

    QAction* const recentFiles[] = {ui.MenuLastFile1, ui.MenuLastFile2, ui.MenuLastFile3,
                                    ui.MenuLastFile4, ui.MenuLastFile5};
    // i counts from 1 and picks recentFiles[i - 1], so kRecentFileCount may not exceed the five
    // actions listed. RecentFiles[i] is read when the item is clicked, so the item opens the file
    // listed at that moment, not the one at startup.
    for (int i = 1; i <= core::kRecentFileCount; ++i) {
        commands_.push_back({recentFiles[i - 1], [m, settings, i] {
                                 m->OpenSaveFile(QString::fromLocal8Bit(settings->RecentFiles[i]));
                             }});
    }
    QAction* const dateFormats[] = {
        ui.MenuDateMDYSlash, ui.MenuDateMDYDash,    ui.MenuDateMDYDot,     ui.MenuDateDMYSlash,
        ui.MenuDateDMYDash,  ui.MenuDateDMYDot,     ui.MenuDateMDYSlashYr, ui.MenuDateMDYDashYr,
        ui.MenuDateMDYDotYr, ui.MenuDateDMYSlashYr, ui.MenuDateDMYDashYr,  ui.MenuDateDMYDotYr};
    // A format's number is its place in dateFormats, counting from 1. For example,
    // MenuDateDMYSlash is the fourth entry, so it passes 4 to chooseDateFormat.
    for (int number = 1; number <= static_cast<int>(std::size(dateFormats)); ++number) {
        commands_.push_back(
            {dateFormats[number - 1], [options, number] { options->chooseDateFormat(number); }});
    }
    // List maintenance: the item's caption is the title word, the longest entry the width of
    // the list's field.
    const std::pair<QAction*, editing::PickList> lists[] = {
        {ui.MenuMaintainBrand, editing::PickList::Brand},
        {ui.MenuMaintainLocation, editing::PickList::Location},
        {ui.MenuMaintainBought, editing::PickList::PurchasedFrom},
        {ui.MenuMaintainCategory, editing::PickList::Category},
        {ui.MenuMaintainOwner, editing::PickList::Owner}};
    for (const auto& [item, list] : lists) {
        commands_.push_back({item,
                             [m, item, list, settings, messages] {
                                 // The item stays enabled while no pick lists are loaded; clicking
                                 // it then does nothing.
                                 if (!m->pickLists()) return;
                                 // The caption is read from the menu item when it is clicked. The
                                 // field width comes from the catalogue entry that belongs to the
                                 // list.
                                 TMyEditBox::editList(
                                     m, *m->pickLists(), list, item->text(),
                                     core::FieldWidth(editing::PickLists::catalogueNumber(list)),
                                     *settings, *messages);
                             },
                             changesData});
    }

    // Binding starts only once the table is complete, after the recent-file, date and list entries
    // have been added.
    for (const Command& command : commands_)
        bind(command);
    // The navigator's insert and delete are the Add and Delete commands.
    follow(services.layout.navigatorButton("NavInsert"), ui.MenuAdd);
    follow(services.layout.navigatorButton("NavDelete"), ui.MenuDelete);
}

void MainCommands::bind(const Command& command) {
    QAction* action = command.action;
    // With the window as context, the connection ends when the window is destroyed. An entry
    // without a run gets no connection, and update() disables it unless its action opens a
    // submenu.
    if (command.run) QObject::connect(action, &QAction::triggered, &main_, command.run);
    if (QToolButton* speed = command.speed) {
        // setDefaultAction makes the button show the action's tooltip, so the button's own hint
        // must be copied to the action first. Otherwise that hint is lost.
        action->setToolTip(speed->toolTip()); // the button's hint, which menus do not show
        speed->setDefaultAction(action);
    }
    // The theme icon is used when the desktop theme has one; otherwise the icon comes from a
    // resource. For example, ownIcon "new-database" gives ":/icons/new-database.svg".
    if (command.ownIcon) {
        const QIcon own(QStringLiteral(":/icons/") + QLatin1String(command.ownIcon) +
                        QStringLiteral(".svg"));
        action->setIcon(QIcon::fromTheme(QLatin1String(command.themeIcon), own));
        // The icon then appears on the speed buttons only, not in the menu.
        action->setIconVisibleInMenu(false);
    }
    if (command.button) follow(command.button, action);
}

// The button triggers the action and tracks its enabled state, so update() only needs to set the
// action.
void MainCommands::follow(QAbstractButton* button, QAction* action) {
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    // enabledChanged is sent only when the state changes, so the button's current state is copied
    // once here.
    button->setEnabled(action->isEnabled());
}

// Starts from "enabled" for every command that has a run or opens a submenu. MenuMaintain has no
// run but has a menu, so it starts enabled; MenuOtherProd has neither and is always disabled. Each
// need can only turn a command off. For example, MenuDelete, which changes data, is disabled in
// browse mode even though it has a run.
void MainCommands::update(const State& state) const {
    for (const Command& command : commands_) {
        bool enabled = command.run || command.action->menu();
        if (command.needs.changesData && state.browseMode) enabled = false;
        if (command.needs.writesTable && state.databaseReadOnly) enabled = false;
        // End Search is offered only while a search is active.
        if (command.needs.needsSearch && !state.searchActive) enabled = false;
        command.action->setEnabled(enabled);
    }
}
