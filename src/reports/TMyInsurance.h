#pragma once

#include "ui/ProgramDialog.h"

#include <memory>

namespace Ui {
class TMyInsurance;
}
namespace core {
class MessageService;
struct Settings;
} // namespace core

// What the reports print for the insurer: the company and the policy number in every page
// footer (each when ticked), and the signed statement with the user's name at the end. Made
// anew for each showing; the settings take what it holds however it is closed.
class TMyInsurance : public ui::ProgramDialog {
public:
    TMyInsurance(core::Settings& settings, core::MessageService& messages,
                 QWidget* parent = nullptr);
    ~TMyInsurance() override;

    void Button1Click();
    void SetColors();

    // Stores the boxes into the settings; refuses (with a message, the window staying open) a
    // text with a character the report's code page cannot print.
    void done(int result) override;

protected:
    void FormShow() override;

private:
    bool FormClose();

    std::unique_ptr<Ui::TMyInsurance> ui;
    core::Settings& settings_;
    core::MessageService& messages_;
};
