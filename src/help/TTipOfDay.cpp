/*
 * Builds the tip-of-the-day dialog: the constructor sets up the designer form, its fonts, the
 * drawn light bulb and a white panel, and connects the two buttons. The first showing, caught in
 * setVisible, applies the program's appearance and runs FormShow, which loads the check box from
 * ShowTips and has the chooser pick the first tip; Next asks the chooser for the following one.
 * Every close passes through done, which writes the check box back to ShowTips, so the settings
 * object must outlive the window.
 */
#include "help/TTipOfDay.h"

#include "ui_TTipOfDay.h"

#include "core/Settings.h"
#include "ui/ProgramDialog.h"
#include "ui/WindowAppearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A light bulb, 38 by 41 pixels: the picture beside "Did you know?".
QPixmap lightBulb() {
    QPixmap picture(38, 41);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rays around the glass.
    painter.setPen(QPen(QColor(230, 170, 0), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(19, 1), QPointF(19, 4));
    painter.drawLine(QPointF(4, 14), QPointF(7, 14));
    painter.drawLine(QPointF(31, 14), QPointF(34, 14));
    painter.drawLine(QPointF(7, 3), QPointF(9, 5));
    painter.drawLine(QPointF(31, 3), QPointF(29, 5));
    // The glass: a round top narrowing to the neck.
    QPainterPath glass;
    // The outline is symmetric about x = 19: the neck runs from (15, 29) out to (9, 15), the arc
    // on the circle of centre (19, 15) and radius 10 goes from its left point clockwise over the
    // top to (29, 15), and the mirrored curve returns to (23, 29).
    glass.moveTo(15, 29);
    glass.cubicTo(15, 24, 9, 22, 9, 15);
    glass.arcTo(QRectF(9, 5, 20, 20), 180, -180);
    glass.cubicTo(29, 22, 23, 24, 23, 29);
    glass.closeSubpath();
    QLinearGradient light(QPointF(12, 8), QPointF(26, 28));
    light.setColorAt(0, QColor(255, 252, 200));
    light.setColorAt(1, QColor(255, 215, 60));
    painter.setBrush(light);
    painter.setPen(QPen(QColor(150, 110, 0), 1.2));
    painter.drawPath(glass);
    // The filament.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(190, 90, 0), 1));
    painter.drawPolyline(QPolygonF({QPointF(16, 27), QPointF(16, 18), QPointF(18, 15),
                                    QPointF(20, 18), QPointF(22, 15), QPointF(22, 27)}));
    // The screw base.
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(170, 170, 170));
    // The base is 9 wide, centred on x = 19, and starts at y = 29 where the neck ends, so it
    // closes the glass without a gap.
    painter.drawRoundedRect(QRectF(14.5, 29, 9, 7), 1.5, 1.5);
    painter.drawLine(QPointF(14.5, 31.5), QPointF(23.5, 31.5));
    painter.drawLine(QPointF(14.5, 33.5), QPointF(23.5, 33.5));
    painter.setBrush(QColor(80, 80, 80));
    painter.drawEllipse(QRectF(17, 36, 4, 3));
    return picture;
}

} // namespace

TTipOfDay::TTipOfDay(Services services, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTipOfDay>()), settings_(services.settings),
      chooser_(std::move(services.random)) {
    ui->setupUi(this);
    setFont(ui::ProgramDialog::designFont(13));
    QFont heading = ui::ProgramDialog::designFont(17);
    heading.setBold(true);
    ui->Label1->setFont(heading);
    ui->Image1->setPixmap(lightBulb());
    ui->Image1->setAccessibleName(QStringLiteral("Light bulb"));
    ui->TipComment->setAccessibleName(QStringLiteral("Tip"));
    // The panel stays white under any desktop theme, as the tips are printed on paper.
    QPalette white = ui->Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    ui->Panel1->setPalette(white);
    ui->Panel1->setAutoFillBackground(true);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    connect(ui->NextTipButton, &QPushButton::clicked, this, &TTipOfDay::NextTipButtonClick);
    connect(ui->CloseButton, &QPushButton::clicked, this, &TTipOfDay::CloseButtonClick);
}

TTipOfDay::~TTipOfDay() = default;

void TTipOfDay::run(QWidget* parent, Services services) {
    TTipOfDay window(std::move(services), parent);
    window.exec();
}

void TTipOfDay::setVisible(bool visible) {
    if (visible && !isVisible() && !shown_) {
        shown_ = true;
        // shown_ limits this to the first showing of this object; the native window is made here
        // so that it exists when ShowSequence acts on it, before QDialog::setVisible would make
        // it.
        if (!testAttribute(Qt::WA_WState_Created)) create();
        ui::ShowSequence(this, ui::Appearance::fromSettings(settings_), {.setFonts = false});
        // FormShow runs before the base class shows the window, so the tip and the check box are
        // filled in when it appears.
        FormShow();
    }
    QDialog::setVisible(visible);
}

void TTipOfDay::FormShow() {
    ui->ShowTips->setChecked(settings_.ShowTips);
    chooser_.first();
    showTip();
}

void TTipOfDay::NextTipButtonClick() {
    chooser_.next();
    showTip();
}

void TTipOfDay::CloseButtonClick() {
    close();
}

void TTipOfDay::done(int result) {
    settings_.ShowTips = ui->ShowTips->isChecked();
    QDialog::done(result);
}

void TTipOfDay::showTip() {
    ui->TipComment->setText(help::TipText(chooser_.current()));
}
