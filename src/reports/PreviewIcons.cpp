/*
 * Draws the preview's speed-button pictures with QPainter on a 16-by-16 grid. MakePreviewIcon
 * paints each picture onto a transparent pixmap at three sizes and scales the painter so the grid
 * fills it. draw chooses the shapes for an icon, using the sheet, magnifier and arrow helpers or a
 * few strokes of its own. All the pictures share the colour constants.
 */
#include "reports/PreviewIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace reports {

namespace {

const QColor kOutline(0x33, 0x33, 0x33);
const QColor kBlue(0x3d, 0x7c, 0xc9);
const QColor kGreen(0x3f, 0xa3, 0x4d);
const QColor kRed(0xd6, 0x45, 0x41);
const QColor kGrey(0x9a, 0xa6, 0xb2);

// A sheet of paper with a folded corner and a few lines of text.
void drawSheet(QPainter& p, const QRectF& r) {
    // The top edge stops 3 short of the right, and a diagonal cuts off that corner to make the
    // fold.
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - 3, r.top());
    sheet.lineTo(r.right(), r.top() + 3);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setPen(QPen(QColor(0x8c, 0x8c, 0x8c), 1));
    // Text lines lie 2.5 apart, 2 in from each side. For the sheet at (3.5, 1.5, 9, 13), y runs 5,
    // 7.5, 10, 12.5, giving four lines.
    for (double y = r.top() + 3.5; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// A magnifying glass with a plus or a minus in it.
void drawMagnifier(QPainter& p, bool plus) {
    // The handle is drawn first, so the white lens painted over it covers its inner end at (10,
    // 10), which lies just inside the radius of 5.
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    // The minus is the horizontal bar alone; the plus adds the vertical one.
    p.setPen(QPen(plus ? kGreen : kRed, 1.5));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (plus) p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

// An arrow pointing left or right.
void drawArrow(QPainter& p, bool right) {
    QPainterPath arrow;
    arrow.moveTo(2, 6);
    arrow.lineTo(8, 6);
    arrow.lineTo(8, 2.5);
    arrow.lineTo(14, 8);
    arrow.lineTo(8, 13.5);
    arrow.lineTo(8, 10);
    arrow.lineTo(2, 10);
    arrow.closeSubpath();
    if (!right) {
        // Translating by 16 and then mirroring maps each x to 16 − x, so the same path points
        // left.
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(kOutline, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(kBlue);
    p.drawPath(arrow);
}

void draw(QPainter& p, PreviewIcon icon) {
    switch (icon) {
    case PreviewIcon::ZoomIn:
        drawMagnifier(p, true);
        break;
    case PreviewIcon::ZoomOut:
        drawMagnifier(p, false);
        break;
    case PreviewIcon::ZoomPageWidth:
        // A blue span across the whole grid, with a tick at each end, over the sheet.
        drawSheet(p, QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(kBlue, 1.5));
        p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(0.5, 5.5), QPointF(0.5, 10.5));
        p.drawLine(QPointF(15.5, 5.5), QPointF(15.5, 10.5));
        break;
    case PreviewIcon::ZoomWholePage:
        drawSheet(p, QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(kBlue, 1));
        p.setBrush(Qt::NoBrush);
        // A blue frame around the sheet for the whole page.
        p.drawRect(QRectF(1.5, 0.5, 13, 15));
        break;
    case PreviewIcon::PrevPage:
        drawArrow(p, false);
        break;
    case PreviewIcon::NextPage:
        drawArrow(p, true);
        break;
    // The paper feed, then a grey body with a green light, then the printed sheet drawn last so it
    // lies over the body.
    case PreviewIcon::Print:
        p.setPen(QPen(kOutline, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(kGrey);
        p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1);
        p.fillRect(QRectF(11.5, 7, 1.5, 1.5), kGreen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    case PreviewIcon::Done:
        // A green check mark as one open polyline, unfilled.
        p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
        break;
    }
}

} // namespace

QIcon MakePreviewIcon(PreviewIcon icon) {
    QIcon result;
    // Drawn at the sizes a speed button asks for, so each is sharp and none is scaled.
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 16-unit grid onto the pixmap: at 32 the factor is 2, so a point at (6.5, 6.5)
        // lands at (13, 13).
        painter.scale(size / 16.0, size / 16.0);
        draw(painter, icon);
        // Painting is ended before the pixmap is handed to the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace reports
