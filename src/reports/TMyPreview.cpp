#include "reports/TMyPreview.h"

#include "ui_TMyPreview.h"

#include "core/Cp1252.h"
#include "core/DialogService.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "reports/PreviewIcons.h"
#include "reports/ReportPages.h"
#include "ui/ProgramDialog.h"
#include "ui/WindowAppearance.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>

namespace {

using reports::FilePreview;

// Around the page, as on a desk.
const QColor kDeskColor(128, 128, 128);
const QColor kShadowColor(64, 64, 64);

// The hourglass while a whole report is written to a file.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A size from the settings the window can take; a damaged settings file gives the designed one.
int storedExtent(int32_t stored, int minimum, int designed) {
    return stored >= minimum && stored <= 10000 ? stored : designed;
}

// A file name offered for the PDF: the report's name without what a file name cannot hold.
QString pdfFileName(QString name) {
    for (const QChar bad : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        name.replace(bad, QLatin1Char('-'));
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    return (name.isEmpty() ? QStringLiteral("Report") : name) + QStringLiteral(".pdf");
}

} // namespace

// The page image in the scroll box: the current page, white on the desk, at the zoom.
class TMyPreview::PageView : public QWidget {
public:
    PageView(const reports::ReportPages& pages, const FilePreview& preview, QWidget* parent)
        : QWidget(parent), pages_(pages), preview_(preview) {
        setObjectName(QStringLiteral("MyFilePreview"));
        setAccessibleName(QStringLiteral("Report page"));
        setAutoFillBackground(false);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The screen's dots to the inch at a zoom of 100.
    double screenDpi() const { return logicalDpiX(); }

    void refresh() {
        resize(preview_.areaSize(screenDpi()));
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), kDeskColor);
        if (!preview_.started() || pages_.pageCount() == 0) return;
        const QRect page = preview_.pageRect(screenDpi());
        painter.fillRect(page.translated(3, 3), kShadowColor);
        painter.fillRect(page, Qt::white);
        painter.setClipRect(page & event->rect());
        painter.translate(page.topLeft());
        pages_.paintPage(preview_.currentPage(), painter, preview_.dotsPerInch(screenDpi()),
                         preview_.color());
    }

private:
    const reports::ReportPages& pages_;
    const FilePreview& preview_;
};

// ---------------------------------------------------------------------------------------------
// Creation, showing and closing

TMyPreview::TMyPreview(Services services, const reports::ReportPages& pages,
                       const std::string& reportName, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TMyPreview>()), services_(services), pages_(pages),
      preview_(pages) {
    ui->setupUi(this);
    layout()->setMenuBar(ui->MainMenu);
    setFont(ui::ProgramDialog::designFont(13));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowTitle(core::fromTableText(reportName));

    view_ = new PageView(pages_, preview_, ui->ScrollBox1);
    delete ui->ScrollBox1->takeWidget();
    ui->ScrollBox1->setWidget(view_);
    QPalette desk = ui->ScrollBox1->palette();
    desk.setColor(QPalette::Window, kDeskColor);
    ui->ScrollBox1->setPalette(desk);
    ui->ScrollBox1->setBackgroundRole(QPalette::Window);
    ui->ScrollBox1->setFocusPolicy(Qt::StrongFocus);

    preview_.onPageChange = [this] { MyFilePreviewPageChange(); };
    preview_.onZoomChange = [this] { MyFilePreviewZoomChange(); };
    bindCommands();
    FormCreate();
}

TMyPreview::~TMyPreview() = default;

void TMyPreview::FormCreate() {
    const core::Settings& settings = services_.settings;
    resize(storedExtent(settings.ReportWindowWidth, 200, 640),
           storedExtent(settings.ReportWindowHeight, 150, 480));
    move(settings.ReportWindowLeft, settings.ReportWindowTop);
    // The zoom starts at actual size.
    preview_.setZoom(100);
}

void TMyPreview::bindCommands() {
    using reports::PreviewIcon;
    const std::pair<QToolButton*, PreviewIcon> icons[] = {
        {ui->SBZoomIn, PreviewIcon::ZoomIn},
        {ui->SBZoomOut, PreviewIcon::ZoomOut},
        {ui->SBZoomPageWidth, PreviewIcon::ZoomPageWidth},
        {ui->SBZoomPage, PreviewIcon::ZoomWholePage},
        {ui->SBPrevPage, PreviewIcon::PrevPage},
        {ui->SBNextPage, PreviewIcon::NextPage},
        {ui->SBPrint, PreviewIcon::Print},
        {ui->SBDone, PreviewIcon::Done}};
    for (const auto& [button, icon] : icons)
        button->setIcon(reports::MakePreviewIcon(icon));

    // One action per command; the speed buttons that share a command trigger its action.
    const std::pair<QAction*, void (TMyPreview::*)()> commands[] = {
        {ui->MenuPrintPage, &TMyPreview::SBPrintClick},
        {ui->MenuPrintReport, &TMyPreview::MenuPrintReportClick},
        {ui->MenuPrintRange, &TMyPreview::MenuPrintRangeClick},
        {ui->MenuPrintSetup, &TMyPreview::MenuPrintSetupClick},
        {ui->MenuSavePdf, &TMyPreview::MenuSavePdfClick},
        {ui->MenuExit, &TMyPreview::SBDoneClick},
        {ui->MenuPrevPage, &TMyPreview::SBPrevPageClick},
        {ui->MenuNextPage, &TMyPreview::SBNextPageClick},
        {ui->MenuFirstPage, &TMyPreview::MenuFirstPageClick},
        {ui->MenuLastPage, &TMyPreview::MenuLastPageClick},
        {ui->MenuColor, &TMyPreview::MenuColorClick},
        {ui->ZoomPageWidth, &TMyPreview::DoZoomPageWidth},
        {ui->ZoomWholePage, &TMyPreview::DoZoomWholePage}};
    for (const auto& [action, command] : commands)
        connect(action, &QAction::triggered, this, command);
    const std::pair<QToolButton*, QAction*> shared[] = {
        {ui->SBZoomPageWidth, ui->ZoomPageWidth}, {ui->SBZoomPage, ui->ZoomWholePage},
        {ui->SBPrevPage, ui->MenuPrevPage},       {ui->SBNextPage, ui->MenuNextPage},
        {ui->SBPrint, ui->MenuPrintPage},         {ui->SBDone, ui->MenuExit}};
    for (const auto& [button, action] : shared)
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
    connect(ui->SBZoomIn, &QToolButton::clicked, this, &TMyPreview::SBZoomInClick);
    connect(ui->SBZoomOut, &QToolButton::clicked, this, &TMyPreview::SBZoomOutClick);

    const std::pair<QAction*, double> zooms[] = {
        {ui->ZoomIn1, 100},   {ui->ZoomIn2, 200}, {ui->ZoomOut1, 100}, {ui->ZoomOut2, 50},
        {ui->ZoomOut3, 33.3}, {ui->ZoomOut4, 25}, {ui->ZoomOut5, 20}};
    for (const auto& [action, zoom] : zooms)
        connect(action, &QAction::triggered, this, [this, zoom = zoom] { SetZoom(zoom); });

    // Ctrl+I and Ctrl+O open the two zoom submenus, below the View menu's title.
    const std::pair<QKeySequence, QMenu*> submenus[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_I), ui->MenuZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ui->MenuZoomOut}};
    for (const auto& [keys, menu] : submenus) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, menu = menu] {
            const QRect title = ui->MainMenu->actionGeometry(ui->MenuOptions->menuAction());
            menu->popup(ui->MainMenu->mapToGlobal(title.bottomLeft()));
        });
    }

    connect(ui->ZoomEdit, &QLineEdit::editingFinished, this, &TMyPreview::ZoomEditExit);
    connect(ui->PageEdit, &QLineEdit::editingFinished, this, &TMyPreview::PageEditExit);
}

void TMyPreview::run() {
    exec();
}

void TMyPreview::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        const ui::Appearance looks = ui::Appearance::fromSettings(services_.settings);
        ui::SetFonts(this, looks.labelFont, looks.editFont, looks.buttonFont);
    }
    QDialog::showEvent(event);
    FormActivate();
}

void TMyPreview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QDialog::changeEvent(event);
}

// The first page shows when the window first appears. Coming back to the window later (from
// the page range or print dialog, or from another program) keeps the page the user was on.
void TMyPreview::FormActivate() {
    if (!preview_.started()) preview_.start();
    view_->refresh();
}

void TMyPreview::FormClose() {
    preview_.finish();
    core::Settings& settings = services_.settings;
    const QRect frame = frameGeometry();
    settings.ReportWindowLeft = frame.left();
    settings.ReportWindowTop = frame.top();
    settings.ReportWindowWidth = width();
    settings.ReportWindowHeight = height();
}

void TMyPreview::done(int result) {
    // Closed while a job prints: the job stops after its page and the window closes then.
    if (printer_.printing()) {
        closeWhenPrinted_ = true;
        printer_.abort();
        return;
    }
    FormClose();
    QDialog::done(result);
}

void TMyPreview::SBDoneClick() {
    done(QDialog::Accepted);
}

// ---------------------------------------------------------------------------------------------
// Zoom and pages

void TMyPreview::SBZoomInClick() {
    preview_.zoomIn();
}

void TMyPreview::SBZoomOutClick() {
    preview_.zoomOut();
}

void TMyPreview::DoZoomPageWidth() {
    // Leave room for the vertical scroll bar a page as wide as the box is sure to need.
    const int width = ui->ScrollBox1->maximumViewportSize().width() -
                      ui->ScrollBox1->verticalScrollBar()->sizeHint().width();
    preview_.setZoom(preview_.pageWidthZoom(width, view_->screenDpi()));
}

void TMyPreview::DoZoomWholePage() {
    preview_.setZoom(
        preview_.wholePageZoom(ui->ScrollBox1->maximumViewportSize(), view_->screenDpi()));
}

void TMyPreview::SetZoom(double percent) {
    preview_.setZoom(percent);
}

void TMyPreview::SBPrevPageClick() {
    preview_.prevPage();
}

void TMyPreview::SBNextPageClick() {
    preview_.nextPage();
}

void TMyPreview::MenuFirstPageClick() {
    preview_.showPage(preview_.firstPage());
}

void TMyPreview::MenuLastPageClick() {
    preview_.showPage(preview_.pageCount());
}

void TMyPreview::MyFilePreviewPageChange() {
    const int page = preview_.currentPage();
    ui->PageEdit->setText(QString::number(page));
    const QString position = QStringLiteral("Page %1 of %2")
                                 .arg(page - preview_.firstPage() + 1)
                                 .arg(preview_.pageCount());
    ui->PageLabel->setText(position);
    view_->setAccessibleDescription(position);
    // A new page is read from its top.
    ui->ScrollBox1->verticalScrollBar()->setValue(0);
    view_->update();
}

void TMyPreview::MyFilePreviewZoomChange() {
    ui->ZoomEdit->setText(QString::number(preview_.zoom(), 'f', 1).left(10));
    view_->refresh();
}

// What does not convert changes nothing, and the edit shows the zoom or page in force again.
void TMyPreview::ZoomEditExit() {
    const std::optional<double> zoom = reports::ReadZoom(ui->ZoomEdit->text().toStdString());
    if (zoom && *zoom != preview_.zoom())
        preview_.setZoom(*zoom);
    else
        MyFilePreviewZoomChange();
}

void TMyPreview::PageEditExit() {
    const std::optional<int> page = reports::ReadPageNumber(ui->PageEdit->text().toStdString());
    if (!page || *page == preview_.currentPage() || !preview_.showPage(*page))
        ui->PageEdit->setText(QString::number(preview_.currentPage()));
}

void TMyPreview::MenuColorClick() {
    preview_.setColor(!preview_.color());
    ui->MenuColor->setChecked(preview_.color());
    view_->update();
}

// ---------------------------------------------------------------------------------------------
// Printing

void TMyPreview::error(const QString& text) {
    services_.messages.show({.caption = QStringLiteral("Error"), .text = text});
}

bool TMyPreview::busy() {
    if (!printer_.printing()) return false;
    error(QStringLiteral("Previous print job has not yet finished.  Try again later."));
    return true;
}

void TMyPreview::printPages(int first, int last, bool oneCopy) {
    if (busy()) return;
    // A report without pages (a run stopped before its first) has nothing to print.
    if (first < 1 || last > pages_.pageCount() || first > last) return;
    const std::optional<core::PrintTarget> target = services_.dialogs.choosePrinter(
        {.title = windowTitle(), .fromPage = first, .toPage = last, .oneCopy = oneCopy});
    if (!target || !target->device) return;
    try {
        printer_.print(
            pages_, *target->device,
            {.first = first, .last = last, .copies = target->copies, .color = target->color},
            [this](int) {
                // The window stays with the user while a long job is drawn: pages
                // can be turned meanwhile, and a second job is refused as busy.
                QCoreApplication::processEvents();
                return !closeWhenPrinted_;
            });
    } catch (const reports::PrintError& e) {
        error(e.message());
    }
    if (closeWhenPrinted_) {
        closeWhenPrinted_ = false;
        done(QDialog::Accepted);
    }
}

void TMyPreview::SBPrintClick() {
    printPages(preview_.currentPage(), preview_.currentPage(), true);
}

void TMyPreview::MenuPrintReportClick() {
    printPages(preview_.firstPage(), preview_.pageCount(), false);
}

void TMyPreview::MenuPrintRangeClick() {
    {
        TPrintRange window(services_.settings, services_.messages, range, preview_.pageCount(),
                           this);
        window.exec();
    }
    if (range.RangeAccepted) printPages(range.RangeStart, range.RangeEnd, true);
}

void TMyPreview::MenuPrintSetupClick() {
    // The printer is not changed under a job that is still drawing onto it.
    if (busy()) return;
    services_.dialogs.printerSetup();
}

void TMyPreview::MenuSavePdfClick() {
    const QString path =
        services_.dialogs.getSaveFileName({.title = QStringLiteral("Save Report As PDF"),
                                           .filter = QStringLiteral("PDF Files (*.pdf)"),
                                           .defaultSuffix = QStringLiteral("pdf"),
                                           .fileName = pdfFileName(windowTitle()),
                                           .pathMustExist = true,
                                           .promptOverwrite = true});
    if (path.isEmpty()) return;
    try {
        const WaitCursor wait;
        reports::SavePdf(pages_, path, windowTitle());
    } catch (const reports::PrintError& e) {
        error(e.message());
    }
}
