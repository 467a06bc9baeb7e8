#pragma once

#include "ui/ProgramDialog.h"
#include "viewing/LocateSearch.h"
#include "viewing/Matcher.h"

#include <memory>
#include <string>

namespace Ui {
class TMyLocateDlg;
}

// The locate window: field, value and options, then "First" or "Next". It closes when a
// record matches and stays open, with a message, when none does.
class TMyLocateDlg : public ui::ProgramDialog {
public:
    TMyLocateDlg(viewing::LocateSearch& locate, QWidget* parent = nullptr);
    ~TMyLocateDlg() override;

    // Filled by the component before the window is shown.
    void fillFields();
    void setDefaultButton(bool next);
    // Selects the entry of this column; false when none lists it.
    bool selectField(const std::string& column);
    void setOptions(viewing::MatchType matchType, bool caseSensitive);
    void setValue(const QString& value);

    // What the window holds when it closes.
    std::string selectedColumn() const; // "" when no field is selected
    QString value() const;
    viewing::MatchType matchType() const;
    bool caseSensitive() const;

    // Handlers, named after their control and event.
    void SetColors();
    void FindFirst();
    void FindNextBtnClick();
    void FieldNameComboBoxChange();
    void FieldNameComboBoxEnter();
    void FieldNameComboBoxExit();
    // Enter in the dropped-down list closes it and goes on to the value; true when handled.
    bool FieldNameComboBoxKeyDown(int key);

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void locate(viewing::LocateFrom from);

    std::unique_ptr<Ui::TMyLocateDlg> ui;
    viewing::LocateSearch& locate_;
    bool nextIsDefault_ = true;
};
