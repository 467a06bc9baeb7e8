#pragma once

#include "ui/ProgramDialog.h"

#include <memory>

namespace Ui {
class TPrintRange;
}
namespace core {
class MessageService;
struct Settings;
} // namespace core

// The pages of a report the user chose to print: the preview holds one, the page range window
// fills it in.
struct PageRangeChoice {
    bool RangeAccepted = false;
    int RangeStart = 0;
    int RangeEnd = 0;
};

// "Page Printing": asks the preview's user for the first and last page to print. Made anew
// for each showing; whatever is typed, the preview's choice is accepted only with a first page
// within the report and a last page from the first to the report's end.
class TPrintRange : public ui::ProgramDialog {
public:
    TPrintRange(core::Settings& settings, core::MessageService& messages, PageRangeChoice& range,
                int pageCount, QWidget* parent = nullptr);
    ~TPrintRange() override;

    void PrintButtonClick();
    void CancelButtonClick();
    void SetColors();

    // A page edit read as the window reads it: blanks around it removed, its leading digits
    // as a whole number ("2x" is 2), 0 where it starts with no digit.
    static int ReadPage(const QString& text);

protected:
    void FormShow() override;

private:
    void error(const QString& text);

    std::unique_ptr<Ui::TPrintRange> ui;
    core::MessageService& messages_;
    PageRangeChoice& range_;
    int pageCount_;
};
