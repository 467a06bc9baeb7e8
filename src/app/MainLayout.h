#pragma once

#include <QSize>

#include <functional>

class QToolButton;
class QWidget;

namespace Ui {
class TMain;
}
namespace core {
struct Settings;
}

// Where the main window's controls go. The button bar has three modes (the settings' ButtonBar:
// 1 speed buttons, 2 lettered buttons, 3 none), and each mode puts the viewer area, its header
// row and the navigator in a place of its own. Each control gets the size it asks for, and the
// window's minimum size leaves room for all of them, so nothing overlaps at any size the window
// can take.
class MainLayout {
public:
    // What the navigator's editing buttons do; its moves need only the grid. Insert and delete
    // are commands, which the command table connects.
    struct NavigatorActions {
        std::function<void()> edit;
        std::function<void()> post;
        std::function<void()> cancel;
        std::function<void()> refresh;
    };

    MainLayout(Ui::TMain& ui, const core::Settings& settings);

    // Fills the navigator with its buttons: first, prior, next, last, then insert, delete,
    // edit, post, cancel and refresh.
    void buildNavigator(const NavigatorActions& actions);
    QToolButton* navigatorButton(const char* name) const;

    // Browse mode shows the navigator's moves alone.
    void showNavigatorEditing(bool shown);

    // The window's place and size as the settings keep them.
    void restoreWindow(QWidget& window) const;

    // Shows the controls of the settings' button bar mode and hides the others.
    void showButtonBar();

    // Places every control for the client area's present size.
    void place();

    // The smallest client area in which every control of the mode has the room it needs.
    QSize minimumClientSize() const;

private:
    struct HeaderRow;
    HeaderRow headerRow() const;
    int mode() const;

    Ui::TMain& ui_;
    const core::Settings& settings_;
};
