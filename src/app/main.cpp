// Vantorel Inventory: a catalogue of the possessions of a home or an office.

#include "app/TMain.h"
#include "core/Settings.h"
#include "ui/QtDialogService.h"
#include "ui/QtMessageService.h"

#include <QApplication>

// The settings, message and dialog services live on main's stack, and the main window keeps
// references to them, so they must outlive it until exec returns.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    SetApplicationNames();

    core::Settings settings;
    ui::QtMessageService messages;
    ui::QtDialogService dialogs;
    QStringList arguments = QApplication::arguments();
    // The main window expects only the arguments after the program name.
    arguments.removeFirst();
    TMain main({.settings = settings,
                .messages = messages,
                .dialogs = dialogs,
                .arguments = arguments,
                .offerTips = true});
    // Without a database the program ends with status 1 before the lasting windows are made or
    // anything is shown.
    if (main.startupFailed()) return 1;
    // The lasting windows come only after construction, because start-up must not use them.
    main.createWindows();
    main.show();
    return QApplication::exec();
}
