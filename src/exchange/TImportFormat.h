#pragma once

#include "exchange/Importer.h"
#include "exchange/TMyImport.h"
#include "ui/ProgramDialog.h"

#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class TImportFormat;
}

// The first window of an import: the kind of file and the file itself. A delimited text file's
// first line is checked before the mapping window opens; leaving the mapping window, with or
// without an import, ends this window too.
class TImportFormat : public ui::ProgramDialog {
public:
    using Services = ImportServices;

    explicit TImportFormat(Services services, QWidget* parent = nullptr);
    ~TImportFormat() override;

    // The Import command: shows the window modally until the import has ended or the user
    // leaves it.
    static void run(QWidget* parent, Services services);

    // Handlers, named after their control and event.
    void FileButtonClick();
    void CancelButtonClick();
    void SetColors();
    void DoAscii();
    void DoDBF();
    void DoCsv();

    // How the mapping window is shown: modally. Tests replace it.
    std::function<void(TMyImport& window)> showImport;

    // FormClose: the chosen kind is kept in the settings.
    void done(int result) override;

protected:
    void FormShow() override;

private:
    void openImport(exchange::ImportSource source, const QString& path,
                    exchange::ImportFieldList fields);
    void error(const QString& text);

    std::unique_ptr<Ui::TImportFormat> ui;
    Services services_;
    exchange::ImportSource source_ = exchange::ImportSource::Delimited;
};
