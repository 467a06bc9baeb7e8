#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutBox;
}
namespace core {
struct Settings;
}

// The about box: the product's name and version and the build it comes from. Like the tip
// window it keeps its own look: no user fonts and no color set.
class TAboutBox : public QDialog {
public:
    struct Services {
        const core::Settings& settings; // the screen size it is zoomed for
    };

    explicit TAboutBox(Services services, QWidget* parent = nullptr);
    ~TAboutBox() override;

    // The About command: shows the box modally until it is closed.
    static void run(QWidget* parent, Services services);

    void Button1Click();

    void setVisible(bool visible) override;

protected:
    void FormShow();

private:
    std::unique_ptr<Ui::TAboutBox> ui;
    const core::Settings& settings_;
    bool shown_ = false;
};
