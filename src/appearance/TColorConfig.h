#pragma once

#include "appearance/ColorGroups.h"
#include "core/Settings.h"
#include "ui/ProgramDialog.h"

#include <memory>

namespace Ui {
class TColorConfig;
}
namespace core {
class DialogService;
class MessageService;
} // namespace core

// The color window: the thirteen colors of one kind of window (or of all of them), chosen one by
// one in the desktop's color dialog or from the predefined combinations, and previewed on the
// window itself. It works on a copy; only Ok writes it back. Made anew for each showing.
class TColorConfig : public ui::ProgramDialog {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
        int kind = appearance::AllWindowsKind; // 1 main ... 5 configuration windows, 6 all
    };

    explicit TColorConfig(Services services, QWidget* parent = nullptr);
    ~TColorConfig() override;

    // Shows the window modally for the kind. Returns whether Ok changed any stored color (the
    // main window then paints itself again when its own set is among them).
    static bool run(QWidget* parent, Services services);

    // The colors being edited.
    const core::WindowColorSet& workingColors() const { return working_; }
    // Whether Ok has changed a stored color.
    bool colorsChanged() const { return changed_; }

    // Handlers, named after their control and event. Each color button asks for its color in the
    // color dialog, starting from the working one.
    void MainBackClick();
    void MajorTitlesClick();
    void MinorTitlesClick();
    void RadioTextClick();
    void RadioBackClick();
    void CheckTextClick();
    void CheckBackClick();
    void EditBoxTextClick();
    void EditBoxBackClick();
    void ComboTextClick();
    void ComboBackClick();
    void ListTextClick();
    void ListBackClick();
    // The combination now chosen in the list; its empty first entry changes nothing.
    void ColorSetsChange();
    void OkClick();
    void CancelClick();
    // Paints the window and its samples in the working colors.
    void SetColors();

protected:
    void FormShow() override;

private:
    void chooseColor(core::WindowColor::Index color);

    std::unique_ptr<Ui::TColorConfig> ui;
    Services services_;
    core::WindowColorSet working_;
    bool changed_ = false;
};
