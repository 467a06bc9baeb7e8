#pragma once

#include "reports/ReportDefinition.h"
#include "ui/ProgramDialog.h"

#include <memory>

namespace Ui {
class TReportFonts;
}
namespace core {
class DialogService;
class MessageService;
struct Settings;
} // namespace core
class QLineEdit;

// The four fonts of a report (titles, column header, body, footnote), each shown as its name
// and size and changed through the font dialog. A chosen font reaches the definition at once;
// the window only shows them. Made anew for each use.
class TReportFonts : public ui::ProgramDialog {
public:
    // Messages (a font whose name the report file cannot hold) are shown as message boxes.
    TReportFonts(const core::Settings& settings, core::DialogService& dialogs,
                 reports::ReportDefinition& definition, QWidget* parent = nullptr);
    TReportFonts(const core::Settings& settings, core::DialogService& dialogs,
                 core::MessageService& messages, reports::ReportDefinition& definition,
                 QWidget* parent = nullptr);
    ~TReportFonts() override;

    void TitleFontButtonClick();
    void ColumnFontButtonClick();
    void BodyFontButtonClick();
    void FootnoteFontButtonClick();
    void OkButtonClick();
    void SetColors();

    // How a font is shown in the window's edits: "Arial 8pt".
    static QString FontText(const reports::ReportFont& font);

protected:
    void FormShow() override;

private:
    void chooseFont(reports::ReportFont& font, QLineEdit* edit, const QString& title);
    void showFonts();

    std::unique_ptr<Ui::TReportFonts> ui;
    std::unique_ptr<core::MessageService> ownMessages_;
    core::DialogService& dialogs_;
    core::MessageService& messages_;
    reports::ReportDefinition& definition_;
};
