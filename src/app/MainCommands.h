#pragma once

#include <functional>
#include <vector>

class MainLayout;
class MainOptions;
class QAbstractButton;
class QAction;
class QToolButton;
class TMain;

namespace Ui {
class TMain;
}
namespace core {
class DialogService;
class MessageService;
struct Settings;
} // namespace core

// The main window's commands, one row each. A command is one QAction: its menu item, which
// carries its shortcut; its speed button takes it as the default action (icon, hint, enabled
// state), and its lettered button and any other button that share it run it and follow its
// enabled state. update() is the one place that offers and withdraws commands.
class MainCommands {
public:
    // What a command needs to be offered.
    struct Needs {
        bool changesData = false; // records, pick lists or the viewer: not in browse mode
        bool writesTable = false; // rewrites the table's files: not on a database we may not write
        bool needsSearch = false; // only while a search is on
    };

    struct Command {
        QAction* action;
        // What it does. None while the window it opens is not built yet: it is never offered.
        // A submenu's own item needs none; it is offered by its needs alone.
        std::function<void()> run;
        Needs needs{};
        QToolButton* speed = nullptr;
        // The speed button's icon: from the desktop's theme where it has this one, else ours
        // (":/icons/<ownIcon>.svg"). Menus show text alone.
        const char* themeIcon = nullptr;
        const char* ownIcon = nullptr;
        QAbstractButton* button = nullptr; // its lettered button
    };

    // What the commands depend on.
    struct State {
        bool browseMode = false;
        bool databaseReadOnly = false; // the open database may not be written by this user
        bool searchActive = false;
    };

    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
        MainOptions& options;
        MainLayout& layout; // the navigator, whose insert and delete are commands
    };

    // The commands of the main window's menus and buttons; their runs are connected in the
    // window's context, so that disconnecting the window from an action stops its command.
    MainCommands(TMain& main, Ui::TMain& ui, Services services);

    void update(const State& state) const;

private:
    void bind(const Command& command);
    // The button runs the command and is enabled while it is.
    static void follow(QAbstractButton* button, QAction* action);

    TMain& main_;
    std::vector<Command> commands_;
};
