#pragma once

#include "help/HelpTopics.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class THelpWindow;
}
class QListWidgetItem;

// Opens the help at the page indexed under the keyword, or at the contents page for an empty
// keyword, in the program's one help window, made at the first request and reused after. The
// window stays usable beside the window that asked, modal or not.
void ShowHelp(QWidget* parent, const QString& keyword);

// The help window: the pages in a browser, a list of all pages (or of those a search found),
// Back and Forward through the pages seen. F1 goes to the contents, Esc closes the window.
class THelpWindow : public QDialog {
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    ~THelpWindow() override;

    // The program's help window; none before the first request.
    static THelpWindow* instance();

    // Shows the page (a file name among the help pages; a page that does not exist shows the
    // contents).
    void showTopic(const QString& file);
    // The file name of the page showing.
    QString currentTopic() const;

    // Puts the window above the window that asks, so that a modal window does not shut it out;
    // when that window goes, the help moves to the window beneath it.
    void attachTo(QWidget* asker);

    // Handlers, named after their control and event.
    void ContentsButtonClick();
    void BackButtonClick();
    void ForwardButtonClick();
    void SearchButtonClick();
    void TopicListClick(QListWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTopicList(const QList<help::HelpTopic>& topics);
    // Marks the page's line in the list, when the list holds it.
    void selectInList(const QString& file);
    void moveBelow(QWidget* host);

    std::unique_ptr<Ui::THelpWindow> ui;
    QPointer<QWidget> host_;
};
