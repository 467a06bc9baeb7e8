#include "ui/ProgramDialog.h"
#include "ui/FieldFocus.h"

#include "core/MessageService.h"
#include "core/Settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// A dialog designed 200 x 100 with a plain box, a date box and an editable combo box on one
// page and a second box on another.
class SampleDialog : public ui::ProgramDialog {
public:
    SampleDialog(const core::Settings& settings, bool wholeRun, core::MessageService& messages)
        : ProgramDialog(settings, nullptr) {
        resize(200, 100);
        Pages = new QTabWidget(this);
        Pages->setGeometry(0, 0, 200, 100);
        auto* first = new QWidget;
        auto* second = new QWidget;
        Pages->addTab(first, QStringLiteral("One"));
        Pages->addTab(second, QStringLiteral("Two"));
        Name = new QLineEdit(first);
        Name->setGeometry(10, 10, 100, 20);
        Date = new QLineEdit(first);
        Date->setGeometry(10, 35, 100, 20);
        Date->setInputMask(QStringLiteral("99/99/9999;_"));
        Kind = new QComboBox(first);
        Kind->setEditable(true);
        Kind->setGeometry(10, 60, 100, 20);
        Other = new QLineEdit(second);
        Other->setGeometry(10, 10, 100, 20);
        finishDesign(
            {.fontPixels = 12, .colors = &core::Settings::SearchWindowColors, .wholeRun = wholeRun},
            &messages);
    }

    std::vector<int> widthsAtFormShow;
    QTabWidget* Pages;
    QLineEdit* Name;
    QLineEdit* Date;
    QComboBox* Kind;
    QLineEdit* Other;
    using ProgramDialog::windowColors;

protected:
    void FormShow() override { widthsAtFormShow.push_back(width()); }
};

} // namespace

class ProgramDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Made for one showing: zoomed as it stands, once, before its own initialisation.
    void aWindowOfOneShowingIsZoomedOnce() {
        core::Settings settings;
        settings.ScaleFactor = 1.6;
        settings.ScreenWidth = 1024;
        settings.ScreenHeight = 768;
        core::ScriptedMessageService messages;
        SampleDialog dialog(settings, false, messages);
        dialog.show();
        dialog.hide();
        dialog.show();
        // 200 x 1.6 = 320, seen by FormShow already; no second zoom to 512.
        QCOMPARE(dialog.size(), QSize(320, 160));
        QCOMPARE(dialog.widthsAtFormShow, std::vector<int>{320});
        QCOMPARE(dialog.frameGeometry().left(), (1024 - dialog.frameGeometry().width()) / 2);
    }

    // Lives for the whole run: every showing starts from the design and takes the settings as
    // they are now.
    void aWindowOfTheWholeRunStartsEachShowingFromItsDesign() {
        core::Settings settings;
        settings.ScaleFactor = 1.6;
        settings.ScreenWidth = 1024;
        settings.ScreenHeight = 768;
        core::ScriptedMessageService messages;
        SampleDialog dialog(settings, true, messages);
        dialog.show();
        dialog.hide();
        dialog.show();
        dialog.hide();
        settings.ScaleFactor = 1.25;
        settings.SearchWindowColors[core::WindowColor::MainBackground] = 0x0000FF; // red
        dialog.show();
        QCOMPARE(dialog.widthsAtFormShow, (std::vector<int>{320, 320, 250}));
        QCOMPARE(dialog.windowColors()[ui::ColorRole::MainBackground], QColor(Qt::red));
        QVERIFY(messages.messages().empty());
    }

    // Typing after the program put the cursor in a box replaces what it holds, as after Tab.
    void boxesFocusedByTheProgramOrAPageChangeSelectTheirText() {
        core::Settings settings;
        core::ScriptedMessageService messages;
        SampleDialog dialog(settings, false, messages);
        dialog.Name->setText(QStringLiteral("1"));
        dialog.Date->setText(QStringLiteral("03052024"));
        dialog.Kind->setEditText(QStringLiteral("Acme"));
        dialog.Other->setText(QStringLiteral("0"));
        // Given before the window is up: the selection waits for it.
        ui::FocusField(dialog.Kind);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.Kind);
        QTest::keyClicks(dialog.Kind, QStringLiteral("Bolt"));
        QCOMPARE(dialog.Kind->currentText(), QStringLiteral("Bolt"));

        dialog.Name->setFocus();
        QTest::keyClicks(dialog.Name, QStringLiteral("2"));
        QCOMPARE(dialog.Name->text(), QStringLiteral("2"));

        // A date box starts at its first position, where typing fills the mask from the start.
        dialog.Date->setCursorPosition(dialog.Date->text().size());
        dialog.Date->setFocus();
        QCOMPARE(dialog.Date->cursorPosition(), 0);
        QTest::keyClicks(dialog.Date, QStringLiteral("0406"));
        QCOMPARE(dialog.Date->text(), QStringLiteral("04/06/2024"));

        // The page turns under the focus: the box that takes it over is selected too.
        dialog.Pages->setCurrentIndex(1);
        QCOMPARE(QApplication::focusWidget(), dialog.Other);
        QTest::keyClicks(dialog.Other, QStringLiteral("650"));
        QCOMPARE(dialog.Other->text(), QStringLiteral("650"));

        // A click leaves the cursor where the mouse put it.
        dialog.Pages->setCurrentIndex(0);
        dialog.Kind->setFocus();
        dialog.Name->setText(QStringLiteral("12"));
        QTest::mouseClick(dialog.Name, Qt::LeftButton, {}, QPoint(dialog.Name->width() - 4, 10));
        QVERIFY(!dialog.Name->hasSelectedText());
    }
};

QTEST_MAIN(ProgramDialogTest)
#include "ProgramDialogTest.moc"
