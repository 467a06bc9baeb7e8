/*
 * Implements the scripted dialog service. Each dialog call first records the request it was given,
 * then takes the oldest queued answer of its own kind, throwing std::logic_error when that queue
 * is empty.
 */
#include "core/DialogService.h"

#include <stdexcept>
#include <string>

namespace core {

namespace {

// Shared by every kind of dialog. The answer is copied out before the front is popped, and the
// error names the dialog so a failing test shows which answer it lacked.
template <typename Queue> auto takeFront(Queue& queue, const std::string& what) {
    if (queue.empty()) throw std::logic_error("no answer queued for " + what);
    auto answer = queue.front();
    queue.pop_front();
    return answer;
}

} // namespace

DialogService::~DialogService() = default;

int ScriptedDialogService::pendingAnswers() const {
    return static_cast<int>(fileNames_.size() + fonts_.size() + colors_.size() +
                            printerSetups_.size() + printers_.size());
}

// Empties the answer queues and the records of requests so a test can reuse the service; the paper
// size a test set is kept.
void ScriptedDialogService::clear() {
    fileNames_.clear();
    fonts_.clear();
    colors_.clear();
    printerSetups_.clear();
    printers_.clear();
    fileDialogs_.clear();
    fontDialogs_.clear();
    colorDialogs_.clear();
    printerSetupCount_ = 0;
    printDialogs_.clear();
}

// The request is recorded before the answer is taken, so a dialog that throws for lack of an
// answer still appears in fileDialogs().
QString ScriptedDialogService::takeFileName(FileDialogKind kind, const FileDialogRequest& request) {
    fileDialogs_.push_back({kind, request});
    return takeFront(fileNames_, "file dialog: " + request.title.toStdString());
}

QString ScriptedDialogService::getOpenFileName(const FileDialogRequest& request) {
    return takeFileName(FileDialogKind::Open, request);
}

QString ScriptedDialogService::getSaveFileName(const FileDialogRequest& request) {
    return takeFileName(FileDialogKind::Save, request);
}

std::optional<FontChoice> ScriptedDialogService::getFont(const FontDialogRequest& request) {
    fontDialogs_.push_back(request);
    return takeFront(fonts_, "font dialog: " + request.title.toStdString());
}

std::optional<QColor> ScriptedDialogService::getColor(const ColorDialogRequest& request) {
    colorDialogs_.push_back(request);
    return takeFront(colors_, "color dialog: " + request.title.toStdString());
}

bool ScriptedDialogService::printerSetup() {
    ++printerSetupCount_;
    return takeFront(printerSetups_, "printer setup");
}

std::optional<PrintTarget> ScriptedDialogService::choosePrinter(const PrintDialogRequest& request) {
    printDialogs_.push_back(request);
    return takeFront(printers_, "print dialog: " + request.title.toStdString());
}

} // namespace core
