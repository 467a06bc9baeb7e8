/*
 * Lets the user choose an item of a report's body lines and totals line from a drawn picture of
 * boxes, then edits it in TReportPart. Changes go to working_, a copy of the definition made at
 * each showing; OK copies it back, and Cancel drops it. A LayoutGeometry is built afresh from the
 * scale, the report width, the window width and the line count, and it serves painting, mouse
 * hit-testing and keyboard moves alike. selection_ is a (line, item) position: it is kept within
 * the line's used items after each edit and mirrored in the picture's accessible name.
 */
#include "reports/TRepLayout.h"

#include "ui_TRepLayout.h"

#include "core/Cp1252.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "reports/TReportPart.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <vector>

// The picture is a child as large as the window and below every control, so that its pixels
// are the window's and the geometry needs no translation. It takes the focus, so that the
// boxes can be reached from the keyboard.
class LayoutPicture : public QWidget {
public:
    explicit LayoutPicture(TRepLayout& owner) : QWidget(&owner), owner_(owner) {
        setObjectName(QStringLiteral("LayoutPicture"));
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Report layout"));
        setAccessibleDescription(
            QStringLiteral("Arrow keys move between the items; Enter or Space changes the item."));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        owner_.BuildLayout(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The point is mapped into the owner's coordinates, the ones the geometry uses.
        if (event->button() == Qt::LeftButton)
            owner_.FormMouseDown(mapTo(&owner_, event->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            owner_.FormMouseUp(mapTo(&owner_, event->position().toPoint()));
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Arrow keys move the selection, and Enter or Space opens the selected item's editor;
            // any other key goes to QWidget.
            owner_.moveSelection(event->key());
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            owner_.openSelection();
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        // Coming in from the keyboard, the focus lands on a box at once.
        if (!owner_.selection().valid() && event->reason() != Qt::MouseFocusReason)
            owner_.moveSelection(0);
        // Repainted because the dotted selection outline is drawn only while the picture has the
        // focus.
        update();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        update();
        QWidget::focusOutEvent(event);
    }

private:
    TRepLayout& owner_;
};

TRepLayout::TRepLayout(const core::Settings& settings, core::MessageService& messages,
                       reports::ReportDefinition& definition, int reportWidth, bool useTotals,
                       QWidget* parent)
    : ProgramDialog(settings, parent), ui(std::make_unique<Ui::TRepLayout>()), settings_(settings),
      messages_(messages), definition_(definition), working_(definition), reportWidth_(reportWidth),
      useTotals_(useTotals) {
    ui->setupUi(this);
    picture_ = new LayoutPicture(*this);
    picture_->setGeometry(rect());
    // Lowered so that every control stays above the picture and receives its own clicks.
    picture_->lower();
    finishDesign({.fontPixels = 13, .colors = &core::Settings::ReportWindowColors});
    for (QPushButton* button : {ui->OkButton, ui->CancelButton})
        button->setAutoDefault(false);
    setTabOrder(picture_, ui->OkButton);
    setTabOrder(ui->OkButton, ui->CancelButton);
    connect(ui->OkButton, &QPushButton::clicked, this, &TRepLayout::OkButtonClick);
    connect(ui->CancelButton, &QPushButton::clicked, this, &TRepLayout::CancelButtonClick);
    showModal = [](TReportPart& editor) { editor.exec(); };
}

TRepLayout::~TRepLayout() = default;

void TRepLayout::FormShow() {
    // Read at showing time, after the window has taken its zoomed size.
    scale_ = ui::Appearance::fromSettings(settings_).screen.scaleFactor;
    // The picture follows the zoomed window, whatever rounding the zoom made.
    picture_->setGeometry(rect());
    SetColors();
    // Copied again on each showing, so edits from an earlier cancelled showing are gone.
    working_ = definition_;
    QFont bold = ui->ReportNameLabel->font();
    bold.setBold(true);
    ui->ReportNameLabel->setFont(bold);
    ui->ReportNameLabel->setText(
        (QStringLiteral("Report: ") + core::fromTableText(working_.ReportName)).left(38));
    ui->ReportBodyLabel->setVisible(working_.NumLines > 0);
    ui->ReportTotalsLabel->setVisible(useTotals_);
    // Selection and press are cleared, so a stale position from a definition with more lines
    // cannot remain.
    pressed_ = {};
    selection_ = {};
    selectionChanged();
    // OtherFocusReason is not a mouse reason, so focusInEvent selects the first box.
    picture_->setFocus(Qt::OtherFocusReason);
}

void TRepLayout::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->Panel1, colors, ui::ColorPart::Window);
    ui::PaintControl(ui->ReportNameLabel, colors, ui::ColorPart::Headline);
    ui::PaintControls({ui->NoteLabel, ui->ReportBodyLabel, ui->ReportTotalsLabel}, colors,
                      ui::ColorPart::Label);
}

reports::LayoutGeometry TRepLayout::geometry() const {
    // Built on each call from the current width, so hit-testing always matches the latest paint.
    return reports::LayoutGeometry(scale_, reportWidth_, width(), working_.NumLines);
}

reports::LayoutPosition TRepLayout::CalcPosition(QPoint point) const {
    return geometry().CalcPosition(point, working_);
}

void TRepLayout::BuildLayout(QPainter& painter) const {
    const reports::LayoutGeometry picture = geometry();
    QFont font(QStringLiteral("Arial"));
    // Clamped to at least 1 point, because a very narrow window can give a size of 0.
    font.setPointSize(std::max(1, picture.fontPointSize()));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (const reports::LayoutBox& box :
         picture.boxes(working_, useTotals_, settings_.FieldDisplayNames)) {
        const QRect outline(box.left, box.top, box.right - box.left, box.bottom - box.top);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(outline);
        const reports::FittedText text =
            reports::FitBoxText(box.text, box.right - box.left, metrics);
        painter.setPen(box.color);
        const QRect inside(box.left + 1, box.top, std::max(0, box.right - box.left - 1),
                           box.bottom - box.top);
        // Text that had to be cut is left-aligned so that its start stays visible; whole text
        // keeps the box's own alignment.
        painter.drawText(inside, text.cut ? Qt::AlignLeft | Qt::AlignVCenter : box.alignment,
                         text.text);
        if (box.position == selection_ && picture_->hasFocus()) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(outline.adjusted(2, 2, -2, -2));
        }
    }
}

void TRepLayout::FormMouseDown(QPoint point) {
    pressed_ = CalcPosition(point);
    // A press outside every box changes nothing, but it is still recorded in pressed_.
    if (pressed_.valid() && pressed_ != selection_) {
        selection_ = pressed_;
        selectionChanged();
    }
}

void TRepLayout::FormMouseUp(QPoint point) {
    const reports::LayoutPosition released = CalcPosition(point);
    // The editor opens only when press and release fall on the same box, so dragging off a box
    // cancels the edit.
    if (released.valid() && released == pressed_) editItem(released);
    pressed_ = {};
}

namespace {

// The lines the keyboard visits, top to bottom: the body lines, then the totals line when it
// is shown.
std::vector<int> ShownLines(const reports::ReportDefinition& definition, bool useTotals) {
    std::vector<int> lines;
    // NumLines is clamped to 0..kBodyLineCount: NumLines 2 with totals gives {1, 2,
    // kTotalsLineNumber}.
    for (int line = 1; line <= std::clamp<int>(definition.NumLines, 0, reports::kBodyLineCount);
         ++line)
        lines.push_back(line);
    if (useTotals) lines.push_back(reports::kTotalsLineNumber);
    return lines;
}

} // namespace

void TRepLayout::moveSelection(int key) {
    const std::vector<int> lines = ShownLines(working_, useTotals_);
    if (lines.empty()) return;
    auto lineIndex = std::find(lines.begin(), lines.end(), selection_.line) - lines.begin();
    reports::LayoutPosition next = selection_;
    // Key 0, no selection or a selection on a line not shown all restart at item 1 of the first
    // line.
    if (!selection_.valid() || lineIndex >= static_cast<long>(lines.size())) {
        next = {lines.front(), 1};
    } else {
        const int used = reports::UsedItemCount(reports::LayoutLine(working_, selection_.line));
        switch (key) {
        case Qt::Key_Left:
            next.item = std::max(1, selection_.item - 1);
            break;
        case Qt::Key_Right:
            // Stops at the last used item, or at 1 on a line with no items.
            next.item = std::min(std::max(used, 1), selection_.item + 1);
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            lineIndex += key == Qt::Key_Up ? -1 : 1;
            // Past the top or bottom line, next stays equal to the selection and nothing changes.
            if (lineIndex < 0 || lineIndex >= static_cast<long>(lines.size())) break;
            // The box below or above the middle of the one the selection leaves.
            const reports::LayoutGeometry picture = geometry();
            const std::vector<int> rights =
                picture.rightBoundaries(reports::LayoutLine(working_, selection_.line));
            const int right = rights[static_cast<size_t>(selection_.item - 1)];
            const int left = selection_.item > 1 ? rights[static_cast<size_t>(selection_.item - 2)]
                                                 : picture.areaLeft();
            const int line = lines[static_cast<size_t>(lineIndex)];
            // Hit-tests one pixel into the target row, below the middle of the current box: a box
            // spanning x 100 to 180 probes x 140.
            const QPoint middle((left + right) / 2, picture.rowTop(line) + 1);
            next = picture.CalcPosition(middle, working_);
            // A probe that misses or lands on another line falls back to the first item of the
            // target line.
            if (next.line != line || !next.valid()) next = {line, 1};
            break;
        }
        default:
            break;
        }
    }
    if (next != selection_) {
        selection_ = next;
        selectionChanged();
    }
}

void TRepLayout::openSelection() {
    // Selects the first box when none is chosen, so Enter on a fresh picture opens an editor.
    if (!selection_.valid()) moveSelection(0);
    if (selection_.valid()) editItem(selection_);
}

void TRepLayout::editItem(reports::LayoutPosition position) {
    selection_ = position;
    TReportPart editor(settings_, messages_, working_, position.line, position.item, reportWidth_,
                       this);
    showModal(editor);
    // The item may have moved or gone: a narrowed line ends earlier.
    const int used = reports::UsedItemCount(reports::LayoutLine(working_, selection_.line));
    // After the edit, a selection on item 5 of a line now using 3 moves to 3, and an emptied line
    // gives 1.
    if (selection_.item > used) selection_.item = std::max(used, 1);
    selectionChanged();
}

QString TRepLayout::selectionDescription() const {
    if (!selection_.valid()) return {};
    const reports::ReportLine& line = reports::LayoutLine(working_, selection_.line);
    // A position past the used items has no item to describe, and the caller then falls back to
    // the plain name.
    if (selection_.item > reports::UsedItemCount(line)) return {};
    return reports::DescribeItem(line[static_cast<size_t>(selection_.item - 1)], selection_,
                                 settings_.FieldDisplayNames);
}

void TRepLayout::selectionChanged() {
    const QString description = selectionDescription();
    picture_->setAccessibleName(description.isEmpty() ? QStringLiteral("Report layout")
                                                      : description);
    // Sends a focus event so that an active screen reader reads out the new box's description.
    if (picture_->hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focus(picture_, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    picture_->update();
}

void TRepLayout::OkButtonClick() {
    // Only OK copies the working copy back into the caller's definition.
    definition_ = working_;
    accept();
}

void TRepLayout::CancelButtonClick() {
    reject();
}
