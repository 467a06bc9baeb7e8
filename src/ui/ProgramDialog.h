#pragma once

#include "core/Settings.h"
#include "ui/WindowAppearance.h"

#include <QDialog>
#include <QFont>

namespace core {
class MessageService;
}

namespace ui {

// One of the five window color sets of the settings.
using ColorSetOf = core::WindowColorSet core::Settings::*;

// A dialog of the program. Every one shows itself the same way: the user fonts, the zoom of the
// chosen screen size, centred on the screen, for some a move up by 10 pixels, then its own
// initialisation (FormShow), which paints it with its color set (SetColors) where it belongs.
// Fonts, zoom and colors are read from the settings at each showing, so a change made since
// the last one is seen.
//
// A window made anew for each showing is zoomed as it stands, once. A window that lives for
// the whole run records its designed geometry when it is made and starts every showing from
// it, so that the zoom never compounds.
//
// Every edit and combo box of the window selects its text when the program or a page change
// gives it the focus, as Tab does (see FieldFocus.h).
class ProgramDialog : public QDialog {
public:
    struct Design {
        // The window's own font as it was designed: Arial at this many pixels; 0 leaves the
        // platform's.
        int fontPixels = 0;
        ColorSetOf colors = &core::Settings::ConfigureWindowColors;
        // Moves up by 10 pixels after centring.
        bool moveUp = false;
        // Lives for the whole run: shown again and again from its recorded design.
        bool wholeRun = false;
    };

    // Arial at this many pixels, the face every window is designed in.
    static QFont designFont(int pixels);

    // Showing runs the show sequence and FormShow first; hiding does nothing more.
    void setVisible(bool visible) override;

protected:
    ProgramDialog(const core::Settings& settings, QWidget* parent);

    // Called by the window's constructor once its controls are made and designed: gives the
    // window its design font and a fixed size (a dialog border: the user does not drag it),
    // watches its boxes for the focus, and for a window of the whole run records its design.
    // messages: where "Too many compenents" would be told; needed for a window of the whole run.
    void finishDesign(const Design& design, core::MessageService* messages = nullptr);

    // The window's own initialisation at each showing, after fonts, zoom and centring.
    virtual void FormShow() = 0;

    // The colors of the window's set, as the settings hold them now.
    WindowColors windowColors() const;

private:
    const core::Settings& looks_;
    Design design_;
    GeometryRecord designed_;
    bool recorded_ = false; // designed_ holds the design of a window of the whole run
    bool shown_ = false;
};

} // namespace ui
