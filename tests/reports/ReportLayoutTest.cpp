// The layout editor, the item editor and the fonts window, driven through their handlers and
// the mouse and keys a user would use.

#include "reports/TRepLayout.h"
#include "reports/TReportFonts.h"
#include "reports/TReportPart.h"

#include "core/DialogService.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "reports/BuiltInReports.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using reports::LayoutPosition;
using reports::ReportItem;

// Looks up a named descendant of the window and records a non-fatal failure naming it when there
// is none. EXPECT is used instead of ASSERT because gtest's ASSERT macros can only be used in
// functions that return void, and this helper returns the pointer.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Each test gets fresh settings, scripted message and dialog services, and its own copy of the
// first built-in report, so edits in one test never reach another.
class ReportLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        // Field numbers run from 1 to kFieldCount, and each gets its default caption as its
        // display name, so the item editor's field list has a name for every catalogue number.
        for (int number = 1; number <= core::kFieldCount; ++number)
            settings_.FieldDisplayNames[number] = std::string(core::DefaultCaption(number));
        // Short Narrow Report: 90 characters; line 1 is Item 32, Location 17, Cost 14,
        // RepCost 14, Quantity 13; the standard totals line (label "Cost:" 10, filler 1, Cost
        // 12, label "Replacement Cost:" 19, ...).
        definition_ = reports::BuiltInReports()[0];
    }

    // The middle of a box of the picture as it is drawn now, in the window's pixels.
    static QPoint middleOf(const TRepLayout& layout, LayoutPosition position) {
        // Box n of a line spans from the right boundary of box n-1 to its own right boundary; box
        // 1 starts at the area's left edge. For example, with right boundaries 100 and 150, item 2
        // spans 100..150 and its middle x is 125. The y is half a line height below the row's top.
        const reports::LayoutGeometry geometry = layout.geometry();
        const int top = geometry.rowTop(position.line);
        const std::vector<int> rights =
            geometry.rightBoundaries(reports::LayoutLine(layout.workingCopy(), position.line));
        // Items are numbered from 1, so item n's right edge is rights[n - 1].
        const int right = rights[static_cast<size_t>(position.item - 1)];
        const int left = position.item > 1 ? rights[static_cast<size_t>(position.item - 2)]
                                           : geometry.areaLeft();
        return {(left + right) / 2, top + geometry.lineHeight() / 2};
    }

    static const ReportItem& itemOf(const reports::ReportDefinition& definition,
                                    LayoutPosition position) {
        return reports::LayoutLine(definition,
                                   position.line)[static_cast<size_t>(position.item - 1)];
    }

    core::Settings settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
    reports::ReportDefinition definition_;
};

// The same edit runs twice, first closed with Cancel and then with Ok. Only Ok may copy the
// layout's working copy back into the caller's definition.
TEST_F(ReportLayoutTest, ShowsTheReportAndKeepsChangesUntilOk) {
    definition_.ReportName = "Thirty Characters Report Name!";
    for (const bool ok : {false, true}) {
        const reports::ReportDefinition before = definition_;
        // The two last arguments are the report width in characters (90) and whether the totals
        // band is drawn.
        TRepLayout layout(settings_, messages_, definition_, 90, true);
        // showModal is replaced so that the item editor runs without a modal loop. Here it picks
        // Filler and accepts, which turns the clicked box into a filler.
        layout.showModal = [](TReportPart& editor) {
            editor.show();
            child<QRadioButton>(editor, "RadioFiller")->click();
            editor.OkButtonClick();
        };
        layout.show();
        EXPECT_EQ(layout.windowTitle(), QStringLiteral("Specify Report Layout"));
        // "Report: " and a name of the longest a report has fill the 38 characters.
        EXPECT_EQ(child<QLabel>(layout, "ReportNameLabel")->text(),
                  QStringLiteral("Report: Thirty Characters Report Name!"));
        EXPECT_TRUE(child<QLabel>(layout, "ReportBodyLabel")->isVisible());
        EXPECT_TRUE(child<QLabel>(layout, "ReportTotalsLabel")->isVisible());

        // A press and a release on the same box are what open the item editor through showModal.
        layout.FormMouseDown(middleOf(layout, {1, 1}));
        layout.FormMouseUp(middleOf(layout, {1, 1}));
        EXPECT_EQ(itemOf(layout.workingCopy(), {1, 1}).ItemName, "<FILLER>");
        // The edit so far lives only in the working copy; the definition passed in must still
        // equal the snapshot.
        EXPECT_EQ(definition_, before) << "changed before Ok";
        if (ok) {
            child<QPushButton>(layout, "OkButton")->click();
            EXPECT_EQ(definition_, layout.workingCopy());
        } else {
            child<QPushButton>(layout, "CancelButton")->click();
            EXPECT_EQ(definition_, before);
        }
        // Either button closes the layout window.
        EXPECT_FALSE(layout.isVisible());
    }
}

// With no body lines and the totals band turned off, nothing is drawn, so neither caption may
// show.
TEST_F(ReportLayoutTest, LabelsShowOnlyWhatIsDrawn) {
    definition_.NumLines = 0;
    TRepLayout layout(settings_, messages_, definition_, 90, false);
    layout.show();
    EXPECT_FALSE(child<QLabel>(layout, "ReportBodyLabel")->isVisible());
    EXPECT_FALSE(child<QLabel>(layout, "ReportTotalsLabel")->isVisible());
}

// The mouse through the picture: an editor opens only for a press and a release on one item.
TEST_F(ReportLayoutTest, OpensTheItemEditorOnlyForAPressAndReleaseOnOneItem) {
    const struct {
        const char* name;
        bool useTotals;
        // A missing position is replaced by the point (2, 2), which the test treats as lying
        // outside every box.
        std::optional<LayoutPosition> press; // nothing: a point outside every box
        std::optional<LayoutPosition> release;
        QString opened; // the editor's SelPartLabel, empty when none opened
    } cases[] = {
        {"same item", true, LayoutPosition{1, 2}, LayoutPosition{1, 2},
         QStringLiteral("Line 1, Item 2")},
        {"different items", true, LayoutPosition{1, 1}, LayoutPosition{1, 2}, QString()},
        {"different lines", true, LayoutPosition{1, 1}, LayoutPosition{100, 1}, QString()},
        {"pressed outside", true, std::nullopt, LayoutPosition{1, 2}, QString()},
        {"released outside", true, LayoutPosition{1, 2}, std::nullopt, QString()},
        {"totals item", true, LayoutPosition{100, 3}, LayoutPosition{100, 3},
         QStringLiteral("Totals Line, Item 3")},
        // The totals band answers to the mouse even while it is not drawn.
        {"totals not drawn", false, LayoutPosition{100, 1}, LayoutPosition{100, 1},
         QStringLiteral("Totals Line, Item 1")},
    };
    // Each case builds a new layout, so an editor opened in one case cannot affect the next.
    for (const auto& c : cases) {
        TRepLayout layout(settings_, messages_, definition_, 90, c.useTotals);
        QString opened;
        // The lambda records which box the editor was opened for and then cancels. If no editor
        // opens, opened stays empty, which is what the failing cases expect.
        layout.showModal = [&opened](TReportPart& editor) {
            editor.show();
            opened = child<QLabel>(editor, "SelPartLabel")->text();
            editor.CancelButtonClick();
        };
        layout.show();
        auto* picture = child<QWidget>(layout, "LayoutPicture");
        const QPoint outside(2, 2);
        // Real mouse events are sent to the picture widget, so the path from Qt's events to the
        // press and release handlers is tested as well.
        QTest::mousePress(picture, Qt::LeftButton, {},
                          c.press ? middleOf(layout, *c.press) : outside);
        QTest::mouseRelease(picture, Qt::LeftButton, {},
                            c.release ? middleOf(layout, *c.release) : outside);
        EXPECT_EQ(opened, c.opened) << c.name;
        // Cancel must leave the working copy unchanged, even after an editor has opened.
        EXPECT_EQ(layout.workingCopy(), definition_) << c.name << ": Cancel changed the line";
    }
}

// Each kind an item can be made through the item editor, checked in the working copy.
TEST_F(ReportLayoutTest, TheItemEditorSetsEachKindOfItem) {
    const struct {
        const char* name;
        LayoutPosition position;
        const char* radio;
        int row; // FieldList row chosen, -1 for none
        QString label;
        QString width;
        // The expected item is written as {name, number, width, label text}, in the same order as
        // the ReportItem fields that are compared below.
        ReportItem expected;
    } cases[] = {
        {"filler", {1, 2}, "RadioFiller", -1, {}, QStringLiteral("17"), {"<FILLER>", 0, 17, ""}},
        // The label loses its outer blanks.
        {"label",
         {1, 1},
         "RadioLabel",
         -1,
         QStringLiteral("  Caf\u00e9 item  "),
         QStringLiteral("32"),
         {"<LABEL>", 0, 32, "Caf\xe9 item"}},
        // Row 16 is the 17th field, Owner: its column name and catalogue number are stored.
        {"field", {1, 5}, "RadioField", 16, {}, QStringLiteral("13"), {"Owner", 17, 13, ""}},
        // Row 1 of the totals list is Value, total kind 2.
        {"total", {100, 3}, "RadioField", 1, {}, QStringLiteral("12"), {"Value", 2, 12, ""}},
        // A label turned into a field loses its text.
        {"label to field",
         {100, 1},
         "RadioField",
         0,
         {},
         QStringLiteral("10"),
         {"Cost", 1, 10, ""}},
    };
    for (const auto& c : cases) {
        TRepLayout layout(settings_, messages_, definition_, 90, true);
        // The lambda captures the current case by reference. It sets the radio button, the list
        // row, the label and the width, then presses the editor's own Ok button. Input that is
        // accepted must close the editor.
        layout.showModal = [&c](TReportPart& editor) {
            editor.show();
            child<QRadioButton>(editor, c.radio)->click();
            // A row of -1 leaves the list as the editor showed it, so fillers and labels take no
            // field.
            if (c.row >= 0) child<QListWidget>(editor, "FieldList")->setCurrentRow(c.row);
            child<QLineEdit>(editor, "LabelName")->setText(c.label);
            child<QLineEdit>(editor, "FieldWidth")->setText(c.width);
            child<QPushButton>(editor, "OkButton")->click();
            EXPECT_FALSE(editor.isVisible()) << c.name;
        };
        layout.show();
        layout.FormMouseDown(middleOf(layout, c.position));
        layout.FormMouseUp(middleOf(layout, c.position));
        const ReportItem& item = itemOf(layout.workingCopy(), c.position);
        EXPECT_EQ(item.ItemName, c.expected.ItemName) << c.name;
        EXPECT_EQ(item.ItemWidth, c.expected.ItemWidth) << c.name;
        EXPECT_EQ(item.LabelText, c.expected.LabelText) << c.name;
        // The catalogue or total number is compared only for items of the Value kind.
        if (c.expected.kind() == ReportItem::Kind::Value) {
            EXPECT_EQ(item.ItemNumber, c.expected.ItemNumber) << c.name;
        }
        // An empty message log shows the editor accepted the input without complaint.
        EXPECT_TRUE(messages_.messages().empty()) << c.name;
    }
}

// The line is fitted to the report after the width changes.
TEST_F(ReportLayoutTest, TheItemEditorFitsTheLine) {
    const struct {
        const char* name;
        QString width;
        std::vector<int> widths; // of line 1 up to its end
    } cases[] = {
        // 0 fills the rest: 90 - 32 = 58, and the line ends with Location.
        {"width 0 fills the rest", QStringLiteral("0"), {32, 58}},
        // 32 + 20 + 14 + 14 = 80; Quantity is cut from 13 to 10.
        {"wider cuts the last item", QStringLiteral("20"), {32, 20, 14, 14, 10}},
        // 32 + 5 + 14 + 14 + 13 = 78; the slot after Quantity takes 12.
        {"narrower opens the next slot", QStringLiteral("5"), {32, 5, 14, 14, 13, 12}},
        {"the whole width", QStringLiteral("90"), {32, 58}},
    };
    for (const auto& c : cases) {
        reports::ReportDefinition working = definition_;
        TReportPart editor(settings_, messages_, working, 1, 2, 90);
        editor.show();
        child<QLineEdit>(editor, "FieldWidth")->setText(c.width);
        editor.OkButtonClick();
        std::vector<int> widths;
        // Only the items up to the end of the line are collected; the slots after it do not count.
        for (int index = 0; index < reports::UsedItemCount(working.BodyLines[0]); ++index)
            widths.push_back(working.BodyLines[0][static_cast<size_t>(index)].ItemWidth);
        EXPECT_EQ(widths, c.widths) << c.name;
        // Changing the width never moves or renames Location. In the last case, 32 + 90 passes 90,
        // so Location is cut to 90 - 32 = 58 and the line ends there.
        EXPECT_EQ(working.BodyLines[0][1].ItemName, "Location") << c.name;
    }
}

// Every refused input must keep the editor open and produce exactly one warning, captioned Error,
// with the exclamation sound. Focus must move to the control at fault, and the definition must
// stay unchanged.
TEST_F(ReportLayoutTest, TheItemEditorRefusesBadInputAndChangesNothing) {
    const struct {
        const char* name;
        const char* radio;
        QString width;
        QString label;
        bool clearField;
        const char* focus;
        QString text;
    } cases[] = {
        {"not a number",
         "RadioField",
         QStringLiteral("ab"),
         {},
         false,
         "FieldWidth",
         QStringLiteral("Invalid width entered.  Please correct.")},
        {"empty width",
         "RadioField",
         QString(),
         {},
         false,
         "FieldWidth",
         QStringLiteral("Invalid width entered.  Please correct.")},
        {"negative width",
         "RadioField",
         QStringLiteral("-5"),
         {},
         false,
         "FieldWidth",
         QStringLiteral("The width must be from 0 to 90 characters; 0 fills the rest of the "
                        "line.  Please correct.")},
        {"wider than the report",
         "RadioField",
         QStringLiteral("91"),
         {},
         false,
         "FieldWidth",
         QStringLiteral("The width must be from 0 to 90 characters; 0 fills the rest of the "
                        "line.  Please correct.")},
        {"no field chosen",
         "RadioField",
         QStringLiteral("17"),
         {},
         true,
         "FieldList",
         QStringLiteral("No field has been selected.  Please choose one from the list.")},
        {"label the report cannot print", "RadioLabel", QStringLiteral("17"),
         QStringLiteral("\u4e2d\u6587"), false, "LabelName",
         QStringLiteral("The label contains characters that cannot be printed on a report.  "
                        "Please correct.")},
    };
    for (const auto& c : cases) {
        // The shared message log is cleared so that each case counts only its own warning.
        messages_.clear();
        reports::ReportDefinition working = definition_;
        TReportPart editor(settings_, messages_, working, 1, 2, 90);
        editor.show();
        // The window is activated so the focus the editor moves to the faulty control can be
        // checked through focusWidget.
        editor.activateWindow();
        child<QRadioButton>(editor, c.radio)->click();
        // With the Field radio button checked but no row selected, the editor has no field to
        // store.
        if (c.clearField) child<QListWidget>(editor, "FieldList")->clearSelection();
        child<QLineEdit>(editor, "LabelName")->setText(c.label);
        child<QLineEdit>(editor, "FieldWidth")->setText(c.width);
        editor.OkButtonClick();
        EXPECT_TRUE(editor.isVisible()) << c.name;
        // ASSERT stops the case here, so the [0] below is only read when exactly one message
        // exists.
        ASSERT_EQ(messages_.messages().size(), 1u) << c.name;
        const core::Message& message = messages_.messages()[0];
        EXPECT_EQ(message.text, c.text) << c.name;
        EXPECT_EQ(message.caption, QStringLiteral("Error")) << c.name;
        EXPECT_EQ(message.icon, core::MessageIcon::Warning) << c.name;
        EXPECT_EQ(message.sound, core::MessageSound::Exclamation) << c.name;
        EXPECT_EQ(editor.focusWidget(), child<QWidget>(editor, c.focus)) << c.name;
        // A refusal must write nothing into the working copy, not even part of the input.
        EXPECT_EQ(working, definition_) << c.name;
    }
}

// The editor must open showing the clicked item's kind, list row, label, width and place.
TEST_F(ReportLayoutTest, TheItemEditorShowsTheItem) {
    definition_.BodyLines[0][3].ItemName = "NoSuchCol"; // RepCost renamed
    // Field 5 is list row 4 (the 17th field is row 16), so the renamed caption must appear at row
    // 4.
    settings_.FieldDisplayNames[5] = "Room";            // Location
    const struct {
        const char* name;
        LayoutPosition position;
        const char* radio;
        QString label;
        int row;
        int rows;
        QString part;
    } cases[] = {
        {"field", {1, 2}, "RadioField", {}, 4, 22, QStringLiteral("Line 1, Item 2")},
        // A name that is no column name leaves the list without a selection.
        {"unknown field", {1, 4}, "RadioField", {}, -1, 22, QStringLiteral("Line 1, Item 4")},
        {"label",
         {100, 1},
         "RadioLabel",
         QStringLiteral("Cost:"),
         -1,
         4,
         QStringLiteral("Totals Line, Item 1")},
        {"filler", {100, 2}, "RadioFiller", {}, -1, 4, QStringLiteral("Totals Line, Item 2")},
        {"total", {100, 6}, "RadioField", {}, 2, 4, QStringLiteral("Totals Line, Item 6")},
    };
    for (const auto& c : cases) {
        reports::ReportDefinition working = definition_;
        // The constructor takes the line and the 1-based item to edit, along with the report
        // width.
        TReportPart editor(settings_, messages_, working, c.position.line, c.position.item, 90);
        editor.show();
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Select Report Part"));
        EXPECT_TRUE(child<QRadioButton>(editor, c.radio)->isChecked()) << c.name;
        auto* list = child<QListWidget>(editor, "FieldList");
        auto* label = child<QLineEdit>(editor, "LabelName");
        // Only the Field radio button enables the list, and only the Label radio button enables
        // the label box; Filler enables neither.
        EXPECT_EQ(list->isEnabled(), std::string(c.radio) == "RadioField") << c.name;
        EXPECT_EQ(label->isEnabled(), std::string(c.radio) == "RadioLabel") << c.name;
        EXPECT_EQ(label->text(), c.label) << c.name;
        // A body line lists all 22 field names, while the totals line lists its 4 totals.
        EXPECT_EQ(list->count(), c.rows) << c.name;
        // When nothing is selected the row is taken as -1; otherwise it is the row of the first
        // selected item.
        EXPECT_EQ(list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems()[0]), c.row)
            << c.name;
        EXPECT_EQ(child<QLabel>(editor, "SelPartLabel")->text(), c.part) << c.name;
        // The width box shows the stored width as it is, with no fitting applied.
        EXPECT_EQ(
            child<QLineEdit>(editor, "FieldWidth")->text(),
            QString::number(reports::LayoutLine(
                                working, c.position.line)[static_cast<size_t>(c.position.item - 1)]
                                .ItemWidth))
            << c.name;
        // The width box holds at most three digits and the label box at most 40 characters.
        EXPECT_EQ(child<QLineEdit>(editor, "FieldWidth")->maxLength(), 3);
        EXPECT_EQ(label->maxLength(), 40);
    }
    reports::ReportDefinition working = definition_;
    TReportPart editor(settings_, messages_, working, 1, 1, 90);
    editor.show();
    // Body lines list the display names in catalogue order; totals lines the four totals.
    EXPECT_EQ(child<QListWidget>(editor, "FieldList")->item(4)->text(), QStringLiteral("Room"));
    child<QRadioButton>(editor, "RadioLabel")->click();
    EXPECT_TRUE(child<QLineEdit>(editor, "LabelName")->isEnabled());
    EXPECT_FALSE(child<QListWidget>(editor, "FieldList")->isEnabled());
    child<QRadioButton>(editor, "RadioFiller")->click();
    EXPECT_FALSE(child<QLineEdit>(editor, "LabelName")->isEnabled());
    EXPECT_FALSE(child<QListWidget>(editor, "FieldList")->isEnabled());
}

// From the keyboard alone: the arrows move between boxes and lines, Enter opens the editor,
// and the picture's accessible name says which box is selected.
TEST_F(ReportLayoutTest, TheKeyboardReachesEveryBoxAndNamesIt) {
    // Only keys are used here; the mouse is never touched.
    TRepLayout layout(settings_, messages_, definition_, 90, true);
    std::vector<QString> opened;
    layout.showModal = [&opened](TReportPart& editor) {
        editor.show();
        opened.push_back(child<QLabel>(editor, "SelPartLabel")->text());
        editor.CancelButtonClick();
    };
    layout.show();
    auto* picture = child<QWidget>(layout, "LayoutPicture");
    // Showing the layout gives the picture the keyboard focus, so the keys below reach it without
    // a click.
    EXPECT_EQ(layout.focusWidget(), picture);
    const struct {
        Qt::Key key;
        LayoutPosition selected;
        const char* name;
    } steps[] = {
        {Qt::Key_Right, {1, 2}, "Line 1, item 2: field Location, width 17"},
        {Qt::Key_Right, {1, 3}, "Line 1, item 3: field Cost, width 14"},
        {Qt::Key_Left, {1, 2}, "Line 1, item 2: field Location, width 17"},
        {Qt::Key_Up, {1, 2}, "Line 1, item 2: field Location, width 17"},
        // Location spans characters 32..49: below its middle lies the totals line's item 4,
        // the label "Replacement Cost:" (characters 23..41).
        {Qt::Key_Down,
         {100, 4},
         "Totals line, item 4: label \u201cReplacement Cost:\u201d, width 19"},
        {Qt::Key_Down,
         {100, 4},
         "Totals line, item 4: label \u201cReplacement Cost:\u201d, width 19"},
        {Qt::Key_Left, {100, 3}, "Totals line, item 3: total Cost, width 12"},
    };
    // The focus arriving selects the first box.
    EXPECT_EQ(layout.selection(), (LayoutPosition{1, 1}));
    EXPECT_EQ(picture->accessibleName(), QStringLiteral("Line 1, item 1: field Item, width 32"));
    for (const auto& step : steps) {
        QTest::keyClick(picture, step.key);
        EXPECT_EQ(layout.selection(), step.selected) << step.name;
        EXPECT_EQ(picture->accessibleName(), QString::fromUtf8(step.name));
    }
    // Return and Space each open the editor on the selected box. That box is the totals item 3, so
    // two openings are recorded.
    QTest::keyClick(picture, Qt::Key_Return);
    QTest::keyClick(picture, Qt::Key_Space);
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("Totals Line, Item 3"),
                                            QStringLiteral("Totals Line, Item 3")}));
    // If Return had reached the layout's default button, the window would have closed.
    EXPECT_TRUE(layout.isVisible()) << "Enter went to a button";
}

// The fonts window writes each choice into the definition as soon as the font dialog returns,
// without waiting for Ok.
TEST_F(ReportLayoutTest, FontsChangeTheDefinitionAtOnce) {
    TReportFonts fonts(settings_, dialogs_, messages_, definition_);
    fonts.show();
    EXPECT_EQ(fonts.windowTitle(), QStringLiteral("Report Fonts"));
    // A font is shown as its family followed by its point size, in a box the user cannot type
    // into.
    EXPECT_EQ(child<QLineEdit>(fonts, "TitleFont")->text(), QStringLiteral("Arial 10pt"));
    EXPECT_TRUE(child<QLineEdit>(fonts, "TitleFont")->isReadOnly());

    definition_.BodyFont.FontColor = 0x00336699; // blue 0x33, green 0x66, red 0x99
    definition_.BodyFont.Italic = true;
    QFont chosen(QStringLiteral("A Font Whose Name Is Far Longer Than Fifty Characters Ever"));
    chosen.setPointSize(12);
    chosen.setBold(true);
    chosen.setUnderline(true);
    // queueFont scripts the next font dialog's answer: a bold, underlined font in size 12 whose
    // name is longer than 50 characters.
    dialogs_.queueFont(core::FontChoice{chosen, QColor(0x11, 0x22, 0x33)});
    child<QPushButton>(fonts, "BodyFontButton")->click();

    // The dialog must be asked exactly once. It starts from the current body font and colour,
    // shows effects, and limits the size to 6..16 points.
    ASSERT_EQ(dialogs_.fontDialogs().size(), 1u);
    const core::FontDialogRequest& asked = dialogs_.fontDialogs()[0];
    EXPECT_EQ(asked.font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(asked.font.pointSize(), 10);
    EXPECT_TRUE(asked.font.italic());
    EXPECT_EQ(asked.color, QColor(0x99, 0x66, 0x33));
    EXPECT_TRUE(asked.showEffects);
    EXPECT_EQ(asked.minPointSize, 6);
    EXPECT_EQ(asked.maxPointSize, 16);

    // The stored name is cut to its first 50 characters. The colour QColor(0x11, 0x22, 0x33) is
    // stored with red in the low byte, giving 0x00332211. Italic becomes false because the chosen
    // font replaces the whole style.
    const reports::ReportFont& body = definition_.BodyFont;
    EXPECT_EQ(body.FontName, "A Font Whose Name Is Far Longer Than Fifty Charact");
    EXPECT_EQ(body.FontName.size(), 50u);
    EXPECT_EQ(body.FontSize, 12);
    EXPECT_EQ(body.FontColor, 0x00332211);
    EXPECT_TRUE(body.Bold);
    EXPECT_FALSE(body.Italic);
    EXPECT_TRUE(body.Underline);
    EXPECT_FALSE(body.StrikeOut);
    EXPECT_EQ(child<QLineEdit>(fonts, "BodyFont")->text(),
              QStringLiteral("A Font Whose Name Is Far Longer Than Fifty Charact 12pt"));

    // Cancelled, and a name the report file cannot hold: nothing changes.
    const reports::ReportDefinition before = definition_;
    // A nullopt answer is a cancelled dialog and must change nothing.
    dialogs_.queueFont(std::nullopt);
    child<QPushButton>(fonts, "TitleFontButton")->click();
    // A family name the report file cannot hold is refused with one Error message, leaving the
    // footnote font as it was.
    dialogs_.queueFont(core::FontChoice{QFont(QStringLiteral("\u5b8b\u4f53")), Qt::black});
    child<QPushButton>(fonts, "FootnoteFontButton")->click();
    EXPECT_EQ(definition_, before);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    // Ok only closes the window, because the changes were already written.
    child<QPushButton>(fonts, "OkButton")->click();
    EXPECT_FALSE(fonts.isVisible());
}

// Pictures are saved only when the screenshot folder variable is set; otherwise the test is
// skipped.
TEST_F(ReportLayoutTest, Screenshots) {
    const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "VANTOREL_SCREENSHOTS not set";
    // Full Report: seven body lines of labels, fillers and fields, and the totals line.
    definition_ = reports::BuiltInReports()[4];
    // The layout and the item editor are captured at two scale factors, and the scale is written
    // into the file names.
    for (const double scale : {1.0, 1.6}) {
        settings_.ScaleFactor = scale;
        TRepLayout layout(settings_, messages_, definition_, definition_.CharsPerLine, true);
        // The lambda waits briefly so the editor is painted, saves its picture, and cancels so the
        // definition stays as it is.
        layout.showModal = [&](TReportPart& editor) {
            editor.show();
            QTest::qWait(50);
            editor.grab().save(folder + QStringLiteral("/report-part-%1.png").arg(scale));
            editor.CancelButtonClick();
        };
        layout.show();
        // Right selects item 2, so the saved picture shows a selected box other than the first.
        QTest::keyClick(child<QWidget>(layout, "LayoutPicture"), Qt::Key_Right);
        QTest::qWait(50);
        layout.grab().save(folder + QStringLiteral("/report-layout-%1.png").arg(scale));
        // openSelection opens the editor on the selected box, which triggers the capture in the
        // lambda above.
        layout.openSelection();
    }
    // The scale is reset so that the fonts window is captured at the normal size.
    settings_.ScaleFactor = 1.0;
    TReportFonts fonts(settings_, dialogs_, messages_, definition_);
    fonts.show();
    QTest::qWait(50);
    fonts.grab().save(folder + QStringLiteral("/report-fonts.png"));
}

} // namespace
