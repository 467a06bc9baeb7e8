/*
 * Tests drive the help dialogs through their widgets, found by object name. The tip-of-the-day
 * window gets a settings object and a random source; the about box is checked for its labels; the
 * help window is opened through ShowHelp and read back through THelpWindow::instance(). The help
 * tests check that every ShowHelp call reuses that one window, keeps a Back/Forward history and
 * keeps the window alive after Esc or after its modal parent goes. The screenshot test only runs
 * when an environment variable names a folder.
 */
#include "core/Settings.h"
#include "help/HelpTopics.h"
#include "help/TAboutBox.h"
#include "help/THelpWindow.h"
#include "help/TTipOfDay.h"
#include "help/Tips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// A missing widget records a non-fatal failure naming it, and the null result is still returned to
// the caller.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The shown tip is read from the TipComment label's text.
QString tipShown(TTipOfDay& window) {
    return child<QLabel>(window, "TipComment")->text();
}

TEST(TipOfDayTest, ShowsARandomTipAndComesBackAfterTwentyFourPresses) {
    core::Settings settings;
    int asked = 0;
    // The second argument is a random source called with an upper bound; here it records that
    // bound and always answers 4.
    TTipOfDay window({settings, [&](int bound) {
                          asked = bound;
                          return 4;
                      }});
    window.show();
    EXPECT_EQ(asked, help::TipCount);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tip of the Day"));
    EXPECT_EQ(child<QLabel>(window, "Label1")->text(), QStringLiteral("Did you know?"));
    // An answer of 4 shows tip 5, so the random value plus one is the tip number and tips count
    // from 1.
    EXPECT_EQ(window.currentTip(), 5);
    const QString first = tipShown(window);
    EXPECT_EQ(first, help::TipText(5));
    QPushButton* next = child<QPushButton>(window, "NextTipButton");
    // Only the final press may match the first text: after TipCount presses the cycle has come
    // round, and every earlier press must show another tip.
    for (int press = 1; press <= help::TipCount; ++press) {
        next->click();
        EXPECT_EQ(tipShown(window) == first, press == help::TipCount) << press;
    }
    window.close();
}

TEST(TipOfDayTest, TipTwentyFourIsFollowedByTipOne) {
    core::Settings settings;
    // An answer of 23 shows tip 24, so the next step must wrap to tip 1.
    TTipOfDay window({settings, [](int) { return 23; }});
    window.show();
    EXPECT_EQ(tipShown(window), help::TipText(24));
    window.NextTipButtonClick();
    EXPECT_EQ(tipShown(window), help::TipText(1));
    window.close();
}

TEST(TipOfDayTest, TheCheckBoxDecidesShowTipsHoweverTheWindowCloses) {
    enum class Close { CloseButton, CloseBox, Escape };
    const struct {
        const char* name;
        bool before;
        bool ticked;
        Close how;
    } cases[] = {
        {"unticked, Close", true, false, Close::CloseButton},
        {"unticked, close box", true, false, Close::CloseBox},
        {"unticked, Esc", true, false, Close::Escape},
        {"ticked again, Close", false, true, Close::CloseButton},
        {"left ticked, close box", true, true, Close::CloseBox},
    };
    // Each case uses a fresh Settings so that no stored value carries over from the case before.
    for (const auto& c : cases) {
        core::Settings settings;
        settings.ShowTips = c.before;
        TTipOfDay window({settings, [](int) { return 0; }});
        window.show();
        QCheckBox* box = child<QCheckBox>(window, "ShowTips");
        EXPECT_EQ(box->isChecked(), c.before) << c.name;
        // The box is clicked only when its state differs from the wanted one, so a case with
        // ticked equal to before leaves it untouched.
        if (box->isChecked() != c.ticked) QTest::mouseClick(box, Qt::LeftButton);
        // Nothing is stored while the window is open.
        EXPECT_EQ(settings.ShowTips, c.before) << c.name;
        switch (c.how) {
        case Close::CloseButton:
            child<QPushButton>(window, "CloseButton")->click();
            break;
        case Close::CloseBox:
            window.close();
            break;
        case Close::Escape:
            QTest::keyClick(&window, Qt::Key_Escape);
            break;
        }
        // Whichever way the window closed, the check box state must now be in settings.ShowTips.
        EXPECT_FALSE(window.isVisible()) << c.name;
        EXPECT_EQ(settings.ShowTips, c.ticked) << c.name;
    }
}

TEST(AboutBoxTest, ShowsNameVersionAndBuild) {
    core::Settings settings;
    TAboutBox box({settings});
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(child<QLabel>(box, "ProductName")->text(), QStringLiteral("Vantorel Inventory 95"));
    EXPECT_EQ(child<QLabel>(box, "Version")->text(), QStringLiteral("Version 3.0d"));
    EXPECT_EQ(child<QLabel>(box, "ProgramIcon")->pixmap().size(), QSize(179, 127));
    EXPECT_TRUE(child<QLabel>(box, "BuildLabel")->text().startsWith(QStringLiteral("Build ")));
    child<QPushButton>(box, "Button1")->click();
    EXPECT_FALSE(box.isVisible());
}

TEST(HelpWindowTest, OneWindowOpensEachKeywordsPageAndGoesBack) {
    QDialog asker;
    asker.show();
    // ShowHelp takes the asking widget and a keyword; the window opens at the topic
    // TopicForKeyword gives for it.
    ShowHelp(&asker, QStringLiteral("Export Window"));
    THelpWindow* help = THelpWindow::instance();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentTopic(), help::TopicForKeyword(QStringLiteral("Export Window")));
    QListWidget* list = child<QListWidget>(*help, "TopicList");
    ASSERT_NE(list->currentItem(), nullptr);
    // List items carry their topic, the same value currentTopic returns, in their Qt::UserRole
    // data.
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), help->currentTopic());
    // An empty keyword opens the contents in the same window and adds it to the history, so Back
    // and Forward step between the two pages.
    ShowHelp(&asker, QString());
    EXPECT_EQ(THelpWindow::instance(), help);
    EXPECT_EQ(help->currentTopic(), help::ContentsTopic());
    help->BackButtonClick();
    EXPECT_EQ(help->currentTopic(), help::TopicForKeyword(QStringLiteral("Export Window")));
    help->ForwardButtonClick();
    EXPECT_EQ(help->currentTopic(), help::ContentsTopic());

    // The list follows the page showing, and a pick in it opens that page.
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), help::ContentsTopic());
    help->TopicListClick(list->item(3));
    EXPECT_EQ(help->currentTopic(), list->item(3)->data(Qt::UserRole).toString());

    // A search narrows the list to the pages found and opens the first of them.
    auto* search = child<QLineEdit>(*help, "SearchEdit");
    search->setText(QStringLiteral("insurance statement"));
    help->SearchButtonClick();
    // The expected pages come from FindTopics on the same search text.
    const QList<help::HelpTopic> found = help::FindTopics(search->text());
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(list->count(), found.size());
    EXPECT_EQ(help->currentTopic(), found.first().file);
    // Clearing the search text alone brings back the full topic list.
    search->clear();
    EXPECT_EQ(list->count(), help::HelpTopics().size());

    // F1 inside the help goes to the contents; Esc closes the window, which is kept for reuse.
    help->activateWindow();
    // Key clicks go to the active window, so the test waits until the help window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_F1);
    EXPECT_EQ(help->currentTopic(), help::ContentsTopic());
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    // The window hidden by Esc is still the instance; the next ShowHelp shows it again.
    ShowHelp(&asker, QStringLiteral("Backup and Restore"));
    EXPECT_EQ(THelpWindow::instance(), help);
    EXPECT_TRUE(help->isVisible());
}

TEST(HelpWindowTest, StaysOpenWhenTheModalWindowThatAskedCloses) {
    QDialog below;
    below.show();
    auto* asker = new QDialog(&below);
    asker->setModal(true);
    asker->show();
    // A modal asker becomes the help window's parent.
    ShowHelp(asker, QStringLiteral("Report Window"));
    THelpWindow* help = THelpWindow::instance();
    ASSERT_NE(help, nullptr);
    // Above the modal window, so that the modal window does not shut it out.
    EXPECT_EQ(help->parentWidget(), asker);
    asker->close();
    // Deleting the asker must hand the help window to the asker's own parent instead of destroying
    // it with its parent.
    delete asker;
    ASSERT_EQ(THelpWindow::instance(), help);
    EXPECT_EQ(help->parentWidget(), &below);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentTopic(), help::TopicForKeyword(QStringLiteral("Report Window")));
    help->close();
}

TEST(HelpWindowsTest, Screenshots) {
    const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "VANTOREL_SCREENSHOTS not set";
    core::Settings settings;
    TTipOfDay tip({settings, [](int) { return 21; }});
    tip.show();
    // The short wait lets each window paint before it is grabbed.
    QTest::qWait(50);
    tip.grab().save(folder + QStringLiteral("/tip-of-the-day.png"));
    tip.close();
    TAboutBox about({settings});
    about.show();
    QTest::qWait(50);
    about.grab().save(folder + QStringLiteral("/about.png"));
    about.close();
    // The empty keyword captures the contents page.
    for (const char* keyword : {"", "Viewer Configuration Look", "Report Window"}) {
        ShowHelp(nullptr, QString::fromLatin1(keyword));
        THelpWindow* help = THelpWindow::instance();
        QTest::qWait(50);
        // The image name is the current topic without its last five characters.
        const QString name = help->currentTopic().chopped(5);
        help->grab().save(folder + QStringLiteral("/help-%1.png").arg(name));
    }
    // The window reused across the loop is closed once at the end.
    THelpWindow::instance()->close();
}

} // namespace
