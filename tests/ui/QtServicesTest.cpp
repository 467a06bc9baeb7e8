/*
 * Runs the Qt message and dialog services against real Qt dialogs. Each test first arms whenModal
 * with an action, then calls a service method that blocks in a modal loop; the timer fires inside
 * that loop, the action records what the dialog shows and closes it, and the test then compares
 * the records with the request and with what the service returned. Where a dialog refuses an
 * answer with a message box and stays open, each action arms the next watcher before it triggers
 * the next dialog, so the chain is set up one step ahead. The printer tests also hand the service
 * a PDF printer of their own.
 */
#include "ui/QtDialogService.h"
#include "ui/QtMessageService.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using core::MessageButton;
using core::MessageButtons;

namespace {

// Runs the action on the next modal window of type T once it is up. The action must close the
// window whatever it finds, or the test would wait on it: it records, the test compares.
template <typename T> void whenModal(std::function<void(T*)> action, int triesLeft = 200) {
    // Polls every 10 ms from the event loop. With the default 200 tries the watcher gives up after
    // about two seconds without a matching window, and nothing then closes the dialog.
    QTimer::singleShot(10, [action = std::move(action), triesLeft] {
        // Only the active modal widget is looked at. A modal of another type, or one that is not
        // visible yet, counts as a miss and the watcher retries.
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            window && window->isVisible()) {
            action(window);
        } else if (triesLeft > 0) {
            // The action is passed on by copy, since the moved one belongs to this lambda.
            whenModal<T>(action, triesLeft - 1);
        }
    });
}

// Clicks the button box's first AcceptRole button, so acceptance goes through the same path as a
// user's click on OK. Falls back to QDialog::accept when there is no box or no such button.
void accept(QDialog* dialog) {
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                button->click();
                return;
            }
        }
    }
    dialog->accept();
}

} // namespace

class QtServicesTest : public QObject {
    Q_OBJECT

private slots:
    // buttons holds a core::MessageButtons value, defaultButton a core::MessageButton or -1,
    // pressed and startsOn hold QMessageBox values, and answer is the core::MessageButton expected
    // back.
    void messageBoxShowsTheMessageAndReturnsTheButton_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton"); // -1: none given
        QTest::addColumn<int>("pressed");       // a QMessageBox button, or Escape
        QTest::addColumn<int>("startsOn");      // the QMessageBox button that has the focus
        QTest::addColumn<int>("answer");

        const int none = -1;
        const int escape = QMessageBox::Escape;
        // A given default of No puts the box's default button on No, although Yes comes first.
        QTest::newRow("warning: Yes/No/Cancel starting on No, Cancel pressed")
            << int(MessageButtons::YesNoCancel) << int(MessageButton::No)
            << int(QMessageBox::Cancel) << int(QMessageBox::No) << int(MessageButton::Cancel);
        QTest::newRow("confirm: Yes/No, Yes pressed")
            << int(MessageButtons::YesNo) << none << int(QMessageBox::Yes) << int(QMessageBox::Yes)
            << int(MessageButton::Yes);
        // Escape is answered as the box's escape button would be: No for Yes/No and Cancel for
        // OK/Cancel, but OK when OK is the only button.
        QTest::newRow("Yes/No left with Escape is No")
            << int(MessageButtons::YesNo) << none << escape << int(QMessageBox::Yes)
            << int(MessageButton::No);
        QTest::newRow("OK/Cancel left with Escape is Cancel")
            << int(MessageButtons::OkCancel) << none << escape << int(QMessageBox::Ok)
            << int(MessageButton::Cancel);
        QTest::newRow("notice: OK left with Escape is OK")
            << int(MessageButtons::Ok) << none << escape << int(QMessageBox::Ok)
            << int(MessageButton::Ok);
    }

    void messageBoxShowsTheMessageAndReturnsTheButton() {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, pressed);
        QFETCH(int, startsOn);
        QFETCH(int, answer);

        // An active owner window is shown first, and the box must take it as its parent.
        QDialog owner;
        owner.setWindowTitle(QStringLiteral("Owner"));
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));

        core::Message message{
            .caption = QStringLiteral("Warning"),
            // Two blanks after a full stop and a "<" that must not turn into markup.
            .text = QStringLiteral("Data has changed.  Update <all>?"),
            .buttons = MessageButtons(buttons),
            .icon = core::MessageIcon::Warning,
        };
        // With -1 the message keeps its default, and the box starts on the button given by
        // startsOn: Yes or OK in these rows.
        if (defaultButton >= 0) message.defaultButton = MessageButton(defaultButton);

        QString caption, text;
        QWidget* parent = nullptr;
        QMessageBox::StandardButtons offered;
        QMessageBox::Icon icon{};
        // 0 means the box had no default button.
        int focused = 0;
        // Armed before show(), which blocks in the box's modal loop until the action has clicked
        // or pressed Escape.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            caption = box->windowTitle();
            text = box->text();
            parent = box->parentWidget();
            offered = box->standardButtons();
            icon = box->icon();
            // Records the box's default button as its StandardButton value, for comparison with
            // startsOn.
            focused = box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0;
            if (pressed == QMessageBox::Escape) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(QMessageBox::StandardButton(pressed))->click();
            }
        });
        ui::QtMessageService service;
        // show returns a core::MessageButton, compared as an int with the answer column.
        QCOMPARE(int(service.show(message)), answer);

        QCOMPARE(caption, QStringLiteral("Warning"));
        // The text must come through unchanged, double blanks and "<" included.
        QCOMPARE(text, message.text);
        QCOMPARE(parent, &owner);
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(focused, startsOn);
        // Each of the four buttons is offered by the box exactly when core::offers says the
        // message includes it. standard[] is indexed by the button's int value, so this relies on
        // Ok, Cancel, Yes and No being 0 to 3 in that order.
        for (auto button :
             {MessageButton::Ok, MessageButton::Cancel, MessageButton::Yes, MessageButton::No}) {
            const QMessageBox::StandardButton standard[] = {QMessageBox::Ok, QMessageBox::Cancel,
                                                            QMessageBox::Yes, QMessageBox::No};
            QCOMPARE(offered.testFlag(standard[int(button)]),
                     core::offers(message.buttons, button));
        }
    }

    void saveDialogAddsTheSuffixAndRefusesAMissingFolder() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const core::FileDialogRequest request{
            .title = QStringLiteral("New Database File"),
            .filter = QStringLiteral("Database Files (*.DBF)"),
            .defaultSuffix = QStringLiteral("DBF"),
            .directory = folder.path(),
            .pathMustExist = true,
            .promptOverwrite = true,
        };

        QString title, suffix;
        QStringList filters;
        bool confirmsOverwrite = false;
        QFileDialog::FileMode mode{};
        QString refusal;
        // The first action records the dialog's settings, arms a message box watcher and then
        // accepts a name in a subfolder that does not exist. That watcher dismisses the refusal
        // and arms a third watcher, which accepts a plain name in the still open dialog.
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            suffix = dialog->defaultSuffix();
            filters = dialog->nameFilters();
            confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            mode = dialog->fileMode();
            // A name in a folder that is not there is refused and the dialog stays open.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            whenModal<QMessageBox>([&, dialog, name](QMessageBox* box) {
                refusal = box->text();
                box->accept();
                whenModal<QFileDialog>([name](QFileDialog* stillOpen) {
                    name->setText(QStringLiteral("HOME"));
                    static_cast<QDialog*>(stillOpen)->accept();
                });
            });
            // "missing" is not a folder inside the temporary folder, so with pathMustExist the
            // dialog refuses the name.
            name->setText(QStringLiteral("missing/HOME"));
            static_cast<QDialog*>(dialog)->accept();
        });
        ui::QtDialogService service;
        const QString chosen = service.getSaveFileName(request);

        // The default suffix is added to "HOME", and the name is taken relative to the request's
        // directory.
        QCOMPARE(chosen, folder.filePath(QStringLiteral("HOME.DBF")));
        QCOMPARE(title, QStringLiteral("New Database File"));
        QCOMPARE(suffix, QStringLiteral("DBF"));
        QCOMPARE(filters, QStringList{QStringLiteral("Database Files (*.DBF)")});
        QVERIFY(confirmsOverwrite);
        QCOMPARE(mode, QFileDialog::AnyFile);
        QVERIFY2(refusal.contains(QStringLiteral("does not exist")), qPrintable(refusal));
    }

    void openDialogOffersTheFileNameAndCancelGivesNothing() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFileDialog::FileMode mode{};
        QString offered;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            mode = dialog->fileMode();
            // The name field must show the request's fileName when the dialog opens.
            offered = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        });
        ui::QtDialogService service;
        const QString chosen = service.getOpenFileName({.title = QStringLiteral("Restore URP File"),
                                                        .filter = QStringLiteral("(*.URP)"),
                                                        .directory = folder.path(),
                                                        .fileName = QStringLiteral("TALBEX.URP"),
                                                        .fileMustExist = true});
        // Cancelling gives an empty string.
        QVERIFY(chosen.isEmpty());
        // fileMustExist makes the dialog ask for an existing file.
        QCOMPARE(mode, QFileDialog::ExistingFile);
        QCOMPARE(offered, QStringLiteral("TALBEX.URP"));
    }

    void fontDialogGivesFontAndColorWithinTheSizeLimits() {
        QFont preset(QStringLiteral("Serif"));
        preset.setPointSize(20);
        preset.setUnderline(true);
        const core::FontDialogRequest request{.font = preset,
                                              .color = QColor(Qt::darkGreen),
                                              .showEffects = true,
                                              .minPointSize = 6,
                                              .maxPointSize = 16};

        QString refusal;
        // The modal window is a plain QDialog with a QFontDialog child, so the service shows the
        // font dialog inside a dialog of its own.
        whenModal<QDialog>([&](QDialog* dialog) {
            // 20 points is over the limit: refused, the dialog stays.
            whenModal<QMessageBox>([&, dialog](QMessageBox* box) {
                refusal = box->text();
                box->accept();
                whenModal<QDialog>([](QDialog* stillOpen) {
                    QFont smaller = stillOpen->findChild<QFontDialog*>()->currentFont();
                    smaller.setPointSize(12);
                    stillOpen->findChild<QFontDialog*>()->setCurrentFont(smaller);
                    accept(stillOpen);
                });
            });
            // Accepting with the preset's 20 points raises the refusal. The nested watchers then
            // set 12 points and accept again.
            accept(dialog);
        });
        ui::QtDialogService service;
        const auto choice = service.getFont(request);

        // The refusal text states the request's limits.
        QCOMPARE(refusal, QStringLiteral("Size must be between 6 and 16 points."));
        QVERIFY(choice.has_value());
        QCOMPARE(choice->font.pointSize(), 12);
        // Only the size was changed, so the preset's underline and color come back as given.
        QVERIFY(choice->font.underline());
        QCOMPARE(choice->color, QColor(Qt::darkGreen));

        // A rejected font dialog gives no value.
        whenModal<QDialog>([](QDialog* dialog) { dialog->reject(); });
        QVERIFY(!service.getFont(request).has_value());
    }

    // The dialog opens on the face the user's font is drawn with, shows a sample of it, and
    // Enter in it accepts the dialog as OK does.
    void fontDialogOpensOnTheUsersFaceAndEnterAcceptsIt_data() {
        // Each row names a family to open the dialog on.
        QTest::addColumn<QString>("family");
        QTest::newRow("an installed family") << QStringLiteral("Liberation Serif");
        // Not installed on Linux: the desktop draws it with a face of its own, which the
        // dialog must show rather than the first family of its list.
        QTest::newRow("a family the desktop substitutes") << QStringLiteral("Arial");
    }
    void fontDialogOpensOnTheUsersFaceAndEnterAcceptsIt() {
        QFETCH(QString, family);
        QFont preset(family);
        preset.setPointSize(14);
        // QFontInfo gives the family actually matched for drawing. For a substituted family this
        // differs from the name asked for, and the dialog must open on this one.
        const QString drawnWith = QFontInfo(preset).family();
        QString shownFamily;
        QString sample;
        int sampleHeight = 0;
        int lineHeight = 0;
        bool stillShowing = false;
        bool active = false;
        whenModal<QDialog>([&](QDialog* dialog) {
            auto* fonts = dialog->findChild<QFontDialog*>();
            shownFamily = fonts->currentFont().family();
            // Qt's sample is the line edit in the "Sample" group; the others are the family,
            // style and size boxes.
            for (QLineEdit* edit : fonts->findChildren<QLineEdit*>()) {
                // Only a line edit whose parent is a QGroupBox is taken as the sample.
                if (!qobject_cast<QGroupBox*>(edit->parentWidget())) continue;
                sample = edit->text();
                // The sample's content height must hold at least one line of its own font, or its
                // text is cut off.
                sampleHeight = edit->contentsRect().height();
                lineHeight = edit->fontMetrics().height();
            }
            // A user types into the dialog once it has the focus; on a busy machine it may be
            // shown a moment before that.
            active = QTest::qWaitForWindowActive(dialog);
            QWidget* focused = dialog->focusWidget();
            // Return goes to the focused child, or to the dialog itself when nothing has the
            // focus.
            QTest::keyClick(focused ? focused : dialog, Qt::Key_Return);
            // isHidden reports whether the font dialog child was hidden explicitly, and that does
            // not change when the outer dialog closes.
            stillShowing = !fonts->isHidden(); // not blanked, whether or not it closed
            // If Return did not close the dialog, it is rejected here so that getFont returns, and
            // the has_value check below then fails.
            if (dialog->isVisible()) dialog->reject();
        });
        ui::QtDialogService service;
        const auto choice = service.getFont({.font = preset, .color = Qt::black});
        QCOMPARE(shownFamily, drawnWith);
        QVERIFY2(!sample.isEmpty(), "the sample shows text in the font");
        QVERIFY2(sampleHeight >= lineHeight,
                 qPrintable(QStringLiteral("the sample is %1 pixels high for a line of %2")
                                .arg(sampleHeight)
                                .arg(lineHeight)));
        QVERIFY2(active, "the dialog gets the focus");
        QVERIFY2(choice.has_value(), "Enter accepts the dialog");
        QVERIFY(stillShowing);
        // Left as it was, the family is the one asked for, not its substitute.
        QCOMPARE(choice->font.family(), family);
        QCOMPARE(choice->font.pointSize(), 14);
    }

    void fontDialogWithoutEffectsKeepsThePresetOnes() {
        QFont preset(QStringLiteral("Serif"), 10);
        preset.setStrikeOut(true);
        bool colorOffered = true;
        whenModal<QDialog>([&](QDialog* dialog) {
            // A null pointer converts to false: no child named ColorButton means no color is
            // offered.
            colorOffered = dialog->findChild<QPushButton*>(QStringLiteral("ColorButton"));
            QFontDialog* fonts = dialog->findChild<QFontDialog*>();
            QFont plain = fonts->currentFont();
            plain.setStrikeOut(false);
            // The strike-out is cleared in the dialog, yet without showEffects the result must
            // keep the preset's.
            fonts->setCurrentFont(plain);
            accept(dialog);
        });
        ui::QtDialogService service;
        const auto choice = service.getFont({.font = preset, .color = Qt::blue});
        QVERIFY(choice.has_value());
        QVERIFY(!colorOffered);
        QVERIFY(choice->font.strikeOut());
        // Without effects the color given back is the preset one.
        QCOMPARE(choice->color, QColor(Qt::blue));
    }

    void colorDialogStartsOnThePresetAndGivesTheChoice() {
        QColor startedOn;
        whenModal<QColorDialog>([&](QColorDialog* dialog) {
            startedOn = dialog->currentColor();
            // The color is changed only after the starting one is recorded.
            dialog->setCurrentColor(QColor(12, 34, 56));
            dialog->accept();
        });
        ui::QtDialogService service;
        QCOMPARE(service.getColor({.color = QColor(192, 192, 192)}), QColor(12, 34, 56));
        QCOMPARE(startedOn, QColor(192, 192, 192));

        whenModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
        // A rejected color dialog gives no value.
        QVERIFY(!service.getColor({.color = Qt::red}).has_value());
    }

    void printerSetupReportsWhetherTheUserConfirmed() {
        QString title, confirm;
        whenModal<QPrintDialog>([&](QPrintDialog* dialog) {
            title = dialog->windowTitle();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            // Stays empty if the dialog has no button box.
            confirm = buttons ? buttons->button(QDialogButtonBox::Ok)->text() : QString();
            dialog->reject();
        });
        ui::QtDialogService service;
        // printerSetup reports false when the dialog is rejected.
        QVERIFY(!service.printerSetup());
        QCOMPARE(title, QStringLiteral("Printer Setup"));
        // Setting up prints nothing, so the button does not say it does.
        QCOMPARE(confirm, QStringLiteral("OK"));
    }

    void printDialogHandsOverThePrinterChosen() {
        QTemporaryDir folder;
        QPrinter printer;
        // PDF output into the temporary folder, so accepting the dialog prints nothing on a real
        // printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("page.pdf")));
        printer.setCopyCount(3);
        // The service works on this printer, and choosePrinter hands the same object back as the
        // target device.
        ui::QtDialogService service(&printer);

        QString title;
        whenModal<QPrintDialog>([&](QPrintDialog* dialog) {
            title = dialog->windowTitle();
            dialog->accept();
        });
        const std::optional<core::PrintTarget> target = service.choosePrinter(
            {.title = QStringLiteral("Full Report"), .fromPage = 2, .toPage = 2, .oneCopy = true});
        QVERIFY(target.has_value());
        // The title comes from the page range: one page gives "Print Page 2", and pages 1 to 5
        // give "Print Pages 1 to 5".
        QCOMPARE(title, QStringLiteral("Print Page 2"));
        QCOMPARE(target->device, static_cast<QPagedPaintDevice*>(&printer));
        // The request's title becomes the printer's document name.
        QCOMPARE(printer.docName(), QStringLiteral("Full Report"));
        // A file makes no copies of its own: the one copy asked is drawn once.
        QCOMPARE(target->copies, 1);

        whenModal<QPrintDialog>([&](QPrintDialog* dialog) {
            title = dialog->windowTitle();
            dialog->reject();
        });
        // A rejected print dialog gives no target.
        QVERIFY(!service.choosePrinter({.fromPage = 1, .toPage = 5}).has_value());
        QCOMPARE(title, QStringLiteral("Print Pages 1 to 5"));
    }

    // Reports are laid out on the chosen printer's paper, upright whatever its orientation.
    void paperIsThePrintersUpright() {
        QPrinter printer;
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        const ui::QtDialogService service(&printer);
        const QSizeF paper = service.paperSize();
        // A4 is 8.27 by 11.69 inches. The size comes out in inches with the short side as the
        // width, although the printer is set to landscape.
        QCOMPARE(qRound(paper.width() * 100), 827);
        QCOMPARE(qRound(paper.height() * 100), 1169);
    }
};

QTEST_MAIN(QtServicesTest)
#include "QtServicesTest.moc"
