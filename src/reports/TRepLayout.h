#pragma once

#include "reports/LayoutGeometry.h"
#include "reports/ReportDefinition.h"
#include "ui/ProgramDialog.h"

#include <QPoint>

class QPainter;

#include <functional>
#include <memory>

namespace Ui {
class TRepLayout;
}
namespace core {
class MessageService;
struct Settings;
} // namespace core
class TReportPart;
class LayoutPicture;

// The layout editor: the body lines and the totals line of a report drawn as rows of boxes, one
// per item, each as wide as its share of the report. Pressing and releasing the mouse on the
// same box, or Enter on the box the arrow keys reached, opens the item editor for it. The
// editor works on a copy of the whole definition: "&Ok" copies it back, "&Cancel" drops it.
// Made anew for each use.
class TRepLayout : public ui::ProgramDialog {
public:
    TRepLayout(const core::Settings& settings, core::MessageService& messages,
               reports::ReportDefinition& definition, int reportWidth, bool useTotals,
               QWidget* parent = nullptr);
    ~TRepLayout() override;

    // Mouse handlers; the points are in the window's pixels.
    void FormMouseDown(QPoint point);
    void FormMouseUp(QPoint point);
    reports::LayoutPosition CalcPosition(QPoint point) const;
    void OkButtonClick();
    void CancelButtonClick();
    void SetColors();
    // Draws the picture: a white box per item of the body lines and, when totals are used,
    // of the totals line, each with its text.
    void BuildLayout(QPainter& painter) const;

    // The keyboard's way through the picture: the box the focus is on moves with the arrow
    // keys, and Enter or Space opens the item editor for it.
    reports::LayoutPosition selection() const { return selection_; }
    void moveSelection(int key);
    void openSelection();

    const reports::ReportDefinition& workingCopy() const { return working_; }
    // The picture as it is drawn now, in the window's pixels.
    reports::LayoutGeometry geometry() const;
    // What the screen reader is told of the selected box; empty when none is selected.
    QString selectionDescription() const;

    // How the item editor is shown: modally. Tests replace it.
    std::function<void(TReportPart& editor)> showModal;

protected:
    void FormShow() override;

private:
    void editItem(reports::LayoutPosition position);
    void selectionChanged();

    std::unique_ptr<Ui::TRepLayout> ui;
    const core::Settings& settings_;
    core::MessageService& messages_;
    reports::ReportDefinition& definition_;
    reports::ReportDefinition working_;
    int reportWidth_;
    bool useTotals_;
    double scale_ = 1.0;
    reports::LayoutPosition pressed_;
    reports::LayoutPosition selection_;
    LayoutPicture* picture_ = nullptr;
};
