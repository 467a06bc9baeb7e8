#pragma once

#include "exchange/SearchReplace.h"
#include "ui/InputMask.h"
#include "ui/ProgramDialog.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TSearchAndReplace;
}
namespace core {
class MessageService;
struct Settings;
} // namespace core
class QLineEdit;

// The search and replace window: one value replaced by another in one field of every record of
// the open database, whatever search is in force, optionally asking about each record. It needs
// the database for its sole use while it runs. Made for each use and shown modally (run()).
class TSearchAndReplace : public ui::ProgramDialog {
public:
    struct Services {
        core::Settings& settings;
        core::MessageService& messages;
        // The main table. The run closes it, opens it again for sole use and works on it; the
        // main window keeps its grid off the table meanwhile.
        dbase::Table& table;
        QString databasePath{}; // LastDatabase
        // Whether someone holds the database file so that it cannot be had for sole use
        // (core::DBaseInUse). Asked with the main table closed.
        std::function<bool(const QString& path)> inUse{};
        // Both needed for a run.
        std::function<void()> closeMainTable{};
        // Opens the main table shared again with its sort index (built when missing) and makes
        // the grid count its rows anew. May throw dbase::Error.
        std::function<void()> openMainTableShared{};
        std::function<void()> SetViewerOptions{};
        // The search in force: whether one is on, DoEndSearch, and EnableEndSearch. The run
        // ends a search for its time and turns it on again afterwards with the same criteria.
        std::function<bool()> searchActive{};
        std::function<void()> endSearch{};
        std::function<void()> enableEndSearch{};
        std::string sortExpression{}; // of the sort index tag; empty for record order
    };

    explicit TSearchAndReplace(Services services, QWidget* parent = nullptr);
    ~TSearchAndReplace() override;

    // The Search and Replace command: shows the window modally until a run finishes or the
    // user leaves it.
    static void run(QWidget* parent, Services services);

    // Handlers, named after their control and event.
    void FieldBoxChange(int index);
    void StartButtonClick();
    // Closes the window; while a run goes on, stops the run after the record in hand instead.
    void CancelButtonClick();
    void SetColors();

    // The chosen field's catalogue number, 0 while none is chosen.
    int chosenField() const { return field_; }
    bool running() const { return running_; }
    // The counters as the window shows them.
    QString shownCount(int which) const; // 0 Processed, 1 Found, 2 Changed

    // Escape and the close box stop a run rather than leave the window in the middle of it.
    void reject() override;

protected:
    void FormShow() override;

private:
    class Progress;

    // The text of a box as the program reads it: with a mask, blanks where nothing was typed.
    QString boxText(const QLineEdit& box) const;
    dbase::DateFormat dateFormat() const;
    void refuse(const exchange::ReplaceRefusal& refusal);
    void showError(const QString& text);
    bool confirm(const dbase::Table& table);
    // The run with the table held for sole use; the steps before and after it are the caller's.
    void replaceAll(const exchange::ReplaceValues& values);
    std::optional<QString> reopenShared(bool resumeSearch);
    void showCounts(const exchange::ReplaceCounts& counts);
    void setInputsEnabled(bool enabled);

    std::unique_ptr<Ui::TSearchAndReplace> ui;
    Services services_;
    int field_ = 0;
    std::optional<ui::InputMask> mask_; // of both boxes, for number and date fields
    bool running_ = false;
    bool cancelRequested_ = false;
};
