/*
 * Runs the program's single help window. ShowHelp creates it on first use, hangs it under the
 * window that asked, and shows the page for the keyword. The page browser drives the rest: each
 * source change selects the matching list entry, and its history enables Back and Forward. An
 * event filter on the host window moves the help beneath the next window down when the host hides.
 * theWindow is the guarded pointer shared by ShowHelp, instance and the post routine.
 */
#include "help/THelpWindow.h"

#include "ui_THelpWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>

namespace {

// QPointer turns null by itself once the window is deleted, for example with a parent that goes
// away, and ShowHelp then builds a new one.
QPointer<THelpWindow> theWindow;

// A help window still open when the program ends goes with it, before the application does.
void discardHelpWindow() {
    // This runs as a post routine while the application object is torn down; deleting a null
    // pointer does nothing if the window is already gone.
    delete theWindow.data();
}

// Set as the document's default sheet before any page loads, so every page shown gets it.
const QString kPageStyle = QStringLiteral("h1 { font-size: x-large; color: #1f4e79; }"
                                          "h2 { font-size: large; color: #1f4e79; }"
                                          "dt { font-weight: bold; }"
                                          "p.tip { background-color: #fff8d8; }");

} // namespace

void ShowHelp(QWidget* parent, const QString& keyword) {
    if (!theWindow) {
        theWindow = new THelpWindow();
        // The magic static registers the post routine once for the program's life, however often
        // the window is rebuilt.
        static const bool cleanup = (qAddPostRoutine(discardHelpWindow), true);
        (void)cleanup;
    }
    // The help is attached before it is shown, so it appears above the asking window. Unknown
    // keywords give the contents page.
    theWindow->attachTo(parent);
    theWindow->showTopic(help::TopicForKeyword(keyword));
    theWindow->show();
    theWindow->raise();
    theWindow->activateWindow();
}

THelpWindow::THelpWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::THelpWindow>()) {
    help::InitHelpResources();
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    // These are the starting widths of the topic list and the page, in pixels.
    ui->Splitter->setSizes({270, 490});
    ui->TopicView->document()->setDefaultStyleSheet(kPageStyle);
    ui->TopicView->setAccessibleName(QStringLiteral("Help page"));
    ui->SearchEdit->setPlaceholderText(QStringLiteral("for example: sort order"));
    // Enter in the search box searches; no button takes Enter from it.
    for (QPushButton* button :
         {ui->ContentsButton, ui->BackButton, ui->ForwardButton, ui->CloseButton, ui->SearchButton})
        button->setAutoDefault(false);
    // Both buttons stay off until the browser reports history to move through.
    ui->BackButton->setEnabled(false);
    ui->ForwardButton->setEnabled(false);
    fillTopicList(help::HelpTopics());

    connect(ui->ContentsButton, &QPushButton::clicked, this, &THelpWindow::ContentsButtonClick);
    connect(ui->BackButton, &QPushButton::clicked, this, &THelpWindow::BackButtonClick);
    connect(ui->ForwardButton, &QPushButton::clicked, this, &THelpWindow::ForwardButtonClick);
    connect(ui->CloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->SearchButton, &QPushButton::clicked, this, &THelpWindow::SearchButtonClick);
    connect(ui->SearchEdit, &QLineEdit::returnPressed, this, &THelpWindow::SearchButtonClick);
    // Emptying the search box brings the whole list back.
    connect(ui->SearchEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only an empty box restores the list; partial edits leave the last result in place.
        if (text.isEmpty()) fillTopicList(help::HelpTopics());
    });
    connect(ui->TopicList, &QListWidget::itemActivated, this, &THelpWindow::TopicListClick);
    // A double-click can emit both click and activation. The second call ends early in showTopic
    // because the page is already current.
    connect(ui->TopicList, &QListWidget::itemClicked, this, &THelpWindow::TopicListClick);
    connect(ui->TopicView, &QTextBrowser::backwardAvailable, ui->BackButton,
            &QPushButton::setEnabled);
    connect(ui->TopicView, &QTextBrowser::forwardAvailable, ui->ForwardButton,
            &QPushButton::setEnabled);
    // The browser tells of the new page before its source() gives it: take the signal's.
    connect(ui->TopicView, &QTextBrowser::sourceChanged, this,
            [this](const QUrl& url) { selectInList(help::TopicFile(url)); });

    // F1 inside the help leads to its contents.
    auto* contents = new QShortcut(QKeySequence::HelpContents, this);
    connect(contents, &QShortcut::activated, this, &THelpWindow::ContentsButtonClick);
    auto* back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, this, &THelpWindow::BackButtonClick);
    auto* forward = new QShortcut(QKeySequence::Forward, this);
    connect(forward, &QShortcut::activated, this, &THelpWindow::ForwardButtonClick);

    // The list is already filled, so loading the contents page here selects its entry.
    showTopic(help::ContentsTopic());
}

THelpWindow::~THelpWindow() = default;

THelpWindow* THelpWindow::instance() {
    return theWindow.data();
}

void THelpWindow::showTopic(const QString& file) {
    // A page counts as present only if it has a title, so a missing or untitled page falls back to
    // contents. The equality check keeps the current page from being loaded again.
    const QString page = help::TopicTitle(file).isEmpty() ? help::ContentsTopic() : file;
    if (currentTopic() == page) return;
    ui->TopicView->setSource(help::TopicUrl(page));
}

QString THelpWindow::currentTopic() const {
    return help::TopicFile(ui->TopicView->source());
}

void THelpWindow::attachTo(QWidget* asker) {
    // The host is the asker's top-level window; a null asker leaves the help with no parent.
    QWidget* host = asker ? asker->window() : nullptr;
    // A request from inside the help window itself leaves everything as it is.
    if (host == this) return;
    if (host_ == host && parentWidget() == host) return;
    // The filter is kept on one host at a time, so the old host loses it before the new one gets
    // it.
    if (host_) host_->removeEventFilter(this);
    host_ = host;
    if (host) host->installEventFilter(this);
    if (parentWidget() != host) {
        // A widget becomes invisible when its parent changes, so its visibility and place are
        // saved and restored around setParent.
        const bool open = isVisible();
        const QRect place = geometry();
        // Passing the current flags keeps the help a window of its own rather than a child widget.
        setParent(host, windowFlags());
        if (open) {
            setGeometry(place);
            show();
        }
    }
}

bool THelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The window the help sits above is closing: the help stays, above the window beneath.
    if (watched == host_ && event->type() == QEvent::Hide && !host_->isVisible()) moveBelow(host_);
    return QDialog::eventFilter(watched, event);
}

void THelpWindow::moveBelow(QWidget* host) {
    // A host with no parent gives null, and the help then becomes a window without parent.
    QWidget* beneath = host->parentWidget() ? host->parentWidget()->window() : nullptr;
    // As the host's child, the help can already read as invisible; not being explicitly hidden
    // still counts as open.
    const bool open = isVisible() || (host->isAncestorOf(this) && !isHidden());
    attachTo(beneath);
    // attachTo shows the help only if it was visible beforehand, which may not hold here, so it is
    // shown now.
    if (open && !isVisible()) show();
}

void THelpWindow::ContentsButtonClick() {
    // Clearing the box emits textChanged with empty text, which refills the full list.
    ui->SearchEdit->clear();
    showTopic(help::ContentsTopic());
}

void THelpWindow::BackButtonClick() {
    ui->TopicView->backward();
}

void THelpWindow::ForwardButtonClick() {
    ui->TopicView->forward();
}

void THelpWindow::SearchButtonClick() {
    const QString query = ui->SearchEdit->text();
    // A query of blanks only restores the full list without a search.
    if (query.simplified().isEmpty()) {
        fillTopicList(help::HelpTopics());
        return;
    }
    const QList<help::HelpTopic> found = help::FindTopics(query);
    fillTopicList(found);
    if (found.isEmpty()) {
        // This disabled entry carries no file, so TopicListClick ignores it, and the page shown
        // stays as it is.
        auto* none = new QListWidgetItem(QStringLiteral("No topic holds all these words."));
        none->setFlags(Qt::NoItemFlags);
        ui->TopicList->addItem(none);
        return;
    }
    // The first match is shown, and the sourceChanged signal then selects it in the list.
    showTopic(found.first().file);
}

void THelpWindow::TopicListClick(QListWidgetItem* item) {
    if (!item) return;
    const QString file = item->data(Qt::UserRole).toString();
    if (!file.isEmpty()) showTopic(file);
}

void THelpWindow::fillTopicList(const QList<help::HelpTopic>& topics) {
    ui->TopicList->clear();
    for (const help::HelpTopic& topic : topics) {
        auto* item = new QListWidgetItem(topic.title, ui->TopicList);
        item->setData(Qt::UserRole, topic.file);
    }
    // After the rebuild, the entry of the page shown is selected again if it is listed.
    selectInList(currentTopic());
}

void THelpWindow::selectInList(const QString& file) {
    for (int row = 0; row < ui->TopicList->count(); ++row) {
        QListWidgetItem* item = ui->TopicList->item(row);
        if (item->data(Qt::UserRole).toString() == file) {
            // Signals are blocked so that moving the current item emits nothing from the list.
            const QSignalBlocker quiet(ui->TopicList);
            ui->TopicList->setCurrentItem(item);
            return;
        }
    }
    // When the page is not listed, for example after a search left it out, nothing stays selected.
    ui->TopicList->clearSelection();
}
