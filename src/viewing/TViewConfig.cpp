/*
 * Shows and edits the viewer configuration held in the shared core::Settings. The constructor
 * builds four grids with one row per catalogue field and wires every control, then FormCreate
 * loads the check boxes. FormShow zooms the grids, shows fonts, colors and alignment, and fills
 * the grids from the settings. Check boxes, alignment, colors and fonts write into the settings as
 * soon as they change. Names, widths, display flags and order stay in the grids until closeEvent
 * runs FormCloseQuery, which can refuse, and then FormClose, once. Exit, Escape and the close box
 * all end there.
 */
#include "viewing/TViewConfig.h"

#include "ui_TViewConfig.h"

#include "core/Cp1252.h"
#include "core/DialogService.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "ui/StringGrid.h"
#include "ui/WindowAppearance.h"
#include "viewing/ViewerOptions.h"
#include "viewing/ViewerSettings.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kFields = core::kFieldCount;
// Tab positions, in the same order as helpKeyword: FormCloseQuery sends the user to the Names page
// when a name is refused, and FormShow opens on the Show page.
constexpr int kNamesPage = 5;
constexpr int kShowPage = 2;
constexpr int kCatalogueRole = Qt::UserRole; // the order grid's rows carry their field

// Designed sizes of the field grids, zoomed with the window.
constexpr int kFieldColumn = 200;
constexpr int kShortColumn = 100; // "DISPLAY IT", "WIDTH"
constexpr int kNameColumn = 200;  // "NAME TO USE"
constexpr int kRowHeight = 22;
// Beside the columns: room for the frame and the scroll bar.
constexpr int kGridMargin = 20;

QString fromBytes(const std::string& bytes) {
    return core::fromTableText(bytes);
}

// Made on first use and shared by every refusal of a name that cannot be converted to table text.
const core::Message& cannotStore() {
    static const core::Message message{
        .caption = QStringLiteral("Error"),
        .text = QStringLiteral("The text contains characters that cannot be stored."),
        .buttons = core::MessageButtons::Ok,
        .icon = core::MessageIcon::Error,
    };
    return message;
}

// A display name is typed into the grid no longer than it can be kept.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a line edit gets the length limit; any other editor the base delegate makes is returned
    // unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(static_cast<int>(core::kDisplayNameLength));
        return editor;
    }
};

// Cells that can be selected but never typed into: field names, the Yes/No flags (changed only by
// double click or Space) and the order rows.
QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Cells typed over in place: the widths and the display names.
QTableWidgetItem* editableItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    return item;
}

// A cell that was never given an item reads as an empty string.
QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Only widgets and connections are set up here; the settings reach the field grids in FormShow.
TViewConfig::TViewConfig(core::Settings& settings, core::MessageService& messages,
                         core::DialogService& dialogs, HelpFunction help, QWidget* parent)
    : ProgramDialog(settings, parent), ui(std::make_unique<Ui::TViewConfig>()), settings_(settings),
      messages_(messages), dialogs_(dialogs), help_(std::move(help)) {
    ui->setupUi(this);
    finishDesign(
        {.fontPixels = 14, .colors = &core::Settings::ConfigureWindowColors, .moveUp = true});

    setUpGrid(ui->FieldsToDisplay, kFieldColumn, kShortColumn);
    setUpGrid(ui->FieldWidthGrid, kFieldColumn, kShortColumn);
    setUpGrid(ui->FieldNameGrid, kFieldColumn, kNameColumn);
    // The order grid has a single column, so it gets no second width.
    setUpGrid(ui->FieldOrderGrid, kFieldColumn, 0);
    ui->FieldsToDisplay->setHorizontalHeaderLabels(
        {QStringLiteral("FIELD"), QStringLiteral("DISPLAY IT")});
    ui->FieldWidthGrid->setHorizontalHeaderLabels(
        {QStringLiteral("FIELD"), QStringLiteral("WIDTH")});
    ui->FieldNameGrid->setHorizontalHeaderLabels(
        {QStringLiteral("FIELD"), QStringLiteral("NAME TO USE")});
    ui->FieldOrderGrid->horizontalHeader()->hide();
    // The delegate is parented to the grid, which deletes it.
    ui->FieldNameGrid->setItemDelegateForColumn(1, new NameDelegate(ui->FieldNameGrid));
    // Display flags and order change only through their handlers, never by typing.
    for (QTableWidget* grid : {ui->FieldsToDisplay, ui->FieldOrderGrid})
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths and names open for typing on any key, a double click or the platform's edit key.
    for (QTableWidget* grid : {ui->FieldWidthGrid, ui->FieldNameGrid})
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);

    // No button is default or auto-default, so Return presses no button, in the grids or anywhere
    // else.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The two shapes show their color through the palette's Window role, which is painted only
    // when the background is filled.
    ui->TitleShape->setAutoFillBackground(true);
    ui->CellColorShape->setAutoFillBackground(true);

    // Help that has nothing to open is not offered.
    ui->HelpButton->setEnabled(static_cast<bool>(help_));
    connect(ui->ExitButton, &QPushButton::clicked, this, &TViewConfig::ExitButtonClick);
    connect(ui->HelpButton, &QPushButton::clicked, this, &TViewConfig::HelpButtonClick);
    connect(ui->ShowGridTitle, &QCheckBox::clicked, this, &TViewConfig::ShowGridTitleClick);
    connect(ui->ColumnLines, &QCheckBox::clicked, this, &TViewConfig::ColumnLinesClick);
    connect(ui->RowLines, &QCheckBox::clicked, this, &TViewConfig::RowLinesClick);
    connect(ui->RowIndicator, &QCheckBox::clicked, this, &TViewConfig::RowIndicatorClick);
    connect(ui->FieldEditing, &QCheckBox::clicked, this, &TViewConfig::FieldEditingClick);
    connect(ui->TitleLeft, &QRadioButton::clicked, this, &TViewConfig::TitleLeftClick);
    connect(ui->TitleCenter, &QRadioButton::clicked, this, &TViewConfig::TitleCenterClick);
    connect(ui->TitleRight, &QRadioButton::clicked, this, &TViewConfig::TitleRightClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TViewConfig::Button1Click);
    connect(ui->NewColorBUtton, &QPushButton::clicked, this, &TViewConfig::NewColorBUttonClick);
    connect(ui->TitleFontButton, &QPushButton::clicked, this, &TViewConfig::TitleFontButtonClick);
    connect(ui->NewFontButton, &QPushButton::clicked, this, &TViewConfig::NewFontButtonClick);
    connect(ui->FieldsToDisplay, &QTableWidget::cellDoubleClicked, this,
            &TViewConfig::FieldsToDisplayDblClick);
    ui->FieldsToDisplay->installEventFilter(this);
    connect(ui->OrderUp, &QPushButton::clicked, this, &TViewConfig::OrderUpClick);
    connect(ui->OrderDown, &QPushButton::clicked, this, &TViewConfig::OrderDownClick);
    connect(ui->OrderDefaults, &QPushButton::clicked, this, &TViewConfig::OrderDefaultsClick);

    FormCreate();
}

TViewConfig::~TViewConfig() = default;

// The window lives only for the modal showing. Exit, Escape and the close box all end in
// closeEvent, which stores the grids before done ends exec.
void TViewConfig::run(QWidget* parent, core::Settings& settings, core::MessageService& messages,
                      core::DialogService& dialogs, HelpFunction help) {
    TViewConfig window(settings, messages, dialogs, std::move(help), parent);
    window.exec();
}

const QString& TViewConfig::helpKeyword(int page) {
    static const std::array<QString, 6> keywords = {
        QStringLiteral("Viewer Configuration Title"), QStringLiteral("Viewer Configuration Look"),
        QStringLiteral("Viewer Configuration Show"),  QStringLiteral("Viewer Configuration Widths"),
        QStringLiteral("Viewer Configuration Order"), QStringLiteral("Viewer Configuration Names"),
    };
    // Out-of-range pages are clamped: -1 (no current page) gives the Title keyword, and 9 gives
    // the Names keyword.
    return keywords[static_cast<size_t>(std::clamp(page, 0, 5))];
}

// ---------------------------------------------------------------------------------------------
// Creating and showing

void TViewConfig::setUpGrid(QTableWidget* grid, int firstWidth, int secondWidth) {
    // A second width of 0 means a grid with one column; every grid gets one row per catalogue
    // field.
    ui::SetUpStringGrid(grid, secondWidth > 0 ? 2 : 1, kFields);
    grid->setColumnWidth(0, firstWidth);
    if (secondWidth > 0) grid->setColumnWidth(1, secondWidth);
}

void TViewConfig::FormCreate() {
    ui->ShowGridTitle->setChecked(settings_.GridShowTitles);
    ui->ColumnLines->setChecked(settings_.GridColumnLines);
    ui->RowLines->setChecked(settings_.GridRowLines);
    ui->RowIndicator->setChecked(settings_.GridRowIndicator);
    ui->FieldEditing->setChecked(settings_.GridFieldEditing);
}

void TViewConfig::FormShow() {
    // The field grids: columns and rows at the zoom, the grid as wide as its columns and the
    // margin.
    const double zoom = ui::ZoomPercent(settings_.ScaleFactor) / 100.0;
    // With a zoom of 125 percent: the field column is lround(200 × 1.25) = 250 pixels, a short
    // column 125, a name column 250, rows lround(27.5) = 28, and the names grid 250 + 250 + 20 =
    // 520 wide. The margin itself is not zoomed.
    const auto zoomed = [zoom](int pixels) { return static_cast<int>(std::lround(pixels * zoom)); };
    for (QTableWidget* grid :
         {ui->FieldsToDisplay, ui->FieldWidthGrid, ui->FieldNameGrid, ui->FieldOrderGrid}) {
        // The same second widths the constructor used; the order grid has none, so zoomed(0) adds
        // 0 to its width.
        const int second = grid == ui->FieldNameGrid    ? kNameColumn
                           : grid == ui->FieldOrderGrid ? 0
                                                        : kShortColumn;
        grid->setColumnWidth(0, zoomed(kFieldColumn));
        if (second > 0) grid->setColumnWidth(1, zoomed(second));
        grid->verticalHeader()->setDefaultSectionSize(zoomed(kRowHeight));
        // The title row has a font of its own from the platform: it takes the grid's.
        grid->horizontalHeader()->setFont(grid->font());
        grid->resize(zoomed(kFieldColumn) + zoomed(second) + kGridMargin, grid->height());
    }

    showFonts();
    QPalette title = ui->TitleShape->palette();
    title.setColor(QPalette::Window, ui::colorFromSetting(settings_.GridTitleColor));
    ui->TitleShape->setPalette(title);
    QPalette cell = ui->CellColorShape->palette();
    cell.setColor(QPalette::Window, ui::colorFromSetting(settings_.GridCellColor));
    ui->CellColorShape->setPalette(cell);
    // The alignment values are the ones the three radio handlers write: 1 left, 2 centre, 3 right.
    ui->TitleLeft->setChecked(settings_.GridTitleAlignment == 1);
    ui->TitleCenter->setChecked(settings_.GridTitleAlignment == 2);
    ui->TitleRight->setChecked(settings_.GridTitleAlignment == 3);

    fillGrids();
    SetColors();
    // The window opens on the Show page whichever page was in view at the last close.
    ui->MyTabbedPage->setCurrentIndex(kShowPage);
}

void TViewConfig::showFonts() {
    // Each font is shown as its size, "pt " and its family; chooseFont calls this again after each
    // choice.
    const auto describe = [](const core::FontSpec& font) {
        return QString::fromStdString(core::FormatThousands(font.size, 1, 0)) +
               QStringLiteral("pt ") + fromBytes(font.name);
    };
    ui->TitleFont->setText(describe(settings_.GridTitleFont));
    ui->GridFont->setText(describe(settings_.GridFont));
}

void TViewConfig::fillGrids() {
    // Catalogue numbers run from 1 to kFields and sit in row number − 1. The settings arrays are
    // indexed by catalogue number, so index 0 is not read here. The names grid pairs each
    // catalogue name with its editable display name.
    for (int number = 1; number <= kFields; ++number) {
        const int row = number - 1;
        const QString name = fromBytes(settings_.FieldDisplayNames[number]);
        ui->FieldWidthGrid->setItem(row, 0, fixedItem(name));
        ui->FieldWidthGrid->setItem(row, 1,
                                    editableItem(QString::fromStdString(
                                        core::FormatFixed(settings_.FieldWidths[number], 1, 0))));
        ui->FieldsToDisplay->setItem(row, 0, fixedItem(name));
        ui->FieldsToDisplay->setItem(row, 1,
                                     fixedItem(settings_.DisplayFields[number]
                                                   ? QStringLiteral("Yes")
                                                   : QStringLiteral("No")));
        ui->FieldNameGrid->setItem(row, 0,
                                   fixedItem(QString::fromLatin1(core::CatalogueName(number))));
        ui->FieldNameGrid->setItem(row, 1, editableItem(name));
    }
    // The order grid follows the order the settings give, not catalogue order.
    fillOrder(viewing::FieldsInOrder(settings_));
}

// Each row shows a field's display name as it was when the window opened, and knows which
// field it is, so that renaming a field while moving it cannot lose its place.
void TViewConfig::fillOrder(const std::vector<int>& numbers) {
    for (size_t row = 0; row < numbers.size(); ++row) {
        const int number = numbers[row];
        QTableWidgetItem* item = fixedItem(fromBytes(settings_.FieldDisplayNames[number]));
        // FormClose reads the field back from this catalogue number, never from the row's text or
        // position.
        item->setData(kCatalogueRole, number);
        ui->FieldOrderGrid->setItem(static_cast<int>(row), 0, item);
    }
}

void TViewConfig::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    // Every tab page is painted like the window, not only the one in view.
    for (int page = 0; page < ui->MyTabbedPage->count(); ++page)
        ui::PaintControl(ui->MyTabbedPage->widget(page), colors, ui::ColorPart::Window);
    ui::PaintControls({ui->BackgroundLabel, ui->TitleFontLabel, ui->AlignmentLabel,
                       ui->GridOptionsLabel, ui->CellColorLabel, ui->CellFontLabel, ui->FieldLabel,
                       ui->OrderingLabel},
                      colors, ui::ColorPart::Headline);
    ui::PaintControl(ui->ShowNote, colors, ui::ColorPart::Label);
    ui::PaintControls(
        {ui->ShowGridTitle, ui->ColumnLines, ui->RowLines, ui->RowIndicator, ui->FieldEditing},
        colors, ui::ColorPart::Check);
    ui::PaintControls({ui->TitleLeft, ui->TitleCenter, ui->TitleRight}, colors,
                      ui::ColorPart::Radio);
    ui::PaintControls({ui->TitleFont, ui->GridFont}, colors, ui::ColorPart::Edit);
    ui::PaintControls(
        {ui->FieldsToDisplay, ui->FieldWidthGrid, ui->FieldOrderGrid, ui->FieldNameGrid}, colors,
        ui::ColorPart::List);
}

// ---------------------------------------------------------------------------------------------
// Changes that take effect at once

void TViewConfig::ShowGridTitleClick() {
    // Each check box writes straight into the settings when clicked, apart from the closing check
    // on the grids; the four handlers below do the same.
    settings_.GridShowTitles = ui->ShowGridTitle->isChecked();
}

void TViewConfig::ColumnLinesClick() {
    settings_.GridColumnLines = ui->ColumnLines->isChecked();
}

void TViewConfig::RowLinesClick() {
    settings_.GridRowLines = ui->RowLines->isChecked();
}

void TViewConfig::RowIndicatorClick() {
    settings_.GridRowIndicator = ui->RowIndicator->isChecked();
}

void TViewConfig::FieldEditingClick() {
    settings_.GridFieldEditing = ui->FieldEditing->isChecked();
}

void TViewConfig::TitleLeftClick() {
    // These are the values FormShow reads back into the radios.
    settings_.GridTitleAlignment = 1;
}

void TViewConfig::TitleCenterClick() {
    settings_.GridTitleAlignment = 2;
}

void TViewConfig::TitleRightClick() {
    settings_.GridTitleAlignment = 3;
}

void TViewConfig::Button1Click() {
    // Button1 sets the title color and its sample shape.
    chooseColor(settings_.GridTitleColor, ui->TitleShape);
}

void TViewConfig::NewColorBUttonClick() {
    chooseColor(settings_.GridCellColor, ui->CellColorShape);
}

// A cancelled dialog leaves the setting and the shape as they were. Otherwise the chosen color is
// stored first, and the shape is painted from the stored value, so it shows what was kept.
void TViewConfig::chooseColor(std::int32_t& setting, QFrame* shape) {
    const auto chosen = dialogs_.getColor({.title = {}, .color = ui::colorFromSetting(setting)});
    if (!chosen) return;
    setting = ui::settingFromColor(*chosen);
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, ui::colorFromSetting(setting));
    shape->setPalette(palette);
}

void TViewConfig::TitleFontButtonClick() {
    chooseFont(settings_.GridTitleFont);
}

void TViewConfig::NewFontButtonClick() {
    chooseFont(settings_.GridFont);
}

void TViewConfig::chooseFont(core::FontSpec& setting) {
    // The dialog opens on the stored font and color, with effects offered; a cancel changes
    // nothing.
    const auto chosen = dialogs_.getFont({.title = {},
                                          .font = viewing::FontFromSetting(setting),
                                          .color = ui::colorFromSetting(setting.color),
                                          .showEffects = true});
    if (!chosen) return;
    const QFont& font = chosen->font;
    // A family whose name the settings file cannot hold keeps the font it replaces.
    if (const auto name = core::toTableText(font.family())) setting.name = *name;
    // A font sized in pixels reports a point size of -1 and keeps the stored size.
    if (font.pointSize() > 0) setting.size = font.pointSize();
    setting.color = ui::settingFromColor(chosen->color);
    setting.bold = font.bold();
    setting.italic = font.italic();
    setting.underline = font.underline();
    setting.strikeout = font.strikeOut();
    showFonts();
}

void TViewConfig::FieldsToDisplayDblClick() {
    QTableWidget* grid = ui->FieldsToDisplay;
    const int row = grid->currentRow();
    // Works on the current cell, not on a clicked position, so the Space key can use it too; only
    // the "DISPLAY IT" column toggles.
    if (grid->currentColumn() != 1 || row < 0 || row >= kFields) return;
    QTableWidgetItem* item = grid->item(row, 1);
    if (!item) return;
    // Any text other than "Yes" becomes "Yes", so "No" turns to "Yes" and "Yes" turns to "No".
    item->setText(item->text() != QLatin1String("Yes") ? QStringLiteral("Yes")
                                                       : QStringLiteral("No"));
}

bool TViewConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->FieldsToDisplay && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Space is consumed; Shift+Space and all other keys go on to the grid.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            FieldsToDisplayDblClick();
            return true;
        }
    }
    return ProgramDialog::eventFilter(watched, event);
}

void TViewConfig::swapOrderRows(int row, int other) {
    QTableWidget* grid = ui->FieldOrderGrid;
    // The items are taken out and swapped, not copied, so each keeps its catalogue number. The
    // current cell then follows the moved row to other.
    QTableWidgetItem* first = grid->takeItem(row, 0);
    QTableWidgetItem* second = grid->takeItem(other, 0);
    grid->setItem(row, 0, second);
    grid->setItem(other, 0, first);
    grid->setCurrentCell(other, 0);
}

void TViewConfig::OrderUpClick() {
    const int row = ui->FieldOrderGrid->currentRow();
    // Row 0 cannot move up, and -1 (no current row) does nothing.
    if (row > 0) swapOrderRows(row, row - 1);
}

void TViewConfig::OrderDownClick() {
    const int row = ui->FieldOrderGrid->currentRow();
    // The last row, kFields − 1, cannot move down.
    if (row >= 0 && row < kFields - 1) swapOrderRows(row, row + 1);
}

void TViewConfig::OrderDefaultsClick() {
    const core::MessageButton answer = messages_.show(
        {.caption = QStringLiteral("Re-Order"),
         .text = QStringLiteral(
             "This will set the order of fields to the program defaults.  Continue?"),
         .buttons = core::MessageButtons::YesNo,
         .icon = core::MessageIcon::Question});
    // Only Yes resets. The default order is catalogue order, 1 to kFields, shown with the display
    // names as they were when the window opened, because the settings hold no new names yet.
    if (answer != core::MessageButton::Yes) return;
    std::vector<int> catalogueOrder(kFields);
    for (int i = 0; i < kFields; ++i)
        catalogueOrder[static_cast<size_t>(i)] = i + 1;
    fillOrder(catalogueOrder);
}

void TViewConfig::HelpButtonClick() {
    // The keyword follows the page in view; with no help function the button is disabled and
    // nothing is called.
    if (help_) help_(helpKeyword(ui->MyTabbedPage->currentIndex()));
}

// ---------------------------------------------------------------------------------------------
// Closing

void TViewConfig::ExitButtonClick() {
    close();
}

void TViewConfig::reject() {
    // Escape closes the window the same way as Exit and the close box.
    close();
}

void TViewConfig::closeEvent(QCloseEvent* event) {
    // stored_ makes the check and the store run once. A refused check ignores the event and keeps
    // the window open; a close after a successful store is accepted at once.
    if (!stored_) {
        if (!FormCloseQuery()) {
            event->ignore();
            return;
        }
        FormClose();
        stored_ = true;
    }
    event->accept();
    // Not QDialog::closeEvent: that would reject(), which comes back here.
    done(QDialog::Accepted);
}

// A width or name still being typed counts as typed.
void TViewConfig::commitOpenEditors() {
    // Only the current cell of each grid can hold an open editor. Committing it writes the typed
    // text into the item, so FormCloseQuery and FormClose read what is on screen.
    for (QTableWidget* grid : {ui->FieldWidthGrid, ui->FieldNameGrid}) {
        const QModelIndex current = grid->currentIndex();
        if (!current.isValid()) continue;
        if (QWidget* editor = grid->indexWidget(current)) {
            QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(current);
            // commitData must come before closeEditor; closing first would drop the typed text.
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

bool TViewConfig::FormCloseQuery() {
    // Editors are committed before the names are read, so a name still being typed is checked too.
    commitOpenEditors();
    std::array<QString, kFields> names;
    for (int row = 0; row < kFields; ++row)
        names[static_cast<size_t>(row)] = cellText(ui->FieldNameGrid, row, 1);
    // Sends the user to the Names page and its grid. A row of -1 leaves the current cell where it
    // is. Always returns false.
    const auto refuse = [this](int row) {
        ui->MyTabbedPage->setCurrentIndex(kNamesPage);
        ui->FieldNameGrid->setFocus();
        if (row >= 0) ui->FieldNameGrid->setCurrentCell(row, 1);
        return false;
    };
    // The duplicate check comes first and points at no row. Only then must each name convert to
    // table text, and the first name that does not is made current.
    if (const auto duplicate = viewing::FirstDuplicateName(names)) {
        messages_.show({.caption = QStringLiteral("Error"),
                        .text = QStringLiteral("Two field names have the same name \"") +
                                *duplicate + QStringLiteral("\".  Please change one."),
                        .buttons = core::MessageButtons::Ok,
                        .icon = core::MessageIcon::Error});
        return refuse(-1);
    }
    for (int row = 0; row < kFields; ++row) {
        if (!core::toTableText(names[static_cast<size_t>(row)])) {
            messages_.show(cannotStore());
            return refuse(row);
        }
    }
    return true;
}

void TViewConfig::FormClose() {
    for (int number = 1; number <= kFields; ++number) {
        const int row = number - 1;
        // Each name is cut to kDisplayNameLength before it is converted, the same limit the
        // delegate puts on typing.
        const QString name = cellText(ui->FieldNameGrid, row, 1)
                                 .left(static_cast<qsizetype>(core::kDisplayNameLength));
        settings_.FieldDisplayNames[number] = core::toTableText(name).value_or(std::string());

        QTableWidgetItem* widthCell = ui->FieldWidthGrid->item(row, 1);
        const auto typed = core::toTableText(widthCell ? widthCell->text() : QString());
        // A width that WidthFromText rejects, or a row with no cell, is stored as kFallbackWidth.
        // The cell is rewritten to show that value.
        const std::optional<int> width = viewing::WidthFromText(typed.value_or(std::string()));
        settings_.FieldWidths[number] = width.value_or(viewing::kFallbackWidth);
        if (!width && widthCell) widthCell->setText(QString::number(viewing::kFallbackWidth));

        // Any text other than exactly "Yes" is stored as not displayed.
        settings_.DisplayFields[number] =
            cellText(ui->FieldsToDisplay, row, 1) == QLatin1String("Yes");
    }
    // Each row gives its field a 1-based position, so the field in row 0 gets FieldOrder 1. A row
    // without a valid catalogue number leaves that field's old order unchanged.
    for (int row = 0; row < kFields; ++row) {
        const QTableWidgetItem* item = ui->FieldOrderGrid->item(row, 0);
        const int number = item ? item->data(kCatalogueRole).toInt() : 0;
        if (number >= 1 && number <= kFields) settings_.FieldOrder[number] = row + 1;
    }
}
