#pragma once

#include "backup/TBackupWindow.h"

#include <memory>

namespace Ui {
class TMyRestore;
}

// The Restore window: copies a database, the five pick lists or the report definitions back
// into the program's folder from a file the user chooses, and makes the program use them.
class TMyRestore : public TBackupWindow {
public:
    explicit TMyRestore(Services services, QWidget* parent = nullptr);
    ~TMyRestore() override;

    // The Restore command: shows the window modally until the user closes it.
    static void run(QWidget* parent, Services services);

    // Handlers, named after their control and event.
    void StartButtonClick();
    void SetColors();

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TMyRestore> ui;
};
