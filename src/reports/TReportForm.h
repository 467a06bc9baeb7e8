#pragma once

#include "reports/ReportGenerator.h"
#include "ui/ProgramDialog.h"

#include <functional>
#include <memory>

namespace Ui {
class TReportForm;
}
namespace core {
class MessageService;
struct Settings;
} // namespace core

// The status of a running report: the page being made, and Cancel, which stops the report
// between two pages. When the report has ended the button turns into OK and the status says
// how it ended; the window stays until the user closes it. Made anew for each report.
class TReportForm : public ui::ProgramDialog, private reports::ReportProgress {
public:
    // The report's run: it reports its pages to the progress it is given and asks it whether
    // to stop. Errors arrive as exceptions and are told to the user.
    using Run = std::function<reports::ReportResult(reports::ReportProgress&)>;

    TReportForm(const core::Settings& settings, core::MessageService& messages, Run run,
                QWidget* parent = nullptr);
    ~TReportForm() override;

    // Whether the report stopped before its end: cancelled, or failed.
    bool wasAborted() const { return aborted_; }
    const reports::ReportResult& result() const { return result_; }
    bool running() const { return running_; }

    // Runs the report (once; the window runs it itself when first shown).
    void FormActivate();
    void BitBtn1Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void status(int page, const QString& text) override;
    bool aborted() override;
    void finish(const QString& outcome);

    std::unique_ptr<Ui::TReportForm> ui;
    core::MessageService& messages_;
    Run run_;
    reports::ReportResult result_;
    bool started_ = false;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool aborted_ = false;
};
