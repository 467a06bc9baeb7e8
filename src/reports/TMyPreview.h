#pragma once

#include "reports/FilePreview.h"
#include "reports/FilePrinter.h"
#include "reports/TPrintRange.h"

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TMyPreview;
}
namespace core {
class DialogService;
class MessageService;
struct Settings;
} // namespace core
namespace reports {
class ReportPages;
}
class QCloseEvent;

// The preview of a report run for the screen: its recorded pages one at a time, zoomed and
// paged through, printed whole, by page or by range without running the report again, and
// saved as a PDF file. Made by the report window for one report and shown modally (run());
// the pages belong to the caller and must outlive the window.
//
// Unlike the program's dialogs it is sized by the user and not zoomed with the screen size;
// it opens where and as large as it was last closed.
class TMyPreview : public QDialog {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        core::DialogService& dialogs;
    };

    // reportName: the report definition's name, the window's caption (Windows-1252 bytes).
    TMyPreview(Services services, const reports::ReportPages& pages, const std::string& reportName,
               QWidget* parent = nullptr);
    ~TMyPreview() override;

    // Shows the window modally until the user closes it.
    void run();

    // What the page range window chose.
    PageRangeChoice range;

    const reports::FilePreview& preview() const { return preview_; }
    const reports::FilePrinter& filePrinter() const { return printer_; }

    // Handlers, named after their control and event.
    void FormActivate();
    void SBZoomInClick();
    void SBZoomOutClick();
    void DoZoomPageWidth();
    void DoZoomWholePage();
    void SetZoom(double percent); // the fixed zooms of the View menu
    void SBPrevPageClick();
    void SBNextPageClick();
    void MenuFirstPageClick();
    void MenuLastPageClick();
    void ZoomEditExit();
    void PageEditExit();
    void SBPrintClick();
    void MenuPrintReportClick();
    void MenuPrintRangeClick();
    void MenuPrintSetupClick();
    void MenuSavePdfClick();
    void MenuColorClick();
    void SBDoneClick();

    void MyFilePreviewPageChange();
    void MyFilePreviewZoomChange();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class PageView;

    void FormCreate();
    void FormClose();
    void bindCommands();
    // Shows the busy message and returns true while an earlier job is still printing.
    bool busy();
    void printPages(int first, int last, bool oneCopy);
    void error(const QString& text);

    std::unique_ptr<Ui::TMyPreview> ui;
    Services services_;
    const reports::ReportPages& pages_;
    reports::FilePreview preview_;
    reports::FilePrinter printer_;
    PageView* view_ = nullptr;
    bool shown_ = false;
    bool closeWhenPrinted_ = false; // the user closed the window while a job was printing
};
