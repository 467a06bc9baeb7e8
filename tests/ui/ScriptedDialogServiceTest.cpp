/*
 * Checks ScriptedDialogService, which answers each dialog call from a queue kept for its kind of
 * dialog and records every request it gets. Answers are queued ahead with the queue calls. Each
 * call takes the front answer of its own kind, throws std::logic_error when that queue is empty,
 * and keeps the request on record either way. pendingAnswers counts what is left in all the
 * queues, and clear empties both the queues and the records.
 */
#include "core/DialogService.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using core::FileDialogKind;
using core::FileDialogRequest;

// An open request, used for both file dialog kinds in the failure test.
FileDialogRequest openDatabase() {
    return {.title = QStringLiteral("Open Database File"),
            .filter = QStringLiteral("Database Files (*.DBF)"),
            .defaultSuffix = QStringLiteral("DBF"),
            .fileMustExist = true};
}

TEST(ScriptedDialogs, AnswersEachKindFromItsOwnQueueAndRecordsTheRequests) {
    core::ScriptedDialogService dialogs;
    dialogs.queueFileName(QStringLiteral("/data/HOME.DBF"));
    // An empty string is what a cancelled file dialog gives.
    dialogs.queueFileName(QString()); // the second file dialog is cancelled
    dialogs.queueColor(QColor(Qt::red));
    dialogs.queueFont(core::FontChoice{QFont(QStringLiteral("Times New Roman"), 12), Qt::blue});
    dialogs.queueFont(std::nullopt);
    dialogs.queuePrinterSetup(false);
    dialogs.queuePrinter(std::nullopt);
    // Seven answers in five queues; open and save dialogs take their names from one queue.
    EXPECT_EQ(dialogs.pendingAnswers(), 7);

    // Asked in another order than queued: each kind keeps its own order.
    EXPECT_EQ(dialogs.getColor({.color = Qt::white}), QColor(Qt::red));
    EXPECT_EQ(dialogs.getOpenFileName(openDatabase()), QStringLiteral("/data/HOME.DBF"));
    const auto font = dialogs.getFont({.font = QFont(QStringLiteral("Arial"), 10),
                                       .showEffects = true,
                                       .minPointSize = 6,
                                       .maxPointSize = 16});
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->font.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(font->color, QColor(Qt::blue));
    EXPECT_TRUE(
        dialogs.getSaveFileName({.title = QStringLiteral("Export Data"), .promptOverwrite = true})
            .isEmpty());
    // The second queued font answer is std::nullopt, so this call gives no value.
    EXPECT_FALSE(dialogs.getFont({}).has_value());
    EXPECT_FALSE(dialogs.printerSetup());
    EXPECT_FALSE(dialogs.choosePrinter({.title = QStringLiteral("Full Report")}).has_value());
    EXPECT_EQ(dialogs.pendingAnswers(), 0);

    // Open and save calls are kept in one record, told apart by kind, in the order they were
    // asked.
    ASSERT_EQ(dialogs.fileDialogs().size(), 2u);
    EXPECT_EQ(dialogs.fileDialogs()[0].kind, FileDialogKind::Open);
    EXPECT_EQ(dialogs.fileDialogs()[0].request.filter, QStringLiteral("Database Files (*.DBF)"));
    EXPECT_TRUE(dialogs.fileDialogs()[0].request.fileMustExist);
    EXPECT_EQ(dialogs.fileDialogs()[1].kind, FileDialogKind::Save);
    EXPECT_TRUE(dialogs.fileDialogs()[1].request.promptOverwrite);
    ASSERT_EQ(dialogs.fontDialogs().size(), 2u);
    EXPECT_EQ(dialogs.fontDialogs()[0].maxPointSize, 16);
    ASSERT_EQ(dialogs.colorDialogs().size(), 1u);
    EXPECT_EQ(dialogs.colorDialogs()[0].color, QColor(Qt::white));
    EXPECT_EQ(dialogs.printerSetups(), 1);
    ASSERT_EQ(dialogs.printDialogs().size(), 1u);
    EXPECT_EQ(dialogs.printDialogs()[0].title, QStringLiteral("Full Report"));
}

TEST(ScriptedDialogs, FailsLoudlyOnADialogWithNothingQueued) {
    core::ScriptedDialogService dialogs;
    // An answer of one kind does not answer a dialog of another.
    dialogs.queueColor(QColor(Qt::green));
    // Each failing call throws without taking the queued color.
    EXPECT_THROW(dialogs.getOpenFileName(openDatabase()), std::logic_error);
    EXPECT_THROW(dialogs.getSaveFileName(openDatabase()), std::logic_error);
    EXPECT_THROW(dialogs.getFont({}), std::logic_error);
    EXPECT_THROW(dialogs.printerSetup(), std::logic_error);
    EXPECT_THROW(dialogs.choosePrinter({}), std::logic_error);
    // The unused green color is still queued.
    EXPECT_EQ(dialogs.pendingAnswers(), 1);
    // What was asked is on record even when it failed.
    EXPECT_EQ(dialogs.fileDialogs().size(), 2u);

    dialogs.clear();
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_TRUE(dialogs.fileDialogs().empty());
    EXPECT_THROW(dialogs.getColor({}), std::logic_error);
}

} // namespace
