#pragma once

#include "reports/ReportDefinition.h"
#include "ui/ProgramDialog.h"

#include <QString>

#include <memory>

namespace Ui {
class TReportPart;
}
namespace core {
class MessageService;
struct Settings;
} // namespace core

// The item editor: one item of a line made a filler, a label or a field (a total on the totals
// line), with its width, after which the line is fitted to the report width again. It works on
// a copy of the line and stores it into the layout editor's working copy only on "&Ok".
class TReportPart : public ui::ProgramDialog {
public:
    // line: a body line 1..12 or reports::kTotalsLineNumber; item: 1..20.
    TReportPart(const core::Settings& settings, core::MessageService& messages,
                reports::ReportDefinition& workingCopy, int line, int item, int reportWidth,
                QWidget* parent = nullptr);
    ~TReportPart() override;

    // The position 0..21 of a column name in the catalogue, -1 when it is none.
    static int GetField(const std::string& name);
    // The position 0..3 of a total's name, -1 when it is none.
    static int GetTotField(const std::string& name);

    void RadioFillerClick();
    void RadioLabelClick();
    void RadioFieldClick();
    void OkButtonClick();
    void CancelButtonClick();
    void SetColors();

protected:
    void FormShow() override;

private:
    bool totalsLine() const;
    void refuse(const QString& text, QWidget* focus);

    std::unique_ptr<Ui::TReportPart> ui;
    const core::Settings& settings_;
    core::MessageService& messages_;
    reports::ReportDefinition& working_;
    int line_;
    int item_;
    int reportWidth_;
    reports::ReportLine lineCopy_;
};
