/*
 * Implements what the Backup and Restore windows share: wiring their buttons, and running one
 * operation that can be stopped while it runs. runOperation sets running_, clears stopRequested_
 * and passes the operation a backup::Host built from services_, with this window as its progress
 * sink. During a copy, advance() processes pending events. Cancel, the close box or Escape then
 * only set stopRequested_, and the next advance() returns false. setUpButtons must come before
 * runOperation, which uses start_ and cancel_.
 */
#include "backup/TBackupWindow.h"

#include <QCoreApplication>
#include <QPushButton>

TBackupWindow::TBackupWindow(Services services, QWidget* parent)
    : ProgramDialog(services.settings, parent), services_(std::move(services)) {}

void TBackupWindow::setUpButtons(QPushButton* start, QPushButton* cancel, QPushButton* help) {
    start_ = start;
    cancel_ = cancel;
    help->setEnabled(static_cast<bool>(services_.help));
    connect(cancel, &QPushButton::clicked, this, &TBackupWindow::CancelButtonClick);
    connect(help, &QPushButton::clicked, this, &TBackupWindow::HelpButtonClick);
}

void TBackupWindow::CancelButtonClick() {
    if (running_) {
        // The stop takes effect at the copy's next advance() call, not here.
        stopRequested_ = true;
        return;
    }
    reject();
}

void TBackupWindow::HelpButtonClick() {
    if (services_.help) services_.help(QStringLiteral("Backup and Restore"));
}

void TBackupWindow::done(int result) {
    // The close box or Escape during a copy stops the copy; the window closes once it is over.
    if (running_) {
        stopRequested_ = true;
        return;
    }
    ProgramDialog::done(result);
}

// A false return makes StagedCopy::stage close and remove its temporary file and fail, so the
// destination is left as it was.
bool TBackupWindow::advance(qint64, qint64) {
    QCoreApplication::processEvents();
    return !stopRequested_;
}

void TBackupWindow::runOperation(const std::function<bool(backup::Host&)>& operation) {
    backup::Host host{.settings = services_.settings,
                      .messages = services_.messages,
                      .databasePath = services_.databasePath,
                      .inUse = services_.inUse,
                      .closeMainTable = services_.closeMainTable,
                      .openMainTableShared = services_.openMainTableShared,
                      .SetViewerOptions = services_.SetViewerOptions,
                      .searchActive = services_.searchActive,
                      .endSearch = services_.endSearch,
                      .enableEndSearch = services_.enableEndSearch,
                      .saveLists = services_.saveLists,
                      .reloadLists = services_.reloadLists,
                      .reloadReports = services_.reloadReports,
                      .freeSpace = services_.freeSpace,
                      .progress = this};
    running_ = true;
    // Cleared so that a stop asked for during an earlier run does not end this one at once.
    stopRequested_ = false;
    start_->setEnabled(false);
    bool succeeded = false;
    try {
        succeeded = operation(host);
    } catch (...) {
        // The window is made usable again and the possibly changed database path is kept before
        // the exception passes on.
        running_ = false;
        start_->setEnabled(true);
        services_.databasePath = host.databasePath;
        throw;
    }
    running_ = false;
    start_->setEnabled(true);
    // A restore may switch the open database; databasePath() reports the value copied back here.
    services_.databasePath = host.databasePath;
    if (succeeded) {
        cancel_->setText(QStringLiteral("&Close"));
        cancel_->setFocus();
    }
}
