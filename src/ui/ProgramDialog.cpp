#include "ui/ProgramDialog.h"

#include "ui/FieldFocus.h"

namespace ui {

ProgramDialog::ProgramDialog(const core::Settings& settings, QWidget* parent)
    : QDialog(parent), looks_(settings) {}

QFont ProgramDialog::designFont(int pixels) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

void ProgramDialog::finishDesign(const Design& design, core::MessageService* messages) {
    design_ = design;
    if (design.fontPixels > 0) setFont(designFont(design.fontPixels));
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SelectTextOnFocus(this);
    if (design.wholeRun && messages) {
        SaveDimensions(this, designed_, *messages);
        recorded_ = true;
    }
}

void ProgramDialog::setVisible(bool visible) {
    // A window made for one showing is zoomed once: a second zoom would compound.
    if (visible && !isVisible() && (recorded_ || !shown_)) {
        shown_ = true;
        // The platform window first: centring takes the frame into account where the platform
        // knows it.
        if (!testAttribute(Qt::WA_WState_Created)) create();
        ShowSequence(this, Appearance::fromSettings(looks_),
                     {.designed = recorded_ ? &designed_ : nullptr, .moveUp = design_.moveUp});
        FormShow();
    }
    QDialog::setVisible(visible);
}

WindowColors ProgramDialog::windowColors() const {
    return WindowColors::fromSettings(looks_.*design_.colors);
}

} // namespace ui
