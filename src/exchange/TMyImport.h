#pragma once

#include "dbase/Date.h"
#include "exchange/Importer.h"
#include "ui/ProgramDialog.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TMyImport;
}
namespace core {
class DialogService;
class MessageService;
struct Settings;
} // namespace core

// What the two import windows work with.
struct ImportServices {
    core::Settings& settings;
    core::MessageService& messages;
    core::DialogService& dialogs;
    QString databasePath; // the open database's .DBF, which receives the records
    // The short date format dates are read in; none: the settings' DateFormat.
    std::optional<dbase::DateFormat> dateFormat{};
    // Told after a run that added records: the main window shows them and their count.
    std::function<void()> recordsAdded{};
    // Around a run: the main window lets go of the database (so that the import can have it to
    // itself and write in bulk when no one else has it open) and takes it again afterwards,
    // whatever happened. May throw.
    std::function<void()> releaseDatabase{};
    std::function<void()> reopenDatabase{};
    // Opens the help at a keyword; none: the Help button is disabled.
    std::function<void(const QString& keyword)> help{};
};

// The mapping window: the import fields of the chosen file beside the 22 inventory fields, to
// be lined up with Up and Down and switched on and off in the USE column, and the import
// itself, with its running count. Exit, Esc or the close box during a run ask whether to stop
// it. A finished or stopped run closes the window, and so does a failure that imported
// anything; after one that imported nothing the user may change the mapping and start again.
class TMyImport : public ui::ProgramDialog {
public:
    TMyImport(const ImportServices& services, exchange::ImportSource source, QString path,
              exchange::ImportFieldList fields, QWidget* parent = nullptr);
    ~TMyImport() override;

    // Handlers, named after their control and event.
    void SkipFirstClick();
    void ImportGridDblClick();
    void UpButtonClick();
    void DownButtonClick();
    void StartButtonClick();
    void ExitButtonClick();
    void HelpButtonClick();
    void SetColors();

    // Which inventory field each import field goes to, as the grid stands.
    std::vector<int> mapping() const;
    bool running() const { return running_; }

    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Progress;

    void FormCreate();
    void fillGrid();
    void swapRows(int row, int other);
    void toggleUse(int row);
    void showCount(int64_t count);
    void setRunning(bool running);

    std::unique_ptr<Ui::TMyImport> ui;
    const ImportServices& services_;
    exchange::ImportSource source_;
    QString path_;
    exchange::ImportFieldList fields_;
    bool running_ = false;
    bool stopAsked_ = false;
};
