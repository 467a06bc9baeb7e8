#include "ui/ProgramDialog.h"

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
};

QTEST_MAIN(ProgramDialogTest)
#include "ProgramDialogTest.moc"
