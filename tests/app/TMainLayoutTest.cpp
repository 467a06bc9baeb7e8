// The main window's controls keep clear of one another at every size the window allows.

#include "app/MainWindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using test_support::MainWindowTest;

namespace {

// The controls of the client area that must never cover one another. The bevels are only frames
// drawn around some of them.
constexpr const char* kControls[] = {
    "SpeedPanel",   "AddButton",       "EditButton",   "CopyButton",   "DeleteButton",
    "SearchButton", "EndSearchButton", "ReportButton", "ViewerButton", "HelpButton",
    "ButtonExit",   "NavigatorLabel",  "MyNavigator",  "ViewerLabel",  "SearchOnLabel",
    "CountLabel",   "Count2Label",     "ViewerGrid"};

// Every visible control lies inside the client area, at least as large as it asks to be (a label
// is not cut, the navigator shows all its buttons), and clear of every other.
void expectNothingOverlaps(TMain& main, const std::string& where) {
    auto* client = main.findChild<QWidget*>(QStringLiteral("ClientArea"));
    std::vector<QWidget*> shown;
    for (const char* name : kControls) {
        auto* control = main.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        if (!control->isVisible()) continue;
        shown.push_back(control);
        EXPECT_TRUE(client->rect().contains(control->geometry()))
            << where << ": " << name << " leaves the window";
        if (qobject_cast<QLabel*>(control) ||
            control->objectName() == QStringLiteral("MyNavigator")) {
            EXPECT_GE(control->width(), control->sizeHint().width())
                << where << ": " << name << " is cut";
        }
    }
    for (auto* button :
         main.findChild<QWidget*>(QStringLiteral("MyNavigator"))->findChildren<QToolButton*>())
        if (button->isVisible()) {
            EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()))
                << where << ": " << button->objectName().toStdString();
        }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << where << ": " << shown[i]->objectName().toStdString() << " covers "
                << shown[j]->objectName().toStdString();
}

} // namespace

TEST_F(MainWindowTest, NothingOverlapsAtAnySizeTheWindowAllows) {
    saveSettings(
        makeDatabase(QStringLiteral("HOME.DBF"), {{"Lamp", "Lighting"}, {"Chair", "Furniture"}}));
    auto main = start();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    main->EnableEndSearch(); // the search mark needs its room too
    const char* modes[] = {"MenuSpeed", "MenuButtons", "MenuNoButtons"};
    for (const char* mode : modes) {
        child<QAction>(*main, mode)->trigger();
        for (const QSize size :
             {QSize(640, 480), QSize(420, 300), QSize(200, 100), QSize(1280, 1000)}) {
            main->resize(size);
            QTest::qWait(20);
            const std::string where = std::string(mode) + " at " + std::to_string(size.width()) +
                                      " x " + std::to_string(size.height());
            if (size == QSize(640, 480)) {
                EXPECT_EQ(main->size(), size) << where << ": the window refuses 640 x 480";
            }
            EXPECT_GE(main->width(), main->minimumWidth()) << where;
            expectNothingOverlaps(*main, where);
        }
    }
}
