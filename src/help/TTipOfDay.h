#pragma once

#include "help/Tips.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TTipOfDay;
}
namespace core {
struct Settings;
}

// The tip of the day: one of the fixed tips, a random one first, the next one on request, and
// the choice whether the window comes up at start-up. It keeps the program's look of its own:
// no user fonts and no color set.
class TTipOfDay : public QDialog {
public:
    struct Services {
        core::Settings& settings; // ShowTips is read on showing and written on closing
        // random(bound): a whole number from 0 to bound - 1. None: the system's generator.
        help::TipChooser::RandomSource random{};
    };

    explicit TTipOfDay(Services services, QWidget* parent = nullptr);
    ~TTipOfDay() override;

    // The Tips command and the start-up showing: shows the window modally until it is closed.
    static void run(QWidget* parent, Services services);

    // Handlers, named after their control and event.
    void NextTipButtonClick();
    void CloseButtonClick();

    // The number of the tip showing, 1 to 24.
    int currentTip() const { return chooser_.current(); }

    void setVisible(bool visible) override;
    // However the window closes (Close, the close box, Esc), the check box decides ShowTips.
    void done(int result) override;

protected:
    void FormShow();

private:
    void showTip();

    std::unique_ptr<Ui::TTipOfDay> ui;
    core::Settings& settings_;
    help::TipChooser chooser_;
    bool shown_ = false;
};
