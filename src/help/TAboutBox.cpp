/*
 * Builds the about box. The constructor sets up the designed form with fixed design fonts, a
 * picture painted in code and the build label, then locks the size. The first time the box is made
 * visible, setVisible applies the program's window appearance without user fonts and fills in name
 * and version through FormShow. run makes one box on the stack and runs it modally.
 */
#include "help/TAboutBox.h"

#include "ui_TAboutBox.h"

#include "core/Settings.h"
#include "ui/ProgramDialog.h"
#include "ui/WindowAppearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#ifndef VANTOREL_BUILD_VERSION
// The build system can define the version; without it the label reads "Build unknown".
#define VANTOREL_BUILD_VERSION "unknown"
#endif

namespace {

// The program's picture, 179 by 127 pixels: a house with a clipboard list beside it.
QPixmap programPicture() {
    // Shapes are painted in order, so later ones cover earlier ones: roof over walls, door and
    // window over the wall face.
    QPixmap picture(179, 127);
    picture.fill(QColor(224, 236, 248));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Ground.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 170, 90));
    // The ground strip runs from y 108 to the bottom edge at 127.
    painter.drawRect(QRectF(0, 108, 179, 19));
    // The house: walls, roof, door and a window.
    painter.setPen(QPen(QColor(70, 50, 40), 1.5));
    painter.setBrush(QColor(245, 230, 200));
    painter.drawRect(QRectF(18, 58, 82, 52));
    painter.setBrush(QColor(170, 50, 40));
    // The walls span x 18 to 100 and the roof 10 to 108, an 8-pixel overhang each side. The roof's
    // base at y 60 overlaps the wall top at 58, so no gap shows.
    painter.drawPolygon(QPolygonF({QPointF(10, 60), QPointF(59, 20), QPointF(108, 60)}));
    painter.setBrush(QColor(120, 80, 50));
    painter.drawRect(QRectF(30, 78, 18, 32));
    painter.setBrush(QColor(255, 245, 170));
    painter.drawRect(QRectF(62, 70, 26, 20));
    // The window bars cross at its middle: 62 + 13 = 75 across and 70 + 10 = 80 down.
    painter.drawLine(QPointF(75, 70), QPointF(75, 90));
    painter.drawLine(QPointF(62, 80), QPointF(88, 80));
    // The clipboard with its list of possessions.
    painter.setBrush(QColor(190, 140, 80));
    painter.drawRoundedRect(QRectF(114, 22, 52, 80), 4, 4);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(119, 32, 42, 64));
    painter.setBrush(QColor(150, 150, 150));
    painter.drawRoundedRect(QRectF(130, 17, 20, 10), 2, 2);
    for (int line = 0; line < 5; ++line) {
        const qreal y = 42 + line * 11;
        // The pen is set on every pass because the tick and the ruled line use different pens.
        painter.setPen(QPen(QColor(40, 120, 40), 2));
        painter.drawPolyline(
            QPolygonF({QPointF(123, y), QPointF(126, y + 3), QPointF(131, y - 3)}));
        painter.setPen(QPen(QColor(60, 60, 60), 1.5));
        painter.drawLine(QPointF(135, y), QPointF(156, y));
    }
    return picture;
}

} // namespace

TAboutBox::TAboutBox(Services services, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>()), settings_(services.settings) {
    ui->setupUi(this);
    setFont(ui::ProgramDialog::designFont(13));
    QFont name = ui::ProgramDialog::designFont(17);
    name.setBold(true);
    ui->ProductName->setFont(name);
    ui->ProgramIcon->setPixmap(programPicture());
    ui->ProgramIcon->setAccessibleName(QStringLiteral("Program picture"));
    ui->BuildLabel->setText(QStringLiteral("Build ") + QString::fromLatin1(VANTOREL_BUILD_VERSION));
    // Locks the box at the size the form has after setup, so the user cannot resize it.
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->Button1, &QPushButton::clicked, this, &TAboutBox::Button1Click);
}

TAboutBox::~TAboutBox() = default;

// The box lives on the stack; exec blocks until accept or close, and the box is destroyed on
// return.
void TAboutBox::run(QWidget* parent, Services services) {
    TAboutBox box(services, parent);
    box.exec();
}

void TAboutBox::setVisible(bool visible) {
    // shown_ keeps the appearance step to the first showing only. The native window is created
    // first so it exists when ShowSequence runs. setFonts false keeps the design fonts set in the
    // constructor.
    if (visible && !isVisible() && !shown_) {
        shown_ = true;
        if (!testAttribute(Qt::WA_WState_Created)) create();
        ui::ShowSequence(this, ui::Appearance::fromSettings(settings_), {.setFonts = false});
        FormShow();
    }
    // The base call runs in every case, so hiding and later showings behave as usual.
    QDialog::setVisible(visible);
}

void TAboutBox::FormShow() {
    ui->ProductName->setText(QStringLiteral("Vantorel Inventory 95"));
    ui->Version->setText(QStringLiteral("Version 3.0d"));
}

void TAboutBox::Button1Click() {
    accept();
}
